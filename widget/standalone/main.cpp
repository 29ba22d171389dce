// The main window without the application shell: no command-line parsing and
// no translation catalogue.
#include "sheetgrid/writelimits.h"
#include "widget/widget.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    tablefile::ignoreWriteFailureSignals();
    QApplication app(argc, argv);
    Widget window;
    window.show();
    return app.exec();
}
