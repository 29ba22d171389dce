// The .xls reader against files nobody here wrote: python3-xlwt fixtures made
// at test time, committed record-by-record fixtures (formulas with stored
// results), python3-xlrd's reading of the same files; refusals of old,
// encrypted, foreign and damaged files with a description.
#include "sheetgrid/xlsreader.h"
#include "xlsfixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>

namespace {

using tablefile::Rows;
using namespace xlstest::records;

// All sheets' rows (the refusal may come from any of them).
QList<Rows> readAll(const xls::Book &book)
{
    // Callers throw the rows away; reading them is what matters, so that errors raised for a
    // single sheet surface inside the refusal lambda.
    QList<Rows> all;
    for (int i = 0; i < book.sheets.size(); ++i)
        all << xls::sheetRows(book, i);
    return all;
}

// Rows with trailing empty cells and rows dropped: how far a sheet reaches is
// the reader's choice for empty texts, the values are not.
QStringList normalised(QStringList lines)
{
    // Cells of a line are joined by "|", so each trailing "|" is one trailing empty cell: "a||"
    // becomes "a", and "||" becomes empty.
    for (QString &line : lines)
        while (line.endsWith(QLatin1Char('|')))
            line.chop(1);
    // Lines left empty at the end are dropped, but empty lines between filled ones stay, so row
    // positions still match.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString repeated(const QString &text, int times)
{
    return text.repeated(times);
}

} // namespace

class TestXlsReader : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // Path of a file generated into the temporary directory; it is valid only after initTestCase
    // has created that directory.
    QString made(const QString &name) const { return m_dir->filePath(name); }

private slots:
    void initTestCase()
    {
        // The directory lives as long as the test object, so the generated fixtures stay until the
        // last slot has run.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QString error;
        // The script writes the xlwt fixtures into the directory, and any error text it reports
        // fails the test case before a slot reads them.
        xlstest::runScript(QStringLiteral("make_xlwt_fixtures.py"), {m_dir->path()}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void valueTexts_data()
    {
        QTest::addColumn<QString>("file"); // made: by xlwt now; else committed
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("rows");
        const QStringList values{QStringLiteral("Values")};
        // Numbers come out in a float form such as "3.0" or "1e-05", booleans and errors as plain
        // integers, and dates as serial numbers. The last row shows that empty rows and leading
        // empty cells are kept up to the far cell.
        QTest::newRow("numbers, RK integers, texts, booleans, errors, dates")
            << made(QStringLiteral("values.xls")) << 0 << values
            << QStringList{QStringLiteral("2.5|3.0|-12.0|1e-05|1e+16|1.2345678901234566e+17|0.1"),
                           QStringLiteral("text|数据|1|0|7|42"),
                           QStringLiteral("45306.0|45306.54513888889|0.5451388888888888"),
                           QStringLiteral("123456789.0|1000000000.0|12.34|-0.5|0.0"), QString(), QString(),
                           QStringLiteral("|||||far")};
        const QStringList three{QStringLiteral("First"), QStringLiteral("第二"), QStringLiteral("Third")};
        QTest::newRow("first of three sheets") << made(QStringLiteral("sheets.xls")) << 0 << three
                                               << QStringList{QStringLiteral("one")};
        // The second sheet starts with an empty row, and its values begin in column B.
        QTest::newRow("second sheet, by index") << made(QStringLiteral("sheets.xls")) << 1 << three
                                                << QStringList{QString(), QStringLiteral("|2.0|zwei")};
        // An empty sheet gives no rows at all, not one empty row.
        QTest::newRow("empty third sheet") << made(QStringLiteral("sheets.xls")) << 2 << three << QStringList{};

        // Rows 0 and 1 are empty. Row 2 starts at column C with a 10,000-character Latin text
        // followed by a 6,000-character CJK text.
        QStringList strings{QString(), QString(),
                            QStringLiteral("||L") + repeated(QStringLiteral("abcdefghij"), 1000) + "|" +
                                repeated(QStringLiteral("数据拟合曲线"), 1000)};
        // Rows 3 to 39 grow with their index: row 3 holds "x3" plus 555 Latin characters, then
        // "表3" plus 159 copies of "格".
        for (int row = 3; row < 40; ++row)
            strings << QStringLiteral("||x%1").arg(row) + repeated(QStringLiteral("latin"), 37 * row) + "|" +
                           QStringLiteral("表%1").arg(row) + repeated(QStringLiteral("格"), 53 * row);
        QTest::newRow("texts continued in CONTINUE records, from C3")
            << made(QStringLiteral("strings.xls")) << 0 << QStringList{QStringLiteral("Strings")} << strings;

        const QStringList formulaSheets{QStringLiteral("Formulas"), QStringLiteral("Zweite")};
        // Each of these texts is 8,000 characters long: a formula's stored result and a plain cell
        // text.
        const QString longResult = repeated(QStringLiteral("R"), 6000) + repeated(QStringLiteral("果"), 2000);
        const QString longText = repeated(QStringLiteral("L"), 5000) + repeated(QStringLiteral("数"), 3000);
        // This committed fixture is read from the source tree, not from the temporary directory.
        // Row 0 expects stored formula results such as "3.0" and "abcd".
        QTest::newRow("formula results and every cell record")
            << xlstest::fixturePath(QStringLiteral("formulas.xls")) << 0 << formulaSheets
            << QStringList{QStringLiteral("3.0|abcd|1|7||") + longResult,
                           QStringLiteral("plain|rich text|ext 数据|") + longText,
                           QStringLiteral("2.5|3.0|12.34|2.5"),
                           QStringLiteral("1|42"),
                           QStringLiteral("1.0|2.0|3.0"),
                           QString(),
                           QStringLiteral("label 文字|rich label"),
                           QString(),
                           QString(),
                           QStringLiteral("-0.0"),
                           QStringLiteral("|||||1e-05")};
        QTest::newRow("second sheet of the formula fixture")
            << xlstest::fixturePath(QStringLiteral("formulas.xls")) << 1 << formulaSheets
            << QStringList{QStringLiteral("plain"), QStringLiteral("|7.0")};
    }
    void valueTexts()
    {
        QFETCH(QString, file);
        QFETCH(int, sheet);
        QFETCH(QStringList, names);
        QFETCH(QStringList, rows);
        const xls::Book book = xls::readBook(filetest::readFile(file));
        QCOMPARE(book.sheetNames(), names);
        const QStringList actual = xlstest::rowLines(xls::sheetRows(book, sheet));
        // Sizes are compared first so the loop never indexes past the shorter list. A failing row
        // reports only its first 60 characters, since some rows run to thousands.
        QCOMPARE(actual.size(), rows.size());
        for (int i = 0; i < rows.size(); ++i)
            QVERIFY2(actual[i] == rows[i], qPrintable(QStringLiteral("row %1: ").arg(i) + actual[i].left(60)));
    }

    // Every sheet of every fixture reads as python3-xlrd reads it.
    void agreesWithXlrd_data()
    {
        QTest::addColumn<QString>("file");
        for (const char *name : {"values.xls", "sheets.xls", "strings.xls"})
            QTest::newRow(name) << made(QString::fromLatin1(name));
        QTest::newRow("formulas.xls") << xlstest::fixturePath(QStringLiteral("formulas.xls"));
    }
    void agreesWithXlrd()
    {
        QFETCH(QString, file);
        QString error;
        // xlrd's reading comes back as JSON: a "sheets" array of objects, each with a "name" and a
        // "texts" array holding one array of cell texts per row.
        const QJsonObject theirs = xlstest::xlrdRead(filetest::readFile(file), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const xls::Book book = xls::readBook(filetest::readFile(file));
        const QJsonArray sheets = theirs.value(QStringLiteral("sheets")).toArray();
        QCOMPARE(book.sheets.size(), sheets.size());
        for (int i = 0; i < sheets.size(); ++i) {
            const QJsonObject sheet = sheets.at(i).toObject();
            QCOMPARE(book.sheets.at(i).name, sheet.value(QStringLiteral("name")).toString());
            QStringList expected;
            for (const QJsonValue &row : sheet.value(QStringLiteral("texts")).toArray()) {
                QStringList cells;
                for (const QJsonValue &text : row.toArray())
                    cells << text.toString();
                // The cells are joined with "|", as rowLines joins the reader's rows, so both
                // sides use the same line format.
                expected << cells.join(QLatin1Char('|'));
            }
            // Both sides are normalised, because trailing empty cells and rows may be reported
            // differently while the values must match.
            QCOMPARE(normalised(xlstest::rowLines(xls::sheetRows(book, i))), normalised(expected));
        }
    }

    // A sheet with no value, or only an empty text at A1, has nothing to load;
    // an empty text elsewhere still spans the sheet to it.
    void emptySheets_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("rows");
        // Each stream is built record by record with the fixture helpers and read with
        // readBookStream, with no container around it.
        QTest::newRow("no records") << workbook({sheet({})}) << QStringList{};
        // A record at D4 for a blank cell still leaves nothing to load.
        QTest::newRow("blank cells only") << workbook({sheet(rec(0x0201, at(3, 3)))}) << QStringList{};
        QTest::newRow("empty text at A1") << workbook({sheet(label(0, 0, {}))}) << QStringList{};
        // An empty text at B2 spans the sheet to two rows of two cells: row 0 is empty, and row 1
        // is two empty cells, "|".
        QTest::newRow("empty text at B2") << workbook({sheet(label(1, 1, {}))})
                                          << QStringList{QString(), QStringLiteral("|")};
        // A formula whose stored result is an empty text counts the same as an empty text at A1.
        QTest::newRow("empty formula text at A1")
            << workbook({sheet(rec(0x0006, at(0, 0) + QByteArray("\x03\0\0\0\0\0\xFF\xFF", 8) + le16(0) + le32(0)))})
            << QStringList{};
        QTest::newRow("chart sheet") << workbook({bof(0x0020) + eof}, {}, 2) << QStringList{};
        // The formula at B1 expects a text result, but no record with the text follows. B1
        // therefore reads as empty next to the 1.0 at A1.
        QTest::newRow("text formula without its STRING record")
            << workbook({sheet(rec(0x0006, at(0, 1) + QByteArray("\0\0\0\0\0\0\xFF\xFF", 8) + le16(0) + le32(0)) +
                               number(0, 0, 1.0))})
            << QStringList{QStringLiteral("1.0|")};
    }
    void emptySheets()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QStringList, rows);
        QCOMPARE(xlstest::rowLines(xls::sheetRows(xls::readBookStream(stream), 0)), rows);
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("named");
        QTest::newRow("Excel 5.0/95") << xlstest::fixture(QStringLiteral("biff5.xls"))
                                      << QStringLiteral("BIFF5");
        QTest::newRow("encrypted") << xlstest::fixture(QStringLiteral("encrypted.xls"))
                                   << QStringLiteral("encrypted");
        // Each refusal must name its cause, so the description has to contain the given word.
        QTest::newRow("empty file") << QByteArray() << QStringLiteral("empty");
        QTest::newRow("zip package") << QByteArray("PK\x03\x04\x14\0\0\0", 8) << QStringLiteral("zip");
        QTest::newRow("Excel 2.x") << QByteArray("\x09\0\x04\0\x02\0\x10\0", 8) + number(0, 0, 1) + eof
                                   << QStringLiteral("BIFF2-4");
        QTest::newRow("text file") << QByteArray("a,b\r\n1,2\r\n") << QStringLiteral("not an .xls");
        // Eight header bytes are followed by 600 filler bytes, and the refusal must mention the
        // container.
        QTest::newRow("damaged container") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\x7F')
                                           << QStringLiteral("container");
    }
    void refusedFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, named);
        // refusal runs the lambda and returns the description of the refusal. Going through
        // readAll makes errors from single sheets count, not only errors raised on opening.
        const QString why = xlstest::refusal([&] { readAll(xls::readBook(file)); });
        QVERIFY2(why.contains(named), qPrintable(why));
    }

    void damagedStreams_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QString>("named");
        QTest::newRow("empty stream") << QByteArray() << QStringLiteral("empty");
        // These streams skip the container and go straight to readBookStream, and each row breaks
        // one rule of the record layout.
        QTest::newRow("no BOF first") << eof + eof << QStringLiteral("BOF");
        QTest::newRow("BIFF5 globals") << bof(0x0005, 0x0500) + eof << QStringLiteral("BIFF5");
        QTest::newRow("globals without EOF") << bof(0x0005) + boundSheet("x") << QStringLiteral("EOF");
        // The record header announces 200 bytes, but only five follow.
        QTest::newRow("record past the end") << bof(0x0005) + le16(0x0085) + le16(200) + "short"
                                             << QStringLiteral("runs past the end");
        QTest::newRow("cut-off record header") << bof(0x0005) + "\x85" << QStringLiteral("cut off");
        QTest::newRow("sheet offset past the end")
            << bof(0x0005) + rec(0x0085, le32(999999) + QByteArray("\0\0\x01\0x", 5)) + eof
            << QStringLiteral("beyond the end");
        QTest::newRow("sheet name past its record")
            << bof(0x0005) + rec(0x0085, le32(0) + QByteArray("\0\0\x09\0x", 5)) + eof << QStringLiteral("name");
        // The sheet's offset points inside the stream, but not at a BOF record.
        QTest::newRow("sheet not at a BOF")
            << bof(0x0005) + rec(0x0085, le32(0x14) + QByteArray("\0\0\x01\0x", 5)) + eof + eof + eof
            << QStringLiteral("BOF");
        QTest::newRow("sheet without EOF") << workbook({bof(0x0010) + number(0, 0, 1)}) << QStringLiteral("EOF");
        // The LABELSST asks for string 1, but the table holds one string, so only index 0 exists.
        QTest::newRow("shared string out of range")
            << workbook({sheet(labelSst(0, 0, 1))}, sst(le16(1) + '\0' + "a", 1)) << QStringLiteral("shared string 1");
        // With no shared-string table at all, the refusal names the cell by its reference: row 2,
        // column 0 is A3.
        QTest::newRow("no shared strings at all")
            << workbook({sheet(labelSst(2, 0, 0))}) << QStringLiteral("A3");
        // The string claims 100 characters, but only three follow.
        QTest::newRow("shared string cut off")
            << workbook({sheet({})}, sst(le16(100) + '\0' + "abc", 1)) << QStringLiteral("middle of its data");
        QTest::newRow("rich-text runs cut off")
            << workbook({sheet({})}, sst(le16(1) + '\x08' + le16(50) + "a" + le32(0), 1))
            << QStringLiteral("middle of its data");
        QTest::newRow("extension data length beyond the stream")
            << workbook({sheet({})}, sst(le16(1) + '\x04' + le32(0xFFFFFFF0) + "a", 1))
            << QStringLiteral("middle of its data");
        // The first record ends after one byte of a 16-bit character, so that character is split
        // between the two records.
        QTest::newRow("character split between records")
            << workbook({sheet({})}, sst(le16(2) + '\x01' + "a", 1) + rec(0x003C, QByteArray("\x01\x62\0", 3)))
            << QStringLiteral("split");
        QTest::newRow("MULRK of broken length")
            << workbook({sheet(rec(0x00BD, le16(0) + le16(0) + le16(15) + le32(2) + "x"))}) << QStringLiteral("MULRK");
        QTest::newRow("MULRK past the last column")
            << workbook({sheet(rec(0x00BD, le16(0) + le16(0xFFFF) + (le16(15) + le32(2)).repeated(2) + le16(0)))})
            << QStringLiteral("MULRK");
        QTest::newRow("short NUMBER") << workbook({sheet(rec(0x0203, at(0, 0) + "1234"))}) << QStringLiteral("NUMBER");
        QTest::newRow("short LABELSST") << workbook({sheet(rec(0x00FD, at(0, 0)))}) << QStringLiteral("LABELSST");
        QTest::newRow("short FORMULA") << workbook({sheet(rec(0x0006, at(0, 0) + "12"))}) << QStringLiteral("FORMULA");
        QTest::newRow("LABEL text past its record")
            << workbook({sheet(rec(0x0204, at(0, 0) + le16(40) + '\0' + "abc"))}) << QStringLiteral("middle");
        QTest::newRow("sheet wider than a table")
            << workbook({sheet(number(0, 20000, 1) + number(999, 0, 1))}) << QStringLiteral("more than a table holds");
        // Cells at row index 65535 and column index 255 span 65,536 x 256 cells, which is refused
        // as too many.
        QTest::newRow("sheet of too many cells")
            << workbook({sheet(number(65535, 0, 1) + number(0, 255, 1))}) << QStringLiteral("more than a table holds");
    }
    void damagedStreams()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QString, named);
        const QString why = xlstest::refusal([&] { readAll(xls::readBookStream(stream)); });
        QVERIFY2(why.contains(named), qPrintable(why));
    }

    // Half a character (a UTF-16 surrogate without its partner) reads as
    // U+FFFD, in the shared strings and in a cell's own text; a pair split
    // between a record and its CONTINUE record stays one character.
    void halfCharactersReadAsReplacement_data()
    {
        QTest::addColumn<QByteArray>("strings"); // the SST record and its CONTINUE records
        QTest::addColumn<QString>("text");
        // one builds a shared-string table holding a single string of 16-bit units, with its
        // length counted in units, so a lone surrogate counts as one.
        const auto one = [](const QString &text) { return sst(le16(int(text.size())) + '\x01' + wide(text), 1); };
        QTest::newRow("high surrogate alone") << one(filetest::units({u'a', 0xD83D, u'b'})) << QStringLiteral("a\uFFFDb");
        QTest::newRow("low surrogate alone") << one(filetest::units({0xDE00})) << QStringLiteral("\uFFFD");
        QTest::newRow("low before high") << one(filetest::units({0xDE00, 0xD83D})) << QStringLiteral("\uFFFD\uFFFD");
        QTest::newRow("high at the end") << one(filetest::units({u'a', u'b', 0xD83D})) << QStringLiteral("ab\uFFFD");
        QTest::newRow("pair") << one(QStringLiteral("a\U0001F600")) << QStringLiteral("a\U0001F600");
        // The CONTINUE record starts with its own option byte, then the low surrogate, which joins
        // the high one left at the end of the first record.
        QTest::newRow("pair split between records")
            << sst(le16(3) + '\x01' + wide(filetest::units({u'a', 0xD83D})), 1) + rec(0x003C, '\x01' + wide(filetest::units({0xDE00})))
            << QStringLiteral("a\U0001F600");
        // Here the CONTINUE record carries 8-bit text, "b", so the high surrogate has no partner
        // and becomes U+FFFD.
        QTest::newRow("high at a record's end, no low after it")
            << sst(le16(3) + '\x01' + wide(filetest::units({u'a', 0xD83D})), 1) + rec(0x003C, QByteArray("\0b", 2))
            << QStringLiteral("a\uFFFDb");
    }
    void halfCharactersReadAsReplacement()
    {
        QFETCH(QByteArray, strings);
        QFETCH(QString, text);
        // The cell's own text, "x" followed by a lone low surrogate, goes into a LABEL at B1
        // beside the shared string at A1, so one row checks both paths.
        const QString own = filetest::units({u'x', 0xDE00});
        const QByteArray ownLabel = rec(0x0204, at(0, 1) + le16(int(own.size())) + '\x01' + wide(own));
        const Rows rows = xls::sheetRows(xls::readBookStream(workbook({sheet(labelSst(0, 0, 0) + ownLabel)}, strings)), 0);
        QCOMPARE(rows, (Rows{{text, QStringLiteral("x\uFFFD")}}));
    }

    void noSuchSheet()
    {
        const xls::Book book = xls::readBookStream(workbook({sheet(number(0, 0, 1))}));
        QCOMPARE(book.sheets.size(), 1);
        // Only index 0 exists, so -1 and 1 both fall outside and must be refused rather than read.
        for (int index : {-1, 1}) {
            const QString why = xlstest::refusal([&] { xls::sheetRows(book, index); });
            QVERIFY2(why.contains(QStringLiteral("no sheet number")), qPrintable(why));
        }
    }
};

// The reader needs no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestXlsReader)
#include "test_xls_reader.moc"
