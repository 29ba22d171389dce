// Row filter of CleverTableWidget: hides the rows whose cell in one column
// holds none of the given texts. Only ever hides; nothing shows rows again.

#include "sheetgrid/clevertablewidget.h"

#include <QSet>

void CleverTableWidget::filter_operation(int col, const QStringList &filter_list)
{
    // Exact comparison, case and blanks included, of the cell's text (a
    // formula's result, never the formatted display).
    const QSet<QString> kept(filter_list.begin(), filter_list.end());
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        const QTableWidgetItem *cell = item(row, col);
        if (cell == nullptr || !kept.contains(CleverTableWidgetItem::itemText(cell)))
            setRowHidden(row, true);
    }
}
