#pragma once
// Helpers of the table's commands: the slot boundary no exception passes, the
// selection range a command works on, the cell item it may work on and the
// texts of a block of cells. Internal to the sheetgrid library.

#include "sheetgrid/clevertablewidget.h"

#include <QList>
#include <QStringList>
#include <QtGlobal>

#include <cstdint>
#include <exception>
#include <optional>

namespace sheetgrid {

// Tells the user that the command `name` of `table` failed, with why (`error`,
// none when unknown), in an error box and a warning line. Never throws.
void reportCommandFailure(CleverTableWidget &table, const char *name, const std::exception *error) noexcept;

// Runs the body of a command slot. An exception (in practice running out of
// memory) ends the command with an error box instead of reaching Qt's event
// loop; what the command already changed stays.
template <typename Body>
void runCommand(CleverTableWidget &table, const char *name, Body &&body) noexcept
{
    try {
        body();
    } catch (const std::exception &e) {
        reportCommandFailure(table, name, &e);
    } catch (...) {
        reportCommandFailure(table, name, nullptr);
    }
}

// The selected range when exactly one is selected; none for no selection or
// several ranges, which the block commands refuse.
std::optional<QTableWidgetSelectionRange> singleRange(const QTableWidget &table);

// The first selected range, which commands that accept several ranges work
// on; none without selection.
std::optional<QTableWidgetSelectionRange> firstRange(const QTableWidget &table);

// The texts of the cells from (top, left) to (bottom, right), both inclusive,
// one list per row; a cell without item reads "". No rows when bottom < top.
QList<QStringList> cellTexts(const QTableWidget &table, int top, int left, int bottom, int right);

// Throws when `table` has fewer than `rows` rows or `columns` columns: a
// command checks the shape it grew before it places anything, so no value is
// put outside the table (where Qt drops it without a word) and a failure
// leaves the content as it was.
void requireShape(const QTableWidget &table, std::int64_t rows, std::int64_t columns);

// The cell item of (row, col), made when needed: an empty cell receives a new
// empty cell item, a plain item is replaced by a cell item with its text. The
// new item stands in the table before it gets the text, so a formula is
// evaluated over the table's cells. Null outside the table.
CleverTableWidgetItem *cellItemAt(QTableWidget *table, int row, int col);

} // namespace sheetgrid
