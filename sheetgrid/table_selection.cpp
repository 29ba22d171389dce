// Selection bookkeeping of CleverTableWidget: which rows and columns the
// selection covers from end to end, the bottom-right corner of every range,
// and the queries the commands ask about the current selection.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/tablecommand.h"
#include "sheetgrid/tabletext.h"

#include <QItemSelectionModel>

#include <algorithm>
#include <exception>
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
