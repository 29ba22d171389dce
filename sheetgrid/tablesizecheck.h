#pragma once
// Refusing data that would grow the table past its limits, with a reason a
// user can read. Shared by the file readers (which stop reading early) and
// the load procedure (which also counts the rows and columns already there).

#include "sheetgrid/tablelimits.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tablefile {

// The throwing half of requireTableSize, kept out of line.
[[noreturn]] void refuseTableSize(std::int64_t rows, std::int64_t columns);

// Throws FileError naming the limits when a table of `rows` x `columns` would
// exceed any of them. Inline: the readers ask once per row or cell.
inline void requireTableSize(std::int64_t rows, std::int64_t columns)
{
    if (!sheetgrid::fitsTableLimits(rows, columns))
        refuseTableSize(rows, columns);
}

// Throws FileError: the text at `where` ("cell B3", "shared string 7") is
// longer than a cell may hold; `units` is its length in UTF-16 units where the
// reader knows it (a reader that stops early knows only that it is too long).
[[noreturn]] void refuseCellText(const std::string &where, std::optional<std::int64_t> units = std::nullopt);

} // namespace tablefile
