// Deleting and inserting cells, rows and columns: the direct cases, the
// chooser driven as a real modal dialog, the reach helpers and the limits.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/deleteinsertdialog.h"
#include "sheetgrid/tablelimits.h"
#include "structfixture.h"
#include "tablefixture.h"

#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QFont>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace structtest;

namespace {

// Checks option `option` (-1: none) of the chooser and presses OK.
std::function<void(DeleteInsertDialog *)> choose(int option)
{
    // The returned callback is handed to a DialogDriver and receives the chooser that the command
    // opens. The callback captures `option` by value, so it stays valid after choose() returns.
    return [option](DeleteInsertDialog *dialog) {
        // Option indexes map to buttons in list order: 0 is A, 1 is B, 2 is C and 3 is D. The data
        // rows use 0 for the sideways shift, 1 for the vertical shift, 2 for whole rows and 3 for
        // whole columns. Any index above 3 would read past the list.
        const QList<QRadioButton *> options = {dialog->radioButtonA, dialog->radioButtonB, dialog->radioButtonC,
                                               dialog->radioButtonD};
        // A negative option leaves the radio buttons as the dialog set them. The no-option rows
        // then expect an "Empty Message" and an unchanged table.
        if (option >= 0)
            options[option]->setChecked(true);
        // OK is clicked last, after the choice is set. Clicking it closes the modal chooser, and
        // only then does the command's call return to runChosen.
        dialog->buttonOK->click();
    };
}

// Runs `command` on the range B2:C3 with the chooser answered by `option` and
// compares the table it leaves; the extent is announced once, "Empty Message"
// written for no option.
void runChosen(CleverTableWidget &table, CleverTableWidget::Command command, int option, const QStringList &states,
               const QStringList &columns, const QStringList &rows)
{
    // The arguments are top row, left column, bottom row and right column, so (1, 1, 2, 2) selects
    // rows 2–3 and columns B–C.
    selectBlock(table, 1, 1, 2, 2);
    // The signal log, the debug capture and the driver are all set up before the command runs. The
    // chooser blocks inside the command, and anything started after the call would miss it.
    SignalLog log(&table);
    DebugCapture debug;
    commandtest::DialogDriver<DeleteInsertDialog> driver(choose(option));
    (table.*command)();
    // The chooser must have been shown and answered. The driver must not have expired, which would
    // mean the test's callback never closed the dialog.
    QVERIFY(driver.ran);
    QVERIFY(!driver.expired);
    QCOMPARE(cellStates(table), states);
    QCOMPARE(headerTexts(table, Qt::Horizontal), columns);
    QCOMPARE(headerTexts(table, Qt::Vertical), rows);
    // With option -1 exactly one "Empty Message" must be written. With any chosen option there
    // must be none.
    QCOMPARE(debug.count("Empty Message"), option < 0 ? 1 : 0);
    // Every row expects exactly one "contents" signal, the no-option row included, even though its
    // table keeps its cells.
    QCOMPARE(log.count("contents"), 1);
    // The chooser went with the command.
    const QWidgetList windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.cbegin(), windows.cend(),
                         [](QWidget *w) { return qobject_cast<DeleteInsertDialog *>(w) != nullptr; }));
}

// The insert fixture: 4 x 5 with B2 "1", C2 "2", D2 "3", B3 "4", E3 "5".
std::unique_ptr<CleverTableWidget> insertTable()
{
    // Values fill the 4 x 5 grid row by row, and cells past the 15 listed stay without an item. In
    // insertWithTheChooser the cells listed as "-" here come back as kNoItem.
    auto table = makeTable(4, 5, {"-", "-", "-", "-", "-", "-", "1", "2", "3", "-", "-", "4", "-", "-", "5"});
    // The headers are renumbered so they read A–E and 1–4, the labels the header comparisons
    // expect.
    table->renumber_header();
    return table;
}

} // namespace

// This is a QtTest test object. Each private slot is a test, and a slot ending in _data supplies
// the rows for the slot of the same name without that suffix.
class TestTableDeleteInsert : public QObject
{
    Q_OBJECT

private slots:
    // ---- Deleting through the chooser ------------------------------------------------

    void deleteWithTheChooser_data()
    {
        // The expected states are listed row by row for the 4 x 5 labelled table, where every cell
        // holds its own name. The range deleted is always B2:C3.
        QTest::addColumn<int>("option");
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("rows");
        const QStringList cols = {"A", "B", "C", "D", "E"};
        const QStringList rows = {"1", "2", "3", "4"};
        // Move Left removes B2:C3 from rows 2 and 3. Their D and E cells slide two places left,
        // and the last two cells of each row become "". Rows 1 and 4 are untouched.
        QTest::newRow("Move Left") << 0
                                   << QStringList{"A1", "B1", "C1", "D1", "E1", "A2", "D2", "E2", "", "",
                                                  "A3", "D3", "E3", "", "", "A4", "B4", "C4", "D4", "E4"}
                                   << cols << rows;
        // Move Up pulls B4 and C4 into row 2. B3, C3, B4 and C4 are left as "", while columns A, D
        // and E keep every cell.
        QTest::newRow("Move Up") << 1
                                 << QStringList{"A1", "B1", "C1", "D1", "E1", "A2", "B4", "C4", "D2", "E2",
                                                "A3", "", "", "D3", "E3", "A4", "", "", "D4", "E4"}
                                 << cols << rows;
        // Deleting rows 2 and 3 leaves rows 1 and 4, and the row headers are relabelled "1" and
        // "2".
        QTest::newRow("rows") << 2
                              << QStringList{"A1", "B1", "C1", "D1", "E1", "A4", "B4", "C4", "D4", "E4"}
                              << cols << QStringList{"1", "2"};
        // Deleting columns B and C leaves A, D and E, whose headers are relabelled A, B and C.
        QTest::newRow("columns") << 3
                                 << QStringList{"A1", "D1", "E1", "A2", "D2", "E2", "A3", "D3", "E3", "A4", "D4", "E4"}
                                 << QStringList{"A", "B", "C"} << rows;
        // With no option the cells equal a fresh labelled table and the headers keep their labels.
        QTest::newRow("no option") << -1 << cellStates(*labelledTable(4, 5)) << cols << rows;
    }
    void deleteWithTheChooser()
    {
        QFETCH(int, option);
        QFETCH(QStringList, states);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, rows);
        auto table = labelledTable(4, 5);
        // Texts that relabelling must overwrite.
        CleverTableWidgetItem::setItemText(table->horizontalHeaderItem(0), "title");
        runChosen(*table, &CleverTableWidget::delete_selection, option, states, columns, rows);
    }

    // Cancel is pressed with the rows option checked. Unlike OK with no option, it must leave the
    // cells as they were and emit no signal at all, not even the single "contents" announcement.
    void cancelledChooserChangesNothing()
    {
        auto table = labelledTable(4, 5);
        selectBlock(*table, 1, 1, 2, 2);
        SignalLog log(table.get());
        commandtest::DialogDriver<DeleteInsertDialog> driver([](DeleteInsertDialog *dialog) {
            dialog->radioButtonC->setChecked(true);
            dialog->buttonCancel->click();
        });
        table->delete_selection();
        QVERIFY(driver.ran);
        QCOMPARE(cellStates(*table), cellStates(*labelledTable(4, 5)));
        QVERIFY(log.entries.isEmpty());
    }

    // ---- Deleting without asking -----------------------------------------------------------

    void deleteSettledWithoutAsking_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<QTableWidgetSelectionRange>("range");
        // -2 marks "leave the choice unset". -1 is a real value, as the "column beats row" row
        // shows.
        QTest::addColumn<int>("headerCol"); // -2: no header choice
        QTest::addColumn<int>("headerRow");
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<int>("colsAfter");
        using R = QTableWidgetSelectionRange;
        // A 1 x 4 table with C1:D1 selected deletes those two columns without asking, leaving a 1
        // x 2 table.
        QTest::newRow("one-row table: columns") << 1 << 4 << R(0, 1, 0, 2) << -2 << -2 << 1 << 2;
        QTest::newRow("one-column table: rows") << 4 << 1 << R(1, 0, 2, 0) << -2 << -2 << 2 << 1;
        // A block covering the whole 3 x 3 table is taken as whole columns, leaving 3 rows and no
        // columns.
        QTest::newRow("whole table: columns") << 3 << 3 << R(0, 0, 2, 2) << -2 << -2 << 3 << 0;
        QTest::newRow("whole column") << 3 << 3 << R(0, 1, 2, 1) << -2 << -2 << 3 << 2;
        QTest::newRow("whole row") << 3 << 3 << R(1, 0, 1, 2) << -2 << -2 << 2 << 3;
        // A header column choice (3) makes the block's two columns go, so 5 columns drop to 3. The
        // two block columns are removed, not column 3 alone.
        QTest::newRow("header column choice") << 4 << 5 << R(1, 1, 2, 2) << 3 << -2 << 4 << 3;
        QTest::newRow("header row choice") << 4 << 5 << R(1, 1, 2, 2) << -2 << 0 << 2 << 5;
        // With both choices engaged, a column choice of -1 and a row choice of 2, columns are
        // deleted, so column beats row.
        QTest::newRow("column beats row") << 4 << 5 << R(1, 1, 2, 2) << -1 << 2 << 4 << 3;
    }
    void deleteSettledWithoutAsking()
    {
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(QTableWidgetSelectionRange, range);
        QFETCH(int, headerCol);
        QFETCH(int, headerRow);
        QFETCH(int, rowsAfter);
        QFETCH(int, colsAfter);
        auto table = labelledTable(rows, cols);
        selectBlock(*table, range.topRow(), range.leftColumn(), range.bottomRow(), range.rightColumn());
        // selected_col and selected_row are optionals. Any value above -2, -1 included, engages
        // them.
        if (headerCol > -2)
            table->selected_col = headerCol;
        if (headerRow > -2)
            table->selected_row = headerRow;
        commandtest::DialogDriver<DeleteInsertDialog> driver(choose(-1));
        table->delete_selection();
        // None of these rows may open the chooser.
        QVERIFY(!driver.ran);
        QCOMPARE(table->rowCount(), rowsAfter);
        QCOMPARE(table->columnCount(), colsAfter);
        // Each delete resets both header choices.
        QVERIFY(!table->selected_col && !table->selected_row);
    }

    // Whether the range covers whole rows or columns is judged against the
    // table as it stands when Del runs: a paste that grew the table since the
    // selection was made leaves a range that is no longer whole, and a table
    // that lost rows may leave one that now is.
    void deleteJudgesWholeLinesNow_data()
    {
        // The table starts at 4 x 3. "col" selects column B, "row" selects row 2, and "block"
        // selects B1:B3, which covers only three of the four rows.
        QTest::addColumn<QString>("selection"); // "col", "row" or "block" (B1:B3)
        QTest::addColumn<QString>("pasted");    // pasted at the selection; empty: the last row is removed
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<int>("colsAfter");
        // Five pasted lines make the table 5 rows high, so the selected column no longer spans it.
        // The chooser is asked, and with no option the table stays 5 x 3.
        QTest::newRow("paste below a selected column") << "col" << "p\nq\nr\ns\nt" << true << 5 << 3;
        QTest::newRow("paste beside a selected row") << "row" << "p\tq\tr\ts\tt" << true << 4 << 5;
        // Removing row 4 turns B1:B3 into the whole column. It is deleted without asking, leaving
        // 3 x 2.
        QTest::newRow("a block left whole by a removed row") << "block" << "" << false << 3 << 2;
    }
    void deleteJudgesWholeLinesNow()
    {
        QFETCH(QString, selection);
        QFETCH(QString, pasted);
        QFETCH(bool, asked);
        QFETCH(int, rowsAfter);
        QFETCH(int, colsAfter);
        auto table = labelledTable(4, 3);
        if (selection == QLatin1String("col"))
            table->selectColumn(1);
        else if (selection == QLatin1String("row"))
            table->selectRow(1);
        else
            selectBlock(*table, 0, 1, 2, 1);
        // An empty `pasted` removes the last row instead of pasting.
        if (pasted.isEmpty()) {
            table->removeRow(3);
        } else {
            QApplication::clipboard()->setText(pasted);
            table->paste_selection();
        }
        // The snapshot is taken after the paste or the row removal, so it includes the pasted
        // cells.
        const QStringList before = cellStates(*table);
        commandtest::DialogDriver<DeleteInsertDialog> driver(choose(-1));
        table->delete_selection();
        QCOMPARE(driver.ran, asked);
        QCOMPARE(table->rowCount(), rowsAfter);
        QCOMPARE(table->columnCount(), colsAfter);
        // Only rows that asked check the cells. Rows that did not ask deleted a line, and the
        // counts above already cover them.
        if (asked) // no option chosen: every cell, the pasted ones included, is still there
            QCOMPARE(cellStates(*table), before);
    }

    void deleteGuards_data()
    {
        // Each row breaks one precondition of delete_selection: editing off, two separate ranges,
        // or no range at all.
        QTest::addColumn<bool>("editable");
        QTest::addColumn<int>("ranges");
        QTest::newRow("editing off") << false << 1;
        QTest::newRow("two ranges") << true << 2;
        QTest::newRow("nothing selected") << true << 0;
    }
    void deleteGuards()
    {
        QFETCH(bool, editable);
        QFETCH(int, ranges);
        auto table = labelledTable(4, 5);
        if (!editable)
            table->disable_editing();
        if (ranges >= 1)
            table->setRangeSelected(QTableWidgetSelectionRange(1, 1, 2, 2), true);
        if (ranges >= 2)
            table->setRangeSelected(QTableWidgetSelectionRange(3, 4, 3, 4), true);
        // A column choice that would otherwise delete whole columns without asking must also be
        // ignored when a guard applies.
        table->selected_col = 1; // would delete whole columns
        commandtest::DialogDriver<DeleteInsertDialog> driver(choose(-1));
        table->delete_selection();
        QVERIFY(!driver.ran);
        QCOMPARE(cellStates(*table), cellStates(*labelledTable(4, 5)));
    }

    // Every delete and insert message, plus an empty one, is run with no selection at all.
    void operationsWithoutSelectionChangeNothing_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<QString>("message");
        // Row names get a "delete " or "insert " prefix so they stay distinct across the two
        // loops, the empty messages included.
        for (const char *m : {"Move Left", "Move Up", "Delete Selected Rows", "Delete Selected Cols", ""})
            QTest::newRow((QByteArray("delete ") + m).constData()) << true << QString::fromLatin1(m);
        for (const char *m : {"Move Right", "Move Down", "Insert Rows Above", "Insert Cols Left", ""})
            QTest::newRow((QByteArray("insert ") + m).constData()) << false << QString::fromLatin1(m);
    }
    void operationsWithoutSelectionChangeNothing()
    {
        QFETCH(bool, deleting);
        QFETCH(QString, message);
        auto table = labelledTable(4, 5);
        CleverTableWidgetItem::setItemText(table->horizontalHeaderItem(1), "kept");
        table->selected_col = 2;
        SignalLog log(table.get());
        if (deleting)
            table->_delete_operations(message);
        else
            table->_insert_operations(message);
        // With no selection nothing may change. The header keeps "kept" rather than being
        // relabelled, the column choice is not reset and no signal is emitted.
        QCOMPARE(cellStates(*table), cellStates(*labelledTable(4, 5)));
        QCOMPARE(headerTexts(*table, Qt::Horizontal).at(1), QStringLiteral("kept"));
        QCOMPARE(table->selected_col, std::optional<int>(2));
        QVERIFY(log.entries.isEmpty());
        // The bound slot for rows also does nothing without a selection, even though a column
        // choice is engaged.
        table->insert_whole_base_on_selection("R")();
        QCOMPARE(table->rowCount(), 4);
    }

    // D1:E2 touches the right edge, so Move Left has nothing to pull in and the two cells of each
    // of its rows become "". Row 3 stays intact.
    void moveLeftAtTheRightEdgeEmptiesTheBlock()
    {
        auto table = labelledTable(4, 5);
        selectBlock(*table, 0, 3, 1, 4);
        table->_delete_operations("Move Left");
        QCOMPARE(rowStates(*table, 0), (QStringList{"A1", "B1", "C1", "", ""}));
        QCOMPARE(rowStates(*table, 1), (QStringList{"A2", "B2", "C2", "", ""}));
        QCOMPARE(rowStates(*table, 2), (QStringList{"A3", "B3", "C3", "D3", "E3"}));
        // A3:A4 touches the bottom edge, so Move Up empties both cells of column A. A1 and A2 keep
        // their text.
        selectBlock(*table, 2, 0, 3, 0);
        table->_delete_operations("Move Up");
        QCOMPARE(colStates(*table, 0), (QStringList{"A1", "A2", "", ""}));
    }

    // A shifted formula would name other cells at its new place (here its own):
    // it arrives as the value it showed, at full precision, while its item
    // and formats travel. A formula the shift does not move stays a formula.
    void shiftedFormulasBecomeTheirValues_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<QString>("message");
        // QPoint x is the column and y is the row. The single cell A1 is always the one deleted or
        // inserted at.
        QTest::addColumn<QPoint>("formulaAt"); // (column, row) before and after
        QTest::addColumn<QPoint>("movedTo");
        QTest::addColumn<QString>("formula");
        // Deleting A1 with Move Left brings "=A1/3" from B1 into A1, where it would name itself.
        QTest::newRow("Move Left") << true << "Move Left" << QPoint(1, 0) << QPoint(0, 0) << "=A1/3";
        QTest::newRow("Move Up") << true << "Move Up" << QPoint(0, 1) << QPoint(0, 0) << "=A1/3";
        // Inserting at A1 with Move Right pushes "=B1/3" from A1 into B1, where it would again
        // name its own cell.
        QTest::newRow("Move Right") << false << "Move Right" << QPoint(0, 0) << QPoint(1, 0) << "=B1/3";
        QTest::newRow("Move Down") << false << "Move Down" << QPoint(0, 0) << QPoint(0, 1) << "=A2/3";
    }
    void shiftedFormulasBecomeTheirValues()
    {
        QFETCH(bool, deleting);
        QFETCH(QString, message);
        QFETCH(QPoint, formulaAt);
        QFETCH(QPoint, movedTo);
        QFETCH(QString, formula);
        auto table = makeTable(4, 4);
        // The cell the formula names, wherever it is not the formula's own.
        const QPoint named = formulaAt == QPoint(0, 0) ? movedTo : QPoint(0, 0);
        commandtest::put(*table, named.y(), named.x(), "1");
        CleverTableWidgetItem *cell = commandtest::put(*table, formulaAt.y(), formulaAt.x(), formula);
        // An evaluated formula's text is the full-precision number, not a rounded one.
        QCOMPARE(cell->text(), QStringLiteral("0.3333333333333333"));
        // Format 2 shows two decimals, so 0.333… displays as "0.33" and 6.0 as "6.00".
        cell->setFormat(2);
        cell->setBackground(QBrush(Qt::yellow));
        QFont bold = cell->font();
        bold.setBold(true);
        cell->setFont(bold);
        cell->setTextAlignment(Qt::AlignRight);
        // D4 ("=C3+1", evaluating to 5.0 from C3 "4") lies outside row 1 and column A. Those are
        // the only band a single-cell shift at A1 moves, so D4 must keep its formula.
        commandtest::put(*table, 2, 2, "4");
        CleverTableWidgetItem *still = commandtest::put(*table, 3, 3, "=C3+1"); // outside the shifted band

        selectBlock(*table, 0, 0, 0, 0);
        if (deleting)
            table->_delete_operations(message);
        else
            table->_insert_operations(message);

        // The same item object moves to the new cell, so its font, background and alignment travel
        // with it.
        QCOMPARE(table->item(movedTo.y(), movedTo.x()), cell);
        QVERIFY(!cell->is_formula());
        QCOMPARE(cell->rawText(), QStringLiteral("0.3333333333333333"));
        QCOMPARE(cell->text(), cell->rawText());
        // The stored text equals what celltext::numberText gives for 1/3, the form that reads back
        // to the same double.
        QCOMPARE(celltext::numberText(1.0 / 3.0), cell->rawText()); // reads back to the same double
        QCOMPARE(cell->displayText(), QStringLiteral("0.33"));
        QVERIFY(cell->font().bold());
        QCOMPARE(cell->background().color(), QColor(Qt::yellow));
        QCOMPARE(cell->textAlignment(), int(Qt::AlignRight));
        // Showing it anew evaluates nothing: the cell names no cell any more.
        cell->clearFormat();
        QCOMPARE(cell->displayText(), QStringLiteral("0.3333333333333333"));

        QCOMPARE(table->item(3, 3), still);
        QVERIFY(still->is_formula());
        QCOMPARE(still->rawText(), QStringLiteral("=C3+1"));
        QCOMPARE(still->text(), QStringLiteral("5.0"));
    }

    // What a moved formula keeps is what it showed: its number text (an
    // integer in plain digits, a real in the shortest text that reads back
    // the same), or its error text as plain text.
    void shiftedFormulaKeepsWhatItShowed_data()
    {
        QTest::addColumn<QString>("formula"); // in B1, A1 holds 3
        // A `shown` ending in ": " is compared as a prefix only, so error texts are checked by
        // their start.
        QTest::addColumn<QString>("shown");   // ending in ": ", the start of an error text
        QTest::newRow("integer") << "=1+2" << "3";
        QTest::newRow("real") << "=A1*2" << "6.0";
        QTest::newRow("many digits") << "=A1/7" << "0.42857142857142855";
        QTest::newRow("small") << "=A1*1e-300" << "3e-300";
        QTest::newRow("large") << "=A1*2.0**60" << "3.458764513820541e+18";
        QTest::newRow("missing reference") << "=D4+1" << "#ERR: D4 is empty";
        QTest::newRow("failed check") << "=2*/3" << "#ERR: ";
    }
    void shiftedFormulaKeepsWhatItShowed()
    {
        QFETCH(QString, formula);
        QFETCH(QString, shown);
        // A1 holds "3", and the formula goes into B1.
        auto table = makeTable(4, 5, {"3"});
        CleverTableWidgetItem *cell = commandtest::put(*table, 0, 1, formula);
        const QString before = cell->text();
        // On failure the message prints the text the formula actually showed.
        QVERIFY2(shown.endsWith(QStringLiteral(": ")) ? before.startsWith(shown) : before == shown, qPrintable(before));
        selectBlock(*table, 0, 0, 0, 0);
        // Deleting A1 with Move Left brings the B1 formula into A1.
        table->_delete_operations("Move Left");
        QCOMPARE(table->item(0, 0), cell);
        QVERIFY(!cell->is_formula());
        // With no format set, the raw text, the text and the display all equal what was shown
        // before the shift.
        QCOMPARE(cell->rawText(), before);
        QCOMPARE(cell->text(), before);
        QCOMPARE(cell->displayText(), before);
    }

    void shiftedCellsKeepTheirItems()
    {
        // Formats, highlight and bold travel with their cells; a formula arrives as its value.
        auto table = makeTable(4, 5, {"3", "-", "x"});
        // B1's item is created here so the test holds a pointer to it and can check that the very
        // same object moves.
        auto *formula = new CleverTableWidgetItem();
        table->setItem(0, 1, formula);
        formula->setText("=A1*2");
        formula->setFormat(2);
        formula->setBackground(QBrush(Qt::yellow));
        QFont bold = formula->font();
        bold.setBold(true);
        formula->setFont(bold);
        selectBlock(*table, 0, 0, 0, 0);
        table->_delete_operations("Move Left");
        QCOMPARE(table->item(0, 0), formula);
        // At A1 the formula "=A1*2" would name itself, so it keeps its last result instead.
        QCOMPARE(formula->rawText(), QStringLiteral("6.0")); // its last result, not evaluated again
        QCOMPARE(formula->text(), QStringLiteral("6.0"));
        QCOMPARE(formula->displayText(), QStringLiteral("6.00"));
        QVERIFY(formula->font().bold());
        QCOMPARE(formula->background().color(), QColor(Qt::yellow));
        // After the shift the row reads 6.0, x and three "" cells.
        QCOMPARE(rowStates(*table, 0), (QStringList{"6.0", "x", "", "", ""}));

        // And back to the right with an insert.
        table->_insert_operations("Move Right");
        QCOMPARE(table->item(0, 1), formula);
        QCOMPARE(rowStates(*table, 0), (QStringList{"", "6.0", "x", "", ""}));
    }

    // ---- Inserting ------------------------------------------------------------------------

    void insertWithTheChooser_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("rows");
        // n stands for a cell without an item. The range is always B2:C3 of insertTable.
        const QString n = kNoItem;
        // Move Right pushes row 2's B–D cells ("1", "2", "3") two places right and row 3's B–E
        // cells two places right. The "5" in E3 lands in G3, so the table grows to 7 columns. Rows
        // 1 and 4 get new cells without items.
        QTest::newRow("Move Right") << 0
                                    << QStringList{n, n, n, n, n, n, n, n, "", "", "1", "2", "3", "",
                                                   n, "", "", "4", "", "", "5", n, n, n, n, n, n, n}
                                    << QStringList{"A", "B", "C", "D", "E", "F", "G"} << QStringList{"1", "2", "3", "4"};
        // Move Down pushes columns B and C down two rows from row 2, so "4" goes from B3 to B5.
        // The table gains one row, to 5. D and E keep "3" and "5" in place.
        QTest::newRow("Move Down") << 1
                                   << QStringList{n, n, n, n, n, n, "", "", "3", n, n, "", "", n, "5",
                                                  n, "1", "2", n, n, n, "4", "", n, n}
                                   << QStringList{"A", "B", "C", "D", "E"} << QStringList{"1", "2", "3", "4", "5"};
        // Two rows are inserted above row 2, so the content moves down two rows and the table has
        // 6 rows.
        QTest::newRow("rows above") << 2
                                    << QStringList{n, n, n, n, n, n, n, n, n, n, n, n, n, n, n,
                                                   n, "1", "2", "3", n, n, "4", n, n, "5", n, n, n, n, n}
                                    << QStringList{"A", "B", "C", "D", "E"}
                                    << QStringList{"1", "2", "3", "4", "5", "6"};
        // Two columns are inserted left of column B, so the content moves right two columns and
        // the table has 7 columns.
        QTest::newRow("columns left") << 3
                                      << QStringList{n, n, n, n, n, n, n, n, n, n, "1", "2", "3", n,
                                                     n, n, n, "4", n, n, "5", n, n, n, n, n, n, n}
                                      << QStringList{"A", "B", "C", "D", "E", "F", "G"}
                                      << QStringList{"1", "2", "3", "4"};
        QTest::newRow("no option") << -1 << cellStates(*insertTable()) << QStringList{"A", "B", "C", "D", "E"}
                                   << QStringList{"1", "2", "3", "4"};
    }
    void insertWithTheChooser()
    {
        QFETCH(int, option);
        QFETCH(QStringList, states);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, rows);
        auto table = insertTable();
        runChosen(*table, &CleverTableWidget::insert_base_on_selection, option, states, columns, rows);
    }

    void insertWithAHeaderChoiceDoesNotAsk_data()
    {
        QTest::addColumn<bool>("column");
        QTest::newRow("column choice beyond the last section") << true;
        QTest::newRow("row choice") << false;
    }
    void insertWithAHeaderChoiceDoesNotAsk()
    {
        QFETCH(bool, column);
        auto table = insertTable();
        selectBlock(*table, 1, 1, 2, 2);
        // Column choice -1 still engages the choice. The check at 466 finds B2's "1" at D2, so two
        // columns, the block's width, were inserted left of the block.
        if (column)
            table->selected_col = -1;
        else
            table->selected_row = 3;
        commandtest::DialogDriver<DeleteInsertDialog> driver(choose(-1));
        table->insert_base_on_selection();
        QVERIFY(!driver.ran);
        QCOMPARE(table->columnCount(), column ? 7 : 5);
        QCOMPARE(table->rowCount(), column ? 4 : 6);
        QCOMPARE(cellState(*table, column ? 1 : 3, column ? 3 : 1), QStringLiteral("1"));
        QVERIFY(!table->selected_col && !table->selected_row);
    }

    void insertNeedsOneRange()
    {
        auto table = insertTable();
        table->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
        table->setRangeSelected(QTableWidgetSelectionRange(3, 3, 3, 3), true);
        // choose(0) would pick Move Right if the chooser opened, but two ranges must stop the
        // command before it asks.
        commandtest::DialogDriver<DeleteInsertDialog> driver(choose(0));
        table->insert_base_on_selection();
        QVERIFY(!driver.ran);
        QCOMPARE(cellStates(*table), cellStates(*insertTable()));
    }

    void moveRightReach_data()
    {
        QTest::addColumn<int>("cols");
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QTableWidgetSelectionRange>("range");
        QTest::addColumn<QStringList>("after");
        using R = QTableWidgetSelectionRange;
        // Nothing right of B1:C1 holds content, so no column is added. "a" stays put and the block
        // becomes two "" cells.
        QTest::newRow("content only left of the block") << 5 << QStringList{"a"} << R(0, 1, 0, 2)
                                                        << QStringList{"a", "", "", "-", "-"};
        QTest::newRow("blank row grows by the width") << 2 << QStringList{} << R(0, 0, 0, 1)
                                                      << QStringList{"", "", ""};
        // "x" alone in a one-column table is pushed into a new column B.
        QTest::newRow("content in column 0 alone") << 1 << QStringList{"x"} << R(0, 0, 0, 0)
                                                   << QStringList{"", "x"};
        // A single space counts as blank. "a" moves into B1 over the gap, the " " cell stays in C1
        // and the width stays 3.
        QTest::newRow("a single space is blank") << 3 << QStringList{"a", "-", " "} << R(0, 0, 0, 0)
                                                 << QStringList{"", "a", " "};
        // Two spaces count as content, so "  " is pushed from C1 to D1 and the table grows to 4
        // columns.
        QTest::newRow("two spaces are content") << 3 << QStringList{"a", "-", "  "} << R(0, 0, 0, 0)
                                                << QStringList{"", "a", "", "  "};
    }
    void moveRightReach()
    {
        QFETCH(int, cols);
        QFETCH(QStringList, row);
        QFETCH(QTableWidgetSelectionRange, range);
        QFETCH(QStringList, after);
        auto table = makeTable(2, cols, row);
        selectBlock(*table, range.topRow(), range.leftColumn(), range.bottomRow(), range.rightColumn());
        table->_insert_operations("Move Right");
        QCOMPARE(rowStates(*table, 0), after);
        // Row 2 had no items and gets none, only the new width.
        QCOMPARE(rowStates(*table, 1), QStringList(after.size(), kNoItem));
    }

    void reachHelpers()
    {
        // A1 holds "x", B2 holds " " and C3 holds "  ".
        auto table = makeTable(4, 4, {"x", "-", "-", "-", "-", " ", "-", "-", "-", "-", "  ", "-"});
        // Going by these cases, the first helper takes a row range and returns the rightmost
        // column holding non-blank text in it, or 0 when there is none. Rows 1–4 give column 2
        // because of C3's "  ".
        QCOMPARE(table->_insert_add_col_helper(0, 0), 0);
        QCOMPARE(table->_insert_add_col_helper(1, 1), 0); // " " is blank
        QCOMPARE(table->_insert_add_col_helper(2, 2), 2);
        QCOMPARE(table->_insert_add_col_helper(0, 3), 2);
        QCOMPARE(table->_insert_add_col_helper(5, 9), 0); // rows beyond the table
        // The second helper mirrors the first over a column range: columns C–D give row 2 from C3,
        // and column B gives 0 because B2 is blank.
        QCOMPARE(table->_insert_add_row_helper(2, 3), 2);
        QCOMPARE(table->_insert_add_row_helper(1, 1), 0);
        QCOMPARE(table->_insert_add_row_helper(0, 0), 0);
        // A default-constructed widget, with no rows or columns, answers 0 from both helpers.
        CleverTableWidget empty;
        QCOMPARE(empty._insert_add_col_helper(0, 0), 0);
        QCOMPARE(empty._insert_add_row_helper(0, 0), 0);
    }

    void boundSlotReadsTheSelectionWhenItRuns()
    {
        auto table = insertTable();
        // The slot is bound before anything is selected. The selection made afterwards is the one
        // it acts on, so the new row appears at A4's row (index 3) and not at the row choice 1.
        const CleverTableWidget::BoundSlot rows = table->insert_whole_base_on_selection("R");
        selectBlock(*table, 3, 0, 3, 0);
        table->selected_row = 1;
        rows();
        QCOMPARE(table->rowCount(), 5);
        QCOMPARE(rowStates(*table, 3), QStringList(5, kNoItem));
        QVERIFY(!table->selected_row);
        // An unknown kind "X" changes neither dimension.
        table->insert_whole_base_on_selection("X")();
        QCOMPARE(table->rowCount(), 5);
        QCOMPARE(table->columnCount(), 5);
    }

    void insertsStopAtTheLimits()
    {
        // Boxes records the message boxes the commands raise.
        Boxes boxes;
        auto table = makeTable(1, int(sheetgrid::kMaxTableColumns), {"a"});
        table->setItem(0, table->columnCount() - 1, new CleverTableWidgetItem("last"));
        selectBlock(*table, 0, 0, 0, 0);
        SignalLog log(table.get());
        // Move Right at A1 would push "last" beyond kMaxTableColumns, and the whole-column insert
        // would also exceed it. Each refusal raises one box, both leave the cells unchanged and
        // neither emits a signal.
        table->_insert_operations("Move Right");
        table->insert_whole_base_on_selection("C")();
        QCOMPARE(boxes.texts.size(), 2);
        QCOMPARE(table->columnCount(), int(sheetgrid::kMaxTableColumns));
        QCOMPARE(cellState(*table, 0, 0), QStringLiteral("a"));
        QCOMPARE(cellState(*table, 0, table->columnCount() - 1), QStringLiteral("last"));
        QVERIFY(log.entries.isEmpty());
    }
};

QTEST_MAIN(TestTableDeleteInsert)
#include "test_table_delete_insert.moc"
