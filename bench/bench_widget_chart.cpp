// The chart's two drawing commands against a bare QLineSeries::replace of the
// same points in the same run: the data plot of 10^5 points and the fitted
// curve refined to 10^6 points (level 6, confirmation answered OK), each with
// and without drawing the view. A bare spline with the curve's dashed pen shows
// what Qt itself needs to draw that many points.
#include "widget/widget.h"

#include "fitcore/linearfit.h"
#include "mainpanel/mainpanel.h"
#include "sheetgrid/dialogseam.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLineSeries>
#include <QPen>
#include <QSpinBox>
#include <QSplineSeries>
#include <QValueAxis>

#include <cmath>
#include <memory>
#include <vector>

namespace {

std::vector<double> xs(std::size_t n)
{
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = 0.001 * static_cast<double>(i);
    return v;
}

std::vector<double> ys(const std::vector<double> &x)
{
    std::vector<double> v(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        v[i] = 0.5 * x[i] * x[i] - 2.0 * x[i] + 1.0 + 0.01 * std::sin(static_cast<double>(i));
    return v;
}

QList<QPointF> pointsOf(const std::vector<double> &x, const std::vector<double> &y)
{
    QList<QPointF> p;
    p.reserve(static_cast<qsizetype>(x.size()));
    for (std::size_t i = 0; i < x.size(); ++i)
        p.append(QPointF(x[i], y[i]));
    return p;
}

// A chart shown the same way as the main window's, with one line series that
// receives the points.
void BM_BareReplace(benchmark::State &state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto x = xs(n);
    const QList<QPointF> points = pointsOf(x, ys(x));
    auto *chart = new QChart;
    QChartView view(chart);
    view.setFixedSize(720, 385);
    const bool drawn = state.range(1) != 0;
    for (auto _ : state) {
        auto *series = new QLineSeries;
        series->replace(points);
        chart->addSeries(series);
        chart->createDefaultAxes();
        if (drawn)
            benchmark::DoNotOptimize(view.grab());
        chart->removeAllSeries();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

// The same for a spline series with the fitted curve's default pen (dashed,
// width 2), the series type the curve uses.
void BM_BareSplineReplace(benchmark::State &state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto x = xs(n);
    const QList<QPointF> points = pointsOf(x, ys(x));
    auto *chart = new QChart;
    QChartView view(chart);
    view.setRenderHint(QPainter::Antialiasing);
    view.setFixedSize(720, 385);
    const bool drawn = state.range(1) != 0;
    for (auto _ : state) {
        auto *series = new QSplineSeries;
        series->setPen(QPen(QBrush(Qt::black), 2, Qt::DashLine));
        series->replace(points);
        chart->addSeries(series);
        chart->createDefaultAxes();
        if (drawn)
            benchmark::DoNotOptimize(view.grab());
        chart->removeAllSeries();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

std::unique_ptr<Widget> window(std::size_t n)
{
    auto w = std::make_unique<Widget>();
    w->xList = xs(n);
    w->yList = ys(w->xList);
    return w;
}

void BM_PlotData(benchmark::State &state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    auto w = window(n);
    const bool drawn = state.range(1) != 0;
    for (auto _ : state) {
        w->onPlotBtnClicked();
        if (drawn)
            benchmark::DoNotOptimize(w->chartView->grab());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

void BM_RefinedCurve(benchmark::State &state)
{
    auto w = window(100);
    w->fit_class = [&] {
        auto fit = std::make_shared<fitcore::LinearFit>(w->xList, w->yList, 2);
        fit->fit();
        return fit;
    }();
    w->ui->refineCB->setChecked(true);
    w->ui->refineSP->setValue(static_cast<int>(state.range(0)));
    const bool drawn = state.range(1) != 0;
    for (auto _ : state) {
        w->onCurveBtnClicked();
        if (drawn)
            benchmark::DoNotOptimize(w->chartView->grab());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::pow(10.0, state.range(0))));
}

} // namespace

// Second argument: 1 = also draw the view into a pixmap, as the screen would.
BENCHMARK(BM_BareReplace)->ArgsProduct({{100000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSplineReplace)->ArgsProduct({{1000000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlotData)->ArgsProduct({{100000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefinedCurve)->ArgsProduct({{6}, {0, 1}})->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Boxes answer OK at once (the level-6 confirmation); debug lines are dropped.
    dialogseam::setMessageHandler([](QWidget *, const dialogseam::MessageRequest &) { return QMessageBox::Ok; });
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
