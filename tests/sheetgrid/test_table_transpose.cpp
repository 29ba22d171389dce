// Transposition: cells and header labels mirrored, blank lines trimmed, read-only
// and self-growing tables, items travelling, and the limits.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/tablelimits.h"
#include "structfixture.h"
#include "tablefixture.h"

#include <QBrush>
#include <QFont>
#include <QTest>

using namespace structtest;

namespace {

// 5 x 2 of numbers with header items "A", "B" and "1" to "5".
std::unique_ptr<CleverTableWidget> fiveByTwo(bool editable = true)
{
    // Texts fill the table row by row, so row r holds 2r+1 and 2r+2, and B3 (row 2, column 1)
    // holds "6".
    auto table = makeTable(5, 2, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, editable);
    for (int c = 0; c < 2; ++c)
        table->setHorizontalHeaderItem(c, new CleverTableWidgetItem(CleverTableWidget::num_to_letters(c + 1)));
    for (int r = 0; r < 5; ++r)
        table->setVerticalHeaderItem(r, new CleverTableWidgetItem(celltext::intText(r + 1)));
    return table;
}

} // namespace

class TestTableTranspose : public QObject
{
    Q_OBJECT

private slots:
    void mirrorsCellsAndLabels()
    {
        auto table = fiveByTwo();
        // Kept as a pointer because after transposing the very same item must sit at row 1, column
        // 2, so items are moved rather than rebuilt.
        const QTableWidgetItem *b3 = table->item(2, 1);
        SignalLog log(table.get());
        table->transpose_table();
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->columnCount(), 5);
        // Row 0 of the result is the old column A (1, 3, 5, 7, 9), and row 1 is the old column B.
        QCOMPARE(rowStates(*table, 0), (QStringList{"1", "3", "5", "7", "9"}));
        QCOMPARE(rowStates(*table, 1), (QStringList{"2", "4", "6", "8", "10"}));
        QCOMPARE(table->item(1, 2), b3);
        // Labels change sides with their lines: the old column letters now label rows and the old
        // row numbers label columns.
        QCOMPARE(headerTexts(*table, Qt::Vertical), (QStringList{"A", "B"}));
        QCOMPARE(headerTexts(*table, Qt::Horizontal), (QStringList{"1", "2", "3", "4", "5"}));
        // The whole transpose leaves one entry under "contents" in the log, not one per moved
        // cell.
        QCOMPARE(log.count("contents"), 1);

        // Twice gives the table back, cells and labels alike.
        table->transpose_table();
        // A fresh table is built as the reference, because the first one was changed in place.
        const auto original = fiveByTwo();
        QCOMPARE(cellStates(*table), cellStates(*original));
        QCOMPARE(headerTexts(*table, Qt::Vertical), headerTexts(*original, Qt::Vertical));
        QCOMPARE(headerTexts(*table, Qt::Horizontal), headerTexts(*original, Qt::Horizontal));
    }

    void readOnlyTableIsTrimmedToo()
    {
        // A read-only 3 x 1 table with no blank line becomes 1 x 3 and keeps both its read-only
        // state and NoEditTriggers.
        auto table = makeTable(3, 1, {"a", "b", "c"}, false);
        table->transpose_table();
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->columnCount(), 3);
        QCOMPARE(rowStates(*table, 0), (QStringList{"a", "b", "c"}));
        QVERIFY(!table->is_editable());
        QCOMPARE(table->editTriggers(), QAbstractItemView::EditTriggers(QAbstractItemView::NoEditTriggers));
    }

    void blankLinesAreTrimmed()
    {
        // A blank row and a blank column around the content go before and after.
        auto table = makeTable(3, 3, {"-", "-", "-", "x", "-", "y", "-", "-", " "});
        table->transpose_table();
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->columnCount(), 1);
        QCOMPARE(colStates(*table, 0), (QStringList{"x", "y"}));
    }

    void emptyTableWarns()
    {
        Boxes boxes;
        // Only three cells get a text, and all of them are blank by this table's rules, so there
        // is nothing to transpose.
        auto table = makeTable(4, 3, {"", " ", "-"});
        table->transpose_table();
        QCOMPARE(boxes.titles, QStringList{"警告"});
        QCOMPARE(boxes.texts, QStringList{"表格为空，无法进行转置操作"});
        // The warning box is parented to the table itself.
        QCOMPARE(boxes.parents.first(), table.get());
        // The first trim took every column.
        QCOMPARE(table->rowCount(), 4);
        QCOMPARE(table->columnCount(), 0);

        // A default-built table with no cells warns as well, which brings the count of texts to
        // two.
        CleverTableWidget none;
        none.transpose_table();
        QCOMPARE(boxes.texts.size(), 2);
    }

    void readOnlyBlankTableKeepsItsLongerSide_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::newRow("tall") << 4 << 2;
        QTest::newRow("wide") << 2 << 5;
        QTest::newRow("square") << 3 << 3;
    }
    // A read-only table of blanks gives no warning. It ends with no columns and as many rows as
    // its longer side: 4 for the 4 x 2 table and 5 for the 2 x 5 one.
    void readOnlyBlankTableKeepsItsLongerSide()
    {
        QFETCH(int, rows);
        QFETCH(int, cols);
        Boxes boxes;
        auto table = makeTable(rows, cols, {"", " "}, false);
        table->transpose_table();
        QVERIFY(boxes.texts.isEmpty());
        QCOMPARE(table->rowCount(), std::max(rows, cols));
        QCOMPARE(table->columnCount(), 0);
    }

    void selfGrowingGridKeepsItsItemsAndRenumbers()
    {
        auto table = makeTable(4, 2, {"1", "2", "3", "4"});
        table->setHorizontalHeaderItem(0, new CleverTableWidgetItem("title"));
        table->infinite = true; // as enable_infinite, without the scroll connections
        table->transpose_table();
        // The transposed shape, grown to fill the view; nothing trimmed.
        QVERIFY(table->rowCount() >= 2);
        QVERIFY(table->columnCount() >= 4);
        // Cells past the moved data show as "-". Header labels are renumbered from scratch: the
        // "title" label given to column 0 is gone, and the columns read A, B, C, D.
        QCOMPARE(rowStates(*table, 0).mid(0, 4), (QStringList{"1", "3", "-", "-"}));
        QCOMPARE(rowStates(*table, 1).mid(0, 4), (QStringList{"2", "4", "-", "-"}));
        QCOMPARE(headerTexts(*table, Qt::Horizontal).mid(0, 4), (QStringList{"A", "B", "C", "D"}));
        QCOMPARE(headerTexts(*table, Qt::Vertical).mid(0, 2), (QStringList{"1", "2"}));
    }

    void oneByOneExchangesItsHeaders()
    {
        auto table = makeTable(1, 1, {"v"});
        auto *column = new CleverTableWidgetItem("col");
        auto *row = new CleverTableWidgetItem("row");
        table->setHorizontalHeaderItem(0, column);
        table->setVerticalHeaderItem(0, row);
        table->transpose_table();
        QCOMPARE(cellState(*table, 0, 0), QStringLiteral("v"));
        // The header items themselves are exchanged, not copies: the old row header now heads the
        // column, and the old column header heads the row.
        QCOMPARE(table->horizontalHeaderItem(0), row);
        QCOMPARE(table->verticalHeaderItem(0), column);
    }

    void itemsTravelUnevaluated()
    {
        auto table = makeTable(2, 4, {"1"});
        auto *formula = new CleverTableWidgetItem();
        table->setItem(0, 1, formula);
        // The formula text is set after the item is in the table, while A1 still holds "1".
        formula->setText("=A1+1");
        auto *marked = new CleverTableWidgetItem("m");
        marked->setBackground(QBrush(Qt::yellow));
        QFont bold = marked->font();
        bold.setBold(true);
        marked->setFont(bold);
        table->setItem(0, 3, marked);
        table->setItem(1, 0, new CleverTableWidgetItem("z"));
        table->setItem(1, 2, new CleverTableWidgetItem("c"));
        // A1 is changed to 7 only after the formula has its text.
        static_cast<CleverTableWidgetItem *>(table->item(0, 0))->setText("7");
        table->transpose_table();
        QCOMPARE(table->item(1, 0), formula);
        QCOMPARE(formula->rawText(), QStringLiteral("=A1+1"));
        // The shown text stays 2.0, worked out from A1 = 1 before the change. Moving the item does
        // not work the formula out again, and the raw formula travels unchanged.
        QCOMPARE(formula->text(), QStringLiteral("2.0"));
        QCOMPARE(table->item(3, 0), marked);
        QVERIFY(marked->font().bold());
        QCOMPARE(marked->background().color(), QColor(Qt::yellow));
    }

    void transposedShapeBeyondTheLimitsIsRefused()
    {
        Boxes boxes;
        // This is one row more than the column limit, so the transposed table would have one
        // column too many.
        const int rows = int(sheetgrid::kMaxTableColumns) + 1;
        // Read-only, so the first trim leaves the blank rows.
        auto table = makeTable(rows, 1, {}, false);
        table->setItem(0, 0, new CleverTableWidgetItem("first"));
        table->setItem(rows - 1, 0, new CleverTableWidgetItem("last"));
        SignalLog log(table.get());
        table->transpose_table();
        // The transpose is refused with a single message, and the shape, the contents and the
        // signal log are all left as they were.
        QCOMPARE(boxes.texts.size(), 1);
        QCOMPARE(table->rowCount(), rows);
        QCOMPARE(table->columnCount(), 1);
        QCOMPARE(cellState(*table, rows - 1, 0), QStringLiteral("last"));
        QVERIFY(log.entries.isEmpty());
    }
};

QTEST_MAIN(TestTableTranspose)
#include "test_table_transpose.moc"
