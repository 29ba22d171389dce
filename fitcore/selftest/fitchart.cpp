/*
 * Shows one fit as a Qt chart, with the data as markers and the fitted values as a line over the
 * same x. It then blocks in a local event loop until the window is destroyed. With
 * KURVIX_NO_WAIT=1 it draws the chart once and closes it instead.
 */
#include "fitchart.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QEventLoop>
#include <QLineSeries>
#include <QPixmap>
#include <QScatterSeries>

namespace {

bool noWait()
{
    // Only the exact value "1" turns waiting off; an unset variable or any other value waits.
    return qEnvironmentVariable("KURVIX_NO_WAIT") == QLatin1String("1");
}

} // namespace

void showFitChart(const std::string &title, const std::vector<double> &x, const std::vector<double> &y,
                  const std::vector<double> &fitted)
{
    auto *chart = new QChart;
    chart->setTitle(QString::fromStdString(title));

    auto *data = new QScatterSeries;
    data->setName(QStringLiteral("Original Data"));
    data->setMarkerSize(9.0);
    // Points pair by index and stop at the shorter vector, so unequal lengths drop the surplus.
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
        data->append(x[i], y[i]);

    auto *curve = new QLineSeries;
    curve->setName(QStringLiteral("Fitted Curve"));
    for (std::size_t i = 0; i < x.size() && i < fitted.size(); ++i)
        curve->append(x[i], fitted[i]);

    chart->addSeries(data);
    chart->addSeries(curve);
    chart->createDefaultAxes();
    chart->legend()->setVisible(true);

    // The view owns the chart, and the chart its series.
    auto *view = new QChartView(chart);
    // Closing the window deletes the view, which emits destroyed and so quits the loop below.
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setRenderHint(QPainter::Antialiasing);
    view->setWindowTitle(QString::fromStdString(title));
    view->resize(720, 480);
    view->show();

    if (noWait()) {
        // Events are processed before the grab so the shown window is laid out, and again after
        // close so the close is handled before returning.
        QApplication::processEvents();
        (void)view->grab(); // render it once, so drawing is exercised
        view->close();
        QApplication::processEvents();
        return;
    }
    // A local loop lets the caller resume once this one window is gone, while the application's
    // events keep being handled meanwhile.
    QEventLoop loop;
    QObject::connect(view, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}
