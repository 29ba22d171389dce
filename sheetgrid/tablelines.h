#pragma once
// Moving cell items along one row or one column of a table. The items
// themselves travel (take, then set), so number formats, alignment, colours
// and fonts go with their cells. Internal to the sheetgrid library; used by
// the block moves, the shifting deletes and inserts.

#include <QTableWidget>

namespace sheetgrid {

// The cells of row `index` (Qt::Horizontal: walked along the columns) or of
// column `index` (Qt::Vertical: walked along the rows) of `table`.
struct CellLine
{
    QTableWidget *table;
    Qt::Orientation along;
    int index;
};

// Cells `first` to `last` of the line move by `offset` places (toward `last`
// when positive) and the ones that leave that span come in again at its other
// end, formulas unchanged. Every cell of the span then holds an item: a
// missing one travels as a new empty cell item.
void rotateCells(const CellLine &line, int first, int last, int offset);

// Cells `first` to `last` of the line move by `offset` places (toward `last`
// when positive); the items that leave the span are deleted, and the cells
// left behind get new empty cell items, as does every cell whose item was
// missing. A formula that moves keeps only the text it showed (its value's
// number text, or its error text) as a plain text: its references would name
// other cells at its new place. Nothing outside the span changes.
void shiftCells(const CellLine &line, int first, int last, int offset);

} // namespace sheetgrid
