#pragma once
// Writing value texts as an .xlsx workbook through libxlsxwriter: one sheet
// "Sheet1", every non-blank value a text cell (an inline string) at its own
// position, blank values ("" or " ") left out. Texts are stored with the
// escapes of xlsxescapes.h, so every reader that decodes them by the format's
// rule, or by the lax reading of one to four digits, reads each text as it
// was. Refused, as a FileError: a table whose workbook a load would refuse as
// too large (xlsxbound.h), checked before anything is written; a position
// beyond the sheet, a text longer than a cell holds (32,767 UTF-16 units), a
// text holding half a character (utf16text.h), one whose stored form is
// longer than the library takes (32,767 characters: with the escapes added
// for literal _xH_ to _xHHHH_, U+0000, U+FFFE and U+FFFF, 6 more each), and
// every refusal of the library (a failed save).
// The finished workbook is read back with the .xlsx reader, and one that does
// not hold exactly the values written (the library's own temporary files cut
// short, say) is a FileError too, so it never takes the place of a file; it
// names the system's reason where a file size limit or the free space of the
// temporary folder left no room for the library's files of the sheet, which
// at their most hold its part twice (sheetXmlBytes()). Those temporary files lie in a
// private folder of their own in the system's temporary folder, removed when
// the writing ends.

#include "sheetgrid/tablefile.h"

#include <QString>

#include <cstdint>

namespace xlsxfile {

// The size of the sheet's part that the library writes for `rows`, in its
// temporary files as in the workbook before it is packed: its rows and cells
// exactly (writtenCellBytes(), xlsxbound.h), and its frame (the declaration,
// the worksheet's element, the dimension and view, the page margins) counted
// as 1,024 bytes, about twice its size.
std::int64_t sheetXmlBytes(const tablefile::Rows &rows);

// Writes the workbook to `path`, creating or replacing the file, and reads it
// back from there; returns the bytes read back. A failure to write the file
// names `shownPath` (`path` where that is empty): the file the user chose,
// where `path` is a name the save gave it for the writing library.
QByteArray writeXlsx(const tablefile::Rows &rows, const QString &path, const QString &shownPath = {});

} // namespace xlsxfile
