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
// Both return false and change nothing when they may not reach into the model:
// the process runs on another Qt than the one whose private layout this was
// built against, or the table's model is not laid out as that Qt's is; also
// for a count below one or a span outside the table or beyond an int. The
// caller then takes Qt's own way (after checking the span itself). Running out
// of memory throws before anything is changed.

class QTableWidget;

namespace qtcompat {

bool insertTableColumns(QTableWidget &table, int at, int count);
bool removeTableColumns(QTableWidget &table, int at, int count);

// Whether the one-pass change may run: only on the very Qt it was built with.
bool onePassColumnChangesAllowed();

// The Qt version the one-pass change compares with the one it was built with:
// Qt's own qVersion(), or `version` while a test pretends the process runs on
// another Qt (nullptr ends the pretence).
void pretendRunningQtVersion(const char *version);

} // namespace qtcompat
