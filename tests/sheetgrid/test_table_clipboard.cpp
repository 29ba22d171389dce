// Copy, paste and clear of the table, the clipboard text of cells, and the
// growth limits that a paste respects.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/clipboardtext.h"
#include "sheetgrid/tablelimits.h"
#include "structfixture.h"
#include "tablefixture.h"

#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QFont>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace structtest;

// Registers the list-of-rows type with Qt's meta-type system, so QTest::addColumn and QFETCH can
// carry a QList<QStringList> in each data row of clipboardRows and clipboardShape.
Q_DECLARE_METATYPE(QList<QStringList>)

namespace {

// Writes the text to the application-wide clipboard. Every copy and paste test goes through this
// one global, so it carries text from one test to the next unless cleanup resets it.
void setClipboard(const QString &text)
{
    QApplication::clipboard()->setText(text);
}

// Reads the clipboard back as plain text, which is what copy_selection is expected to have
// written.
QString clipboard()
{
    return QApplication::clipboard()->text();
}

// Yields nullptr when the cell has no item or holds an item of another type, because dynamic_cast
// gives null on a mismatch. Callers that dereference the result rely on the cell having been
// filled by the fixture or by a paste.
CleverTableWidgetItem *cellAt(const QTableWidget &table, int row, int col)
{
    return dynamic_cast<CleverTableWidgetItem *>(table.item(row, col));
}

// 4 x 4, every cell "o".
std::unique_ptr<CleverTableWidget> oldTable()
{
    // Because all 16 cells start as "o", any cell that a paste leaves alone still reads "o" in
    // cellStates, and every changed cell stands out.
    return makeTable(4, 4, QStringList(16, QStringLiteral("o")));
}

} // namespace

class TestTableClipboard : public QObject
{
    Q_OBJECT

private slots:
    // Empties the clipboard after each test function, so text copied by one test cannot satisfy
    // the expectations of the next.
    void cleanup() { setClipboard(QString()); }

    // ---- The text format ----------------------------------------------------------

    void clipboardRows_data()
    {
        // Each row pairs a clipboard text with the rows that clipboardRows must split it into.
        // Lines split at LF, a CR is dropped only when it directly precedes that LF, and fields
        // split at tabs.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("rows");
        using L = QList<QStringList>;
        QTest::newRow("empty text: no row") << "" << L{};
        QTest::newRow("block") << "a\tb\nc\td" << L{{"a", "b"}, {"c", "d"}};
        QTest::newRow("trailing newline opens no row") << "a\tb\nc\td\n" << L{{"a", "b"}, {"c", "d"}};
        QTest::newRow("inner empty line is a row") << "a\n\nb" << L{{"a"}, {""}, {"b"}};
        QTest::newRow("inner empty line and trailing newline") << "a\n\nb\n" << L{{"a"}, {""}, {"b"}};
        QTest::newRow("CR LF line breaks") << "x\r\ny\r\n" << L{{"x"}, {"y"}};
        QTest::newRow("CR LF without final break") << "x\r\ny" << L{{"x"}, {"y"}};
        // A CR on its own, whether inside a line or ending an unterminated last line, is part of
        // the field text and is not read as a line break.
        QTest::newRow("CR inside a line stays") << "x\ry" << L{{"x\ry"}};
        QTest::newRow("CR of an unterminated last line stays") << "x\r" << L{{"x\r"}};
        QTest::newRow("empty field between tabs") << "p\t\tq" << L{{"p", "", "q"}};
        QTest::newRow("tab at line end") << "a\t" << L{{"a", ""}};
        // The single break ends an empty first line, and no row follows it because the text ends
        // there.
        QTest::newRow("one line break: one empty row") << "\n" << L{{""}};
        QTest::newRow("two line breaks: two empty rows") << "\n\n" << L{{""}, {""}};
        QTest::newRow("blanks are kept") << " a \t b" << L{{" a ", " b"}};
    }
    void clipboardRows()
    {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, rows);
        // The rows are compared field for field, so both the number of rows and the width of each
        // row must match.
        QCOMPARE(sheetgrid::clipboardRows(text), rows);
    }

    // The size a paste is checked against is that of the rows it then builds.
    void clipboardShape_data()
    {
        // Reuses every row of clipboardRows_data, whose two columns match this test's, and then
        // adds cases where the shape counts could drift from the built rows.
        clipboardRows_data();
        using L = QList<QStringList>;
        // "a\t\r\n" ends in an empty field after the tab, and its CR is eaten by the LF. The last
        // line "bcd\r" has no LF, so its CR stays. That gives 2 rows, 2 columns and a longest
        // field of 4.
        QTest::newRow("CR before the break of a field after a tab") << "a\t\r\nbcd\r" << L{{"a", ""}, {"bcd\r"}};
        // The widest row and the longest field come from different lines: 3 columns come from the
        // first line and a longest field of 7 comes from "longest".
        QTest::newRow("longest field in a short row") << "a\tb\tc\nlongest\n" << L{{"a", "b", "c"}, {"longest"}};
        // The CR LF closes an empty first row, and the trailing lone CR becomes the only field of
        // a second row, so the longest field is 1.
        QTest::newRow("lone CR line") << "\r\n\r" << L{{""}, {"\r"}};
    }
    void clipboardShape()
    {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, rows);
        QCOMPARE(sheetgrid::clipboardRows(text), rows);
        // The expected shape is derived from the rows themselves. columns is the field count of
        // the widest row and longest is the longest single field over all rows; both stay 0 when
        // there are no rows.
        qsizetype columns = 0;
        qsizetype longest = 0;
        for (const QStringList &fields : rows) {
            columns = std::max(columns, fields.size());
            for (const QString &field : fields)
                longest = std::max(longest, field.size());
        }
        // clipboardShape reads the text directly, and each of its three counts must equal what
        // clipboardRows would build from the same text.
        const sheetgrid::ClipboardShape shape = sheetgrid::clipboardShape(text);
        QCOMPARE(shape.rows, rows.size());
        QCOMPARE(shape.columns, columns);
        QCOMPARE(shape.longestField, longest);
    }

    void clipboardTextJoins()
    {
        // Joining is the inverse of splitting: fields are joined by tabs and rows by LF, with no
        // trailing newline. An empty field still gets its tab, so {{"x",""},{"",""}} gives
        // "x\t\n\t".
        QCOMPARE(sheetgrid::clipboardText({{"3", "6.0"}}), QStringLiteral("3\t6.0"));
        QCOMPARE(sheetgrid::clipboardText({{"x", ""}, {"", ""}}), QStringLiteral("x\t\n\t"));
        // Three empty one-field rows give only the two separating newlines, and an empty list
        // gives an empty string.
        QCOMPARE(sheetgrid::clipboardText({{""}, {""}, {""}}), QStringLiteral("\n\n"));
        QCOMPARE(sheetgrid::clipboardText({}), QString());
    }

    // ---- Copy -------------------------------------------------------------------------

    void copyGivesResultsNotFormulas()
    {
        // makeTable lays its list out row by row, so A1 holds "3" and B1 holds "0" until B1 is
        // replaced by the formula.
        auto table = makeTable(2, 2, {"3", "0"});
        cellAt(*table, 0, 1)->setText("=A1*2"); // evaluated where it stands
        selectBlock(*table, 0, 0, 0, 1);
        table->copy_selection();
        // B1 is copied as its evaluated result 6.0 (3 times 2, shown as a floating value) and A1
        // as its raw "3".
        QCOMPARE(clipboard(), QStringLiteral("3\t6.0"));
    }

    void copyGivesRawTextNotFormattedDisplay()
    {
        auto table = makeTable(1, 1, {"3.14159"});
        // Format 2 only changes the shown text to two decimals. The copy must still carry the full
        // 3.14159 and not the rounded 3.14.
        cellAt(*table, 0, 0)->setFormat(2);
        QCOMPARE(cellAt(*table, 0, 0)->displayText(), QStringLiteral("3.14"));
        selectBlock(*table, 0, 0, 0, 0);
        table->copy_selection();
        QCOMPARE(clipboard(), QStringLiteral("3.14159"));
    }

    void copyOfCellsWithoutItems_data()
    {
        // cells fills a 3 x 2 table row by row, and "-" leaves that cell without an item. bottom
        // and right close a selection anchored at A1.
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<int>("right");
        QTest::addColumn<QString>("text");
        // Only A1 has an item in the 2 x 2 block. A cell without an item copies as an empty field,
        // so the two lines become "x\t" and "\t".
        QTest::newRow("2x2 with only A1") << QStringList{"x"} << 1 << 1 << "x\t\n\t";
        QTest::newRow("column of three empty cells") << QStringList{} << 2 << 0 << "\n\n";
        // Index 4 of the row-by-row list is row 2, column 0. Column 0 therefore reads a, no item,
        // b, and it copies with an empty middle line.
        QTest::newRow("hole inside a column") << QStringList{"a", "-", "-", "-", "b"} << 2 << 0 << "a\n\nb";
    }
    void copyOfCellsWithoutItems()
    {
        QFETCH(QStringList, cells);
        QFETCH(int, bottom);
        QFETCH(int, right);
        QFETCH(QString, text);
        auto table = makeTable(3, 2, cells);
        selectBlock(*table, 0, 0, bottom, right);
        table->copy_selection();
        QCOMPARE(clipboard(), text);
    }

    void copyNeedsExactlyOneRange()
    {
        auto table = makeTable(3, 3, {"a", "b", "c"});
        table->disable_editing(); // copying works read-only
        setClipboard("kept");
        // Nothing is selected yet, so nothing is copied and the clipboard keeps "kept".
        table->copy_selection();
        QCOMPARE(clipboard(), QStringLiteral("kept"));
        // A1 and C1 are selected as two separate ranges; copying is refused again. The single
        // range B1:C1 selected below is then copied.
        table->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
        table->setRangeSelected(QTableWidgetSelectionRange(0, 2, 0, 2), true);
        table->copy_selection();
        QCOMPARE(clipboard(), QStringLiteral("kept"));
        selectBlock(*table, 0, 1, 0, 2);
        table->copy_selection();
        QCOMPARE(clipboard(), QStringLiteral("b\tc"));
    }

    // ---- Paste ----------------------------------------------------------------------------

    void paste_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<QStringList>("states");
        const QString o = QStringLiteral("o");
        // states lists the final 4 x 4 table row by row. Pasting the 2 x 2 block at row 2, column
        // 2 fills indexes 10, 11, 14 and 15.
        QTest::newRow("block at C3") << "a\tb\nc\td" << 2 << 2 << 4 << 4
                                     << QStringList{o, o, o, o, o, o, o, o, o, o, "a", "b", o, o, "c", "d"};
        QTest::newRow("block with trailing newline") << "a\tb\nc\td\n" << 2 << 2 << 4 << 4
                                                     << QStringList{o, o, o, o, o, o, o, o, o, o, "a", "b", o, o, "c", "d"};
        QTest::newRow("inner empty line empties its cell") << "a\n\nb" << 0 << 0 << 4 << 4
                                                           << QStringList{"a", o, o, o, "", o, o, o, "b", o, o, o, o, o, o, o};
        QTest::newRow("CR LF text") << "x\r\ny\r\n" << 0 << 0 << 4 << 4
                                    << QStringList{"x", o, o, o, "y", o, o, o, o, o, o, o, o, o, o, o};
        // The empty middle field still writes an item with empty text (""), where "-" would mean
        // no item.
        QTest::newRow("empty piece replaces the old item") << "p\t\tq" << 0 << 0 << 4 << 4
                                                           << QStringList{"p", "", "q", o, o, o, o, o, o, o, o, o, o, o, o, o};
        // The second line has a single field, so only A2 becomes "3" and B2 keeps its "o".
        QTest::newRow("short lines leave the rest") << "1\t2\n3" << 0 << 0 << 4 << 4
                                                    << QStringList{"1", "2", o, o, "3", o, o, o, o, o, o, o, o, o, o, o};
        // Pasting three fields at column 3 needs columns 3 to 5, so two columns are added. Their
        // cells in rows the paste does not reach have no item ("-").
        QTest::newRow("columns appended at the right") << "1\t2\t3" << 0 << 3 << 4 << 6
                                                       << QStringList{o, o, o, "1", "2", "3", o, o, o, o, "-", "-",
                                                                      o, o, o, o, "-", "-", o, o, o, o, "-", "-"};
        // Three lines pasted at row 3 need rows 3 to 5, so the table grows to 6 rows. The new rows
        // get items only where the paste wrote.
        QTest::newRow("rows appended at the bottom") << "1\n2\n3" << 3 << 0 << 6 << 4
                                                     << QStringList{o, o, o, o, o, o, o, o, o, o, o, o,
                                                                    "1", o, o, o, "2", "-", "-", "-", "3", "-", "-", "-"};
        // An empty text splits into no rows, so neither the size nor any cell changes.
        QTest::newRow("empty clipboard pastes nothing") << "" << 1 << 1 << 4 << 4 << QStringList(16, o);
    }
    void paste()
    {
        QFETCH(QString, text);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(QStringList, states);
        auto table = oldTable();
        // Headers are numbered before the paste, so the null header checks below for columns and
        // rows from 4 on concern only what the paste added.
        table->renumber_header();
        selectBlock(*table, row, col, row, col);
        // The log starts after setup, so the counts below cover the paste alone.
        SignalLog log(table.get());
        setClipboard(text);
        table->paste_selection();
        QCOMPARE(table->rowCount(), rows);
        QCOMPARE(table->columnCount(), cols);
        QCOMPARE(cellStates(*table), states);
        // One batch: the extent is announced once, also for an empty clipboard.
        QCOMPARE(log.count("contents"), 1);
        // Growth makes no header items and leaves the selection alone.
        for (int c = 4; c < cols; ++c)
            QCOMPARE(table->horizontalHeaderItem(c), nullptr);
        for (int r = 4; r < rows; ++r)
            QCOMPARE(table->verticalHeaderItem(r), nullptr);
        // The selection stays the single cell picked before the paste; it does not become the
        // pasted block.
        QCOMPARE(table->selectedRanges().size(), 1);
        QCOMPARE(table->selectedRanges().first().topRow(), row);
        QCOMPARE(table->selectedRanges().first().bottomRow(), row);
    }

    void pasteAtTheAnchorOfALargerSelection()
    {
        auto table = oldTable();
        table->selectColumn(2); // a whole column: the anchor is its row 0
        setClipboard("a\nb");
        table->paste_selection();
        // Only rows 0 and 1 of column 2 are written; the rest of the column keeps "o".
        QCOMPARE(colStates(*table, 2), (QStringList{"a", "b", "o", "o"}));
    }

    void copyThenPasteRoundTripsAHole()
    {
        // Column 0 holds a, no item and b, while C2 (index 5) holds "z", which the paste must
        // overwrite.
        auto table = makeTable(3, 3, {"a", "-", "-", "-", "-", "z", "b", "-", "-"});
        selectBlock(*table, 0, 0, 2, 0);
        table->copy_selection();
        QCOMPARE(clipboard(), QStringLiteral("a\n\nb"));
        selectBlock(*table, 0, 2, 0, 2);
        table->paste_selection();
        // The hole is copied as an empty line and pasted as an empty item over "z", so after the
        // round trip a cell without an item and an empty cell look alike.
        QCOMPARE(colStates(*table, 2), (QStringList{"a", "", "b"}));
    }

    void pastedFormulasSeeTheirNeighbours()
    {
        // Only A1 is filled, with "3"; the other eight cells have no item.
        auto table = makeTable(3, 3, {"3"});
        selectBlock(*table, 1, 0, 1, 0);
        setClipboard("=A1*2");
        table->paste_selection();
        // Pasted text is evaluated like typed text: the cell shows 6.0, while rawText keeps the
        // formula.
        QCOMPARE(cellAt(*table, 1, 0)->text(), QStringLiteral("6.0"));
        QCOMPARE(cellAt(*table, 1, 0)->rawText(), QStringLiteral("=A1*2"));
        QVERIFY(cellAt(*table, 1, 0)->is_formula());

        // A reference to a cell of the same paste that comes later in it.
        selectBlock(*table, 2, 0, 2, 0);
        // The leading blank still gives a formula. B3 receives the 4 from the same paste, later in
        // the text, and the result 5.0 shows that the formula sees that new value.
        setClipboard(" =B3+1\t4\n");
        table->paste_selection();
        QCOMPARE(cellAt(*table, 2, 0)->text(), QStringLiteral("5.0"));
        QCOMPARE(cellAt(*table, 2, 0)->rawText(), QStringLiteral(" =B3+1"));
    }

    void pasteReplacesFormatsWithPlainItems()
    {
        // A1 gets a decimal format, a yellow background, a bold font and centred alignment, and
        // the paste must drop all of them.
        auto table = makeTable(2, 2, {"1.2345", "x"});
        CleverTableWidgetItem *old = cellAt(*table, 0, 0);
        old->setFormat(2);
        old->setBackground(QBrush(Qt::yellow));
        QFont bold = old->font();
        bold.setBold(true);
        old->setFont(bold);
        old->setTextAlignment(Qt::AlignCenter);
        selectBlock(*table, 0, 0, 0, 0);
        setClipboard("9.876");
        table->paste_selection();
        CleverTableWidgetItem *now = cellAt(*table, 0, 0);
        QVERIFY(now != nullptr);
        QCOMPARE(now->displayText(), QStringLiteral("9.876"));
        // An empty dec() means no decimal format is left on the new item.
        QVERIFY(!now->dec().has_value());
        QCOMPARE(now->background().style(), Qt::NoBrush);
        QVERIFY(!now->font().bold());
        // Alignment is compared with a fresh QTableWidgetItem's default instead of a fixed flag
        // value.
        QCOMPARE(now->textAlignment(), QTableWidgetItem().textAlignment());
    }

    void pasteAndClearNeedEditing()
    {
        auto table = oldTable();
        // With editing off, both paste and clear must do nothing. The table must not even grow for
        // the third line "e", and no signal may be logged.
        table->disable_editing();
        selectBlock(*table, 0, 0, 1, 1);
        SignalLog log(table.get());
        setClipboard("a\tb\nc\td\ne");
        table->paste_selection();
        table->clear_selection();
        QCOMPARE(cellStates(*table), QStringList(16, "o"));
        QCOMPARE(table->rowCount(), 4);
        QVERIFY(log.entries.isEmpty());
    }

    void pasteNeedsExactlyOneRange()
    {
        auto table = oldTable();
        // Two ranges are selected, so the paste is refused. After clearSelection no range is
        // selected, and that paste is refused too.
        table->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
        table->setRangeSelected(QTableWidgetSelectionRange(2, 2, 2, 2), true);
        setClipboard("a");
        table->paste_selection();
        table->clearSelection();
        table->paste_selection();
        QCOMPARE(cellStates(*table), QStringList(16, "o"));
    }

    // ---- Growth limits ----------------------------------------------------------------------

    void mayGrowTo_data()
    {
        QTest::addColumn<qint64>("rows");
        QTest::addColumn<qint64>("cols");
        QTest::addColumn<bool>("allowed");
        // Rows are capped at 1,048,576 and columns at 16,384, each on its own. 1,000 x 10,000 is
        // exactly the 10,000,000-cell cap, and one more row of 10,000 cells passes it.
        QTest::newRow("most rows") << qint64(1'048'576) << qint64(1) << true;
        QTest::newRow("one row too many") << qint64(1'048'577) << qint64(1) << false;
        QTest::newRow("most columns") << qint64(1) << qint64(16'384) << true;
        QTest::newRow("one column too many") << qint64(1) << qint64(16'385) << false;
        QTest::newRow("most cells") << qint64(1'000) << qint64(10'000) << true;
        QTest::newRow("one row of cells too many") << qint64(1'001) << qint64(10'000) << false;
    }
    void mayGrowTo()
    {
        QFETCH(qint64, rows);
        QFETCH(qint64, cols);
        QFETCH(bool, allowed);
        // Boxes records each message box raised while it lives, together with its parent, title
        // and text.
        Boxes boxes;
        CleverTableWidget table(nullptr, 1, 1);
        QCOMPARE(table._may_grow_to(rows, cols), allowed);
        // A refused size raises exactly one warning, and an allowed size raises none.
        QCOMPARE(boxes.texts.size(), allowed ? 0 : 1);
        if (!allowed) {
            QCOMPARE(boxes.parents.first(), &table);
            QCOMPARE(boxes.titles.first(), QStringLiteral("警告"));
            QCOMPARE(boxes.texts.first(),
                     QStringLiteral("表格将超出大小上限（1048576 行、16384 列、10000000 个单元格），操作已取消"));
        }
    }

    void pasteBeyondTheLimitsChangesNothing()
    {
        Boxes boxes;
        // A one-row table is already at the column cap, with its last cell selected, so pasting
        // two fields there would need one more column.
        auto table = makeTable(1, int(sheetgrid::kMaxTableColumns), {"keep"});
        table->setItem(0, table->columnCount() - 1, new CleverTableWidgetItem("last"));
        selectBlock(*table, 0, table->columnCount() - 1, 0, table->columnCount() - 1);
        SignalLog log(table.get());
        setClipboard("a\tb");
        table->paste_selection();
        QCOMPARE(boxes.texts.size(), 1);
        QCOMPARE(table->columnCount(), int(sheetgrid::kMaxTableColumns));
        QCOMPARE(cellState(*table, 0, table->columnCount() - 1), QStringLiteral("last"));
        // The refusal comes before any change: no column is added, "last" is not overwritten and
        // no signal is logged.
        QVERIFY(log.entries.isEmpty());

        // A line wider than any table, pasted at A1 of a small table.
        auto small = makeTable(1, 1, {"keep"});
        selectBlock(*small, 0, 0, 0, 0);
        // kMaxTableColumns tabs make a line of that many plus one fields, one over the cap, even
        // though the table is only 1 x 1.
        setClipboard(QString(int(sheetgrid::kMaxTableColumns), u'\t'));
        small->paste_selection();
        QCOMPARE(boxes.texts.size(), 2);
        QCOMPARE(small->columnCount(), 1);
        QCOMPARE(cellState(*small, 0, 0), QStringLiteral("keep"));
    }

    // Random texts from the characters that matter: the pasted block shows the
    // text's rows, nothing outside it changes, and copying the block gives the
    // texts of its cells.
    void pasteRandomTexts()
    {
        // The fixed seed makes the 200 rounds identical on every run, so a failing text can be
        // reproduced.
        QRandomGenerator random(1515);
        // Tabs and LF are listed twice so they come up more often. "\r" alone gives CRs that end
        // no line, and "\r\n" gives real CR LF breaks.
        const QStringList pieces = {"a", "b7", " ", "=A1", "=Z9", "\t", "\t", "\n", "\n", "\r", "\r\n", "1e3"};
        const DebugCapture quiet; // thousands of debug lines
        // One table is reused and reset each round instead of being built anew.
        CleverTableWidget reused;
        CleverTableWidget *table = &reused;
        for (int round = 0; round < 200; ++round) {
            QString text;
            const int length = random.bounded(12);
            for (int i = 0; i < length; ++i)
                text += pieces[random.bounded(pieces.size())];
            const QList<QStringList> rows = sheetgrid::clipboardRows(text);
            // Both counts go to 0 first, which drops every old item, so the new 2 x 2 starts with
            // four fresh "o" items.
            table->setRowCount(0);
            table->setColumnCount(0);
            table->setRowCount(2);
            table->setColumnCount(2);
            for (int i = 0; i < 4; ++i)
                table->setItem(i / 2, i % 2, new CleverTableWidgetItem("o"));
            // The paste is anchored at B2, so the block starts at row 1, column 1.
            selectBlock(*table, 1, 1, 1, 1);
            setClipboard(text);
            table->paste_selection();

            qsizetype widest = 0;
            for (const QStringList &fields : rows)
                widest = std::max(widest, fields.size());
            // The table grows only as far as the block needs, never below its 2 x 2 start. For
            // example, "a\tb\nc" has 2 rows and a widest row of 2, which gives 3 x 3.
            QCOMPARE(table->rowCount(), std::max(2, 1 + int(rows.size())));
            QCOMPARE(table->columnCount(), std::max(2, 1 + int(widest)));
            // A1, B1 and A2 lie outside the block and must keep "o".
            QCOMPARE(cellState(*table, 0, 0), QStringLiteral("o"));
            QCOMPARE(cellState(*table, 0, 1), QStringLiteral("o"));
            QCOMPARE(cellState(*table, 1, 0), QStringLiteral("o"));
            for (int r = 0; r < rows.size(); ++r) {
                for (int c = 0; c < rows[r].size(); ++c) {
                    const auto *cell = cellAt(*table, 1 + r, 1 + c);
                    QVERIFY2(cell != nullptr, qPrintable(text));
                    // Each pasted cell holds its raw field text, formulas included.
                    QCOMPARE(cell->rawText(), rows[r][c]);
                }
            }
            // An empty text pastes no rows, so there is no block to select and copy.
            if (rows.isEmpty() || widest == 0)
                continue;
            // Copying the pasted block gives every cell's text, tab and newline separated.
            selectBlock(*table, 1, 1, int(rows.size()), int(widest));
            table->copy_selection();
            QStringList lines;
            for (int r = 1; r <= rows.size(); ++r) {
                QStringList fields;
                for (int c = 1; c <= widest; ++c)
                    fields << CleverTableWidgetItem::itemText(table->item(r, c));
                lines << fields.join(u'\t');
            }
            QCOMPARE(clipboard(), lines.join(u'\n'));
        }
    }

    // ---- Clear ---------------------------------------------------------------------------------

    void clearEmptiesItemsOfEveryRange()
    {
        // The 3 x 3 table is filled row by row; C1 and B3 have no item.
        auto table = makeTable(3, 3, {"a", "b", "-", "d", "e", "f", "g", "-", "i"});
        CleverTableWidgetItem *marked = cellAt(*table, 0, 0);
        marked->setBackground(QBrush(Qt::yellow));
        QFont bold = marked->font();
        bold.setBold(true);
        marked->setFont(bold);
        // The two ranges are row 0 and the first two cells of row 2, and clear works on both of
        // them.
        table->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 2), true);
        table->setRangeSelected(QTableWidgetSelectionRange(2, 0, 2, 1), true);
        SignalLog log(table.get());
        table->clear_selection();
        // A1, B1 and A3 keep an item with empty text. C1 and B3 still have no item, so clearing
        // never creates items.
        QCOMPARE(cellStates(*table), (QStringList{"", "", "-", "d", "e", "f", "", "-", "i"}));
        QVERIFY(!cellAt(*table, 0, 0)->font().bold());
        QCOMPARE(cellAt(*table, 0, 0)->background().style(), Qt::NoBrush);
        // Clearing leaves both selected ranges in place, and the whole change is announced once.
        QCOMPARE(table->selectedRanges().size(), 2);
        QCOMPARE(log.count("contents"), 1);
    }
};

// QTEST_MAIN supplies the main function that runs every private slot of the class as a test.
QTEST_MAIN(TestTableClipboard)
#include "test_table_clipboard.moc"
