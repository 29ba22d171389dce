// Linear-time column changes of QTableWidget's model (see tablemodelcolumns.h).
//
// The model's item storage is not public. Its layout comes from Qt's own
// private header of the Qt this is built with, and the storage members are
// reached through explicit template instantiation, which C++ exempts from
// access checks. Nothing is assumed that the header does not declare, and the
// storage is checked against the public counts before it is touched.

#include "compat/tablemodelcolumns.h"

#include <QtWidgets/private/qtablewidget_p.h>

#include <QAbstractItemModel>
#include <QList>
#include <QTableWidget>
#include <QTableWidgetItem>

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
    qsizetype rows = 0;
    qsizetype cols = 0;
};

// The storage of the table's own model, or no model when it is not the model
// this file knows or does not hold as many slots as the table has cells. The
// model's class is known by its name: its type information is not exported,
// so the sanitizer's dynamic type check cannot see it.
__attribute__((no_sanitize("vptr"))) Storage storageOf(QTableWidget &table)
{
    QAbstractItemModel *model = table.model();
    if (model == nullptr || std::strcmp(model->metaObject()->className(), "QTableModel") != 0)
        return {};
    auto *tableModel = static_cast<QTableModel *>(model);
    Storage storage;
    storage.items = &(tableModel->*memberOf(TableItems{}));
    storage.headers = &(tableModel->*memberOf(HorizontalHeaderItems{}));
    storage.rows = table.rowCount();
    storage.cols = table.columnCount();
    // With no rows Qt keeps a row's worth of slots; that case is Qt's.
    if (storage.rows <= 0 || storage.headers->size() != storage.cols
        || storage.items->size() != storage.rows * storage.cols)
        return {};
    storage.model = model;
    return storage;
}

// The model's items laid out anew for `removed` columns at `at` going and
// `inserted` empty ones coming in their place; the items of removed columns
// are left out.
QList<QTableWidgetItem *> relaid(const Storage &s, qsizetype at, qsizetype removed, qsizetype inserted)
{
    const qsizetype newCols = s.cols - removed + inserted;
    QList<QTableWidgetItem *> items(s.rows * newCols, nullptr);
    const QList<QTableWidgetItem *> &old = *s.items;
    for (qsizetype row = 0; row < s.rows; ++row) {
        const qsizetype from = row * s.cols;
        const qsizetype to = row * newCols;
        for (qsizetype col = 0; col < at; ++col)
            items[to + col] = old.at(from + col);
        for (qsizetype col = at + removed; col < s.cols; ++col)
            items[to + col - removed + inserted] = old.at(from + col);
    }
    return items;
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

} // namespace

namespace qtcompat {

bool insertTableColumns(QTableWidget &table, int at, int count)
{
    Storage s = storageOf(table);
    if (s.model == nullptr || count < 1 || at < 0 || at > s.cols)
        return false;
    // Everything that allocates comes before the model announces the change.
    QList<QTableWidgetItem *> items = relaid(s, at, 0, count);
    QList<QTableWidgetItem *> headers = *s.headers;
    headers.insert(at, count, nullptr);

    (s.model->*(&Notifications::beginInsertColumns))(QModelIndex(), at, at + count - 1);
    s.items->swap(items);
    s.headers->swap(headers);
    renumber(*s.items);
    (s.model->*(&Notifications::endInsertColumns))();
    return true;
}

bool removeTableColumns(QTableWidget &table, int at, int count)
{
    Storage s = storageOf(table);
    if (s.model == nullptr || count < 1 || at < 0 || at + count > s.cols)
        return false;
    QList<QTableWidgetItem *> items = relaid(s, at, count, 0);
    QList<QTableWidgetItem *> headers = *s.headers;
    headers.remove(at, count);
    const QList<QTableWidgetItem *> &old = *s.items;

    (s.model->*(&Notifications::beginRemoveColumns))(QModelIndex(), at, at + count - 1);
    // The removed items go in the model's order: rows from the last, then the
    // header items.
    for (qsizetype row = s.rows - 1; row >= 0; --row) {
        for (qsizetype col = at; col < at + count; ++col)
            dropItem(old.at(row * s.cols + col));
    }
    for (qsizetype col = at; col < at + count; ++col)
        dropItem(s.headers->at(col));
    s.items->swap(items);
    s.headers->swap(headers);
    renumber(*s.items);
    (s.model->*(&Notifications::endRemoveColumns))();
    return true;
}

} // namespace qtcompat
