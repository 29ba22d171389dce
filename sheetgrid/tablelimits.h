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

// The limits a table is judged by: those above, or smaller ones that a test
// can search through completely.
struct TableLimits
{
    std::int64_t rows = kMaxTableRows;
    std::int64_t columns = kMaxTableColumns;
    std::int64_t cells = kMaxTableCells;

    // True when a table of `r` x `c` stays within every limit.
    constexpr bool fit(std::int64_t r, std::int64_t c) const
    {
        return r >= 0 && c >= 0 && r <= rows && c <= columns && r * c <= cells;
    }
    // The most rows a table of `c` columns may have; 0 beyond the column limit.
    constexpr std::int64_t mostRows(std::int64_t c) const { return most(c, columns, rows); }
    // The most columns a table of `r` rows may have; 0 beyond the row limit.
    constexpr std::int64_t mostColumns(std::int64_t r) const { return most(r, rows, columns); }

private:
    constexpr std::int64_t most(std::int64_t other, std::int64_t otherLimit, std::int64_t limit) const
    {
        if (other > otherLimit)
            return 0;
        if (other <= 0)
            return limit;
        return cells / other < limit ? cells / other : limit;
    }
};

// True when a table of `rows` x `columns` stays within every limit.
constexpr bool fitsTableLimits(std::int64_t rows, std::int64_t columns)
{
    return TableLimits{}.fit(rows, columns);
}

// The most rows a table of `columns` columns may have.
constexpr std::int64_t maxTableRows(std::int64_t columns)
{
    return TableLimits{}.mostRows(columns);
}

// True when a cell may hold a text of `units` UTF-16 units.
constexpr bool fitsCellText(std::int64_t units)
{
    return units <= kMaxCellTextUnits;
}

} // namespace sheetgrid
