/*
 * Checks the text forms of numbers from fitcore: numberText for doubles and 64-bit integers,
 * displayText with a set count of decimals in fixed or scientific notation, and the list and pair
 * forms built on them. The double form is held to a table of chosen cases and to a reference built
 * from std::to_chars over hundreds of thousands of generated values. The buffer variant
 * numberChars must give the same text as numberText.
 */
#include <QtTest>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>
#include <limits>

#include "fitcore/numtext.h"

using fitcore::displayText;
using fitcore::numberText;

class TestNumText : public QObject
{
    Q_OBJECT
private slots:
    void realText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("integral") << 3.0 << "3.0";
        QTest::newRow("zero") << 0.0 << "0.0";
        // Negative zero keeps its sign, while the nan rows below expect "nan" whatever the sign
        // bit.
        QTest::newRow("negative zero") << -0.0 << "-0.0";
        QTest::newRow("small fixed") << 0.0001 << "0.0001";
        // 1e-05 has decimal exponent -5, below the fixed range, so it takes the exponent form with
        // at least two exponent digits.
        QTest::newRow("below fixed") << 0.00001 << "1e-05";
        QTest::newRow("fraction") << 123.456 << "123.456";
        // The shortest text that reads back as the same double, not a rounded form: 0.1 + 0.2 is
        // not the double nearest 0.3.
        QTest::newRow("shortest") << 0.1 + 0.2 << "0.30000000000000004";
        // 1e15 (exponent 15) is the largest power of ten still in fixed form; 1e16 on the next row
        // is the first in exponent form.
        QTest::newRow("largest fixed") << 1e15 << "1000000000000000.0";
        QTest::newRow("first exponent") << 1e16 << "1e+16";
        QTest::newRow("mantissa") << 1.5e16 << "1.5e+16";
        QTest::newRow("three exp digits") << 1e100 << "1e+100";
        QTest::newRow("negative") << -2.5 << "-2.5";
        QTest::newRow("inf") << inf << "inf";
        QTest::newRow("-inf") << -inf << "-inf";
        QTest::newRow("nan") << std::nan("") << "nan";
        QTest::newRow("-nan") << -std::nan("") << "nan";
    }
    void realText()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(numberText(value)), expected);
    }

    // The fixed form is the standard library's own fixed conversion (with
    // ".0" when it has no point) for doubles across the fixed range, spread
    // over every binade, at the range's edges and around 2^53; the buffer
    // form gives the same text.
    void fixedFormMatchesTheLibrary()
    {
        auto reference = [](double value) {
            char sci[64];
            const auto end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
            const std::string text(sci, end);
            // The scientific text has the decimal exponent after 'e', e.g. "1.5e+16" gives 16, and
            // that exponent decides between the two forms.
            const int exponent = std::stoi(text.substr(text.find('e') + 1));
            // Exponents -4 to 15 are the fixed range, matching the table above: 0.0001 is fixed,
            // 1e-05 is not.
            if (exponent < -4 || exponent > 15)
                return text;
            char fixed[400];
            std::string out(fixed, std::to_chars(fixed, fixed + sizeof fixed, value, std::chars_format::fixed).ptr);
            // to_chars in fixed form prints integral values without a point, e.g. "3", so ".0" is
            // added to match numberText's "3.0".
            if (out.find('.') == std::string::npos)
                out += ".0";
            return out;
        };
        std::vector<double> values{1e-4, 9.999999999999999e-05, 1e15, 9.999999999999999e15, 1e16,
                                   9007199254740992.0, 9007199254740994.0, 9007199254740993.0, 4503599627370497.5,
                                   0.1, 0.2, 0.30000000000000004, 123456789012345.67, 5e-324, 1.7976931348623157e308};
        // A xorshift generator with a fixed seed, so every run tests the same values and a failure
        // repeats.
        std::uint64_t state = 0x9E3779B97F4A7C15u;
        auto next = [&state] {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            return state;
        };
        for (int i = 0; i < 200000; ++i) {
            // Exponents of 2 from -20 to 60 cover the fixed range and beyond its ends.
            const std::uint64_t bits = next();
            // (bits >> 52) % 81 is 0 to 80, so the biased exponent spans 1003 to 1083, that is
            // 2^-20 to 2^60; e.g. 19 gives 1022, values in [0.5, 1).
            const std::uint64_t exponent = 1023 - 20 + (bits >> 52) % 81;
            values.push_back(std::bit_cast<double>((bits & 0x800FFFFFFFFFFFFFu) | (exponent << 52)));
            // Integers below 1e8 divided by 10^0 to 10^11 give values with few decimal digits,
            // such as 0.125, where the shortest output matters most.
            values.push_back(double(next() % 100000000) / std::pow(10.0, double(next() % 12)));
        }
        for (const double value : values) {
            char buffer[fitcore::kNumberCharsMax];
            const std::string text = numberText(value);
            // numberChars writes into a buffer of kNumberCharsMax chars and must give exactly the
            // text numberText returns.
            QCOMPARE(std::string(buffer, fitcore::numberChars(value, buffer)), text);
            if (text != reference(value))
                QFAIL(qPrintable(QString::fromStdString(text + " != " + reference(value))));
        }
    }

    void integerText()
    {
        QCOMPARE(numberText(std::int64_t{-42}), std::string("-42"));
        // The smallest int64 has no positive counterpart, so it is the case where printing through
        // negation would overflow.
        QCOMPARE(numberText(std::numeric_limits<std::int64_t>::min()), std::string("-9223372036854775808"));
    }

    void display_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("scientific");
        QTest::addColumn<QString>("expected");
        // 0.125 and 0.375 are exact doubles at a tie, so these rows show rounding half to even:
        // 0.12 and 0.38.
        QTest::newRow("tie down to even") << 0.125 << 2 << false << "0.12";
        QTest::newRow("tie up to even") << 0.375 << 2 << false << "0.38";
        QTest::newRow("exact double above tie") << 2.675 << 2 << false << "2.67"; // 2.67499999...
        QTest::newRow("no point") << 2.5 << 0 << false << "2";
        QTest::newRow("no point odd") << 3.5 << 0 << false << "4";
        QTest::newRow("padding") << 1.0 << 3 << false << "1.000";
        QTest::newRow("scientific") << 12345.678 << 2 << true << "1.23e+04";
        QTest::newRow("scientific small") << 0.00012 << 1 << true << "1.2e-04";
        // 150 is exactly 1.5e+02, a tie that rounds to the even 2.
        QTest::newRow("scientific zero decimals") << 150.0 << 0 << true << "2e+02";
        QTest::newRow("negative zero") << -0.0 << 2 << false << "-0.00";
        QTest::newRow("inf") << std::numeric_limits<double>::infinity() << 2 << false << "inf";
        QTest::newRow("nan") << -std::nan("") << 2 << true << "nan";
    }
    void display()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(bool, scientific);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(displayText(value, decimals, scientific)), expected);
    }

    void sequences()
    {
        // Integers print plainly, doubles in the numberText form with ".0", strings in single
        // quotes, and an empty vector as "[]".
        QCOMPARE(fitcore::sequenceText(std::vector<std::int64_t>{2, 4, 6, 8, 10}), std::string("[2, 4, 6, 8, 10]"));
        QCOMPARE(fitcore::sequenceText(std::vector<double>{1.0, 0.5}), std::string("[1.0, 0.5]"));
        QCOMPARE(fitcore::sequenceText(std::vector<std::string>{"x", "a", "c"}), std::string("['x', 'a', 'c']"));
        QCOMPARE(fitcore::sequenceText(std::vector<double>{}), std::string("[]"));
        QCOMPARE(fitcore::pairText(4, 1), std::string("(4, 1)"));
    }
};

// No QApplication is made, since these tests need neither events nor widgets.
QTEST_APPLESS_MAIN(TestNumText)
#include "test_numtext.moc"
