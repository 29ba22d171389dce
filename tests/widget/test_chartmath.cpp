// Pure chart rules: finite axis ranges, label formats, refinement decisions and
// point lists, the line-style table and the small texts.

#include "widget/chartmath.h"

#include <QList>
#include <QTest>

#include <cmath>
#include <limits>

using chartmath::AxisRange;
using chartmath::Refinement;

namespace {
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan_ = std::numeric_limits<double>::quiet_NaN();
constexpr double big = std::numeric_limits<double>::max();

std::span<const double> span(const QList<double> &l)
{
    return {l.constData(), static_cast<std::size_t>(l.size())};
}
} // namespace

class TestChartMath : public QObject
{
    Q_OBJECT
private slots:
    void axisRange_data();
    void axisRange();
    void axisRangeNoFiniteValue();
    void axisRangeJoinsSequences();
    void labelFormat_data();
    void labelFormat();
    void refinement_data();
    void refinement();
    void refinedCount();
    void refinedXs_data();
    void refinedXs();
    void refinedXsMillion();
    void styles();
    void texts();
};

// Rows give each input list with the exact bounds expected back. When every finite value is equal,
// the rows expect a widening of a tenth of the magnitude: 10 gives 9..11, and -4 gives -4.4..-3.6.
// Zero is widened by one instead.
void TestChartMath::axisRange_data()
{
    // The list is read as one span through the helper, so each row tests a single sequence.
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::newRow("plain") << QList<double>{3, 1, 2} << 1.0 << 3.0;
    QTest::newRow("negative") << QList<double>{-5, 7, -9} << -9.0 << 7.0;
    // A NaN in the first position must not seed the running minimum or maximum; only finite values
    // count.
    QTest::newRow("nan skipped at head") << QList<double>{nan_, 2, 4} << 2.0 << 4.0;
    QTest::newRow("infinities skipped") << QList<double>{-inf, 2, inf, 5} << 2.0 << 5.0;
    QTest::newRow("one point widened") << QList<double>{10} << 9.0 << 11.0;
    QTest::newRow("equal values widened") << QList<double>{-4, -4, -4} << -4.4 << -3.6;
    QTest::newRow("zero widened by one") << QList<double>{0, 0} << -1.0 << 1.0;
    // After NaN and infinity are dropped only 3 is left, so the widening still applies: 3 ∓ 0.3.
    QTest::newRow("equal after filtering") << QList<double>{nan_, 3, inf} << 2.7 << 3.3;
    // The upper bound stays at the largest double rather than overflowing to infinity, while the
    // lower bound still moves down by a tenth.
    QTest::newRow("largest double stays finite") << QList<double>{big} << big * 0.9 << big;
    // The smallest denormal is treated like zero, so it is widened by one rather than by a tenth
    // of itself.
    QTest::newRow("denormal widened by one") << QList<double>{5e-324} << -1.0 << 1.0;
}

// Every row must also give finite bounds with min strictly below max, whatever the exact values.
void TestChartMath::axisRange()
{
    QFETCH(QList<double>, values);
    QFETCH(double, min);
    QFETCH(double, max);
    // The braces build a list holding one span, which matches axisRange taking several sequences.
    const auto r = chartmath::axisRange({span(values)});
    QVERIFY(r.has_value());
    QVERIFY(std::isfinite(r->min) && std::isfinite(r->max));
    QVERIFY(r->min < r->max);
    QCOMPARE(r->min, min);
    QCOMPARE(r->max, max);
}

// An empty list, a list of only NaN and infinities, and no sequences at all must each give no
// range rather than a made-up default.
void TestChartMath::axisRangeNoFiniteValue()
{
    const QList<double> none;
    const QList<double> bad{nan_, inf, -inf};
    QVERIFY(!chartmath::axisRange({span(none)}).has_value());
    QVERIFY(!chartmath::axisRange({span(bad), span(none)}).has_value());
    QVERIFY(!chartmath::finiteExtremes({}).has_value());
}

void TestChartMath::axisRangeJoinsSequences()
{
    // The curve's values followed by the data's: one range over both.
    const QList<double> curve{1.5, nan_, 2.5};
    const QList<double> data{0.5, 3.5, inf};
    // Unlike axisRange, this checks finiteExtremes directly. NaN and infinity are skipped across
    // both sequences, and the plain minimum and maximum come back.
    const auto r = chartmath::finiteExtremes({span(curve), span(data)});
    QVERIFY(r.has_value());
    QCOMPARE(*r, (AxisRange{0.5, 3.5}));
    const QList<double> empty;
    // An empty first sequence must not disturb the extremes taken from the second.
    QCOMPARE(*chartmath::finiteExtremes({span(empty), span(data)}), (AxisRange{0.5, 3.5}));
}

// Rows expect a printf-style pattern with the decimal count and f or e. Hidden labels always give
// an empty string.
void TestChartMath::labelFormat_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("scientific");
    QTest::addColumn<QString>("format");
    QTest::newRow("fixed 1") << true << 1 << false << "%.1f";
    QTest::newRow("scientific 3") << true << 3 << true << "%.3e";
    QTest::newRow("zero decimals") << true << 0 << false << "%.0f";
    // The decimal count is passed through as given, even 99, with no clamping.
    QTest::newRow("99 decimals") << true << 99 << true << "%.99e";
    QTest::newRow("hidden ignores scientific") << false << 3 << true << "";
    QTest::newRow("hidden fixed") << false << 1 << false << "";
}

void TestChartMath::labelFormat()
{
    QFETCH(bool, shown);
    QFETCH(int, decimals);
    QFETCH(bool, scientific);
    QFETCH(QString, format);
    QCOMPARE(QString::fromStdString(chartmath::labelFormat(shown, decimals, scientific)), format);
}

// A decision is expected only when ticked. Once the count reaches 10^level the answer is None (10
// points at level 1, 10000000 at level 7). Below that, levels up to 5 expect Refine, 6 expects
// Confirm and 7 or more expects Refuse.
void TestChartMath::refinement_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("decision");
    QTest::newRow("not ticked") << false << 3 << 5 << int(Refinement::None);
    QTest::newRow("level 0") << true << 0 << 1 << int(Refinement::None);
    // At level 0 the target is one point, so an empty data set still asks for refinement.
    QTest::newRow("level 0, no data") << true << 0 << 0 << int(Refinement::Refine);
    QTest::newRow("10 vs 10 points") << true << 1 << 10 << int(Refinement::None);
    QTest::newRow("10 vs 9 points") << true << 1 << 9 << int(Refinement::Refine);
    QTest::newRow("level 5") << true << 5 << 7 << int(Refinement::Refine);
    QTest::newRow("level 6 asks") << true << 6 << 7 << int(Refinement::Confirm);
    QTest::newRow("level 7 refused") << true << 7 << 7 << int(Refinement::Refuse);
    QTest::newRow("level 12 refused") << true << 12 << 7 << int(Refinement::Refuse);
    QTest::newRow("level 7, enough data") << true << 7 << 10000000 << int(Refinement::None);
    QTest::newRow("level 6 not ticked") << false << 6 << 7 << int(Refinement::None);
}

void TestChartMath::refinement()
{
    QFETCH(bool, ticked);
    QFETCH(int, level);
    QFETCH(int, count);
    QFETCH(int, decision);
    // The enum is cast to int on both sides so it can be stored in and compared against an int
    // column.
    QCOMPARE(int(chartmath::refinement(ticked, level, static_cast<std::size_t>(count))), decision);
}

// Expected counts are 10^level. Level 40 would be 10^40, far above what fits in 64 bits, so the
// count saturates at the uint64 maximum instead of wrapping.
void TestChartMath::refinedCount()
{
    QCOMPARE(chartmath::refinedCount(0), 1u);
    QCOMPARE(chartmath::refinedCount(6), 1000000u);
    QCOMPARE(chartmath::refinedCount(12), 1000000000000u);
    QCOMPARE(chartmath::refinedCount(40), std::numeric_limits<std::uint64_t>::max());
}

// Rows expect count evenly spaced points that include both ends, in either direction.
void TestChartMath::refinedXs_data()
{
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("last");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<double>>("expected");
    QTest::newRow("ascending") << 1.0 << 2.0 << 5 << QList<double>{1, 1.25, 1.5, 1.75, 2};
    QTest::newRow("descending") << 5.0 << 1.0 << 5 << QList<double>{5, 4, 3, 2, 1};
    QTest::newRow("two points") << -1.0 << 1.0 << 2 << QList<double>{-1, 1};
    QTest::newRow("equal ends") << 3.0 << 3.0 << 3 << QList<double>{3, 3, 3};
    // A single point is the last end, not the first.
    QTest::newRow("one point") << 3.0 << 4.0 << 1 << QList<double>{4};
    QTest::newRow("none") << 3.0 << 4.0 << 0 << QList<double>{};
    // The difference between the ends overflows a double here, yet the points must stay finite
    // with 0 exactly in the middle.
    QTest::newRow("span beyond double") << -big << big << 3 << QList<double>{-big, 0, big};
}

void TestChartMath::refinedXs()
{
    QFETCH(double, first);
    QFETCH(double, last);
    QFETCH(int, count);
    QFETCH(QList<double>, expected);
    const auto xs = chartmath::refinedXs(first, last, static_cast<std::size_t>(count));
    // The returned container is copied into a QList so it can be compared with the expected
    // column.
    QCOMPARE(QList<double>(xs.begin(), xs.end()), expected);
}

void TestChartMath::refinedXsMillion()
{
    const auto xs = chartmath::refinedXs(0.1, 0.7, 1000000);
    QCOMPARE(xs.size(), std::size_t{1000000});
    QCOMPARE(xs.front(), 0.1);
    QCOMPARE(xs.back(), 0.7); // exact, not first + (N-1) * step
    const double step = (0.7 - 0.1) / 999999.0;
    // The middle point must match first + i × step, with step = 0.6 / 999999.
    QCOMPARE(xs[500000], 0.1 + 500000.0 * step);
    // Across all million points, rounding must never make two neighbours equal or put them out of
    // order.
    for (std::size_t i = 1; i < xs.size(); ++i)
        QVERIFY(xs[i] > xs[i - 1]);
}

// Indices 0 to 4 must map to these pen styles and back. Any index outside that range gives
// SolidLine, and any style not in the table gives index 0.
void TestChartMath::styles()
{
    const Qt::PenStyle table[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                  Qt::DashDotDotLine};
    for (int k = 0; k < 5; ++k) {
        QCOMPARE(chartmath::penStyle(k), table[k]);
        QCOMPARE(chartmath::styleIndex(table[k]), k);
    }
    QCOMPARE(chartmath::styleIndex(Qt::NoPen), 0);
    QCOMPARE(chartmath::styleIndex(Qt::CustomDashLine), 0);
    QCOMPARE(chartmath::penStyle(5), Qt::SolidLine);
    QCOMPARE(chartmath::penStyle(-1), Qt::SolidLine);
}

// The swatch text is a style sheet line for the given colour. The size line is width then height
// inside brackets.
void TestChartMath::texts()
{
    QCOMPARE(chartmath::swatchStyle("#ff0000"), std::string("background-color: #ff0000;"));
    QCOMPARE(chartmath::sizeLine(720, 385), std::string("ChartView size: [720 x 385]"));
    QCOMPARE(chartmath::sizeLine(5000, 10), std::string("ChartView size: [5000 x 10]"));
}

// Generates main without creating an application object, since nothing here needs widgets or an
// event loop.
QTEST_APPLESS_MAIN(TestChartMath)
#include "test_chartmath.moc"
