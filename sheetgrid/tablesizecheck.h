#pragma once
// Refusing data that would grow the table past its limits, with a reason a
// user can read. Shared by the file readers (which stop reading early) and
// the load procedure (which also counts the rows and columns already there).

#include "sheetgrid/tablelimits.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tablefile {

// How much of the data a refusal of their size has seen: all of them, or as
// much as a reader read before it stopped at the limits.
enum class Counted { All, SoFar };

// The throwing half of requireTableSize, kept out of line: the refusal names
// the data's rows and columns ("at least" where they are `Counted::SoFar`)
// and the limits.
[[noreturn]] void refuseTableSize(std::int64_t rows, std::int64_t columns, Counted counted);

// Throws FileError naming the limits when a table of `rows` x `columns` would
// exceed any of them. Inline: the readers ask once per row or cell.
inline void requireTableSize(std::int64_t rows, std::int64_t columns, Counted counted)
{
    if (!sheetgrid::fitsTableLimits(rows, columns))
        refuseTableSize(rows, columns, counted);
}

// Throws FileError: data of `rows` x `columns`, within the limits alone,
// would leave a table of `tableRows` x `tableColumns`, beyond them, where the
// table keeps the rows and columns it has (one that does not grow by itself).
[[noreturn]] void refuseKeptTableSize(std::int64_t rows, std::int64_t columns, std::int64_t tableRows,
                                      std::int64_t tableColumns);

// Throws FileError: the text at `where` ("cell B3", "shared string 7") is
// longer than a cell may hold; `units` is its length in UTF-16 units where the
// reader knows it (a reader that stops early knows only that it is too long).
[[noreturn]] void refuseCellText(const std::string &where, std::optional<std::int64_t> units = std::nullopt);

} // namespace tablefile
