#include "sheetgrid/tablesizecheck.h"

#include "sheetgrid/tablefile.h"
#include "sheetgrid/tablelimits.h"

#include "fitcore/numtext.h"

#include <string>

namespace tablefile {

namespace {

// 1,000,000: a count's digits in groups of three, as a reader counts them.
std::string groupedText(std::int64_t count)
{
    std::string digits = fitcore::numberText(count);
    for (std::size_t end = digits.size(); end > 3; end -= 3)
        digits.insert(end - 3, 1, ',');
    return digits;
}

// "1 row", "909,091 rows".
std::string countText(std::int64_t count, const std::string &singular)
{
    return groupedText(count) + " " + singular + (count == 1 ? "" : "s");
}

[[noreturn]] void refuse(const std::string &what)
{
    using sheetgrid::kMaxTableCells;
    using sheetgrid::kMaxTableColumns;
    using sheetgrid::kMaxTableRows;
    throw FileError(what + "; a table holds at most " + countText(kMaxTableRows, "row") + ", "
                    + countText(kMaxTableColumns, "column") + " and " + countText(kMaxTableCells, "cell"));
}

} // namespace

void refuseTableSize(std::int64_t rows, std::int64_t columns, Counted counted)
{
    // A reader that stopped at the limits has seen a part of the data only:
    // "at least", so the refusal names no size the file does not have.
    if (counted == Counted::SoFar)
        refuse("the data hold at least " + countText(rows, "row") + " of " + countText(columns, "column"));
    refuse("the data hold " + countText(rows, "row") + " and " + countText(columns, "column"));
}

void refuseKeptTableSize(std::int64_t rows, std::int64_t columns, std::int64_t tableRows, std::int64_t tableColumns)
{
    refuse("the data hold " + countText(rows, "row") + " and " + countText(columns, "column")
           + ", which with the rows and columns already there need a table of " + countText(tableRows, "row")
           + " and " + countText(tableColumns, "column"));
}

void refuseCellText(const std::string &where, std::optional<std::int64_t> units)
{
    using fitcore::numberText;
    const std::string limit = numberText(sheetgrid::kMaxCellTextUnits);
    if (units)
        throw FileError(where + ": a text of " + numberText(*units) + " characters (UTF-16 units), more than the "
                        + limit + " a cell holds");
    throw FileError(where + ": a text of more than " + limit + " characters (UTF-16 units), more than a cell holds");
}

} // namespace tablefile
