// Rotating and shifting the cell items of one row or column.

#include "sheetgrid/tablelines.h"

#include "sheetgriditem/clevertablewidgetitem.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace sheetgrid {

namespace {

using Items = std::vector<std::unique_ptr<QTableWidgetItem>>;

QTableWidgetItem *takeAt(const CellLine &line, int at)
{
    return line.along == Qt::Horizontal ? line.table->takeItem(line.index, at) : line.table->takeItem(at, line.index);
}

void setAt(const CellLine &line, int at, QTableWidgetItem *item)
{
    if (line.along == Qt::Horizontal)
        line.table->setItem(line.index, at, item);
    else
        line.table->setItem(at, line.index, item);
}

// Every cell of [first, last] emptied before any is filled again, so no
// setItem ever deletes an item that is still to be placed.
Items takeSpan(const CellLine &line, int first, int last)
{
    Items items;
    items.reserve(static_cast<std::size_t>(last - first + 1));
    for (int at = first; at <= last; ++at) {
        QTableWidgetItem *taken = takeAt(line, at);
        items.emplace_back(taken != nullptr ? taken : new CleverTableWidgetItem(QString()));
    }
    return items;
}

// A formula cell becomes the plain text of what it shows: text() is its
// result, the shortest number text that reads back to its value, or its
// "#ERR: " text. Format, alignment, colours and font stay on the item.
void keepShownValue(QTableWidgetItem *item)
{
    auto *cell = dynamic_cast<CleverTableWidgetItem *>(item);
    if (cell != nullptr && cell->is_formula())
        cell->setText(cell->text());
}

void putSpan(const CellLine &line, int first, Items &items)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        setAt(line, first + static_cast<int>(i), items[i].release());
}

} // namespace

void rotateCells(const CellLine &line, int first, int last, int offset)
{
    if (first > last)
        return;
    Items items = takeSpan(line, first, last);
    const auto size = static_cast<std::ptrdiff_t>(items.size());
    const std::ptrdiff_t shift = ((offset % size) + size) % size;
    // Moving toward `last` by `shift` is a right rotation.
    std::rotate(items.begin(), items.begin() + (size - shift) % size, items.end());
    putSpan(line, first, items);
}

void shiftCells(const CellLine &line, int first, int last, int offset)
{
    if (first > last)
        return;
    Items items = takeSpan(line, first, last);
    const auto size = static_cast<std::ptrdiff_t>(items.size());
    Items moved(items.size());
    for (std::ptrdiff_t from = 0; from < size; ++from) {
        const std::ptrdiff_t to = from + offset;
        if (to >= 0 && to < size)
            moved[static_cast<std::size_t>(to)] = std::move(items[static_cast<std::size_t>(from)]);
    }
    for (auto &slot : moved) {
        if (!slot)
            slot = std::make_unique<CleverTableWidgetItem>(QString());
        else
            keepShownValue(slot.get()); // before it is placed: one cell change each
    }
    // `items` now holds only what left the span; it is deleted with it.
    putSpan(line, first, moved);
}

} // namespace sheetgrid
