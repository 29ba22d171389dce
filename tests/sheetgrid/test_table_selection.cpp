// Selection bookkeeping: whole rows and columns, corners, single-range and
// selected-column queries, the debug lines, and the order of the two signals.

#include "sheetgrid/clevertablewidget.h"
#include "tablefixture.h"

#include <QTest>

#include <memory>

namespace {

using OptList = std::optional<QList<int>>;

// setRangeSelected adds the range to whatever is already selected, so repeated calls build several
// ranges.
void select(CleverTableWidget &table, int top, int left, int bottom, int right)
{
    table.setRangeSelected(QTableWidgetSelectionRange(top, left, bottom, right), true);
}

} // namespace

class TestTableSelection : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CleverTableWidget> table;

private slots:
    // A fresh 10 by 4 table for each test, destroyed in cleanup.
    void init() { table = std::make_unique<CleverTableWidget>(nullptr, 10, 4); }
    void cleanup() { table.reset(); }

    void beforeFirstChange()
    {
        // Before any change, whole_rows holds an empty list rather than none, while
        // _is_whole_row_selected reports none.
        QVERIFY(table->whole_rows.has_value() && table->whole_rows->isEmpty());
        QVERIFY(table->get_selected_columns_list().isEmpty());
        QVERIFY(!table->_judge_rectangular_selected());
        QVERIFY(!table->_is_whole_row_selected().has_value());
        QVERIFY(!table->_is_whole_column_selected().has_value());
    }

    void singleCell()
    {
        DebugCapture debug;
        SignalLog log(table.get());
        // Selecting B3 (row 2, column 1) sets no whole row or column; the corner lists hold the
        // bottom-right cell of each range.
        table->setCurrentCell(2, 1);
        QVERIFY(!table->whole_cols.has_value());
        QVERIFY(!table->whole_rows.has_value());
        QCOMPARE(table->selected_corner_cols, QList<int>{1});
        QCOMPARE(table->selected_corner_rows, QList<int>{2});
        QVERIFY(table->_judge_rectangular_selected());
        QCOMPARE(table->get_selected_columns_list(), QList<int>{1});
        // The contents signal comes before the selection signal, and the debug lines print "None"
        // for an absent list.
        QCOMPARE(log.entries, QStringList({"contents(0,0)", "selection"}));
        QCOMPARE(debug.lines.mid(0, 3), QStringList({"Selected whole columns: None", "Selected whole rows: None",
                                                     "Selected items right down corner: ([1], [2])"}));
    }

    void wholeColumnByHeader()
    {
        table->selectColumn(2);
        QCOMPARE(table->whole_cols, OptList(QList<int>{2}));
        QVERIFY(!table->whole_rows.has_value());
        QCOMPARE(table->selected_corner_cols, QList<int>{2});
        // One whole column in a 10-row table has its corner on row 9.
        QCOMPARE(table->selected_corner_rows, QList<int>{9});
    }

    void wholeTable()
    {
        DebugCapture debug;
        table->selectAll();
        QCOMPARE(table->whole_cols, OptList(QList<int>{0, 1, 2, 3}));
        QCOMPARE(table->whole_rows, OptList(QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        QVERIFY(debug.lines.contains(QStringLiteral("Selected whole columns: [0, 1, 2, 3]")));
    }

    void twoRanges()
    {
        select(*table, 1, 1, 2, 1); // B2:B3
        select(*table, 4, 3, 4, 3); // D5
        QVERIFY(!table->_judge_rectangular_selected());
        // Each range adds its own corner, in range order: B3 then D5.
        QCOMPARE(table->selected_corner_cols, QList<int>({1, 3}));
        QCOMPARE(table->selected_corner_rows, QList<int>({2, 4}));
        QCOMPARE(table->get_selected_columns_list(), QList<int>({1, 3}));
    }

    void columnCoveredTwiceListedOnce()
    {
        select(*table, 0, 2, 9, 2);
        select(*table, 0, 1, 9, 2);
        // Qt merges the two into one range C..B; C is listed once.
        QCOMPARE(table->whole_cols, OptList(QList<int>{1, 2}));
    }

    void wholeRowsInOrderOfSelectedRanges()
    {
        select(*table, 5, 0, 6, 3);
        select(*table, 2, 0, 5, 3);
        // Qt keeps row 6 as a range of its own, then rows 2..5: first occurrence order.
        const QList<QTableWidgetSelectionRange> ranges = table->selectedRanges();
        QCOMPARE(ranges.size(), 2);
        QCOMPARE(table->_is_whole_row_selected(), OptList(QList<int>{6, 2, 3, 4, 5}));
        // The corners are the bottom rows of the two ranges: 6, then 5.
        QCOMPARE(table->selected_corner_rows, QList<int>({6, 5}));
    }

    void clearingKeepsCorners()
    {
        table->setCurrentCell(2, 1);
        SignalLog log(table.get());
        // Clearing resets both whole lists to none, but the corners keep the last values, and both
        // signals still fire in the same order.
        table->clearSelection();
        QVERIFY(!table->whole_cols.has_value());
        QVERIFY(!table->whole_rows.has_value());
        QCOMPARE(table->selected_corner_cols, QList<int>{1});
        QCOMPARE(table->selected_corner_rows, QList<int>{2});
        QCOMPARE(log.entries, QStringList({"contents(0,0)", "selection"}));
    }

    void oneColumnTableSelectsWholeRows()
    {
        CleverTableWidget narrow(nullptr, 5, 1);
        // With one column, a single cell spans its row, so row 3 counts as whole.
        narrow.setCurrentCell(3, 0);
        QCOMPARE(narrow.whole_rows, OptList(QList<int>{3}));
    }

    void receiverSeesExtentUpToDate()
    {
        // Content at row 6, column 2 sets the extent the receiver is expected to see.
        table->setItem(6, 2, new CleverTableWidgetItem(QStringLiteral("x")));
        MaxContentPos seen;
        QList<int> corners;
        connect(table.get(), &CleverTableWidget::ItemSelectionSignal, this, [&] {
            seen = {table->max_content_row, table->max_content_col};
            corners = table->selected_corner_rows;
        });
        table->setCurrentCell(8, 0);
        // By the time ItemSelectionSignal arrives, the content extent and the corner rows are
        // already updated.
        QCOMPARE(seen, (MaxContentPos{6, 2}));
        QCOMPARE(corners, QList<int>{8});
    }

    void hiddenColumnNotListed()
    {
        // selectAll covers column 3, but a hidden column is left out of the list.
        table->setColumnHidden(3, true);
        table->selectAll();
        QCOMPARE(table->get_selected_columns_list(), QList<int>({0, 1, 2}));
    }
};

QTEST_MAIN(TestTableSelection)
#include "test_table_selection.moc"
