// The shortcuts the cell texts take past Qt's own paths, run beside those
// paths: a debug line handed straight to Qt's output against
// qDebug().noquote(), with the default category's debug output on and off,
// and an integer appended in place against its own text.

#include <QLoggingCategory>
#include <QtTest>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "sheetgriditem/celltext.h"

namespace {

// What a message handler is told of one message.
struct Heard
{
    QtMsgType type;
    QByteArray category;
    QString message;
};

std::vector<Heard> *g_heard = nullptr;

void hear(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_heard)
        g_heard->push_back(Heard{type, QByteArray(context.category), message});
}

// What the handler hears while `write` runs.
template<typename Write>
std::vector<Heard> heardFrom(Write write)
{
    std::vector<Heard> heard;
    g_heard = &heard;
    const QtMessageHandler previous = qInstallMessageHandler(&hear);
    write();
    qInstallMessageHandler(previous);
    g_heard = nullptr;
    return heard;
}

} // namespace

class TestCellText : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QLoggingCategory::setFilterRules(QString()); }

    void debugLineIsQtsLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("debugOn");
        const std::pair<const char *, QString> lines[] = {
            {"grid line", QStringLiteral("Removed empty row 1048575 at end")},
            {"empty", QString()},
            {"quotes, Chinese, trailing space", QStringLiteral("\"quoted\" and 中文 ")},
            {"line break and tab", QStringLiteral("two\nlines\t")}};
        for (bool on : {true, false})
            for (const auto &[name, line] : lines)
                QTest::addRow("%s, debug output %s", name, on ? "on" : "off") << line << on;
    }
    void debugLineIsQtsLine()
    {
        QFETCH(QString, line);
        QFETCH(bool, debugOn);
        QLoggingCategory::setFilterRules(debugOn ? QStringLiteral("default.debug=true")
                                                 : QStringLiteral("default.debug=false"));
        QCOMPARE(celltext::debugOutputOn(), debugOn);
        const std::vector<Heard> ours = heardFrom([&] { celltext::debugLine(line); });
        const std::vector<Heard> qts = heardFrom([&] { qDebug().noquote() << line; });
        QCOMPARE(ours.size(), qts.size());
        QCOMPARE(ours.size(), std::size_t(debugOn ? 1 : 0));
        for (std::size_t i = 0; i < ours.size(); ++i) {
            QCOMPARE(ours[i].type, qts[i].type);
            QCOMPARE(ours[i].category, qts[i].category);
            QCOMPARE(ours[i].message, qts[i].message);
        }
    }

    void appendedIntegerIsItsText_data()
    {
        QTest::addColumn<qint64>("value");
        for (const std::int64_t value : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{7}, std::int64_t{1048576},
                                         std::numeric_limits<std::int64_t>::max(),
                                         std::numeric_limits<std::int64_t>::min()})
            QTest::addRow("%lld", static_cast<long long>(value)) << qint64(value);
    }
    void appendedIntegerIsItsText()
    {
        QFETCH(qint64, value);
        QString text = QStringLiteral("row ");
        celltext::appendIntText(text, value);
        QCOMPARE(text, QStringLiteral("row ") + celltext::intText(value));
    }
};

QTEST_GUILESS_MAIN(TestCellText)
#include "test_celltext.moc"
