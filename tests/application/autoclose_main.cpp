// The program exactly as kurvix runs it, except that the main window is closed
// as soon as the event loop runs: a process test can then see a whole start
// and a normal end.
#include "application/run_app.h"

#include "widget/widget.h"

#include <QTimer>

int main(int argc, char *argv[])
{
    kurvixapp::setShownHook([](Widget &window) { QTimer::singleShot(0, &window, &QWidget::close); });
    return kurvixapp::run_app(argc, argv);
}
