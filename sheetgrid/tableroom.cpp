#include "sheetgrid/tableroom.h"

namespace sheetgrid {

namespace {

// The most sections of `need` to hold so that the command leaves at most
// `most`; no value where even the fewest leave more.
std::optional<std::int64_t> mostHeld(const SectionNeed &need, std::int64_t most)
{
    if (need.after(need.fewest()) > most)
        return std::nullopt;
    return std::clamp(most - need.added, need.fewest(), need.count);
}

} // namespace

std::optional<TableShape> sectionsToHold(const RoomNeed &need, const TableLimits &limits)
{
    const SectionNeed &rows = need.rows;
    const SectionNeed &columns = need.columns;
    if (limits.fit(rows.after(rows.count), columns.after(columns.count)))
        return TableShape{rows.count, columns.count};
    // Columns first: the view's are the ones a long table needs least.
    const std::int64_t rowsAfter = rows.after(rows.count);
    if (rowsAfter <= limits.rows) {
        if (const std::optional<std::int64_t> held = mostHeld(columns, limits.mostColumns(rowsAfter)))
            return TableShape{rows.count, *held};
    }
    const std::int64_t columnsAfter = columns.after(columns.fewest());
    if (columnsAfter <= limits.columns) {
        if (const std::optional<std::int64_t> held = mostHeld(rows, limits.mostRows(columnsAfter)))
            return TableShape{*held, columns.fewest()};
    }
    return std::nullopt;
}

} // namespace sheetgrid
