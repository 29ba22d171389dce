// Finding the numbers of a free text for the column paste-replace: a table of
// cases, a cross-check against Python's own regular expressions and float
// reading, and a bounded mutation run against a PCRE-based search.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/numberextract.h"

#include "fitcore/numtext.h"
#include "sheetgriditem/numparse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <cmath>

namespace {

// Checks the number search of a free text three ways, comparing results as texts made by
// fitcore::numberText, so 2.5 reads "2.5" and 1 reads "1.0". A fixed table of cases feeds
// CleverTableWidget::filter_string_to_float_list, while the random runs drive
// sheetgrid::extractNumbers. Random texts come from randomText, which joins entries of Pieces.
// They go as one JSON array to a Python process whose repr strings must match, or through byRegex,
// whose doubles must match exactly. After surrogate flips only looser rules hold: no NaN, no more
// numbers than digits, and every number reads back through parseNumber.
QStringList texts(const QList<double> &numbers)
{
    QStringList out;
    for (const double n : numbers)
        out << QString::fromStdString(fitcore::numberText(n));
    return out;
}

// The same search done by PCRE: works on valid UTF-16 only.
QList<double> byRegex(const QString &text)
{
    // An optional sign, then digits with an optional point and fraction, or a point followed by
    // digits, then an optional exponent that needs at least one digit. With Unicode properties on,
    // \d also takes digits of other scripts. "1.2.3" matches "1.2" and then ".3".
    static const QRegularExpression pattern(QStringLiteral(R"([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    QList<double> out;
    // globalMatch resumes after each match, so the matches never overlap and a sign or point is
    // used at most once.
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        out << parseNumber(it.next().captured()).value_or(-12345.0);
    return out;
}

// Every entry is valid UTF-16, the digit beyond the basic plane being a whole surrogate pair, so
// any join of entries stays valid. They mix ASCII digits, signs, points, separators, digits of
// other scripts, overflowing and underflowing exponents and an integer above 2^53.
const char16_t *const Pieces[] = {
    u"1", u"23", u"0", u"007", u".", u"-", u"+", u"e", u"E", u" ", u"\t", u"\n", u",", u";", u"_", u"x", u"inf",
    u"nan", u"１２", u"٣", u"߀", u"\U0001D7D9", u"1e999", u"1e-999", u"9007199254740993", u"€", u"é", u"中"};

// Draws `pieces` entries uniformly, with repeats allowed; a count of 0 gives an empty text.
QString randomText(QRandomGenerator &random, int pieces)
{
    QString text;
    for (int i = 0; i < pieces; ++i)
        text += QString::fromUtf16(Pieces[random.bounded(int(std::size(Pieces)))]);
    return text;
}

} // namespace

class TestNumberExtract : public QObject
{
    Q_OBJECT

private slots:
    void cases_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("numbers");
        // "-3e2" keeps both its sign and its exponent and gives -300.0, while the x splits nothing
        // off.
        QTest::newRow("blanks and lines") << "1 2.50\n-3e2 x 7" << QStringList{"1.0", "2.5", "-300.0", "7.0"};
        QTest::newRow("number texts") << "0.00001 1e16 007 -0 1e999"
                                      << QStringList{"1e-05", "1e+16", "7.0", "-0.0", "inf"};
        // Underflow reads as zero but keeps the sign, so -1e-999 gives -0.0.
        QTest::newRow("tiny") << "1e-999 -1e-999" << QStringList{"0.0", "-0.0"};
        QTest::newRow("leading point") << ".5 -.5 +.25" << QStringList{"0.5", "-0.5", "0.25"};
        QTest::newRow("point after digits") << "5. 5.e3" << QStringList{"5.0", "5000.0"};
        // "1..5" is read as "1." followed by ".5".
        QTest::newRow("two points") << "1.2.3 1..5" << QStringList{"1.2", "0.3", "1.0", "0.5"};
        QTest::newRow("lone points and signs") << ". - + .e5 -." << QStringList{"5.0"};
        // In "+-5" the + has no digit after it and is dropped, so the - binds to 5.
        QTest::newRow("sign right before digit") << "3-4 +-5 --6" << QStringList{"3.0", "-4.0", "-5.0", "-6.0"};
        // Each hyphen becomes a sign: "-01" gives -1.0.
        QTest::newRow("date") << "2024-01-05" << QStringList{"2024.0", "-1.0", "-5.0"};
        // "000" after the underscore is a number of its own and gives 0.0.
        QTest::newRow("comma and underscore split") << "1,234 1_000" << QStringList{"1.0", "234.0", "1.0", "0.0"};
        QTest::newRow("exponent without digits") << "1e 2E+ 3e-x" << QStringList{"1.0", "2.0", "3.0"};
        QTest::newRow("letters separate") << "a1b2.5c" << QStringList{"1.0", "2.5"};
        QTest::newRow("inf and nan give nothing") << "inf nan Infinity" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("full-width") << QString::fromUtf8("１２，３") << QStringList{"12.0", "3.0"};
        QTest::newRow("Arabic-Indic") << QString::fromUtf8("٣٤.٥") << QStringList{"34.5"};
        QTest::newRow("digit beyond the basic plane") << QString::fromUtf16(u"\U0001D7D9\U0001D7D8")
                                                      << QStringList{"10.0"};
        QTest::newRow("unpaired surrogate separates") << QString::fromUtf16(u"1") + QChar(0xD800) + "2"
                                                      << QStringList{"1.0", "2.0"};
        // 9007199254740993 has no exact double, so it reads as 9007199254740992, and
        // 123456789012345678 prints with 17 significant digits.
        QTest::newRow("shortest round trip") << "0.1 9007199254740993 123456789012345678"
                                             << QStringList{"0.1", "9007199254740992.0", "1.2345678901234568e+17"};
    }
    void cases()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, numbers);
        QCOMPARE(texts(CleverTableWidget::filter_string_to_float_list(text)), numbers);
    }

    // Python's re (\d is any decimal digit for str patterns) and float() are a
    // reader nobody here wrote; repr() is the shortest round-trip text.
    void agreesWithPython()
    {
        const QString python = QStringLiteral(KURVIX_PYTHON3);
        QRandomGenerator random(1616);
        QStringList inputs;
        // A fixed seed with 400 texts of 1 to 14 pieces keeps any failing text reproducible.
        for (int i = 0; i < 400; ++i)
            inputs << randomText(random, 1 + random.bounded(14));
        QProcess process;
        process.start(python, {QStringLiteral("-c"), QStringLiteral(R"(
import json, re, sys
pattern = re.compile(r'[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?')
texts = json.loads(sys.stdin.read())
print(json.dumps([[repr(float(m)) for m in pattern.findall(t)] for t in texts]))
)")});
        QVERIFY(process.waitForStarted());
        process.write(QJsonDocument(QJsonArray::fromStringList(inputs)).toJson(QJsonDocument::Compact));
        // Closing the write channel ends stdin, so sys.stdin.read() in Python returns.
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        const QJsonArray expected = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
        // One list per input is needed before the texts are paired by index.
        QCOMPARE(expected.size(), inputs.size());
        for (int i = 0; i < inputs.size(); ++i) {
            QStringList want;
            for (const auto &v : expected[i].toArray())
                want << v.toString();
            const QStringList got = texts(sheetgrid::extractNumbers(inputs[i]));
            // Reports the first text that differs, together with both readings.
            if (got != want)
                QFAIL(qPrintable(QStringLiteral("text \"%1\": got %2, Python %3")
                                     .arg(inputs[i], got.join(u' '), want.join(u' '))));
        }
    }

    // Mutations of valid texts (fixed seed, a few seconds at most): the search
    // agrees with PCRE. With unpaired surrogates mixed in, every number still
    // reads back, and no number comes out of a text without digits.
    void mutations()
    {
        QRandomGenerator random(20240516);
        for (int round = 0; round < 4000; ++round) {
            QString text = randomText(random, 1 + random.bounded(30));
            // Compared as doubles while the text is still valid UTF-16, before any flip.
            QCOMPARE(sheetgrid::extractNumbers(text), byRegex(text));

            const int flips = 1 + random.bounded(4);
            for (int f = 0; f < flips && !text.isEmpty(); ++f)
                text[random.bounded(text.size())] = QChar(char16_t(random.bounded(2) ? 0xD800 + random.bounded(0x800)
                                                                                      : random.bounded(0x80)));
            const QList<double> numbers = sheetgrid::extractNumbers(text);
            qsizetype digits = 0;
            for (const char32_t c : text.toUcs4())
                digits += QChar::category(c) == QChar::Number_DecimalDigit ? 1 : 0;
            // Every number needs at least one digit of its own, so the count of decimal digits
            // bounds the count of numbers.
            QVERIFY(numbers.size() <= digits);
            for (const double n : numbers) {
                QVERIFY(!std::isnan(n));
                // Round trip: the text of each number parses back to the same double.
                QCOMPARE(parseNumber(QString::fromStdString(fitcore::numberText(n))), std::optional<double>(n));
            }
        }
    }
};

QTEST_MAIN(TestNumberExtract)
#include "test_numberextract.moc"
