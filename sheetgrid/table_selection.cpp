// Selection bookkeeping of CleverTableWidget: which rows and columns the
// selection covers from end to end, the bottom-right corner of every range,
// and the queries the commands ask about the current selection.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/tablecommand.h"
#include "sheetgrid/tableselectionmodel.h"
#include "sheetgrid/tabletext.h"

#include <QItemSelectionModel>

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

using sheetgrid::debugLine;
using sheetgrid::indexListText;
using sheetgrid::optionalListText;

namespace {

using RangeSide = int (QTableWidgetSelectionRange::*)() const;

// The sections of one direction (rows or columns, `count` of them) that the
// ranges cover from end to end: ranges whose `extent` across is `across`
// give their sections `first` to `last`, each section listed once, in range
// order; nullopt when none.
std::optional<QList<int>> wholeSections(const QList<QTableWidgetSelectionRange> &ranges, int count, int across,
                                        RangeSide first, RangeSide last, RangeSide extent)
{
    if (ranges.isEmpty())
        return std::nullopt;
    QList<int> sections;
    std::vector<bool> listed(static_cast<std::size_t>(std::max(count, 0)), false);
    for (const QTableWidgetSelectionRange &range : ranges) {
        if ((range.*extent)() != across)
            continue;
        for (int section = std::max((range.*first)(), 0); section <= (range.*last)() && section < count; ++section) {
            if (!listed[static_cast<std::size_t>(section)]) {
                listed[static_cast<std::size_t>(section)] = true;
                sections.append(section);
            }
        }
    }
    if (sections.isEmpty())
        return std::nullopt;
    return sections;
}

} // namespace

void CleverTableWidget::install_selection_model()
{
    const std::unique_ptr<QItemSelectionModel> made(selectionModel());
    m_selection_model = new TableSelectionModel(model(), this);
    setSelectionModel(m_selection_model);
    // QTableWidget relays the signals of the selection model it made itself
    // only; the table's own are relayed here, after the view's handlers, as there.
    connect(m_selection_model, &QItemSelectionModel::selectionChanged, this, &QTableWidget::itemSelectionChanged);
    connect(m_selection_model, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                QTableWidgetItem *currentCell = itemFromIndex(current);
                QTableWidgetItem *previousCell = itemFromIndex(previous);
                if (currentCell != nullptr || previousCell != nullptr)
                    emit currentItemChanged(currentCell, previousCell);
                emit currentCellChanged(current.row(), current.column(), previous.row(), previous.column());
            });
}

void CleverTableWidget::_item_selection_changed()
{
    try {
        if (m_bulk_depth > 0) {
            // The bookkeeping, the extent and the selection signal all come
            // once, for where the selection ends, when the bulk change ends.
            m_bulk_selection_changed = true;
            return;
        }
        note_selection();
        _max_content_pos();
        emit ItemSelectionSignal();
    } catch (const std::exception &e) {
        qWarning("CleverTableWidget: selection change failed: %s", e.what());
    }
}

void CleverTableWidget::note_selection()
{
    whole_cols = _is_whole_column_selected();
    debugLine(QStringLiteral("Selected whole columns: ") + optionalListText(whole_cols));
    whole_rows = _is_whole_row_selected();
    debugLine(QStringLiteral("Selected whole rows: ") + optionalListText(whole_rows));
    _get_selected_items_right_down_corner();
    debugLine(QStringLiteral("Selected items right down corner: (") + indexListText(selected_corner_cols)
              + QStringLiteral(", ") + indexListText(selected_corner_rows) + QStringLiteral(")"));
}

std::optional<QList<int>> CleverTableWidget::_is_whole_row_selected() const
{
    return wholeSections(selectedRanges(), rowCount(), columnCount(), &QTableWidgetSelectionRange::topRow,
                         &QTableWidgetSelectionRange::bottomRow, &QTableWidgetSelectionRange::columnCount);
}

std::optional<QList<int>> CleverTableWidget::_is_whole_column_selected() const
{
    return wholeSections(selectedRanges(), columnCount(), rowCount(), &QTableWidgetSelectionRange::leftColumn,
                         &QTableWidgetSelectionRange::rightColumn, &QTableWidgetSelectionRange::rowCount);
}

void CleverTableWidget::_get_selected_items_right_down_corner()
{
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    if (ranges.isEmpty())
        return;
    QList<int> cols;
    QList<int> rows;
    for (const QTableWidgetSelectionRange &range : ranges) {
        cols.append(range.rightColumn());
        rows.append(range.bottomRow());
    }
    selected_corner_cols = cols;
    selected_corner_rows = rows;
}

bool CleverTableWidget::_judge_rectangular_selected() const
{
    return sheetgrid::singleRange(*this).has_value();
}

QList<int> CleverTableWidget::get_selected_columns_list() const
{
    QList<int> cols;
    const int count = columnCount();
    for (const QModelIndex &index : selectedIndexes()) {
        const int col = index.column();
        if (col >= 0 && col < count)
            cols.append(col);
    }
    std::sort(cols.begin(), cols.end());
    cols.erase(std::unique(cols.begin(), cols.end()), cols.end());
    return cols;
}
