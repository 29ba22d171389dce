// The table's selection model, which keeps the current part of the selection
// through changes of the row and column count (see tableselectionmodel.h).

#include "sheetgrid/tableselectionmodel.h"

#include <QScopedValueRollback>
#include <QSignalBlocker>

#include <exception>

namespace {

using Flags = QItemSelectionModel::SelectionFlags;

bool selects(Flags command)
{
    return command.testAnyFlags(QItemSelectionModel::Select | QItemSelectionModel::Deselect
                                | QItemSelectionModel::Toggle);
}

// The parts of `selection` that lie within `within`.
QItemSelection intersection(const QItemSelection &selection, const QItemSelection &within)
{
    QItemSelection common;
    for (const QItemSelectionRange &range : selection)
        for (const QItemSelectionRange &other : within)
            if (range.intersects(other))
                common.append(range.intersected(other));
    return common;
}

} // namespace

TableSelectionModel::TableSelectionModel(QAbstractItemModel *model, QObject *parent)
    : QItemSelectionModel(nullptr, parent), m_part(model, this)
{
    // Watching first: Qt's own handlers of the same signals, connected by
    // setModel, then run after this model has heard of the change.
    watch_count_changes(model);
    setModel(model);
}

void TableSelectionModel::watch_count_changes(QAbstractItemModel *model)
{
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { count_change_begins(); });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { count_change_begins(); });
    connect(model, &QAbstractItemModel::columnsAboutToBeInserted, this, [this] { count_change_begins(); });
    connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, this, [this] { count_change_begins(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { count_change_ends(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { count_change_ends(); });
    connect(model, &QAbstractItemModel::columnsInserted, this, [this] { count_change_ends(); });
    connect(model, &QAbstractItemModel::columnsRemoved, this, [this] { count_change_ends(); });
}

void TableSelectionModel::select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command)
{
    QItemSelectionModel::select(selection, command);
    // Qt deselects removed columns itself on the way; that is its move of the
    // selection, not a part someone set.
    if (m_count_changing || m_putting_back || command == NoUpdate)
        return;
    // As Qt does: a command without Current (a click, a plain arrow, a move
    // the program makes) fixes what was selected, as a merge does, and begins
    // a new part; one with Current (a Shift step) replaces the part; Clear
    // clears both.
    const bool newPart = command.testFlag(Clear) || !command.testFlag(Current);
    if (newPart)
        m_merged = false;
    if (selects(command)) {
        m_part.select(selection, ClearAndSelect | (command & (Rows | Columns)));
        m_part_command = command;
    } else if (newPart) {
        m_part.clearSelection();
    }
}

void TableSelectionModel::count_change_begins()
{
    m_count_changing = true;
    m_merged = true;
}

void TableSelectionModel::count_change_ends()
{
    m_count_changing = false;
    if (m_change_depth == 0)
        put_back_current_part();
}

void TableSelectionModel::begin_change()
{
    ++m_change_depth;
}

void TableSelectionModel::end_change() noexcept
{
    if (m_change_depth <= 0 || --m_change_depth > 0)
        return;
    try {
        put_back_current_part();
    } catch (const std::exception &e) {
        qWarning("TableSelectionModel: keeping the current selection failed: %s", e.what());
    }
}

void TableSelectionModel::put_back_current_part()
{
    if (!m_merged)
        return;
    m_merged = false;
    // A part that deselected or toggled cells cannot be told apart from the
    // fixed ranges once merged; Qt's merge stands then.
    if (!m_part_command.testFlag(Select) || m_part_command.testAnyFlags(Deselect | Toggle))
        return;
    const QItemSelection selected = selection();
    const QItemSelection part = intersection(m_part.selection(), selected);
    if (part.isEmpty())
        return;
    QItemSelection fixed = selected;
    fixed.merge(part, Deselect);
    // The same cells stay selected: nobody needs to hear of it.
    const QSignalBlocker quiet(this);
    const QScopedValueRollback<bool> puttingBack(m_putting_back, true);
    QItemSelectionModel::select(fixed, ClearAndSelect);
    QItemSelectionModel::select(part, Select);
}
