#include <QtTest>

#include <cmath>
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
        QTest::newRow("negative zero") << -0.0 << "-0.0";
        QTest::newRow("small fixed") << 0.0001 << "0.0001";
        QTest::newRow("below fixed") << 0.00001 << "1e-05";
        QTest::newRow("fraction") << 123.456 << "123.456";
        QTest::newRow("shortest") << 0.1 + 0.2 << "0.30000000000000004";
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

    void integerText()
    {
        QCOMPARE(numberText(std::int64_t{-42}), std::string("-42"));
        QCOMPARE(numberText(std::numeric_limits<std::int64_t>::min()), std::string("-9223372036854775808"));
    }

    void display_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("scientific");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tie down to even") << 0.125 << 2 << false << "0.12";
        QTest::newRow("tie up to even") << 0.375 << 2 << false << "0.38";
        QTest::newRow("exact double above tie") << 2.675 << 2 << false << "2.67"; // 2.67499999...
        QTest::newRow("no point") << 2.5 << 0 << false << "2";
        QTest::newRow("no point odd") << 3.5 << 0 << false << "4";
        QTest::newRow("padding") << 1.0 << 3 << false << "1.000";
        QTest::newRow("scientific") << 12345.678 << 2 << true << "1.23e+04";
        QTest::newRow("scientific small") << 0.00012 << 1 << true << "1.2e-04";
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
        QCOMPARE(fitcore::sequenceText(std::vector<std::int64_t>{2, 4, 6, 8, 10}), std::string("[2, 4, 6, 8, 10]"));
        QCOMPARE(fitcore::sequenceText(std::vector<double>{1.0, 0.5}), std::string("[1.0, 0.5]"));
        QCOMPARE(fitcore::sequenceText(std::vector<std::string>{"x", "a", "c"}), std::string("['x', 'a', 'c']"));
        QCOMPARE(fitcore::sequenceText(std::vector<double>{}), std::string("[]"));
        QCOMPARE(fitcore::pairText(4, 1), std::string("(4, 1)"));
    }
};

QTEST_APPLESS_MAIN(TestNumText)
#include "test_numtext.moc"
