// The refusals every growing command shares: a table beyond the limits of
// tablelimits.h is never built, a cell never gets a text longer than its
// limit, and the user is told why nothing happened. What a command is judged
// by is what it keeps: the blank rows and columns the self-growing grid holds
// for its view give way first.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/dialogseam.h"
#include "sheetgrid/tablelimits.h"
#include "sheetgrid/tabletext.h"

#include <algorithm>

using sheetgrid::intText;

bool CleverTableWidget::_may_grow_to(std::int64_t rows, std::int64_t columns)
{
    if (sheetgrid::fitsTableLimits(rows, columns))
        return true;
    dialogseam::warning(this, tr("警告"),
                        tr("表格将超出大小上限（%1 行、%2 列、%3 个单元格），操作已取消")
                            .arg(intText(sheetgrid::kMaxTableRows), intText(sheetgrid::kMaxTableColumns),
                                 intText(sheetgrid::kMaxTableCells)));
    return false;
}

sheetgrid::RoomNeed CleverTableWidget::_room_need(sheetgrid::RoomNeed wanted, bool tableKept)
{
    sheetgrid::SectionNeed &rows = wanted.rows;
    sheetgrid::SectionNeed &columns = wanted.columns;
    rows.count = rowCount();
    columns.count = columnCount();
    if (!infinite) {
        rows.kept = rows.count;
        columns.kept = columns.count;
        return wanted;
    }
    rows.kept = 0;
    columns.kept = 0;
    if (!tableKept)
        return wanted;
    if (!m_extent_known)
        find_extent();
    rows.kept = std::int64_t{max_content_row} + 1;
    columns.kept = std::int64_t{max_content_col} + 1;
    // The grid's own rule: one row below the current cell and one column right of it.
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        rows.kept = std::max<std::int64_t>(rows.kept, std::int64_t{current.row()} + 2);
        columns.kept = std::max<std::int64_t>(columns.kept, std::int64_t{current.column()} + 2);
    }
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        if (range.left() > 0 || range.right() < columnCount() - 1)
            columns.kept = std::max<std::int64_t>(columns.kept, std::int64_t{range.right()} + 1);
        if (range.top() > 0 || range.bottom() < rowCount() - 1)
            rows.kept = std::max<std::int64_t>(rows.kept, std::int64_t{range.bottom()} + 1);
    }
    return wanted;
}

std::optional<sheetgrid::TableShape> CleverTableWidget::_room_for(const sheetgrid::RoomNeed &wanted)
{
    const sheetgrid::RoomNeed need = _room_need(wanted);
    const std::optional<sheetgrid::TableShape> held = sheetgrid::sectionsToHold(need);
    if (!held) {
        const sheetgrid::TableShape least = sheetgrid::leastTable(need);
        _may_grow_to(least.rows, least.columns);
    }
    return held;
}

bool CleverTableWidget::_may_hold_text(std::int64_t units)
{
    if (sheetgrid::fitsCellText(units))
        return true;
    dialogseam::warning(this, tr("警告"),
                        tr("单元格文本超出长度上限（%1 个字符），操作已取消").arg(intText(sheetgrid::kMaxCellTextUnits)));
    return false;
}
