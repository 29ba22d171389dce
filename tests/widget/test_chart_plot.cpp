// Data plot and fitted curve: series types, names, pens, point lists, axes,
// label formats, title and legend, refinement counts, confirmation, and the
// mended faults (finite ranges, no curve over a refused plot, no point flood,
// no exception out of a slot).

#include "chartfixture.h"

#include "fitcore/nonlinearfit.h"
#include "fitcore/numtext.h"

#include <QLegend>
#include <QLineSeries>
#include <QMessageBox>
#include <QPen>
#include <QPushButton>
#include <QSplineSeries>
#include <QTabWidget>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace chartfixture;

namespace {
// Non-finite values for the range rows. The trailing underscore keeps the name apart from the C
// library's nan.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan_ = std::numeric_limits<double>::quiet_NaN();
} // namespace

class TestChartPlot : public QObject
{
    Q_OBJECT
private:
    Boxes boxes;
    std::unique_ptr<Widget> w;

    // First series of the chart as a line series, or nullptr when there is none or the first is of
    // another type.
    QLineSeries *dataSeries() const
    {
        const auto all = seriesOf(*w);
        return all.isEmpty() ? nullptr : qobject_cast<QLineSeries *>(all.first());
    }
    // Second series as a spline, or nullptr when there are fewer than two, so tests that expect a
    // curve fail on QVERIFY instead of crashing.
    QSplineSeries *curveSeries() const
    {
        const auto all = seriesOf(*w);
        return all.size() < 2 ? nullptr : qobject_cast<QSplineSeries *>(all.at(1));
    }

private slots:
    void initTestCase() { boxes.install(); }
    void cleanupTestCase() { Boxes::uninstall(); }
    // Each test gets a new window with refinement off at level 0 and no fit object (monostate), so
    // the curve command has nothing to draw until a test sets fit_class.
    void init()
    {
        w = std::make_unique<Widget>();
        boxes.clear();
        w->ui->titleIn->setText(QStringLiteral("Flow-PressureDrop"));
        w->ui->refineCB->setChecked(false);
        w->ui->refineSP->setValue(0);
        w->fit_class = std::monostate{};
    }
    void cleanup() { w.reset(); }

    void startUpChart();
    void refusals_data();
    void refusals();
    void dataSeriesContents();
    void labelFormats_data();
    void labelFormats();
    void titleAndLegend();
    void plotTwiceKeepsOneSeries();
    void finiteRanges_data();
    void finiteRanges();
    void curveNeedsFit();
    void curveSeriesContents();
    void refinementCounts_data();
    void refinementCounts();
    void refinementDescending();
    void refinementWithoutData();
    void confirmationWithRealBox_data();
    void confirmationWithRealBox();
    void highLevelRefused();
    void noCurveOverRefusedPlot();
    void curveEvaluationFailure();
    void nonFiniteCurveValues();
    void errorsStayInSlot();
};

// Uses its own window rather than w, so the start-up state is seen without init's changes.
void TestChartPlot::startUpChart()
{
    // A fresh window opens on the plot tab with the form's sample data and
    // their fitted curve.
    Widget fresh;
    QCOMPARE(fresh.ui->tabWidget->currentIndex(), 1);
    const auto all = fresh.chart->series();
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[0]->type(), QAbstractSeries::SeriesTypeLine);
    QCOMPARE(all[1]->type(), QAbstractSeries::SeriesTypeSpline);
    // Both series have one point per x value of the sample data, because refinement is off at
    // start.
    QCOMPARE(points(all[0]).size(), qsizetype(fresh.xList.size()));
    QCOMPARE(points(all[1]).size(), qsizetype(fresh.xList.size()));
    QCOMPARE(all[0]->name(), QStringLiteral("Data Series"));
    QCOMPARE(all[1]->name(), QStringLiteral("Fitted Curve"));
    QCOMPARE(fresh.plotTitle, QStringLiteral("Flow-PressureDrop"));
    // plotTitle holds the title while the chart shows none, since the title display is off at
    // start.
    QCOMPARE(fresh.chart->title(), QString());
    QVERIFY(!fresh.chart->legend()->isVisible());
    QCOMPARE(fresh.xAxis->labelFormat(), QStringLiteral("%.1f"));
    QCOMPARE(fresh.yAxis->labelFormat(), QStringLiteral("%.3f"));
    QCOMPARE(fresh.xAxis->titleText(), QStringLiteral("L/min"));
    QCOMPARE(fresh.yAxis->titleText(), QStringLiteral("kPa"));
}

void TestChartPlot::refusals_data()
{
    QTest::addColumn<std::vector<double>>("x");
    QTest::addColumn<std::vector<double>>("y");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    const std::vector<double> five{1, 2, 3, 4, 5};
    // Missing data is reported before unequal lengths, and the title is checked only once the data
    // pass.
    QTest::newRow("both empty") << std::vector<double>{} << std::vector<double>{} << "T" << "请先输入X轴和Y轴数据";
    QTest::newRow("x empty") << std::vector<double>{} << five << "T" << "请先输入X轴和Y轴数据";
    QTest::newRow("y empty") << five << std::vector<double>{} << "T" << "请先输入X轴和Y轴数据";
    QTest::newRow("lengths differ") << five << std::vector<double>{1, 2, 3, 4} << "T" << "X轴和Y轴数据长度不一致";
    QTest::newRow("empty title") << five << five << "" << "图表标题不能为空";
}

void TestChartPlot::refusals()
{
    QFETCH(std::vector<double>, x);
    QFETCH(std::vector<double>, y);
    QFETCH(QString, title);
    QFETCH(QString, message);
    // A valid plot comes first, so there is a series against which the refused plot can be
    // checked.
    setData(*w, {1, 2, 3}, {4, 5, 6});
    w->onPlotBtnClicked();
    QVERIFY(boxes.shown.isEmpty());
    QAbstractSeries *before = dataSeries();
    const QString titleBefore = w->plotTitle;

    setData(*w, x, y);
    w->ui->titleIn->setText(title);
    w->ui->titleDisplayCheck->setChecked(false);
    w->onPlotBtnClicked();
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].title, QStringLiteral("输入错误"));
    QCOMPARE(boxes.shown[0].text, message);
    QCOMPARE(boxes.shown[0].icon, QMessageBox::Warning);
    // After a refusal the earlier data series is still the same object and plotTitle still holds
    // the earlier title, so a refused plot changes nothing.
    QCOMPARE(seriesOf(*w).size(), 1);
    QCOMPARE(dataSeries(), before);
    QCOMPARE(w->plotTitle, titleBefore);
}

void TestChartPlot::dataSeriesContents()
{
    // Not ascending: the line keeps table order.
    setData(*w, {3, 1, 2}, {30, 10, 20});
    // The style fields are set directly on the widget before plotting, and the data series must
    // carry them.
    w->dataName = QStringLiteral("Messwerte");
    w->dataColor = QColor(Qt::blue);
    w->dataSize = 4;
    w->dataPenStyle = Qt::DotLine;
    w->onPlotBtnClicked();
    QVERIFY(boxes.shown.isEmpty());

    QCOMPARE(seriesOf(*w).size(), 1);
    QLineSeries *s = dataSeries();
    QVERIFY(s);
    QCOMPARE(s->type(), QAbstractSeries::SeriesTypeLine);
    QCOMPARE(s->name(), QStringLiteral("Messwerte"));
    QCOMPARE(s->pen().color(), QColor(Qt::blue));
    QCOMPARE(s->pen().width(), 4);
    QCOMPARE(s->pen().style(), Qt::DotLine);
    // Cap and join styles stay at QPen's defaults; only colour, width and style come from the
    // fields.
    QCOMPARE(s->pen().capStyle(), QPen().capStyle());
    QCOMPARE(s->pen().joinStyle(), QPen().joinStyle());
    QCOMPARE(s->points(), (QList<QPointF>{{3, 30}, {1, 10}, {2, 20}}));
    QCOMPARE(w->plotTitle, QStringLiteral("Flow-PressureDrop"));

    // Axes: the window's own two, bottom and left, both attached.
    QCOMPARE(w->chart->axes().size(), 2);
    QCOMPARE(w->chart->axes(Qt::Horizontal), (QList<QAbstractAxis *>{w->xAxis.get()}));
    QCOMPARE(w->chart->axes(Qt::Vertical), (QList<QAbstractAxis *>{w->yAxis.get()}));
    QCOMPARE(w->xAxis->alignment(), Qt::AlignBottom);
    QCOMPARE(w->yAxis->alignment(), Qt::AlignLeft);
    QCOMPARE(s->attachedAxes().size(), 2);
    // For this data the axes span exactly the data, x from 1 to 3 and y from 10 to 30, with no
    // margin.
    QCOMPARE(w->xAxis->min(), 1.0);
    QCOMPARE(w->xAxis->max(), 3.0);
    QCOMPARE(w->yAxis->min(), 10.0);
    QCOMPARE(w->yAxis->max(), 30.0);
    QVERIFY(w->chartView->isVisibleTo(w.get()));
    QVERIFY(w->chartView->renderHints().testFlag(QPainter::Antialiasing));
}

void TestChartPlot::labelFormats_data()
{
    QTest::addColumn<bool>("labelShown");
    QTest::addColumn<bool>("scientific");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("title");
    // In the third row the label box is off, so the x axis gets an empty format and no title,
    // whatever the scientific box says.
    QTest::newRow("fixed, 1 decimal") << true << false << 1 << "%.1f" << "L/min";
    QTest::newRow("scientific, 3 decimals") << true << true << 3 << "%.3e" << "L/min";
    QTest::newRow("no label, scientific ignored") << false << true << 3 << "" << "";
}

void TestChartPlot::labelFormats()
{
    QFETCH(bool, labelShown);
    QFETCH(bool, scientific);
    QFETCH(int, decimals);
    QFETCH(QString, format);
    QFETCH(QString, title);
    setData(*w, {1, 2}, {3, 4});
    w->ui->xLabelIn->setText(QStringLiteral("L/min"));
    // The y controls get the opposite choices and one more decimal, so a y axis that read the x
    // controls would fail the check.
    w->ui->xLabelCheck->setChecked(labelShown);
    w->ui->scientificXCheck->setChecked(scientific);
    w->ui->decimalXBox->setValue(decimals);
    w->ui->yLabelIn->setText(QStringLiteral("kPa"));
    w->ui->yLabelCheck->setChecked(!labelShown);
    w->ui->scientificYCheck->setChecked(!scientific);
    w->ui->decimalYBox->setValue(decimals + 1);
    w->onPlotBtnClicked();
    QCOMPARE(w->xAxis->labelFormat(), format);
    QCOMPARE(w->xAxis->titleText(), title);
    // The y axis reads its own controls.
    const QString yFormat = labelShown ? QString()
                                       : QStringLiteral("%.") + QString::fromStdString(std::to_string(decimals + 1)) +
                                             (scientific ? QStringLiteral("f") : QStringLiteral("e"));
    // Traced: in the third row labelShown is false and scientific is true, so the y label is
    // shown, its scientific box is off and the format is "%.4f". In the first two rows the y label
    // is hidden and its format is empty.
    QCOMPARE(w->yAxis->labelFormat(), yFormat);
    QCOMPARE(w->yAxis->titleText(), labelShown ? QString() : QStringLiteral("kPa"));
}

void TestChartPlot::titleAndLegend()
{
    setData(*w, {1, 2}, {3, 4});
    // The form's start values: neither title nor legend.
    w->ui->titleDisplayCheck->setChecked(false);
    w->ui->legendShowCheck->setChecked(false);
    w->onPlotBtnClicked();
    QCOMPARE(w->chart->title(), QString());
    QVERIFY(!w->chart->legend()->isVisible());
    // The legend stays aligned to the bottom even while it is hidden.
    QCOMPARE(w->chart->legend()->alignment(), Qt::AlignBottom);

    w->ui->titleIn->setText(QStringLiteral(" "));
    w->onPlotBtnClicked();
    QVERIFY(boxes.shown.isEmpty()); // a blank is a title
    QCOMPARE(w->plotTitle, QStringLiteral(" "));
    QCOMPARE(w->chart->title(), QString());

    w->ui->titleIn->setText(QStringLiteral("流量"));
    w->ui->titleDisplayCheck->setChecked(true);
    w->ui->legendShowCheck->setChecked(true);
    w->onPlotBtnClicked();
    QCOMPARE(w->chart->title(), QStringLiteral("流量"));
    QVERIFY(w->chart->legend()->isVisible());
}

void TestChartPlot::plotTwiceKeepsOneSeries()
{
    setData(*w, {1, 2, 3}, {1, 4, 9});
    // A fitted curve is drawn first, so the replot has a second series to remove.
    w->fit_class = fittedLine({1, 2, 3}, {1, 4, 9}, 2);
    w->onCurveBtnClicked();
    QCOMPARE(seriesOf(*w).size(), 2);
    // Two plots in a row leave one data series and still two axes: replotting drops the curve and
    // adds no axes.
    w->onPlotBtnClicked();
    w->onPlotBtnClicked();
    QCOMPARE(seriesOf(*w).size(), 1);
    QCOMPARE(w->chart->axes().size(), 2);
    QCOMPARE(w->yAxis->max(), 9.0); // the data alone again
}

void TestChartPlot::finiteRanges_data()
{
    QTest::addColumn<std::vector<double>>("x");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    // Traced rows: the single value 2 gives 1.8 to 2.2, and three zeros give -1 to 1. NaN and
    // infinities are left out of the range, and with no finite value at all the preset range -3 to
    // 4 stays.
    QTest::newRow("one point") << std::vector<double>{2} << 1.8 << 2.2;
    QTest::newRow("all equal") << std::vector<double>{0, 0, 0} << -1.0 << 1.0;
    QTest::newRow("nan first") << std::vector<double>{nan_, 1, 2} << 1.0 << 2.0;
    QTest::newRow("infinities") << std::vector<double>{-inf, 1, 5, inf} << 1.0 << 5.0;
    QTest::newRow("no finite value: range kept") << std::vector<double>{nan_, inf} << -3.0 << 4.0;
}

void TestChartPlot::finiteRanges()
{
    QFETCH(std::vector<double>, x);
    QFETCH(double, min);
    QFETCH(double, max);
    std::vector<double> y(x.size(), 7.0);
    setData(*w, x, y);
    // The preset range lets the last row tell a kept range from a recomputed one.
    w->xAxis->setRange(-3.0, 4.0);
    w->onPlotBtnClicked();
    QCOMPARE(w->xAxis->min(), min);
    QCOMPARE(w->xAxis->max(), max);
    // y is the constant 7, so its range must be widened around it, as in the all-equal x row.
    QVERIFY(w->yAxis->min() < 7.0 && w->yAxis->max() > 7.0);
    // Non-finite points stay in the series; only the axis range leaves them out.
    QCOMPARE(dataSeries()->points().size(), qsizetype(x.size()));
    // Drawing the chart with such points must not trip anything.
    QVERIFY(!w->chartView->grab().isNull());
}

void TestChartPlot::curveNeedsFit()
{
    setData(*w, {1, 2, 3}, {2, 4, 6});
    w->onPlotBtnClicked();
    // Tab 0, so any tab switch would show.
    w->ui->tabWidget->setCurrentIndex(0);
    // No fit object, then one that was never fitted.
    w->onCurveBtnClicked();
    // A LinearFit that was built but never fitted is refused just like no fit at all.
    w->fit_class = std::make_shared<fitcore::LinearFit>(std::vector<double>{1, 2, 3}, std::vector<double>{2, 4, 6}, 1);
    w->onCurveBtnClicked();
    QCOMPARE(boxes.texts(), (QStringList{"请先进行拟合", "请先进行拟合"}));
    QCOMPARE(boxes.shown[0].title, QStringLiteral("输入错误"));
    // Both refusals come before the tab switch and before any replot: the tab stays at 0 and there
    // is one series.
    QCOMPARE(w->ui->tabWidget->currentIndex(), 0);
    QCOMPARE(seriesOf(*w).size(), 1);
}

void TestChartPlot::curveSeriesContents()
{
    setData(*w, {0, 1, 2, 3}, {1, 3, 5, 7});
    // The fit is y = 2x + 1 over the first data. The data are then replaced, so the curve is
    // evaluated at the new x values 3, 0 and 10 in table order, giving 7, 1 and 21.
    w->fit_class = fittedLine({0, 1, 2, 3}, {1, 3, 5, 7});
    w->curveName = QStringLiteral("Kurve");
    w->curveColor = QColor(Qt::green);
    w->curveSize = 3;
    w->curvePenSytle = Qt::DashDotLine;
    // The curve is drawn over the current X data, also when the fit was made
    // from other data.
    setData(*w, {3, 0, 10}, {7, 1, 0});
    w->ui->tabWidget->setCurrentIndex(0);
    // The curve command logs the number of x values; the test expects exactly this line.
    QTest::ignoreMessage(QtDebugMsg, "length of x_list: 3");
    w->onCurveBtnClicked();
    QVERIFY(boxes.shown.isEmpty());
    // A successful curve switches to the plot tab.
    QCOMPARE(w->ui->tabWidget->currentIndex(), 1);
    QCOMPARE(seriesOf(*w).size(), 2);
    QSplineSeries *c = curveSeries();
    QVERIFY(c);
    QCOMPARE(c->type(), QAbstractSeries::SeriesTypeSpline);
    QVERIFY(qobject_cast<QLineSeries *>(c)); // a spline is also a line series
    QCOMPARE(c->name(), QStringLiteral("Kurve"));
    QCOMPARE(c->pen().color(), QColor(Qt::green));
    QCOMPARE(c->pen().width(), 3);
    QCOMPARE(c->pen().style(), Qt::DashDotLine);
    const QList<QPointF> pts = c->points();
    QCOMPARE(pts.size(), 3);
    const double expect[3][2] = {{3, 7}, {0, 1}, {10, 21}};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(pts[i].x(), expect[i][0]);
        QVERIFY(std::abs(pts[i].y() - expect[i][1]) < 1e-9);
    }
    QCOMPARE(c->attachedAxes().size(), 2);
    // y range over curve and data: 0 (data) .. 21 (curve); x range untouched.
    QCOMPARE(w->yAxis->min(), 0.0);
    QVERIFY(std::abs(w->yAxis->max() - 21.0) < 1e-9);
    QCOMPARE(w->xAxis->min(), 0.0);
    QCOMPARE(w->xAxis->max(), 10.0);
}

void TestChartPlot::refinementCounts_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("points");
    // Traced rows: unticked, or ticked at level 0, keeps one point per x value (9). Level 1 gives
    // 10 points, over 9 values with an extra "extended length" line and over 10 values without
    // one. Level 5 gives 100000.
    QTest::newRow("not ticked") << false << 3 << 9 << 9;
    QTest::newRow("level 0") << true << 0 << 9 << 9;
    QTest::newRow("10 vs 10 points") << true << 1 << 10 << 10;
    QTest::newRow("10 vs 9 points") << true << 1 << 9 << 10;
    QTest::newRow("level 5") << true << 5 << 9 << 100000;
}

void TestChartPlot::refinementCounts()
{
    QFETCH(bool, ticked);
    QFETCH(int, level);
    QFETCH(int, count);
    QFETCH(int, points);
    std::vector<double> x, y;
    for (int i = 0; i < count; ++i) {
        x.push_back(1 + i);
        y.push_back(2.0 * (1 + i));
    }
    setData(*w, x, y);
    w->fit_class = fittedLine(x, y);
    w->ui->refineCB->setChecked(ticked);
    w->ui->refineSP->setValue(level);
    // The expected debug lines are built with fitcore's own number formatting, not with
    // std::to_string.
    const auto text = [](int n) { return fitcore::numberText(std::int64_t{n}); };
    QTest::ignoreMessage(QtDebugMsg, ("length of x_list: " + text(count)).c_str());
    if (points != count)
        QTest::ignoreMessage(QtDebugMsg, ("extended length of x_list: " + text(points)).c_str());
    w->onCurveBtnClicked();
    QVERIFY(boxes.shown.isEmpty()); // level 5 and below ask nothing
    QSplineSeries *c = curveSeries();
    QVERIFY(c);
    const QList<QPointF> pts = c->points();
    QCOMPARE(pts.size(), points);
    // The refined curve runs from the first to the last x value of the table.
    QCOMPARE(pts.first().x(), x.front());
    QCOMPARE(pts.last().x(), x.back());
}

void TestChartPlot::refinementDescending()
{
    // First x 5, last 1, with a data x below 1: the curve runs 5 down to 1.
    setData(*w, {5, 0.5, 3, 1}, {10, 1, 6, 2});
    w->fit_class = fittedLine({0.5, 1, 3, 5}, {1, 2, 6, 10});
    w->ui->refineCB->setChecked(true);
    w->ui->refineSP->setValue(1);
    w->onCurveBtnClicked();
    const QList<QPointF> pts = curveSeries()->points();
    // Fit y = 2x. Level 1 gives 10 points from 5 down to 1, strictly decreasing, and the data x of
    // 0.5 outside that span is not used as an end.
    QCOMPARE(pts.size(), 10);
    QCOMPARE(pts.first().x(), 5.0);
    QCOMPARE(pts.last().x(), 1.0);
    for (int i = 1; i < pts.size(); ++i)
        QVERIFY(pts[i].x() < pts[i - 1].x());
}

void TestChartPlot::refinementWithoutData()
{
    // No x value to refine between: the command ends after its first debug
    // line, without a box, a tab switch or a new series.
    setData(*w, {1, 2, 3}, {2, 4, 6});
    w->fit_class = fittedLine({1, 2, 3}, {2, 4, 6});
    w->onPlotBtnClicked();
    QAbstractSeries *data = dataSeries();
    setData(*w, {}, {});
    w->ui->tabWidget->setCurrentIndex(0);
    w->ui->refineCB->setChecked(true);
    w->ui->refineSP->setValue(1);
    // Static because the lambda must capture nothing to convert to QtMessageHandler, a plain
    // function pointer. It is cleared here because it keeps its contents from any earlier run.
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { lines << m; });
    w->onCurveBtnClicked();
    qInstallMessageHandler(previous);
    // Only the count line appears: refinement over no values stops before the extended-length
    // line, a box, the tab switch and plotting.
    QCOMPARE(lines, QStringList{QStringLiteral("length of x_list: 0")});
    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(w->ui->tabWidget->currentIndex(), 0);
    // The data series from the earlier plot is still the only series.
    QCOMPARE(seriesOf(*w), (QList<QAbstractSeries *>{data}));
}

void TestChartPlot::confirmationWithRealBox_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestChartPlot::confirmationWithRealBox()
{
    QFETCH(bool, accept);
    setData(*w, {1, 2, 3}, {2, 4, 6});
    w->fit_class = fittedLine({1, 2, 3}, {2, 4, 6});
    w->onPlotBtnClicked();
    w->ui->tabWidget->setCurrentIndex(2);
    w->ui->refineCB->setChecked(true);
    // Level 6 is the highest level that asks for confirmation; highLevelRefused shows that higher
    // levels are refused outright.
    w->ui->refineSP->setValue(6);

    // Removing the Boxes handler makes a real QMessageBox appear. The callback records it and
    // clicks the row's button, and Boxes is installed again right after the command.
    Boxes::uninstall(); // the real box this time
    QString title, text;
    QMessageBox::StandardButtons buttons;
    whenDialogShown<QMessageBox>([&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        buttons = box->standardButtons();
        box->button(accept ? QMessageBox::Ok : QMessageBox::Cancel)->click();
    });
    w->onCurveBtnClicked();
    boxes.install();

    QCOMPARE(title, QStringLiteral("警告"));
    QCOMPARE(text, QStringLiteral("细化等级太高可能导致进程假死！"));
    QCOMPARE(buttons, QMessageBox::Ok | QMessageBox::Cancel);
    if (accept) {
        QCOMPARE(w->ui->tabWidget->currentIndex(), 1);
        // OK at level 6 gives 1000000 points and the plot tab. Cancel leaves tab 2 and no curve.
        QCOMPARE(curveSeries()->points().size(), 1000000);
    } else {
        QCOMPARE(w->ui->tabWidget->currentIndex(), 2);
        QCOMPARE(seriesOf(*w).size(), 1);
    }
}

void TestChartPlot::highLevelRefused()
{
    setData(*w, {1, 2, 3}, {2, 4, 6});
    w->fit_class = fittedLine({1, 2, 3}, {2, 4, 6});
    w->onPlotBtnClicked();
    w->ui->tabWidget->setCurrentIndex(0);
    w->ui->refineCB->setChecked(true);
    // Levels above 6 get an OK-only box that names the limit instead of the OK/Cancel question,
    // and nothing is drawn.
    for (int level : {7, 12}) {
        boxes.clear();
        w->ui->refineSP->setValue(level);
        w->onCurveBtnClicked();
        QCOMPARE(boxes.shown.size(), 1); // a refusal, not a question
        QCOMPARE(boxes.shown[0].title, QStringLiteral("警告"));
        QCOMPARE(boxes.shown[0].text, QStringLiteral("细化等级最高为 6（1000000 个点），请降低细化等级。"));
        QCOMPARE(boxes.shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(w->ui->tabWidget->currentIndex(), 0);
        QCOMPARE(seriesOf(*w).size(), 1);
    }
    // Level 6 still asks; the scripted answer Cancel stops it.
    boxes.clear();
    // With Boxes installed, this scripted answer takes the place of the user's click.
    boxes.answer = QMessageBox::Cancel;
    w->ui->refineSP->setValue(6);
    w->onCurveBtnClicked();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("细化等级太高可能导致进程假死！")});
    QCOMPARE(seriesOf(*w).size(), 1);
}

void TestChartPlot::noCurveOverRefusedPlot()
{
    setData(*w, {1, 2, 3}, {2, 4, 6});
    w->fit_class = fittedLine({1, 2, 3}, {2, 4, 6});
    w->onPlotBtnClicked();
    QAbstractSeries *data = dataSeries();
    // With an empty title the curve command's own replot is refused, so no curve is drawn over the
    // old plot.
    w->ui->titleIn->clear();
    w->ui->tabWidget->setCurrentIndex(0);
    w->onCurveBtnClicked();
    w->onCurveBtnClicked();
    QCOMPARE(boxes.texts(), (QStringList{"图表标题不能为空", "图表标题不能为空"}));
    // Unlike the missing-fit refusals, the tab switch here happens before the replot refuses.
    QCOMPARE(w->ui->tabWidget->currentIndex(), 1); // the tab switch stays
    QCOMPARE(seriesOf(*w), (QList<QAbstractSeries *>{data}));
}

void TestChartPlot::curveEvaluationFailure()
{
    // A custom model that cannot be evaluated over no data at all: the
    // engine's error is shown and goes no further.
    auto fit = std::make_shared<fitcore::NonLinearFit>(
        fitcore::NonLinearFit::from_expr({1, 2, 3}, {1, 2, 3}, "a * x / max(x)"));
    // The fit itself runs over three values, where max(x) is defined; only evaluating over the
    // empty table fails.
    fit->fit();
    w->fit_class = fit;
    setData(*w, {}, {});
    w->ui->tabWidget->setCurrentIndex(0);
    w->onCurveBtnClicked(); // must not throw
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].title, QStringLiteral("绘图失败"));
    // The engine's message follows the prefix unchanged.
    QCOMPARE(boxes.shown[0].text, QStringLiteral("无法计算拟合曲线：np.max() of an empty sequence"));
    // The tab stays at 0, so the evaluation fails before the switch.
    QCOMPARE(w->ui->tabWidget->currentIndex(), 0);
}

void TestChartPlot::nonFiniteCurveValues()
{
    // ln(x) at 0 and below: -inf and NaN in the curve never reach the axis.
    auto fit = std::make_shared<fitcore::NonLinearFit>(
        fitcore::NonLinearFit::from_expr({1, 2, 3}, {0, 0.7, 1.1}, "a * log(x)"));
    fit->fit();
    w->fit_class = fit;
    // The data x values 0 and -1 give -inf and NaN on the curve, yet all four points stay in the
    // series.
    setData(*w, {0, -1, 1, 2}, {-3, -3, 0, 0.7});
    w->onCurveBtnClicked();
    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(curveSeries()->points().size(), 4);
    // The y range starts at the data's -3 and stays finite, with its minimum below its maximum, so
    // the non-finite curve values were left out of it.
    QCOMPARE(w->yAxis->min(), -3.0);
    QVERIFY(std::isfinite(w->yAxis->max()));
    QVERIFY(w->yAxis->min() < w->yAxis->max());
    QVERIFY(!w->chartView->grab().isNull());
}

void TestChartPlot::errorsStayInSlot()
{
    // An error escaping a command is shown as a box; one escaping that box
    // too is logged. Neither leaves the slot.
    int calls = 0;
    QStringList texts;
    // This handler replaces Boxes for the test. The first call and every call from the third on
    // throw; the second returns OK.
    dialogseam::setMessageHandler([&](QWidget *, const dialogseam::MessageRequest &r) -> QMessageBox::StandardButton {
        ++calls;
        texts << r.title + QLatin1Char('|') + r.text;
        if (calls == 1 || calls >= 3)
            throw std::runtime_error("box broke");
        return QMessageBox::Ok;
    });
    w->onCurveBtnClicked(); // no fit: its warning throws, the guard shows that
    // Traced: call 1 is the missing-fit warning and throws. The guard catches it and shows its
    // failure box as call 2, which returns.
    QCOMPARE(texts, (QStringList{"输入错误|请先进行拟合", "绘图失败|图表操作失败：box broke"}));
    // Set before the plot, because the plot logs this warning. With no data, call 3 (the warning)
    // throws and so does the guard's box, call 4, so the guard logs instead.
    QTest::ignoreMessage(QtWarningMsg, "Unexpected error in chart: box broke");
    setData(*w, {}, {});
    w->onPlotBtnClicked(); // no data: the warning and the guard's box both throw
    QCOMPARE(calls, 4);
    // Reinstalled so later tests use Boxes again rather than this throwing handler.
    boxes.install();
}

QTEST_MAIN(TestChartPlot)
#include "test_chart_plot.moc"
