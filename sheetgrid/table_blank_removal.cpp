// Removal of all-blank rows and columns of CleverTableWidget. Called by code
// only (the result table after a fit, switching the self-growing grid off,
// transposition); it shows nothing, emits nothing and relabels nothing.

#include "sheetgrid/clevertablewidget.h"

// Each run of neighbouring blank rows (columns) goes in one change of the
// model: one by one, a long blank table takes time by the square of its length.
// From the bottom (right) up, so a removal never shifts a row still to be visited.

void CleverTableWidget::clear_empty_row()
{
    // Without columns a row has no cell to be blank, and stays.
    if (infinite || !editable || columnCount() <= 0)
        return;
    for (int row = rowCount() - 1; row >= 0;) {
        int first = row + 1;
        while (first > 0 && row_is_empty(first - 1))
            --first;
        if (first <= row)
            model()->removeRows(first, row - first + 1);
        row = first - 2; // the row above the run is not blank
    }
}

void CleverTableWidget::clear_empty_col()
{
    if (infinite || !editable || rowCount() <= 0)
        return;
    for (int col = columnCount() - 1; col >= 0;) {
        int first = col + 1;
        while (first > 0 && col_is_empty(first - 1))
            --first;
        if (first <= col)
            _remove_columns(first, col - first + 1);
        col = first - 2;
    }
}

void CleverTableWidget::clear_empty_space()
{
    if (infinite)
        return;
    clear_empty_col();
    clear_empty_row();
}
