// The chart of the plot tab: the data as a line series and the fitted curve as
// a spline over them, with axes, title and legend from the plot tab's controls.
#include "widget/widget.h"

#include "widget/chartmath.h"
#include "widget/slotguard.h"
#include "widget/widget_chart_p.h"

#include "fitcore/linearfit.h"
#include "fitcore/nonlinearfit.h"
#include "fitcore/numtext.h"
#include "mainpanel/mainpanel.h"
#include "sheetgrid/dialogseam.h"

#include <QChart>
#include <QChartView>
#include <QDebug>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLineSeries>
#include <QPen>
#include <QPointF>
#include <QSplineSeries>
#include <QValueAxis>

#include <algorithm>
#include <span>

namespace {

std::span<const double> span(const std::vector<double> &v)
{
    return {v.data(), v.size()};
}

// Points (xs[i], ys[i]) in list order, built in one go so a series receives
// them with a single replace() instead of one signal per point.
QList<QPointF> pointList(const std::vector<double> &xs, const std::vector<double> &ys)
{
    const std::size_t n = std::min(xs.size(), ys.size());
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(n));
    for (std::size_t i = 0; i < n; ++i)
        points.append(QPointF(xs[i], ys[i]));
    return points;
}

// Gives the points to a series that already stands in the chart with its axes
// and ranges. Qt Charts rebuilds a series' whole outline on every change of
// it (added, an axis attached, a range set, the plot area resized by new axis
// labels), which costs about a second per change for 10^6 spline points. With
// the layout settled first and the points given last it is built once.
void handOver(QChart &chart, QXYSeries &series, const QList<QPointF> &points)
{
    if (QGraphicsLayout *layout = chart.layout())
        layout->activate();
    series.replace(points);
}

void applyRange(QValueAxis &axis, std::initializer_list<std::span<const double>> parts)
{
    // Without a single finite value the axis keeps the range it had.
    if (const auto r = chartmath::axisRange(parts))
        axis.setRange(r->min, r->max);
}

void setupAxis(QValueAxis &axis, bool labelShown, const QString &title, int decimals, bool scientific,
               const std::vector<double> &values)
{
    axis.setTitleText(labelShown ? title : QString());
    applyRange(axis, {span(values)});
    axis.setLabelFormat(QString::fromStdString(chartmath::labelFormat(labelShown, decimals, scientific)));
}

// A fit is present when the current fit object has at least one parameter.
bool hasFit(const FitObject &fit)
{
    return std::visit(
        [](const auto &f) -> bool {
            if constexpr (std::is_same_v<std::decay_t<decltype(f)>, std::monostate>) {
                return false;
            } else {
                return f && !f->params.empty();
            }
        },
        fit);
}

std::vector<double> fitValues(const FitObject &fit, const std::vector<double> &xs)
{
    return std::visit(
        [&xs](const auto &f) -> std::vector<double> {
            if constexpr (std::is_same_v<std::decay_t<decltype(f)>, std::monostate>)
                return {};
            else
                return f ? f->ylist(xs) : std::vector<double>{};
        },
        fit);
}

} // namespace

void chartdetail::guardChartSlot(Widget &w, const std::function<void()> &body) noexcept
{
    // The outer guard catches what the warning box itself may throw.
    runGuarded("chart", [&w, &body] {
        try {
            body();
        } catch (const std::exception &e) {
            dialogseam::warning(&w, Widget::tr("绘图失败"), Widget::tr("图表操作失败：") + QString::fromUtf8(e.what()));
        } catch (...) {
            dialogseam::warning(&w, Widget::tr("绘图失败"),
                                Widget::tr("图表操作失败：") + QStringLiteral("unknown error"));
        }
    });
}

bool chartdetail::plotData(Widget &w)
{
    Ui::Widget &ui = *w.ui;
    if (w.xList.empty() || w.yList.empty()) {
        dialogseam::warning(&w, Widget::tr("输入错误"), Widget::tr("请先输入X轴和Y轴数据"));
        return false;
    }
    if (w.xList.size() != w.yList.size()) {
        dialogseam::warning(&w, Widget::tr("输入错误"), Widget::tr("X轴和Y轴数据长度不一致"));
        return false;
    }
    if (ui.titleIn->text().isEmpty()) {
        dialogseam::warning(&w, Widget::tr("输入错误"), Widget::tr("图表标题不能为空"));
        return false;
    }
    w.plotTitle = ui.titleIn->text();
    const QList<QPointF> points = pointList(w.xList, w.yList);

    QChart &chart = *w.chart;
    chart.removeAllSeries();
    if (chart.axes().contains(w.xAxis.get()))
        chart.removeAxis(w.xAxis.get());
    if (chart.axes().contains(w.yAxis.get()))
        chart.removeAxis(w.yAxis.get());

    setupAxis(*w.xAxis, ui.xLabelCheck->isChecked(), ui.xLabelIn->text(), ui.decimalXBox->value(),
              ui.scientificXCheck->isChecked(), w.xList);
    setupAxis(*w.yAxis, ui.yLabelCheck->isChecked(), ui.yLabelIn->text(), ui.decimalYBox->value(),
              ui.scientificYCheck->isChecked(), w.yList);

    // Owned by the chart once added; the next plot deletes it.
    auto *series = new QLineSeries(&chart);
    series->setName(w.dataName);
    series->setPen(QPen(QBrush(w.dataColor), w.dataSize, w.dataPenStyle));

    chart.addSeries(series);
    chart.addAxis(w.xAxis.get(), Qt::AlignBottom);
    chart.addAxis(w.yAxis.get(), Qt::AlignLeft);
    series->attachAxis(w.xAxis.get());
    series->attachAxis(w.yAxis.get());

    chart.setTitle(ui.titleDisplayCheck->isChecked() ? w.plotTitle : QString());
    chart.legend()->setAlignment(Qt::AlignBottom);
    chart.legend()->setVisible(ui.legendShowCheck->isChecked());
    // The points in table order, given last (see handOver).
    handOver(chart, *series, points);

    w.chartView->setRenderHint(QPainter::Antialiasing);
    w.chartView->show();
    return true;
}

void Widget::onPlotBtnClicked()
{
    chartdetail::guardChartSlot(*this, [this] { chartdetail::plotData(*this); });
}

void Widget::onCurveBtnClicked()
{
    chartdetail::guardChartSlot(*this, [this] {
        if (!hasFit(fit_class)) {
            dialogseam::warning(this, tr("输入错误"), tr("请先进行拟合"));
            return;
        }

        std::vector<double> x_list = xList;
        qDebug().noquote() << QString::fromStdString(
            "length of x_list: " + fitcore::numberText(static_cast<std::int64_t>(x_list.size())));

        const int level = ui->refineSP->value();
        const auto decision = chartmath::refinement(ui->refineCB->isChecked(), level, x_list.size());
        if (decision == chartmath::Refinement::Refuse) {
            // Refused before a single point is allocated: 10^7 and more points
            // would hold the window for minutes or exhaust the memory.
            dialogseam::warning(this, tr("警告"),
                                tr("细化等级最高为 6（1000000 个点），请降低细化等级。"));
            return;
        }
        if (decision == chartmath::Refinement::Confirm) {
            dialogseam::MessageRequest ask;
            ask.icon = QMessageBox::Warning;
            ask.title = tr("警告");
            ask.text = tr("细化等级太高可能导致进程假死！");
            ask.buttons = QMessageBox::Ok | QMessageBox::Cancel;
            if (dialogseam::message(this, ask) != QMessageBox::Ok)
                return;
        }
        if (decision != chartmath::Refinement::None) {
            if (x_list.empty())
                return; // no span to refine
            x_list = chartmath::refinedXs(x_list.front(), x_list.back(),
                                          static_cast<std::size_t>(chartmath::refinedCount(level)));
            qDebug().noquote() << QString::fromStdString(
                "extended length of x_list: " + fitcore::numberText(static_cast<std::int64_t>(x_list.size())));
        }

        std::vector<double> yFitList;
        try {
            yFitList = fitValues(fit_class, x_list);
        } catch (const std::exception &e) {
            dialogseam::warning(this, tr("绘图失败"), tr("无法计算拟合曲线：") + QString::fromUtf8(e.what()));
            return;
        }

        ui->tabWidget->setCurrentIndex(1);
        // A refused data plot has left the chart as it was; a curve added
        // there would belong to other data (and pile up on every click).
        if (!chartdetail::plotData(*this))
            return;

        const QList<QPointF> points = pointList(x_list, yFitList);
        auto *series = new QSplineSeries(chart);
        series->setName(curveName);
        series->setPen(QPen(QBrush(curveColor), curveSize, curvePenSytle));
        chart->addSeries(series);
        series->attachAxis(xAxis.get());
        series->attachAxis(yAxis.get());

        applyRange(*yAxis, {span(yFitList), span(yList)});
        // Up to 10^6 points: given last, so the spline is built once.
        handOver(*chart, *series, points);
        chartView->show();
    });
}
