// Hostile input through the table's loads and pastes: texts longer than a
// cell holds (in every format, just over the limit and exactly at it), parts
// nested deeper than any workbook needs, and pastes of millions of lines. Each
// is refused with the load's error box or the paste's warning and leaves the
// table as it was; what lies at the limits loads. A command that fails shows
// the user why.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/tablecommand.h"
#include "sheetgrid/tablelimits.h"
#include "sheetgrid/xlsbiff.h"
#include "sheetgrid/xlscontainer.h"

#include "filefixture.h"
#include "structfixture.h"
#include "zipfixture.h"
#include "../failurecases.h"

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QTest>


using filetest::BoxLog;
using filetest::cell;
using filetest::put;

namespace {

constexpr int kLimit = int(sheetgrid::kMaxCellTextUnits);

// Opening tag and type prefix used to rewrite workbook.xml.rels so that it also points at a shared
// strings part.
const QByteArray kRelsHead = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
const QByteArray kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A whole .xlsx archive whose single worksheet holds sheetData.
QByteArray xlsx(const QByteArray &sheetData)
{
    return ziptest::zip(ziptest::workbookEntries(sheetData));
}

QByteArray inlineText(const QByteArray &text)
{
    // An inline string cell keeps its text inside the sheet part, so a refusal names sheet1.xml.
    return xlsx("<row><c r=\"A1\" t=\"inlineStr\"><is><t>" + text + "</t></is></c></row>");
}

QByteArray sharedText(const QByteArray &text)
{
    // A1 of type s holds index 0 into the shared string table; the rels entry is replaced so the
    // workbook finds sharedStrings.xml, whose only item holds text.
    QList<ziptest::Entry> entries = ziptest::workbookEntries("<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>");
    entries = ziptest::with(entries, {"xl/_rels/workbook.xml.rels",
                                      kRelsHead + "<Relationship Id=\"rId1\" Type=\"" + kRelType
                                          + "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
                                            "Type=\"" + kRelType
                                          + "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"});
    entries = ziptest::with(entries, {"xl/sharedStrings.xml", "<sst><si><t>" + text + "</t></si></sst>"});
    return ziptest::zip(entries);
}

// A cell A1 with `depth` elements nested inside it, behind its value 1.
QByteArray nestedInCell(int depth)
{
    // The value comes before the nesting, so A1 reads 1 when the nesting is accepted.
    return xlsx("<row><c r=\"A1\"><v>1</v>" + QByteArray("<x>").repeated(depth) + QByteArray("</x>").repeated(depth)
                + "</c></row>");
}

// Writes a BIFF record as a 16-bit id, a 16-bit body length and then the body; the length cast
// means each body must stay under 65536 bytes.
void putRecord(QByteArray &out, std::uint16_t id, const QByteArray &body)
{
    xls::putU16(out, id);
    xls::putU16(out, std::uint16_t(body.size()));
    out.append(body);
}

// `head`, then a BIFF8 string of `count` Latin-1 "x", as a record of `id` and
// CONTINUE records, each of these starting with the characters' width flag.
void putStringRecord(QByteArray &out, std::uint16_t id, QByteArray head, int count)
{
    // BIFF8 string header: the character count as 16 bits, then flag 0 for one byte per character.
    xls::putU16(head, std::uint16_t(count));
    xls::putU8(head, 0);
    QByteArray body = head;
    int left = count;
    bool first = true;
    // first makes the loop write one record even when count is 0. Each pass fills the body up to
    // kMaxRecordBody, and every pass after the first goes out as a CONTINUE record.
    while (first || left > 0) {
        const int room = xls::kMaxRecordBody - int(body.size());
        const int n = std::min(room, left);
        body.append(QByteArray(n, 'x'));
        left -= n;
        putRecord(out, first ? id : std::uint16_t(xls::kContinue), body);
        first = false;
        body = QByteArray(1, '\0'); // the flag of the next part
    }
}

// BOF body: the BIFF8 version, the substream type (globals or worksheet), then 12 zero bytes for
// the remaining fields.
QByteArray bofBody(std::uint16_t type)
{
    QByteArray body;
    xls::putU16(body, xls::kBiff8Version);
    xls::putU16(body, type);
    body.append(QByteArray(12, '\0'));
    return body;
}

// An .xls workbook of one sheet "S" whose A1 holds `count` "x": a LABEL record
// of its own, or a LABELSST record and the shared-string table.
QByteArray xlsText(int count, bool shared)
{
    QByteArray globals;
    putRecord(globals, xls::kBof, bofBody(xls::kBofGlobals));
    if (shared) {
        QByteArray head;
        // SST header: total and unique string counts, both 1.
        xls::putU32(head, 1);
        xls::putU32(head, 1);
        putStringRecord(globals, xls::kSst, head, count);
    }
    QByteArray entry;
    xls::putU32(entry, 0); // the sheet's offset, set below
    // Sheet state and sheet type bytes, both 0, then the name's length 1 and flag 0 for a one-byte
    // name.
    xls::putU8(entry, 0);
    xls::putU8(entry, 0);
    xls::putU8(entry, 1);
    xls::putU8(entry, 0);
    entry.append('S');
    // The offset field starts just after the BOUNDSHEET record's 4-byte header, measured from
    // globals' size before the record is appended.
    const qsizetype entryAt = globals.size() + 4;
    putRecord(globals, xls::kBoundSheet, entry);
    putRecord(globals, xls::kEof, {});

    QByteArray sheet;
    putRecord(sheet, xls::kBof, bofBody(xls::kBofWorksheet));
    QByteArray cell(6, '\0'); // row 0, column 0, format 0
    if (shared) {
        // The LABELSST body ends with index 0 into the shared-string table.
        xls::putU32(cell, 0);
        putRecord(sheet, xls::kLabelSst, cell);
    } else {
        putStringRecord(sheet, xls::kLabel, cell, count);
    }
    putRecord(sheet, xls::kEof, {});

    QByteArray offset;
    // The worksheet stream follows the globals directly, so its BOF lies at globals.size().
    xls::putU32(offset, std::uint32_t(globals.size()));
    globals.replace(entryAt, 4, offset);
    return xls::compoundFile(globals + sheet);
}

void load(CleverTableWidget &table, const QString &file)
{
    // Picks the loader from the extension; anything else, here .xls, goes to load_excel03.
    if (file.endsWith(QStringLiteral(".csv")))
        table.load_csv(file);
    else if (file.endsWith(QStringLiteral(".xlsx")))
        table.load_excel(file);
    else
        table.load_excel03(file);
}

// Exact texts of the paste warnings. hostilePastes compares the whole text, so a change to these
// messages must be matched here.
const QString kTextWarning = QStringLiteral("单元格文本超出长度上限（32767 个字符），操作已取消");
const QString kSizeWarning = QStringLiteral("表格将超出大小上限（1048576 行、16384 列、10000000 个单元格），操作已取消");
const QString kNumbersWarning = QStringLiteral("粘贴的数字太多：表格最多 1048576 行、10000000 个单元格");

} // namespace

class TestTableHostileInput : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }
    // Clears the clipboard after each test so millions of pasted characters do not stay on it.
    void cleanup() { QApplication::clipboard()->setText(QString()); }

    void hostileFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal"); // part of the box text; empty: the file loads
        QTest::addColumn<QString>("loaded");  // A1 after a load
        // limit is kLimit Latin-1 bytes, one UTF-16 unit each once loaded.
        const QByteArray limit(kLimit, 'x');
        const QString limitText(kLimit, u'x');
        const QByteArray wide = "\xF0\x9F\x98\x80"; // one character, two UTF-16 units

        QTest::newRow("CSV: field at the limit") << "a.csv" << limit << "" << limitText;
        // 32765 x plus one two-unit character make 32767 units, exactly the limit; the case after
        // next uses 32766 x and so reaches 32768, one over.
        QTest::newRow("CSV: at the limit with a character beyond the basic plane")
            << "a.csv" << limit.left(kLimit - 2) + wide << "" << QString(kLimit - 2, u'x') + QString::fromUtf8(wide);
        QTest::newRow("CSV: field one over") << "a.csv" << limit + "x" << "cell A1: a text of 32768 characters" << "";
        QTest::newRow("CSV: one over by a character beyond the basic plane")
            << "a.csv" << limit.left(kLimit - 1) + wide << "cell A1: a text of 32768 characters" << "";
        // The quoted B2 holds kLimit x and then a doubled quote, which is one escaped quote
        // character, making 32768 characters.
        QTest::newRow("CSV: quoted field one over in the second row")
            << "a.csv" << "a\r\nb,\"" + limit + "\"\"\"\r\n" << "cell B2: a text of 32768 characters" << "";
        // For fields too large to finish reading, the refusal says only "more than 32767
        // characters" and gives no exact count.
        QTest::newRow("CSV: megabytes of zero bytes")
            << "a.csv" << QByteArray(8 << 20, '\0') << "cell A1: a text of more than 32767 characters" << "";
        QTest::newRow("CSV: quoted field left open over megabytes")
            << "a.csv" << "\"" + QByteArray(8 << 20, 'y') << "cell A1: a text of more than 32767 characters" << "";

        QTest::newRow("xlsx: inline text at the limit") << "a.xlsx" << inlineText(limit) << "" << limitText;
        QTest::newRow("xlsx: shared string at the limit") << "a.xlsx" << sharedText(limit) << "" << limitText;
        QTest::newRow("xlsx: inline text one over")
            << "a.xlsx" << inlineText(limit + "x") << "xl/worksheets/sheet1.xml, line 1: a text of 32768 characters" << "";
        QTest::newRow("xlsx: shared string one over")
            << "a.xlsx" << sharedText(limit + "x") << "xl/sharedStrings.xml, line 1: a text of 32768 characters" << "";
        // 16 MiB of text hits the reader's 1048576-byte bound on a single text, tag or comment,
        // and that refusal is the one expected here.
        QTest::newRow("xlsx: text of megabytes")
            << "a.xlsx" << inlineText(QByteArray(16 << 20, 'x'))
            << "xl/worksheets/sheet1.xml: a text, tag or comment of more than 1048576 bytes" << "";
        // 252 x elements are the deepest the cell holds; one more crosses the 256-deep bound the
        // refusal names.
        QTest::newRow("xlsx: nesting at the bound") << "a.xlsx" << nestedInCell(252) << "" << "1";
        QTest::newRow("xlsx: nesting one over")
            << "a.xlsx" << nestedInCell(253) << "xl/worksheets/sheet1.xml: elements nested more than 256 deep" << "";
        // Only the tail of the refusal is matched for these, as it also is for the millions of
        // unclosed tags that never reach a cell.
        QTest::newRow("xlsx: millions of nested elements")
            << "a.xlsx" << nestedInCell(4'000'000) << "elements nested more than 256 deep" << "";
        QTest::newRow("xlsx: millions of unclosed elements")
            << "a.xlsx" << xlsx(QByteArray("<x>").repeated(16'000'000)) << "elements nested more than 256 deep" << "";

        // In .xls the text is checked both as a LABEL record and as shared string 0 of the SST,
        // each split over CONTINUE records.
        QTest::newRow("xls: text at the limit") << "a.xls" << xlsText(kLimit, false) << "" << limitText;
        QTest::newRow("xls: shared string at the limit") << "a.xls" << xlsText(kLimit, true) << "" << limitText;
        QTest::newRow("xls: text one over")
            << "a.xls" << xlsText(kLimit + 1, false) << "cell A1 of sheet \"S\": a text of 32768 characters" << "";
        QTest::newRow("xls: shared string one over")
            << "a.xls" << xlsText(kLimit + 1, true) << "shared string 0: a text of 32768 characters" << "";
    }

    void hostileFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        QFETCH(QString, loaded);
        const QString file = dir.filePath(name);
        QVERIFY(filetest::writeFile(file, bytes));
        BoxLog boxes;
        // A 3 by 3 table with keep in B2: a load that succeeds clears it, a refused one leaves it,
        // and the size stays 3 by 3 either way.
        CleverTableWidget table(nullptr, 3, 3);
        put(table, 1, 1, QStringLiteral("keep"));
        load(table, file);
        QCOMPARE(table.rowCount(), 3);
        QCOMPARE(table.columnCount(), 3);
        if (refusal.isEmpty()) {
            QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.boxes.value(0).text.left(300)));
            QVERIFY(cell(table, 0, 0) == loaded); // not QCOMPARE: no 32767 characters in the log
            QCOMPARE(cell(table, 1, 1), QString());
            return;
        }
        // A refusal shows exactly one critical box, whose text starts with the load-failure
        // heading and contains the located reason.
        QCOMPARE(boxes.boxes.size(), 1);
        const dialogseam::MessageRequest &box = boxes.boxes.first();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("加载错误"));
        QVERIFY2(box.text.startsWith(QStringLiteral("加载文件失败\n\n")) && box.text.contains(refusal),
                 qPrintable(box.text.left(300)));
        QCOMPARE(cell(table, 0, 0), QString());
        QCOMPARE(cell(table, 1, 1), QStringLiteral("keep"));
    }

    void hostilePastes_data()
    {
        QTest::addColumn<bool>("replaceColumn"); // paste_col instead of paste_selection
        QTest::addColumn<int>("columns");        // of the table
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("warning"); // empty: the paste is made
        QTest::addColumn<QString>("pasted");  // A1 after the paste
        const QString limit(kLimit, u'x');
        // digits is kLimit ones, a number far beyond the range of a double.
        const QString digits(kLimit, u'1');

        QTest::newRow("paste: field at the limit") << false << 3 << limit << "" << limit;
        // A trailing CR LF ends the row without adding a character to the field.
        QTest::newRow("paste: field at the limit before CR LF") << false << 3 << limit + "\r\n" << "" << limit;
        QTest::newRow("paste: field one over") << false << 3 << limit + "x" << kTextWarning << "";
        QTest::newRow("paste: field one over in a later row")
            << false << 3 << "a\tb\n" + limit + "x\n" << kTextWarning << "";
        // 1048577 line breaks need more rows than the 1048576 allowed; 20 million breaks are
        // refused with the same warning.
        QTest::newRow("paste: more lines than rows") << false << 3 << QString(1'048'577, u'\n') << kSizeWarning << "";
        QTest::newRow("paste: 20 million line breaks") << false << 3 << QString(20'000'000, u'\n') << kSizeWarning
                                                       << "";
        // 16384 tabs split one line into 16385 fields, one more than the 16384 columns allowed.
        QTest::newRow("paste: more tabs than columns") << false << 3 << QString(16'384, u'\t') << kSizeWarning << "";

        // 32767 ones parse as a number too large for a double, so A1 reads inf.
        QTest::newRow("paste_col: number at the limit") << true << 3 << digits << "" << "inf";
        QTest::newRow("paste_col: number one over") << true << 3 << digits + "1" << kTextWarning << "";
        // One column allows 1048576 rows, so 1048577 numbers are refused; with 20 columns the
        // 10000000-cell bound allows 500000 rows, so 500001 numbers are refused.
        QTest::newRow("paste_col: more numbers than rows")
            << true << 1 << QStringLiteral("1\n").repeated(1'048'577) << kNumbersWarning << "";
        QTest::newRow("paste_col: more numbers than cells")
            << true << 20 << QStringLiteral("2 ").repeated(500'001) << kNumbersWarning << "";
    }

    void hostilePastes()
    {
        QFETCH(bool, replaceColumn);
        QFETCH(int, columns);
        QFETCH(QString, text);
        QFETCH(QString, warning);
        QFETCH(QString, pasted);
        structtest::Boxes boxes;
        // keep sits in A2, inside the column that paste_col replaces, so a refused replace must
        // leave it there.
        CleverTableWidget table(nullptr, 3, columns);
        put(table, 1, 0, QStringLiteral("keep"));
        // paste_col replaces the selected column A1:A3; paste_selection pastes at A1.
        if (replaceColumn)
            structtest::selectBlock(table, 0, 0, 2, 0);
        else
            structtest::selectBlock(table, 0, 0, 0, 0);
        QApplication::clipboard()->setText(text);
        if (replaceColumn)
            table.paste_col();
        else
            table.paste_selection();
        if (warning.isEmpty()) {
            QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.value(0)));
            QVERIFY(cell(table, 0, 0) == pasted);
            return;
        }
        // A refusal shows one warning parented to the table and leaves the size, A1 and A2 as they
        // were.
        QCOMPARE(boxes.texts, QStringList{warning});
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("警告")});
        QCOMPARE(boxes.parents.first(), &table);
        QCOMPARE(table.rowCount(), 3);
        QCOMPARE(table.columnCount(), columns);
        QVERIFY(table.item(0, 0) == nullptr);
        QCOMPARE(cell(table, 1, 0), QStringLiteral("keep"));
    }

    // The row limit paste-replace counts numbers against: the most rows the
    // table's columns allow.
    void rowsForColumns()
    {
        // maxTableRows is the largest row count fitsTableLimits accepts. For 9 columns the
        // 1048576-row bound decides; from 10 columns on the 10000000-cell bound does, so 10
        // columns give 1000000 rows.
        for (const std::int64_t columns : {1, 2, 9, 10, 11, 20, 610, 16'383, 16'384}) {
            const std::int64_t rows = sheetgrid::maxTableRows(columns);
            QVERIFY(sheetgrid::fitsTableLimits(rows, columns));
            QVERIFY(!sheetgrid::fitsTableLimits(rows + 1, columns));
        }
        // Past 16384 columns no row count fits, so the result is 0.
        QCOMPARE(sheetgrid::maxTableRows(16'385), 0);
    }

    // A command that fails (in practice: memory ran out) tells the user so.
    void failedCommandShowsABox_data()
    {
        // Each row gives a failure kind and the reason text it should show.
        failurecases::addRows();
    }

    void failedCommandShowsABox()
    {
        QFETCH(int, kind);
        QFETCH(QString, why);
        structtest::Boxes boxes;
        CleverTableWidget table(nullptr, 2, 2);
        // runCommand runs the action under the command name and turns the thrown failure into one
        // error box parented to the table, with the reason after the heading.
        sheetgrid::runCommand(table, "paste", [kind] { failurecases::throwFailure(kind); });
        QCOMPARE(boxes.parents, QList<QWidget *>{&table});
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("操作错误")});
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("操作未能完成\n\n") + why});
    }
};

QTEST_MAIN(TestTableHostileInput)
#include "test_table_hostile_input.moc"
