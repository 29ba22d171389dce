#pragma once
// The demo window of the table's stand-alone start: one CleverTableWidget
// filled with sample texts.

#include <QDialog>

#include <memory>

class CleverTableWidget;

class TestUsingSheetGrid : public QDialog
{
    Q_OBJECT

public:
    explicit TestUsingSheetGrid(QWidget *parent = nullptr);

    // Puts "11" ... "105" (row number then column number) into the 10 x 5 grid.
    void add_table_content();

    CleverTableWidget *tableWidget = nullptr;
};

// Steps of the stand-alone start after the application object exists: the
// window, shown, with the self-growing grid on and lettered columns.
std::unique_ptr<TestUsingSheetGrid> start_sheetgrid_demo();
