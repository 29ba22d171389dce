// Selection bookkeeping of CleverTableWidget: which rows and columns the
// selection covers from end to end, the bottom-right corner of every range,
// and the queries the commands ask about the current selection.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/tabletext.h"

#include <QItemSelectionModel>

#include <algorithm>
#include <exception>
#include <vector>

using sheetgrid::debugLine;
using sheetgrid::listText;
using sheetgrid::optionalListText;

void CleverTableWidget::_item_selection_changed()
{
    try {
        whole_cols = _is_whole_column_selected();
        debugLine(QStringLiteral("Selected whole columns: ") + optionalListText(whole_cols));
        whole_rows = _is_whole_row_selected();
        debugLine(QStringLiteral("Selected whole rows: ") + optionalListText(whole_rows));
        _get_selected_items_right_down_corner();
        debugLine(QStringLiteral("Selected items right down corner: (") + listText(selected_corner_cols)
                  + QStringLiteral(", ") + listText(selected_corner_rows) + QStringLiteral(")"));
        if (m_bulk_depth > 0) {
            // Extent first, then the selection signal: both come when the bulk change ends.
            m_bulk_selection_changed = true;
            m_bulk_dirty = true;
            return;
        }
        _max_content_pos();
        emit ItemSelectionSignal();
    } catch (const std::exception &e) {
        qWarning("CleverTableWidget: selection change failed: %s", e.what());
    }
}

std::optional<QList<int>> CleverTableWidget::_is_whole_row_selected() const
{
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    if (ranges.isEmpty())
        return std::nullopt;
    QList<int> rows;
    std::vector<bool> listed(static_cast<std::size_t>(std::max(rowCount(), 0)), false);
    for (const QTableWidgetSelectionRange &range : ranges) {
        if (range.rightColumn() - range.leftColumn() + 1 != columnCount())
            continue;
        for (int row = std::max(range.topRow(), 0); row <= range.bottomRow() && row < rowCount(); ++row) {
            if (!listed[static_cast<std::size_t>(row)]) {
                listed[static_cast<std::size_t>(row)] = true;
                rows.append(row);
            }
        }
    }
    if (rows.isEmpty())
        return std::nullopt;
    return rows;
}

std::optional<QList<int>> CleverTableWidget::_is_whole_column_selected() const
{
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    if (ranges.isEmpty())
        return std::nullopt;
    QList<int> cols;
    std::vector<bool> listed(static_cast<std::size_t>(std::max(columnCount(), 0)), false);
    for (const QTableWidgetSelectionRange &range : ranges) {
        if (range.bottomRow() - range.topRow() + 1 != rowCount())
            continue;
        for (int col = std::max(range.leftColumn(), 0); col <= range.rightColumn() && col < columnCount(); ++col) {
            if (!listed[static_cast<std::size_t>(col)]) {
                listed[static_cast<std::size_t>(col)] = true;
                cols.append(col);
            }
        }
    }
    if (cols.isEmpty())
        return std::nullopt;
    return cols;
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
    return selectedRanges().size() == 1;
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
