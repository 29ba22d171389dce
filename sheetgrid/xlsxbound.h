#pragma once
// The bound on the bytes a load unpacks from the parts of an .xlsx workbook
// it reads, and what a workbook of the writer (xlsxwrite.h) takes within it.
//
// The bound is what the writer's workbook of the densest table of numbers
// takes: 10^7 cells, each at the longest reference (XFD1048576) holding the
// longest number text (24 characters, as -2.2250738585072014e-308), in
// 1,048,576 rows, and room for the other parts a load reads. So every table
// within the table's limits whose texts are no longer saves to a workbook
// that loads again. Texts may be far longer (32,767 characters a cell), and
// no bound admits every such workbook: the writer refuses, before it writes
// anything, a table whose workbook the load would refuse.

#include "sheetgrid/tablefile.h"
#include "sheetgrid/tablelimits.h"

#include <cstdint>

namespace xlsxfile {

// A written cell, <c r="B2" t="inlineStr"><is><t>text</t></is></c>: 42 bytes
// around its reference and its text, 21 more for xml:space="preserve" where
// the text begins or ends with a blank.
inline constexpr std::int64_t kCellElementBytes = 42;
inline constexpr std::int64_t kPreservedBlankBytes = 21;
// A row holding written cells, <row r="2">...</row>: 16 bytes around its number.
inline constexpr std::int64_t kRowElementBytes = 16;
// XFD1048576, 1048576 and -2.2250738585072014e-308.
inline constexpr std::int64_t kLongestReference = 10;
inline constexpr std::int64_t kLongestRowNumber = 7;
inline constexpr std::int64_t kLongestNumberText = 24;
// What else a load reads of a written workbook: the relationships, the
// workbook part, the styles, the sheet's start and end. About 3 KB; the
// rest is room to spare.
inline constexpr std::int64_t kOtherPartsBytes = std::int64_t{64} << 10;

// The rows and cells of the densest table of numbers.
inline constexpr std::int64_t kMaxCellBytes =
    sheetgrid::kMaxTableCells * (kCellElementBytes + kLongestReference + kLongestNumberText)
    + sheetgrid::kMaxTableRows * (kRowElementBytes + kLongestRowNumber);
// 784,182,784 bytes.
inline constexpr std::int64_t kMaxReadBytes = kMaxCellBytes + kOtherPartsBytes;

// The bytes the row and cell elements of `rows` take in the sheet the writer
// makes; blank texts are not written.
std::int64_t writtenCellBytes(const tablefile::Rows &rows);

// Refuses, as a FileError, `rows` whose workbook would unpack to more than a
// load bounded to `maxReadBytes` reads: where its cells take more than that
// bound leaves them beside the other parts. Returns what they take
// (writtenCellBytes()).
std::int64_t requireLoadsAgain(const tablefile::Rows &rows, std::int64_t maxReadBytes = kMaxReadBytes);

} // namespace xlsxfile
