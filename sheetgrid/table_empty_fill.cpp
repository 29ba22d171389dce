// Empty-cell filling of CleverTableWidget: every item-less cell of the one
// selected block gets an empty cell item, so that a format the caller then
// applies to the selected items reaches the empty cells too.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/tablecommand.h"

void CleverTableWidget::_set_null_item()
{
    const std::optional<QTableWidgetSelectionRange> range = sheetgrid::singleRange(*this);
    if (!range)
        return;
    const BulkChange bulk = bulk_change();
    for (int row = range->topRow(); row <= range->bottomRow(); ++row) {
        for (int col = range->leftColumn(); col <= range->rightColumn(); ++col) {
            if (item(row, col) == nullptr)
                setItem(row, col, new CleverTableWidgetItem(QString()));
        }
    }
}
