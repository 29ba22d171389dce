// A cell's texts stay within the 32,767 units any load takes back: what the
// editors of a cell take out of a text that a change made longer (the end of
// what came in, never half a character), and the error text of a formula,
// which the saves write as the cell's value.

#include "structfixture.h"

#include "sheetgrid/celltextlimit.h"
#include "sheetgrid/clevertablewidget.h"

#include <QTemporaryDir>
#include <QTest>

using sheetgrid::UnitSpan;

namespace {

// "H" and "L" stand for the two halves of a surrogate pair (U+1F600).
QString units(const char *notation)
{
    QString text;
    for (const char *c = notation; *c != '\0'; ++c)
        text += *c == 'H' ? QChar(char16_t(0xD83D)) : *c == 'L' ? QChar(char16_t(0xDE00)) : QChar(char16_t(*c));
    return text;
}

} // namespace

class TestCellTextLimit : public QObject
{
    Q_OBJECT

private slots:
    void excessUnits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from"); // what the change put in: [from, to)
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("kept");

        QTest::newRow("fits") << units("abcd") << 2 << 4 << 4 << units("abcd");
        QTest::newRow("empty text") << units("") << 0 << 0 << 0 << units("");
        QTest::newRow("added at the end") << units("abXYZ") << 2 << 5 << 3 << units("abX");
        QTest::newRow("added in the middle") << units("aXYZb") << 1 << 4 << 3 << units("aXb");
        QTest::newRow("added at the start") << units("XYZab") << 0 << 3 << 4 << units("XYab");
        QTest::newRow("nothing of it fits") << units("abXY") << 2 << 4 << 2 << units("ab");
        QTest::newRow("pair at the cut goes whole") << units("abXHLc") << 2 << 6 << 4 << units("abX");
        QTest::newRow("pair before the cut stays") << units("abHLcd") << 2 << 6 << 4 << units("abHL");
        QTest::newRow("pair beyond the cut goes") << units("abcdHL") << 2 << 6 << 3 << units("abc");
        QTest::newRow("typed pair one short") << units("aaaHL") << 3 << 5 << 4 << units("aaa");
        // The change only completed a half that stood there before: that half stays.
        QTest::newRow("completed half stays") << units("aHLxy") << 2 << 5 << 2 << units("aH");
        // Longer than the limit before the change: the end of the text goes.
        QTest::newRow("too long before") << units("abcdef") << 5 << 6 << 3 << units("abc");
        QTest::newRow("too long before, pair at the cut") << units("aHLbc") << 5 << 5 << 2 << units("a");
        QTest::newRow("change beyond the text") << units("abcdef") << 4 << 99 << 4 << units("abcd");
    }

    void excessUnits()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, limit);
        QFETCH(QString, kept);
        const UnitSpan span = sheetgrid::excessUnits(text, from, to, limit);
        QVERIFY(span.from <= span.to);
        QString rest = text;
        rest.remove(span.from, span.to - span.from);
        QCOMPARE(rest, kept);
        QVERIFY(rest.size() <= limit);
    }

    void halfPairBefore_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("at");
        QTest::addColumn<bool>("half");

        QTest::newRow("half at the end") << units("aH") << 2 << true;
        QTest::newRow("half before other text") << units("aHb") << 2 << true;
        QTest::newRow("whole pair") << units("aHL") << 2 << false;
        QTest::newRow("after a whole pair") << units("aHL") << 3 << false;
        QTest::newRow("plain text") << units("ab") << 1 << false;
        QTest::newRow("start") << units("Hb") << 0 << false;
        QTest::newRow("empty") << units("") << 0 << false;
        QTest::newRow("beyond the text") << units("aH") << 3 << false;
    }

    void halfPairBefore()
    {
        QFETCH(QString, text);
        QFETCH(int, at);
        QTEST(sheetgrid::halfPairBefore(text, at), "half");
    }

    void formulaErrorSavesAndLoadsBack()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        structtest::Boxes boxes;
        CleverTableWidget table(nullptr, 3, 3);
        auto *item = new CleverTableWidgetItem();
        table.setItem(1, 1, item);
        item->setText("=" + QString(int(sheetgrid::kMaxCellTextUnits) - 1, u'a'));
        const QString shown = item->text();
        QVERIFY(shown.startsWith(QStringLiteral("#ERR: ")));
        const QString file = dir.filePath(QStringLiteral("error.csv"));
        table.save_csv(file);
        table.load_csv(file);
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("保存成功")});
        QVERIFY(CleverTableWidgetItem::itemText(table.item(1, 1)) == shown);
    }
};

QTEST_MAIN(TestCellTextLimit)
#include "test_celltextlimit.moc"
