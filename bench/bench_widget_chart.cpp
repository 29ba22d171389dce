// The chart's two drawing commands against a bare QLineSeries::replace of the
// same points in the same run: the data plot of 10^5 points and the fitted
// curve refined to 10^6 points (level 6, confirmation answered OK).
//
// Every chart here is shown and laid out before it is measured, as in the
// program: Qt Charts rebuilds a series' outline on every change of its chart
// while the plot area has a size, so a hidden chart would hide that cost.
// Second argument: 0 = the command alone, 1 = the command and the event loop
// that lays out and paints the view afterwards (what the user waits for).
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
#include <QTabWidget>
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

// Lays out and paints whatever is pending, as the event loop does after a slot.
void settle()
{
    QApplication::processEvents();
}

// A shown chart view like the main window's, with its two axes, in which a bare
// series of type S receives the points by replace() and is added to the chart.
template <typename S>
void bareReplace(benchmark::State &state, const QPen &pen)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto x = xs(n);
    const QList<QPointF> points = pointsOf(x, ys(x));
    auto *chart = new QChart;
    QChartView view(chart);
    view.setRenderHint(QPainter::Antialiasing);
    view.setFixedSize(720, 385);
    QValueAxis ax;
    QValueAxis ay;
    ax.setRange(x.front(), x.back());
    ay.setRange(-2.0, 1.0 + 0.5 * x.back() * x.back());
    chart->addAxis(&ax, Qt::AlignBottom);
    chart->addAxis(&ay, Qt::AlignLeft);
    view.show();
    settle();
    const bool drawn = state.range(1) != 0;
    for (auto _ : state) {
        auto *series = new S;
        series->setPen(pen);
        series->replace(points);
        chart->addSeries(series);
        series->attachAxis(&ax);
        series->attachAxis(&ay);
        if (drawn)
            settle();
        state.PauseTiming();
        chart->removeAllSeries();
        settle();
        state.ResumeTiming();
    }
    chart->removeAxis(&ax);
    chart->removeAxis(&ay);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

void BM_BareReplace(benchmark::State &state)
{
    bareReplace<QLineSeries>(state, QPen(QBrush(Qt::red), 2, Qt::SolidLine));
}

// The same for a spline series with the fitted curve's default pen (dashed,
// width 2): what Qt itself needs for that many points.
void BM_BareSplineReplace(benchmark::State &state)
{
    bareReplace<QSplineSeries>(state, QPen(QBrush(Qt::black), 2, Qt::DashLine));
}

std::unique_ptr<Widget> window(std::size_t n)
{
    auto w = std::make_unique<Widget>();
    w->xList = xs(n);
    w->yList = ys(w->xList);
    w->show();
    w->ui->tabWidget->setCurrentIndex(1);
    settle();
    w->onAdjustPlotBtnClicked();
    settle();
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
            settle();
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
            settle();
        // The next run starts from the data plot alone, as after a new fit.
        state.PauseTiming();
        w->onPlotBtnClicked();
        settle();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::pow(10.0, state.range(0))));
}

} // namespace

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
