// Column insertion and removal on a long table, which takes the items out and
// puts them back instead of Qt's row-by-row change: the table must end exactly
// as Qt's own insertion or removal leaves an identical table.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgriditem/celltext.h"
#include "tablefixture.h"
#include "../showactive.h"

#include <QBrush>
#include <QFont>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

constexpr int kRows = 300; // long enough for the one-pass way
constexpr int kCols = 6;

QString number(int n)
{
    return celltext::intText(n);
}

// A shown table with content, formats, header titles, row heights, hidden
// rows, a selection of several ranges, a current cell and a scrolled view.
std::unique_ptr<CleverTableWidget> preparedTable()
{
    auto table = std::make_unique<CleverTableWidget>(nullptr, kRows, kCols);
    table->resize(420, 300);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            if ((r + c) % 3 == 0)
                continue; // some cells without an item
            auto *item = new CleverTableWidgetItem(number(r * kCols + c));
            if (r % 7 == 0) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            if (c == 2)
                item->setBackground(QBrush(QColor(255, 255, 0)));
            table->setItem(r, c, item);
        }
        if (r % 5 == 0)
            table->setVerticalHeaderItem(r, new QTableWidgetItem(QStringLiteral("row ") + number(r)));
    }
    for (int c = 0; c < kCols; ++c)
        table->setHorizontalHeaderItem(c, new QTableWidgetItem(QStringLiteral("col ") + number(c)));
    table->setColumnWidth(1, 140);
    table->verticalHeader()->resizeSection(10, 55);
    table->verticalHeader()->resizeSection(250, 12);
    table->setRowHidden(20, true);
    table->setRowHidden(299, true);
    table->setRangeSelected(QTableWidgetSelectionRange(2, 1, 40, 4), true);
    table->setRangeSelected(QTableWidgetSelectionRange(100, 0, 100, kCols - 1), true);
    table->setRangeSelected(QTableWidgetSelectionRange(150, 3, 160, 3), true);
    table->selectionModel()->setCurrentIndex(table->model()->index(155, 3), QItemSelectionModel::NoUpdate);
    return table;
}

// Everything a user or a command can see of the table, as texts.
QStringList state(CleverTableWidget &table)
{
    QStringList out;
    out << QStringLiteral("size ") + number(table.rowCount()) + u' ' + number(table.columnCount());
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < table.columnCount(); ++c) {
            const QTableWidgetItem *item = table.item(r, c);
            if (item == nullptr) {
                row << QStringLiteral("-");
                continue;
            }
            QString text = CleverTableWidgetItem::itemText(item);
            if (item->font().bold())
                text += QStringLiteral("/b");
            if (item->background().style() != Qt::NoBrush)
                text += QStringLiteral("/y");
            // The item knows its own place again (Qt finds an item by it).
            if (item->row() != r || item->column() != c)
                text += QStringLiteral("/misplaced");
            row << text;
        }
        const QTableWidgetItem *header = table.verticalHeaderItem(r);
        row << (header != nullptr ? header->text() : QStringLiteral("-"));
        row << number(table.rowHeight(r)) + (table.isRowHidden(r) ? QStringLiteral("h") : QString());
        out << row.join(u'|');
    }
    QStringList columns;
    for (int c = 0; c < table.columnCount(); ++c) {
        const QTableWidgetItem *header = table.horizontalHeaderItem(c);
        columns << (header != nullptr ? header->text() : QStringLiteral("-")) + u':' + number(table.columnWidth(c));
    }
    out << columns.join(u'|');
    QStringList selected;
    for (const QModelIndex &index : table.selectionModel()->selectedIndexes())
        selected << number(index.row()) + u',' + number(index.column());
    selected.sort();
    out << QStringLiteral("selected ") + selected.join(u' ');
    const QModelIndex current = table.currentIndex();
    out << QStringLiteral("current ") + number(current.row()) + u',' + number(current.column());
    out << QStringLiteral("scroll ") + number(table.verticalScrollBar()->value());
    return out;
}

} // namespace

class TestTableColumnRebuild : public QObject
{
    Q_OBJECT

private slots:
    void sameAsQt_data()
    {
        QTest::addColumn<bool>("insert");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("count");
        QTest::newRow("insert one at the start") << true << 0 << 1;
        QTest::newRow("insert three inside selected ranges") << true << 2 << 3;
        QTest::newRow("insert one at the end") << true << kCols << 1;
        QTest::newRow("remove the first") << false << 0 << 1;
        QTest::newRow("remove two under the selection and the current cell") << false << 2 << 2;
        QTest::newRow("remove the last") << false << kCols - 1 << 1;
        QTest::newRow("remove all") << false << 0 << kCols;
    }
    void sameAsQt()
    {
        QFETCH(bool, insert);
        QFETCH(int, at);
        QFETCH(int, count);
        auto ours = preparedTable();
        auto qts = preparedTable();
        for (CleverTableWidget *table : {ours.get(), qts.get()}) {
            QVERIFY(testdisplay::showActive(table));
            table->verticalScrollBar()->setValue(120);
        }
        QCOMPARE(state(*ours), state(*qts));

        if (insert) {
            ours->_insert_columns(at, count);
            qts->model()->insertColumns(at, count);
        } else {
            ours->_remove_columns(at, count);
            qts->model()->removeColumns(at, count);
        }
        QCoreApplication::processEvents();
        const QStringList expected = state(*qts);
        const QStringList actual = state(*ours);
        QCOMPARE(actual.size(), expected.size());
        for (int i = 0; i < actual.size(); ++i)
            QCOMPARE(actual[i], expected[i]);
    }

    void setColumnCountBothWays()
    {
        auto table = preparedTable();
        table->_set_column_count(kCols + 4);
        QCOMPARE(table->columnCount(), kCols + 4);
        QCOMPARE(CleverTableWidgetItem::itemText(table->item(kRows - 1, kCols - 1)),
                 number((kRows - 1) * kCols + kCols - 1));
        table->_set_column_count(2);
        QCOMPARE(table->columnCount(), 2);
        QCOMPARE(table->rowCount(), kRows);
        QCOMPARE(CleverTableWidgetItem::itemText(table->item(kRows - 2, 1)), number((kRows - 2) * kCols + 1));
    }

    // An edit in progress is not closed by a column change: the editor keeps
    // its cell and its text.
    void openEditorSurvives()
    {
        auto table = preparedTable();
        QVERIFY(testdisplay::showActive(table.get()));
        table->clearSelection();
        const QModelIndex cell = table->model()->index(1, 1);
        table->scrollTo(cell);
        table->setCurrentIndex(cell);
        table->_cell_double_clicked_(1, 1);
        QLineEdit *editor = table->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor != nullptr);
        editor->setText(QStringLiteral("typed"));
        table->_insert_columns(0, 1);
        QVERIFY(table->isPersistentEditorOpen(table->model()->index(1, 2)));
        QCOMPARE(editor->text(), QStringLiteral("typed"));
    }

    void refusesPositionsOutsideTheTable()
    {
        auto table = preparedTable();
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, table->_insert_columns(kCols + 1, 1));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, table->_remove_columns(kCols - 1, 2));
        QCOMPARE(table->columnCount(), kCols);
    }
};

QTEST_MAIN(TestTableColumnRebuild)
#include "test_table_column_rebuild.moc"
