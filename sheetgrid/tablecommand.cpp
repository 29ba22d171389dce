// The selection range, cell item and cell texts a table command works on, and
// the report of a command that failed (see tablecommand.h).

#include "sheetgrid/tablecommand.h"

#include "sheetgrid/commandfailure.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace sheetgrid {

// Builds the reason, writes it to the debug output first, then shows the error box. The catch
// below keeps any exception from escaping this noexcept function, which would end the program
// through std::terminate.
void reportCommandFailure(CleverTableWidget &table, const char *name, const std::exception *error) noexcept
{
    try {
        const QString why = failureReason(error);
        qWarning("CleverTableWidget: %s failed: %s", name, qUtf8Printable(why));
        showCommandFailure(&table, why);
    } catch (...) {
        // Nothing more can be said: not even the reason could be written.
    }
}

std::optional<QTableWidgetSelectionRange> singleRange(const QTableWidget &table)
{
    const QList<QTableWidgetSelectionRange> ranges = table.selectedRanges();
    // Two or more ranges give none, just as no selection does.
    if (ranges.size() != 1)
        return std::nullopt;
    return ranges.constFirst();
}

std::optional<QTableWidgetSelectionRange> firstRange(const QTableWidget &table)
{
    const QList<QTableWidgetSelectionRange> ranges = table.selectedRanges();
    if (ranges.isEmpty())
        return std::nullopt;
    return ranges.constFirst();
}

QList<QStringList> cellTexts(const QTableWidget &table, int top, int left, int bottom, int right)
{
    QList<QStringList> rows;
    // The max(0, …) keeps the reserve from going negative when bottom < top, for example top 5 and
    // bottom 3 reserves 0, and the loop then runs no times.
    rows.reserve(std::max(0, bottom - top + 1));
    for (int row = top; row <= bottom; ++row) {
        QStringList texts;
        texts.reserve(std::max(0, right - left + 1));
        for (int col = left; col <= right; ++col)
            texts.append(CleverTableWidgetItem::itemText(table.item(row, col)));
        rows.append(std::move(texts));
    }
    return rows;
}

void requireShape(const QTableWidget &table, std::int64_t rows, std::int64_t columns)
{
    // Both counts are compared as 64-bit values. For example, 10 rows against a request for 11
    // throws.
    if (table.rowCount() < rows || table.columnCount() < columns)
        throw std::runtime_error("the table could not grow to hold every value");
}

CleverTableWidgetItem *cellItemAt(QTableWidget *table, int row, int col)
{
    // Outside the table nothing is made, so setItem below is only asked for cells that exist.
    if (row < 0 || col < 0 || row >= table->rowCount() || col >= table->columnCount())
        return nullptr;
    QTableWidgetItem *present = table->item(row, col);
    // A cell item that is already there is returned unchanged, with its text, format and formula.
    if (auto *cell = dynamic_cast<CleverTableWidgetItem *>(present))
        return cell;
    // Read before setItem deletes the plain item.
    const QString text = present != nullptr ? present->text() : QString();
    table->setItem(row, col, new CleverTableWidgetItem());
    // Read back through item() rather than kept as the new pointer, so null is returned if the
    // table does not hold it.
    auto *cell = dynamic_cast<CleverTableWidgetItem *>(table->item(row, col));
    if (cell != nullptr && !text.isEmpty())
        cell->setText(text);
    return cell;
}

} // namespace sheetgrid
