// The one refusal every growing command shares: a table beyond the limits of
// tablelimits.h is never built, and the user is told why nothing happened.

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
