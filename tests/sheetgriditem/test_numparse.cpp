/*
 * Checks parseNumber and isNumber against texts that should read as finite values, signed
 * infinities, signed zeros, NaN, or nothing at all. parse_data fills one table, and its kind
 * column tells parse which check to run. isNumber must agree with whether the kind is None. Value
 * rows compare both the number and its sign bit. Separate functions check the sign of zero after
 * underflow and exact rounding against the compiler's reading of the same literals.
 */
#include <QtTest>

#include <cmath>
#include <limits>

#include "sheetgriditem/numparse.h"

// How a text reads: not a number, a finite value, or a special value.
enum class Kind { None, Value, Nan };
// Registers Kind with the meta-type system, which addColumn<Kind> and QFETCH need for a column of
// this type.
Q_DECLARE_METATYPE(Kind)

class TestNumParse : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<double>("expected");
        const double inf = std::numeric_limits<double>::infinity();
        // Each helper adds one row; None rows carry an expected value of 0.0 that parse never
        // reads.
        auto value = [](const char *name, const QString &text, double v) {
            QTest::newRow(name) << text << Kind::Value << v;
        };
        auto none = [](const char *name, const QString &text) {
            QTest::newRow(name) << text << Kind::None << 0.0;
        };

        value("integer", "3", 3.0);
        value("blanks around", "  3  ", 3.0);
        value("tabs and newlines", "\t3\r\n", 3.0);
        // No-break, ideographic and em spaces and the paragraph separator all count as white space
        // around the number.
        value("unicode spaces", QString::fromUtf8("\u00a0\u30003\u2003\u2029"), 3.0);
        value("plus sign", "+3", 3.0);
        value("minus sign", "-3.5", -3.5);
        value("trailing point", "5.", 5.0);
        value("leading point", ".5", 0.5);
        value("exponent", "1e5", 1e5);
        value("capital exponent with sign", "1.5E-3", 1.5e-3);
        value("exponent plus", "2e+2", 200.0);
        value("point then exponent", "5.e3", 5000.0);
        // A single underscore between two digits is dropped, so "2_5" is 25; the None rows further
        // down reject it at an edge, doubled, or next to '.' or 'e'.
        value("underscore", "2_5", 25.0);
        value("underscores in all parts", "1_000.2_5e1_0", 1000.25e10);
        value("leading zeros", "007", 7.0);
        // Decimal digits from other scripts are read by their value, here full-width 1, 2 and 5,
        // giving 12.5.
        value("full-width digits", QString::fromUtf8("\uff11\uff12.\uff15"), 12.5);
        value("arabic-indic digits", QString::fromUtf8("\u0663.\u0665"), 3.5);
        // Each digit here is a surrogate pair in QString, and the pair still reads as one digit,
        // giving 12.
        value("digits outside the basic plane", QString::fromUtf8("\U0001D7CF\U0001D7D0"), 12.0);
        value("full-width digits in exponent", QString::fromUtf8("1e\uff12"), 100.0);
        value("inf", "inf", inf);
        value("Infinity any case", "-InFiNiTy", -inf);
        value("INF with blanks", " +INF ", inf);
        value("overflow", "1e999", inf);
        value("negative overflow", "-1e999", -inf);
        // A 1 followed by 400 zeros is 1e400, past the double range, so it gives infinity instead
        // of failing.
        value("long mantissa overflow", "1" + QString(400, u'0'), inf);
        // An exponent too large for any integer type still gives infinity, with no wraparound.
        value("huge exponent", "1e99999999999999999999", inf);
        value("underflow", "1e-999", 0.0);
        value("fraction underflow", "0." + QString(400, u'0') + "1", 0.0);
        // A huge negative exponent rounds the value to 0 rather than failing.
        value("huge negative exponent", "123.4e-99999999999999999999", 0.0);
        value("zero with huge exponent", "0e99999999999", 0.0);
        // 5e-324 is the smallest subnormal double and must come out exactly, not as zero.
        value("subnormal", "5e-324", 5e-324);
        value("largest", "1.7976931348623157e308", std::numeric_limits<double>::max());
        // NaN never compares equal to itself, so parse checks these rows only with isnan.
        QTest::newRow("nan") << QString("nan") << Kind::Nan << 0.0;
        QTest::newRow("NaN signed") << QString("-NaN") << Kind::Nan << 0.0;

        none("empty", "");
        none("blank", " ");
        // White space alone is no number, even when none of it is ASCII.
        none("only white space", QString::fromUtf8("\t\u3000\n"));
        none("lone point", ".");
        none("lone sign", "-");
        none("sign then blank", "- 3");
        none("two signs", "--3");
        none("inner blank", "1 2");
        none("letters", "abc");
        // Only decimal digits with '.' as the point are accepted: hex prefixes and a decimal comma
        // fail.
        none("hexadecimal", "0x10");
        none("decimal comma", "1,5");
        none("exponent without digits", "1e");
        none("exponent sign without digits", "1e+");
        none("exponent alone", "e5");
        none("point in exponent", "1e2.5");
        none("leading underscore", "_1");
        none("trailing underscore", "1_");
        none("doubled underscore", "1__0");
        none("underscore before point", "1_.5");
        none("underscore after point", "1._5");
        none("underscore after e", "1e_5");
        none("underscore before e", "1_e5");
        none("two points", "1.2.3");
        none("infinit", "infinit");
        none("nan with digits", "nan1");
        // Only digits may come from other scripts: full-width letters, a full-width e and the
        // minus sign U+2212 are all rejected.
        none("full-width letters", QString::fromUtf8("\uff49\uff4e\uff46"));
        none("full-width e", QString::fromUtf8("1\uff455"));
        none("unicode minus", QString::fromUtf8("\u22123"));
        // A superscript two is not a decimal digit.
        none("superscript digit", QString::fromUtf8("\u00b2"));
        none("formula", "=1+2");
        none("error text", "#ERR: A1 is empty");
        // A high surrogate with no low half after it makes the whole text fail.
        none("lone surrogate", QString(QChar(0xD835)) + "1");
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(Kind, kind);
        QFETCH(double, expected);
        const std::optional<double> got = parseNumber(text);
        QCOMPARE(isNumber(text), kind != Kind::None);
        switch (kind) {
        case Kind::None:
            QVERIFY(!got);
            break;
        case Kind::Nan:
            QVERIFY(got);
            QVERIFY(std::isnan(*got));
            break;
        case Kind::Value:
            QVERIFY(got);
            QCOMPARE(*got, expected);
            // Equality alone does not tell -0.0 from 0.0, so the sign bits are compared as well.
            QCOMPARE(std::signbit(*got), std::signbit(expected));
            break;
        }
    }

    // The sign survives rounding to zero, as it does for -0.0 itself.
    void negativeZero()
    {
        // -1e-999 underflows, and the result is -0.0, not +0.0.
        QVERIFY(std::signbit(parseNumber(u"-1e-999").value()));
        QVERIFY(std::signbit(parseNumber(u"-0.0").value()));
        QVERIFY(!std::signbit(parseNumber(u"0.0").value()));
    }

    // Parsing is exact: the compiler's reading of the same literals is the reference.
    void exactDoubles()
    {
        // 0.1 has no exact binary form, so the result must round to the same nearest double as the
        // literal.
        QCOMPARE(parseNumber(u"0.1").value(), 0.1);
        QCOMPARE(parseNumber(u"0.30000000000000004").value(), 0.30000000000000004);
        QCOMPARE(parseNumber(u"2.675").value(), 2.675);
        QCOMPARE(parseNumber(u"123456789.12345679").value(), 123456789.12345679);
        QCOMPARE(parseNumber(u"4.9406564584124654e-324").value(), 4.9406564584124654e-324);
        // 9007199254740993 is 2^53 + 1, halfway between the doubles 2^53 and 2^53 + 2; the tie
        // goes to the even mantissa, 2^53.
        QCOMPARE(parseNumber(u"9007199254740993").value(), 9007199254740992.0); // ties to even
    }
};

QTEST_APPLESS_MAIN(TestNumParse)
#include "test_numparse.moc"
