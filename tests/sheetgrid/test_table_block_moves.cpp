// Moving the selected block by one row or column, and the empty-cell filling
// of the selection.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/tablelimits.h"
#include "structfixture.h"
#include "tablefixture.h"
#include "../showactive.h"

#include <QBrush>
#include <QFont>
#include <QShortcut>
#include <QTest>

using namespace structtest;

namespace {

using Move = void (CleverTableWidget::*)();

// Tests the block moves of CleverTableWidget and the filling of empty cells in a selection,
// reading tables back as row-major cell states. A move carries the item objects of the selected
// block one step and puts the displaced row or column into the line the block left. It then
// selects the moved block and makes its first cell current, all reported as one batch. At the top
// and left edges a move refuses with a warning box; at the bottom and right it grows the table
// unless the row limit is reached. With no single range, or with editing off, a move does nothing.
CleverTableWidgetItem *cellAt(const QTableWidget &table, int row, int col)
{
    return dynamic_cast<CleverTableWidgetItem *>(table.item(row, col));
}

// With zero or several ranges this returns a default range, so any check for one real block then
// fails.
QTableWidgetSelectionRange onlyRange(const QTableWidget &table)
{
    const auto ranges = table.selectedRanges();
    return ranges.size() == 1 ? ranges.first() : QTableWidgetSelectionRange();
}

bool sameRange(const QTableWidgetSelectionRange &a, const QTableWidgetSelectionRange &b)
{
    return a.topRow() == b.topRow() && a.leftColumn() == b.leftColumn() && a.bottomRow() == b.bottomRow()
           && a.rightColumn() == b.rightColumn();
}

} // namespace

// Registers the member pointer type so it can travel as a test data column.
Q_DECLARE_METATYPE(Move)

class TestTableBlockMoves : public QObject
{
    Q_OBJECT

private slots:
    // B2:C3 of a labelled 4 x 4 table moved one step each way.
    void moves_data()
    {
        QTest::addColumn<Move>("move");
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<QTableWidgetSelectionRange>("selection");
        // Up: B2:C3 lands in B1:C2, and the displaced B1 and C1 drop into row 3, the row the block
        // left. Columns A and D stay put.
        QTest::newRow("up") << &CleverTableWidget::move_up
                            << QStringList{"A1", "B2", "C2", "D1", "A2", "B3", "C3", "D2",
                                           "A3", "B1", "C1", "D3", "A4", "B4", "C4", "D4"}
                            << QTableWidgetSelectionRange(0, 1, 1, 2);
        // Down: the displaced B4 and C4 rise into row 2.
        QTest::newRow("down") << &CleverTableWidget::move_down
                              << QStringList{"A1", "B1", "C1", "D1", "A2", "B4", "C4", "D2",
                                             "A3", "B2", "C2", "D3", "A4", "B3", "C3", "D4"}
                              << QTableWidgetSelectionRange(2, 1, 3, 2);
        // Left: the displaced A2 and A3 move over into column C.
        QTest::newRow("left") << &CleverTableWidget::move_left
                              << QStringList{"A1", "B1", "C1", "D1", "B2", "C2", "A2", "D2",
                                             "B3", "C3", "A3", "D3", "A4", "B4", "C4", "D4"}
                              << QTableWidgetSelectionRange(1, 0, 2, 1);
        // Right: the displaced D2 and D3 move over into column B.
        QTest::newRow("right") << &CleverTableWidget::move_right
                               << QStringList{"A1", "B1", "C1", "D1", "A2", "D2", "B2", "C2",
                                              "A3", "D3", "B3", "C3", "A4", "B4", "C4", "D4"}
                               << QTableWidgetSelectionRange(1, 2, 2, 3);
    }
    void moves()
    {
        QFETCH(Move, move);
        QFETCH(QStringList, states);
        QFETCH(QTableWidgetSelectionRange, selection);
        auto table = labelledTable(4, 4);
        // B2's object, kept to check that items move rather than being copied into new ones.
        const auto *b2 = table->item(1, 1);
        QVERIFY(testdisplay::showActive(table.get()));
        // B2:C3 selected as a user does it: a click on B2, where the view
        // records the start of a Shift extension, then a Shift+click on C3.
        const auto centre = [&table](int row, int col) {
            return table->visualRect(table->model()->index(row, col)).center();
        };
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, centre(1, 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(2, 2));
        // Confirms that the clicks made exactly one range, B2:C3.
        QVERIFY(sameRange(onlyRange(*table), QTableWidgetSelectionRange(1, 1, 2, 2)));
        // The log starts after the clicks, so only the move's own signals are counted.
        SignalLog log(table.get());
        (table.get()->*move)();
        QCOMPARE(cellStates(*table), states);
        QVERIFY(sameRange(onlyRange(*table), selection));
        // The same objects moved; the block's first cell is current.
        QCOMPARE(table->item(selection.topRow(), selection.leftColumn()), b2);
        QCOMPARE(table->currentRow(), selection.topRow());
        QCOMPARE(table->currentColumn(), selection.leftColumn());
        // One batch: one extent, one selection report.
        QCOMPARE(log.entries, (QStringList{"contents(3,3)", "selection"}));
        // A Shift extension starts from the moved block's first cell, as
        // after a click there, not from the cell the block left.
        QTest::keyClick(table.get(), Qt::Key_Right, Qt::ShiftModifier);
        // QTest's own release of Shift still reports Shift as held; the
        // application must not go on believing so.
        QTest::keyRelease(table.get(), Qt::Key_Shift);
        // For "up" the block starts at (0,1), so Shift+Right must give (0,1)-(0,2), a single row.
        QVERIFY(sameRange(onlyRange(*table), QTableWidgetSelectionRange(selection.topRow(), selection.leftColumn(),
                                                                        selection.topRow(),
                                                                        selection.leftColumn() + 1)));
    }

    void upThenDownRestores()
    {
        // Four rows by three columns filled row by row: x at (0,1), 1 and 2 at (1,1) and (1,2), 3
        // at (2,1), and (2,2) without an item.
        auto table = makeTable(4, 3, {"-", "x", "-", "-", "1", "2", "-", "3", "-"});
        const QList<QTableWidgetItem *> before = {table->item(1, 1), table->item(1, 2), table->item(2, 1)};
        selectBlock(*table, 1, 1, 2, 2);
        // Up carries the block to rows 0-1 and x down to row 2; down then brings all of them back.
        table->move_up();
        table->move_down();
        QCOMPARE(table->item(1, 1), before[0]);
        QCOMPARE(table->item(1, 2), before[1]);
        QCOMPARE(table->item(2, 1), before[2]);
        QCOMPARE(cellState(*table, 0, 1), QStringLiteral("x"));
        // Cells that had no item hold empty cell items now.
        QCOMPARE(cellState(*table, 0, 2), QString());
        QCOMPARE(cellState(*table, 2, 2), QString());
        // (0,0) was never in a block, so it still has no item.
        QCOMPARE(cellState(*table, 0, 0), kNoItem);
    }

    void edgesRefuse_data()
    {
        QTest::addColumn<Move>("move");
        QTest::addColumn<QString>("text");
        QTest::newRow("top") << &CleverTableWidget::move_up << "已到达顶部，无法向上移动";
        QTest::newRow("left") << &CleverTableWidget::move_left << "已到达最左侧，无法向左移动";
    }
    void edgesRefuse()
    {
        QFETCH(Move, move);
        QFETCH(QString, text);
        Boxes boxes;
        auto table = labelledTable(3, 3);
        selectBlock(*table, 0, 0, 1, 1);
        SignalLog log(table.get());
        (table.get()->*move)();
        // Exactly one warning box with the fixed title and the text of the row, parented to the
        // table.
        QCOMPARE(boxes.titles, QStringList{"警告"});
        QCOMPARE(boxes.texts, QStringList{text});
        QCOMPARE(boxes.parents.first(), table.get());
        // Compared with a fresh labelled table: nothing moved.
        QCOMPARE(cellStates(*table), cellStates(*labelledTable(3, 3)));
        QVERIFY(sameRange(onlyRange(*table), QTableWidgetSelectionRange(0, 0, 1, 1)));
        QVERIFY(log.entries.isEmpty());
    }

    void edgesGrow_data()
    {
        QTest::addColumn<Move>("move");
        QTest::addColumn<int>("fromRow");
        QTest::addColumn<int>("fromCol");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        // Bottom: from (2,1) the target row 3 does not exist yet. Right: from (1,2) the target
        // column 3 does not exist yet.
        QTest::newRow("bottom") << &CleverTableWidget::move_down << 2 << 1 << 3 << 1;
        QTest::newRow("right") << &CleverTableWidget::move_right << 1 << 2 << 1 << 3;
    }
    void edgesGrow()
    {
        QFETCH(Move, move);
        QFETCH(int, fromRow);
        QFETCH(int, fromCol);
        QFETCH(int, row);
        QFETCH(int, col);
        Boxes boxes;
        auto table = labelledTable(3, 3);
        const QTableWidgetItem *moved = table->item(fromRow, fromCol);
        selectBlock(*table, fromRow, fromCol, fromRow, fromCol);
        (table.get()->*move)();
        QVERIFY(boxes.texts.isEmpty());
        // For "bottom": max(3, 3 + 1) = 4 rows, while the column count stays at max(3, 1 + 1) = 3.
        QCOMPARE(table->rowCount(), std::max(3, row + 1));
        QCOMPARE(table->columnCount(), std::max(3, col + 1));
        QCOMPARE(table->item(row, col), moved);
        // The cell the item left now holds an empty cell item.
        QCOMPARE(cellState(*table, fromRow, fromCol), QString()); // an empty cell item
        QVERIFY(sameRange(onlyRange(*table), QTableWidgetSelectionRange(row, col, row, col)));
        // The new section has no header item: it shows its number.
        const auto orientation = row > fromRow ? Qt::Vertical : Qt::Horizontal;
        // The new fourth section shows its default number "4".
        QCOMPARE(headerTexts(*table, orientation).last(), QStringLiteral("4"));
    }

    void edgeGrowthStopsAtTheLimit()
    {
        Boxes boxes;
        // The table is already at the row limit, and its last row holds "last".
        auto table = makeTable(int(sheetgrid::kMaxTableRows), 1);
        table->setItem(table->rowCount() - 1, 0, new CleverTableWidgetItem("last"));
        selectBlock(*table, table->rowCount() - 1, 0, table->rowCount() - 1, 0);
        SignalLog log(table.get());
        table->move_down();
        // One box, no new row, and the item stays where it was.
        QCOMPARE(boxes.texts.size(), 1);
        QCOMPARE(table->rowCount(), int(sheetgrid::kMaxTableRows));
        QCOMPARE(cellState(*table, table->rowCount() - 1, 0), QStringLiteral("last"));
        QVERIFY(log.entries.isEmpty());
    }

    void wholeColumnMovesDown()
    {
        auto table = labelledTable(3, 2);
        // selectColumn takes all three rows, so moving down has to add a fourth.
        table->selectColumn(1);
        table->move_down();
        // The vacated top cell becomes an empty item, and B1 to B3 each shift down by one.
        QCOMPARE(colStates(*table, 1), (QStringList{"", "B1", "B2", "B3"}));
        QVERIFY(sameRange(onlyRange(*table), QTableWidgetSelectionRange(1, 1, 3, 1)));
    }

    void repeatedMovesFollowTheSelection()
    {
        Boxes boxes;
        auto table = labelledTable(4, 1);
        selectBlock(*table, 3, 0, 3, 0);
        table->move_up();
        table->move_up();
        table->move_up();
        // Each move starts from the selection left by the last one, so A4 climbs from row 3 to row
        // 0 while the others shift down.
        QCOMPARE(colStates(*table, 0), (QStringList{"A4", "A1", "A2", "A3"}));
        QVERIFY(boxes.texts.isEmpty());
        // At the top the fourth move refuses, and the order stays as it was.
        table->move_up();
        QCOMPARE(boxes.texts.size(), 1);
        QCOMPARE(colStates(*table, 0), (QStringList{"A4", "A1", "A2", "A3"}));
    }

    void guardsLeaveEverything_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<int>("ranges");
        QTest::newRow("two ranges") << true << 2;
        QTest::newRow("no selection") << true << 0;
        QTest::newRow("editing off") << false << 1;
    }
    void guardsLeaveEverything()
    {
        QFETCH(bool, editable);
        QFETCH(int, ranges);
        Boxes boxes;
        auto table = labelledTable(4, 4);
        if (!editable)
            table->disable_editing();
        if (ranges >= 1)
            table->setRangeSelected(QTableWidgetSelectionRange(1, 1, 1, 1), true);
        if (ranges >= 2)
            table->setRangeSelected(QTableWidgetSelectionRange(3, 3, 3, 3), true);
        SignalLog log(table.get());
        // All four directions are tried in turn, and none of them may act.
        for (Move move : {&CleverTableWidget::move_up, &CleverTableWidget::move_down, &CleverTableWidget::move_left,
                          &CleverTableWidget::move_right})
            (table.get()->*move)();
        QCOMPARE(cellStates(*table), cellStates(*labelledTable(4, 4)));
        QVERIFY(boxes.texts.isEmpty());
        QVERIFY(log.entries.isEmpty());
    }

    void keysMoveThroughTheShortcuts()
    {
        auto table = labelledTable(3, 3);
        QVERIFY(testdisplay::showActive(table.get()));
        selectBlock(*table, 1, 1, 1, 1);
        table->setFocus();
        // Alt+Up takes B2 from (1,1) to (0,1); Alt+Right then takes it to (0,2).
        QTest::keyClick(table.get(), Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(cellState(*table, 0, 1), QStringLiteral("B2"));
        QTest::keyClick(table.get(), Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(cellState(*table, 0, 2), QStringLiteral("B2"));
        // With editing off the keys still reach the commands, which refuse.
        table->disable_editing();
        QTest::keyClick(table.get(), Qt::Key_Down, Qt::AltModifier);
        // Alt+Down is refused silently, so B2 stays at (0,2).
        QCOMPARE(cellState(*table, 0, 2), QStringLiteral("B2"));
    }

    void formulasAndFormatsTravelUnevaluated()
    {
        auto table = makeTable(3, 3, {"1"});
        auto *formula = new CleverTableWidgetItem();
        table->setItem(1, 1, formula);
        formula->setText("=A1+1");
        // A1 holds 1, so the formula shows 2.0.
        QCOMPARE(formula->text(), QStringLiteral("2.0"));
        formula->setBackground(QBrush(Qt::yellow));
        QFont bold = formula->font();
        bold.setBold(true);
        formula->setFont(bold);
        formula->setFormat(3);
        // Only A1 changes here; evaluating again would give 6.0.
        cellAt(*table, 0, 0)->setText("5"); // not re-evaluated by the move
        selectBlock(*table, 1, 1, 1, 1);
        table->move_up();
        QCOMPARE(table->item(0, 1), formula);
        QCOMPARE(formula->rawText(), QStringLiteral("=A1+1"));
        // The text stays 2.0, and the raw formula still reads A1, so the move neither re-evaluates
        // nor rewrites the formula.
        QCOMPARE(formula->text(), QStringLiteral("2.0"));
        // With format 3 the display text shows three decimals.
        QCOMPARE(formula->displayText(), QStringLiteral("2.000"));
        QVERIFY(formula->font().bold());
        QCOMPARE(formula->background().color(), QColor(Qt::yellow));
    }

    // ---- Empty-cell filling --------------------------------------------------------------

    void nullItemsFillTheBlock()
    {
        auto table = makeTable(4, 3, {"-", "-", "-", "-", "a", "-", "-", "-", "b"});
        const QTableWidgetItem *a = table->item(1, 1);
        const QTableWidgetItem *b = table->item(2, 2);
        // Rows 1-3, columns 1-2: six cells, of which only a and b have items.
        selectBlock(*table, 1, 1, 3, 2);
        SignalLog log(table.get());
        table->_set_null_item();
        // Rows read "-","a","" / "-","","b" / "-","","". Column 0 lies outside the block and keeps
        // no items.
        QCOMPARE(cellStates(*table),
                 (QStringList{"-", "-", "-", "-", "a", "", "-", "", "b", "-", "", ""}));
        QCOMPARE(table->item(1, 1), a);
        QCOMPARE(table->item(2, 2), b);
        QVERIFY(dynamic_cast<CleverTableWidgetItem *>(table->item(3, 2)) != nullptr);
        // Four new items, reported in a single contents signal.
        QCOMPARE(log.count("contents"), 1);
        // The new items are blank, so row 3 still counts as empty.
        QVERIFY(table->row_is_empty(3)); // the new items are blank
    }

    void nullItemsNeedOneRange()
    {
        auto table = makeTable(3, 3);
        // With nothing selected there is nothing to fill.
        table->_set_null_item();
        table->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
        table->setRangeSelected(QTableWidgetSelectionRange(2, 2, 2, 2), true);
        // Two ranges are refused as well, so all nine cells still have no item.
        table->_set_null_item();
        QCOMPARE(cellStates(*table), QStringList(9, kNoItem));
        table->clearSelection();
        table->selectColumn(1);
        // A whole column is a single range, so all three of its cells get empty items.
        table->_set_null_item();
        QCOMPARE(colStates(*table, 1), (QStringList{"", "", ""}));
        QCOMPARE(colStates(*table, 0), QStringList(3, kNoItem));
    }
};

QTEST_MAIN(TestTableBlockMoves)
#include "test_table_block_moves.moc"
