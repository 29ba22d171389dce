// Column insertion and removal of CleverTableWidget in one pass over the items.
//
// Qt's table model keeps its items in one flat row-major array and inserts or
// removes a column row by row, moving every item behind each row's change:
// time by the square of the row count, 17 s for one column on 200,000 rows.
// Rows, by contrast, are one contiguous block. So on a long table the items
// are taken out, the model is emptied of rows, its columns are changed while
// it has none, the rows come back in one block and the items are put back in
// their new places. What the emptying would lose (header items, row heights,
// hidden rows, selection, current cell, scroll position) is put back as Qt's
// own change leaves it.

#include "sheetgrid/clevertablewidget.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Below this many rows Qt's own change is as fast and is used as it is.
constexpr int kRebuildFromRows = 256;

struct SavedRange
{
    int top;
    int left;
    int bottom;
    int right;
};

// Where column `col` lands when `removed` columns at `at` go and `inserted`
// come in their place; -1 for a removed column.
int movedColumn(int col, int at, int removed, int inserted)
{
    if (col < at)
        return col;
    if (col < at + removed)
        return -1;
    return col - removed + inserted;
}

} // namespace

void CleverTableWidget::_insert_columns(int at, int count)
{
    if (count <= 0)
        return;
    if (at < 0 || at > columnCount())
        throw std::out_of_range("column insertion outside the table");
    rebuild_columns(at, 0, count);
}

void CleverTableWidget::_remove_columns(int at, int count)
{
    if (count <= 0)
        return;
    if (at < 0 || at + count > columnCount())
        throw std::out_of_range("column removal outside the table");
    rebuild_columns(at, count, 0);
}

void CleverTableWidget::_set_column_count(int count)
{
    const int now = columnCount();
    if (count > now)
        _insert_columns(now, count - now);
    else if (count < now)
        _remove_columns(count, now - count);
}

void CleverTableWidget::rebuild_columns(int at, int removed, int inserted)
{
    const int rows = rowCount();
    const int cols = columnCount();
    // An open in-place editor would be closed, and its edit lost, when its row
    // goes; such a table takes Qt's slower way.
    if (rows < kRebuildFromRows || state() == QAbstractItemView::EditingState) {
        if (removed > 0)
            model()->removeColumns(at, removed);
        if (inserted > 0)
            model()->insertColumns(at, inserted);
        return;
    }
    const int newCols = cols - removed + inserted;
    // The grid stays out of it: every step below moves the scroll bars and
    // resizes the viewport on the way.
    const QScopedValueRollback<bool> busy(m_grid_busy, true);
    // The selection ends as it began; nobody is to hear of it going and coming.
    const QSignalBlocker quietSelection(selectionModel());

    std::vector<SavedRange> ranges;
    for (const QItemSelectionRange &range : selectionModel()->selection())
        ranges.push_back({range.top(), range.left(), range.bottom(), range.right()});
    const QModelIndex current = currentIndex();
    const int currentRow = current.isValid() ? current.row() : -1;
    const int currentCol = current.isValid() ? current.column() : -1;
    const int hValue = horizontalScrollBar()->value();
    const int vValue = verticalScrollBar()->value();

    QHeaderView *rowHeader = verticalHeader();
    const int defaultHeight = rowHeader->defaultSectionSize();
    std::vector<std::pair<int, int>> heights; // rows of their own height
    std::vector<int> hidden;
    for (int row = 0; row < rows; ++row) {
        if (rowHeader->isSectionHidden(row))
            hidden.push_back(row);
        else if (const int size = rowHeader->sectionSize(row); size != defaultHeight)
            heights.emplace_back(row, size);
    }

    std::vector<std::unique_ptr<QTableWidgetItem>> rowHeaders(static_cast<std::size_t>(rows));
    std::vector<QTableWidgetItem *> items(static_cast<std::size_t>(rows) * static_cast<std::size_t>(newCols), nullptr);
    {
        // Taking an item announces its cell; nothing listens for that here.
        const QSignalBlocker quietModel(model());
        for (int row = 0; row < rows; ++row) {
            rowHeaders[static_cast<std::size_t>(row)].reset(takeVerticalHeaderItem(row));
            const std::size_t base = static_cast<std::size_t>(row) * static_cast<std::size_t>(newCols);
            for (int col = 0; col < cols; ++col) {
                std::unique_ptr<QTableWidgetItem> taken(takeItem(row, col));
                if (!taken)
                    continue;
                const int moved = movedColumn(col, at, removed, inserted);
                if (moved >= 0)
                    items[base + static_cast<std::size_t>(moved)] = taken.release();
                // An item of a removed column goes with its column.
            }
        }
    }
    // From here on every taken item is owned by `items` until it is back.
    struct PutBack
    {
        std::vector<QTableWidgetItem *> &items;
        ~PutBack()
        {
            for (QTableWidgetItem *item : items)
                delete item;
        }
    } owner{items};

    setRowCount(0);
    if (removed > 0)
        model()->removeColumns(at, removed);
    if (inserted > 0)
        model()->insertColumns(at, inserted);
    setRowCount(rows);

    {
        const QSignalBlocker quietModel(model());
        for (int row = 0; row < rows; ++row) {
            if (rowHeaders[static_cast<std::size_t>(row)])
                setVerticalHeaderItem(row, rowHeaders[static_cast<std::size_t>(row)].release());
            const std::size_t base = static_cast<std::size_t>(row) * static_cast<std::size_t>(newCols);
            for (int col = 0; col < newCols; ++col) {
                QTableWidgetItem *&slot = items[base + static_cast<std::size_t>(col)];
                if (slot != nullptr) {
                    setItem(row, col, slot);
                    slot = nullptr;
                }
            }
        }
    }
    if (rows > 0)
        emit model()->headerDataChanged(Qt::Vertical, 0, rows - 1);

    for (const auto &[row, size] : heights)
        rowHeader->resizeSection(row, size);
    for (int row : hidden)
        rowHeader->hideSection(row);

    QItemSelection selection;
    for (const SavedRange &range : ranges) {
        // The part left of the change stays; the part right of it moves.
        const int leftEnd = std::min(range.right, at - 1);
        if (range.left <= leftEnd)
            selection.select(model()->index(range.top, range.left), model()->index(range.bottom, leftEnd));
        const int rightStart = std::max(range.left, at + removed);
        if (rightStart <= range.right)
            selection.select(model()->index(range.top, rightStart - removed + inserted),
                             model()->index(range.bottom, range.right - removed + inserted));
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    QModelIndex movedCurrent;
    if (currentRow >= 0 && newCols > 0) {
        int col = movedColumn(currentCol, at, removed, inserted);
        if (col < 0) {
            // Its column went: the one before takes over, as in Qt.
            col = at > 0 ? at - 1 : 0;
            movedCurrent = model()->index(currentRow, col);
        }
        selectionModel()->setCurrentIndex(model()->index(currentRow, col), QItemSelectionModel::NoUpdate);
    }

    // The scroll ranges follow the new rows only once the view lays them out.
    doItemsLayout();
    horizontalScrollBar()->setValue(hValue);
    verticalScrollBar()->setValue(vValue);
    // A current cell that had to move is brought into view, as Qt does.
    if (movedCurrent.isValid() && isVisible() && hasAutoScroll())
        scrollTo(movedCurrent);
    viewport()->update();
}
