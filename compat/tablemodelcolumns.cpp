// Linear-time column changes of QTableWidget's model (see tablemodelcolumns.h).
//
// The model's item storage is not public. Its layout comes from Qt's own
// private header of the Qt this is built with, and the storage members are
// reached through explicit template instantiation, which C++ exempts from
// access checks. Nothing is assumed that the header does not declare; the
// process must run on that very Qt (the binary records no tie to Qt's private
// API, so it would load against any later Qt 6), and the storage is checked
// against the public counts before it is touched and again once the change has
// been announced.

#include "compat/tablemodelcolumns.h"

#include <QtWidgets/private/qtablewidget_p.h>

#include <QAbstractItemModel>
#include <QtGlobal>
#include <QList>
#include <QTableWidget>
#include <QTableWidgetItem>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

namespace {

// Hands out a pointer to the member `Member` through memberOf(Tag).
template <typename Tag, typename Tag::type Member>
struct Grant
{
    friend typename Tag::type memberOf(Tag) { return Member; }
};

struct TableItems
{
    using type = QList<QTableWidgetItem *> QTableModel::*;
    friend type memberOf(TableItems);
};
template struct Grant<TableItems, &QTableModel::tableItems>;

struct HorizontalHeaderItems
{
    using type = QList<QTableWidgetItem *> QTableModel::*;
    friend type memberOf(HorizontalHeaderItems);
};
template struct Grant<HorizontalHeaderItems, &QTableModel::horizontalHeaderItems>;

struct VerticalHeaderItems
{
    using type = QList<QTableWidgetItem *> QTableModel::*;
    friend type memberOf(VerticalHeaderItems);
};
template struct Grant<VerticalHeaderItems, &QTableModel::verticalHeaderItems>;

struct ItemView
{
    using type = QTableWidget *QTableWidgetItem::*;
    friend type memberOf(ItemView);
};
template struct Grant<ItemView, &QTableWidgetItem::view>;

struct ItemPrivate
{
    using type = QTableWidgetItemPrivate *QTableWidgetItem::*;
    friend type memberOf(ItemPrivate);
};
template struct Grant<ItemPrivate, &QTableWidgetItem::d>;

// The model's protected notifications, named through a class that makes them
// public; the pointers are QAbstractItemModel's own members.
struct Notifications : QAbstractItemModel
{
    using QAbstractItemModel::beginInsertColumns;
    using QAbstractItemModel::beginRemoveColumns;
    using QAbstractItemModel::endInsertColumns;
    using QAbstractItemModel::endRemoveColumns;
};

struct Storage
{
    QAbstractItemModel *model = nullptr;
    QList<QTableWidgetItem *> *items = nullptr;
    QList<QTableWidgetItem *> *headers = nullptr;
    QList<QTableWidgetItem *> *rowHeaders = nullptr;
    qsizetype rows = 0;
    qsizetype cols = 0;

    // The lists still hold the shape they had when the change was planned.
    bool unchanged() const
    {
        return rowHeaders->size() == rows && headers->size() == cols && items->size() == rows * cols;
    }
};

std::atomic<const char *> pretendedVersion{nullptr};

// The storage of the table's own model, or no model when it is not the model
// this file knows or does not hold as many slots as the table has cells. The
// model's class is known by its name: its type information is not exported,
// so the sanitizer's dynamic type check cannot see it.
__attribute__((no_sanitize("vptr"))) Storage storageOf(QTableWidget &table)
{
    if (!qtcompat::onePassColumnChangesAllowed())
        return {};
    QAbstractItemModel *model = table.model();
    if (model == nullptr || std::strcmp(model->metaObject()->className(), "QTableModel") != 0)
        return {};
    auto *tableModel = static_cast<QTableModel *>(model);
    Storage storage;
    storage.items = &(tableModel->*memberOf(TableItems{}));
    storage.headers = &(tableModel->*memberOf(HorizontalHeaderItems{}));
    storage.rowHeaders = &(tableModel->*memberOf(VerticalHeaderItems{}));
    storage.rows = table.rowCount();
    storage.cols = table.columnCount();
    // With no rows Qt keeps a row's worth of slots; that case is Qt's.
    if (storage.rows <= 0 || !storage.unchanged())
        return {};
    storage.model = model;
    return storage;
}

// Fills `items` (sized for the new shape) with the model's items laid out anew
// for `removed` columns at `at` going and `inserted` empty ones coming in their
// place, and `headers` likewise; the items of removed columns are left out.
// Allocates nothing.
void relayInto(const Storage &s, qsizetype at, qsizetype removed, qsizetype inserted,
               QList<QTableWidgetItem *> &items, QList<QTableWidgetItem *> &headers)
{
    const qsizetype newCols = s.cols - removed + inserted;
    const QList<QTableWidgetItem *> &old = *s.items;
    for (qsizetype row = 0; row < s.rows; ++row) {
        const qsizetype from = row * s.cols;
        const qsizetype to = row * newCols;
        for (qsizetype col = 0; col < at; ++col)
            items[to + col] = old.at(from + col);
        for (qsizetype col = at + removed; col < s.cols; ++col)
            items[to + col - removed + inserted] = old.at(from + col);
    }
    for (qsizetype col = 0; col < at; ++col)
        headers[col] = s.headers->at(col);
    for (qsizetype col = at + removed; col < s.cols; ++col)
        headers[col - removed + inserted] = s.headers->at(col);
}

// Items find their own place quickly again (Qt looks an item up by this hint
// and searches the whole list when it is stale).
void renumber(const QList<QTableWidgetItem *> &items)
{
    const auto privateOf = memberOf(ItemPrivate{});
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (QTableWidgetItem *item = items.at(i))
            (item->*privateOf)->id = int(i);
    }
}

// Deletes an item of a removed column as the model does: detached first, so it
// does not look for itself in the model while it goes.
void dropItem(QTableWidgetItem *item)
{
    if (item == nullptr)
        return;
    item->*memberOf(ItemView{}) = nullptr;
    delete item;
}

// The changes as Qt's model makes them, row by row on the lists as they stand:
// for a table whose shape a listener changed while it heard the announcement.
void insertAsQtDoes(const Storage &s, qsizetype at, qsizetype count)
{
    const qsizetype rows = s.rowHeaders->size();
    const qsizetype cols = s.headers->size();
    at = std::min(at, cols);
    s.headers->insert(at, count, nullptr);
    if (rows == 0) {
        s.items->resize(cols + count);
        return;
    }
    for (qsizetype row = 0; row < rows; ++row)
        s.items->insert(std::min(row * (cols + count) + at, s.items->size()), count, nullptr);
}

void removeAsQtDoes(const Storage &s, qsizetype at, qsizetype count)
{
    const qsizetype cols = s.headers->size();
    at = std::min(at, cols);
    count = std::min(count, cols - at);
    for (qsizetype row = s.rowHeaders->size() - 1; row >= 0; --row) {
        const qsizetype first = row * cols + at;
        if (first + count > s.items->size())
            continue;
        for (qsizetype i = first; i < first + count; ++i)
            dropItem(s.items->at(i));
        s.items->remove(first, count);
    }
    for (qsizetype col = at; col < at + count; ++col)
        dropItem(s.headers->at(col));
    s.headers->remove(at, count);
}

} // namespace

namespace qtcompat {

bool onePassColumnChangesAllowed()
{
    // The private layout is that of the Qt this was built with; a later Qt 6
    // may lay its model out otherwise and is left its own way.
    const char *pretended = pretendedVersion.load();
    return std::strcmp(pretended != nullptr ? pretended : qVersion(), QT_VERSION_STR) == 0;
}

void pretendRunningQtVersion(const char *version)
{
    pretendedVersion.store(version);
}

bool insertTableColumns(QTableWidget &table, int at, int count)
{
    const Storage s = storageOf(table);
    if (s.model == nullptr || count < 1 || at < 0 || at > s.cols || s.cols + count > INT_MAX)
        return false;
    // Everything that allocates comes before the model announces the change.
    const qsizetype newCols = s.cols + count;
    QList<QTableWidgetItem *> items(s.rows * newCols, nullptr);
    QList<QTableWidgetItem *> headers(newCols, nullptr);

    (s.model->*(&Notifications::beginInsertColumns))(QModelIndex(), at, at + count - 1);
    // A listener of the announcement may have set or taken items: the lists
    // are read now, as Qt's own change reads them.
    if (s.unchanged()) {
        relayInto(s, at, 0, count, items, headers);
        s.items->swap(items);
        s.headers->swap(headers);
    } else {
        insertAsQtDoes(s, at, count);
    }
    renumber(*s.items);
    (s.model->*(&Notifications::endInsertColumns))();
    return true;
}

bool removeTableColumns(QTableWidget &table, int at, int count)
{
    const Storage s = storageOf(table);
    if (s.model == nullptr || count < 1 || at < 0 || qsizetype(at) + count > s.cols)
        return false;
    const qsizetype newCols = s.cols - count;
    QList<QTableWidgetItem *> items(s.rows * newCols, nullptr);
    QList<QTableWidgetItem *> headers(newCols, nullptr);

    (s.model->*(&Notifications::beginRemoveColumns))(QModelIndex(), at, at + count - 1);
    if (s.unchanged()) {
        relayInto(s, at, count, 0, items, headers);
        // The removed items go in the model's order: rows from the last, then
        // the header items.
        const QList<QTableWidgetItem *> &old = *s.items;
        for (qsizetype row = s.rows - 1; row >= 0; --row) {
            for (qsizetype col = at; col < at + count; ++col)
                dropItem(old.at(row * s.cols + col));
        }
        for (qsizetype col = at; col < at + count; ++col)
            dropItem(s.headers->at(col));
        s.items->swap(items);
        s.headers->swap(headers);
    } else {
        removeAsQtDoes(s, at, count);
    }
    renumber(*s.items);
    (s.model->*(&Notifications::endRemoveColumns))();
    return true;
}

} // namespace qtcompat
