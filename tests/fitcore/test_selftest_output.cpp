// Runs the engine's stand-alone self-test offscreen without waiting for its
// charts and compares what it prints with the expected lines: texts exactly,
// numbers within a small relative tolerance. The engine warnings on the error
// stream are compared the same way, in order.
#include <QtTest>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace {

// One piece of a line: a number with its parsed value, or the text between numbers; text also
// keeps a number's spelling for messages.
struct Token
{
    bool number = false;
    std::string text;
    double value = 0.0;
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A digit right after one of these characters belongs to a name and stays text, e.g. the 1 in
// "b1".
bool isNameChar(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Splits a line into numbers (optional sign, digits, fraction, exponent) and
// the texts between them. Digits inside names (b1, x**2's 2 is a number) and
// a point that ends a sentence stay text.
std::vector<Token> tokenize(const std::string &line)
{
    std::vector<Token> out;
    std::string text;
    std::size_t i = 0;
    while (i < line.size()) {
        std::size_t j = i;
        // A sign after a name is an operator, not part of a number: in "a-1" the '-' stays text
        // and 1 is read without a sign.
        const bool afterName = i > 0 && isNameChar(line[i - 1]);
        // A sign counts only when a digit follows at once, so in "x**2 - 4.2e-01" the spaced '-'
        // is text and the number is 4.2e-01.
        if (!afterName && (line[j] == '-' || line[j] == '+') && j + 1 < line.size() && isDigit(line[j + 1]))
            ++j;
        if (!afterName && j < line.size() && isDigit(line[j])) {
            while (j < line.size() && isDigit(line[j]))
                ++j;
            // A point joins the number only when a digit follows, so the final point of "y =
            // 0.35." stays text.
            if (j + 1 < line.size() && line[j] == '.' && isDigit(line[j + 1])) {
                ++j;
                while (j < line.size() && isDigit(line[j]))
                    ++j;
            }
            // An 'e' is an exponent only with at least one digit after its optional sign;
            // otherwise j stays at the 'e' and it goes to the text.
            if (j < line.size() && (line[j] == 'e' || line[j] == 'E')) {
                std::size_t k = j + 1;
                if (k < line.size() && (line[k] == '+' || line[k] == '-'))
                    ++k;
                if (k < line.size() && isDigit(line[k])) {
                    while (k < line.size() && isDigit(line[k]))
                        ++k;
                    j = k;
                }
            }
            // Text before the number is flushed first so the tokens keep the order of the line.
            if (!text.empty())
                out.push_back({false, std::exchange(text, {}), 0.0});
            Token t{true, line.substr(i, j - i), 0.0};
            // std::from_chars does not accept a leading '+', so it is skipped for parsing; the
            // token's text still holds it.
            const char *begin = t.text.data() + (t.text[0] == '+' ? 1 : 0);
            std::from_chars(begin, t.text.data() + t.text.size(), t.value);
            out.push_back(t);
            i = j;
            continue;
        }
        text += line[i++];
    }
    if (!text.empty())
        out.push_back({false, text, 0.0});
    return out;
}

// Empty when the lines agree, otherwise what differs.
std::string compareLine(const std::string &got, const std::string &want)
{
    const auto g = tokenize(got);
    const auto w = tokenize(want);
    // A different count of tokens means numbers and texts fall differently; a trailing blank, for
    // example, adds a text token.
    if (g.size() != w.size())
        return "different shape";
    for (std::size_t i = 0; i < g.size(); ++i) {
        if (g[i].number != w[i].number)
            return "number against text at '" + g[i].text + "'";
        // Texts must match exactly, whitespace included: "R-squared : " against "R-squared :  "
        // fails.
        if (!g[i].number && g[i].text != w[i].text)
            return "text '" + g[i].text + "' instead of '" + w[i].text + "'";
        if (g[i].number) {
            // Relative tolerance with a small absolute floor for expected zeros; for
            // 0.9978400119171756 it is about 1e-7, so 0.99784001191717 passes and 0.9978, off by
            // 4e-5, fails.
            const double tol = 1e-7 * std::abs(w[i].value) + 1e-12;
            if (!(std::abs(g[i].value - w[i].value) <= tol))
                return "number " + g[i].text + " instead of " + w[i].text;
        }
    }
    return {};
}

QStringList readLines(const QString &path)
{
    QFile file(path);
    // An unreadable file yields one line naming it, so the comparison fails and shows the path
    // rather than passing on nothing.
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<cannot read %1>").arg(path)};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // A final line break leaves an empty last element after split, which is not a line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void compareLines(const QStringList &got, const QStringList &want)
{
    // Pairs over the shorter list come first so the first differing line is reported, and QVERIFY2
    // returns from here at that failure; the count check after catches missing or extra lines.
    for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i) {
        const std::string why = compareLine(got[i].toStdString(), want[i].toStdString());
        QVERIFY2(why.empty(), qPrintable(QStringLiteral("line %1: %2\n  got:  %3\n  want: %4")
                                             .arg(i + 1)
                                             .arg(QString::fromStdString(why), got[i], want[i])));
    }
    QCOMPARE(got.size(), want.size());
}

} // namespace

class TestSelftestOutput : public QObject
{
    Q_OBJECT
private slots:
    void comparer_data()
    {
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("want");
        QTest::addColumn<bool>("same");
        QTest::newRow("number within tolerance") << "R-squared :  0.99784001191717" << "R-squared :  0.9978400119171756" << true;
        QTest::newRow("number off") << "R-squared :  0.9978" << "R-squared :  0.9978400119171756" << false;
        QTest::newRow("text off") << "R-squared : 0.9978400119171756" << "R-squared :  0.9978400119171756" << false;
        // The 2 in "x**2" is a number since '*' is no name character, and 4.2e-01 equals
        // 4.20000000e-01 within the tolerance.
        QTest::newRow("exponent") << "1.96428571e-02 * x**2 - 4.2e-01" << "1.96428571e-02 * x**2 - 4.20000000e-01" << true;
        QTest::newRow("sentence point") << "Solve x 2.985347 value for y = 0.35." << "Solve x 2.985347 value for y = 0.35." << true;
        QTest::newRow("names keep digits") << "b1 + a2" << "b2 + a2" << false;
        // The trailing blank is an extra text token, so the shapes differ.
        QTest::newRow("trailing blank") << "at given X = 3 " << "at given X = 3" << false;
    }
    void comparer()
    {
        QFETCH(QString, got);
        QFETCH(QString, want);
        QFETCH(bool, same);
        QCOMPARE(compareLine(got.toStdString(), want.toStdString()).empty(), same);
    }

    void selftestOutput()
    {
        // The self-test program is looked for next to this test's own executable.
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/fitcore_selftest");
        QVERIFY2(QFileInfo::exists(program), qPrintable(program));
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KURVIX_NO_WAIT"), QStringLiteral("1"));
        // Offscreen lets the charts be created without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // In sanitizer builds the windowing libraries' one-off allocations are not the engine's leaks.
        if (!env.contains(QStringLiteral("ASAN_OPTIONS")))
            env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        process.setProcessEnvironment(env);
        process.start(program, {});
        QVERIFY(process.waitForStarted());
        // Waits up to two minutes (120000 ms) for the self-test to end.
        QVERIFY(process.waitForFinished(120000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // Exit status and code are checked before any output, with the error stream as the failure
        // message.
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, qPrintable(err));

        QStringList out = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
        QVERIFY(!out.isEmpty() && out.last().isEmpty()); // every line ends with a line break
        // Drops the empty element that split leaves after the final line break checked just above.
        out.removeLast();
        // The expected files are read from the source tree, whose path KURVIX_SOURCE_DIR gives as
        // a string literal.
        const QString dataDir = QStringLiteral(KURVIX_SOURCE_DIR "/tests/fitcore/data/");
        compareLines(out, readLines(dataDir + QStringLiteral("selftest_stdout.txt")));
        // A failed check inside compareLines only returns from that helper, so the test stops here
        // instead of also comparing the warnings.
        if (QTest::currentTestFailed())
            return;

        QStringList warnings;
        for (const QString &line : err.split(QLatin1Char('\n'))) {
            // Only lines with these prefixes count as engine warnings; other error output is
            // ignored.
            if (line.startsWith(QLatin1String("UserWarning: ")) || line.startsWith(QLatin1String("DeprecationWarning: ")))
                warnings << line;
        }
        compareLines(warnings, readLines(dataDir + QStringLiteral("selftest_warnings.txt")));
    }
};

// A core application exists, which applicationDirPath and QProcess rely on, but no GUI
// application.
QTEST_GUILESS_MAIN(TestSelftestOutput)
#include "test_selftest_output.moc"
