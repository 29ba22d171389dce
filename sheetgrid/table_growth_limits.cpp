// The refusals every growing command shares: a table beyond the limits of
// tablelimits.h is never built, a cell never gets a text longer than its
// limit, and the user is told why nothing happened.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/dialogseam.h"
#include "sheetgrid/tablelimits.h"
#include "sheetgrid/tabletext.h"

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

bool CleverTableWidget::_may_hold_text(std::int64_t units)
{
    if (sheetgrid::fitsCellText(units))
        return true;
    dialogseam::warning(this, tr("警告"),
                        tr("单元格文本超出长度上限（%1 个字符），操作已取消").arg(intText(sheetgrid::kMaxCellTextUnits)));
    return false;
}
