// The program as a process: help, command-line errors (both before any
// display is needed), a whole start and end, the catalogue it loads, and the
// signals of failed writes (file size limit, broken pipe) that every program
// which saves ignores.
#include "widget/widget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <charconv>
#include <csignal>
#include <cstdint>

namespace {

struct Run
{
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString out;
    QString err;
};

Run runProgram(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run run;
    if (!process.waitForStarted(30000))
        return run;
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    run.status = process.exitStatus();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// No display at all: a program that created its application object here would
// fail to start.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    return environment;
}

QProcessEnvironment offscreen(const QString &systemLocale = QStringLiteral("en_US.UTF-8"))
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("LC_ALL", systemLocale);
    environment.insert("LANG", systemLocale);
    environment.remove("LANGUAGE");
    return environment;
}

// Whether the process `pid` ignores the signal `number`, as /proc/PID/status
// shows it (SigIgn: a mask in hexadecimal, bit n - 1 for signal n).
bool ignoresSignal(qint64 pid, int number)
{
    char digits[24] = {};
    const char *end = std::to_chars(digits, digits + sizeof digits, pid).ptr;
    QFile status(QStringLiteral("/proc/") + QString::fromLatin1(digits, end - digits) + QStringLiteral("/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const QByteArray key("SigIgn:");
        if (!line.startsWith(key))
            continue;
        const QByteArray mask = line.mid(key.size()).trimmed();
        std::uint64_t bits = 0;
        if (std::from_chars(mask.constData(), mask.constData() + mask.size(), bits, 16).ec != std::errc())
            return false;
        return (bits >> (number - 1) & 1) != 0;
    }
    return false;
}

QString binDir()
{
    return QFileInfo(QStringLiteral(KURVIX_AUTOCLOSE)).canonicalPath();
}

} // namespace

class TestProcess : public QObject
{
    Q_OBJECT

private slots:
    void help();
    void badArguments_data();
    void badArguments();
    void startAndClose_data();
    void startAndClose();
    void missingCatalogue();
    void englishCatalogue();
    void windowOnItsOwn();
    void savingProgramsIgnoreWriteFailureSignals_data();
    void savingProgramsIgnoreWriteFailureSignals();
};

void TestProcess::help()
{
    for (const QString &option : {QStringLiteral("-h"), QStringLiteral("--help")}) {
        const Run run = runProgram(KURVIX_PROGRAM, {option}, withoutDisplay());
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("Kurvix Application"), qPrintable(run.out));
        QVERIFY(run.out.contains("set locale (e.g. zh_CN for Simplified Chinese, en for English)"));
        QVERIFY(!run.err.contains("Kurvix Application"));
    }
}

void TestProcess::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("unknown option") << QStringList{"--bogus"};
    QTest::newRow("stray file name") << QStringList{"data.csv"};
    QTest::newRow("Qt's -style") << QStringList{"-style", "fusion"};
    QTest::newRow("-l without value") << QStringList{"-l"};
}

void TestProcess::badArguments()
{
    QFETCH(QStringList, arguments);
    const Run run = runProgram(KURVIX_PROGRAM, arguments, withoutDisplay());
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains("Usage: kurvix [options]"), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
}

void TestProcess::startAndClose_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("systemLocale");
    QTest::addColumn<QString>("localeLine");
    QTest::addColumn<QString>("catalogue");
    QTest::newRow("-l en") << QStringList{"-l", "en"} << "zh_CN.UTF-8" << "locale: en" << "Kurvix_en.qm";
    QTest::newRow("--locale=zh_CN") << QStringList{"--locale=zh_CN"} << "en_US.UTF-8" << "locale: zh_CN"
                                    << "Kurvix_zh_CN.qm";
    QTest::newRow("system zh_CN") << QStringList{} << "zh_CN.UTF-8" << "locale: zh_CN" << "Kurvix_zh_CN.qm";
    QTest::newRow("system en_US") << QStringList{} << "en_US.UTF-8" << "no locale, use default" << "Kurvix_en.qm";
    QTest::newRow("empty value: system") << QStringList{"--locale="} << "en_US.UTF-8" << "no locale, use default"
                                         << "Kurvix_en.qm";
    QTest::newRow("-l en_US") << QStringList{"-l", "en_US"} << "zh_CN.UTF-8" << "no locale, use default"
                              << "Kurvix_en.qm";
}

void TestProcess::startAndClose()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, systemLocale);
    QFETCH(QString, localeLine);
    QFETCH(QString, catalogue);
    const Run run = runProgram(KURVIX_AUTOCLOSE, arguments, offscreen(systemLocale));
    QCOMPARE(run.status, QProcess::NormalExit);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QStringList lines = run.err.split('\n');
    QVERIFY2(lines.contains(localeLine), qPrintable(run.err));
    const QString path = binDir() + "/translations/" + catalogue;
#ifdef KURVIX_HAVE_CATALOGUES
    QVERIFY2(lines.contains("load translation file: " + path), qPrintable(run.err));
#else
    QVERIFY(lines.contains("load translation file: " + path) || lines.contains("load translation file failed: " + path));
#endif
    // The catalogue comes before the window: the start-up refresh follows it.
    const qsizetype catalogueLine = lines.indexOf(QRegularExpression("^load translation file.*"));
    const qsizetype refreshLine = lines.indexOf("X data: [2.0, 4.0, 6.0, 8.0, 10.0]");
    QVERIFY(catalogueLine >= 0 && refreshLine > catalogueLine);
    // The chart view was fitted to the plot area once the window was shown.
    const qsizetype sizeLine = lines.indexOf(QRegularExpression("^ChartView size: \\[\\d+ x \\d+\\]$"));
    QVERIFY2(sizeLine > refreshLine, qPrintable(run.err));
    QVERIFY(lines.contains("harness: chart view fits the plot area: yes"));
}

void TestProcess::missingCatalogue()
{
    // The same program in a folder without translations/.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString copy = folder.path() + "/kurvix_autoclose";
    QVERIFY(QFile::copy(KURVIX_AUTOCLOSE, copy));
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const Run run = runProgram(copy, {"-l", "en"}, offscreen());
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    const QString path = QFileInfo(copy).canonicalPath() + "/translations/Kurvix_en.qm";
    QVERIFY2(run.err.split('\n').contains("load translation file failed: " + path), qPrintable(run.err));
}

void TestProcess::englishCatalogue()
{
#ifndef KURVIX_HAVE_CATALOGUES
    QSKIP("the catalogues are not built");
#else
    QTranslator english;
    QVERIFY(english.load(binDir() + "/translations/Kurvix_en.qm"));
    // Every text of the main window's own code has an English translation.
    const QStringList sources{
        "拟合函数曲线", "Data Series", "Fitted Curve", "折叠", "折叠输入框", "展开", "展开输入框",
        "第{}列 : {}", "打开文件", "保存文件",
        "CSV Files (*.csv);;Excel Files (*.xlsx);;Excel 97-2003 Files (*.xls);;All Files (*)",
        "加载失败", "保存失败", "不支持的文件格式", "关于本程序", "...声明...\n", "关闭", "Qt版本信息",
        "Qt版本: ", "选择主题风格", "选择主题:", "选择颜色:", "确定", "操作错误", "选择的行无效", "选择的列无效"};
    static const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    for (const QString &source : sources) {
        const QString translation = english.translate("Widget", source.toUtf8().constData());
        QVERIFY2(!translation.isEmpty(), qPrintable(source));
        QVERIFY2(!translation.contains(chinese), qPrintable(translation));
    }
    QCOMPARE(english.translate("Widget", "第{}列 : {}").count("{}"), 2);

    // The window built under the catalogue shows it.
    QCoreApplication::installTranslator(&english);
    {
        Widget window;
        QCOMPARE(window.windowTitle(), english.translate("Widget", "拟合函数曲线"));
        QVERIFY(!window.windowTitle().contains(chinese));
    }
    QCoreApplication::removeTranslator(&english);
#endif
}

void TestProcess::windowOnItsOwn()
{
    // The main window's own start: no command line, no catalogue, the sample
    // data read at once. It runs until closed, so it is ended here.
    QProcess process;
    process.setProcessEnvironment(offscreen());
    process.start(KURVIX_WIDGET_PROGRAM, {"--locale=en"});
    QVERIFY(process.waitForStarted(30000));
    QString err;
    QTRY_VERIFY_WITH_TIMEOUT((err += QString::fromLocal8Bit(process.readAllStandardError()),
                              err.contains("Function: polynomial")),
                             60000);
    process.kill();
    process.waitForFinished();
    QVERIFY(err.contains("X data: [2.0, 4.0, 6.0, 8.0, 10.0]"));
    QVERIFY(!err.contains("locale"));
    QVERIFY(!err.contains("translation file"));
    QVERIFY(!err.contains("ChartView size"));
}

void TestProcess::savingProgramsIgnoreWriteFailureSignals_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("kurvix") << QStringLiteral(KURVIX_PROGRAM);
    QTest::newRow("kurvix_widget") << QStringLiteral(KURVIX_WIDGET_PROGRAM);
    QTest::newRow("TestUsingSheetGrid") << QStringLiteral(KURVIX_DEMO_PROGRAM);
}

// Started with the signals at their default, as from a shell, each program
// that can save a table ignores them from its start: a write past a file size
// limit (SIGXFSZ) or into a pipe whose reader has gone (SIGPIPE) then fails
// and is reported instead of ending the program.
void TestProcess::savingProgramsIgnoreWriteFailureSignals()
{
    QFETCH(QString, program);
    QProcess process;
    process.setProcessEnvironment(offscreen());
    process.setChildProcessModifier([] {
        ::signal(SIGXFSZ, SIG_DFL);
        ::signal(SIGPIPE, SIG_DFL);
    });
    process.start(program, {});
    QVERIFY(process.waitForStarted(30000));
    QTRY_VERIFY_WITH_TIMEOUT(
        ignoresSignal(process.processId(), SIGXFSZ) && ignoresSignal(process.processId(), SIGPIPE), 30000);
    process.kill();
    process.waitForFinished();
}

QTEST_MAIN(TestProcess)
#include "test_process.moc"
