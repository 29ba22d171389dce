// Texts that only a careful writer carries, saved through the table in every
// format (CSV, .xlsx, .xls) and loaded back: literal _xHHHH_ forms, control
// characters, characters XML cannot hold, surrogate pairs and half
// characters, texts at the cell limit. Checked by our own round trip, against
// the .xlsx escape rule (and the lax reading of one to four digits) by reading
// the sheet's XML itself, and by other readers: python3's csv module, python3-openpyxl (which decodes no escapes,
// so it must give the stored form) and python3-xlrd.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/xlscontainer.h"

#include "filefixture.h"
#include "tablefixture.h"
#include "xlsfixture.h"

#include "fitcore/numtext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using filetest::BoxLog;
using filetest::cell;
using filetest::put;
using filetest::units;

namespace {

const QStringList kFormats{QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("xls")};
const QByteArray kOldBytes("old file");

// What other readers find in cell B2 of the saved files (readers.py).
QByteArray otherReaders(const QStringList &args, QString *error)
{
    const QByteArray script = filetest::readFile(QStringLiteral(KURVIX_SOURCE_DIR "/tests/sheetgrid/readers.py"));
    if (script.isEmpty()) {
        *error = QStringLiteral("readers.py is missing");
        return {};
    }
    return filetest::runPython(QString::fromUtf8(script), args, error);
}

// A table holding "plain" in A1 and `text` in B2.
void fill(CleverTableWidget &table, const QString &text)
{
    put(table, 0, 0, QStringLiteral("plain"));
    put(table, 1, 1, text);
    table.get_max_content_pos();
}

void save(CleverTableWidget &table, const QString &format, const QString &path)
{
    (table.*filetest::formatMethods(format).save)(path);
}

void load(CleverTableWidget &table, const QString &format, const QString &path)
{
    (table.*filetest::formatMethods(format).load)(path);
}

// A text of `length` UTF-16 units with `inside` at its middle.
QString filledTo(qsizetype length, const QString &inside)
{
    const qsizetype before = (length - inside.size()) / 2;
    return QString(before, u'x') + inside + QString(length - inside.size() - before, u'y');
}

// Shown where a comparison of long texts fails: length and first difference.
QString difference(const QString &got, const QString &wanted)
{
    qsizetype at = 0;
    while (at < got.size() && at < wanted.size() && got[at] == wanted[at])
        ++at;
    return QStringLiteral("length ") + QString::fromStdString(fitcore::numberText(std::int64_t(got.size())))
           + QStringLiteral(" against ") + QString::fromStdString(fitcore::numberText(std::int64_t(wanted.size())))
           + QStringLiteral(", first difference at ") + QString::fromStdString(fitcore::numberText(std::int64_t(at)));
}

} // namespace

class TestFileTexts : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void textsSurviveEveryFormat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("refusedBy");
        QTest::addColumn<QString>("reason");
        const QStringList none;
        const auto row = [&](const char *name, const QString &text) { QTest::newRow(name) << text << none << QString(); };
        // Literal forms of the escape, which must not read as one.
        row("escape-like, upper-case hex", QStringLiteral("x_x0041_y"));
        row("escape-like, lower-case hex", QStringLiteral("_x00e9_"));
        row("escaped underscore", QStringLiteral("_x005F_"));
        row("escaped escape", QStringLiteral("_x005F_x0041_"));
        row("escape-like tab", QStringLiteral("a_x0009_b"));
        row("escape-like carriage return", QStringLiteral("_x000D_"));
        row("escape-like surrogate pair", QStringLiteral("_xD83D__xDE00_"));
        row("two side by side", QStringLiteral("_x0041__x0042_"));
        row("underscores around", QStringLiteral("__x0041__"));
        row("without closing underscore", QStringLiteral("_x0041"));
        row("not hex", QStringLiteral("_xZZZZ_"));
        row("escape-like before a control", QStringLiteral("_x0041\r"));
        row("escape-like before U+FFFF", QStringLiteral("_x0041") + QChar(0xFFFF));
        // Forms of one to three digits, which a lax reading decodes as well.
        row("_x4_", QStringLiteral("_x4_"));
        row("_x1F_", QStringLiteral("_x1F_"));
        row("_xd_", QStringLiteral("_xd_"));
        row("_x5F_", QStringLiteral("_x5F_"));
        row("a_x9_b", QStringLiteral("a_x9_b"));
        row("short form before a control", QStringLiteral("_x4\r"));
        row("five digits", QStringLiteral("_x12345_"));
        // Control characters.
        row("U+0001", QStringLiteral("a\x01" "b"));
        row("tab", QStringLiteral("a\tb"));
        row("carriage return", QStringLiteral("a\rb"));
        row("line feed", QStringLiteral("a\nb"));
        row("CR LF", QStringLiteral("a\r\nb"));
        row("blanks at both ends", QStringLiteral("\t x \n"));
        QString controls;
        for (char16_t c = 1; c < 0x20; ++c)
            controls += QChar(c);
        row("every control but NUL", controls);
        row("NUL", QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"));
        row("DEL and NEL", QStringLiteral("a\x7F" "b") + QChar(0x85));
        // Characters XML cannot hold at all, and those beyond the basic plane.
        row("U+FFFE and U+FFFF", QStringLiteral("a") + QChar(0xFFFE) + QStringLiteral("b") + QChar(0xFFFF));
        row("surrogate pair", QStringLiteral("\U0001F600 \U00010348"));
        // At the cell limit: the limit counts the text, not its stored form.
        row("32,767 units with controls and _x",
            filledTo(32767, QStringLiteral("\x01_x\r\n_x0041\t_xZZZZ_") + QChar(0x10)));
        row("32,767 units with surrogate pairs", filledTo(32767, QStringLiteral("\U0001F600").repeated(100)));
        row("32,761 units with an escape-like form", filledTo(32761, QStringLiteral("_x0041_")));
        row("32,761 units with a NUL", filledTo(32761, QString(QChar(u'\0'))));
        // Refused where no file can hold them.
        const QString half = QStringLiteral("holds half a character (the UTF-16 surrogate U+");
        QTest::newRow("high surrogate alone") << units({u'a', 0xD83D, u'b'}) << kFormats << half + "D83D";
        QTest::newRow("low surrogate alone") << units({0xDE00}) << kFormats << half + "DE00";
        QTest::newRow("low before high") << units({0xDE00, 0xD83D}) << kFormats << half + "DE00";
        QTest::newRow("high at the end") << units({u'a', 0xD83D}) << kFormats << half + "D83D";
        // The writer library counts its limit on the stored form: 6 more for each escape it does not add itself.
        QTest::newRow("32,767 units with an escape-like form")
            << filledTo(32767, QStringLiteral("_x0041_")) << QStringList{QStringLiteral("xlsx")}
            << QStringLiteral("cell B2: stored with its escapes");
        QTest::newRow("32,762 units with U+FFFE")
            << filledTo(32762, QString(QChar(0xFFFE))) << QStringList{QStringLiteral("xlsx")}
            << QStringLiteral("takes 32768 characters");
    }

    void textsSurviveEveryFormat()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, refusedBy);
        QFETCH(QString, reason);
        QStringList readerArgs;
        for (const QString &format : kFormats) {
            const QString path = dir.filePath(QStringLiteral("texts.") + format);
            QVERIFY(filetest::writeFile(path, kOldBytes));
            BoxLog boxes;
            CleverTableWidget table(nullptr, 2, 2);
            fill(table, text);
            save(table, format, path);
            QCOMPARE(boxes.boxes.size(), 1);
            if (refusedBy.contains(format)) {
                QVERIFY2(boxes.boxes.first().title == QStringLiteral("保存错误"), qPrintable(format));
                QVERIFY2(boxes.boxes.first().text.contains(reason), qPrintable(format + u' ' + boxes.boxes.first().text));
                QCOMPARE(filetest::readFile(path), kOldBytes); // never a silent "?"
                continue;
            }
            QVERIFY2(boxes.boxes.first().title == QStringLiteral("保存成功"),
                     qPrintable(format + u' ' + boxes.boxes.first().text.left(300)));
            CleverTableWidget back(nullptr, 1, 1);
            load(back, format, path);
            QCOMPARE(boxes.boxes.size(), 1);
            QCOMPARE(cell(back, 0, 0), QStringLiteral("plain"));
            QVERIFY2(cell(back, 1, 1) == text, qPrintable(format + u' ' + difference(cell(back, 1, 1), text)));
            readerArgs << format + u'=' + path;
        }
        if (readerArgs.isEmpty())
            return;

        const QString textFile = dir.filePath(QStringLiteral("text.json"));
        QVERIFY(filetest::writeFile(textFile, QJsonDocument(QJsonArray{text}).toJson()));
        QString error;
        const QJsonObject found =
            QJsonDocument::fromJson(otherReaders(QStringList{textFile} + readerArgs, &error))
                .object();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const char *reader : {"csv", "xls"}) {
            if (found.contains(QLatin1StringView(reader))) {
                const QString got = found.value(QLatin1StringView(reader)).toString();
                QVERIFY2(got == text, qPrintable(QString::fromLatin1(reader) + u' ' + difference(got, text)));
            }
        }
        if (!found.contains(QStringLiteral("xlsx_expected")))
            return;
        // The sheet's XML holds the text stored by the rule, nothing XML cannot
        // hold, and decoded by the rule it gives the text back.
        QVERIFY2(found.contains(QStringLiteral("xlsx_stored")), "no inline string in B2");
        QCOMPARE(found.value(QStringLiteral("xlsx_illegal")).toArray(), QJsonArray());
        const QString stored = found.value(QStringLiteral("xlsx_stored")).toString();
        const QString expected = found.value(QStringLiteral("xlsx_expected")).toString();
        QVERIFY2(stored == expected, qPrintable(difference(stored, expected) + u' ' + stored.left(120)));
        const QString decoded = found.value(QStringLiteral("xlsx_decoded")).toString();
        QVERIFY2(decoded == text, qPrintable(difference(decoded, text)));
        const QString lax = found.value(QStringLiteral("xlsx_lax")).toString();
        QVERIFY2(lax == text, qPrintable(QStringLiteral("lax reading: ") + difference(lax, text)));
        QVERIFY2(found.value(QStringLiteral("xlsx_openpyxl")).toString() == stored,
                 qPrintable(difference(found.value(QStringLiteral("xlsx_openpyxl")).toString(), stored)));
    }

    // An .xls text holding half a character loads with U+FFFD in its place,
    // which every format then saves.
    void halfCharacterOfAnXlsFileLoadsAsReplacement()
    {
        using namespace xlstest::records;
        const QString half = units({u'a', 0xD83D, u'b'});
        const QByteArray book = xls::compoundFile(
            workbook({sheet(labelSst(0, 0, 0))}, sst(le16(int(half.size())) + '\x01' + wide(half), 1)));
        const QString path = dir.filePath(QStringLiteral("half.xls"));
        QVERIFY(filetest::writeFile(path, book));
        BoxLog boxes;
        CleverTableWidget table(nullptr, 1, 1);
        table.load_excel03(path);
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(cell(table, 0, 0), QStringLiteral("a\uFFFDb"));
        table.get_max_content_pos();
        for (const QString &format : kFormats) {
            const QString saved = dir.filePath(QStringLiteral("replaced.") + format);
            save(table, format, saved);
            QCOMPARE(boxes.boxes.last().title, QStringLiteral("保存成功"));
            CleverTableWidget back(nullptr, 1, 1);
            load(back, format, saved);
            QCOMPARE(cell(back, 0, 0), QStringLiteral("a\uFFFDb"));
        }
        QCOMPARE(filetest::readFile(dir.filePath(QStringLiteral("replaced.csv"))), QByteArray("a\xEF\xBF\xBD" "b\r\n"));
    }
};

QTEST_MAIN(TestFileTexts)
#include "test_file_texts.moc"
