// The self-growing grid of CleverTableWidget: enough rows and columns to fill
// the visible area, one more beyond the last whenever the view stands at it,
// always one below the current cell's row and one right of its column, all
// within the table's limits, and blank trailing ones beyond the view given
// back again.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/freedmemory.h"
#include "sheetgrid/tablelimits.h"
#include "sheetgrid/tableselectionmodel.h"
#include "sheetgrid/tabletext.h"

#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>

using sheetgrid::debugLine;
using sheetgrid::debugOutputOn;
using sheetgrid::intText;

namespace {

// The debug lines of the blank rows (columns) from `last` down to `first`
// given back at the end, one each. A long table gives back a million rows:
// the texts are built only where they are written, each in the same buffer.
void noteRemovedAtEnd(bool row, int last, int first)
{
    if (!debugOutputOn())
        return;
    QString line = row ? QStringLiteral("Removed empty row ") : QStringLiteral("Removed empty column ");
    const qsizetype stem = line.size();
    for (int index = last; index >= first; --index) {
        line.truncate(stem);
        sheetgrid::appendIntText(line, index);
        line += QLatin1String(" at end");
        debugLine(line);
    }
}

// The rows or the columns of the grid as they stand in the view, read from
// the sections' own positions: the scroll bars' ranges follow a change of the
// count only once Qt lays the view out again, later.
//
// The view's edge is taken where it lies with no scroll bar shown. Qt hides
// both bars whenever the sections would fit there; judged by the edge of the
// view with its bars, the grid would give back the section that does not
// fit, Qt would hide the bars, the grid would add the section again, and so
// on without end. Judged by the larger view, what the grid does never shows
// or hides a bar.
class GridEnd
{
public:
    // `extent`: the height (rows) or width (columns) of the view without scroll bars.
    GridEnd(CleverTableWidget &table, Qt::Orientation orientation, int extent)
        : m_table(table), m_rows(orientation == Qt::Vertical), m_extent(extent)
    {
    }

    int count() const { return m_rows ? m_table.rowCount() : m_table.columnCount(); }

    // The view stands at the last section: it ends inside the view (a grid
    // without sections ends before the view's first pixel).
    bool viewAtLast() const { return end(count() - 1) <= m_extent; }

    // The current cell's row (column) is the last: Qt's arrows and page keys
    // would go nowhere from it, wherever the view stands. Without a current
    // cell nothing is owed.
    bool currentIsLast() const
    {
        const int current = currentIndex();
        return current >= 0 && count() <= current + 1;
    }

    // Adds one section at the end; false, adding nothing, where that would
    // take the table past its limits. The grid stops there without a word,
    // so Down and Right stop at the last row and column as in any full table.
    bool addOne() const
    {
        const std::int64_t rows = std::int64_t{m_table.rowCount()} + (m_rows ? 1 : 0);
        const std::int64_t columns = std::int64_t{m_table.columnCount()} + (m_rows ? 0 : 1);
        if (!sheetgrid::fitsTableLimits(rows, columns))
            return false;
        if (m_rows)
            m_table._add_rows_at_end();
        else
            m_table._add_columns_at_end();
        return true;
    }

    // Adds sections while the view stands at the last, so one more lies
    // beyond the view's edge, and one beyond the current cell's. Sections of
    // zero size (hidden, or a zero default size) never move the edge: growth
    // for the view stops as soon as a new section leaves the edge where it
    // was, and at the table's limits.
    void growBeyondView() const
    {
        for (int edge = end(count() - 1); viewAtLast() && addOne();) {
            const int newEdge = end(count() - 1);
            if (newEdge <= edge)
                break;
            edge = newEdge;
        }
        growBeyondCurrent();
    }

    // Adds the section beyond the current cell's where it is the last and
    // the limits allow one more.
    void growBeyondCurrent() const
    {
        while (currentIsLast() && addOne()) {
        }
    }

    // The first of the trailing sections that start beyond the view, are
    // blank and are kept by no selection, as _remove_rows_at_end
    // (_remove_columns_at_end) tests the last one, nor lie just beyond the
    // current cell's; count() when there is none.
    int firstBeyondView() const
    {
        const int current = currentIndex();
        const int kept = std::max(lastKeptBySelection(), current >= 0 ? current + 1 : -1);
        const std::optional<int> contentEnd = m_table.known_content_end(m_rows ? Qt::Vertical : Qt::Horizontal);
        int first = count();
        while (first > 0 && first - 1 > kept && start(first - 1) > m_extent && blank(first - 1, contentEnd))
            --first;
        return first;
    }

    // Removes the sections from `first` to the end in one change of the model
    // and writes the line of each, last first, as their removal one by one does.
    void giveBackFrom(int first) const
    {
        const int last = count() - 1;
        if (first > last)
            return;
        if (m_rows)
            m_table.model()->removeRows(first, last - first + 1);
        else
            m_table._remove_columns(first, last - first + 1);
        noteRemovedAtEnd(m_rows, last, first);
    }

private:
    int start(int index) const
    {
        return m_rows ? m_table.rowViewportPosition(index) : m_table.columnViewportPosition(index);
    }
    int end(int index) const
    {
        return start(index) + (m_rows ? m_table.rowHeight(index) : m_table.columnWidth(index));
    }

    // Where the extent is known, every row (column) beyond it is blank
    // unread: a long table replaced by a short one leaves a million of them.
    bool blank(int index, const std::optional<int> &contentEnd) const
    {
        if (contentEnd && index > *contentEnd)
            return true;
        return m_rows ? m_table.row_is_empty(index) : m_table.col_is_empty(index);
    }

    // The current cell's row (column); -1 for none.
    int currentIndex() const
    {
        const QModelIndex current = m_table.currentIndex();
        if (!current.isValid())
            return -1;
        return m_rows ? current.row() : current.column();
    }

    // The last section that a whole-row (whole-column) selection or the last
    // side of a selection range covers; -1 for none.
    int lastKeptBySelection() const
    {
        const std::optional<QList<int>> &whole = m_rows ? m_table.whole_rows : m_table.whole_cols;
        const QList<int> &corners = m_rows ? m_table.selected_corner_rows : m_table.selected_corner_cols;
        int kept = -1;
        if (whole && !whole->isEmpty())
            kept = *std::max_element(whole->cbegin(), whole->cend());
        if (!corners.isEmpty())
            kept = std::max(kept, *std::max_element(corners.cbegin(), corners.cend()));
        return kept;
    }

    CleverTableWidget &m_table;
    bool m_rows;
    int m_extent;
};

} // namespace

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
    // A long blank run given back frees a header item a row.
    sheetgrid::giveBackFreedMemory();
}

void CleverTableWidget::enable_infinite()
{
    infinite = true;
    // Switching on twice must not make every scroll step count twice.
    if (!m_grid_connections.front()) {
        // A range change comes alone where a count change brought the view's
        // end onto it without moving the bar (a row given back below a view
        // scrolled one short of the end): the grid then adds the next.
        QScrollBar *across = horizontalScrollBar();
        QScrollBar *down = verticalScrollBar();
        m_grid_connections = {
            connect(across, &QScrollBar::valueChanged, this, &CleverTableWidget::_handle_horizontal_scroll),
            connect(across, &QScrollBar::rangeChanged, this, [this] { grid_end_step(Qt::Horizontal, false); }),
            connect(down, &QScrollBar::valueChanged, this, &CleverTableWidget::_handle_vertical_scroll),
            connect(down, &QScrollBar::rangeChanged, this, [this] { grid_end_step(Qt::Vertical, false); }),
        };
        // A current cell that comes onto the last row or column while the
        // view stands short of the end (a click on a row shown in part, a
        // key that does not scroll) gets the one beyond, as a change of the
        // scroll range alone does. The selection model is the context, which
        // tells this watch apart from the table's own relays of the same
        // signal when the watch ends.
        connect(m_selection_model, &QItemSelectionModel::currentChanged, m_selection_model, [this] {
            grid_end_step(Qt::Vertical, false);
            grid_end_step(Qt::Horizontal, false);
        });
    }
    _fill_visible_area();
}

void CleverTableWidget::disable_infinite()
{
    infinite = false;
    for (QMetaObject::Connection &connection : m_grid_connections) {
        disconnect(connection);
        connection = {};
    }
    disconnect(m_selection_model, &QItemSelectionModel::currentChanged, m_selection_model, nullptr);
    clear_empty_space();
}

// The scroll value plays no part: where the view stands is read from the
// sections, which the scroll range follows late after a count change.
void CleverTableWidget::_handle_vertical_scroll(int /*value*/)
{
    grid_end_step(Qt::Vertical, true);
}

void CleverTableWidget::_handle_horizontal_scroll(int /*value*/)
{
    grid_end_step(Qt::Horizontal, true);
}

void CleverTableWidget::grid_end_step(Qt::Orientation orientation, bool scrolled)
{
    try {
        run_grid_step([this, orientation, scrolled] {
            const QSize view = maximumViewportSize();
            const GridEnd end(*this, orientation, orientation == Qt::Vertical ? view.height() : view.width());
            // At the last row (column) there is always one more, and one
            // beyond the current cell's; a scroll elsewhere gives back the
            // blank run beyond the view, which never holds the row (column)
            // the view ends on nor the one beyond the current cell's.
            if (end.viewAtLast()) {
                end.addOne();
            } else if (!end.currentIsLast()) {
                if (!scrolled)
                    return;
                end.giveBackFrom(end.firstBeyondView());
            }
            end.growBeyondCurrent();
            // Only what rows (columns) came, went or moved can have left
            // wrong: relabelling every row of a long table at each step took
            // longer than all the rest of a key.
            renumber_changed_headers(orientation);
        });
    } catch (const std::exception &e) {
        qWarning("CleverTableWidget: %s scroll step failed: %s",
                 orientation == Qt::Vertical ? "vertical" : "horizontal", e.what());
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
    noteRemovedAtEnd(true, candidate, candidate);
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
    noteRemovedAtEnd(false, candidate, candidate);
}

void CleverTableWidget::_give_back_to(const sheetgrid::TableShape &held)
{
    // Rows first: the column change then passes over fewer of them.
    GridEnd(*this, Qt::Vertical, 0).giveBackFrom(static_cast<int>(std::min<std::int64_t>(held.rows, rowCount())));
    GridEnd(*this, Qt::Horizontal, 0)
        .giveBackFrom(static_cast<int>(std::min<std::int64_t>(held.columns, columnCount())));
}

void CleverTableWidget::_fill_visible_area()
{
    run_grid_step([this] { fill_visible_area_now(); });
}

void CleverTableWidget::fill_visible_area_now()
{
    const QSize view = maximumViewportSize();
    const GridEnd cols(*this, Qt::Horizontal, view.width());
    const GridEnd rows(*this, Qt::Vertical, view.height());

    // Blank rows beyond the view go first: under the cell limit they may be
    // what keeps the columns from filling the view (a long table replaced by
    // a short one).
    rows.giveBackFrom(rows.firstBeyondView());
    cols.growBeyondView();
    rows.growBeyondView();
    // The blank run that starts beyond the view goes in one step; a column
    // (row) not blank or kept by a selection ends it.
    cols.giveBackFrom(cols.firstBeyondView());
    rows.giveBackFrom(rows.firstBeyondView());
    renumber_changed_headers(Qt::Horizontal);
    renumber_changed_headers(Qt::Vertical);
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
