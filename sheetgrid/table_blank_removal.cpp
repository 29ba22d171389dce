// Removal of all-blank rows and columns of CleverTableWidget. Called by code
// only (the result table after a fit, switching the self-growing grid off,
// transposition); it shows nothing, emits nothing and relabels nothing.

#include "sheetgrid/clevertablewidget.h"

namespace {

// Calls `remove(first, count)` for each run of neighbouring sections of the
// `count` that `blank` finds blank, in one change each: one by one, a long
// blank table takes time by the square of its length. From the last run to
// the first, so a removal never shifts a section still to be visited.
template <typename Blank, typename Remove>
void removeBlankRuns(int count, Blank blank, Remove remove)
{
    for (int last = count - 1; last >= 0;) {
        int first = last + 1;
        while (first > 0 && blank(first - 1))
            --first;
        if (first <= last)
            remove(first, last - first + 1);
        last = first - 2; // the section before the run is not blank
    }
}

} // namespace

void CleverTableWidget::clear_empty_row()
{
    // Without columns a row has no cell to be blank, and stays.
    if (infinite || !editable || columnCount() <= 0)
        return;
    removeBlankRuns(
        rowCount(), [this](int row) { return row_is_empty(row); },
        [this](int first, int count) { model()->removeRows(first, count); });
}

void CleverTableWidget::clear_empty_col()
{
    if (infinite || !editable || rowCount() <= 0)
        return;
    removeBlankRuns(
        columnCount(), [this](int col) { return col_is_empty(col); },
        [this](int first, int count) { _remove_columns(first, count); });
}

void CleverTableWidget::clear_empty_space()
{
    if (infinite)
        return;
    clear_empty_col();
    clear_empty_row();
}
