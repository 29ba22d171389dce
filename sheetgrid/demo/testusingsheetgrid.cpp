/*
 * Builds a demo dialog holding one 10 by 5 CleverTableWidget, fills every cell with its row number
 * followed by its column number, and shows it. start_sheetgrid_demo makes this window, then calls
 * enable_infinite and renumber_header_col on the filled table in that order, and hands ownership
 * to the caller.
 */
#include "sheetgrid/demo/testusingsheetgrid.h"

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/tabletext.h"

#include <QVBoxLayout>

TestUsingSheetGrid::TestUsingSheetGrid(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Test Using CleverTableWidget"));
    setWindowFlags(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    tableWidget = new CleverTableWidget();
    tableWidget->setRowCount(10);
    tableWidget->setColumnCount(5);
    auto *layout = new QVBoxLayout();
    layout->addWidget(tableWidget);
    setLayout(layout);
    add_table_content();
    resize(700, 400);
    show();
}

void TestUsingSheetGrid::add_table_content()
{
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 5; ++j) {
            // Row index 9 and column index 4 give "10" + "5", that is "105".
            const QString text = sheetgrid::intText(i + 1) + sheetgrid::intText(j + 1);
            tableWidget->setItem(i, j, new CleverTableWidgetItem(text));
        }
    }
}

std::unique_ptr<TestUsingSheetGrid> start_sheetgrid_demo()
{
    auto ui = std::make_unique<TestUsingSheetGrid>();
    ui->show();
    ui->tableWidget->enable_infinite();
    ui->tableWidget->renumber_header_col();
    return ui;
}
