/*
 * Unit tests of NonLinearFit and of fitcore::secantRoot, run as QtTest slots, several of them
 * data-driven, with a _data slot adding the rows. They pin the exact messages of the checks made
 * at construction, in from_expr, at fit time and when querying an unfitted model. They also cover
 * what a failing fit leaves in params and p0, how model, minimiser and root-finder errors reach
 * the caller, evaluation and r², and the inverse solve with its warnings and step cap. Fits are
 * built inside each slot, so no state crosses slots; WarningCapture collects warnings and printed
 * text where a slot checks them.
 */
#include <QtTest>

#include <cmath>
#include <exception>
#include <limits>
#include <optional>

#include "fitcore/errors.h"
#include "fitcore/evaluator.h"
#include "fitcore/levmar.h"
#include "fitcore/nonlinearfit.h"
#include "fitcore/secant.h"
#include "warningcapture.h"

using fitcore::ModelFunction;
using fitcore::NonLinearFit;
using Vec = std::vector<double>;
using Names = std::vector<std::string>;

// Lets QTest::addColumn and QFETCH carry std::vector columns of doubles and of names.
Q_DECLARE_METATYPE(Vec)
Q_DECLARE_METATYPE(Names)

namespace {

// The refusal rows use these to reach the finiteness checks, whose messages spell the values "nan"
// and "inf".
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

bool near(double a, double b, double tol = 1e-9)
{
    // Relative to b but never tighter than the absolute tol. With tol 1e-9, b = 1000 allows a gap
    // of 1e-6, while b = 0.001 still allows 1e-9.
    return std::abs(a - b) <= tol * std::max(1.0, std::abs(b));
}

ModelFunction model(Names names, std::string text)
{
    // The first name is the independent variable x; the rest are the parameters, in the order
    // fit() returns their values, as fitExponential shows with a, b and c at indexes 0, 1 and 2.
    return ModelFunction(std::move(names), std::move(text));
}

// y = 1 + 2·e^(0.5·x) at x = 0 … 5.
NonLinearFit exponentialFit()
{
    // Returned unfitted, with params empty, so each caller's fit() starts from the default start.
    Vec x, y;
    for (int i = 0; i <= 5; ++i) {
        x.push_back(i);
        y.push_back(1.0 + 2.0 * std::exp(0.5 * i));
    }
    return NonLinearFit(x, y, model({"x", "a", "b", "c"}, "a + b * np.exp(c * x)"));
}

// y = a + b·ln(x) through x = 1, 2, 4, 8 and y = 0, 1, 2, 3.
NonLinearFit logFit()
{
    // The points lie exactly on log2(x), so the fit should give a = 0 and b = 1/ln 2. It is fitted
    // before returning so callers can evaluate and solve straight away.
    NonLinearFit f({1, 2, 4, 8}, {0, 1, 2, 3}, model({"x", "a", "b"}, "a + b * np.log(x)"));
    f.fit();
    return f;
}

// The nested cause of an exception, as its dynamic message, or "" when none.
template <typename Cause>
bool hasNestedCause(const std::exception &e)
{
    try {
        // std::rethrow_if_nested throws only when e also derives from std::nested_exception and
        // holds an exception; otherwise it returns and the result is false. A nested exception of
        // another type lands in catch (...) and also gives false.
        std::rethrow_if_nested(e);
    } catch (const Cause &) {
        return true;
    } catch (...) {
        return false;
    }
    return false;
}

} // namespace

class TestNonLinearFit : public QObject
{
    Q_OBJECT
private slots:
    void constructionRefused_data()
    {
        QTest::addColumn<Names>("names");
        QTest::addColumn<Vec>("x");
        QTest::addColumn<Vec>("y");
        QTest::addColumn<bool>("withP0");
        QTest::addColumn<Vec>("p0");
        QTest::addColumn<QString>("message");
        // The rows fix the order of the checks. The argument count wins even when x is unsorted
        // and the lengths differ, p0 length comes before the data, and the length check comes
        // before the order check.
        const QString twoArgs("Function must have at least two arguments (x, *params)");
        QTest::newRow("only x, bad data too") << Names{"x"} << Vec{1, 3, 2} << Vec{1} << false << Vec{} << twoArgs;
        QTest::newRow("p0 length") << Names{"x", "a", "b"} << Vec{1, 3, 2} << Vec{1} << true << Vec{1.0}
                                   << "p0 length must match function parameters count";
        QTest::newRow("length before order") << Names{"x", "a"} << Vec{1, 3, 2} << Vec{1, 2} << false << Vec{}
                                             << "x_data and y_data must have the same length.";
        QTest::newRow("order") << Names{"x", "a"} << Vec{1, 3, 2} << Vec{1, 2, 3} << false << Vec{}
                               << "x_data must be sorted in ascending or descending order.";
    }
    void constructionRefused()
    {
        QFETCH(Names, names);
        QFETCH(Vec, x);
        QFETCH(Vec, y);
        QFETCH(bool, withP0);
        QFETCH(Vec, p0);
        QFETCH(QString, message);
        // With a parameter the model is "<param> * x"; with only x it is "x" itself.
        const std::string text = names.size() > 1 ? names[1] + " * x" : "x";
        const auto got = messageOf<fitcore::InvalidArgument>([&] {
            NonLinearFit(x, y, model(names, text), withP0 ? std::optional<Vec>(p0) : std::nullopt);
        });
        QCOMPARE(QString::fromStdString(got), message);
    }

    void constructionAccepted_data()
    {
        QTest::addColumn<Vec>("x");
        QTest::addColumn<bool>("ascending");
        // Ties do not break an order. All-equal x and empty x both count as ascending.
        QTest::newRow("tie ascending") << Vec{1, 1, 2} << true;
        QTest::newRow("tie descending") << Vec{3, 2, 2} << false;
        QTest::newRow("constant") << Vec{2, 2, 2} << true;
        QTest::newRow("empty") << Vec{} << true;
    }
    void constructionAccepted()
    {
        QFETCH(Vec, x);
        QFETCH(bool, ascending);
        // y always matches x in length, so only the order decides whether construction succeeds.
        NonLinearFit f(x, Vec(x.size(), 0.0), model({"x", "a"}, "a * x"));
        QCOMPARE(f.x_data_order(), ascending);
        // Construction leaves params and p0 empty and lists x before the parameters.
        QVERIFY(f.params.empty());
        QVERIFY(!f.p0);
        QCOMPARE(f.args(), (Names{"x", "a"}));
    }

    void setP0()
    {
        NonLinearFit f({1, 2}, {1, 2}, model({"x", "a", "b"}, "a * x + b"));
        // A set_p0 of the wrong length is refused and leaves p0 unset; a valid one is stored as
        // given.
        QCOMPARE(QString::fromStdString(messageOf<fitcore::InvalidArgument>([&] { f.set_p0({1.0}); })),
                 QString("p0 length must match function parameters count"));
        QVERIFY(!f.p0);
        f.set_p0({2.0, 3.0});
        QCOMPARE(f.p0, std::optional<Vec>(Vec{2.0, 3.0}));
    }

    void fitExponential()
    {
        NonLinearFit f = exponentialFit();
        const Vec p = f.fit();
        // fit() returns the same vector it stores in params.
        QCOMPARE(p, f.params);
        QCOMPARE(p.size(), std::size_t(3));
        QVERIFY(near(p[0], 1.0, 1e-6) && near(p[1], 2.0, 1e-6) && near(p[2], 0.5, 1e-6));
        QVERIFY(!f.p0); // the start (1, 1, 1) is not stored
        const Vec again = f.fit();
        QCOMPARE(again, p); // the same start gives the same result
        // The data are exact, so r² must be 1 to within 1e-12.
        QVERIFY(near(f.r_squared(), 1.0, 1e-12));
    }

    void fitWithStart()
    {
        // The points lie on y = 2x + 1, so from the start (0.5, 0.5) the fit must reach a = 2 and
        // b = 1.
        NonLinearFit f({1, 2, 3, 4}, {3, 5, 7, 9}, model({"x", "a", "b"}, "a * x + b"));
        const Vec p = f.fit(Vec{0.5, 0.5});
        // A start passed to fit() is kept as p0, unlike the default start.
        QCOMPARE(f.p0, std::optional<Vec>(Vec{0.5, 0.5}));
        QVERIFY(near(p[0], 2.0, 1e-8) && near(p[1], 1.0, 1e-8));
    }

    // A start of the wrong length is not refused up front: the model's
    // evaluation fails and that error passes through; the start is kept.
    void fitStartOfWrongLength()
    {
        NonLinearFit f({1, 2, 3, 4}, {3, 5, 7, 9}, model({"x", "a", "b"}, "a * x + b"));
        QVERIFY(messageOf<fitcore::ExpressionError>([&] { f.fit(Vec{1.0}); }) != "<no exception>");
        QCOMPARE(f.p0, std::optional<Vec>(Vec{1.0}));
        QVERIFY(f.params.empty());
    }

    void fitRefusals_data()
    {
        QTest::addColumn<Vec>("x");
        QTest::addColumn<Vec>("y");
        QTest::addColumn<QString>("message");
        // Checks run in this order. The point count is compared with the two parameters first, so
        // empty and single-point data fail with counts 0 and 1. Finite y and then finite x come
        // next, and finally the model at the start, where sqrt(-1) is NaN at x = -1. The inf row
        // keeps x ascending, so the order check passes.
        QTest::newRow("empty") << Vec{} << Vec{}
                               << "Improper input: 2 parameters need at least as many data points, but there are 0.";
        QTest::newRow("too few points") << Vec{1} << Vec{2}
                                        << "Improper input: 2 parameters need at least as many data points, but there are 1.";
        QTest::newRow("nan y") << Vec{1, 2, 3} << Vec{1, kNaN, 3}
                               << "y_data must hold finite numbers only, but it contains nan.";
        QTest::newRow("inf x") << Vec{1, 2, kInf} << Vec{1, 2, 3}
                               << "x_data must hold finite numbers only, but it contains inf.";
        QTest::newRow("model not finite at start") << Vec{-1, 2, 3} << Vec{1, 2, 3}
                                                   << "The model's residuals are not finite numbers at the starting values.";
    }
    void fitRefusals()
    {
        QFETCH(Vec, x);
        QFETCH(Vec, y);
        QFETCH(QString, message);
        NonLinearFit f(x, y, model({"x", "a", "b"}, "a * np.sqrt(x) + b"));
        QCOMPARE(QString::fromStdString(messageOf<fitcore::InvalidArgument>([&] { f.fit(); })), message);
        // No refusal touches params.
        QVERIFY(f.params.empty());
    }

    // The minimiser stopping at its evaluation cap is a failure with the
    // minimiser's own failure attached; params keep their earlier values.
    void fitNotConverged()
    {
        // Each step moves a by about 1 towards 690: more than the cap of
        // 1 000 evaluations allows for one parameter.
        NonLinearFit f({1, 2, 3}, {1, 2, 3}, model({"x", "a"}, "x + 1e300 * np.exp(-a)"));
        // Preset so the test can show that a failed fit leaves params as they were.
        f.params = {42.0};
        bool caught = false;
        try {
            f.fit();
        } catch (const fitcore::InvalidArgument &e) {
            caught = true;
            QCOMPARE(std::string(e.what()),
                     std::string("Model fit failed: the cap of 1000 model evaluations was reached before convergence."));
            // The minimiser's error travels as the nested exception of the InvalidArgument.
            QVERIFY(hasNestedCause<fitcore::MinimizerError>(e));
        }
        QVERIFY(caught);
        QCOMPARE(f.params, Vec{42.0});
    }

    // Exceptions of the model pass through the Fortran minimiser unchanged.
    void modelErrorPassesThrough()
    {
        // from_expr accepts foo(x)*a and lists x and a as its arguments. The unknown function only
        // fails when fit() evaluates the model, and it arrives as an ExpressionError.
        NonLinearFit f = NonLinearFit::from_expr({1, 2, 3}, {1, 2, 3}, "foo(x)*a");
        QCOMPARE(f.args(), (Names{"x", "a"}));
        QVERIFY(messageOf<fitcore::ExpressionError>([&] { f.fit(); }) != "<no exception>");
        QVERIFY(f.params.empty());
        // and the engine stays usable afterwards
        NonLinearFit g = exponentialFit();
        QCOMPARE(g.fit().size(), std::size_t(3));
    }

    void fromExpr()
    {
        NonLinearFit f = NonLinearFit::from_expr({2, 4, 6, 8, 10}, {0.1, 0.6, 1.5, 2.5, 3.5}, "a * x**2 + b * x + c");
        QCOMPARE(f.args(), (Names{"x", "a", "b", "c"}));
        QCOMPARE(f.func.text(), std::string("a * x**2 + b * x + c"));
        QVERIFY(!f.p0);
        const Vec p = f.fit();
        // Five points and three parameters: the least-squares quadratic is exactly a = 11/560, b =
        // 279/1400 and c = -21/50, which the fit must match to 1e-6.
        QVERIFY(near(p[0], 11.0 / 560, 1e-6) && near(p[1], 279.0 / 1400, 1e-6) && near(p[2], -21.0 / 50, 1e-6));

        NonLinearFit g = NonLinearFit::from_expr({1, 2}, {1, 2}, "2*X*a");
        // An upper-case X is read as x, and the stored text is lowered to "2*x*a".
        QCOMPARE(g.args(), (Names{"x", "a"}));
        QCOMPARE(g.func.text(), std::string("2*x*a"));

        // Only x is an argument count error. The "2 b" juxtaposition is an ExpressionError. An
        // expression without x is refused, and unsorted x is refused by from_expr just as by the
        // constructor.
        QCOMPARE(QString::fromStdString(messageOf<fitcore::InvalidArgument>(
                     [&] { NonLinearFit::from_expr({1}, {1}, "x**2"); })),
                 QString("Function must have at least two arguments (x, *params)"));
        QVERIFY(messageOf<fitcore::ExpressionError>([&] { NonLinearFit::from_expr({1}, {1}, "a*x + 2 b"); }) !=
                "<no exception>");
        QCOMPARE(QString::fromStdString(messageOf<fitcore::InvalidArgument>(
                     [&] { NonLinearFit::from_expr({1}, {1}, "a + b"); })),
                 QString("The expression must contain the independent variable x"));
        QCOMPARE(QString::fromStdString(messageOf<fitcore::InvalidArgument>(
                     [&] { NonLinearFit::from_expr({1, 3, 2}, {1, 2, 3}, "a*x"); })),
                 QString("x_data must be sorted in ascending or descending order."));
    }

    void source()
    {
        WarningCapture cap;
        NonLinearFit f({1, 2, 3}, {2, 4, 6}, model({"x", "a"}, "a * x"));
        // Even when it throws before a fit, source() records one deprecation warning and prints
        // nothing.
        QCOMPARE(QString::fromStdString(messageOf<fitcore::InvalidArgument>([&] { f.source(); })),
                 QString("Model has not been fitted yet."));
        QCOMPARE(cap.warnings.size(), std::size_t(1));
        QCOMPARE(cap.warnings[0].kind, fitcore::WarningKind::Deprecation);
        QCOMPARE(cap.warnings[0].text,
                 std::string("Unable to capture the source code of lambda expression wrapped in eval()."));
        QCOMPARE(cap.out.str(), std::string());
        // After the fit, source() gives an empty result and a second warning, and prints one
        // newline-terminated line starting with the capture error text.
        f.fit();
        QVERIFY(!f.source());
        QCOMPARE(cap.warnings.size(), std::size_t(2));
        QVERIFY(cap.out.str().starts_with("An error occurred while capturing the source code : "));
        QVERIFY(cap.out.str().ends_with("\n"));
    }

    void unfitted()
    {
        WarningCapture cap;
        NonLinearFit f({1, 2, 3}, {2, 4, 6}, model({"x", "a"}, "a * x"));
        const QString msg("Model has not been fitted yet.");
        // Each query on an unfitted model throws the same message and raises no warning.
        auto check = [&](auto &&call) {
            QCOMPARE(QString::fromStdString(messageOf<fitcore::InvalidArgument>(call)), msg);
        };
        check([&] { f.yval(1); });
        check([&] { f.ylist(); });
        check([&] { f.r_squared(); });
        check([&] { f.solveval(100.0); });
        check([&] { f.solve({1.0}); });
        QVERIFY(cap.warnings.empty());
    }

    void evaluation()
    {
        NonLinearFit f = logFit();
        // a = 0 and b = 1/ln 2, since the data follow y = log2 x.
        QVERIFY(near(f.params[0], 0.0, 1e-7) && near(f.params[1], 1.0 / std::log(2.0), 1e-7));
        const Vec ys = f.ylist();
        QCOMPARE(ys.size(), std::size_t(4));
        for (std::size_t i = 0; i < 4; ++i)
            QVERIFY(near(ys[i], f.yval(f.x_data[i]), 1e-14));
        // An explicit empty list gives an empty result, not the curve at x_data.
        QVERIFY(f.ylist(Vec{}).empty());
        QVERIFY(near(f.r_squared(), 1.0, 1e-12));
    }

    // A model that gives one value for the whole sequence cannot draw a curve.
    void ylistOfReducedModel()
    {
        // max(1, 2, 3) is 3 and every y is 3, so a = 1. ylist is refused because max gives one
        // number for the whole sequence, while yval(2) gives 1 × max(2) = 2.
        NonLinearFit f({1, 2, 3}, {3, 3, 3}, model({"x", "a"}, "a * np.max(x)"));
        f.fit();
        QVERIFY(near(f.params[0], 1.0, 1e-8));
        const auto msg = messageOf<fitcore::InvalidArgument>([&] { f.ylist(); });
        QVERIFY2(QString::fromStdString(msg).startsWith("The model gives one value for the whole x sequence"),
                 msg.c_str());
        QVERIFY(near(f.yval(2.0), 2.0, 1e-8));
    }

    void rSquared()
    {
        NonLinearFit f = logFit();
        // The predicted list must have as many values as y.
        QCOMPARE(QString::fromStdString(messageOf<fitcore::InvalidArgument>([&] { f.r_squared(Vec{1, 2, 3}); })),
                 QString("predicted values length [3] must match actual values length [4]."));
        // Predictions equal to the data give exactly 1.0.
        QCOMPARE(f.r_squared(Vec{0, 1, 2, 3}), 1.0);
        NonLinearFit flat({1, 2, 3}, {2, 2, 2}, model({"x", "a"}, "a * x"));
        flat.params = {5.0};
        // All y equal 2, so SS_tot is exactly zero and r² is reported as 1.0, even though the
        // predictions 5, 10 and 15 are far off.
        QCOMPARE(flat.r_squared(), 1.0);
        NonLinearFit tenth({1, 2, 3}, {0.1, 0.1, 0.1}, model({"x", "a"}, "a + 0 * x"));
        tenth.params = {0.2};
        QVERIFY(tenth.r_squared() != 1.0); // SS_tot is tiny, not exactly 0
    }

    void solveLog()
    {
        WarningCapture cap;
        NonLinearFit f = logFit();
        // With y = log2 x, solving for y = 1.5 gives x = 2^1.5 = 2√2 ≈ 2.83. The boolean argument
        // does not change this result.
        QVERIFY(near(f.solveval(1.5), 2.0 * std::sqrt(2.0), 1e-9));
        QCOMPARE(f.solveval(1.5, true), f.solveval(1.5, false));
        QVERIFY(cap.warnings.empty());
        // y = 3 is the largest y in the data, so it is still in range and raises no warning.
        QVERIFY(near(f.solveval(3.0), 8.0, 1e-9)); // the largest y: in range
        QVERIFY(cap.warnings.empty());
        // y = 3.5 lies beyond the data: it warns once but still returns 2^3.5 ≈ 11.31.
        const double above = f.solveval(3.5);
        QVERIFY(near(above, std::pow(2.0, 3.5), 1e-9));
        QCOMPARE(cap.texts(), std::vector<std::string>{"y value 3.5 is out of range."});
        // solve of an empty list is empty; otherwise it gives solveval of each y in turn.
        QVERIFY(f.solve({}).empty());
        const Vec both = f.solve({1.0, 2.0});
        QCOMPARE(both, (Vec{f.solveval(1.0), f.solveval(2.0)}));
    }

    void solveNonFiniteY()
    {
        WarningCapture cap;
        NonLinearFit f = logFit();
        // A non-finite y is refused with a message that spells the value, here nan.
        QCOMPARE(QString::fromStdString(messageOf<fitcore::InvalidArgument>([&] { f.solveval(kNaN); })),
                 QString("Solution failed: y must be a finite number, but it is nan."));
    }

    void solveEqualStartPoints()
    {
        // Both x values are 2; solving is refused with a message asking for two different start
        // points.
        NonLinearFit f({2, 2}, {1, 3}, model({"x", "a"}, "a * x"));
        f.fit();
        const auto msg = messageOf<fitcore::InvalidArgument>([&] { f.solveval(2.0); });
        QVERIFY2(QString::fromStdString(msg).contains("two different start points"), msg.c_str());
    }

    // 1·e^(0.5·x) never reaches −1: the secant's wandering estimate is no solution.
    void solveUnreachable()
    {
        WarningCapture cap;
        // The data lie exactly on e^(0.5x), so a = 1 and b = 0.5. The model is positive
        // everywhere, and the failure to reach -1 arrives as an InvalidArgument starting with
        // "Solution failed: ".
        NonLinearFit f({0, 1, 2}, {1, std::exp(0.5), std::exp(1.0)}, model({"x", "a", "b"}, "a * np.exp(b * x)"));
        f.fit();
        bool caught = false;
        try {
            f.solveval(-1.0);
        } catch (const fitcore::InvalidArgument &e) {
            caught = true;
            QVERIFY2(std::string(e.what()).starts_with("Solution failed: "), e.what());
        }
        QVERIFY(caught);
    }

    // The message gives the model's own value where the iteration stopped,
    // also when y is so large that the residual swallows that value.
    void solveFailureNamesModelValue()
    {
        WarningCapture cap;
        NonLinearFit f({1, 2, 3, 4}, {2, 4, 6, 8}, model({"x", "a"}, "a * x"));
        f.params = {2.0};
        // With a = 2 the iteration ends at x = 2.5, where the model gives 5.0. The residual there,
        // 5 + 1e300, rounds to 1e300, so the message has to quote the model value itself.
        QCOMPARE(QString::fromStdString(messageOf<fitcore::InvalidArgument>([&] { f.solveval(-1e300); })),
                 QString("Solution failed: the model does not reach y = -1e+300; the iteration ended at "
                         "x = 2.5, where it gives 5.0."));
    }

    void solveNotConvergedHasCause()
    {
        WarningCapture cap;
        // x² + 1 = 0 has no real root; the secant wanders until its cap or leaves the finite numbers
        NonLinearFit f({-1, 0, 2}, {2, 1, 5}, model({"x", "a"}, "x**2 + a"));
        f.fit();
        bool caught = false;
        try {
            f.solveval(0.0);
        } catch (const fitcore::InvalidArgument &e) {
            caught = true;
            QVERIFY2(std::string(e.what()).starts_with("Solution failed: "), e.what());
            // The root finder's own error travels as the nested exception.
            QVERIFY(hasNestedCause<fitcore::RootFinderError>(e));
        }
        QVERIFY(caught);
    }

    // A search that cannot converge stops after at most 10^6 steps, whatever
    // it is given, instead of holding the window for days.
    void secantStepCap_data()
    {
        QTest::addColumn<qint64>("given");
        QTest::addColumn<QString>("message");
        // A given limit up to 10^6 is kept as it is; above that the message reports 10^6.
        QTest::newRow("below the cap") << qint64(1000) << "no convergence after 1000 iterations";
        QTest::newRow("at the cap") << qint64(1000000) << "no convergence after 1000000 iterations";
        QTest::newRow("ten times the cap") << qint64(10000000) << "no convergence after 1000000 iterations";
    }

    void secantStepCap()
    {
        QFETCH(qint64, given);
        QFETCH(QString, message);
        // Stays on the bounded orbit 1 -> 0 -> -1 -> ... of x² + 1, never flat, never converging.
        const auto msg = messageOf<fitcore::RootFinderError>(
            [&] { fitcore::secantRoot([](double x) { return x * x + 1.0; }, 1.0, 2.0, 1e-12, given); });
        QVERIFY2(QString::fromStdString(msg).startsWith(message), msg.c_str());
    }

    // Ten parameters would give 10^12 solve steps: the unreachable y is
    // reported after the root finder's own cap.
    void solveManyParametersBounded()
    {
        WarningCapture cap;
        Vec x, y;
        for (int i = 1; i <= 12; ++i) {
            x.push_back(i);
            y.push_back(0.5 * i * i + 1.0);
        }
        NonLinearFit f(x, y,
                       model({"x", "a", "b", "c", "d", "f", "g", "h", "i", "j", "k"},
                             "a * x**2 + b + 0 * (c + d + f + g + h + i + j + k)"));
        // params are set directly, with a = 0.5, b = 1 and the others unused through the 0 factor,
        // so no fit is needed. The model is then 0.5x² + 1, never below 1, so -100 is out of
        // reach.
        f.params = {0.5, 1.0, 0, 0, 0, 0, 0, 0, 0, 0};
        const auto msg = messageOf<fitcore::InvalidArgument>([&] { f.solveval(-100.0); });
        QVERIFY2(QString::fromStdString(msg).startsWith("Solution failed: no convergence after 1000000 iterations"),
                 msg.c_str());
    }

    void secantDirect()
    {
        // The root of x² − 2 from starts 1 and 2 must be √2 to within 1e-12. Equal starts are
        // refused with InvalidArgument, and x² + 1 with a limit of 50 ends in RootFinderError.
        const double r = fitcore::secantRoot([](double x) { return x * x - 2.0; }, 1.0, 2.0, 1e-12, 100);
        QVERIFY(near(r, std::sqrt(2.0), 1e-12));
        QVERIFY(messageOf<fitcore::InvalidArgument>(
                    [] { fitcore::secantRoot([](double x) { return x; }, 1.0, 1.0, 1e-12, 100); }) !=
                "<no exception>");
        QVERIFY(messageOf<fitcore::RootFinderError>(
                    [] { fitcore::secantRoot([](double x) { return x * x + 1.0; }, 1.0, 2.0, 1e-12, 50); }) !=
                "<no exception>");
    }
};

// QTEST_APPLESS_MAIN runs the slots without creating a QApplication.
QTEST_APPLESS_MAIN(TestNonLinearFit)
#include "test_nonlinearfit.moc"
