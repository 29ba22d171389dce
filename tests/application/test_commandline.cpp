// The command line as a table of argument lists.
#include "application/commandline.h"

#include <QTest>

using kurvixapp::CommandLine;
using Outcome = CommandLine::Outcome;

// Registers std::optional<QString> for the data column, so that an unset locale (none) can be told
// apart from an empty one (value("")).
Q_DECLARE_METATYPE(std::optional<QString>)

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void texts();
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The outcome is stored as a plain int, and parse() converts the result's enum with int()
    // before comparing.
    QTest::addColumn<int>("outcome");
    QTest::addColumn<std::optional<QString>>("locale");
    const std::optional<QString> none;
    const auto run = int(Outcome::Run);
    const auto help = int(Outcome::Help);
    const auto error = int(Outcome::Error);
    auto value = [](const char *text) { return std::optional<QString>(QString::fromUtf8(text)); };

    QTest::newRow("nothing") << QStringList{} << run << none;
    // For the short option, the value can come as the next argument, attached to the option
    // ("-len"), or after "=".
    QTest::newRow("-l value") << QStringList{"-l", "zh_CN"} << run << value("zh_CN");
    QTest::newRow("-lvalue") << QStringList{"-len"} << run << value("en");
    QTest::newRow("-l=value") << QStringList{"-l=en"} << run << value("en");
    QTest::newRow("--locale value") << QStringList{"--locale", "en"} << run << value("en");
    QTest::newRow("--locale=value") << QStringList{"--locale=zh_CN"} << run << value("zh_CN");
    // An unambiguous prefix of a long option name is accepted as that option, with or without "=".
    QTest::newRow("--loc prefix") << QStringList{"--loc", "en"} << run << value("en");
    QTest::newRow("--l= prefix") << QStringList{"--l=fr"} << run << value("fr");
    QTest::newRow("empty value") << QStringList{"--locale="} << run << value("");
    // The argument after -l is always taken as its value, even when it looks like an option.
    QTest::newRow("value starting with a dash") << QStringList{"-l", "--help"} << run << value("--help");
    // When the locale is given more than once, the last one is used, whatever its form.
    QTest::newRow("last wins") << QStringList{"-l", "en", "--locale=zh_CN"} << run << value("zh_CN");
    QTest::newRow("last wins short") << QStringList{"--locale", "zh_CN", "-len_US"} << run << value("en_US");
    QTest::newRow("-h") << QStringList{"-h"} << help << none;
    QTest::newRow("--help") << QStringList{"--help"} << help << none;
    QTest::newRow("--he prefix") << QStringList{"--he"} << help << none;
    // Help still reports a locale that was given before it.
    QTest::newRow("help with locale") << QStringList{"-l", "en", "-h"} << help << value("en");
    // A lone "--" is accepted, but any argument after it counts as positional and is an error.
    QTest::newRow("double dash alone") << QStringList{"--"} << run << none;
    QTest::newRow("unknown long") << QStringList{"--bogus"} << error << none;
    QTest::newRow("unknown short") << QStringList{"-x"} << error << none;
    // Qt's own options are rejected like any other unknown option.
    QTest::newRow("Qt's -style") << QStringList{"-style", "fusion"} << error << none;
    QTest::newRow("Qt's -platform") << QStringList{"-platform", "offscreen"} << error << none;
    QTest::newRow("-l without value") << QStringList{"-l"} << error << none;
    QTest::newRow("--locale without value") << QStringList{"--locale"} << error << none;
    QTest::newRow("positional") << QStringList{"data.csv"} << error << none;
    QTest::newRow("positional after option") << QStringList{"-l", "en", "data.csv"} << error << none;
    QTest::newRow("after double dash") << QStringList{"--", "x"} << error << none;
    QTest::newRow("lone dash") << QStringList{"-"} << error << none;
    QTest::newRow("--help=x") << QStringList{"--help=x"} << error << none;
    // An error anywhere on the line outweighs a request for help.
    QTest::newRow("error wins over help") << QStringList{"--help", "--bogus"} << error << none;
    // Short options cannot be combined, so "-hl" is an error, whereas "-len" is read as -l with
    // the value "en".
    QTest::newRow("-hl is no option") << QStringList{"-hl"} << error << none;
    QTest::newRow("--= is no option") << QStringList{"--=en"} << error << none;
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, outcome);
    QFETCH(std::optional<QString>, locale);
    const CommandLine result = kurvixapp::parseCommandLine(arguments);
    QCOMPARE(int(result.outcome), outcome);
    // The locale is compared only when the outcome is not Error; these rows leave the locale of a
    // failed parse unchecked.
    if (result.outcome != Outcome::Error)
        QCOMPARE(result.locale, locale);
    // The error text is empty exactly when the outcome is not Error.
    QCOMPARE(result.error.isEmpty(), result.outcome != Outcome::Error);
}

void TestCommandLine::texts()
{
    const QString help = kurvixapp::helpText("kurvix");
    // The help text must start with the usage line built from the given program name, followed by
    // the application name.
    QVERIFY(help.startsWith("Usage: kurvix [options]\nKurvix Application\n"));
    QVERIFY(help.contains("-l, --locale <locale>"));
    QVERIFY(help.contains("set locale (e.g. zh_CN for Simplified Chinese, en for English)"));
    QVERIFY(help.contains("-h, --help"));

    const auto bogus = kurvixapp::parseCommandLine({"--bogus"});
    // The error text names the offending option and repeats the usage line.
    const QString error = kurvixapp::errorText("kurvix", bogus.error);
    QVERIFY(error.contains("bogus"));
    QVERIFY(error.contains("Usage: kurvix [options]"));
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "test_commandline.moc"
