// Going on from one cell to a neighbour of CleverTableWidget, as Return and Tab
// do after an edit: the neighbour is selected alone, and at the end of the
// self-growing grid it is made first; the grid then stands as after a scroll
// to the neighbour. Wherever the program moves the current
// cell, it does so through the view, as a click does, so that a following
// Shift extension starts there and not at a cell the user has left. The keys
// that move the current cell move the selection with it, with Ctrl too.

#include "sheetgrid/clevertablewidget.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScopedValueRollback>

#include <algorithm>

bool CleverTableWidget::go_to_cell(int row, int col)
{
    if (row < 0 || col < 0)
        return false;
    const int rows = rowCount();
    const int cols = columnCount();
    std::optional<sheetgrid::TableShape> held;
    if (row >= rows || col >= cols) {
        // The grid adds its next row or column only when scrolled to the end;
        // the cell to go on to is made here, one beyond the end.
        if (!infinite || row > rows || col > cols)
            return false;
        held = _room_for({{.filled = std::int64_t{row} + 1}, {.filled = std::int64_t{col} + 1}});
        if (!held)
            return false;
    }
    const ScrollPlace before = scroll_place();
    {
        // The new row or column stays blank until the user types: the grid
        // must not give it back before it is selected.
        const auto bulk = bulk_change();
        if (held)
            _give_back_to(*held);
        if (row >= rowCount()) {
            _add_rows_at_end();
            renumber_changed_headers(Qt::Vertical);
        }
        if (col >= columnCount()) {
            _add_columns_at_end();
            renumber_changed_headers(Qt::Horizontal);
        }
        // Shift may still be held (Shift+Return): the selection is replaced, not extended.
        make_current(row, col, QItemSelectionModel::ClearAndSelect);
    }
    // The view scrolled to the cell while the bulk change held the grid's
    // step off: at the end of the view the grid adds the row or column that
    // lets the arrows go on, as after any scroll there.
    catch_up_grid_steps(before);
    return true;
}

void CleverTableWidget::make_current(int row, int col, QItemSelectionModel::SelectionFlags selection)
{
    // The view records where a Shift extension starts only when it sets the
    // current cell itself, under a command that does not extend; the
    // selection model's own setter leaves the start on the cell left behind.
    const QScopedValueRollback<std::optional<QItemSelectionModel::SelectionFlags>> command(
        m_made_current_selection, selection);
    setCurrentIndex(model()->index(row, col));
}

QItemSelectionModel::SelectionFlags CleverTableWidget::selectionCommand(const QModelIndex &index,
                                                                        const QEvent *event) const
{
    if (m_made_current_selection && event == nullptr)
        return *m_made_current_selection;
    if (event != nullptr && event->type() == QEvent::KeyPress) {
        // With Ctrl held, Qt moves only the current cell and leaves the
        // selection, and so the cell that typing reaches, behind. The key goes
        // where Qt takes it but selects as without Ctrl (Shift extending).
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (key->modifiers().testFlag(Qt::ControlModifier) && moves_current_cell(key->key())) {
            const QKeyEvent plain(key->type(), key->key(), key->modifiers() & ~Qt::ControlModifier, key->text(),
                                  key->isAutoRepeat(), key->count());
            return QTableWidget::selectionCommand(index, &plain);
        }
    }
    return QTableWidget::selectionCommand(index, event);
}

bool CleverTableWidget::moves_current_cell(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}
