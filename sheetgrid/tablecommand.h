#pragma once
// Helpers of the table's commands: the slot boundary no exception passes, and
// the cell item a command may work on. Internal to the sheetgrid library.

#include "sheetgrid/clevertablewidget.h"

#include <QtGlobal>

#include <exception>

namespace sheetgrid {

// Runs the body of a command slot. An exception (in practice running out of
// memory) ends the command with a warning line instead of reaching Qt's event
// loop; what the command already changed stays.
template <typename Body>
void runCommand(const char *name, Body &&body) noexcept
{
    try {
        body();
    } catch (const std::exception &e) {
        qWarning("CleverTableWidget: %s failed: %s", name, e.what());
    } catch (...) {
        qWarning("CleverTableWidget: %s failed", name);
    }
}

// The cell item of (row, col), made when needed: an empty cell receives a new
// empty cell item, a plain item is replaced by a cell item with its text. The
// new item stands in the table before it gets the text, so a formula is
// evaluated over the table's cells. Null outside the table.
CleverTableWidgetItem *cellItemAt(QTableWidget *table, int row, int col);

} // namespace sheetgrid
