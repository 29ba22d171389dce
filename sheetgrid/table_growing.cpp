// The self-growing grid of CleverTableWidget: enough rows and columns to fill
// the visible area, one more at the end of each scroll range, and blank
// trailing ones given back again when the view no longer needs them.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/tableselectionmodel.h"
#include "sheetgrid/tabletext.h"

#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <exception>

using sheetgrid::debugLine;
using sheetgrid::intText;

template <typename Step>
void CleverTableWidget::run_grid_step(Step &&step)
{
    if (m_grid_busy || m_bulk_depth > 0) {
        m_grid_fit_pending = true;
        return;
    }
    // A step may grow the grid under a Shift extension (Qt scrolls to the
    // new current cell before it selects up to it): the extension is kept.
    const TableSelectionModel::Change change(*m_selection_model);
    {
        const QScopedValueRollback<bool> busy(m_grid_busy, true);
        step();
    }
    // What the step set off itself (a scroll bar appearing narrows the
    // viewport) waited; one fill makes up for it.
    if (m_grid_fit_pending && infinite) {
        const QScopedValueRollback<bool> busy(m_grid_busy, true);
        m_grid_fit_pending = false;
        fill_visible_area_now();
    }
}

void CleverTableWidget::enable_infinite()
{
    infinite = true;
    // Switching on twice must not make every scroll step count twice.
    if (!m_hscroll_connection)
        m_hscroll_connection = connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
                                       &CleverTableWidget::_handle_horizontal_scroll);
    if (!m_vscroll_connection)
        m_vscroll_connection = connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
                                       &CleverTableWidget::_handle_vertical_scroll);
    _fill_visible_area();
}

void CleverTableWidget::disable_infinite()
{
    infinite = false;
    disconnect(m_hscroll_connection);
    m_hscroll_connection = {};
    disconnect(m_vscroll_connection);
    m_vscroll_connection = {};
    clear_empty_space();
}

void CleverTableWidget::_handle_vertical_scroll(int value)
{
    try {
        run_grid_step([this, value] {
            if (value == verticalScrollBar()->maximum())
                _add_rows_at_end();
            else
                _remove_rows_at_end();
            renumber_header_row();
        });
    } catch (const std::exception &e) {
        qWarning("CleverTableWidget: vertical scroll step failed: %s", e.what());
    }
}

void CleverTableWidget::_handle_horizontal_scroll(int value)
{
    try {
        run_grid_step([this, value] {
            if (value == horizontalScrollBar()->maximum())
                _add_columns_at_end();
            else
                _remove_columns_at_end();
            renumber_header_col();
        });
    } catch (const std::exception &e) {
        qWarning("CleverTableWidget: horizontal scroll step failed: %s", e.what());
    }
}

CleverTableWidget::ScrollPlace CleverTableWidget::scroll_place() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void CleverTableWidget::catch_up_grid_steps(const ScrollPlace &before)
{
    if (!infinite)
        return;
    const ScrollPlace now = scroll_place();
    if (now.vertical != before.vertical)
        _handle_vertical_scroll(now.vertical);
    if (now.horizontal != before.horizontal)
        _handle_horizontal_scroll(now.horizontal);
}

void CleverTableWidget::_add_rows_at_end()
{
    const int count = rowCount();
    setRowCount(count + 1);
    debugLine(QStringLiteral("Added new row ") + intText(count) + QStringLiteral(" at end"));
}

void CleverTableWidget::_add_columns_at_end()
{
    const int count = columnCount();
    _insert_columns(count, 1);
    debugLine(QStringLiteral("Added new column ") + intText(count) + QStringLiteral(" at end"));
}

void CleverTableWidget::_remove_rows_at_end()
{
    // A command in progress may be about to fill the row.
    if (m_bulk_depth > 0 || rowCount() <= 0)
        return;
    const int candidate = rowCount() - 1;
    if (!row_is_empty(candidate))
        return;
    if (whole_rows && whole_rows->contains(candidate))
        return;
    if (selected_corner_rows.contains(candidate))
        return;
    removeRow(candidate);
    debugLine(QStringLiteral("Removed empty row ") + intText(candidate) + QStringLiteral(" at end"));
}

void CleverTableWidget::_remove_columns_at_end()
{
    if (m_bulk_depth > 0 || columnCount() <= 0)
        return;
    const int candidate = columnCount() - 1;
    if (!col_is_empty(candidate))
        return;
    if (whole_cols && whole_cols->contains(candidate))
        return;
    if (selected_corner_cols.contains(candidate))
        return;
    _remove_columns(candidate, 1);
    debugLine(QStringLiteral("Removed empty column ") + intText(candidate) + QStringLiteral(" at end"));
}

void CleverTableWidget::_fill_visible_area()
{
    run_grid_step([this] { fill_visible_area_now(); });
}

void CleverTableWidget::fill_visible_area_now()
{
    const int width = viewport()->width();
    const int height = viewport()->height();
    int lastRow = rowCount() - 1;
    int lastCol = columnCount() - 1;
    int right = columnViewportPosition(lastCol) + columnWidth(lastCol);
    int bottom = rowViewportPosition(lastRow) + rowHeight(lastRow);

    renumber_header();

    // Sections of zero size (hidden, or a zero default size) never move the
    // edge: growth stops as soon as a new section leaves the edge where it was.
    while (right < width) {
        _add_columns_at_end();
        lastCol = columnCount() - 1;
        const int newRight = columnViewportPosition(lastCol) + columnWidth(lastCol);
        if (newRight <= right)
            break;
        right = newRight;
    }
    while (bottom < height) {
        _add_rows_at_end();
        lastRow = rowCount() - 1;
        const int newBottom = rowViewportPosition(lastRow) + rowHeight(lastRow);
        if (newBottom <= bottom)
            break;
        bottom = newBottom;
    }

    int left = columnViewportPosition(lastCol);
    int top = rowViewportPosition(lastRow);

    // The removal itself tests that the last column (row) is blank; a column
    // of a long table is scanned once, not twice, and one not blank ends the
    // shrinking as a refused removal does.
    while (left > width) {
        const int before = columnCount();
        _remove_columns_at_end();
        if (columnCount() == before)
            break;
        lastCol = columnCount() - 1;
        left = columnViewportPosition(lastCol);
    }
    while (top > height) {
        const int before = rowCount();
        _remove_rows_at_end();
        if (rowCount() == before)
            break;
        lastRow = rowCount() - 1;
        top = rowViewportPosition(lastRow);
    }
}

void CleverTableWidget::resizeEvent(QResizeEvent *event)
{
    try {
        if (infinite)
            _fill_visible_area();
    } catch (const std::exception &e) {
        qWarning("CleverTableWidget: filling the visible area failed: %s", e.what());
    }
    QTableWidget::resizeEvent(event);
}
