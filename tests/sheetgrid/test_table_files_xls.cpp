// .xls workbooks in the table: the sheet chooser (first sheet preselected,
// the choice taken by position), loads, the empty-sheet and failure boxes with
// the table left as it was, saves read back by python3-xlrd, and failed saves
// that leave the old file byte-identical with no success box.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/xlswriter.h"

#include "commandfixture.h"
#include "filefixture.h"
#include "tablefixture.h"
#include "xlsfixture.h"

#include <QDir>
#include <QTest>

using commandtest::put; // placed first, then given its text, so a formula sees the table's cells
using filetest::BoxLog;
using filetest::cell;
using filetest::ChooserDriver;

namespace {

// A small table with content, to see that a refused load leaves it alone.
void fillOld(CleverTableWidget &table)
{
    // Only two cells get text, so reading the 3-by-2 table back gives oldContent: "kept" at row 0,
    // column 1, "old" at row 2, column 0, and every other cell empty.
    put(table, 0, 1, QStringLiteral("kept"));
    put(table, 2, 0, QStringLiteral("old"));
}
// Row by row, each row as its column texts; a test that refuses a load compares the whole table
// with this, so any cell the load touched would show.
const QList<QStringList> oldContent{{"", "kept"}, {"", ""}, {"old", ""}};

// The file lines among the debug lines (formula cells write their own).
QStringList fileLines(const DebugCapture &debug)
{
    QStringList lines;
    // The order of the lines is kept, and only lines beginning "Loaded ", "Saved " or "Error "
    // pass, so what formula cells print while the table evaluates does not change the comparison.
    for (const QString &line : debug.lines)
        if (line.startsWith(QStringLiteral("Loaded ")) || line.startsWith(QStringLiteral("Saved ")) ||
            line.startsWith(QStringLiteral("Error ")))
            lines << line;
    return lines;
}

} // namespace

// Each slot builds its own table, box log and debug capture, so no slot sees another's boxes or
// lines; only the temporary directory is shared, and QTemporaryDir removes it with the object.
class TestTableFilesXls : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    // Every slot that writes a file depends on this directory, so a directory that could not be
    // made fails here, before them.
    void initTestCase() { QVERIFY(dir.isValid()); }

    // ---- loading ------------------------------------------------------------------

    void chooserOpensOnTheFirstSheet()
    {
        BoxLog boxes;
        DebugCapture debug;
        CleverTableWidget table(nullptr, 3, 2);
        fillOld(table);
        // pickRow(-1) presses OK on whatever row the chooser opens with, so the sheet that loads
        // shows which row was preselected.
        ChooserDriver driver(filetest::pickRow(-1));
        const QString file = xlstest::fixturePath(QStringLiteral("formulas.xls"));
        table.load_excel03(file);
        QVERIFY(driver.seen && !driver.timedOut);
        QCOMPARE(driver.items, (QStringList{"Formulas", "Zweite"}));
        QCOMPARE(driver.startRow, 0);
        QCOMPARE(driver.title, QStringLiteral("选择工作表"));
        QCOMPARE(driver.parent, &table);
        QVERIFY(boxes.boxes.isEmpty());
        // Exactly these two lines in this order: the file is logged before the sheet, and no error
        // line is added.
        QCOMPARE(debug.lines, (QStringList{"Loaded file: " + file, "Loaded sheet: Formulas"}));
        // Grown to the sheet's 11 rows and 6 columns; numbers as number texts, formulas as results.
        QCOMPARE(table.rowCount(), 11);
        QCOMPARE(table.columnCount(), 6);
        // The first row's first five columns show a number as "3.0", a plain text, then "1" and
        // "7", and an empty fifth cell.
        QCOMPARE(table.read_table_context().first().mid(0, 5), (QStringList{"3.0", "abcd", "1", "7", ""}));
        QCOMPARE(cell(table, 2, 1), QStringLiteral("3.0"));
        QCOMPARE(cell(table, 9, 0), QStringLiteral("-0.0"));
        // Row 2 held "old" before the load; the sheet's value replaces it.
        QCOMPARE(cell(table, 2, 0), QStringLiteral("2.5")); // the old "old" is gone
        QCOMPARE(cell(table, 0, 4), QString());
        QVERIFY(table.item(0, 4) == nullptr); // the empty formula text makes no cell
    }

    void chooserChoiceIsTakenByPosition()
    {
        BoxLog boxes;
        DebugCapture debug;
        CleverTableWidget table(nullptr, 3, 2);
        fillOld(table);
        // pickRow(1) presses OK on the second listed row, "Zweite", so the sheet is taken by its
        // position in the list.
        ChooserDriver driver(filetest::pickRow(1));
        table.load_excel03(xlstest::fixturePath(QStringLiteral("formulas.xls")));
        QVERIFY(driver.seen);
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(debug.lines.last(), QStringLiteral("Loaded sheet: Zweite"));
        // Three rows come back, and "kept" and "old" are gone although the sheet has nothing at
        // those cells, so the load cleared every old cell.
        QCOMPARE(table.read_table_context(), (QList<QStringList>{{"plain", ""}, {"", "7.0"}, {"", ""}}));
    }

    void declinedChooserChangesNothing()
    {
        BoxLog boxes;
        DebugCapture debug;
        CleverTableWidget table(nullptr, 3, 2);
        fillOld(table);
        SignalLog signal(&table);
        ChooserDriver driver([](QDialog *dialog) { dialog->reject(); });
        table.load_excel03(xlstest::fixturePath(QStringLiteral("formulas.xls")));
        QVERIFY(driver.seen);
        QVERIFY(boxes.boxes.isEmpty());
        // No debug line, no box and no signal: a declined chooser leaves the table and the logs as
        // they were.
        QVERIFY(debug.lines.isEmpty());
        QVERIFY(signal.entries.isEmpty());
        QCOMPARE(table.read_table_context(), oldContent);
    }

    void oneSheetLoadsWithoutChooser()
    {
        BoxLog boxes;
        DebugCapture debug;
        const QString file = path(QStringLiteral("one.xls"));
        // The first row is empty and the second holds a blank, a formula and a text, so the table
        // must grow from 1 by 1 to 2 rows of 3 columns.
        QVERIFY(filetest::writeFile(file, xls::writeBook({{}, {QString(), QStringLiteral("=1+2"), QStringLiteral("x")}})));
        CleverTableWidget table(nullptr, 1, 1);
        SignalLog signal(&table);
        ChooserDriver driver(filetest::pickRow(-1), 300);
        table.load_excel03(file);
        QVERIFY(!driver.seen);
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(fileLines(debug), (QStringList{"Loaded file: " + file, "Loaded sheet: Sheet1"}));
        // "=1+2" is loaded as a formula and shows its result "3"; the empty cells in front of it
        // stay empty.
        QCOMPARE(table.read_table_context(), (QList<QStringList>{{"", "", ""}, {"", "3", "x"}}));
        QCOMPARE(signal.count(QStringLiteral("contents")), 1); // one announcement for the load
    }

    void emptySheetIsReported()
    {
        BoxLog boxes;
        DebugCapture debug;
        const QString file = path(QStringLiteral("empty.xls"));
        // A sheet whose only cell is a single blank counts as having no content.
        QVERIFY(filetest::writeFile(file, xls::writeBook({{QStringLiteral(" ")}})));
        CleverTableWidget table(nullptr, 3, 2);
        fillOld(table);
        table.load_excel03(file);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().icon, QMessageBox::Critical);
        QCOMPARE(boxes.boxes.first().title, QStringLiteral("加载错误"));
        QCOMPARE(boxes.boxes.first().text, QStringLiteral("Excel文件没有内容"));
        QCOMPARE(boxes.parents.first(), &table);
        // An empty sheet gives a box but no debug line, unlike a failed load, which logs its
        // error.
        QVERIFY(debug.lines.isEmpty());
        QCOMPARE(table.read_table_context(), oldContent);
    }

    void failedLoadLeavesTheTable_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no file at all
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << QByteArray() << "cannot open";
        QTest::newRow("encrypted") << xlstest::fixture(QStringLiteral("encrypted.xls")) << "encrypted";
        QTest::newRow("Excel 5.0/95") << xlstest::fixture(QStringLiteral("biff5.xls")) << "BIFF5";
        QTest::newRow("CSV text") << QByteArray("1,2\r\n") << "not an .xls workbook";
        QByteArray cut = xlstest::fixture(QStringLiteral("formulas.xls"));
        // The first half of a good workbook; the chooser driver below answers a chooser in case
        // the sheet list is still readable.
        cut.truncate(cut.size() / 2);
        QTest::newRow("cut off") << cut << "damaged";
    }
    void failedLoadLeavesTheTable()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        const QString name = path(QStringLiteral("failed.xls"));
        // Earlier data rows wrote this same name, so it is removed before each row; for "missing
        // file" it then stays absent.
        QFile::remove(name);
        if (!file.isEmpty())
            QVERIFY(filetest::writeFile(name, file));
        BoxLog boxes;
        DebugCapture debug;
        CleverTableWidget table(nullptr, 3, 2);
        fillOld(table);
        SignalLog signal(&table);
        ChooserDriver driver(filetest::pickRow(-1), 2000); // a damaged workbook may still list its sheets
        table.load_excel03(name);
        QCOMPARE(boxes.boxes.size(), 1);
        const auto &box = boxes.boxes.first();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("加载错误"));
        // The box text is "加载文件失败", two line breaks, then the loader's description.
        QVERIFY2(box.text.startsWith(QStringLiteral("加载文件失败\n\n")), qPrintable(box.text));
        // 8 is the 6 characters of "加载文件失败" plus the two line breaks, which leaves the description
        // alone.
        const QString description = box.text.mid(8);
        QVERIFY2(description.contains(reason), qPrintable(description));
        // The debug line carries the same description as the box.
        QCOMPARE(debug.lines, QStringList{QStringLiteral("Error loading file: ") + description});
        QVERIFY(signal.entries.isEmpty());
        QCOMPARE(table.read_table_context(), oldContent);
    }

    // ---- saving ---------------------------------------------------------------------

    void savedTextsAreReadBack()
    {
        BoxLog boxes;
        DebugCapture debug;
        CleverTableWidget table(nullptr, 4, 5);
        // "数据" is 2 UTF-16 units, so this text has 12,000, within the 32,767 units one .xls cell
        // can hold.
        const QString longText = QStringLiteral("数据").repeated(6000);
        put(table, 0, 0, QStringLiteral("3"));
        // With A1 at "3" this shows "6.0", and the saved cell holds that result as text.
        put(table, 0, 1, QStringLiteral("=A1*2"));
        put(table, 0, 2, QStringLiteral("  "));
        put(table, 1, 3, QStringLiteral(" a "));
        put(table, 2, 0, QStringLiteral(" "));
        put(table, 2, 4, longText);
        // Z99 is an empty cell, so the formula shows an error text starting "#ERR: ", checked
        // below.
        put(table, 3, 1, QStringLiteral("=Z99"));
        table.get_max_content_pos();
        const QString file = path(QStringLiteral("saved.xls"));
        table.save_excel03(file);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().icon, QMessageBox::Information);
        QCOMPARE(boxes.boxes.first().title, QStringLiteral("保存成功"));
        QCOMPARE(boxes.boxes.first().text, QStringLiteral("文件已保存至：") + file);
        QCOMPARE(fileLines(debug), QStringList{QStringLiteral("Saved file: ") + file});

        // python3-xlrd: one sheet "Sheet1", every non-blank cell a text at its place.
        QString error;
        // The file's bytes go to python3-xlrd and come back as JSON; error holds the reader's
        // complaint and must stay empty.
        const QJsonObject book = xlstest::xlrdRead(filetest::readFile(file), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QJsonArray sheets = book.value(QStringLiteral("sheets")).toArray();
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(sheets.at(0).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Sheet1"));
        QStringList cells;
        for (const QJsonValue &v : sheets.at(0).toObject().value(QStringLiteral("cells")).toArray()) {
            const QJsonArray c = v.toArray();
            // Each cell becomes "row,column,type,value" with the value cut to 20 characters, so
            // the 12,000-unit text is compared by its start.
            cells << QStringLiteral("%1,%2,").arg(c.at(0).toInt()).arg(c.at(1).toInt()) + c.at(2).toString() + "," +
                         c.at(3).toString().left(20);
        }
        // Every value comes back as a text, even "3" and the formula result "6.0"; the single
        // blank at row 2, column 0 and the never-set cells are absent.
        QCOMPARE(cells, (QStringList{"0,0,text,3", "0,1,text,6.0", "0,2,text,  ", "1,3,text, a ",
                                     "2,4,text," + longText.left(20), "3,1,text," + cell(table, 3, 1).left(20)}));
        QVERIFY(cell(table, 3, 1).startsWith(QStringLiteral("#ERR: ")));

        // And our own load gives the table's texts back.
        CleverTableWidget back(nullptr, 1, 1);
        back.load_excel03(file);
        // Still one box: loading the saved file adds none.
        QCOMPARE(boxes.boxes.size(), 1);
        QList<QStringList> expected = table.read_table_context();
        // The one cell whose text the saved file does not keep.
        expected[2][0].clear(); // a single blank is not saved
        QCOMPARE(back.read_table_context(), expected);
    }

    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("named");
        // Index 65536 is row 65537, one past the 65,536 rows of an .xls sheet, so the error must
        // name the cell A65537.
        QTest::newRow("row 65537") << 65536 << 0 << 1 << "A65537";
        QTest::newRow("column 257") << 0 << 256 << 1 << "IW1";
        // One unit more than the 32,767 a cell's text may hold.
        QTest::newRow("text of 32768 units") << 1 << 1 << 32768 << "B2";
    }
    void failedSaveKeepsTheOldFile()
    {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(int, length);
        QFETCH(QString, named);
        BoxLog boxes;
        DebugCapture debug;
        CleverTableWidget table(nullptr, row + 1, col + 1);
        // A1 holds text too, so the sheet has content besides the cell that cannot be written.
        put(table, 0, 0, QStringLiteral("first"));
        put(table, row, col, QString(length, QChar(u'x')));
        table.get_max_content_pos();
        const QString file = path(QStringLiteral("kept.xls"));
        const QByteArray old = xls::writeBook({{QStringLiteral("old")}});
        QVERIFY(filetest::writeFile(file, old));
        table.save_excel03(file);
        QCOMPARE(boxes.boxes.size(), 1); // the error box, no success box after it
        QCOMPARE(boxes.boxes.first().icon, QMessageBox::Critical);
        QCOMPARE(boxes.boxes.first().title, QStringLiteral("保存错误"));
        QVERIFY2(boxes.boxes.first().text.startsWith(QStringLiteral("保存文件时出现错误\n\n")), qPrintable(boxes.boxes.first().text));
        // 11 is the 9 characters of "保存文件时出现错误" plus the two line breaks.
        const QString description = boxes.boxes.first().text.mid(11);
        QVERIFY2(description.contains(named), qPrintable(description));
        QCOMPARE(debug.lines, QStringList{QStringLiteral("Error saving file: ") + description});
        QCOMPARE(filetest::readFile(file), old);
        // No file with "kept" in its name other than kept.xls remains, hidden ones included, so
        // nothing the save wrote is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("kept")),
                 QStringList{QStringLiteral("kept.xls")});
    }
};

QTEST_MAIN(TestTableFilesXls)
#include "test_table_files_xls.moc"
