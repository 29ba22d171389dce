#include "sheetgrid/tablesizecheck.h"

#include "sheetgrid/tablefile.h"
#include "sheetgrid/tablelimits.h"

#include "fitcore/numtext.h"

#include <string>

namespace tablefile {

void refuseTableSize(std::int64_t rows, std::int64_t columns)
{
    using sheetgrid::kMaxTableCells;
    using sheetgrid::kMaxTableColumns;
    using sheetgrid::kMaxTableRows;
    using fitcore::numberText;
    throw FileError("the data need a table of " + numberText(rows) + " rows and " + numberText(columns)
                    + " columns; a table holds at most " + numberText(kMaxTableRows) + " rows, "
                    + numberText(kMaxTableColumns) + " columns and " + numberText(kMaxTableCells) + " cells");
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
