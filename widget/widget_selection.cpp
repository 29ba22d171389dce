// The window's own queries and helpers over the input table: selected rows
// and columns, row renumbering, trailing blank rows, numbers in a text.
#include "widget/widget.h"

#include "widget/widget_form.h"
#include "widget/widget_logic.h"

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/dialogseam.h"
#include "sheetgriditem/clevertablewidgetitem.h"

namespace {

QList<int> distinct(const QList<int> &values)
{
    QList<int> result;
    for (int value : values) {
        if (!result.contains(value))
            result.append(value);
    }
    return result;
}

} // namespace

std::optional<QList<int>> Widget::getSelectedRowsList()
{
    CleverTableWidget *table = ui->inputTable;
    QList<int> selected_list;
    for (const QTableWidgetItem *item : table->selectedItems()) {
        const int row = item->row();
        if (row < 0 || row >= table->rowCount()) {
            dialogseam::warning(this, tr("操作错误"), tr("选择的行无效"));
            return std::nullopt;
        }
        selected_list.append(row);
    }
    return distinct(selected_list);
}

std::optional<QList<int>> Widget::getSelectedColumnsList()
{
    CleverTableWidget *table = ui->inputTable;
    QList<int> selected_list;
    for (const QTableWidgetItem *item : table->selectedItems()) {
        const int col = item->column();
        if (col < 0 || col >= table->columnCount()) {
            dialogseam::warning(this, tr("操作错误"), tr("选择的列无效"));
            return std::nullopt;
        }
        selected_list.append(col);
    }
    return distinct(selected_list);
}

void Widget::renumberTableRows()
{
    CleverTableWidget *table = ui->inputTable;
    const int n = table->rowCount();
    for (int i = 0; i < n; ++i)
        table->setVerticalHeaderItem(i, std::make_unique<CleverTableWidgetItem>(widgetlogic::intText(i + 1)).release());
}

void Widget::clearEmptyRowsOfTableEnd(int /*loop*/)
{
    // Only the rows after the last row with content go, and only rows whose
    // every cell is empty; here a single space counts as content, so a row
    // the user marked that way stays. One pass removes all of them.
    CleverTableWidget *table = ui->inputTable;
    const int columns = table->columnCount();
    for (int row = table->rowCount() - 1; row >= 0; --row) {
        bool empty = true;
        for (int col = 0; col < columns && empty; ++col) {
            const QTableWidgetItem *item = table->item(row, col);
            empty = item == nullptr || CleverTableWidgetItem::itemText(item).isEmpty();
        }
        if (!empty)
            break;
        table->removeRow(row);
    }
}

std::vector<double> Widget::filterStringToList(const QString &input_str)
{
    return widgetlogic::numbersInText(input_str);
}
