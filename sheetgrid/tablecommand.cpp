// The cell item a table command works on (see tablecommand.h).

#include "sheetgrid/tablecommand.h"

namespace sheetgrid {

CleverTableWidgetItem *cellItemAt(QTableWidget *table, int row, int col)
{
    if (row < 0 || col < 0 || row >= table->rowCount() || col >= table->columnCount())
        return nullptr;
    QTableWidgetItem *present = table->item(row, col);
    if (auto *cell = dynamic_cast<CleverTableWidgetItem *>(present))
        return cell;
    // Read before setItem deletes the plain item.
    const QString text = present != nullptr ? present->text() : QString();
    table->setItem(row, col, new CleverTableWidgetItem());
    auto *cell = dynamic_cast<CleverTableWidgetItem *>(table->item(row, col));
    if (cell != nullptr && !text.isEmpty())
        cell->setText(text);
    return cell;
}

} // namespace sheetgrid
