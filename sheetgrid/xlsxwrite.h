#pragma once
// Writing value texts as an .xlsx workbook through libxlsxwriter: one sheet
// "Sheet1", every non-blank value a text cell at its own position (an inline
// string; a shared string when the table holds a control character, which
// only the shared-string table can carry), blank values ("" or " ") left out. Every refusal of the library (a text longer
// than a cell holds, a position beyond the sheet, a failed save) is a FileError.
// The finished workbook is read back with the .xlsx reader, and one that does
// not hold exactly the values written (the library's own temporary files cut
// short, say) is a FileError too, so it never takes the place of a file; it
// names the system's reason where a file size limit or the free space of the
// temporary folder left no room for the sheet. Those temporary files lie in a
// private folder of their own in the system's temporary folder, removed when
// the writing ends.

#include "sheetgrid/tablefile.h"

#include <QString>

namespace xlsxfile {

// Writes the workbook to `path`, creating or replacing the file, and reads it back.
void writeXlsx(const tablefile::Rows &rows, const QString &path);

} // namespace xlsxfile
