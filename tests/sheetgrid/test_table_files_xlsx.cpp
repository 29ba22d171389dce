// .xlsx workbooks through the table: loading with and without the sheet
// chooser, and saving, checked by python3-openpyxl reading what we wrote.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/xlsxwrite.h"

#include "filefixture.h"
#include "tablefixture.h"
#include "zipfixture.h"

#include "sheetgriditem/celltext.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using filetest::BoxLog;
using filetest::ChooserDriver;
using filetest::cell;
using filetest::put;

namespace {

// A workbook of three sheets "A", "B", "C" with "B" active; each holds its name in A1.
bool writeThreeSheets(const QString &file)
{
    // QFile::encodeName gives the path in the local 8-bit form the C library opens; a null
    // workbook means it could not be created.
    lxw_workbook *wb = workbook_new(QFile::encodeName(file).constData());
    if (wb == nullptr)
        return false;
    for (const char *name : {"A", "B", "C"}) {
        lxw_worksheet *sheet = workbook_add_worksheet(wb, name);
        worksheet_write_string(sheet, 0, 0, name, nullptr);
        // Making "B" active is what the chooser's start row of 1 is checked against.
        if (QByteArray(name) == "B")
            worksheet_activate(sheet);
    }
    // workbook_close is where the file is written, so only its result tells whether the workbook
    // exists.
    return workbook_close(wb) == LXW_NO_ERROR;
}

// What openpyxl finds in a saved workbook: sheet names and every cell of the
// first sheet as [row, column, type, value].
const char *const kOpenpyxlReader = R"(
import json, sys
from openpyxl import load_workbook
wb = load_workbook(sys.argv[1])
ws = wb.worksheets[0]
cells = [[c.row, c.column, c.data_type, c.value] for row in ws.iter_rows() for c in row if c.value is not None]
print(json.dumps({'sheets': wb.sheetnames, 'cells': cells}))
)";

} // namespace

// Each slot builds its own table and logs; only the temporary directory is shared between slots.
class TestTableFilesXlsx : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void oneSheetLoadsWithoutChooser()
    {
        BoxLog boxes;
        DebugCapture debug;
        // The sheet holds the number 3 at C3, a formula at D3 with its stored result 6, and an
        // inline text "=C3*2" at E3.
        QVERIFY(filetest::writeFile(path("one.xlsx"),
                                    ziptest::zip(ziptest::workbookEntries(
                                        "<row r=\"3\"><c r=\"C3\"><v>3</v></c><c r=\"D3\"><f>C3*2</f><v>6</v></c>"
                                        "<c r=\"E3\" t=\"inlineStr\"><is><t>=C3*2</t></is></c></row>"))));
        ChooserDriver driver(filetest::pickRow(-1), 500);
        CleverTableWidget table(nullptr, 2, 2);
        put(table, 0, 0, QStringLiteral("old"));
        table.load_excel(path("one.xlsx"));
        QVERIFY(!driver.seen);
        QVERIFY(boxes.boxes.isEmpty());
        // Grown from 2 by 2 to the sheet's 3 rows and 5 columns, up to E3.
        QCOMPARE(table.rowCount(), 3);
        QCOMPARE(table.columnCount(), 5);
        // The old "old" at A1 is cleared, since A1 is empty in the sheet.
        QCOMPARE(cell(table, 0, 0), QString());
        QCOMPARE(cell(table, 2, 2), QStringLiteral("3"));
        QCOMPARE(cell(table, 2, 3), QStringLiteral("6")); // the stored result, not the formula
        // Inline text beginning with "=" becomes a formula of the table, whose own result for 3*2
        // is "6.0".
        QCOMPARE(cell(table, 2, 4), QStringLiteral("6.0")); // a text that is a formula of ours
        // The sheet that workbookEntries writes is named "Data".
        QCOMPARE(debug.lines.filter(QStringLiteral("Loaded")),
                 (QStringList{QStringLiteral("Loaded file: ") + path("one.xlsx"), QStringLiteral("Loaded sheet: Data")}));
    }

    void chooserOpensOnTheActiveSheet_data()
    {
        QTest::addColumn<int>("pick"); // -1: OK on the start row; -2: cancel
        QTest::addColumn<QString>("loaded");
        QTest::newRow("active sheet") << -1 << "B";
        // Row 2 of the chooser is the third sheet, "C".
        QTest::newRow("another sheet") << 2 << "C";
        QTest::newRow("cancelled") << -2 << "kept";
    }

    void chooserOpensOnTheActiveSheet()
    {
        QFETCH(int, pick);
        QFETCH(QString, loaded);
        // Rewritten for each data row, with the same three sheets each time.
        QVERIFY(writeThreeSheets(path("three.xlsx")));
        BoxLog boxes;
        DebugCapture debug;
        CleverTableWidget table(nullptr, 1, 1);
        put(table, 0, 0, QStringLiteral("kept"));
        // The lambda is wrapped in std::function so that both branches of the conditional have one
        // type.
        ChooserDriver driver(pick == -2 ? std::function<void(QDialog *)>([](QDialog *d) { d->reject(); })
                                        : filetest::pickRow(pick));
        table.load_excel(path("three.xlsx"));
        QVERIFY(driver.seen);
        QVERIFY(!driver.timedOut);
        QCOMPARE(driver.items, (QStringList{"A", "B", "C"}));
        // Start row 1 is the active sheet "B", not the first sheet.
        QCOMPARE(driver.startRow, 1);
        QVERIFY(boxes.boxes.isEmpty());
        // A1 of each sheet holds the sheet's name, so A1 shows which sheet loaded, or "kept" after
        // cancelling.
        QCOMPARE(cell(table, 0, 0), loaded);
        if (pick == -2)
            QVERIFY(debug.lines.isEmpty());
        else
            QVERIFY(debug.lines.contains(QStringLiteral("Loaded sheet: ") + loaded));
    }

    void emptyAndBrokenWorkbooks()
    {
        BoxLog boxes;
        DebugCapture debug;
        CleverTableWidget table(nullptr, 2, 2);
        put(table, 1, 1, QStringLiteral("kept"));
        // A workbook whose sheet has no rows gives the "no content" box rather than a failure box.
        QVERIFY(filetest::writeFile(path("empty.xlsx"), ziptest::zip(ziptest::workbookEntries(""))));
        table.load_excel(path("empty.xlsx"));
        // The sheet part claims 4000 << 20 = 4,194,304,000 bytes unpacked, and the loader refuses
        // it with "the parts read unpack to".
        QVERIFY(filetest::writeFile(path("bomb.xlsx"),
                                    ziptest::zip(ziptest::with(ziptest::workbookEntries(""),
                                                               {"xl/worksheets/sheet1.xml", "<worksheet/>", false,
                                                                std::uint32_t(4000) << 20}))));
        table.load_excel(path("bomb.xlsx"));
        // Plain text, which the loader reports as having no zip archive.
        QVERIFY(filetest::writeFile(path("text.xlsx"), "not a workbook"));
        table.load_excel(path("text.xlsx"));
        QCOMPARE(boxes.boxes.size(), 3);
        QCOMPARE(boxes.boxes[0].title, QStringLiteral("加载错误"));
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("Excel文件没有内容"));
        QVERIFY(boxes.boxes[1].text.startsWith(QStringLiteral("加载文件失败\n\nthe parts read unpack to")));
        QCOMPARE(boxes.boxes[2].text, QStringLiteral("加载文件失败\n\nthe file is not an .xlsx workbook (no zip archive)"));
        QCOMPARE(debug.lines.size(), 2);
        // None of the three refused loads changed the table.
        QCOMPARE(cell(table, 1, 1), QStringLiteral("kept"));

        // A sheet of empty texts loads: the table is cleared, no box.
        QVERIFY(filetest::writeFile(path("blank.xlsx"),
                                    ziptest::zip(ziptest::workbookEntries(
                                        "<row><c t=\"inlineStr\"><is><t></t></is></c></row>"))));
        // Unlike a sheet with no rows, a row with one empty text is loaded: no box, and B2 is
        // cleared.
        table.load_excel(path("blank.xlsx"));
        QCOMPARE(boxes.boxes.size(), 3);
        QCOMPARE(cell(table, 1, 1), QString());
    }

    void openpyxlReadsWhatWeSave()
    {
        BoxLog boxes;
        CleverTableWidget table(nullptr, 6, 6);
        // 32,767 units, the most one cell's text may hold; one more fails in
        // failedSaveKeepsTheOldWorkbook.
        const QString longText(32767, QChar(u'x'));
        // Texts that look like escapes are stored escaped; openpyxl, which
        // decodes no escapes, reads what is stored.
        const QStringList texts{"3.5",      " a ",     "a,b", "q\"q", "l1\nl2", "数据拟合", longText, "#ERR: Z9 is empty",
                                "x_x0041_y", "_x000D_", "_x005F_x0041_"};
        // The saved forms of the last three texts: a literal _xHHHH_ gets "_x005F_" put in front,
        // so "x_x0041_y" becomes "x_x005F_x0041_y".
        const QStringList stored{"x_x005F_x0041_y", "_x005F_x000D_", "_x005F_x005F_x005F_x0041_"};
        for (int i = 0; i < texts.size(); ++i)
            put(table, 2 + i / 4, 2 + i % 4, texts[i]); // C3:F4
        // A single blank, which is not saved, as the absent A1 below shows.
        put(table, 0, 0, QStringLiteral(" "));
        // An empty text at B2 is not saved either.
        put(table, 1, 1, QString());
        // A formula's result is saved, not its text.
        put(table, 5, 5, QStringLiteral("=C3*2"));
        static_cast<CleverTableWidgetItem *>(table.item(5, 5))->setText(QStringLiteral("=C3*2"));
        table.get_max_content_pos();
        table.save_excel(path("saved.xlsx"));
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().title, QStringLiteral("保存成功"));

        QString error;
        const QJsonObject found = QJsonDocument::fromJson(filetest::runPython(QString::fromLatin1(kOpenpyxlReader),
                                                                              {path("saved.xlsx")}, &error))
                                      .object();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(found.value(QStringLiteral("sheets")).toArray(), QJsonArray{QStringLiteral("Sheet1")});
        QJsonArray want;
        for (int i = 0; i < texts.size(); ++i) {
            // texts has 11 entries and stored 3, so i from 8 to 10 maps to stored 0 to 2 and every
            // earlier i gives a negative index.
            const qsizetype escaped = i - (texts.size() - stored.size());
            // openpyxl counts rows and columns from 1, hence 3 + i / 4 against the table's 2 + i /
            // 4; every value, "3.5" included, has type "s", a string.
            want.append(QJsonArray{3 + i / 4, 3 + i % 4, QStringLiteral("s"), escaped >= 0 ? stored[escaped] : texts[i]});
        }
        // F6 holds the formula's result "7.0" as a string.
        want.append(QJsonArray{6, 6, QStringLiteral("s"), QStringLiteral("7.0")});
        QCOMPARE(found.value(QStringLiteral("cells")).toArray(), want);

        // And it loads back as it was, without a chooser.
        CleverTableWidget back(nullptr, 1, 1);
        back.load_excel(path("saved.xlsx"));
        QCOMPARE(boxes.boxes.size(), 1);
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(cell(back, 2 + i / 4, 2 + i % 4), texts[i]);
        QCOMPARE(cell(back, 5, 5), QStringLiteral("7.0"));
        // A1's single blank did not come back.
        QCOMPARE(cell(back, 0, 0), QString());
    }

    // What the writer learns of the size of the sheet's part before the
    // library writes it (which tells, when the library's temporary files were
    // cut short, whether they had room): never less than the part the library
    // wrote, as python's zipfile reports its size, and more only by what it
    // rounds up of the frame around the rows.
    void sheetPartSizeIsKnownBeforehand_data()
    {
        QTest::addColumn<tablefile::Rows>("rows");
        // 300 rows of the same four number texts.
        QTest::newRow("numbers") << tablefile::Rows(300, QStringList{"1.5", "-20", "3e-7", "400000"});
        QTest::newRow("blanks at the ends") << tablefile::Rows{{" a", "b ", "\ta", "a\n", " "}, {"", "c"}};
        QTest::newRow("escapes") << tablefile::Rows{{"a&b<c>d\"e'f", "\r\x01\x1f\x7f", "x_x0041_y", "_x000D_"}};
        QTest::newRow("other scripts") << tablefile::Rows{{"数据拟合", "é", "😀"}};
        // 800 columns, all empty but index 27, column AB, and index 799, column ADT, each holding
        // its own column name.
        QStringList far(800);
        far[27] = QStringLiteral("AB");
        far[799] = QStringLiteral("ADT");
        // A 32,767-unit text of "&", each written as "&amp;", then an empty row between it and the
        // row of far cells.
        QTest::newRow("far cells and long texts") << tablefile::Rows{{QString(32767, QChar(u'&'))}, {}, far};
    }
    void sheetPartSizeIsKnownBeforehand()
    {
        QFETCH(tablefile::Rows, rows);
        const QString file = path(QStringLiteral("sized.xlsx"));
        xlsxfile::writeXlsx(rows, file);
        QString error;
        // zipfile reports the part's unpacked size from the archive's directory.
        const QByteArray printed = filetest::runPython(
            QStringLiteral("import sys, zipfile\n"
                           "print(zipfile.ZipFile(sys.argv[1]).getinfo('xl/worksheets/sheet1.xml').file_size)\n"),
            {file}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const std::int64_t written = printed.trimmed().toLongLong();
        QVERIFY(written > 0);
        const std::int64_t known = xlsxfile::sheetXmlBytes(rows);
        // The frame, counted as 1,024 bytes, takes 400 to 512: every cell and row is counted exactly.
        QVERIFY2(known - written >= 1024 - 512 && known - written <= 1024 - 400,
                 qPrintable(QStringLiteral("known ") + celltext::intText(known) + QStringLiteral(", written ")
                            + celltext::intText(written)));
    }

    void failedSaveKeepsTheOldWorkbook_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        // One unit over the 32,767 a cell takes.
        QTest::newRow("text too long for a cell") << QString(32768, QChar(u'x')) << "cell B1: ";
        // 0xD83D is a high surrogate with no low surrogate after it.
        QTest::newRow("half a character") << QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b")
                                          << "cell B1 holds half a character (the UTF-16 surrogate U+D83D";
        // Each literal _xHHHH_ is stored 6 characters longer, beyond what the library takes.
        QTest::newRow("stored form longer than the library takes")
            << QString(32760, QChar(u'x')) + QStringLiteral("_x0041_") << "cell B1: stored with its escapes";
    }

    void failedSaveKeepsTheOldWorkbook()
    {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        BoxLog boxes;
        DebugCapture debug;
        const QString file = path("kept.xlsx");
        QVERIFY(filetest::writeFile(file, "old workbook bytes"));
        // Two columns, so the text under test lands in B1, which every reason names.
        CleverTableWidget table(nullptr, 1, 2);
        put(table, 0, 0, QStringLiteral("fine"));
        put(table, 0, 1, text);
        table.get_max_content_pos();
        table.save_excel(file);
        // The old bytes come through the failed save unchanged.
        QCOMPARE(filetest::readFile(file), QByteArray("old workbook bytes"));
        // Nothing else with "kept" in its name, hidden files included, is left in the directory.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("kept")),
                 QStringList{QStringLiteral("kept.xlsx")});
        QCOMPARE(boxes.boxes.size(), 1); // no success box after the failure
        QCOMPARE(boxes.boxes.first().title, QStringLiteral("保存错误"));
        QVERIFY2(boxes.boxes.first().text.contains(reason), qPrintable(boxes.boxes.first().text));
        QCOMPARE(debug.lines.size(), 1);
        QVERIFY(debug.lines.first().startsWith(QStringLiteral("Error saving file: ")));
    }

    void emptyTableSavesAnEmptySheet()
    {
        BoxLog boxes;
        // A table with no rows or columns at all.
        CleverTableWidget table(nullptr, 0, 0);
        table.get_max_content_pos();
        table.save_excel(path("empty-save.xlsx"));
        QString error;
        const QJsonObject found = QJsonDocument::fromJson(filetest::runPython(QString::fromLatin1(kOpenpyxlReader),
                                                                              {path("empty-save.xlsx")}, &error))
                                      .object();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(found.value(QStringLiteral("sheets")).toArray(), QJsonArray{QStringLiteral("Sheet1")});
        // Still a workbook with one sheet "Sheet1", only with no cells.
        QCOMPARE(found.value(QStringLiteral("cells")).toArray(), QJsonArray());
    }
};

QTEST_MAIN(TestTableFilesXlsx)
#include "test_table_files_xlsx.moc"
