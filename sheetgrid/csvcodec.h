#pragma once
// The comma-separated form of the table files, as pure code over bytes.
//
// Reading: strict UTF-8 (a leading byte-order mark is dropped); fields
// separated by ","; a field may be enclosed in double quotes and then holds
// commas, line breaks and "" for one quote; outside quotes a record ends at
// CR, LF or CR LF; blanks belong to their field; a line without any field is
// dropped. Characters after a closing quote join the field, a quote inside an
// unquoted field is an ordinary character, and a quoted field left open at
// the end of the file ends there.
//
// Writing: one record per row, "," between fields, CR LF after every record;
// a blank value ("" or " ") is written as one space; a field holding a comma,
// a quote, CR or LF is quoted with its quotes doubled, and so is a first
// field that begins with U+FEFF (unquoted it would read as a byte-order
// mark); UTF-8 without a byte-order mark. A text holding half a character
// (a UTF-16 surrogate without its partner, utf16text.h) is refused.

#include "sheetgrid/tablefile.h"

#include <QByteArray>

namespace csvfile {

// Throws tablefile::FileError for text that is not UTF-8 and for data beyond
// the table's limits, a field longer than a cell's text limit included.
tablefile::Rows readCsv(const QByteArray &bytes);

// Throws tablefile::FileError for a text holding half a character.
QByteArray writeCsv(const tablefile::Rows &rows);

} // namespace csvfile
