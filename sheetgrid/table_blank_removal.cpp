// Removal of all-blank rows and columns of CleverTableWidget. Called by code
// only (the result table after a fit, switching the self-growing grid off,
// transposition); it shows nothing, emits nothing and relabels nothing.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/tabletext.h"

using sheetgrid::isBlankItem;

void CleverTableWidget::clear_empty_row()
{
    if (infinite || !editable)
        return;
    // From the bottom up, so a removal never shifts a row still to be visited.
    for (int row = rowCount() - 1; row >= 0; --row) {
        const int cols = columnCount();
        int blank = 0;
        for (int col = 0; col < cols; ++col) {
            if (isBlankItem(item(row, col)))
                ++blank;
            if (blank == cols) {
                removeRow(row);
                break;
            }
        }
    }
}

void CleverTableWidget::clear_empty_col()
{
    if (infinite || !editable)
        return;
    for (int col = columnCount() - 1; col >= 0; --col) {
        const int rows = rowCount();
        int blank = 0;
        for (int row = 0; row < rows; ++row) {
            if (isBlankItem(item(row, col)))
                ++blank;
            if (blank == rows) {
                removeColumn(col);
                break;
            }
        }
    }
}

void CleverTableWidget::clear_empty_space()
{
    if (infinite)
        return;
    clear_empty_col();
    clear_empty_row();
}
