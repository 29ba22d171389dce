// Removal of all-blank rows and columns of CleverTableWidget. Called by code
// only (the result table after a fit, switching the self-growing grid off,
// transposition); it shows nothing, emits nothing and relabels nothing.

#include "sheetgrid/clevertablewidget.h"

void CleverTableWidget::clear_empty_row()
{
    if (infinite || !editable)
        return;
    // From the bottom up, so a removal never shifts a row still to be visited.
    // Without columns a row has no cell to be blank, and stays.
    for (int row = rowCount() - 1; row >= 0; --row) {
        if (columnCount() > 0 && row_is_empty(row))
            removeRow(row);
    }
}

void CleverTableWidget::clear_empty_col()
{
    if (infinite || !editable)
        return;
    for (int col = columnCount() - 1; col >= 0; --col) {
        if (rowCount() > 0 && col_is_empty(col))
            _remove_columns(col, 1);
    }
}

void CleverTableWidget::clear_empty_space()
{
    if (infinite)
        return;
    clear_empty_col();
    clear_empty_row();
}
