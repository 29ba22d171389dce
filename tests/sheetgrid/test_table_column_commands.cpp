// Column sort, descending sort and reverse, paste-replace from the clipboard,
// float-up of numbers and the row filter of CleverTableWidget.

#include "commandfixture.h"
#include "tablefixture.h"

#include "tests/widget/windowtestsupport.h"
#include "../showactive.h"

#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <random>

using commandtest::cellAt;
using commandtest::columnTexts;
using commandtest::fillColumn;
using commandtest::NoItem;
using commandtest::put;

namespace {

// These are the exact warning texts paste_col shows: the first for a selection that is not a
// single column, the second when the clipboard holds no usable number.
const QString ColumnWarning = QStringLiteral("只能选择一列进行粘贴替换操作");
const QString NoNumberWarning = QStringLiteral("粘贴数据中不包含有效数字字符");

// A column holding `texts` from row 0 and NoItem below, in a table of `rows`.
QStringList padded(QStringList texts, int rows)
{
    // Works on a copy of texts and pads it with NoItem up to rows entries; a list that is already
    // long enough is returned as it is.
    while (texts.size() < rows)
        texts << NoItem;
    return texts;
}

void selectCell(CleverTableWidget &table, int row, int col)
{
    // Adds one cell to the selection without clearing earlier ranges, so two calls leave two
    // ranges selected.
    table.setRangeSelected(QTableWidgetSelectionRange(row, col, row, col), true);
}

} // namespace

class TestTableColumnCommands : public QObject
{
    Q_OBJECT

private:
    using Command = void (CleverTableWidget::*)();

private slots:
    // ---- sort and reverse -------------------------------------------------------

    void arrange_data()
    {
        // command names one of the three column commands. column fills column 1 from row 0, and
        // expected is that column afterwards without its trailing holes.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("column");
        QTest::addColumn<QStringList>("expected");
        const QStringList mixed = {"3", NoItem, "abc", "1", "", "2", "x", "1.0"};
        // Ascending puts numbers first by value, 1 and 1.0 in row order. The non-numbers abc, the
        // empty item and x follow in row order, and the hole ends up last.
        QTest::newRow("ascending, texts and holes") << "ascending" << mixed
                                                    << QStringList{"1", "1.0", "2", "3", "abc", "", "x"};
        // The descending result is exactly the ascending list reversed, with the hole still last.
        QTest::newRow("descending, texts and holes") << "descending" << mixed
                                                     << QStringList{"x", "", "abc", "3", "2", "1.0", "1"};
        QTest::newRow("empty item among the texts") << "ascending" << QStringList{"", "abc", "1"}
                                                    << QStringList{"1", "", "abc"};
        // Reverse also moves the hole to the end: a, hole, b, c becomes c, b, a, hole.
        QTest::newRow("reverse squeezes holes") << "reverse" << QStringList{"a", NoItem, "b", "c"}
                                                << QStringList{"c", "b", "a"};
        // Blanks around a number and underscores between digits are accepted, so " 5 " sorts as 5
        // and "1_000" as 1000. A comma, a percent sign or a hex prefix makes the cell a text.
        QTest::newRow("number forms") << "ascending"
                                      << QStringList{"1,5", " 5 ", "5%", "1_000", "0x10", "-2e0"}
                                      << QStringList{"-2e0", " 5 ", "1_000", "1,5", "5%", "0x10"};
        // 1.0, " 1" and "1" are equal in value, so they keep their row order ahead of 2.
        QTest::newRow("equal numbers keep their order") << "ascending" << QStringList{"1.0", "2", " 1", "1"}
                                                        << QStringList{"1.0", " 1", "1", "2"};
        // -inf and inf sort as numbers at either end of 0, and zz follows them.
        QTest::newRow("infinities") << "ascending" << QStringList{"inf", "zz", "-inf", "0"}
                                    << QStringList{"-inf", "0", "inf", "zz"};
        // nan has a place of its own: with the non-numbers, in its row order.
        QTest::newRow("nan among numbers") << "ascending" << QStringList{"3", "nan", "1", "2"}
                                           << QStringList{"1", "2", "3", "nan"};
        // The numbers -inf, 1 and 2 come first; nan, x, -NaN and inf follow in their row order.
        QTest::newRow("nan, x, NaN, inf keep their order")
            << "ascending" << QStringList{"nan", "2", "x", "-NaN", "1", "inf", "-inf"}
            << QStringList{"-inf", "1", "2", "nan", "x", "-NaN", "inf"};
        // The ascending order would be 1, 2, nan, x, and descending gives exactly its reverse.
        QTest::newRow("descending with nan") << "descending" << QStringList{"nan", "2", "x", "1"}
                                             << QStringList{"x", "nan", "2", "1"};
        QTest::newRow("sorted column stays") << "ascending" << QStringList{"1", "2", "a"}
                                             << QStringList{"1", "2", "a"};
    }
    void arrange()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, column);
        QFETCH(QStringList, expected);
        // The table has one more row than the column, so the selected cell sits in an empty last
        // row and the column is sorted anyway.
        const int rows = static_cast<int>(column.size()) + 1;
        CleverTableWidget table(nullptr, rows, 3);
        fillColumn(table, 1, column);
        // Holes are skipped here, just as expected lists only cells that have items.
        QList<QTableWidgetItem *> before;
        for (int r = 0; r < rows; ++r)
            if (table.item(r, 1) != nullptr)
                before << table.item(r, 1);
        selectCell(table, rows - 1, 1); // any selected row sorts the whole column
        SignalLog log(&table);
        // Any command name other than ascending or descending runs reverse_col.
        const Command run = command == "ascending"    ? &CleverTableWidget::sort_col_ascending
                            : command == "descending" ? &CleverTableWidget::sort_col_descending
                                                      : &CleverTableWidget::reverse_col;
        (table.*run)();
        QCOMPARE(columnTexts(table, 1), padded(expected, rows));
        // The items themselves moved: the same objects, none made, none lost.
        QList<QTableWidgetItem *> after;
        for (int r = 0; r < expected.size(); ++r)
            after << table.item(r, 1);
        // Both pointer lists are sorted by address, so they compare as sets of objects whatever
        // their row positions.
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        QCOMPARE(after, before);
        // One batch: one announcement, also for the descending sort.
        QCOMPARE(log.count("contents"), 1);
        // The selection stays a single range.
        QCOMPARE(table.selectedRanges().size(), 1);
    }

    // A larger column with many nan and text cells: numbers ascending, the rest in row order.
    void sortIsOrderedWithManyNan()
    {
        // The fixed seed makes the 400 cells the same on every run.
        std::mt19937 random(16);
        QStringList column, numbers, rest;
        QList<double> values;
        for (int i = 0; i < 400; ++i) {
            // Kind 0 gives a nan in alternating case, kind 1 a text t<i>, and kinds 2 and 3 a
            // number from 0 to 49, so equal values repeat often.
            const int kind = static_cast<int>(random() % 4);
            if (kind == 0) {
                column << (i % 2 ? "nan" : "NAN");
                rest << column.last();
            } else if (kind == 1) {
                column << QStringLiteral("t") + QString::fromStdString(std::to_string(i));
                rest << column.last();
            } else {
                const int v = static_cast<int>(random() % 50);
                column << QString::fromStdString(std::to_string(v));
                values << v;
            }
        }
        CleverTableWidget table(nullptr, 400, 1);
        fillColumn(table, 0, column);
        selectCell(table, 0, 0);
        table.sort_col_ascending();
        const QStringList got = columnTexts(table, 0);
        // Equal doubles cannot be told apart, so the numbers are checked only for their values in
        // ascending order.
        QList<double> sorted = values;
        std::stable_sort(sorted.begin(), sorted.end());
        for (int i = 0; i < sorted.size(); ++i)
            QCOMPARE(got[i].toDouble(), sorted[i]);
        // After the numbers, every nan and text cell must follow in its original row order.
        QCOMPARE(got.mid(sorted.size()), rest);
    }

    void columnsSortedEachOnTheirOwn()
    {
        // Selected cells in columns 1 and 3 sort each of those columns on its own. Column 2 has no
        // selected cell and keeps its order.
        CleverTableWidget table(nullptr, 3, 4);
        fillColumn(table, 1, {"2", "1", "3"});
        fillColumn(table, 2, {"b", "9", "a"});
        fillColumn(table, 3, {"z", "5", NoItem});
        selectCell(table, 2, 1);
        selectCell(table, 0, 3);
        table.sort_col_ascending();
        QCOMPARE(columnTexts(table, 1), QStringList({"1", "2", "3"}));
        QCOMPARE(columnTexts(table, 2), QStringList({"b", "9", "a"}));
        // In column 3 the number 5 goes before z, and the hole stays last.
        QCOMPARE(columnTexts(table, 3), QStringList({"5", "z", NoItem}));
    }

    void formulaAndFormatTravel()
    {
        CleverTableWidget table(nullptr, 4, 2);
        put(table, 0, 0, "3");
        put(table, 0, 1, "7");
        CleverTableWidgetItem *formula = put(table, 1, 1, "=A1*2");
        CleverTableWidgetItem *formatted = put(table, 2, 1, "3.14159");
        formatted->setFormat(2);
        formatted->setTextAlignment(Qt::AlignCenter);
        QCOMPARE(formatted->displayText(), QStringLiteral("3.14"));
        put(table, 3, 1, "3.141");
        put(table, 0, 0, "100"); // the formula is not evaluated again by moving
        selectCell(table, 0, 1);
        // The formatted cell sorts by its full 3.14159 and not its shown 3.14, so it lands after
        // 3.141. The formula sorts by its stored 6.0 even though A1 is now 100.
        table.sort_col_ascending();
        QCOMPARE(columnTexts(table, 1), QStringList({"3.141", "3.14159", "6.0", "7"}));
        // Item identity shows that the cells moved: the formula to row 2 and the formatted cell to
        // row 1, each keeping its raw text, decimals and alignment.
        QCOMPARE(table.item(2, 1), formula);
        QCOMPARE(formula->rawText(), QStringLiteral("=A1*2"));
        QCOMPARE(table.item(1, 1), formatted);
        QCOMPARE(formatted->displayText(), QStringLiteral("3.14"));
        QCOMPARE(formatted->dec(), std::optional<int>(2));
        QCOMPARE(formatted->textAlignment(), int(Qt::AlignCenter));
    }

    void guardsLeaveTableAlone_data()
    {
        QTest::addColumn<int>("command"); // 0 ascending, 1 descending, 2 reverse, 3 float-up
        QTest::addColumn<bool>("editingOff");
        for (int c = 0; c < 4; ++c) {
            // Rows are named "command 0" to "command 3", each with one editing-off case and one
            // no-selection case.
            const QByteArray name = QByteArray("command ") + char('0' + c);
            QTest::newRow(name + " editing off") << c << true;
            QTest::newRow(name + " no selection") << c << false;
        }
    }
    void guardsLeaveTableAlone()
    {
        QFETCH(int, command);
        QFETCH(bool, editingOff);
        CleverTableWidget table(nullptr, 3, 1);
        fillColumn(table, 0, {"b", NoItem, "1"});
        // A cell is selected only in the editing-off case, so there only the read-only guard stops
        // the command; in the other case nothing is selected.
        if (editingOff) {
            table.disable_editing();
            selectCell(table, 0, 0);
        }
        SignalLog log(&table);
        const QList<Command> commands = {&CleverTableWidget::sort_col_ascending,
                                         &CleverTableWidget::sort_col_descending, &CleverTableWidget::reverse_col,
                                         &CleverTableWidget::float_col};
        (table.*commands.at(command))();
        // The column, hole included, is unchanged and no signal was logged.
        QCOMPARE(columnTexts(table, 0), QStringList({"b", NoItem, "1"}));
        QVERIFY(log.entries.isEmpty());
    }

    // ---- paste-replace ----------------------------------------------------------

    void pasteReplace_data()
    {
        // rows is the table's row count before the paste into column 1, and expected is the whole
        // column afterwards.
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QStringList>("expected");
        // Numbers are taken from the text in order and written as floats: 1, 2.50, -3e2 and 7
        // become 1.0, 2.5, -300.0 and 7.0, and x is skipped. Four numbers grow the two-row table
        // to four rows.
        QTest::newRow("grows the table") << 2 << "1 2.50\n-3e2 x 7"
                                         << QStringList{"1.0", "2.5", "-300.0", "7.0"};
        // Six rows receive four numbers, so rows 4 and 5 get empty cells and the table does not
        // shrink.
        QTest::newRow("tabs, rest emptied") << 6 << "1\t2.50\r\n-3e2\tx\t7"
                                            << QStringList{"1.0", "2.5", "-300.0", "7.0", "", ""};
        // 0.00001 shows as 1e-05 and 1e16 as 1e+16, 007 reads as 7.0, and -0 keeps its sign. 1e999
        // is too large for a double and becomes inf, while the separators , and ; are skipped.
        QTest::newRow("number texts") << 5 << "0.00001, 1e16; 007 -0 1e999"
                                      << QStringList{"1e-05", "1e+16", "7.0", "-0.0", "inf"};
        // Full-width digits are read as the number 12.
        QTest::newRow("full-width digits") << 2 << QString::fromUtf8("１２") << QStringList{"12.0", ""};
        // A number may start at its point, so .5 and -.5 read as 0.5 and -0.5.
        QTest::newRow("leading point") << 3 << ".5 and -.5" << QStringList{"0.5", "-0.5", ""};
        // Hyphens start signed numbers, so the date splits into 2024, -1 and -5.
        QTest::newRow("dates and signs") << 3 << "2024-01-05" << QStringList{"2024.0", "-1.0", "-5.0"};
    }
    void pasteReplace()
    {
        QFETCH(int, rows);
        QFETCH(QString, clipboard);
        QFETCH(QStringList, expected);
        // seam records each message request instead of showing it, and an accepted paste must make
        // none.
        windowtest::SeamRecorder seam;
        CleverTableWidget table(nullptr, rows, 2);
        // Column 0 keeps its cells to show that only column 1 changes. B1 holds a formatted
        // formula that the paste must replace with a plain item.
        fillColumn(table, 0, {"keep", "me"});
        CleverTableWidgetItem *old = put(table, 0, 1, "=A1");
        old->setFormat(3);
        QGuiApplication::clipboard()->setText(clipboard);
        // The selection covers all of column 1: one range in one column.
        table.setRangeSelected(QTableWidgetSelectionRange(0, 1, rows - 1, 1), true);
        SignalLog log(&table);
        table.paste_col();
        QVERIFY(seam.messages.isEmpty());
        QCOMPARE(table.rowCount(), expected.size());
        QCOMPARE(columnTexts(table, 1), expected);
        QCOMPARE(columnTexts(table, 0), padded({"keep", "me"}, table.rowCount()));
        // Every cell of the column is a new plain cell without format.
        for (int r = 0; r < table.rowCount(); ++r) {
            QVERIFY(!cellAt(table, r, 1)->is_formula());
            QVERIFY(!cellAt(table, r, 1)->format());
        }
        // The whole paste is announced once.
        QCOMPARE(log.count("contents"), 1);
    }

    void pasteReplaceRefused_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<int>("selection"); // 0 none, 1 two columns, 2 one column
        QTest::addColumn<QString>("message");
        QTest::newRow("no selection") << "1 2" << 0 << ColumnWarning;
        QTest::newRow("two columns") << "1 2" << 1 << ColumnWarning;
        // Words, inf, nan, a lone point, e and bare signs give no number that paste_col accepts,
        // although the 1e999 above does become inf.
        QTest::newRow("no number") << "abc inf nan . e? -+" << 2 << NoNumberWarning;
        QTest::newRow("empty clipboard") << "" << 2 << NoNumberWarning;
    }
    void pasteReplaceRefused()
    {
        QFETCH(QString, clipboard);
        QFETCH(int, selection);
        QFETCH(QString, message);
        windowtest::SeamRecorder seam;
        CleverTableWidget table(nullptr, 2, 2);
        fillColumn(table, 0, {"a", "b"});
        QGuiApplication::clipboard()->setText(clipboard);
        // Row 1 across both columns is one range, but it spans two columns.
        if (selection == 1)
            table.setRangeSelected(QTableWidgetSelectionRange(1, 0, 1, 1), true);
        if (selection == 2)
            selectCell(table, 1, 0);
        SignalLog log(&table);
        table.paste_col();
        // Exactly one warning is shown, with the table as parent, the warning icon and the
        // expected text. Both columns stay as they were and no signal is logged.
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(seam.messages[0].parent, &table);
        QCOMPARE(seam.messages[0].request.icon, QMessageBox::Warning);
        QCOMPARE(seam.messages[0].request.title, QStringLiteral("警告"));
        QCOMPARE(seam.messages[0].request.text, message);
        QCOMPARE(columnTexts(table, 0), QStringList({"a", "b"}));
        QCOMPARE(columnTexts(table, 1), QStringList({NoItem, NoItem}));
        QVERIFY(log.entries.isEmpty());
    }

    void pasteReplaceEditingOff()
    {
        windowtest::SeamRecorder seam;
        CleverTableWidget table(nullptr, 2, 2);
        // With editing off, paste_col does nothing and shows nothing, with or without a selection,
        // even though the clipboard holds numbers.
        table.disable_editing();
        QGuiApplication::clipboard()->setText("1 2 3");
        table.paste_col(); // no selection: still silent
        selectCell(table, 0, 0);
        table.paste_col();
        QVERIFY(seam.messages.isEmpty());
        QCOMPARE(table.rowCount(), 2);
        QCOMPARE(columnTexts(table, 0), QStringList({NoItem, NoItem}));
    }

    // More numbers than the table may hold rows for: refused, nothing changes.
    void pasteReplaceWithinGrowthCaps()
    {
        windowtest::SeamRecorder seam;
        CleverTableWidget table(nullptr, 1, 16'384); // 611 rows would pass 10^7 cells
        put(table, 0, 0, "x");
        QString text;
        // 611 numbers need 611 rows, and 611 x 16,384 = 10,010,624 cells, which is over the
        // 10,000,000 cap; 610 rows would be 9,994,240.
        for (int i = 0; i < 611; ++i)
            text += QStringLiteral("1 ");
        QGuiApplication::clipboard()->setText(text);
        selectCell(table, 0, 0);
        table.paste_col();
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(seam.messages[0].request.title, QStringLiteral("警告"));
        // The warning is the growth-limit one, not either of paste_col's own two.
        QVERIFY(seam.messages[0].request.text != ColumnWarning);
        QVERIFY(seam.messages[0].request.text != NoNumberWarning);
        QCOMPARE(table.rowCount(), 1);
        QCOMPARE(CleverTableWidgetItem::itemText(table.item(0, 0)), QStringLiteral("x"));
    }

    // ---- float-up -----------------------------------------------------------------

    void floatUp()
    {
        CleverTableWidget table(nullptr, 8, 2);
        // Column 0 mixes texts, numbers, a hole, an empty item and a formula whose reference lies
        // outside the table, so it holds an error text.
        fillColumn(table, 0, {"a", "2", NoItem, " 3 ", "", "1e3", "nan", "=B9"});
        fillColumn(table, 1, {"x", "=1+2", "y", "3.14159", "5"});
        cellAt(table, 3, 1)->setFormat(2);
        QVERIFY(CleverTableWidgetItem::itemText(table.item(7, 0)).startsWith("#ERR: "));
        // The single range spans both columns, so float-up works on each of them.
        table.setRangeSelected(QTableWidgetSelectionRange(2, 0, 2, 1), true);
        SignalLog log(&table);
        table.float_col();
        // Numeric texts, nan among them, move to the top in row order. "a", the empty item, the
        // hole and the error text are dropped, and in column 1 x and y go while the formula's
        // result 3 stays.
        QCOMPARE(columnTexts(table, 0), QStringList({"2", " 3 ", "1e3", "nan", "", "", "", ""}));
        QCOMPARE(columnTexts(table, 1), QStringList({"3", "3.14159", "5", "", "", "", "", ""}));
        // Texts only: the formula became a plain cell, the format is gone.
        QVERIFY(!cellAt(table, 0, 1)->is_formula());
        QCOMPARE(cellAt(table, 1, 1)->displayText(), QStringLiteral("3.14159"));
        QVERIFY(!cellAt(table, 1, 1)->format());
        // The row count stays at 8, and the vacated cells become empty items, not holes.
        QCOMPARE(table.rowCount(), 8);
        QCOMPARE(log.count("contents"), 1);
    }

    // ---- row filter ---------------------------------------------------------------

    void rowFilter_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QList<int>>("hidden");
        // Column 0 reads a, b, hole, "a ", empty, =1+2. A row stays visible only when its text is
        // exactly in list, so "a " with its blank is hidden.
        QTest::newRow("exact texts") << 0 << QStringList{"a"} << QList<int>{1, 2, 3, 4, 5};
        // The empty text matches the empty item in row 4 but not the hole in row 2.
        QTest::newRow("empty item only with empty text") << 0 << QStringList{"a", ""} << QList<int>{1, 2, 3, 5};
        QTest::newRow("empty list hides all") << 0 << QStringList{} << QList<int>{0, 1, 2, 3, 4, 5};
        // A column past the table matches nothing, so every row is hidden.
        QTest::newRow("column outside the table") << 7 << QStringList{"a"} << QList<int>{0, 1, 2, 3, 4, 5};
        // The formula row matches by its result 3 and not by its formula text.
        QTest::newRow("formula by its result") << 0 << QStringList{"3"} << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("formula text is not its result") << 0 << QStringList{"=1+2"} << QList<int>{0, 1, 2, 3, 4, 5};
    }
    void rowFilter()
    {
        QFETCH(int, col);
        QFETCH(QStringList, list);
        QFETCH(QList<int>, hidden);
        CleverTableWidget table(nullptr, 6, 1);
        fillColumn(table, 0, {"a", "b", NoItem, "a ", "", "=1+2"});
        table.disable_editing(); // works the same
        SignalLog log(&table);
        table.filter_operation(col, list);
        QList<int> got;
        for (int r = 0; r < table.rowCount(); ++r)
            if (table.isRowHidden(r))
                got << r;
        QCOMPARE(got, hidden);
        // Filtering changes only row visibility and emits none of the logged signals.
        QVERIFY(log.entries.isEmpty());
    }

    void rowFilterOnlyHides()
    {
        CleverTableWidget table(nullptr, 3, 1);
        fillColumn(table, 0, {"a", "b", "c"});
        // The first call hides row 2. The second hides row 0 and leaves row 2 hidden, although c
        // now matches.
        table.filter_operation(0, {"a", "b"});
        table.filter_operation(0, {"b", "c"});
        QVERIFY(table.isRowHidden(0));
        QVERIFY(!table.isRowHidden(1));
        QVERIFY(table.isRowHidden(2));
    }

    // ---- menu actions and keys -----------------------------------------------------

    void actionsAndKeysRunTheCommands()
    {
        CleverTableWidget table(nullptr, 3, 1);
        fillColumn(table, 0, {"2", "x", "1"});
        selectCell(table, 0, 0);
        // Triggering the menu actions runs the same commands as calling the methods.
        table.ascending_col_action->trigger();
        QCOMPARE(columnTexts(table, 0), QStringList({"1", "2", "x"}));
        table.reverse_col_action->trigger();
        QCOMPARE(columnTexts(table, 0), QStringList({"x", "2", "1"}));

        // Key shortcuts reach the table only while it is shown and active.
        QVERIFY(testdisplay::showActive(&table));
        table.setFocus();
        // Starting from x, 2, 1, Alt+A sorts the column to 1, 2, x and Alt+D turns it back to x,
        // 2, 1.
        QTest::keyClick(&table, Qt::Key_A, Qt::AltModifier);
        QCOMPARE(columnTexts(table, 0), QStringList({"1", "2", "x"}));
        QTest::keyClick(&table, Qt::Key_D, Qt::AltModifier);
        QCOMPARE(columnTexts(table, 0), QStringList({"x", "2", "1"}));
        // Alt+U floats the numbers up: x is dropped, 2 and 1 move to the top, and the last cell is
        // emptied.
        QTest::keyClick(&table, Qt::Key_U, Qt::AltModifier);
        QCOMPARE(columnTexts(table, 0), QStringList({"2", "1", ""}));
        QGuiApplication::clipboard()->setText("4 5");
        // Alt+V pastes the two numbers as 4.0 and 5.0 and empties the third row. Alt+R then
        // reverses all three items, the empty one included.
        QTest::keyClick(&table, Qt::Key_V, Qt::AltModifier);
        QCOMPARE(columnTexts(table, 0), QStringList({"4.0", "5.0", ""}));
        QTest::keyClick(&table, Qt::Key_R, Qt::AltModifier);
        QCOMPARE(columnTexts(table, 0), QStringList({"", "5.0", "4.0"}));
    }
};

// QTEST_MAIN supplies the main function that runs every private slot of the class as a test.
QTEST_MAIN(TestTableColumnCommands)
#include "test_table_column_commands.moc"
