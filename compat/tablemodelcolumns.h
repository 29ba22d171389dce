#pragma once
// Column insertion and removal for QTableWidget in time linear in the number
// of cells.
//
// QTableWidget's model keeps its items in one flat row-major list and inserts
// or removes a column row by row, moving everything behind each row's change:
// time by the square of the row count (seconds to minutes on a long table).
// These functions do the same change with one pass over the list, inside the
// model's own begin/end notifications, so that everything else — views,
// headers, selection and its anchor, current cell, open editors, persistent
// indexes, signals — sees exactly what Qt's own change shows it.
//
// Both return false and change nothing when the table's model is not laid out
// as this Qt's is (the caller then takes Qt's own way). Running out of memory
// throws before anything is changed.

class QTableWidget;

namespace qtcompat {

bool insertTableColumns(QTableWidget &table, int at, int count);
bool removeTableColumns(QTableWidget &table, int at, int count);

} // namespace qtcompat
