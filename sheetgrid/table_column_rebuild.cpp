// Column insertion and removal of CleverTableWidget. Qt's own change moves
// every item once per row (time by the square of the row count: 17 s for one
// column on 200,000 rows); a long table takes the one-pass change of the
// model's storage instead, which Qt's notifications accompany exactly as they
// accompany its own, so views, headers, the selection, open editors and every
// listener see the same table either way.

#include "sheetgrid/clevertablewidget.h"

#include "compat/tablemodelcolumns.h"

#include <QScopedValueRollback>

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace {

// Below this many rows Qt's own change is as fast and is used as it is.
constexpr int kOnePassFromRows = 256;

} // namespace

void CleverTableWidget::_insert_columns(int at, int count)
{
    if (count <= 0)
        return;
    if (at < 0 || at > columnCount())
        throw std::out_of_range("column insertion outside the table");
    if (std::int64_t(columnCount()) + count > std::numeric_limits<int>::max())
        throw std::out_of_range("column insertion beyond the largest table");
    // The grid stays out of it: the change moves the scroll bars on the way.
    const QScopedValueRollback<bool> busy(m_grid_busy, true);
    if (rowCount() < kOnePassFromRows || !qtcompat::insertTableColumns(*this, at, count))
        model()->insertColumns(at, count);
}

void CleverTableWidget::_remove_columns(int at, int count)
{
    if (count <= 0)
        return;
    if (at < 0 || std::int64_t(at) + count > columnCount())
        throw std::out_of_range("column removal outside the table");
    const QScopedValueRollback<bool> busy(m_grid_busy, true);
    if (rowCount() < kOnePassFromRows || !qtcompat::removeTableColumns(*this, at, count))
        model()->removeColumns(at, count);
}

void CleverTableWidget::_set_column_count(int count)
{
    const int now = columnCount();
    if (count > now)
        _insert_columns(now, count - now);
    else if (count < now)
        _remove_columns(count, now - count);
}
