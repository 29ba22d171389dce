#pragma once
// The compound-file (OLE2) container of an .xls workbook: its one stream that
// matters, "Workbook", holds the BIFF8 records. Reading and writing go
// through libgsf over memory; nothing here touches the disk.

#include <QByteArray>

namespace xls {

// The bytes of the "Workbook" stream of a compound file. Throws
// tablefile::FileError for a file that is no compound file (naming what it
// looks like instead: an .xlsx package, an old BIFF2-4 file), a damaged
// container, an Excel 5.0/95 "Book" stream, or one without a workbook.
QByteArray workbookStream(const QByteArray &file);

// A compound file holding `stream` as its "Workbook" stream. Throws
// tablefile::FileError when the container cannot be built.
QByteArray compoundFile(const QByteArray &stream);

} // namespace xls
