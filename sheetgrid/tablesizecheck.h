#pragma once
// Refusing data that would grow the table past its limits, with a reason a
// user can read. Shared by the file readers (which stop reading early) and
// the load procedure (which also counts the rows and columns already there).

#include <cstdint>

namespace tablefile {

// Throws FileError naming the limits when a table of `rows` x `columns` would
// exceed any of them.
void requireTableSize(std::int64_t rows, std::int64_t columns);

} // namespace tablefile
