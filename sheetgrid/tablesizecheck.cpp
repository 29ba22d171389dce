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

} // namespace tablefile
