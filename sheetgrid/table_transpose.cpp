// Transposition of CleverTableWidget: the cell at (r, c) moves to (c, r) as an
// item object, and, unless the grid grows by itself, the header items travel
// with their lines. The items are taken out once and put back once into a
// table of the transposed shape; it is never squared, which would cost memory
// by the square of the longer side.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/tablecommand.h"
#include "sheetgrid/dialogseam.h"

#include <QHeaderView>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

using sheetgrid::runCommand;

namespace {

struct PlacedItem
{
    int row;
    int col;
    std::unique_ptr<QTableWidgetItem> item;
};

using HeaderItems = std::vector<std::unique_ptr<QTableWidgetItem>>;

// How many sections of `size` cover `extent` pixels.
int sectionsToFill(int extent, int size)
{
    return size > 0 && extent > 0 ? (extent + size - 1) / size : 0;
}

// Runs the trim with editing switched on for it, so a read-only table (the
// result table) is trimmed as well; editing is switched back afterwards.
void trimEvenIfReadOnly(CleverTableWidget &table)
{
    if (table.editable) {
        table.clear_empty_space();
        return;
    }
    table.enable_editing();
    table.clear_empty_space();
    table.disable_editing();
}

} // namespace

void CleverTableWidget::transpose_table()
{
    runCommand(*this, "transpose", [this] {
        const BulkChange bulk = bulk_change();
        const int rowsBefore = rowCount();
        const int colsBefore = columnCount();
        clear_empty_space();
        const int rows = rowCount();
        const int cols = columnCount();
        // Refusals still announce what the first trim removed.
        const auto announceTrim = [&] {
            if (rows != rowsBefore || cols != colsBefore)
                _max_content_pos();
        };
        if (rows == 0 || cols == 0) {
            dialogseam::warning(this, tr("警告"), tr("表格为空，无法进行转置操作"));
            announceTrim();
            return;
        }
        if (!_may_grow_to(cols, rows)) {
            announceTrim();
            return;
        }

        // Out first, every one: changing the counts deletes what is left in the table.
        std::vector<PlacedItem> cells;
        for (int row = 0; row < rows; ++row) {
            for (int col = 0; col < cols; ++col) {
                if (item(row, col) != nullptr)
                    cells.push_back(PlacedItem{row, col, std::unique_ptr<QTableWidgetItem>(takeItem(row, col))});
            }
        }
        HeaderItems colHeaders;
        HeaderItems rowHeaders;
        if (!infinite) {
            for (int col = 0; col < cols; ++col)
                colHeaders.emplace_back(takeHorizontalHeaderItem(col));
            for (int row = 0; row < rows; ++row)
                rowHeaders.emplace_back(takeVerticalHeaderItem(row));
        }

        // The self-growing grid keeps its view filled; the counts are set at
        // once, since each added or removed column of a tall table moves every
        // cell behind it.
        int newRows = cols;
        int newCols = rows;
        if (infinite) {
            newRows = std::max(newRows, sectionsToFill(viewport()->height(), verticalHeader()->defaultSectionSize()));
            newCols = std::max(newCols, sectionsToFill(viewport()->width(), horizontalHeader()->defaultSectionSize()));
        }
        // Shrink before growing, so the table never holds more cells than now.
        if (rows > newRows) {
            setRowCount(newRows);
            setColumnCount(newCols);
        } else {
            setColumnCount(newCols);
            setRowCount(newRows);
        }
        if (rowCount() < newRows || columnCount() < newCols) {
            // Every item goes back where it was before the failure is told.
            setRowCount(rows);
            setColumnCount(cols);
            for (PlacedItem &cell : cells)
                setItem(cell.row, cell.col, cell.item.release());
            for (int i = 0; !infinite && i < cols; ++i)
                setHorizontalHeaderItem(i, colHeaders[static_cast<std::size_t>(i)].release());
            for (int i = 0; !infinite && i < rows; ++i)
                setVerticalHeaderItem(i, rowHeaders[static_cast<std::size_t>(i)].release());
            throw std::runtime_error("the table could not take the transposed shape");
        }
        for (PlacedItem &cell : cells)
            setItem(cell.col, cell.row, cell.item.release());
        if (!infinite) {
            for (int i = 0; i < rows; ++i)
                setHorizontalHeaderItem(i, rowHeaders[static_cast<std::size_t>(i)].release());
            for (int i = 0; i < cols; ++i)
                setVerticalHeaderItem(i, colHeaders[static_cast<std::size_t>(i)].release());
        }

        trimEvenIfReadOnly(*this);
        if (infinite) {
            renumber_header(); // header items stay in place; only their labels change
        } else if (columnCount() == 0 && rowCount() < std::max(rows, cols)) {
            // A table of blank cells keeps as many rows as its longer side had.
            setRowCount(std::max(rows, cols));
        }
        _max_content_pos();
    });
}
