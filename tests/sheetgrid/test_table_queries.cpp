// Label and content queries, the bulk fill from a two-level list, removal of
// all-blank rows and columns, and the demo window.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/demo/testusingsheetgrid.h"
#include "tablefixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QFile>
#include <QTest>

#include <memory>

namespace {

// Inserts the item before setting its text, so the text change happens while the item already
// belongs to t; returns the item so a call can pass it straight to a query.
CleverTableWidgetItem *put(CleverTableWidget &t, int row, int col, const QString &text)
{
    auto *cell = new CleverTableWidgetItem();
    t.setItem(row, col, cell);
    cell->setText(text);
    return cell;
}

} // namespace

class TestTableQueries : public QObject
{
    Q_OBJECT

private slots:
    // A row of -1 marks an expected null, and its column is then unused. Worked example: "aa10"
    // gives column AA, which is 26 because A to Z take 0 to 25, and row 10, which is index 9.
    // "B2:C3" resolves to its first cell B2, which is (1, 1). "C3" is null only because the test
    // body leaves that cell empty.
    void itemFromLabel_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("row"); // -1: null expected
        QTest::addColumn<int>("col");
        QTest::newRow("A1") << "A1" << 0 << 0;
        QTest::newRow("a1") << "a1" << 0 << 0;
        QTest::newRow("A1x") << "A1x" << 0 << 0;
        QTest::newRow("B2:C3") << "B2:C3" << 1 << 1;
        QTest::newRow("aa10") << "aa10" << 9 << 26;
        QTest::newRow("A01") << "A01" << 0 << 0;
        QTest::newRow("full-width digit") << QString::fromUtf8("B\uFF12") << 1 << 1;
        QTest::newRow("A0") << "A0" << -1 << 0;
        QTest::newRow("1A") << "1A" << -1 << 0;
        QTest::newRow("leading blank") << " A1" << -1 << 0;
        QTest::newRow("$A$1") << "$A$1" << -1 << 0;
        QTest::newRow("empty") << "" << -1 << 0;
        QTest::newRow("letters only") << "AB" << -1 << 0;
        QTest::newRow("ZZ999999") << "ZZ999999" << -1 << 0;
        QTest::newRow("fifty letters") << QString(50, QChar(u'Q')) + "1" << -1 << 0;
        QTest::newRow("huge row") << "A99999999999999999999999999" << -1 << 0;
        QTest::newRow("empty cell inside") << "C3" << -1 << 0;
    }
    void itemFromLabel()
    {
        QFETCH(QString, label);
        QFETCH(int, row);
        QFETCH(int, col);
        // 10 rows by 30 columns, so "ZZ999999" (column 701) and "fifty letters" fall outside the
        // table; every cell but (2, 2), which is C3, gets an item.
        CleverTableWidget t(nullptr, 10, 30);
        for (int r = 0; r < 10; ++r) {
            for (int c = 0; c < 30; ++c) {
                if (!(r == 2 && c == 2))
                    t.setItem(r, c, new CleverTableWidgetItem(QStringLiteral("v")));
            }
        }
        // Compared by pointer, so the label must resolve to the very item stored at that position.
        QTableWidgetItem *found = t.get_item_from_label(label);
        if (row < 0)
            QVERIFY(found == nullptr);
        else
            QCOMPARE(found, t.item(row, col));
    }

    void labelFromItem()
    {
        // 703 columns make index 702 exist: 26 single letters plus 676 two-letter names end at
        // 701, so 702 is "AAA".
        CleverTableWidget t(nullptr, 10, 703);
        // Neither a null pointer nor an item that was never placed in a table has a label.
        QVERIFY(!t.get_label_from_item(nullptr).has_value());
        CleverTableWidgetItem loose(QStringLiteral("x"));
        QVERIFY(!t.get_label_from_item(&loose).has_value());
        QCOMPARE(t.get_label_from_item(put(t, 0, 702, "a")), std::optional<QString>("AAA1"));
        // Row 9, column 25 gives "Z10"; row 4, column 27 gives "AB5", because AA is 26.
        QCOMPARE(t.get_label_from_item(put(t, 9, 25, "a")), std::optional<QString>("Z10"));
        QCOMPARE(t.get_label_from_item(put(t, 4, 27, "a")), std::optional<QString>("AB5"));
        // An item of another table gives its label there.
        CleverTableWidget other(nullptr, 3, 3);
        QCOMPARE(t.get_label_from_item(put(other, 2, 1, "b")), std::optional<QString>("B3"));
        // Taken out of its table, it has no label.
        QTableWidgetItem *taken = other.takeItem(2, 1);
        QVERIFY(!t.get_label_from_item(taken).has_value());
        delete taken;
    }

    void firstEmptyRow()
    {
        // A table with no rows or no columns reports row 0.
        QCOMPARE(CleverTableWidget(nullptr, 0, 3).get_first_empty_row_id(), 0);
        QCOMPARE(CleverTableWidget(nullptr, 4, 0).get_first_empty_row_id(), 0);
        CleverTableWidget t(nullptr, 5, 3);
        put(t, 0, 2, "a");
        // "0" counts as content, while a row holding only " " counts as empty; row 2 is the first
        // such row, even though row 3 below it is filled.
        put(t, 1, 0, "0");
        put(t, 2, 1, " ");
        put(t, 3, 0, "later");
        QCOMPARE(t.get_first_empty_row_id(), 2);
        put(t, 2, 2, "x");
        put(t, 4, 1, "y");
        // Once rows 2 and 4 are filled, no row is empty and the result equals the row count, 5.
        QCOMPARE(t.get_first_empty_row_id(), 5);
    }

    void tableContext()
    {
        // No rows gives an empty outer list; 3 rows with no columns give three empty inner lists.
        QVERIFY(CleverTableWidget(nullptr, 0, 2).read_table_context().isEmpty());
        QCOMPARE(CleverTableWidget(nullptr, 3, 0).read_table_context(), QList<QStringList>(3));
        CleverTableWidget t(nullptr, 2, 2);
        put(t, 0, 0, "1");
        put(t, 1, 0, " ");
        put(t, 1, 1, "=A1*2")->setFormat(3, true);
        // Missing cells read as "", a lone blank is kept untrimmed, and the formula cell reads as
        // its shown value "2.0" (A1 is 1, times 2), not as "=A1*2".
        QCOMPARE(t.read_table_context(), QList<QStringList>({{"1", ""}, {" ", "2.0"}}));
    }

    // ---- bulk fill ----

    void fillWritesAndDrops()
    {
        CleverTableWidget t(nullptr, 2, 3);
        // Values past the 2 by 3 table are dropped: the fourth entry of row 0 and the whole third
        // row. The table never grows. An int64 3 shows as "3", a double 3.0 as "3.0".
        const Dim2List values = {{QStringLiteral("a"), std::int64_t{3}, 3.0, QStringLiteral("dropped")},
                                 {2.5, 1e-05},
                                 {QStringLiteral("row dropped")}};
        CleverTableWidget::write_dim2_list_to_table(values, &t);
        QCOMPARE(t.rowCount(), 2);
        QCOMPARE(t.columnCount(), 3);
        QCOMPARE(t.read_table_context(), QList<QStringList>({{"a", "3", "3.0"}, {"2.5", "1e-05", ""}}));
        // Every written cell is centred and is a CleverTableWidgetItem; the header is left
        // untouched.
        for (int c = 0; c < 3; ++c)
            QCOMPARE(t.item(0, c)->textAlignment(), int(Qt::AlignCenter));
        QVERIFY(dynamic_cast<CleverTableWidgetItem *>(t.item(1, 1)) != nullptr);
        QVERIFY(t.horizontalHeaderItem(0) == nullptr);
    }

    void fillEmitsOnceAtTheEnd()
    {
        CleverTableWidget t(nullptr, 100, 10);
        // 1000 cells written, yet SignalLog sees a single contents entry naming the last filled
        // position (99, 9).
        SignalLog log(&t);
        Dim2List values;
        for (int r = 0; r < 100; ++r) {
            QList<CellValue> row;
            for (int c = 0; c < 10; ++c)
                row.emplaceBack(std::in_place_type<double>, r * 10 + c);
            values.append(row);
        }
        CleverTableWidget::write_dim2_list_to_table(values, &t);
        QCOMPARE(log.entries, QStringList({"contents(99,9)"}));
    }

    void emptyFillChangesNothing()
    {
        CleverTableWidget t(nullptr, 3, 3);
        SignalLog log(&t);
        // An empty list and a list of empty rows both write nothing and emit nothing; the 3 by 3
        // table stays all "".
        CleverTableWidget::write_dim2_list_to_table({}, &t);
        CleverTableWidget::write_dim2_list_to_table({{}, {}}, &t);
        QVERIFY(log.entries.isEmpty());
        QCOMPARE(t.read_table_context(), QList<QStringList>(3, QStringList(3)));
    }

    void fillPlainTableAndFormula()
    {
        // A plain QTableWidget is accepted as the target as well, and "=1+2" is stored as its
        // result "3".
        QTableWidget plain(1, 2);
        CleverTableWidget::write_dim2_list_to_table({{QStringLiteral("=1+2"), QStringLiteral("=A1")}}, &plain);
        QCOMPARE(CleverTableWidgetItem::itemText(plain.item(0, 0)), QStringLiteral("3"));
        // Evaluated before it stands in the table: its reference finds no cell.
        QVERIFY(CleverTableWidgetItem::itemText(plain.item(0, 1)).startsWith(QStringLiteral("#ERR: ")));
    }

    // ---- blank removal ----

    void blankRemovalGuards()
    {
        CleverTableWidget t(nullptr, 4, 3);
        // While editing is disabled, clear_empty_space leaves the table as it was.
        t.disable_editing();
        t.clear_empty_space();
        QCOMPARE(t.rowCount(), 4);
        t.enable_editing();
        // With infinite set, none of the three clearing calls changes either count.
        t.infinite = true;
        t.clear_empty_space();
        t.clear_empty_row();
        t.clear_empty_col();
        QCOMPARE(t.rowCount(), 4);
        QCOMPARE(t.columnCount(), 3);
    }

    void allBlankTable()
    {
        CleverTableWidget a(nullptr, 4, 3);
        // With every cell blank, clear_empty_space removes all 3 columns yet keeps the 4 rows,
        // while clear_empty_row alone removes all rows and keeps the columns.
        a.clear_empty_space();
        QCOMPARE(a.rowCount(), 4);
        QCOMPARE(a.columnCount(), 0);
        CleverTableWidget b(nullptr, 4, 3);
        b.clear_empty_row();
        QCOMPARE(b.rowCount(), 0);
        QCOMPARE(b.columnCount(), 3);
    }

    void interiorBlankRowsGo()
    {
        CleverTableWidget t(nullptr, 4, 2);
        put(t, 1, 0, "1");
        put(t, 1, 1, "2");
        // Row 2 holds only " " and counts as blank; rows 0 and 2 go.
        put(t, 2, 0, " ");
        put(t, 3, 0, "3");
        put(t, 3, 1, "4");
        for (int r = 0; r < 4; ++r)
            t.setVerticalHeaderItem(r, new QTableWidgetItem(QString::fromStdString(std::to_string(r + 1))));
        SignalLog log(&t);
        t.clear_empty_row();
        QCOMPARE(t.read_table_context(), QList<QStringList>({{"1", "2"}, {"3", "4"}}));
        QCOMPARE(t.verticalHeaderItem(0)->text(), QStringLiteral("2"));
        QCOMPARE(t.verticalHeaderItem(1)->text(), QStringLiteral("4"));
        // Removing rows emits nothing that SignalLog records.
        QVERIFY(log.entries.isEmpty());
    }

    void columnsBeforeRows()
    {
        CleverTableWidget t(nullptr, 2, 3);
        put(t, 0, 0, "x");
        // Columns 1 and 2 hold only "" and " ", and row 1 is empty, so only "x" remains.
        put(t, 0, 1, "");
        put(t, 0, 2, " ");
        t.clear_empty_space();
        QCOMPARE(t.read_table_context(), QList<QStringList>({{"x"}}));
    }

    void contentKeepsItsLine()
    {
        CleverTableWidget t(nullptr, 3, 3);
        // A blank-only cell does not keep its row or column, while a formula cell does, whatever
        // its reference points to; the table ends at 2 by 2.
        put(t, 2, 2, "  ");
        put(t, 1, 1, "=B9");
        t.clear_empty_space();
        QCOMPARE(t.rowCount(), 2);
        QCOMPARE(t.columnCount(), 2);
    }

    // ---- demo window ----

    void demoWindow()
    {
        const std::unique_ptr<TestUsingSheetGrid> ui = start_sheetgrid_demo();
        QVERIFY(QTest::qWaitForWindowExposed(ui.get()));
        CleverTableWidget *t = ui->tableWidget;
        QCOMPARE(ui->windowTitle(), QStringLiteral("Test Using CleverTableWidget"));
        QCOMPARE(ui->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                                      | Qt::WindowCloseButtonHint),
                 Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
        // Fixed size 700 by 400, and the table is a direct child of the window.
        QCOMPARE(ui->size(), QSize(700, 400));
        QCOMPARE(t->parentWidget(), ui.get());
        // The sample block spans 10 rows by 5 columns, from "11" at A1 to "105" at E10.
        QCOMPARE(CleverTableWidgetItem::itemText(t->item(0, 0)), QStringLiteral("11"));
        QCOMPARE(CleverTableWidgetItem::itemText(t->item(9, 4)), QStringLiteral("105"));
        for (int r = 0; r < 10; ++r) {
            for (int c = 0; c < 5; ++c)
                QVERIFY(dynamic_cast<CleverTableWidgetItem *>(t->item(r, c)) != nullptr);
        }
        QVERIFY(t->is_infinite());
        QVERIFY(t->is_editable());
        QVERIFY(t->is_shortcut());
        QCOMPARE(t->horizontalHeaderItem(0)->text(), QStringLiteral("A"));
        QCOMPARE(t->horizontalHeaderItem(2)->text(), QStringLiteral("C"));
        // The window is larger than the sample block: the grid fills it with empty cells.
        QVERIFY(t->columnCount() > 5);
        QVERIFY(t->item(0, 5) == nullptr);
        const int lastCol = t->columnCount() - 1;
        // The right edge of the last column reaches at least the viewport width, so no bare strip
        // is left.
        QVERIFY(t->columnViewportPosition(lastCol) + t->columnWidth(lastCol) >= t->viewport()->width());
    }

    void closingDemoEndsEventLoop()
    {
        // The demo window is the only window: closing it ends the loop with 0.
        const std::unique_ptr<TestUsingSheetGrid> ui = start_sheetgrid_demo();
        QVERIFY(QTest::qWaitForWindowExposed(ui.get()));
        // Queued, so the close runs inside the loop that exec starts; with the last window closed,
        // exec returns 0 instead of waiting forever.
        QMetaObject::invokeMethod(ui.get(), &QWidget::close, Qt::QueuedConnection);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!ui->isVisible());
    }

    void demoCommitsThroughCellItem()
    {
        const std::unique_ptr<TestUsingSheetGrid> ui = start_sheetgrid_demo();
        QVERIFY(QTest::qWaitForWindowExposed(ui.get()));
        CleverTableWidget *t = ui->tableWidget;
        const QPoint at = t->visualRect(t->model()->index(1, 1)).center();
        // A single click makes B2 current and the double-click opens its line editor, found below
        // as a child of the viewport.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QLineEdit *editor = t->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor != nullptr);
        // Selecting all first replaces the old "11" instead of appending to it.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("=A1+100"));
        QTest::keyClick(editor, Qt::Key_Return);
        // A1 holds 11, so 11 + 100 is shown as "111.0"; QTRY waits for the commit to land.
        QTRY_COMPARE(CleverTableWidgetItem::itemText(t->item(1, 1)), QStringLiteral("111.0"));
        // The raw text keeps the formula, while the displayed text is its result.
        QCOMPARE(dynamic_cast<CleverTableWidgetItem *>(t->item(1, 1))->rawText(), QStringLiteral("=A1+100"));
    }
};

QTEST_MAIN(TestTableQueries)
#include "test_table_queries.moc"
