/*
 * Tests cover LinearFit, a polynomial least-squares fit with an optional fixed y-intercept:
 * construction checks, fit accuracy including rank-deficient and ill-conditioned data, evaluation,
 * R², root solving, formula text and the deprecated predict. A WarningCapture held in scope while
 * the code runs gives access to the printed text (out) and to the raised warnings with their
 * kinds, so tests assert both. messageOf runs a callable and yields the message of the named
 * exception type; comparing it against "<no exception>" asserts that something was thrown.
 * Coefficients are always read highest power first.
 */
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "fitcore/errors.h"
#include "fitcore/linearfit.h"
#include "fitcore/numtext.h"
#include "warningcapture.h"

using fitcore::LinearFit;
using Vec = std::vector<double>;

// Registers the vector and optional types so they can be QTest data columns and QFETCH targets.
Q_DECLARE_METATYPE(Vec)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Relative tolerance scaled by |b|, but never below tol itself: for b = 1000 and tol 1e-9 the
// allowed difference is 1e-6, and for b = 0.01 it stays 1e-9.
bool near(double a, double b, double tol = 1e-9)
{
    return std::abs(a - b) <= tol * std::max(1.0, std::abs(b));
}

// Builds a LinearFit and fits it before returning it, for tests that only inspect the fitted
// result.
LinearFit fitted(Vec x, Vec y, int degree, std::optional<double> y0 = std::nullopt)
{
    LinearFit f(std::move(x), std::move(y), degree, y0);
    f.fit();
    return f;
}

// Sets params directly without fitting, so tests control the polynomial exactly. The default data
// lie on (x − 2.5)².
LinearFit withParams(Vec params, Vec x = {1, 2, 3, 4}, Vec y = {2.25, 0.25, 0.25, 2.25})
{
    // The degree is the coefficient count minus one, raised to 1 when that is smaller: three
    // coefficients give 2, one coefficient gives 1 instead of 0.
    LinearFit f(std::move(x), std::move(y), static_cast<int>(params.size()) - 1 < 1 ? 1 : int(params.size()) - 1);
    f.params = std::move(params);
    return f;
}

} // namespace

class TestLinearFit : public QObject
{
    Q_OBJECT
private slots:
    void constructionRefused_data()
    {
        QTest::addColumn<Vec>("x");
        QTest::addColumn<Vec>("y");
        QTest::addColumn<int>("degree");
        QTest::addColumn<std::optional<double>>("y0");
        QTest::addColumn<QString>("message");
        const std::optional<double> none;
        // Length is checked before degree: this row breaks both and expects the length message.
        QTest::newRow("length first") << Vec{1, 2} << Vec{1, 2, 3} << 0 << none
                                      << "x_data and y_data must have the same length.";
        QTest::newRow("degree") << Vec{1, 2} << Vec{1, 2} << 0 << none << "Degree must be at least 1.";
        QTest::newRow("order") << Vec{1, 3, 2} << Vec{1, 2, 3} << 2 << none
                               << "x_data must be sorted in ascending or descending order.";
        // Non-finite x is refused at construction only when an intercept is given. The message
        // shows the intercept in float style (0.5, 2.0). Without an intercept, the same x is
        // refused by fit instead.
        QTest::newRow("infinite x with intercept")
            << Vec{1, 2, kInf} << Vec{1, 2, 3} << 1 << std::optional<double>(0.5)
            << "x_data cannot contain inf if 0.5 is provided.";
        QTest::newRow("nan x with intercept") << Vec{kNaN} << Vec{1} << 1 << std::optional<double>(2.0)
                                              << "x_data cannot contain nan if 2.0 is provided.";
    }
    void constructionRefused()
    {
        QFETCH(Vec, x);
        QFETCH(Vec, y);
        QFETCH(int, degree);
        QFETCH(std::optional<double>, y0);
        QFETCH(QString, message);
        const auto got = messageOf<fitcore::InvalidArgument>([&] { LinearFit(x, y, degree, y0); });
        QCOMPARE(QString::fromStdString(got), message);
    }

    void constructionAccepted_data()
    {
        QTest::addColumn<Vec>("x");
        QTest::addColumn<bool>("ascending");
        // Ties are allowed. A constant, single-value or empty x counts as ascending.
        QTest::newRow("tie ascending") << Vec{1, 1, 2} << true;
        QTest::newRow("tie descending") << Vec{3, 2, 2} << false;
        QTest::newRow("constant") << Vec{2, 2, 2} << true;
        QTest::newRow("one value") << Vec{5} << true;
        QTest::newRow("empty") << Vec{} << true;
        QTest::newRow("ascending") << Vec{1, 2, 3} << true;
        QTest::newRow("descending") << Vec{3, 2, 1} << false;
    }
    void constructionAccepted()
    {
        QFETCH(Vec, x);
        QFETCH(bool, ascending);
        // With no degree or intercept given, the degree is 2, there is no intercept and params
        // start empty.
        LinearFit f(x, Vec(x.size(), 1.0));
        QCOMPARE(f.x_data, x);
        QCOMPARE(f.degree, 2);
        QVERIFY(!f.y_intercept);
        QVERIFY(f.params.empty());
        QCOMPARE(f.x_data_order(), ascending);
    }

    void fequalRule()
    {
        // 1 and 1 + 5e-11 count as equal, yet 0 and 1e-10 do not. NaN never equals anything,
        // itself included. The third argument widens the tolerance enough to cover a difference of
        // 0.5.
        QVERIFY(fitcore::fequal(1.0, 1.00000000005));
        QVERIFY(!fitcore::fequal(0.0, 1e-10));
        QVERIFY(!fitcore::fequal(kNaN, kNaN));
        QVERIFY(!fitcore::fequal(1.0, kNaN));
        QVERIFY(fitcore::fequal(1.0, 1.5, 0.6));
    }

    void insertIntercept_data()
    {
        QTest::addColumn<Vec>("x");
        QTest::addColumn<Vec>("expected");
        QTest::addColumn<int>("at"); // index of the added point, -1 when none
        // The point (0, y0) goes where x stays sorted: at the front for all-positive x, at the end
        // for all-negative x, and between the signs when both occur.
        QTest::newRow("positive ascending") << Vec{1, 2, 3} << Vec{0, 1, 2, 3} << 0;
        QTest::newRow("positive descending") << Vec{3, 2, 1} << Vec{0, 3, 2, 1} << 0;
        QTest::newRow("negative ascending") << Vec{-3, -2, -1} << Vec{-3, -2, -1, 0} << 3;
        QTest::newRow("negative descending") << Vec{-1, -2, -3} << Vec{-1, -2, -3, 0} << 3;
        QTest::newRow("sign change ascending") << Vec{-2, -1, 1, 2} << Vec{-2, -1, 0, 1, 2} << 2;
        QTest::newRow("sign change descending") << Vec{2, 1, -1, -2} << Vec{2, 1, 0, -1, -2} << 2;
        // A leading zero still gets a second zero inserted after it, while a trailing zero or all
        // zeros get no new point and ys equals y unchanged.
        QTest::newRow("zero first ascending") << Vec{0, 1, 2} << Vec{0, 0, 1, 2} << 1;
        QTest::newRow("zero first descending") << Vec{0, -1, -2} << Vec{0, 0, -1, -2} << 1;
        QTest::newRow("zero last ascending") << Vec{-2, -1, 0} << Vec{-2, -1, 0} << -1;
        QTest::newRow("zero last descending") << Vec{2, 1, 0} << Vec{2, 1, 0} << -1;
        QTest::newRow("zeros") << Vec{0, 0} << Vec{0, 0} << -1;
    }
    void insertIntercept()
    {
        QFETCH(Vec, x);
        QFETCH(Vec, expected);
        QFETCH(int, at);
        Vec y;
        for (std::size_t i = 0; i < x.size(); ++i)
            y.push_back(10.0 + double(i));
        LinearFit f(x, y, 1);
        // Returns optional new x and y vectors, records the intercept on the object and leaves
        // x_data as it was.
        auto [xs, ys] = f.insert_y_intercept(5.0);
        QVERIFY(xs && ys);
        QCOMPARE(*xs, expected);
        QCOMPARE(ys->size(), expected.size());
        if (at >= 0)
            QCOMPARE((*ys)[std::size_t(at)], 5.0);
        else
            QCOMPARE(*ys, y);
        QCOMPARE(f.y_intercept, std::optional<double>(5.0));
        QCOMPARE(f.x_data, x); // the fit's data stay as they were
    }

    void insertWithoutIntercept()
    {
        LinearFit f({1, 2}, {3, 4}, 1);
        // Without an argument and without a stored intercept, both results are empty and no
        // intercept is recorded.
        auto [xs, ys] = f.insert_y_intercept();
        QVERIFY(!xs && !ys);
        QVERIFY(!f.y_intercept);
    }

    void fitLine()
    {
        WarningCapture cap;
        LinearFit f({1, 2, 3}, {2, 4, 6}, 1);
        // fit returns the same vector it stores in params: [slope, constant] for degree 1. With no
        // intercept nothing is printed and no warning is raised.
        const Vec p = f.fit();
        QCOMPARE(p, f.params);
        QCOMPARE(p.size(), std::size_t(2));
        QVERIFY(near(p[0], 2.0));
        QVERIFY(std::abs(p[1]) < 1e-12);
        QCOMPARE(cap.out.str(), std::string());
        QVERIFY(cap.warnings.empty());
    }

    // A fixed intercept is a least-squares fit under that constraint: the
    // line through (0, 0.5) closest to (1, 2), (2, 4), (3, 6) has slope 25/14.
    void fitWithIntercept()
    {
        WarningCapture cap;
        LinearFit f({1, 2, 3}, {2, 4, 6}, 1, 0.5);
        const Vec p = f.fit();
        // With an intercept, fit prints the augmented lists with (0, 0.5) inserted, in float
        // style.
        QCOMPARE(cap.out.str(), std::string("Fitting x list: [0.0, 1.0, 2.0, 3.0]\n"
                                            "Fitting y list: [0.5, 2.0, 4.0, 6.0]\n"));
        QCOMPARE(p.size(), std::size_t(2));
        QVERIFY(near(p[0], 25.0 / 14.0, 1e-13));
        // The constant coefficient is exactly the given intercept, not an estimate.
        QCOMPARE(p[1], 0.5);
        // R² uses the three original points: residuals −4/14, −1/14 and 2/14 give SS_res = 21/196
        // = 3/28, and SS_tot = 8 around the mean 4.
        QVERIFY(near(f.r_squared(), 1.0 - (3.0 / 28.0) / 8.0, 1e-12)); // ≈ 0.986607
        QVERIFY(near(f.yval(2), 50.0 / 14.0 + 0.5, 1e-13));
    }

    // Constrained quadratic against the normal equations solved by hand.
    void fitQuadraticWithIntercept()
    {
        const Vec x{-2, -1, 1, 2, 3};
        const Vec y{5.1, 1.9, 2.2, 5.8, 11.1};
        const double y0 = 1.0;
        WarningCapture cap;
        LinearFit f(x, y, 2, y0);
        const Vec p = f.fit();
        // With the constant fixed, only a·x² + b·x is fitted to y − y0. The inserted point at x =
        // 0 adds nothing to these sums, so summing over the original points is enough.
        double s4 = 0, s3 = 0, s2 = 0, t2 = 0, t1 = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double r = y[i] - y0;
            s4 += std::pow(x[i], 4);
            s3 += std::pow(x[i], 3);
            s2 += x[i] * x[i];
            t2 += r * x[i] * x[i];
            t1 += r * x[i];
        }
        // Cramer's rule on the 2×2 normal equations [s4 s3; s3 s2]·[a; b] = [t2; t1].
        const double det = s4 * s2 - s3 * s3;
        const double a = (t2 * s2 - s3 * t1) / det;
        const double b = (s4 * t1 - s3 * t2) / det;
        QVERIFY(near(p[0], a, 1e-12));
        QVERIFY(near(p[1], b, 1e-12));
        QCOMPARE(p[2], y0);
        // The intercept point lands between −1 and 1 in the printed lists.
        QCOMPARE(cap.out.str(), std::string("Fitting x list: [-2.0, -1.0, 0.0, 1.0, 2.0, 3.0]\n"
                                            "Fitting y list: [5.1, 1.9, 1.0, 2.2, 5.8, 11.1]\n"));
    }

    void fitExactCubic()
    {
        Vec x, y;
        // Twelve points from −3.75 to 4.5 in steps of 0.75, taken exactly from polyAt, so the fit
        // must recover its four coefficients.
        for (int i = -5; i <= 6; ++i) {
            x.push_back(i * 0.75);
            y.push_back(polyAt(x.back()));
        }
        const Vec p = fitted(x, y, 3).params;
        const Vec want{0.5, -1.25, 3.0, -7.0};
        for (std::size_t i = 0; i < 4; ++i)
            QVERIFY(near(p[i], want[i], 1e-11));
    }

    void fitDegreeArgument()
    {
        WarningCapture cap;
        LinearFit f({1, 2, 3, 4, 5}, {1, 4, 9, 16, 25}, 2);
        f.fit();
        // fit with an argument changes the stored degree, and later calls without one keep it.
        QCOMPARE(f.fit(3).size(), std::size_t(4));
        QCOMPARE(f.degree, 3);
        QCOMPARE(f.fit().size(), std::size_t(4));
        const Vec before = f.params;
        // A refused degree leaves both the stored degree and the previous params untouched.
        QCOMPARE(QString::fromStdString(messageOf<fitcore::InvalidArgument>([&] { f.fit(0); })),
                 QString("Degree must be at least 1."));
        QCOMPARE(f.degree, 3);
        QCOMPARE(f.params, before);
    }

    void underdeterminedFitWarns()
    {
        WarningCapture cap;
        // Two points and four coefficients: the fit still passes through both points, with one
        // User warning.
        LinearFit f({1, 2}, {1, 3}, 3);
        const Vec p = f.fit();
        QCOMPARE(p.size(), std::size_t(4));
        QVERIFY(near(f.yval(1), 1.0, 1e-9) && near(f.yval(2), 3.0, 1e-9));
        QCOMPARE(cap.texts(), std::vector<std::string>{"Polyfit may be poorly conditioned"});
        QCOMPARE(cap.warnings.front().kind, fitcore::WarningKind::User);
    }

    // Fewer distinct x than coefficients: the minimum-norm solution of the
    // column-scaled system. Its scaled coefficients a_j·s_j lie in the span of
    // the two distinct scaled rows (x = 1 and x = 2), so a_j·s_j² = α + β·2^p
    // for the column of power p, and the fit passes through the mean y at
    // each x.
    void rankDeficientMinimumNorm_data()
    {
        QTest::addColumn<Vec>("x");
        QTest::addColumn<Vec>("y");
        QTest::addColumn<std::optional<double>>("y0");
        // x = 1 and x = 2 three times each, with mean y of 1.5 and 3.5.
        QTest::newRow("free constant") << Vec{1, 1, 1, 2, 2, 2} << Vec{1, 1.5, 2, 3, 3.5, 4} << std::optional<double>();
        // x^3, x^2, x^1 fitted; the added point (0, 0.5) adds a zero row.
        QTest::newRow("fixed constant") << Vec{1, 1, 2, 2} << Vec{1, 2, 3, 5} << std::optional<double>(0.5);
    }
    void rankDeficientMinimumNorm()
    {
        QFETCH(Vec, x);
        QFETCH(Vec, y);
        QFETCH(std::optional<double>, y0);
        WarningCapture cap;
        LinearFit f(x, y, 3, y0);
        const Vec p = f.fit();
        QCOMPARE(cap.texts(), std::vector<std::string>{"Polyfit may be poorly conditioned"});
        QCOMPARE(p.size(), std::size_t(4));
        // Indexed by the x value itself (1 or 2); slot 0 stays unused.
        double sum[3] = {}, count[3] = {};
        for (std::size_t i = 0; i < x.size(); ++i) {
            const auto at = static_cast<std::size_t>(x[i]);
            sum[at] += y[i];
            count[at] += 1;
        }
        QVERIFY(near(f.yval(1), sum[1] / count[1], 1e-12));
        QVERIFY(near(f.yval(2), sum[2] / count[2], 1e-12));

        // With a fixed constant, only the x³, x² and x columns are fitted.
        const int fittedColumns = y0 ? 3 : 4;
        std::vector<double> t;
        for (int j = 0; j < fittedColumns; ++j) {
            double squares = 0;
            // s_j² is the sum of squares of the column of power 3 − j, so t_j = a_j·s_j² as in the
            // comment above the data.
            for (double xi : x)
                squares += std::pow(xi, 2 * (3 - j));
            t.push_back(p[static_cast<std::size_t>(j)] * squares);
        }
        // t0 = α + 8β and t1 = α + 4β give β and α; the remaining columns must then equal α + 2β
        // and α + β.
        const double beta = (t[0] - t[1]) / 4;
        const double alpha = t[1] - 4 * beta;
        for (int j = 2; j < fittedColumns; ++j)
            QVERIFY2(near(t[static_cast<std::size_t>(j)], alpha + beta * std::pow(2.0, 3 - j), 1e-12),
                     ("column " + std::to_string(j)).c_str());
        // The fixed constant is returned as given.
        if (y0)
            QCOMPARE(p[3], *y0);
    }

    // y = 1 + x + … + x^5 plus integer noise that no polynomial of degree 5
    // sees on equally spaced x: noise Dᵀw, D the sixth-difference operator,
    // which annihilates those polynomials. The least-squares coefficients are
    // therefore exactly 1, while the residual dwarfs much of the signal and
    // the scaled Vandermonde matrix is ill-conditioned: a double-precision
    // solve keeps 1 to 6 digits here, the extended QR without its refinement
    // 4 to 10.
    void orthogonalNoise_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("noise");
        QTest::addColumn<std::optional<double>>("y0");
        QTest::newRow("small") << 0 << 21 << 1e6 << std::optional<double>();
        QTest::newRow("many blocks") << 0 << 1000 << 1e12 << std::optional<double>();
        QTest::newRow("descending, both signs") << 499 << -1000 << 1e11 << std::optional<double>();
        QTest::newRow("fixed constant") << 0 << 1000 << 1e12 << std::optional<double>(1.0);
    }
    void orthogonalNoise()
    {
        QFETCH(int, first);
        QFETCH(int, count);
        QFETCH(double, noise);
        QFETCH(std::optional<double>, y0);
        // A negative count means descending x: first = 499 with 1000 points runs from 499 down to
        // −500.
        const int points = std::abs(count);
        const int step = count < 0 ? -1 : 1;
        const std::int64_t amplitude = static_cast<std::int64_t>(noise);
        std::vector<std::int64_t> e(static_cast<std::size_t>(points), 0);
        // Fixed seed and a linear congruential step, so the noise is the same on every run.
        std::uint64_t state = 12345;
        const std::int64_t binomial[7] = {1, 6, 15, 20, 15, 6, 1};
        for (int j = 0; j + 6 < points; ++j) {
            state = state * 6364136223846793005u + 1442695040888963407u;
            const auto spread = static_cast<std::uint64_t>(2 * amplitude + 1);
            // The top bits of the state give w in [−amplitude, amplitude].
            const std::int64_t w = static_cast<std::int64_t>((state >> 11) % spread) - amplitude;
            // Adds w times the alternating binomial row 1, −6, 15, −20, 15, −6, 1 at positions j
            // to j+6; summing over all windows builds Dᵀw.
            for (int t = 0; t <= 6; ++t)
                e[static_cast<std::size_t>(j + t)] += (t % 2 == 0 ? w : -w) * binomial[t];
        }
        Vec x, y;
        for (int i = 0; i < points; ++i) {
            const std::int64_t xi = first + step * i;
            std::int64_t value = 0;
            // Horner loop run six times builds 1 + x + … + x⁵: for x = 2 it gives 1, 3, 7, 15, 31,
            // 63.
            for (int k = 0; k <= 5; ++k)
                value = value * xi + 1;
            x.push_back(static_cast<double>(xi));
            y.push_back(static_cast<double>(value + e[static_cast<std::size_t>(i)])); // exact below 2^53
        }
        WarningCapture cap;
        LinearFit f(x, y, 5, y0);
        const Vec p = f.fit();
        // Even this ill-conditioned but full-rank fit raises no warning.
        QVERIFY(cap.warnings.empty());
        // Counts the correct digits of the worst coefficient as −log10|c − 1|, with an exact 1
        // counting as 16. Every coefficient must keep at least 13.5 digits.
        double worst = 16;
        for (double c : p)
            worst = std::min(worst, c == 1.0 ? 16.0 : -std::log10(std::abs(c - 1.0)));
        const std::string digits = fitcore::displayText(worst, 1, false);
        qInfo().noquote() << "correct digits:" << digits.c_str();
        QVERIFY2(worst >= 13.5, ("correct digits " + digits).c_str());
    }

    // Far more powers than real x can tell apart at double's rank cutoff.
    void highDegreeWarns()
    {
        Vec x, y;
        for (int i = 0; i < 200; ++i) {
            // 200 points from −1 to 1 (i = 199 gives −1 + 2).
            x.push_back(-1.0 + i / 99.5);
            y.push_back(std::sin(3.0 * x.back()));
        }
        WarningCapture cap;
        // Degree 130 yields 131 coefficients, one warning, finite values, and an interpolant still
        // within 1e-6 of sin(1.5) at 0.5.
        LinearFit f(x, y, 130);
        const Vec p = f.fit();
        QCOMPARE(cap.texts(), std::vector<std::string>{"Polyfit may be poorly conditioned"});
        QCOMPARE(p.size(), std::size_t(131));
        QVERIFY(std::all_of(p.begin(), p.end(), [](double c) { return std::isfinite(c); }));
        QVERIFY(near(f.yval(0.5), std::sin(1.5), 1e-6));
    }

    // All x zero: the x column has norm 0, which must not become 0/0.
    void zeroColumn()
    {
        WarningCapture cap;
        LinearFit f({0, 0, 0}, {1, 2, 3}, 1);
        const Vec p = f.fit();
        QCOMPARE(p.size(), std::size_t(2));
        // The x coefficient comes out exactly 0 and the constant is the mean 2.
        QCOMPARE(p[0], 0.0);
        QVERIFY(near(p[1], 2.0, 1e-12));
        QCOMPARE(cap.texts(), std::vector<std::string>{"Polyfit may be poorly conditioned"});
    }

    void emptyData()
    {
        LinearFit plain({}, {}, 1);
        // Empty data fail in fit with InvalidArgument and params stay empty.
        QVERIFY(messageOf<fitcore::InvalidArgument>([&] { plain.fit(); }) != "<no exception>");
        QVERIFY(plain.params.empty());
        WarningCapture cap;
        LinearFit withIntercept({}, {}, 1, 1.0);
        // With an intercept the failure is OutOfRange, and it comes before the fitting lists are
        // printed.
        QVERIFY(messageOf<fitcore::OutOfRange>([&] { withIntercept.fit(); }) != "<no exception>");
        QCOMPARE(cap.out.str(), std::string());
    }

    void nonFiniteRefused_data()
    {
        QTest::addColumn<Vec>("x");
        QTest::addColumn<Vec>("y");
        QTest::addColumn<QString>("message");
        // Non-finite values are refused by fit, not the constructor, and the message names the
        // offending value; params stay empty.
        QTest::newRow("nan y") << Vec{1, 2, 3} << Vec{1, kNaN, 3}
                               << "y_data must hold finite numbers only, but it contains nan.";
        QTest::newRow("inf y") << Vec{1, 2, 3} << Vec{1, 2, -kInf}
                               << "y_data must hold finite numbers only, but it contains -inf.";
        QTest::newRow("inf x") << Vec{1, 2, kInf} << Vec{1, 2, 3}
                               << "x_data must hold finite numbers only, but it contains inf.";
    }
    void nonFiniteRefused()
    {
        QFETCH(Vec, x);
        QFETCH(Vec, y);
        QFETCH(QString, message);
        LinearFit f(x, y, 1);
        QCOMPARE(QString::fromStdString(messageOf<fitcore::InvalidArgument>([&] { f.fit(); })), message);
        QVERIFY(f.params.empty());
    }

    // Fits the solver cannot hold are refused with a message, never attempted.
    void tooLargeRefused_data()
    {
        QTest::addColumn<Vec>("x");
        QTest::addColumn<int>("degree");
        QTest::addColumn<std::optional<double>>("y0");
        QTest::addColumn<QString>("part");
        const std::optional<double> none;
        // 1e200 squared overflows double; a degree of INT_MAX is too large with or without an
        // intercept. Only a part of the message is checked.
        QTest::newRow("powers overflow") << Vec{1e200, 2e200} << 2 << none << "overflow";
        QTest::newRow("largest degree") << Vec{1, 2} << std::numeric_limits<int>::max() << none << "too large";
        QTest::newRow("largest degree, intercept")
            << Vec{1, 2} << std::numeric_limits<int>::max() << std::optional<double>(1.0) << "too large";
    }
    void tooLargeRefused()
    {
        QFETCH(Vec, x);
        QFETCH(int, degree);
        QFETCH(std::optional<double>, y0);
        QFETCH(QString, part);
        WarningCapture cap;
        LinearFit f(x, Vec{1, 2}, degree, y0);
        const auto msg = QString::fromStdString(messageOf<fitcore::InvalidArgument>([&] { f.fit(); }));
        QVERIFY2(msg.contains(part), qPrintable(msg));
        QVERIFY(f.params.empty());
    }

    void unfitted()
    {
        WarningCapture cap;
        LinearFit f({1, 2, 3}, {1, 2, 3}, 1);
        const QString msg("Model has not been fitted yet.");
        // Each call must fail with the same not-fitted message.
        auto check = [&](auto &&call) {
            QCOMPARE(QString::fromStdString(messageOf<fitcore::InvalidArgument>(call)), msg);
        };
        check([&] { f.yval(1); });
        check([&] { f.ylist(); });
        check([&] { f.r_squared(); });
        check([&] { f.solveval(100.0); });
        check([&] { f.solve({1.0}); });
        check([&] { f.formula(); });
        check([&] { f.formula("t", -1, true); });
        QVERIFY(cap.warnings.empty()); // solveval failed before its range warning
    }

    void evaluation()
    {
        WarningCapture cap;
        LinearFit f = fitted({1, 2, 3}, {2, 4, 6}, 1, 0.5);
        // ylist without an argument evaluates at x_data, so it gives three values, not the four of
        // the augmented list.
        const Vec ys = f.ylist();
        QCOMPARE(ys.size(), std::size_t(3));
        for (std::size_t i = 0; i < 3; ++i)
            QCOMPARE(ys[i], f.yval(double(i + 1)));
        QVERIFY(f.ylist(Vec{}).empty());
        // At x = 0 the fitted line gives exactly the fixed intercept.
        QCOMPARE(f.ylist(Vec{0.0}), Vec{0.5});
    }

    void rSquared()
    {
        // The params predict y = x. Against actual values 1, 2, 3, 4, 6 (mean 3.2), SS_tot = 14.8
        // and only the last point misses by 1, so SS_res = 1.
        LinearFit f = withParams({1.0, 0.0}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 6});
        // An argument to r_squared supplies predicted values, which must match the length of
        // y_data.
        QCOMPARE(QString::fromStdString(messageOf<fitcore::InvalidArgument>([&] { f.r_squared(Vec{1, 2, 3}); })),
                 QString("predicted values length [3] must match actual values length [5]."));
        QVERIFY(near(f.r_squared(), 1.0 - 1.0 / 14.8, 1e-12));
        QCOMPARE(f.r_squared(Vec{1, 2, 3, 4, 6}), 1.0);
        LinearFit flat = withParams({5.0, -3.0}, {1, 2, 3}, {2, 2, 2});
        // The flat data give SS_tot exactly 0, and R² is then 1 although the predictions −1, 1, 3
        // miss every point.
        QCOMPARE(flat.r_squared(), 1.0); // SS_tot is exactly 0
    }

    void solveLine()
    {
        WarningCapture cap;
        LinearFit f = fitted({1, 2, 3}, {2, 4, 6}, 1);
        // For y = 2x, solveval(y) gives y/2.
        auto r = f.solveval(3.0);
        QVERIFY(r.isReal() && near(r.real(), 1.5, 1e-12));
        QVERIFY(cap.warnings.empty());
        r = f.solveval(6.0);
        QVERIFY(r.isReal() && near(r.real(), 3.0, 1e-12));
        QVERIFY(cap.warnings.empty()); // equal to the largest y: in range
        // 10 exceeds the largest fitted y, so the range warning comes even with limit false, and
        // the single root is returned as a plain real.
        r = f.solveval(10.0, false);
        QVERIFY(r.isReal() && near(r.real(), 5.0, 1e-12)); // one root: a real, whatever limit says
        QCOMPARE(cap.texts(), std::vector<std::string>{"y value 10.0 is out of range."});
    }

    void solveQuadratic()
    {
        WarningCapture cap;
        LinearFit f = fitted({1, 2, 3, 4}, {2.25, 0.25, 0.25, 2.25}, 2);
        // The fit recovers (x − 2.5)² expanded as x² − 5x + 6.25.
        QVERIFY(near(f.params[0], 1.0) && near(f.params[1], -5.0) && near(f.params[2], 6.25));

        // Two roots with limit false give a record holding y and both x, plus a warning listing
        // them.
        auto r = f.solveval(0.25, false);
        QVERIFY(r.isRecord());
        QCOMPARE(r.record().y, 0.25);
        QCOMPARE(r.record().x.size(), std::size_t(2));
        QVERIFY(near(r.record().x[0], 2.0, 1e-9) && near(r.record().x[1], 3.0, 1e-9));
        QCOMPARE(cap.warnings.size(), std::size_t(1));
        QVERIFY(cap.warnings[0].text.starts_with("Multiple solutions found [") &&
                cap.warnings[0].text.ends_with("] for y value 0.25"));

        cap.warnings.clear();
        // With limit true, roots outside the x range (1, 4) are dropped. Here none are left, so
        // the result has no value and prints as None, after both the range warning and the
        // several-solutions warning.
        r = f.solveval(6.25, true);
        QVERIFY(!r.hasValue()); // roots 0 and 5 lie outside (1, 4)
        QCOMPARE(r.text(), std::string("None"));
        QCOMPARE(cap.warnings.size(), std::size_t(2));
        QCOMPARE(cap.warnings[0].text, std::string("y value 6.25 is out of range."));
        QVERIFY(cap.warnings[1].text.starts_with("Multiple solutions found"));

        r = f.solveval(6.25, false);
        QVERIFY(r.isRecord() && near(r.record().x[0], 0.0, 1e-9) && near(r.record().x[1], 5.0, 1e-9));

        r = f.solveval(1.0, true); // roots 1.5 and 3.5, both inside: the first
        QVERIFY(r.isReal() && near(r.real(), 1.5, 1e-12));
    }

    // Complex roots are not solutions: (x − 2.5)² = −1 has none.
    void solveComplexRoots()
    {
        WarningCapture cap;
        LinearFit f = fitted({1, 2, 3, 4}, {2.25, 0.25, 0.25, 2.25}, 2);
        for (bool limit : {false, true}) {
            cap.warnings.clear();
            // −1 lies below the smallest fitted y, so the range warning comes first, and
            // NoSolution follows whatever limit is.
            const auto msg = messageOf<fitcore::NoSolution>([&] { f.solveval(-1.0, limit); });
            QCOMPARE(QString::fromStdString(msg),
                     QString("No solution: the fitted polynomial never takes the value y = -1.0."));
            QCOMPARE(cap.texts(), std::vector<std::string>{"y value -1.0 is out of range."});
        }
        // x³ = 8: one real root among a complex pair, returned alone without
        // the several-solutions warning.
        cap.warnings.clear();
        // The params describe x³, so y = 8 has a single real root, 2.
        LinearFit cube = withParams({1, 0, 0, 0}, {0, 1, 2, 3}, {0, 1, 8, 27});
        const auto r = cube.solveval(8.0, false);
        QVERIFY(r.isReal() && near(r.real(), 2.0, 1e-12));
        QVERIFY(cap.warnings.empty());
    }

    void solveDoubleRoot()
    {
        WarningCapture cap;
        LinearFit f = withParams({1, -4, 4}, {0, 1, 3, 4}, {4, 1, 1, 4});
        // The params give (x − 2)², so y = 0 yields a record with the double root listed twice.
        const auto r = f.solveval(0.0, false);
        QVERIFY(r.isRecord());
        QCOMPARE(r.record().x.size(), std::size_t(2));
        QVERIFY(near(r.record().x[0], 2.0, 1e-6) && near(r.record().x[1], 2.0, 1e-6));
    }

    // A constant polynomial has no root: a recognisable invalid-argument error.
    void solveConstant()
    {
        WarningCapture cap;
        // The params describe the constant 5. Both the matching y and another y throw NoSolution.
        LinearFit f = withParams({0.0, 5.0});
        for (double y : {5.0, 1.0}) {
            bool caught = false;
            try {
                f.solveval(y);
            } catch (const fitcore::NoSolution &) {
                caught = true;
            }
            QVERIFY(caught);
        }
        // NoSolution derives from InvalidArgument, so a handler for InvalidArgument also catches
        // it.
        static_assert(std::is_base_of_v<fitcore::InvalidArgument, fitcore::NoSolution>);
    }

    void solveNonFiniteY()
    {
        WarningCapture cap;
        LinearFit f = fitted({1, 2, 3}, {2, 4, 6}, 1);
        // NaN fails before the range check, with no warning. Inf first warns that it is out of
        // range and then throws.
        QCOMPARE(QString::fromStdString(messageOf<fitcore::NoSolution>([&] { f.solveval(kNaN); })),
                 QString("No solution: y must be a finite number, but it is nan."));
        QVERIFY(cap.warnings.empty());
        QVERIFY(messageOf<fitcore::NoSolution>([&] { f.solveval(kInf); }) != "<no exception>");
        QCOMPARE(cap.texts(), std::vector<std::string>{"y value inf is out of range."});
    }

    void solveSequence()
    {
        WarningCapture cap;
        LinearFit f = fitted({1, 2, 3, 4}, {2.25, 0.25, 0.25, 2.25}, 2);
        // solve applies solveval to each value in turn; an empty list gives an empty result, and a
        // value without a solution makes the whole call throw.
        QVERIFY(f.solve({}).empty());
        const auto rs = f.solve({0.25, 1.0}, false);
        QCOMPARE(rs.size(), std::size_t(2));
        QCOMPARE(rs[0], f.solveval(0.25, false));
        QCOMPARE(rs[1], f.solveval(1.0, false));
        QVERIFY(messageOf<fitcore::NoSolution>([&] { f.solve({1.0, -1.0}); }) != "<no exception>");
    }

    void formula_data()
    {
        QTest::addColumn<Vec>("params");
        QTest::addColumn<QString>("x");
        QTest::addColumn<int>("decimal");
        QTest::addColumn<bool>("scientific");
        QTest::addColumn<QString>("expected");
        // Terms run from the highest power down. Power 1 is written as plain x, and a negative
        // coefficient after the first term becomes a subtraction.
        QTest::newRow("example") << Vec{1.5, -2.25, 0.5} << "x" << 3 << false << "1.500 * x**2 - 2.250 * x + 0.500";
        QTest::newRow("example sci") << Vec{1.5, -2.25, 0.5} << "x" << 2 << true
                                     << "1.50e+00 * x**2 - 2.25e+00 * x + 5.00e-01";
        QTest::newRow("negative constant") << Vec{2.0, -0.5} << "x" << 3 << false << "2.000 * x - 0.500";
        // A zero constant is dropped, including −0.0, while zero coefficients of other terms are
        // kept.
        QTest::newRow("zero constant") << Vec{2.0, 0.0} << "x" << 3 << false << "2.000 * x";
        QTest::newRow("negative zero constant") << Vec{2.0, -0.0} << "x" << 3 << false << "2.000 * x";
        QTest::newRow("zero terms kept") << Vec{0.0, 0.0, 1.0} << "x" << 3 << false
                                         << "0.000 * x**2 + 0.000 * x + 1.000";
        QTest::newRow("negative first") << Vec{-1.0, 3.0, -4.0} << "x" << 3 << false
                                        << "-1.000 * x**2 + 3.000 * x - 4.000";
        // With 0 decimals, 1.5 and 2.5 both round to 2 (ties to even). 0.125 and 0.375 are exact
        // in binary, so they round the same way to 0.12 and 0.38.
        QTest::newRow("ties to even") << Vec{1.5, 2.5} << "x" << 0 << false << "2 * x + 2";
        QTest::newRow("rounding") << Vec{0.125, 0.375} << "x" << 2 << false << "0.12 * x + 0.38";
        QTest::newRow("self-test fit") << Vec{11.0 / 560, 279.0 / 1400, -21.0 / 50} << "x" << 8 << true
                                       << "1.96428571e-02 * x**2 + 1.99285714e-01 * x - 4.20000000e-01";
        QTest::newRow("nan constant") << Vec{1.0, kNaN} << "x" << 1 << false << "1.0 * x + nan";
        QTest::newRow("negative zero term") << Vec{-0.0, 1.0} << "x" << 3 << false << "-0.000 * x + 1.000";
        // Any name other than x keeps "**1" on the linear term, even one ending in x.
        QTest::newRow("other name") << Vec{1.0, 2.0} << "t" << 1 << false << "1.0 * t**1 + 2.0";
        QTest::newRow("name ending in x") << Vec{1.0, 2.0} << "ax" << 1 << false << "1.0 * ax**1 + 2.0";
        QTest::newRow("inf") << Vec{kInf, -kInf} << "x" << 1 << false << "inf * x - inf";
    }
    void formula()
    {
        QFETCH(Vec, params);
        QFETCH(QString, x);
        QFETCH(int, decimal);
        QFETCH(bool, scientific);
        QFETCH(QString, expected);
        // The default data of withParams do not matter here; formula only reads params.
        LinearFit f = withParams(params);
        QCOMPARE(QString::fromStdString(f.formula(x.toStdString(), decimal, scientific)), expected);
    }

    void formulaDefaultsAndHighDegree()
    {
        // Eleven ones give degree 10 with the default three decimals. "x**1 " never appears, and a
        // negative decimal count is refused.
        LinearFit f = withParams(Vec(11, 1.0));
        const std::string text = f.formula();
        QVERIFY(text.starts_with("1.000 * x**10 + 1.000 * x**9"));
        QVERIFY(text.ends_with("1.000 * x**2 + 1.000 * x + 1.000"));
        QVERIFY(text.find("x**1 ") == std::string::npos);
        QVERIFY(messageOf<fitcore::InvalidArgument>([&] { f.formula("x", -1); }) != "<no exception>");
    }

    void predict_data()
    {
        QTest::addColumn<Vec>("params");
        QTest::addColumn<Vec>("y");
        QTest::addColumn<Vec>("xs");
        QTest::addColumn<QList<qint64>>("counts");
        QTest::newRow("line") << Vec{2.0, 1.0} << Vec{5.0} << Vec{2.0} << QList<qint64>{1};
        // A count of −1 in the table only asks for a count between 1 and 99.
        QTest::newRow("square from the nudge") << Vec{1.0, 0.0, 0.0} << Vec{4.0} << Vec{2.0} << QList<qint64>{-1};
        QTest::newRow("nearer root") << Vec{1.0, -3.0, 2.0} << Vec{0.0} << Vec{1.0} << QList<qint64>{-1};
        // x² + 1 = 0 has no real root: the x is NaN and the count is 100000. A NaN y gives a count
        // of 10000.
        QTest::newRow("never reached") << Vec{1.0, 0.0, 1.0} << Vec{0.0} << Vec{kNaN} << QList<qint64>{100000};
        QTest::newRow("nan y") << Vec{2.0, 1.0} << Vec{kNaN} << Vec{kNaN} << QList<qint64>{10000};
        QTest::newRow("start already there") << Vec{2.0, 0.0} << Vec{4.0} << Vec{2.0} << QList<qint64>{0};
        QTest::newRow("empty") << Vec{2.0, 1.0} << Vec{} << Vec{} << QList<qint64>{};
    }
    void predict()
    {
        QFETCH(Vec, params);
        QFETCH(Vec, y);
        QFETCH(Vec, xs);
        QFETCH(QList<qint64>, counts);
        WarningCapture cap;
        LinearFit f = withParams(params);
        // Each predict call raises a Deprecation warning and returns one x and one iteration count
        // per y.
        const auto [gotX, gotCounts] = f.predict(y);
        QCOMPARE(cap.warnings.size(), std::size_t(1));
        QCOMPARE(cap.warnings[0].kind, fitcore::WarningKind::Deprecation);
        QCOMPARE(cap.warnings[0].text, std::string("function predict is deprecated, use function solve instead"));
        QCOMPARE(gotX.size(), xs.size());
        QCOMPARE(gotCounts.size(), std::size_t(counts.size()));
        for (std::size_t i = 0; i < xs.size(); ++i) {
            if (std::isnan(xs[i]))
                QVERIFY(std::isnan(gotX[i]));
            else
                QVERIFY(near(gotX[i], xs[i], 1e-9));
            if (counts[qsizetype(i)] >= 0)
                QCOMPARE(gotCounts[i], std::int64_t(counts[qsizetype(i)]));
            else
                QVERIFY(gotCounts[i] > 0 && gotCounts[i] < 100);
        }
    }

    void predictUnfitted()
    {
        WarningCapture cap;
        LinearFit f({1, 2}, {1, 2}, 1);
        // The deprecation warning is raised even when the call then fails because the model is not
        // fitted.
        QCOMPARE(QString::fromStdString(messageOf<fitcore::InvalidArgument>([&] { f.predict({1.0}); })),
                 QString("Model has not been fitted yet."));
        QCOMPARE(cap.warnings.size(), std::size_t(1));
        QCOMPARE(cap.warnings[0].kind, fitcore::WarningKind::Deprecation);
    }

private:
    // Horner form of 0.5x³ − 1.25x² + 3x − 7, the exact cubic fitExactCubic must recover.
    static double polyAt(double x) { return ((0.5 * x - 1.25) * x + 3.0) * x - 7.0; }
};

// The test object runs without a QApplication instance.
QTEST_APPLESS_MAIN(TestLinearFit)
#include "test_linearfit.moc"
