#pragma once
// Writing value texts as an .xls (BIFF8) workbook: one sheet "Sheet1", every
// non-blank text a text cell at its own position (row i, index j of the rows
// go to cell (i, j)); blank texts ("" or " ") are left out.

#include "sheetgrid/tablefile.h"

#include <QByteArray>

namespace xls {

// The bytes of the .xls file. Throws tablefile::FileError, before anything
// is built, for a text beyond the 65,536 rows or 256 columns of a sheet,
// longer than 32,767 UTF-16 units or holding half a character (a surrogate
// without its partner, utf16text.h).
QByteArray writeBook(const tablefile::Rows &rows);
// The same workbook as a bare BIFF8 "Workbook" stream, without its container.
QByteArray writeBookStream(const tablefile::Rows &rows);

} // namespace xls
