// The program exactly as kurvix runs it, except that the main window is closed
// as soon as the event loop runs: a process test can then see a whole start
// and a normal end. It also reports whether the chart view had been fitted to
// the plot area when the window was first shown.
#include "application/run_app.h"

#include "widget/widget.h"
#include "widget/widget_form.h"

#include <QChartView>
#include <QScrollArea>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    kurvixapp::setShownHook([](Widget &window) {
        const bool fitted = window.chartView->size() == window.ui->sarea->size();
        std::fprintf(stderr, "harness: chart view fits the plot area: %s\n", fitted ? "yes" : "no");
        QTimer::singleShot(0, &window, &QWidget::close);
    });
    return kurvixapp::run_app(argc, argv);
}
