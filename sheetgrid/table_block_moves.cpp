// Moving the selected block of CleverTableWidget by one row or column: the
// block takes the place of the strip of cells next to it, that strip goes to
// the block's far side, and the selection follows the block. The items
// themselves move, formats and formulas (unevaluated) included.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/tablecommand.h"
#include "sheetgrid/dialogseam.h"
#include "sheetgrid/tablelines.h"

#include <algorithm>

using sheetgrid::CellLine;
using sheetgrid::runCommand;

namespace {

enum class Direction { Up, Down, Left, Right };

void moveBlock(CleverTableWidget &table, Direction direction)
{
    if (!table.editable)
        return;
    const std::optional<QTableWidgetSelectionRange> selected = sheetgrid::singleRange(table);
    if (!selected)
        return;
    const QTableWidgetSelectionRange block = *selected;
    const int top = block.topRow();
    int bottom = block.bottomRow();
    const int left = block.leftColumn();
    int right = block.rightColumn();

    // The top and left edges refuse; the bottom and right edges grow the table.
    if (direction == Direction::Up && top == 0) {
        dialogseam::warning(&table, CleverTableWidget::tr("警告"), CleverTableWidget::tr("已到达顶部，无法向上移动"));
        return;
    }
    if (direction == Direction::Left && left == 0) {
        dialogseam::warning(&table, CleverTableWidget::tr("警告"),
                            CleverTableWidget::tr("已到达最左侧，无法向左移动"));
        return;
    }
    const bool growRow = direction == Direction::Down && bottom == table.rowCount() - 1;
    const bool growCol = direction == Direction::Right && right == table.columnCount() - 1;
    const std::optional<sheetgrid::TableShape> held =
        table._room_for({{.added = growRow ? 1 : 0}, {.added = growCol ? 1 : 0}});
    if (!held)
        return;

    const CleverTableWidget::BulkChange bulk = table.bulk_change();
    table._give_back_to(*held);
    // Blank columns (rows) of a block across all of them may have given way.
    bottom = std::min(bottom, table.rowCount() - 1);
    right = std::min(right, table.columnCount() - 1);
    if (growRow)
        table.insertRow(table.rowCount());
    if (growCol)
        table._insert_columns(table.columnCount(), 1);

    QTableWidgetSelectionRange moved = block;
    switch (direction) {
    case Direction::Up:
        for (int col = left; col <= right; ++col)
            sheetgrid::rotateCells(CellLine{&table, Qt::Vertical, col}, top - 1, bottom, -1);
        moved = QTableWidgetSelectionRange(top - 1, left, bottom - 1, right);
        break;
    case Direction::Down:
        for (int col = left; col <= right; ++col)
            sheetgrid::rotateCells(CellLine{&table, Qt::Vertical, col}, top, bottom + 1, 1);
        moved = QTableWidgetSelectionRange(top + 1, left, bottom + 1, right);
        break;
    case Direction::Left:
        for (int row = top; row <= bottom; ++row)
            sheetgrid::rotateCells(CellLine{&table, Qt::Horizontal, row}, left - 1, right, -1);
        moved = QTableWidgetSelectionRange(top, left - 1, bottom, right - 1);
        break;
    case Direction::Right:
        for (int row = top; row <= bottom; ++row)
            sheetgrid::rotateCells(CellLine{&table, Qt::Horizontal, row}, left, right + 1, 1);
        moved = QTableWidgetSelectionRange(top, left + 1, bottom, right + 1);
        break;
    }
    // The selection follows the block, so the same keys move it on. The
    // block's first cell, which the input line names, becomes current as
    // after a click there: a Shift extension starts from it.
    table.clearSelection();
    table.setRangeSelected(moved, true);
    table.make_current(moved.topRow(), moved.leftColumn(), QItemSelectionModel::NoUpdate);
    table._max_content_pos();
}

} // namespace

void CleverTableWidget::move_up()
{
    runCommand(*this, "move up", [this] { moveBlock(*this, Direction::Up); });
}

void CleverTableWidget::move_down()
{
    runCommand(*this, "move down", [this] { moveBlock(*this, Direction::Down); });
}

void CleverTableWidget::move_left()
{
    runCommand(*this, "move left", [this] { moveBlock(*this, Direction::Left); });
}

void CleverTableWidget::move_right()
{
    runCommand(*this, "move right", [this] { moveBlock(*this, Direction::Right); });
}
