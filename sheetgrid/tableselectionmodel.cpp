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

// Makes `selection` the whole selection of `model`. Emptied first, so that
// Qt never compares the old ranges with the new ones, which costs the square
// of their number.
void replaceSelection(QItemSelectionModel &model, const QItemSelection &selection,
                      QItemSelectionModel::SelectionFlags expand = {})
{
    model.clearSelection();
    model.select(selection, QItemSelectionModel::Select | expand);
}

} // namespace

TableSelectionModel::TableSelectionModel(QAbstractItemModel *model, QObject *parent)
    : QItemSelectionModel(nullptr, parent), m_fixed(model, this), m_part(model, this)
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
    // Qt deselects removed columns itself on the way; that is its move of the
    // selection, not a part someone set.
    const bool set = !m_count_changing && !m_putting_back && command != NoUpdate;
    // As Qt does: a command without Current (a click, a plain arrow, a move
    // the program makes) fixes what was selected, as a merge does, and begins
    // a new part; one with Current (a Shift step) replaces the part; Clear
    // clears both.
    const bool newPart = set && (command.testFlag(Clear) || !command.testFlag(Current));
    if (newPart) {
        // What Qt is about to fix is the selection as it stands.
        replaceSelection(m_fixed, command.testFlag(Clear) ? QItemSelection() : this->selection());
        m_merged = false;
    }
    QItemSelectionModel::select(selection, command);
    if (!set)
        return;
    if (selects(command)) {
        replaceSelection(m_part, selection, command & (Rows | Columns));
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

void TableSelectionModel::count_change_ends() noexcept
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
    put_back_current_part();
}

void TableSelectionModel::put_back_current_part() noexcept
{
    try {
        put_back_merged_part();
    } catch (const std::exception &e) {
        qWarning("TableSelectionModel: keeping the current selection failed: %s", e.what());
    }
}

void TableSelectionModel::put_back_merged_part()
{
    if (!m_merged)
        return;
    m_merged = false;
    const QItemSelection part = m_part.selection();
    if (part.isEmpty()) {
        // Cut away with its rows or columns: Qt's merge stands, and all that
        // is selected is fixed.
        replaceSelection(m_fixed, selection());
        return;
    }
    // The same cells stay selected: nobody needs to hear of it.
    const QSignalBlocker quiet(this);
    const QScopedValueRollback<bool> puttingBack(m_putting_back, true);
    QItemSelectionModel::clearSelection();
    QItemSelectionModel::select(m_fixed.selection(), Select);
    // Without Current, Qt fixes the ranges just selected as this part begins;
    // a part that deselected or toggled cells goes on doing so.
    QItemSelectionModel::select(part, m_part_command & (Select | Deselect | Toggle));
}
