#pragma once
// The largest table any load or command may build. The row and column limits
// are those of an .xlsx sheet; the cell limit keeps a hostile file or a huge
// paste from exhausting memory (each cell costs an item of a few hundred bytes).

#include <cstdint>

namespace sheetgrid {

inline constexpr std::int64_t kMaxTableRows = 1'048'576;
inline constexpr std::int64_t kMaxTableColumns = 16'384;
inline constexpr std::int64_t kMaxTableCells = 10'000'000;

// True when a table of `rows` x `columns` stays within every limit.
constexpr bool fitsTableLimits(std::int64_t rows, std::int64_t columns)
{
    return rows >= 0 && columns >= 0 && rows <= kMaxTableRows && columns <= kMaxTableColumns &&
           rows * columns <= kMaxTableCells;
}

} // namespace sheetgrid
