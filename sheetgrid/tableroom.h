#pragma once
// The room a command that may grow the table makes before it is judged
// against the limits (tablelimits.h). The self-growing grid holds blank rows
// and columns beyond the content only to fill its view; a command keeps the
// content, the current cell's row and column with the one beyond each, and
// the selection, and the rest of the trailing blank sections give way to what
// it fills and adds. Counts only: the table applies the answer.

#include "sheetgrid/tablelimits.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace sheetgrid {

// What a command needs of one dimension of the table, its rows or its columns.
struct SectionNeed
{
    std::int64_t count = 0;  // the sections the table has
    std::int64_t kept = 0;   // the first `kept` may not be given back (more than `count` keeps all)
    std::int64_t filled = 0; // the command fills the sections before this one (0: none)
    std::int64_t added = 0;  // and inserts this many

    // The sections the table has after the command where `held` stay before it.
    constexpr std::int64_t after(std::int64_t held) const { return std::max(held, filled) + added; }
    // The fewest sections that may stay before the command. Those it fills
    // stay too: it would only make them again.
    constexpr std::int64_t fewest() const { return std::min(std::max(kept, filled), count); }
};

// What a command needs of the rows and of the columns.
struct RoomNeed
{
    SectionNeed rows;
    SectionNeed columns;
};

struct TableShape
{
    std::int64_t rows = 0;
    std::int64_t columns = 0;
    friend bool operator==(const TableShape &, const TableShape &) = default;
};

// The rows and columns to hold before the command so that the table it leaves
// stays within `limits`: all of them where that fits already; else blank
// trailing columns given back first, as few as will do, then rows likewise.
// No value where even the fewest leave a table beyond the limits.
std::optional<TableShape> sectionsToHold(const RoomNeed &need, const TableLimits &limits = {});

// The table a command leaves at the least: every section that may go given back.
constexpr TableShape leastTable(const RoomNeed &need)
{
    return {need.rows.after(need.rows.fewest()), need.columns.after(need.columns.fewest())};
}

} // namespace sheetgrid
