// Result texts of every model built from given values, without a fit.

#include "widget/fitformulas.h"

#include <QTest>

#include <cmath>
#include <limits>

using fitformulas::FormulaTexts;
using fitformulas::NumberFormat;

// Registering NumberFormat with the meta-type system lets it serve as a QTest column type and be
// read by QFETCH.
Q_DECLARE_METATYPE(NumberFormat)

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// The aggregate order is {decimals, scientific}, the same order used when valueText is called.
NumberFormat fixedFmt(int decimals)
{
    return {decimals, false};
}

NumberFormat sciFmt(int decimals)
{
    return {decimals, true};
}

} // namespace

// Each _data slot supplies rows for the slot of the same name. The models' texts are built
// straight from given coefficients, with no fitting involved.
class TestFitFormulas : public QObject
{
    Q_OBJECT

private slots:
    void valueText_data();
    void valueText();
    void readValueText_data();
    void readValueText();

    void polynomial_data();
    void polynomial();
    void polynomialOutput();

    void power_data();
    void power();
    void logarithmic_data();
    void logarithmic();
    void exponential_data();
    void exponential();
    void exponentialOutput();
    void exponential2_data();
    void exponential2();

    void custom_data();
    void custom();
    void customOutput();
};

void TestFitFormulas::valueText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("scientific");
    QTest::addColumn<QString>("expected");

    QTest::newRow("r2 sci") << 0.987654321 << 6 << true << "9.876543e-01";
    QTest::newRow("r2 fixed") << 0.987654321 << 6 << false << "0.987654";
    QTest::newRow("123 sci 3") << 123.456789 << 3 << true << "1.235e+02";
    QTest::newRow("123 fixed 3") << 123.456789 << 3 << false << "123.457";
    QTest::newRow("tie to even") << 2.5 << 0 << false << "2";
    QTest::newRow("tie sci") << 2.5 << 0 << true << "2e+00";
    QTest::newRow("negative tie") << -1.5 << 0 << false << "-2";
    // 0.125 is 1.25e-01, and with no decimals the mantissa 1.25 rounds down to 1. This is not a
    // tie.
    QTest::newRow("eighth sci 0") << 0.125 << 0 << true << "1e-01";
    QTest::newRow("half to zero") << 0.5 << 0 << false << "0";
    // Negative zero keeps its minus sign in fixed form, and so does a negative value that rounds
    // to zero.
    QTest::newRow("negative zero") << -0.0 << 3 << false << "-0.000";
    QTest::newRow("tiny negative") << -0.000000001 << 6 << false << "-0.000000";
    QTest::newRow("inf") << kInf << 6 << true << "inf";
    QTest::newRow("-inf") << -kInf << 6 << false << "-inf";
    QTest::newRow("nan") << kNan << 6 << false << "nan";
    // A NaN with its sign bit set is still expected as plain nan with no sign.
    QTest::newRow("negative nan") << -kNan << 6 << true << "nan";
    // Fixed form writes every integer digit, with no switch to exponent form for large values.
    QTest::newRow("1e16 fixed") << 1e16 << 3 << false << "10000000000000000.000";
    QTest::newRow("1e100 sci") << 1e100 << 3 << true << "1.000e+100";
    QTest::newRow("123.4567") << 123.4567 << 6 << true << "1.234567e+02";
    QTest::newRow("123.4567 fixed") << 123.4567 << 6 << false << "123.456700";
    QTest::newRow("123.4567 0 sci") << 123.4567 << 0 << true << "1e+02";
    QTest::newRow("123.4567 0 fixed") << 123.4567 << 0 << false << "123";
}

void TestFitFormulas::valueText()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(bool, scientific);
    QFETCH(QString, expected);
    QCOMPARE(fitformulas::valueText(value, {decimals, scientific}), expected);
}

// Rows expect the whole text to be a number. NaN and infinity words are accepted, as are overflow
// to infinity and underflow to a signed zero. Empty text, words, trailing characters and doubled
// signs give no value.
void TestFitFormulas::readValueText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");

    QTest::newRow("fixed") << "0.960000" << true << 0.96;
    QTest::newRow("exponent") << "-3.220000e-01" << true << -0.322;
    QTest::newRow("zero") << "0.000000e+00" << true << 0.0;
    QTest::newRow("negative zero") << "-0.000" << true << -0.0;
    QTest::newRow("nan") << "nan" << true << kNan;
    QTest::newRow("inf") << "inf" << true << kInf;
    QTest::newRow("-inf") << "-inf" << true << -kInf;
    QTest::newRow("huge") << "1e999" << true << kInf;
    // Underflow keeps the sign, so the result is -0.0. The signbit check below catches this.
    QTest::newRow("tiny") << "-1e-999" << true << -0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("text") << "abc" << false << 0.0;
    QTest::newRow("trailing") << "1.5x" << false << 0.0;
    QTest::newRow("plus minus") << "+-1" << false << 0.0;
}

void TestFitFormulas::readValueText()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    const auto read = fitformulas::readValueText(text);
    QCOMPARE(read.has_value(), ok);
    if (!ok)
        return;
    // NaN never compares equal to itself, so it is checked with isnan instead of QCOMPARE.
    if (std::isnan(value)) {
        QVERIFY(std::isnan(*read));
        return;
    }
    QCOMPARE(*read, value);
    // QCOMPARE treats 0.0 and -0.0 as equal, so the sign bit is compared separately.
    QCOMPARE(std::signbit(*read), std::signbit(value));
}

// Rows expect terms listed from the constant up. The power 1 term is written as x, and the
// constant has no x. A negative term follows with a single space and its own minus instead of a
// plus. Python uses **, C uses pow, and PowerShell uses $y, $x and [math]::pow.
void TestFitFormulas::polynomial_data()
{
    QTest::addColumn<std::vector<double>>("coef"); // highest power first
    QTest::addColumn<double>("r2");
    QTest::addColumn<NumberFormat>("format");
    QTest::addColumn<QString>("r2Line");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("python");
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("powershell");

    QTest::newRow("worked example") << std::vector<double>{-0.322, 1.12, 0.125} << 0.96 << sciFmt(6)
                                    << "r2 = 9.600000e-01"
                                    << "y = 1.250000e-01 + 1.120000e+00 * x -3.220000e-01 * x^2"
                                    << "y = 1.250000e-01 + 1.120000e+00 * x -3.220000e-01 * x**2"
                                    << "y = 1.250000e-01 + 1.120000e+00 * x -3.220000e-01 * pow(x, 2)"
                                    << "$y = 1.250000e-01 + 1.120000e+00 * $x -3.220000e-01 * [math]::pow($x, 2)";
    // Read highest power first: x^3 has 1, x^2 has 0.004, x has 2.5, and the constant is 0. At two
    // decimals 0.004 prints as 0.00, so that term and the zero constant are left out.
    QTest::newRow("zero texts left out") << std::vector<double>{1, 0.004, 2.5, 0} << 1.0 << fixedFmt(2)
                                         << "r2 = 1.00"
                                         << "y = 2.50 * x + 1.00 * x^3"
                                         << "y = 2.50 * x + 1.00 * x**3"
                                         << "y = 2.50 * x + 1.00 * pow(x, 3)"
                                         << "$y = 2.50 * $x + 1.00 * [math]::pow($x, 3)";
    QTest::newRow("negative middle") << std::vector<double>{0.25, -2, 1.5} << 1.0 << fixedFmt(2) << "r2 = 1.00"
                                     << "y = 1.50 -2.00 * x + 0.25 * x^2"
                                     << "y = 1.50 -2.00 * x + 0.25 * x**2"
                                     << "y = 1.50 -2.00 * x + 0.25 * pow(x, 2)"
                                     << "$y = 1.50 -2.00 * $x + 0.25 * [math]::pow($x, 2)";
    QTest::newRow("negative first term") << std::vector<double>{-2, 0} << 1.0 << fixedFmt(2) << "r2 = 1.00"
                                         << "y = -2.00 * x"
                                         << "y = -2.00 * x"
                                         << "y = -2.00 * x"
                                         << "$y = -2.00 * $x";
    // Every coefficient is zero, including -0.0. All terms drop out, leaving only the y = prefix.
    QTest::newRow("all zero") << std::vector<double>{0, 0, -0.0} << 1.0 << sciFmt(6) << "r2 = 1.000000e+00"
                              << "y = "
                              << "y = "
                              << "y = "
                              << "$y = ";
    // The same 1e-8 is kept here because its exponent form is not zero, but dropped in the next
    // row, where six fixed decimals print it as zero.
    QTest::newRow("small stays in exponent form") << std::vector<double>{1e-8, 1} << 0.5 << sciFmt(6)
                                                  << "r2 = 5.000000e-01"
                                                  << "y = 1.000000e+00 + 1.000000e-08 * x"
                                                  << "y = 1.000000e+00 + 1.000000e-08 * x"
                                                  << "y = 1.000000e+00 + 1.000000e-08 * x"
                                                  << "$y = 1.000000e+00 + 1.000000e-08 * $x";
    QTest::newRow("small dropped in fixed form") << std::vector<double>{1e-8, 1} << 0.5 << fixedFmt(6)
                                                 << "r2 = 0.500000"
                                                 << "y = 1.000000"
                                                 << "y = 1.000000"
                                                 << "y = 1.000000"
                                                 << "$y = 1.000000";
    QTest::newRow("0 decimals sci r2") << std::vector<double>{1, 0} << 0.5 << sciFmt(0) << "r2 = 5e-01"
                                       << "y = 1e+00 * x"
                                       << "y = 1e+00 * x"
                                       << "y = 1e+00 * x"
                                       << "$y = 1e+00 * $x";
    QTest::newRow("0 decimals fixed r2") << std::vector<double>{3, 0} << 0.5 << fixedFmt(0) << "r2 = 0"
                                         << "y = 3 * x"
                                         << "y = 3 * x"
                                         << "y = 3 * x"
                                         << "$y = 3 * $x";
    // A NaN coefficient is not dropped as zero; it is printed as nan, and a NaN r2 is printed the
    // same way.
    QTest::newRow("nan stays") << std::vector<double>{kNan, 1} << kNan << fixedFmt(1) << "r2 = nan"
                               << "y = 1.0 + nan * x"
                               << "y = 1.0 + nan * x"
                               << "y = 1.0 + nan * x"
                               << "$y = 1.0 + nan * $x";
    // Eleven coefficients make degree 10. The front holds the x^10 coefficient and the back holds
    // the constant; all others are zero and drop out.
    std::vector<double> ten(11, 0.0);
    ten.front() = 1; // x^10
    ten.back() = 2;
    QTest::newRow("degree 10") << ten << 1.0 << fixedFmt(1) << "r2 = 1.0"
                               << "y = 2.0 + 1.0 * x^10"
                               << "y = 2.0 + 1.0 * x**10"
                               << "y = 2.0 + 1.0 * pow(x, 10)"
                               << "$y = 2.0 + 1.0 * [math]::pow($x, 10)";
}

// QTEST compares each field with the column of that name in the current row.
void TestFitFormulas::polynomial()
{
    QFETCH(std::vector<double>, coef);
    QFETCH(double, r2);
    QFETCH(NumberFormat, format);
    const FormulaTexts t = fitformulas::polynomialTexts(coef, r2, format);
    QTEST(t.r2Line, "r2Line");
    QTEST(t.formula, "formula");
    QTEST(t.python, "python");
    QTEST(t.c, "c");
    QTEST(t.powershell, "powershell");
}

// The output joins every section as a bracketed header line and then its text, each ending in a
// newline. The polynomial texts group Fortran with Python, matching Fortran's ** power operator.
void TestFitFormulas::polynomialOutput()
{
    const FormulaTexts t = fitformulas::polynomialTexts({-0.322, 1.12, 0.125}, 0.96, sciFmt(6));
    QCOMPARE(t.output, QStringLiteral("[R²]\nr2 = 9.600000e-01\n"
                                      "[Formula]\ny = 1.250000e-01 + 1.120000e+00 * x -3.220000e-01 * x^2\n"
                                      "[Python/Fortran]\ny = 1.250000e-01 + 1.120000e+00 * x -3.220000e-01 * x**2\n"
                                      "[C/C++]\ny = 1.250000e-01 + 1.120000e+00 * x -3.220000e-01 * pow(x, 2)\n"
                                      "[PowerShell]\n$y = 1.250000e-01 + 1.120000e+00 * $x -3.220000e-01 * "
                                      "[math]::pow($x, 2)\n"));
}

// Rows expect a * x^b with the exponent written straight after the power sign, even when it is
// negative, with no parentheses.
void TestFitFormulas::power_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<NumberFormat>("format");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("python");
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("powershell");

    QTest::newRow("worked example") << 2.0 << 0.5 << fixedFmt(3) << "y = 2.000 * x^0.500"
                                    << "y = 2.000 * x**0.500"
                                    << "y = 2.000 * pow(x, 0.500)"
                                    << "$y = 2.000 * [math]::pow($x, 0.500)";
    QTest::newRow("negative b, no tidying") << 2.0 << -0.5 << fixedFmt(3) << "y = 2.000 * x^-0.500"
                                            << "y = 2.000 * x**-0.500"
                                            << "y = 2.000 * pow(x, -0.500)"
                                            << "$y = 2.000 * [math]::pow($x, -0.500)";
    QTest::newRow("scientific") << 2.0 << 0.5 << sciFmt(2) << "y = 2.00e+00 * x^5.00e-01"
                                << "y = 2.00e+00 * x**5.00e-01"
                                << "y = 2.00e+00 * pow(x, 5.00e-01)"
                                << "$y = 2.00e+00 * [math]::pow($x, 5.00e-01)";
}

void TestFitFormulas::power()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(NumberFormat, format);
    // The expression text is passed in as the model's source form. r2 is fixed at 1.0, so only its
    // formatting is checked.
    const FormulaTexts t = fitformulas::powerTexts(QStringLiteral("a * x**b"), a, b, 1.0, format);
    QTEST(t.formula, "formula");
    QTEST(t.python, "python");
    QTEST(t.c, "c");
    QTEST(t.powershell, "powershell");
    QCOMPARE(t.r2Line, QStringLiteral("r2 = ") + fitformulas::valueText(1.0, format));
    // The power texts use the same headers as the polynomial ones, with Fortran grouped with
    // Python.
    QVERIFY(t.output.contains(QStringLiteral("\n[Python/Fortran]\n")));
    QVERIFY(t.output.contains(QStringLiteral("\n[C/C++]\n")));
}

// Rows expect ln in the formula, math.log in Python, log in C and [math]::log in PowerShell. A
// constant that prints as zero, even as -0.000000, is left out.
void TestFitFormulas::logarithmic_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<NumberFormat>("format");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("python");
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("powershell");

    QTest::newRow("worked example") << 1.5 << -2.25 << fixedFmt(2) << "y = 1.50 -2.25 * ln(x)"
                                    << "y = 1.50 -2.25 * math.log(x)"
                                    << "y = 1.50 -2.25 * log(x)"
                                    << "$y = 1.50 -2.25 * [math]::log($x)";
    QTest::newRow("a shown as zero") << 0.001 << -2.25 << fixedFmt(2) << "y = -2.25 * ln(x)"
                                     << "y = -2.25 * math.log(x)"
                                     << "y = -2.25 * log(x)"
                                     << "$y = -2.25 * [math]::log($x)";
    QTest::newRow("a shown as -0") << -1e-7 << 3.0 << fixedFmt(6) << "y = 3.000000 * ln(x)"
                                   << "y = 3.000000 * math.log(x)"
                                   << "y = 3.000000 * log(x)"
                                   << "$y = 3.000000 * [math]::log($x)";
    // In exponent form the constant is not judged by its printed text: 1e-12 is kept but 1e-13 is
    // dropped, although both print as non-zero.
    QTest::newRow("1e-12 stays") << 1e-12 << 3.0 << sciFmt(6) << "y = 1.000000e-12 + 3.000000e+00 * ln(x)"
                                 << "y = 1.000000e-12 + 3.000000e+00 * math.log(x)"
                                 << "y = 1.000000e-12 + 3.000000e+00 * log(x)"
                                 << "$y = 1.000000e-12 + 3.000000e+00 * [math]::log($x)";
    QTest::newRow("1e-13 dropped") << 1e-13 << 3.0 << sciFmt(6) << "y = 3.000000e+00 * ln(x)"
                                   << "y = 3.000000e+00 * math.log(x)"
                                   << "y = 3.000000e+00 * log(x)"
                                   << "$y = 3.000000e+00 * [math]::log($x)";
}

void TestFitFormulas::logarithmic()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(NumberFormat, format);
    const FormulaTexts t = fitformulas::logarithmicTexts(QStringLiteral("a + b * np.log(x)"), a, b, 1.0, format);
    QTEST(t.formula, "formula");
    QTEST(t.python, "python");
    QTEST(t.c, "c");
    QTEST(t.powershell, "powershell");
    // The logarithmic output groups Fortran with the C text, not with Python, and lists the
    // sections in this fixed order.
    QCOMPARE(t.output, QStringLiteral("[R²]\n") + t.r2Line + "\n[Formula]\n" + t.formula + "\n[Python]\n" + t.python
                           + "\n[C/C++/Fortran]\n" + t.c + "\n[PowerShell]\n" + t.powershell + "\n");
}

// The C text column is named cText because c is already the name of the model's third parameter
// column.
void TestFitFormulas::exponential_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("c");
    QTest::addColumn<double>("r2");
    QTest::addColumn<NumberFormat>("format");
    QTest::addColumn<QString>("r2Line");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("python");
    QTest::addColumn<QString>("cText");
    QTest::addColumn<QString>("powershell");

    QTest::newRow("worked example") << 1.5 << -2.25 << 0.3 << 0.998765 << sciFmt(6) << "r2 = 9.987650e-01"
                                    << "y = 1.500000e+00 -2.250000e+00 * e^(3.000000e-01 * x)"
                                    << "y = 1.500000e+00 -2.250000e+00 * math.exp(3.000000e-01 * x)"
                                    << "y = 1.500000e+00 -2.250000e+00 * exp(3.000000e-01 * x)"
                                    << "$y = 1.500000e+00 -2.250000e+00 * [math]::exp(3.000000e-01 * $x)";
    // With six fixed decimals, 2e-7 and -3e-7 both print as zero, so the constant is left out. In
    // exponent form (the row after next) it stays.
    QTest::newRow("a written as zero") << 2e-7 << 3.0 << -0.5 << 0.9912345 << fixedFmt(6) << "r2 = 0.991235"
                                       << "y = 3.000000 * e^(-0.500000 * x)"
                                       << "y = 3.000000 * math.exp(-0.500000 * x)"
                                       << "y = 3.000000 * exp(-0.500000 * x)"
                                       << "$y = 3.000000 * [math]::exp(-0.500000 * $x)";
    QTest::newRow("negative zero a dropped") << -3e-7 << 1.0 << 1.0 << 1.0 << fixedFmt(6) << "r2 = 1.000000"
                                             << "y = 1.000000 * e^(1.000000 * x)"
                                             << "y = 1.000000 * math.exp(1.000000 * x)"
                                             << "y = 1.000000 * exp(1.000000 * x)"
                                             << "$y = 1.000000 * [math]::exp(1.000000 * $x)";
    QTest::newRow("small a kept in exponent form")
        << -3e-7 << 1.0 << 1.0 << 1.0 << sciFmt(6) << "r2 = 1.000000e+00"
        << "y = -3.000000e-07 + 1.000000e+00 * e^(1.000000e+00 * x)"
        << "y = -3.000000e-07 + 1.000000e+00 * math.exp(1.000000e+00 * x)"
        << "y = -3.000000e-07 + 1.000000e+00 * exp(1.000000e+00 * x)"
        << "$y = -3.000000e-07 + 1.000000e+00 * [math]::exp(1.000000e+00 * $x)";
    // At zero decimals 0.5 rounds to 0 by ties-to-even and is dropped, while 1.5 rounds to 2 and
    // is kept.
    QTest::newRow("0 decimals half dropped") << 0.5 << 1.0 << 1.0 << 1.0 << fixedFmt(0) << "r2 = 1"
                                             << "y = 1 * e^(1 * x)"
                                             << "y = 1 * math.exp(1 * x)"
                                             << "y = 1 * exp(1 * x)"
                                             << "$y = 1 * [math]::exp(1 * $x)";
    QTest::newRow("0 decimals 1.5 kept") << 1.5 << 1.0 << -2.0 << 1.0 << fixedFmt(0) << "r2 = 1"
                                         << "y = 2 + 1 * e^(-2 * x)"
                                         << "y = 2 + 1 * math.exp(-2 * x)"
                                         << "y = 2 + 1 * exp(-2 * x)"
                                         << "$y = 2 + 1 * [math]::exp(-2 * $x)";
}

void TestFitFormulas::exponential()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, c);
    QFETCH(double, r2);
    QFETCH(NumberFormat, format);
    const FormulaTexts t =
        fitformulas::exponentialTexts(QStringLiteral("a + b * np.exp(c * x)"), a, b, c, r2, format);
    QTEST(t.r2Line, "r2Line");
    QTEST(t.formula, "formula");
    QTEST(t.python, "python");
    QTEST(t.c, "cText");
    QTEST(t.powershell, "powershell");
    // The PowerShell text puts $ before the variable x, and this checks that the x inside exp is
    // not changed.
    QVERIFY(!t.powershell.contains(QStringLiteral("e$xp")));
}

void TestFitFormulas::exponentialOutput()
{
    const FormulaTexts t =
        fitformulas::exponentialTexts(QStringLiteral("a + b * np.exp(c * x)"), 1.5, -2.25, 0.3, 0.998765, sciFmt(6));
    QCOMPARE(t.output, QStringLiteral("[R²]\nr2 = 9.987650e-01\n"
                                      "[Formula]\ny = 1.500000e+00 -2.250000e+00 * e^(3.000000e-01 * x)\n"
                                      "[Python]\ny = 1.500000e+00 -2.250000e+00 * math.exp(3.000000e-01 * x)\n"
                                      "[C/C++/Fortran]\ny = 1.500000e+00 -2.250000e+00 * exp(3.000000e-01 * x)\n"
                                      "[PowerShell]\n$y = 1.500000e+00 -2.250000e+00 * [math]::exp(3.000000e-01 * "
                                      "$x)\n"));
}

// The two-parameter model takes no expression and writes a * e^(b * x). Its r2 is fixed at
// 0.97531, which prints as 0.975, 9.753e-01 or 0.975310 depending on the format.
void TestFitFormulas::exponential2_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<NumberFormat>("format");
    QTest::addColumn<QString>("r2Line");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("python");
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("powershell");

    QTest::newRow("worked example") << 2.0 << -0.35 << fixedFmt(3) << "r2 = 0.975"
                                    << "y = 2.000 * e^(-0.350 * x)"
                                    << "y = 2.000 * math.exp(-0.350 * x)"
                                    << "y = 2.000 * exp(-0.350 * x)"
                                    << "$y = 2.000 * [math]::exp(-0.350 * $x)";
    QTest::newRow("worked example sci") << 2.0 << -0.35 << sciFmt(3) << "r2 = 9.753e-01"
                                        << "y = 2.000e+00 * e^(-3.500e-01 * x)"
                                        << "y = 2.000e+00 * math.exp(-3.500e-01 * x)"
                                        << "y = 2.000e+00 * exp(-3.500e-01 * x)"
                                        << "$y = 2.000e+00 * [math]::exp(-3.500e-01 * $x)";
    // Here the only factor a is kept even when it prints as zero, unlike the constant terms of the
    // other models.
    QTest::newRow("zero a stays") << 1e-9 << -0.35 << fixedFmt(6) << "r2 = 0.975310"
                                  << "y = 0.000000 * e^(-0.350000 * x)"
                                  << "y = 0.000000 * math.exp(-0.350000 * x)"
                                  << "y = 0.000000 * exp(-0.350000 * x)"
                                  << "$y = 0.000000 * [math]::exp(-0.350000 * $x)";
    QTest::newRow("fixed small a") << 0.00001 << 1.0 << fixedFmt(6) << "r2 = 0.975310"
                                   << "y = 0.000010 * e^(1.000000 * x)"
                                   << "y = 0.000010 * math.exp(1.000000 * x)"
                                   << "y = 0.000010 * exp(1.000000 * x)"
                                   << "$y = 0.000010 * [math]::exp(1.000000 * $x)";
}

void TestFitFormulas::exponential2()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(NumberFormat, format);
    const FormulaTexts t = fitformulas::exponential2Texts(a, b, 0.97531, format);
    QTEST(t.r2Line, "r2Line");
    QTEST(t.formula, "formula");
    QTEST(t.python, "python");
    QTEST(t.c, "c");
    QTEST(t.powershell, "powershell");
}

void TestFitFormulas::custom_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<std::vector<double>>("values");
    QTest::addColumn<NumberFormat>("format");
    QTest::addColumn<QString>("formula");

    QTest::newRow("worked example") << "a*exp(b*x) + c" << QStringList{"a", "b", "c"}
                                    << std::vector<double>{2.0, -0.5, -1.25} << fixedFmt(3)
                                    << "y = 2.000*exp(-0.500*x) -1.250";
    QTest::newRow("worked example sci") << "a*exp(b*x) + c" << QStringList{"a", "b", "c"}
                                        << std::vector<double>{2.0, -0.5, -1.25} << sciFmt(2)
                                        << "y = 2.00e+00*exp(-5.00e-01*x) -1.25e+00";
    // The a inside tan is part of a longer identifier and stays; - c with c = -2 becomes +2.00.
    QTest::newRow("tan keeps its a") << "a*tan(x) - c" << QStringList{"a", "c"} << std::vector<double>{1.5, -2}
                                     << fixedFmt(2) << "y = 1.50*tan(x) +2.00";
    // A leading minus merges with the negative value, leaving y =2.000 with no space before the
    // number.
    QTest::newRow("leading minus") << "-a*x" << QStringList{"a"} << std::vector<double>{-2} << fixedFmt(3)
                                   << "y =2.000*x";
    // Values inserted in exponent form contain an e, but they are not searched again for the
    // parameter named e.
    QTest::newRow("parameter e, scientific") << "a*x + e" << QStringList{"a", "e"}
                                             << std::vector<double>{1.5, 2.0} << sciFmt(2)
                                             << "y = 1.50e+00*x + 2.00e+00";
    QTest::newRow("a and a1") << "a + a1*x" << QStringList{"a", "a1"} << std::vector<double>{1, 2} << fixedFmt(1)
                              << "y = 1.0 + 2.0*x";
    QTest::newRow("pi and cos untouched") << "c*cos(p*x) + pi()" << QStringList{"c", "p"}
                                          << std::vector<double>{3, 4} << fixedFmt(0) << "y = 3*cos(4*x) + pi()";
    // The e inside the number 1e5 is part of a literal and is not replaced.
    QTest::newRow("exponent in the text") << "a*x + 1e5*e" << QStringList{"a", "e"}
                                          << std::vector<double>{1, 2} << fixedFmt(0) << "y = 1*x + 1e5*2";
    // A negative value used as a base before ^ or ** is wrapped in parentheses; a negative
    // exponent is not.
    QTest::newRow("negative base in parentheses") << "a^2 + b*x" << QStringList{"a", "b"}
                                                  << std::vector<double>{-2, 1} << fixedFmt(3)
                                                  << "y = (-2.000)^2 + 1.000*x";
    QTest::newRow("negative base with **") << "b*x + a ** 2" << QStringList{"a", "b"}
                                           << std::vector<double>{-2, 1} << fixedFmt(1)
                                           << "y = 1.0*x + (-2.0) ** 2";
    QTest::newRow("negative exponent untouched") << "x^a" << QStringList{"a"} << std::vector<double>{-2}
                                                 << fixedFmt(1) << "y = x^-2.0";
    QTest::newRow("positive base plain") << "a^x" << QStringList{"a"} << std::vector<double>{2} << fixedFmt(1)
                                         << "y = 2.0^x";
    // The name ax matches aX in the expression, so names are matched without regard to case, while
    // the lone X is left alone.
    QTest::newRow("capital X in a name") << "aX*X + b" << QStringList{"ax", "b"} << std::vector<double>{3, 4}
                                         << fixedFmt(1) << "y = 3.0*X + 4.0";
    // The nan text inserted for a is not later taken as the parameter named nan.
    QTest::newRow("value nan not searched again") << "a + nan*x" << QStringList{"a", "nan"}
                                                  << std::vector<double>{kNan, 1} << fixedFmt(1)
                                                  << "y = nan + 1.0*x";
    // é counts as an identifier character, so the a in aé is not replaced.
    QTest::newRow("unicode neighbour") << "aé + a*x" << QStringList{"a"} << std::vector<double>{5} << fixedFmt(0)
                                       << "y = aé + 5*x";
}

void TestFitFormulas::custom()
{
    QFETCH(QString, expression);
    QFETCH(QStringList, names);
    QFETCH(std::vector<double>, values);
    QFETCH(NumberFormat, format);
    // r2 is fixed at 0.5 and only the formula text is compared.
    const FormulaTexts t = fitformulas::customTexts(expression, names, values, 0.5, format);
    QTEST(t.formula, "formula");
}

// The custom model's output holds only the R² and Formula sections, and the three language texts
// stay empty. r2 0.99876543 at three decimals prints as 0.999.
void TestFitFormulas::customOutput()
{
    const FormulaTexts t = fitformulas::customTexts(QStringLiteral("a*exp(b*x) + c"), {"a", "b", "c"},
                                                    {2.0, -0.5, -1.25}, 0.99876543, fixedFmt(3));
    QCOMPARE(t.output, QStringLiteral("[R²]\nr2 = 0.999\n[Formula]\ny = 2.000*exp(-0.500*x) -1.250\n"));
    QVERIFY(t.python.isEmpty());
    QVERIFY(t.c.isEmpty());
    QVERIFY(t.powershell.isEmpty());
}

QTEST_APPLESS_MAIN(TestFitFormulas)
#include "test_fitformulas.moc"
