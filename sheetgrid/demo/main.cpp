// Stand-alone start of the table: the demo window, no translation catalogue.

#include "sheetgrid/demo/testusingsheetgrid.h"
#include "sheetgrid/writelimits.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    tablefile::ignoreWriteFailureSignals();
    QApplication app(argc, argv);
    const std::unique_ptr<TestUsingSheetGrid> ui = start_sheetgrid_demo();
    return QApplication::exec();
}
