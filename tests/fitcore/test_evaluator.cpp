/*
 * Checks the fitcore expression evaluator through Qt Test, mostly with data-driven rows. Each row
 * gives an expression text, a bindings spec and the expected result text. Errors are caught as
 * ExpressionError and turned into "error: <message>" text, so failures compare as plain strings.
 * Single-value results are checked by number text, where the kind shows as "3" against "3.0".
 * Element-wise results over a sequence bound to "x" are checked as text, against per-element
 * single evaluation, against hand-written loops and across thread counts. Later tests cover
 * ModelFunction's name-to-parameter mapping, nesting caps, long flat texts and copies; the thread
 * test changes the global worker thread limit and sets it to 0 at the end.
 */
#include <QtTest>

#include <cmath>
#include <limits>
#include <numbers>

#include "fitcore/errors.h"
#include "fitcore/evaluator.h"
#include "fitcore/numtext.h"
#include "fitcore/workers.h"

using fitcore::Bindings;
using fitcore::ElementwiseResult;
using fitcore::ExpressionError;
using fitcore::ExpressionEvaluator;
using fitcore::ModelFunction;
using fitcore::Number;

namespace {

// "a=1, b=2.5": a value with ".", "e", "inf" or "nan" is a real, otherwise an integer.
Bindings bindingsFrom(const QString &spec)
{
    // Empty parts are skipped, so an empty spec gives empty bindings. The kind matters because
    // integers and reals print and fail differently. For example, "a=inf" and "a=0.0" become
    // reals, while "x=100" becomes an integer; any value containing the letter e is read as a
    // real.
    Bindings bindings;
    for (const QString &part : spec.split(',', Qt::SkipEmptyParts)) {
        const QStringList pair = part.trimmed().split('=');
        const QString value = pair.at(1).trimmed();
        if (value.contains('.') || value.contains('e') || value.contains("inf") || value.contains("nan"))
            bindings[pair.at(0).toStdString()] = Number(value.toDouble());
        else
            bindings[pair.at(0).toStdString()] = Number(value.toLongLong());
    }
    return bindings;
}

// The result as its number text, or "error: <message>".
QString singleResult(const QString &text, const Bindings &bindings)
{
    try {
        // Building can throw for syntax as well as evaluating for values, and both are caught so a
        // syntax error also comes back as text.
        const ExpressionEvaluator evaluator(text.toStdString());
        return QString::fromStdString(evaluator.evaluate(bindings).text());
    } catch (const ExpressionError &error) {
        return "error: " + QString::fromUtf8(error.what());
    }
}

// A non-sequence result is prefixed "single " so that a constant result cannot be mistaken for a
// one-element sequence such as "[3.0]".
QString eachText(const ElementwiseResult &result)
{
    if (!result.is_sequence)
        return "single " + QString::fromStdString(fitcore::numberText(result.value));
    return QString::fromStdString(fitcore::sequenceText(result.values));
}

// The sequence is always bound to the name "x"; a binding also called "x" is not used for it, as
// the "sequence wins over binding" row shows.
QString eachResult(const QString &text, const Bindings &bindings, const std::vector<double> &xs)
{
    try {
        const ExpressionEvaluator evaluator(text.toStdString());
        return eachText(evaluator.evaluate_each(bindings, "x", xs));
    } catch (const ExpressionError &error) {
        return "error: " + QString::fromUtf8(error.what());
    }
}

// Stricter than ==: two NaNs match each other, and 0.0 and -0.0 differ by sign bit. This makes
// "bit for bit" comparisons hold for nan and signed-zero results.
bool sameDouble(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

} // namespace

class TestEvaluator : public QObject
{
    Q_OBJECT
private slots:
    // Integer 3 and real 3.0 compare unequal, but a real with the IEEE flag compares equal to a
    // plain real of the same value, so the flag takes no part in ==. A default Number prints as
    // integer "0".
    void numberKinds()
    {
        QCOMPARE(Number(3).text(), std::string("3"));
        QCOMPARE(Number(3.0).text(), std::string("3.0"));
        QVERIFY(Number(3).isInteger());
        QVERIFY(Number(3.0).isReal());
        QVERIFY(!(Number(3) == Number(3.0)));
        QVERIFY(Number::real(2.0, true).ieee());
        QVERIFY(Number::real(2.0, true) == Number(2.0));
        QCOMPARE(Number(std::int64_t{-5}).toDouble(), -5.0);
        QCOMPARE(Number().text(), std::string("0"));
    }

    void constants()
    {
        QCOMPARE(fitcore::pi(), std::numbers::pi);
        QCOMPARE(fitcore::e(), std::numbers::e);
    }

    // Single-value mode: the result's number text (its kind shows), or "error".
    void single_data()
    {
        // Each row gives the text, a spec for bindingsFrom and the exact text singleResult must
        // return.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("bindings");
        QTest::addColumn<QString>("expected");

        const QString overflow = "error: integer overflow";
        const QString divZero = "error: division by zero";
        const QString remZero = "error: remainder by zero";
        const QString zeroNeg = "error: zero cannot be raised to a negative power";

        // The language's edge cases.
        QTest::newRow("1+2") << "1+2" << "" << "3";
        QTest::newRow("1.0+2") << "1.0+2" << "" << "3.0";
        QTest::newRow("4/2") << "4/2" << "" << "2.0";
        QTest::newRow("7%3") << "7%3" << "" << "1";
        // The remainder takes the sign of the divisor: -7 % 3 is 2 and 7 % -3 is -2, and reals
        // follow the same rule further down.
        QTest::newRow("-7%3") << "-7%3" << "" << "2";
        QTest::newRow("7%-3") << "7%-3" << "" << "-2";
        QTest::newRow("7.5%2") << "7.5%2" << "" << "1.5";
        QTest::newRow("2**10") << "2**10" << "" << "1024";
        QTest::newRow("2**(-1)") << "2**(-1)" << "" << "0.5";
        // Unary minus binds looser than **, so -2**2 is -(2**2) = -4, while "(-2)**2" is 4.
        QTest::newRow("-2**2") << "-2**2" << "" << "-4";
        QTest::newRow("(-2)**2") << "(-2)**2" << "" << "4";
        // ** groups to the right: 3**2 = 9 first, then 2**9 = 512.
        QTest::newRow("2**3**2") << "2**3**2" << "" << "512";
        QTest::newRow("1/0") << "1/0" << "" << divZero;
        QTest::newRow("1%0") << "1%0" << "" << remZero;
        QTest::newRow("0**(-1)") << "0**(-1)" << "" << zeroNeg;
        // The same value of e fails as a literal but gives inf from np.exp(1) on the next row.
        // Values produced by "np." functions carry the IEEE flag, which turns division, remainder
        // and power faults into inf or nan.
        QTest::newRow("e literal / 0") << "2.718281828459045/0" << "" << divZero;
        QTest::newRow("np.exp(1)/0") << "np.exp(1)/0" << "" << "inf";
        QTest::newRow("np.sqrt(4)%0") << "np.sqrt(4)%0" << "" << "nan";
        QTest::newRow("np.sqrt(0)**(-1)") << "np.sqrt(0)**(-1)" << "" << "inf";
        // "00" is allowed, but "007" is refused as leading zeros in the syntax rows, while "007.5"
        // is a valid real.
        QTest::newRow("00") << "00" << "" << "0";
        QTest::newRow("007.5") << "007.5" << "" << "7.5";
        // inf and pi are not predefined names; pi and e exist only as zero-argument functions, and
        // a bound "pi" is an ordinary name.
        QTest::newRow("inf unbound") << "inf" << "" << "error: name 'inf' is not defined";
        QTest::newRow("x unbound") << "x" << "" << "error: name 'x' is not defined";
        QTest::newRow("exp(1)") << "exp(1)" << "" << "error: undefined function 'exp'";
        QTest::newRow("np.exp(1)") << "np.exp(1)" << "" << "2.718281828459045";
        QTest::newRow("np.sqrt(4)") << "np.sqrt(4)" << "" << "2.0";
        QTest::newRow("np.absolute(-3)") << "np.absolute(-3)" << "" << "3";
        QTest::newRow("np.absolute(-3.5)") << "np.absolute(-3.5)" << "" << "3.5";
        QTest::newRow("np.pow(2, 3)") << "np.pow(2, 3)" << "" << "8";
        // np.pow refuses an integer base with a negative integer exponent, whereas ** on the same
        // operands gives 0.5; a real base, as in the next row, avoids the error.
        QTest::newRow("np.pow(2, -1)") << "np.pow(2, -1)" << ""
                                       << "error: integers to negative integer powers are not allowed";
        QTest::newRow("np.pow(2.0, -1)") << "np.pow(2.0, -1)" << "" << "0.5";
        QTest::newRow("np.log(0)") << "np.log(0)" << "" << "-inf";
        QTest::newRow("np.sqrt(-1)") << "np.sqrt(-1)" << "" << "nan";
        QTest::newRow("np.min(3, 4)") << "np.min(3, 4)" << "" << "error: np.min() takes exactly 1 argument (2 given)";
        QTest::newRow("pi()") << "pi()" << "" << "3.141592653589793";
        QTest::newRow("e()") << "e()" << "" << "2.718281828459045";
        QTest::newRow("pi unbound") << "pi" << "" << "error: name 'pi' is not defined";
        QTest::newRow("pi bound") << "pi*2" << "pi=3" << "6";

        // Grammar.
        QTest::newRow("precedence") << "2+3*4" << "" << "14";
        QTest::newRow("left grouping") << "10-4-3" << "" << "3";
        QTest::newRow("left grouping div") << "8/4/2" << "" << "1.0";
        QTest::newRow("sign on the right of **") << "2**-1" << "" << "0.5";
        QTest::newRow("signs") << "--2" << "" << "2";
        QTest::newRow("plus minus") << "-+2" << "" << "-2";
        QTest::newRow("plus real") << "+2.0" << "" << "2.0";
        QTest::newRow("sign binds looser than **") << "-2**-2" << "" << "-0.25";
        QTest::newRow("blanks and tabs") << " \t1 +\t2 " << "" << "3";
        QTest::newRow("blank before call") << "np.exp (0)" << "" << "1.0";
        QTest::newRow("true division") << "7/2" << "" << "3.5";
        // True division gives a real even for integers. 2^53+1 has no double, so the quotient
        // prints as 9007199254740992.0.
        QTest::newRow("big quotient") << "9007199254740993/1" << "" << "9007199254740992.0";
        // Both operands exceed 2^53. The expected text is the exact integer quotient rounded once
        // to a double, not the quotient of the two operands each rounded first.
        QTest::newRow("big quotient rounded once") << "-600222558590396925/110435019718244775" << ""
                                                   << "-5.435074491060512";
        QTest::newRow("real mod negative") << "-7.5%2" << "" << "0.5";
        QTest::newRow("real mod to negative") << "7.5%-2" << "" << "-0.5";

        // Literals.
        QTest::newRow("1.") << "1." << "" << "1.0";
        QTest::newRow(".5") << ".5" << "" << "0.5";
        QTest::newRow("1e5") << "1e5" << "" << "100000.0";
        QTest::newRow("1.73e+6") << "1.73e+6" << "" << "1730000.0";
        // Reals print in the shortest round-trip form, with a two-digit exponent for small values:
        // 66e-6 gives "6.6e-05".
        QTest::newRow("66e-6") << "66e-6" << "" << "6.6e-05";
        QTest::newRow("1E5") << "1E5" << "" << "100000.0";
        // Literals beyond the double range become inf, and those below it become 0.0, rather than
        // raising.
        QTest::newRow("beyond double") << "1e400" << "" << "inf";
        QTest::newRow("below double") << "1e-400" << "" << "0.0";
        QTest::newRow("long mantissa beyond") << "123456789.5e400" << "" << "inf";
        QTest::newRow("small mantissa below") << "0.000001e-330" << "" << "0.0";

        // Integers stay exact within 64 bits and fail outside.
        QTest::newRow("max int") << "9223372036854775807" << "" << "9223372036854775807";
        QTest::newRow("min int") << "-9223372036854775807-1" << "" << "-9223372036854775808";
        QTest::newRow("literal too big") << "9223372036854775808" << "" << overflow;
        QTest::newRow("sum overflow") << "9223372036854775807+1" << "" << overflow;
        QTest::newRow("difference overflow") << "-9223372036854775807-2" << "" << overflow;
        QTest::newRow("product overflow") << "4294967296*4294967296" << "" << overflow;
        QTest::newRow("negation overflow") << "-(-9223372036854775807-1)" << "" << overflow;
        // The one quotient that overflows int64 is min / -1, yet its remainder gives 0 instead of
        // an overflow error.
        QTest::newRow("min % -1") << "(-9223372036854775807-1)%-1" << "" << "0";
        QTest::newRow("2**62") << "2**62" << "" << "4611686018427387904";
        // 2^63 is one past the maximum, but (-2)^63 is exactly the minimum and fits. 3^40 is about
        // 1.2e19, which is above 9.22e18.
        QTest::newRow("2**63") << "2**63" << "" << overflow;
        QTest::newRow("(-2)**63") << "(-2)**63" << "" << "-9223372036854775808";
        QTest::newRow("3**40") << "3**40" << "" << overflow;
        // The exponent is huge, so the power must stop once it overflows instead of looping. Bases
        // 1 and -1 still give exact results for any exponent, using parity for -1.
        QTest::newRow("huge exponent early exit") << "2**9223372036854775807" << "" << overflow;
        QTest::newRow("one to a huge power") << "1**9223372036854775807" << "" << "1";
        QTest::newRow("minus one to odd power") << "(-1)**9223372036854775807" << "" << "-1";
        QTest::newRow("0**0") << "0**0" << "" << "1";
        QTest::newRow("np.pow overflow") << "np.pow(10, 19)" << "" << overflow;
        QTest::newRow("np.absolute overflow") << "np.absolute(-9223372036854775807-1)" << "" << overflow;
        QTest::newRow("integer with real") << "9223372036854775807*2.0" << "" << "1.8446744073709552e+19";

        // Reals without the IEEE property.
        QTest::newRow("real overflow is inf") << "1e308*10" << "" << "inf";
        QTest::newRow("real power too large") << "1e308**2" << "" << "error: numerical result out of range";
        QTest::newRow("10.0**400") << "10.0**400" << "" << "error: numerical result out of range";
        QTest::newRow("0.0**-1") << "0.0**(-1)" << "" << zeroNeg;
        QTest::newRow("negative fractional power") << "(-8.0)**(1/3)" << ""
                                                   << "error: a negative number cannot be raised to a fractional power";
        QTest::newRow("negative integral real power") << "(-2.0)**3" << "" << "-8.0";
        QTest::newRow("bound inf times 0") << "a*0" << "a=inf" << "nan";
        QTest::newRow("bound inf power") << "a**2" << "a=inf" << "inf";
        QTest::newRow("bound real / 0") << "a/0" << "a=1.5" << divZero;
        QTest::newRow("zero real divisor") << "1/a" << "a=0.0" << divZero;

        // Reals with the IEEE property never raise.
        QTest::newRow("1/np.sqrt(0)") << "1/np.sqrt(0)" << "" << "inf";
        QTest::newRow("0/np.sqrt(0)") << "0/np.sqrt(0)" << "" << "nan";
        QTest::newRow("carried through") << "(np.exp(1)*2+1)/0" << "" << "inf";
        QTest::newRow("np.exp(800)**2") << "np.exp(800)**2" << "" << "inf";
        QTest::newRow("np.exp(400)**2") << "np.exp(400)**2" << "" << "inf";
        // Only the operands decide. (-1)**0.5 is evaluated on plain integers before the multiply
        // by the flagged np.sqrt(4), so it raises; the next row's flagged base gives nan instead.
        QTest::newRow("flagged negative fractional") << "np.sqrt(4)*(-1)**0.5" << ""
                                                     << "error: a negative number cannot be raised to a fractional power";
        QTest::newRow("flagged base fractional") << "(-np.sqrt(4))**0.5" << "" << "nan";
        QTest::newRow("np.pow(0.0, -1)") << "np.pow(0.0, -1)" << "" << "inf";
        QTest::newRow("np.pow(-8.0, 1/3)") << "np.pow(-8.0, 1/3)" << "" << "nan";
        QTest::newRow("np.pow then divide") << "np.pow(2.0, 2)/0" << "" << "inf";
        // np.min of a real keeps the flag, np.min of an integer returns an integer without it, and
        // pi() and bound values never carry it.
        QTest::newRow("np.min real carries") << "np.min(2.0)/0" << "" << "inf";
        QTest::newRow("np.min integer does not") << "np.min(2)/0" << "" << divZero;
        QTest::newRow("pi() does not carry") << "pi()/0" << "" << divZero;
        QTest::newRow("bound value does not carry") << "a/0" << "a=2.0" << divZero;

        // The functions.
        QTest::newRow("np.cbrt(-8)") << "np.cbrt(-8)" << "" << "-2.0";
        QTest::newRow("np.log10(1000)") << "np.log10(1000)" << "" << "3.0";
        QTest::newRow("np.log2(8)") << "np.log2(8)" << "" << "3.0";
        QTest::newRow("np.log(-1)") << "np.log(-1)" << "" << "nan";
        QTest::newRow("np.min(3)") << "np.min(3)" << "" << "3";
        QTest::newRow("np.max(2.5)") << "np.max(2.5)" << "" << "2.5";
        QTest::newRow("np.min(a)") << "np.min(a)" << "a=4" << "4";
        QTest::newRow("np.sin(0)") << "np.sin(0)" << "" << "0.0";
        QTest::newRow("np.cos(0)") << "np.cos(0)" << "" << "1.0";
        QTest::newRow("np.tan(0)") << "np.tan(0)" << "" << "0.0";
        QTest::newRow("np.asin(2)") << "np.asin(2)" << "" << "nan";
        QTest::newRow("np.acos(1)") << "np.acos(1)" << "" << "0.0";
        QTest::newRow("np.atan(0)") << "np.atan(0)" << "" << "0.0";
        QTest::newRow("np.sinh(0)") << "np.sinh(0)" << "" << "0.0";
        QTest::newRow("np.cosh(0)") << "np.cosh(0)" << "" << "1.0";
        QTest::newRow("np.tanh(0)") << "np.tanh(0)" << "" << "0.0";
        QTest::newRow("np.asinh(0)") << "np.asinh(0)" << "" << "0.0";
        QTest::newRow("np.acosh(0.5)") << "np.acosh(0.5)" << "" << "nan";
        QTest::newRow("np.atanh(1)") << "np.atanh(1)" << "" << "inf";
        QTest::newRow("np.atanh(-1)") << "np.atanh(-1)" << "" << "-inf";
        QTest::newRow("np.atanh(2)") << "np.atanh(2)" << "" << "nan";
        QTest::newRow("np.absolute(-0.0)") << "np.absolute(-0.0)" << "" << "0.0";
        QTest::newRow("np.exp()") << "np.exp()" << "" << "error: np.exp() takes exactly 1 argument (0 given)";
        QTest::newRow("np.pow(2)") << "np.pow(2)" << "" << "error: np.pow() takes exactly 2 arguments (1 given)";
        QTest::newRow("pi(1)") << "pi(1)" << "" << "error: pi() takes exactly 0 arguments (1 given)";

        // Undefined functions fail when evaluated, before their arguments.
        QTest::newRow("foo(1/0)") << "foo(1/0)" << "" << "error: undefined function 'foo'";
        QTest::newRow("np.foo") << "np.foo(1)" << "" << "error: undefined function 'np.foo'";
        QTest::newRow("np.pi()") << "np.pi()" << "" << "error: undefined function 'np.pi'";
        QTest::newRow("SIN") << "SIN(1)" << "" << "error: undefined function 'SIN'";
        QTest::newRow("bound name called") << "a(1)" << "a=1" << "error: undefined function 'a'";
        // Operands are evaluated left to right: 1/0 fails before the unbound y is looked up.
        QTest::newRow("left to right") << "1/0 + y" << "" << divZero;
        QTest::newRow("unused bindings ignored") << "a+1" << "a=1, b=2, zz=3.5" << "2";
    }
    void single()
    {
        QFETCH(QString, text);
        QFETCH(QString, bindings);
        QFETCH(QString, expected);
        // Bindings are parsed afresh for each row; an empty spec binds nothing.
        QCOMPARE(singleResult(text, bindingsFrom(bindings)), expected);
    }

    // Texts that are not expressions fail when the evaluator is built.
    void syntax_data()
    {
        // The rows cover empty and blank-only text, leading zeros, a bare function name,
        // juxtaposed operands, unbalanced or empty brackets, stray commas, "^" and ";" which are
        // not operators, a newline (blanks and tabs are accepted), dotted names outside "np.",
        // calls on non-names, malformed exponents, underscores in numbers, and non-ASCII input.
        QTest::addColumn<QString>("text");
        for (const char *text :
             {"", "   ", "007", "01", "a; b", "1<2", "np.exp", "np.exp + 1", "1 2", "a b", "2 a", "1e5 b", "(1", "1)",
              "()", "1,2", "x=1", "2a", "1.2.3", "1..2", "1e", "1e+", "1e5e3", "1_000", "**2", "2**", "2***3",
              "np.exp(1,)", "np.exp(,1)", "x^2", "1 +\n2", "'a'", "a%%b", "x^*2", "np . exp(1)", "np.np.sin(1)",
              "np.(1)", "a.b", "a.5", "(a)(2)", "x*\u0663", "\xff", "a+", "*", "1 ** ** 2"})
            QTest::newRow(text) << QString::fromUtf8(text);
    }
    void syntax()
    {
        QFETCH(QString, text);
        // Only the constructor is run, so every row must fail at parse time, never at evaluation.
        QVERIFY_THROWS_EXCEPTION(ExpressionError, ExpressionEvaluator(text.toStdString()));
    }

    void syntaxMessages()
    {
        // Positions count from 1: in "1;2" the ';' is at position 2, and in "007" the integer
        // starts at position 1.
        QCOMPARE(singleResult("", {}), QString("error: invalid syntax: empty expression"));
        QCOMPARE(singleResult("1;2", {}), QString("error: invalid syntax: unexpected ';' at position 2"));
        QCOMPARE(singleResult("(1", {}), QString("error: invalid syntax: unexpected end of expression"));
        QCOMPARE(singleResult("007", {}), QString("error: invalid syntax: leading zeros in an integer at position 1"));
    }

    void names()
    {
        // names() lists the bound names in order of first use, without duplicates (b appears
        // twice), and includes call arguments c and d but not the function names f, np.exp and pi.
        // text() returns the source unchanged.
        const ExpressionEvaluator evaluator("b*x + a + b + f(c) + np.exp(d) + pi()");
        QCOMPARE(evaluator.names(), (std::vector<std::string>{"b", "x", "a", "c", "d"}));
        QCOMPARE(evaluator.text(), std::string("b*x + a + b + f(c) + np.exp(d) + pi()"));
    }

    // Element-wise mode over x: a sequence text, or "single <real>", or "error".
    void each_data()
    {
        // Each row gives the text, a bindings spec, the values of x and the text from eachText.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("bindings");
        QTest::addColumn<std::vector<double>>("xs");
        QTest::addColumn<QString>("expected");
        const std::vector<double> x123{1, 2, 3};
        const QString ab = "a=1, b=2";

        QTest::newRow("a + b*x") << "a + b*x" << ab << x123 << "[3.0, 5.0, 7.0]";
        // In element-wise mode arithmetic follows IEEE rules even without the flag: 1/(2-2) is inf
        // in the middle element instead of raising.
        QTest::newRow("a/(x-2)") << "a/(x-2)" << ab << x123 << "[-1.0, inf, 1.0]";
        // A reduction collapses x to one value, and a text with no remaining sequence gives a
        // single real.
        QTest::newRow("a*np.max(x)") << "a*np.max(x)" << ab << x123 << "single 3.0";
        QTest::newRow("a + 0*x") << "a + 0*x" << ab << x123 << "[1.0, 1.0, 1.0]";
        QTest::newRow("1/0 + x") << "1/0 + x" << "" << x123 << "[inf, inf, inf]";
        QTest::newRow("0/0*x") << "0/0*x" << "" << x123 << "[nan, nan, nan]";
        QTest::newRow("1/0 alone") << "1/0" << "" << x123 << "single inf";
        QTest::newRow("x % 0") << "x % 0" << "" << x123 << "[nan, nan, nan]";
        QTest::newRow("x % 2") << "x % 2" << "" << x123 << "[1.0, 0.0, 1.0]";
        // Sign binds tighter than %, and the remainder follows the divisor: -1 % 2 = 1, -2 % 2 = 0
        // and -3 % 2 = 1.
        QTest::newRow("-x % 2") << "-x % 2" << "" << x123 << "[1.0, 0.0, 1.0]";
        QTest::newRow("(x-1)**(-1)") << "(x-1)**(-1)" << "" << x123 << "[inf, 1.0, 0.5]";
        QTest::newRow("(-x)**0.5") << "(-x)**0.5" << "" << x123 << "[nan, nan, nan]";
        QTest::newRow("x**2") << "x**2" << "" << x123 << "[1.0, 4.0, 9.0]";
        QTest::newRow("2**x") << "2**x" << "" << x123 << "[2.0, 4.0, 8.0]";
        QTest::newRow("x**x") << "x**x" << "" << x123 << "[1.0, 4.0, 27.0]";
        QTest::newRow("overflow") << "(x*1e300)**2" << "" << x123 << "[inf, inf, inf]";
        QTest::newRow("-x") << "-x" << "" << x123 << "[-1.0, -2.0, -3.0]";
        QTest::newRow("+x") << "+x" << "" << x123 << "[1.0, 2.0, 3.0]";
        QTest::newRow("x alone") << "x" << "" << x123 << "[1.0, 2.0, 3.0]";
        QTest::newRow("np.min(x)") << "np.min(x)" << "" << x123 << "single 1.0";
        QTest::newRow("np.min(x - 2)") << "np.min(x - 2)" << "" << x123 << "single -1.0";
        QTest::newRow("x - np.min(x)") << "x - np.min(x)" << "" << x123 << "[0.0, 1.0, 2.0]";
        QTest::newRow("np.max(x) - x") << "np.max(x) - x" << "" << x123 << "[2.0, 1.0, 0.0]";
        QTest::newRow("nested reductions") << "np.max(x - np.min(x)) * x" << "" << x123 << "[2.0, 4.0, 6.0]";
        QTest::newRow("np.max with nan") << "np.max(np.sqrt(x-2))" << "" << x123 << "single nan";
        QTest::newRow("np.min with nan") << "np.min(np.log(x-2))" << "" << x123 << "single nan";
        QTest::newRow("np.pow(x, 2)") << "np.pow(x, 2)" << "" << x123 << "[1.0, 4.0, 9.0]";
        QTest::newRow("np.pow(2, x)") << "np.pow(2, x)" << "" << x123 << "[2.0, 4.0, 8.0]";
        QTest::newRow("np.pow(x, x)") << "np.pow(x, x)" << "" << x123 << "[1.0, 4.0, 27.0]";
        // In this mode integers are reals, so np.pow(2, -1) gives 0.5 instead of the single-mode
        // error.
        QTest::newRow("np.pow ints negative") << "np.pow(2, -1) + 0*x" << "" << x123 << "[0.5, 0.5, 0.5]";
        QTest::newRow("np.absolute(x-2)") << "np.absolute(x-2)" << "" << x123 << "[1.0, 0.0, 1.0]";
        QTest::newRow("np.log(x-1)") << "np.log(x-1)" << "" << x123 << "[-inf, 0.0, 0.6931471805599453]";
        QTest::newRow("np.sqrt(x-2)") << "np.sqrt(x-2)" << "" << x123 << "[nan, 0.0, 1.0]";
        QTest::newRow("no x") << "a" << ab << x123 << "single 1.0";
        // Integer results are reported as reals, and integer overflow and literals beyond int64
        // become reals instead of raising.
        QTest::newRow("integers are reals") << "7" << "" << x123 << "single 7.0";
        QTest::newRow("integer overflow is real") << "9223372036854775807 + 1 + 0*x" << "" << x123
                                                  << "[9.223372036854776e+18, 9.223372036854776e+18, "
                                                     "9.223372036854776e+18]";
        QTest::newRow("big literal") << "99999999999999999999*x" << "" << std::vector<double>{1} << "[1e+20]";
        QTest::newRow("0**-1") << "0**(-1) + x" << "" << std::vector<double>{1} << "[inf]";
        QTest::newRow("pi() and e()") << "pi()*x + e()" << "" << std::vector<double>{0} << "[2.718281828459045]";
        // With an empty x, a text that uses x gives an empty sequence, one that does not gives its
        // single value, and a reduction fails because it has no element.
        QTest::newRow("empty sequence") << "a + b*x" << ab << std::vector<double>{} << "[]";
        QTest::newRow("empty, no x") << "a" << ab << std::vector<double>{} << "single 1.0";
        QTest::newRow("empty reduction") << "np.min(x)" << "" << std::vector<double>{}
                                         << "error: np.min() of an empty sequence";
        // Unbound names, undefined functions and wrong argument counts still raise in this mode.
        QTest::newRow("unbound") << "y + x" << "" << x123 << "error: name 'y' is not defined";
        QTest::newRow("undefined function") << "exp(x)" << "" << x123 << "error: undefined function 'exp'";
        QTest::newRow("argument count") << "np.sin(x, 1)" << "" << x123
                                        << "error: np.sin() takes exactly 1 argument (2 given)";
        QTest::newRow("sequence wins over binding") << "x + 0" << "x=100" << x123 << "[1.0, 2.0, 3.0]";
    }
    void each()
    {
        QFETCH(QString, text);
        QFETCH(QString, bindings);
        QFETCH(std::vector<double>, xs);
        QFETCH(QString, expected);
        QCOMPARE(eachResult(text, bindingsFrom(bindings), xs), expected);
    }

    // Across several blocks, the element-wise result is the value of the same
    // text computed for each element on its own (independent single-value
    // walk): exactly where only arithmetic, squares, square roots and absolute
    // values are involved; within the rounding of the vector functions (one
    // ulp per call, see test_vecmath) where other "np." functions or powers are.
    void eachMatchesSingle_data()
    {
        QTest::addColumn<QString>("text");
        // "exact" selects bit-for-bit agreement; otherwise a relative tolerance applies.
        QTest::addColumn<bool>("exact");
        QTest::newRow("exponential") << "a + b*np.exp(c*x)" << false;
        QTest::newRow("sine") << "a*np.sin(x**2) + b*x + c" << false;
        QTest::newRow("power") << "a * x**b" << false;
        QTest::newRow("log") << "a + b * np.log(x)" << false;
        QTest::newRow("mixed") << "np.pow(x, c) - a % x + np.cbrt(b*x) / (1 + np.absolute(np.tanh(x)))" << false;
        QTest::newRow("x on the right") << "c / (a - x) + 2**x" << false;
        QTest::newRow("arithmetic") << "(a - x) / (x + b) * c - x % a + x*x - -x" << true;
        QTest::newRow("squares and roots") << "x**2 * a + (c - x)**2 - np.sqrt(x) * np.absolute(b - x)" << true;
        QTest::newRow("signs and remainders") << "-np.absolute(x - a) % c + +x % -b" << true;
    }
    void eachMatchesSingle()
    {
        QFETCH(QString, text);
        QFETCH(bool, exact);
        std::vector<double> xs;
        // The 1300 values start at 0.01 and step by 0.0173, so x is positive throughout, which
        // keeps log, sqrt and a % x defined.
        for (int i = 0; i < 1300; ++i)
            xs.push_back(0.01 + i * 0.0173);
        const Bindings bindings{{"a", Number(1.5)}, {"b", Number(-0.75)}, {"c", Number(0.3)}};
        const ExpressionEvaluator evaluator(text.toStdString());
        const ElementwiseResult result = evaluator.evaluate_each(bindings, "x", xs);
        QVERIFY(result.is_sequence);
        QCOMPARE(result.values.size(), xs.size());
        Bindings one = bindings;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            // Each element is rebound as a plain real x and walked in single-value mode, giving
            // the per-element reference value.
            one["x"] = Number(xs[i]);
            const double expected = evaluator.evaluate(one).toDouble();
            const bool agrees = exact ? sameDouble(result.values[i], expected)
                                      : std::fabs(result.values[i] - expected) <= 1e-14 * std::max(1.0, std::fabs(expected));
            if (!agrees)
                QFAIL(qPrintable(QString("element %1: %2 vs %3").arg(i).arg(result.values[i], 0, 'g', 17).arg(expected, 0, 'g', 17)));
        }
    }

    // An element's value does not depend on the block it falls in, on the
    // length of the sequence or on its neighbours: bit for bit the value of
    // the element evaluated alone.
    void eachIndependentOfPosition_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("exponential") << "a + b*np.exp(c*x)";
        QTest::newRow("sine") << "a*np.sin(x**2) + b*x + c";
        QTest::newRow("every kind of step") << "np.pow(x, c) - a % x + np.cbrt(b*x) / (1 + np.absolute(np.tanh(x))) + "
                                               "2**x - np.log10(x)**a + np.sinh(x/10)";
    }
    void eachIndependentOfPosition()
    {
        QFETCH(QString, text);
        std::vector<double> xs;
        for (int i = 0; i < 1300; ++i)
            xs.push_back(0.01 + i * 0.0173);
        const Bindings bindings{{"a", Number(1.5)}, {"b", Number(-0.75)}, {"c", Number(0.3)}};
        const ExpressionEvaluator evaluator(text.toStdString());
        // The whole sequence is evaluated once, then each element alone through a one-element span
        // over xs[i], then three shorter prefixes.
        const std::vector<double> whole = evaluator.evaluate_each(bindings, "x", xs).values;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const auto alone = evaluator.evaluate_each(bindings, "x", std::span<const double>(&xs[i], 1));
            if (!sameDouble(alone.values.at(0), whole[i]))
                QFAIL(qPrintable(QString("element %1 alone: %2, in the sequence: %3").arg(i).arg(alone.values[0], 0, 'g', 17).arg(whole[i], 0, 'g', 17)));
        }
        // These prefix lengths end the sequence at different points, so the element values must
        // not depend on where the sequence stops.
        for (std::size_t n : {std::size_t{7}, std::size_t{513}, std::size_t{1299}}) {
            const auto prefix = evaluator.evaluate_each(bindings, "x", std::span<const double>(xs.data(), n));
            for (std::size_t i = 0; i < n; ++i)
                QVERIFY(sameDouble(prefix.values.at(i), whole[i]));
        }
    }

    // Long sequences are shared between threads: the values are bit for bit
    // the same for any number of threads, and the residuals of a fit are the
    // element-wise values minus y.
    void eachIndependentOfThreads()
    {
        // 100003 points give an odd length that cannot divide evenly among the thread counts
        // tried. The grid passes near x = 0, where np.log(np.absolute(x)) gives large negative
        // values, so sameDouble is used for comparison.
        std::vector<double> xs, ys;
        for (int i = 0; i < 100003; ++i) {
            xs.push_back(-4.0 + i * 1e-4);
            ys.push_back(std::cos(i * 1e-3));
        }
        const ModelFunction model({"x", "a", "b", "c"}, "a*np.sin(x**2) + b*np.exp(c*x) - np.log(np.absolute(x))");
        const std::vector<double> params{1.5, -0.75, 0.3};
        // The worker thread limit is global state. One thread gives the baseline, and every later
        // count must reproduce it exactly.
        fitcore::workers::setThreadLimit(1);
        const std::vector<double> alone = model.evaluate_each(xs, params).values;
        for (unsigned threads : {2u, 3u, 8u}) {
            fitcore::workers::setThreadLimit(threads);
            const std::vector<double> shared = model.evaluate_each(xs, params).values;
            std::vector<double> residuals(xs.size());
            // The residuals are written into the preallocated span and must equal each model value
            // minus the matching y, bit for bit.
            model.residuals(xs, params, ys, residuals);
            for (std::size_t i = 0; i < xs.size(); ++i) {
                if (!sameDouble(shared[i], alone[i]) || !sameDouble(residuals[i], alone[i] - ys[i]))
                    QFAIL(qPrintable(QString("%1 threads, element %2").arg(threads).arg(i)));
            }
        }
        // Sets the global limit to 0 so that later tests do not inherit the last count of 8.
        fitcore::workers::setThreadLimit(0);
        // A model that does not depend on x gives the same residual from its one value.
        const ModelFunction constant({"x", "a", "b", "c"}, "a + b");
        std::vector<double> residuals(xs.size());
        constant.residuals(xs, params, ys, residuals);
        // a + b = 1.5 + (-0.75) = 0.75, which is subtracted from every y.
        QCOMPARE(residuals[12345], 0.75 - ys[12345]);
        // A y span of 5 against 100003 x values must raise instead of reading past its end.
        QVERIFY_THROWS_EXCEPTION(ExpressionError, model.residuals(xs, params, std::span(ys).first(5), residuals));
    }

    // The two model texts of the speed goal against hand-written loops.
    void eachMatchesHandWritten()
    {
        std::vector<double> xs;
        for (int i = 0; i < 1500; ++i)
            xs.push_back(-3.0 + i * 0.0041);
        const double a = 1.5, b = -0.75, c = 0.3;
        const std::vector<double> params{a, b, c};
        const ModelFunction exponential({"x", "a", "b", "c"}, "a + b*np.exp(c*x)");
        const ModelFunction sine({"x", "a", "b", "c"}, "a*np.sin(x**2) + b*x + c");
        const auto e1 = exponential.evaluate_each(xs, params);
        const auto e2 = sine.evaluate_each(xs, params);
        for (std::size_t i = 0; i < xs.size(); ++i) {
            // The sine model's x**2 is checked against xs[i] * xs[i], and np.exp and np.sin
            // against std::exp and std::sin.
            QCOMPARE(e1.values[i], a + b * std::exp(c * xs[i]));
            QCOMPARE(e2.values[i], a * std::sin(xs[i] * xs[i]) + b * xs[i] + c);
        }
    }

    // A reduction over several blocks sees every element.
    void reductionAcrossBlocks()
    {
        // The minimum, -5 at index 1777, and the maximum, 9 at index 3, lie far apart, so both
        // must be found: -5 + 9 = 4.0.
        std::vector<double> xs(2000, 1.0);
        xs[1777] = -5.0;
        xs[3] = 9.0;
        const ExpressionEvaluator evaluator("np.min(x) + np.max(x)");
        const auto result = evaluator.evaluate_each({}, "x", xs);
        QVERIFY(!result.is_sequence);
        QCOMPARE(result.value, 4.0);
        // A NaN in the last element makes the combined reduction NaN, so NaN is not skipped.
        xs[1999] = std::nan("");
        QVERIFY(std::isnan(evaluator.evaluate_each({}, "x", xs).value));
    }

    void reusesOutput()
    {
        const ExpressionEvaluator evaluator("2*x");
        ElementwiseResult out;
        // The same output object is reused. Its values shrink from three to one, and the constant
        // evaluation then turns it into a single value, so it is_sequence is false.
        evaluator.evaluate_each({}, "x", std::vector<double>{1, 2, 3}, out);
        QCOMPARE(out.values, (std::vector<double>{2, 4, 6}));
        evaluator.evaluate_each({}, "x", std::vector<double>{5}, out);
        QCOMPARE(out.values, std::vector<double>{10});
        const ExpressionEvaluator constant("3.0");
        constant.evaluate_each({}, "x", std::vector<double>{5}, out);
        QVERIFY(!out.is_sequence);
        QCOMPARE(out.value, 3.0);
        // A non-sequence result answers at() with its one value for any index.
        QCOMPARE(out.at(7), 3.0);
    }

    void model()
    {
        // The first name is the sequence or argument, and the params vector supplies the remaining
        // names in order: a = 3 and b = 2.
        const ModelFunction model({"x", "a", "b"}, "a * x**b");
        QCOMPARE(model.parameter_names(), (std::vector<std::string>{"x", "a", "b"}));
        QCOMPARE(model.text(), std::string("a * x**b"));
        const std::vector<double> params{3, 2};
        // 3 * 2**2 = 12; the values are doubles, so the result is the real "12.0". Element-wise, x
        // = 1 and x = 2 give 3.0 and 12.0.
        QCOMPARE(model.evaluate(2, params).text(), std::string("12.0"));
        const auto each = model.evaluate_each(std::vector<double>{1, 2}, params);
        QVERIFY(each.is_sequence);
        QCOMPARE(each.values, (std::vector<double>{3.0, 12.0}));
        // The parameter count must match the names after the first exactly: one or three values
        // for two parameters both raise.
        QVERIFY_THROWS_EXCEPTION(ExpressionError, model.evaluate(2, std::vector<double>{3}));
        QVERIFY_THROWS_EXCEPTION(ExpressionError, model.evaluate_each(std::vector<double>{1}, std::vector<double>{3}));
        QVERIFY_THROWS_EXCEPTION(ExpressionError, model.evaluate(2, std::vector<double>{3, 2, 1}));
    }

    void modelOtherNames()
    {
        const ModelFunction model({"t", "k"}, "k*t + np.max(t)");
        // "t" is the argument and k = 3: 3*2 + np.max(2) = 8. Element-wise, max(t) = 2, giving
        // 3*1+2 = 5 and 3*2+2 = 8.
        QCOMPARE(model.evaluate(2, std::vector<double>{3}).toDouble(), 8.0);
        QCOMPARE(eachText(model.evaluate_each(std::vector<double>{1, 2}, std::vector<double>{3})),
                 QString("[5.0, 8.0]"));
        // A parameter that the text does not use is fine; a constant model gives one real.
        const ModelFunction constant({"x", "a", "b"}, "a");
        QCOMPARE(eachText(constant.evaluate_each(std::vector<double>{1, 2}, std::vector<double>{4, 5})),
                 QString("single 4.0"));
        // Only the first name is the sequence, even when a parameter shares no name with it.
        const ModelFunction onlyX({"x"}, "x*2");
        // With one name there are no parameters, so an empty vector is accepted.
        QCOMPARE(onlyX.evaluate(1.5, {}).text(), std::string("3.0"));
    }

    void modelFailures()
    {
        // Building fails on bad syntax, on an empty name list and on a repeated name.
        QVERIFY_THROWS_EXCEPTION(ExpressionError, ModelFunction({"x"}, "1 +"));
        QVERIFY_THROWS_EXCEPTION(ExpressionError, ModelFunction({}, "1"));
        QVERIFY_THROWS_EXCEPTION(ExpressionError, ModelFunction({"x", "a", "x"}, "a*x"));
        // Names and functions resolve at evaluation: these build and fail when used.
        const ModelFunction unknownName({"x", "a"}, "a*y");
        QVERIFY_THROWS_EXCEPTION(ExpressionError, unknownName.evaluate(1, std::vector<double>{1}));
        const ModelFunction unknownFunction({"x", "a"}, "a*sin(x)");
        QVERIFY_THROWS_EXCEPTION(ExpressionError,
                                 unknownFunction.evaluate_each(std::vector<double>{1}, std::vector<double>{1}));
        // Model values are reals: division by zero in a single evaluation raises
        // unless an "np." function produced the operand.
        const ModelFunction model({"x", "a"}, "a/x");
        // a/x at x = 0 raises in single evaluation but gives inf element-wise.
        QVERIFY_THROWS_EXCEPTION(ExpressionError, model.evaluate(0, std::vector<double>{1}));
        QCOMPARE(eachText(model.evaluate_each(std::vector<double>{0}, std::vector<double>{1})), QString("[inf]"));
    }

    // Deep nesting from a loaded file is refused instead of exhausting the stack.
    void nestingDepth_data()
    {
        QTest::addColumn<QString>("text");
        const int n = 100000;
        // Every shape is 100000 levels deep, and each must fail with the same nesting message
        // rather than overflow the stack.
        QTest::newRow("parentheses") << QString("(").repeated(n) + "1" + QString(")").repeated(n);
        QTest::newRow("signs") << QString("-").repeated(n) + "1";
        QTest::newRow("powers") << QString("2**").repeated(n) + "2";
        QTest::newRow("calls") << QString("np.exp(").repeated(n) + "1" + QString(")").repeated(n);
        // Unclosed parentheses report the nesting error, not "unexpected end", so depth is checked
        // before the end of the text is reached.
        QTest::newRow("unbalanced") << QString("(").repeated(n);
    }
    void nestingDepth()
    {
        QFETCH(QString, text);
        try {
            ExpressionEvaluator evaluator(text.toStdString());
            QFAIL("no error");
        } catch (const ExpressionError &error) {
            QCOMPARE(QString(error.what()), QString("expression is nested too deeply"));
        }
    }

    void moderateNestingWorks()
    {
        // Just below the cap.
        const std::string deep = QString("(").repeated(99).toStdString() + "1" + QString(")").repeated(99).toStdString();
        QCOMPARE(ExpressionEvaluator(deep).evaluate().text(), std::string("1"));
        const std::string calls =
            QString("np.absolute(").repeated(99).toStdString() + "-1" + QString(")").repeated(99).toStdString();
        QCOMPARE(ExpressionEvaluator(calls).evaluate().text(), std::string("1"));
        // A chain of 200 operands under ** still parses, and fails only at evaluation because the
        // right-grouped tower overflows int64.
        const std::string towers = QString("2**").repeated(199).toStdString() + "2";
        try {
            ExpressionEvaluator(towers).evaluate();
            QFAIL("no error");
        } catch (const ExpressionError &error) {
            QCOMPARE(QString(error.what()), QString("integer overflow"));
        }
        const int n = 60;
        const std::string text = QString("(").repeated(n).toStdString() + "1" + QString(")").repeated(n).toStdString();
        QCOMPARE(ExpressionEvaluator(text).evaluate().text(), std::string("1"));
        // 150 signs is an even count, so they cancel to 1.
        QCOMPARE(ExpressionEvaluator(QString("-").repeated(150).toStdString() + "1").evaluate().text(),
                 std::string("1"));
    }

    // Long flat texts are walked without recursion.
    void longFlatText()
    {
        const int n = 100000;
        // 100001 ones under + give 100001; flat chains must not recurse per operator.
        const std::string sum = QString("1+").repeated(n).toStdString() + "1";
        QCOMPARE(ExpressionEvaluator(sum).evaluate().text(), std::to_string(n + 1));
        // 100001 factors of x is an odd count, so 1 stays 1 and -1 stays -1.
        const std::string xs = QString("x*").repeated(n).toStdString() + "x";
        const auto result = ExpressionEvaluator(xs).evaluate_each({}, "x", std::vector<double>{1.0, -1.0});
        QCOMPARE(result.values, (std::vector<double>{1.0, -1.0}));

        Bindings bindings;
        std::string names = "0";
        for (int i = 0; i < 20000; ++i) {
            std::string name = "a";
            name += std::to_string(i);
            names += '+';
            names += name;
            bindings[name] = Number(i);
        }
        const ExpressionEvaluator many(names);
        QCOMPARE(many.names().size(), std::size_t{20000});
        // The 20000 distinct names a0..a19999 are bound to 0..19999, and their sum is 20000 *
        // 19999 / 2 = 199990000.
        QCOMPARE(many.evaluate(bindings).text(), std::to_string(20000LL * 19999 / 2));
    }

    void copiesShareNothingMutable()
    {
        ExpressionEvaluator first("a+1");
        // The copy is taken before the original is reassigned. It must still evaluate "a+1" to 2
        // with a = 1, while the reassigned one gives 10.
        const ExpressionEvaluator copy = first;
        first = ExpressionEvaluator("a*10");
        QCOMPARE(copy.evaluate({{"a", Number(1)}}).text(), std::string("2"));
        QCOMPARE(first.evaluate({{"a", Number(1)}}).text(), std::string("10"));
    }
};

// No application object is created. The moc output is included because the Q_OBJECT class is
// declared in this source file.
QTEST_APPLESS_MAIN(TestEvaluator)
#include "test_evaluator.moc"
