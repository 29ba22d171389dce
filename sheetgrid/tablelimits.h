#pragma once
// The largest table any load or command may build. The row and column limits
// are those of an .xlsx sheet; the cell limit keeps a hostile file or a huge
// paste from exhausting memory (each cell costs an item of a few hundred bytes).
// The text limit bounds one cell: the main window lays out a selected cell's
// whole text in its input line, which takes time and memory in proportion to
// its length (a cell of 10^8 characters froze the window for seconds, one of
// 3 x 10^8 crashed Qt's text layout).

#include <cstdint>

namespace sheetgrid {

inline constexpr std::int64_t kMaxTableRows = 1'048'576;
inline constexpr std::int64_t kMaxTableColumns = 16'384;
inline constexpr std::int64_t kMaxTableCells = 10'000'000;
// UTF-16 units of one cell text, the limit of an .xlsx and an .xls cell: every
// text a load or paste brings fits either workbook format (though the .xlsx
// writer refuses one near the limit whose stored form, with the escapes it
// adds, is longer than its library takes: xlsxwrite.h).
inline constexpr std::int64_t kMaxCellTextUnits = 32'767;

// True when a table of `rows` x `columns` stays within every limit.
constexpr bool fitsTableLimits(std::int64_t rows, std::int64_t columns)
{
    return rows >= 0 && columns >= 0 && rows <= kMaxTableRows && columns <= kMaxTableColumns &&
           rows * columns <= kMaxTableCells;
}

// The most rows a table of `columns` columns may have.
constexpr std::int64_t maxTableRows(std::int64_t columns)
{
    if (columns > kMaxTableColumns)
        return 0;
    if (columns <= 0)
        return kMaxTableRows;
    return kMaxTableCells / columns < kMaxTableRows ? kMaxTableCells / columns : kMaxTableRows;
}

// True when a cell may hold a text of `units` UTF-16 units.
constexpr bool fitsCellText(std::int64_t units)
{
    return units <= kMaxCellTextUnits;
}

} // namespace sheetgrid
