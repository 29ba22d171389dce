#pragma once
// Reading an .xls (BIFF8) workbook into value texts. The workbook is read
// whole when it is opened; a sheet's records are decoded when its rows are
// asked for. Every failure is a tablefile::FileError naming the problem; a
// text longer than a cell holds (tablelimits.h), also in the shared-string
// table, is one.
//
// Value texts: texts as stored, a UTF-16 surrogate without its partner (half
// a character, which other readers cannot decode either) made U+FFFD, also in
// sheet names; every number (also integers kept as RK
// values and numbers shown as dates) as the number text of its double (3.0);
// booleans 1 and 0; errors as their BIFF8 code in decimal (7 for #DIV/0!);
// formulas as their stored result of the same kinds.

#include "sheetgrid/tablefile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace xls {

struct Book
{
    struct SheetEntry
    {
        QString name;
        std::uint32_t offset = 0; // of the sheet's BOF record in the stream
        bool hasCells = true;     // false for chart sheets and code modules
    };
    QStringList sheetNames() const;

    QByteArray stream;
    QStringList sharedStrings;
    QList<SheetEntry> sheets;
};

// The workbook in the bytes of an .xls file.
Book readBook(const QByteArray &file);
// The workbook in a bare BIFF8 "Workbook" stream (the container already opened).
Book readBookStream(const QByteArray &stream);

// The values of sheet `index` (0-based), from A1 to the last row and column
// that carry a value; row i index j is cell (i, j) and each row ends at its
// last value, "" standing for an empty cell. A sheet with no value, or whose
// only value is an empty text at A1, gives no rows. A sheet larger than a
// table may be refused.
tablefile::Rows sheetRows(const Book &book, int index);

} // namespace xls
