// The self-growing grid: filling the viewport, one more row or column
// whenever the view stands at its last, giving back the blank trailing ones
// beyond the view, resizing, switching off, and the trailing removal on its
// own. Expectations come from the view's geometry, not from pixel constants.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/tablelimits.h"
#include "structfixture.h"
#include "tablefixture.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The table with the size of its view without scroll bars in reach: the
// grid judges its end there, since Qt hides both bars whenever the
// sections would fit in it.
class ShownTable : public CleverTableWidget
{
public:
    using CleverTableWidget::CleverTableWidget;
    QSize view() const { return maximumViewportSize(); }
};

int rightEdge(const CleverTableWidget &t, int col)
{
    return t.columnViewportPosition(col) + t.columnWidth(col);
}
int bottomEdge(const CleverTableWidget &t, int row)
{
    return t.rowViewportPosition(row) + t.rowHeight(row);
}

// The table just covers its view: the last column (row) reaches beyond the
// edge, so the view never stands at it.
void verifyJustCovers(const ShownTable &t)
{
    QVERIFY(t.columnCount() >= 1);
    QVERIFY(t.rowCount() >= 1);
    QVERIFY(rightEdge(t, t.columnCount() - 1) > t.view().width());
    QVERIFY(bottomEdge(t, t.rowCount() - 1) > t.view().height());
}

} // namespace

class TestTableGrowing : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ShownTable> table;

    void showTable(int rows, int cols, QSize size = QSize(420, 300))
    {
        table = std::make_unique<ShownTable>(nullptr, rows, cols);
        table->resize(size);
        table->show();
        QVERIFY(QTest::qWaitForWindowExposed(table.get()));
    }

private slots:
    void cleanup() { table.reset(); }

    void switchingOnFillsEmptyTable()
    {
        showTable(0, 0);
        DebugCapture debug;
        table->enable_infinite();
        QVERIFY(table->is_infinite());
        verifyJustCovers(*table);
        // Not more than it takes: the one before the last ends inside the view.
        if (table->columnCount() >= 2)
            QVERIFY(rightEdge(*table, table->columnCount() - 2) <= table->view().width());
        if (table->rowCount() >= 2)
            QVERIFY(bottomEdge(*table, table->rowCount() - 2) <= table->view().height());
        QVERIFY(debug.lines.contains(QStringLiteral("Added new column 0 at end")));
        QVERIFY(debug.lines.contains(QStringLiteral("Added new row 0 at end")));
        // The fill labels the sections it added.
        const QTableWidgetItem *last = table->horizontalHeaderItem(table->columnCount() - 1);
        QVERIFY(last != nullptr);
        QCOMPARE(last->text(), CleverTableWidget::num_to_letters(table->columnCount()));
    }

    void scrollToEndAddsOneRow()
    {
        showTable(60, 3);
        table->enable_infinite();
        const int rows = table->rowCount();
        DebugCapture debug;
        QScrollBar *bar = table->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QCOMPARE(table->rowCount(), rows + 1);
        QCOMPARE(debug.count(QStringLiteral("Added new row ") + sheetgridText(rows) + QStringLiteral(" at end")), 1);
        QCOMPARE(table->verticalHeaderItem(rows)->text(), sheetgridText(rows + 1));
    }

    // A scroll short of the end gives back the blank rows beyond the view at
    // once, one line each as one by one, but never the row the view ends on;
    // one step on from there the view stands at its last row and the grid
    // adds the next, which a step back gives back again.
    void scrollShortOfEndGivesBackTheRowsBeyondTheView()
    {
        // A long table whose last row is emptied after the grid filled the view.
        showTable(60, 3);
        table->setItem(0, 0, new CleverTableWidgetItem(QStringLiteral("x")));
        table->setItem(59, 0, new CleverTableWidgetItem(QStringLiteral("end")));
        table->enable_infinite();
        QCOMPARE(table->rowCount(), 60);
        delete table->takeItem(59, 0);
        QScrollBar *bar = table->verticalScrollBar();
        DebugCapture debug;
        bar->setValue(bar->maximum() / 2);
        const int rows = table->rowCount();
        QStringList removed;
        for (int row = 59; row >= rows; --row)
            removed << QStringLiteral("Removed empty row ") + sheetgridText(row) + QStringLiteral(" at end");
        QVERIFY(removed.size() > 1);
        QCOMPARE(debug.lines, removed);
        QVERIFY(table->rowViewportPosition(rows - 1) <= table->view().height());
        QVERIFY(bottomEdge(*table, rows - 1) > table->view().height());

        debug.lines.clear();
        bar->setValue(bar->value() + 1);
        QCOMPARE(table->rowCount(), rows + 1);
        QCOMPARE(debug.lines, QStringList{QStringLiteral("Added new row ") + sheetgridText(rows) + QStringLiteral(" at end")});
        bar->setValue(bar->value() - 1);
        QCOMPARE(table->rowCount(), rows);
    }

    void horizontalScrollAddsColumn()
    {
        showTable(3, 40);
        table->enable_infinite();
        const int cols = table->columnCount();
        QScrollBar *bar = table->horizontalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QCOMPARE(table->columnCount(), cols + 1);
        QCOMPARE(table->horizontalHeaderItem(cols)->text(), CleverTableWidget::num_to_letters(cols + 1));
    }

    void scrollingDoesNothingWithoutSwitch()
    {
        // The constructor's flag alone does not watch the scroll bars.
        table = std::make_unique<ShownTable>(nullptr, 60, 3, true, true, true);
        table->resize(420, 300);
        table->show();
        QVERIFY(QTest::qWaitForWindowExposed(table.get()));
        const int rows = table->rowCount();
        table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
        QCOMPARE(table->rowCount(), rows);
        // ... but resizing fills the view.
        table->resize(900, 700);
        QTRY_VERIFY(table->viewport()->width() > 700);
        verifyJustCovers(*table);
    }

    void growingWindowAddsColumnsAndRows()
    {
        showTable(0, 0, QSize(300, 200));
        table->enable_infinite();
        const int cols = table->columnCount();
        const int rows = table->rowCount();
        table->resize(900, 700);
        QTRY_VERIFY(table->viewport()->width() > 700);
        QVERIFY(table->columnCount() > cols);
        QVERIFY(table->rowCount() > rows);
        verifyJustCovers(*table);
    }

    void shrinkingWindowGivesBackBlankTrailingSections()
    {
        showTable(0, 0, QSize(900, 700));
        table->enable_infinite();
        table->setItem(1, 1, new CleverTableWidgetItem(QStringLiteral("x")));
        table->resize(300, 200);
        QTRY_VERIFY(table->viewport()->width() < 300);
        const int width = table->view().width();
        const int height = table->view().height();
        // Nothing left that starts beyond the edge, and the grid still covers the view.
        QVERIFY(table->columnViewportPosition(table->columnCount() - 1) <= width);
        QVERIFY(table->rowViewportPosition(table->rowCount() - 1) <= height);
        verifyJustCovers(*table);
    }

    void shrinkingStopsAtContent()
    {
        showTable(0, 0, QSize(900, 300));
        table->enable_infinite();
        const int lastCol = table->columnCount() - 1;
        table->setItem(0, lastCol, new CleverTableWidgetItem(QStringLiteral("keep")));
        table->resize(300, 300);
        QTRY_VERIFY(table->viewport()->width() < 300);
        QCOMPARE(table->columnCount(), lastCol + 1);
    }

    void shrinkingStopsAtSelectedColumn()
    {
        showTable(0, 0, QSize(900, 300));
        table->enable_infinite();
        const int lastCol = table->columnCount() - 1;
        table->selectColumn(lastCol);
        // Selecting the column makes its first cell current: the column
        // beyond the current cell's stays as well.
        QCOMPARE(table->currentColumn(), lastCol);
        table->resize(300, 300);
        QTRY_VERIFY(table->viewport()->width() < 300);
        QCOMPARE(table->columnCount(), lastCol + 2);
        // With the current cell elsewhere, the selection alone keeps its column.
        table->selectionModel()->setCurrentIndex(table->model()->index(0, 0), QItemSelectionModel::NoUpdate);
        table->resize(280, 300);
        QTRY_VERIFY(table->viewport()->width() < 280);
        QCOMPARE(table->columnCount(), lastCol + 1);
    }

    void resizeWithModeOffOnlyBase()
    {
        showTable(2, 2, QSize(300, 200));
        table->resize(900, 700);
        QTRY_VERIFY(table->viewport()->width() > 700);
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->columnCount(), 2);
    }

    void zeroSizeSectionsEndTheFill()
    {
        table = std::make_unique<ShownTable>(nullptr, 0, 0);
        table->horizontalHeader()->setMinimumSectionSize(0);
        table->horizontalHeader()->setDefaultSectionSize(0);
        table->verticalHeader()->setMinimumSectionSize(0);
        table->verticalHeader()->setDefaultSectionSize(0);
        table->resize(400, 300);
        table->show();
        QVERIFY(QTest::qWaitForWindowExposed(table.get()));
        // Must return: a zero-size section never moves the edge. (Scroll-bar
        // range changes on the way may add a section or two of their own.)
        table->enable_infinite();
        QVERIFY(table->columnCount() >= 1 && table->columnCount() <= 8);
        QVERIFY(table->rowCount() >= 1 && table->rowCount() <= 8);
        table->resize(500, 400); // and so must a resize
        QVERIFY(table->columnCount() <= 16);
    }

    void switchingOffRemovesBlankRowsAndColumns()
    {
        showTable(0, 0);
        table->enable_infinite();
        table->setItem(0, 0, new CleverTableWidgetItem(QStringLiteral("a")));
        table->setItem(2, 2, new CleverTableWidgetItem(QStringLiteral("b")));
        table->disable_infinite();
        QVERIFY(!table->is_infinite());
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->columnCount(), 2);
        QCOMPARE(CleverTableWidgetItem::itemText(table->item(1, 1)), QStringLiteral("b"));
        // Scrolling no longer grows the table.
        const int rows = table->rowCount();
        table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
        QCOMPARE(table->rowCount(), rows);
    }

    void switchingOffWithEditingOffKeepsAll()
    {
        showTable(0, 0);
        table->enable_infinite();
        const int rows = table->rowCount();
        const int cols = table->columnCount();
        table->disable_editing();
        table->disable_infinite();
        QCOMPARE(table->rowCount(), rows);
        QCOMPARE(table->columnCount(), cols);
    }

    void switchingOnTwiceAddsOneRowPerStep()
    {
        showTable(60, 3);
        table->enable_infinite();
        table->enable_infinite();
        const int rows = table->rowCount();
        table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
        QCOMPARE(table->rowCount(), rows + 1);
    }

    void longBlankRunGivenBackAsOneByOne_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("steps"); // the grid's steps that give rows back
        QTest::newRow("switching on") << "switch" << 1;
        QTest::newRow("a scroll step and back") << "scroll" << 2;
        QTest::newRow("a smaller window") << "resize" << 1;
    }

    // 100,000 blank rows beyond the view go in one step, one removal from
    // the model, and the grid ends as the removal of one row at a time
    // leaves a small table: the same rows, and one line for each row
    // removed, last first.
    void longBlankRunGivenBackAsOneByOne()
    {
        QFETCH(QString, way);
        QFETCH(int, steps);
        const QSize size(420, 300);
        const auto removals = [](const QStringList &lines) {
            return lines.filter(QRegularExpression(QStringLiteral("^Removed empty row ")));
        };

        showTable(40, 3, size);
        table->setItem(0, 0, new CleverTableWidgetItem(QStringLiteral("x")));
        QStringList expected;
        {
            DebugCapture oneByOne;
            while (table->rowViewportPosition(table->rowCount() - 1) > table->view().height()) {
                const int before = table->rowCount();
                table->_remove_rows_at_end();
                if (table->rowCount() == before)
                    break;
            }
            for (int row = 99999; row >= 40; --row)
                expected << QStringLiteral("Removed empty row ") + sheetgridText(row) + QStringLiteral(" at end");
            expected << removals(oneByOne.lines);
        }
        const int rows = table->rowCount();
        QVERIFY(rows < 40);

        showTable(100000, 3, way == QLatin1String("resize") ? QSize(420, 500) : size);
        table->setItem(0, 0, new CleverTableWidgetItem(QStringLiteral("x")));
        DebugCapture debug;
        const QSignalSpy modelRemovals(table->model(), &QAbstractItemModel::rowsRemoved);
        if (way == QLatin1String("switch")) {
            table->enable_infinite();
        } else {
            // Content at the end keeps the rows while the grid is switched on.
            table->setItem(99999, 0, new CleverTableWidgetItem(QStringLiteral("end")));
            table->enable_infinite();
            QCOMPARE(table->rowCount(), 100000);
            delete table->takeItem(99999, 0);
            if (way == QLatin1String("scroll")) {
                table->verticalScrollBar()->setValue(1);
                table->verticalScrollBar()->setValue(0);
            } else {
                table->resize(size);
                QTRY_COMPARE(table->size(), size);
            }
        }
        QCOMPARE(table->rowCount(), rows);
        QCOMPARE(removals(debug.lines), expected);
        // One removal for each step; the first took the long run from row 40 on.
        QCOMPARE(modelRemovals.count(), steps);
        QCOMPARE(modelRemovals.first().at(2).toInt(), 99999);
        QVERIFY(modelRemovals.first().at(1).toInt() <= 40);
    }

    void giveBackBeyondAKnownExtent_data()
    {
        QTest::addColumn<QString>("way"); // the step that gives back
        QTest::addColumn<int>("currentRow"); // -1: no current cell
        QTest::addColumn<int>("wholeRow");   // a whole row selected; -1: none
        QTest::newRow("scroll down") << "down" << -1 << -1;
        QTest::newRow("scroll down, current cell far below") << "down" << 1200 << -1;
        QTest::newRow("scroll down, whole row selected far below") << "down" << -1 << 1500;
        QTest::newRow("scroll right") << "right" << -1 << -1;
        QTest::newRow("scroll right, current cell") << "right" << 3 << -1;
        QTest::newRow("a smaller window") << "resize" << -1 << -1;
    }

    // Where the extent is known, the blank rows and columns beyond it are
    // given back without being read; what the table, its listeners and its
    // debug lines show is what reading every one of them gives.
    void giveBackBeyondAKnownExtent()
    {
        QFETCH(QString, way);
        QFETCH(int, currentRow);
        QFETCH(int, wholeRow);
        struct Outcome
        {
            QStringList lines;
            QStringList signalsSeen;
            QList<QList<QVariant>> removals;
            QString shape;
            bool extentKnownBefore = false;
        };
        const auto run = [&](bool extentKnown) {
            auto t = std::make_unique<ShownTable>(nullptr, 2000, 200);
            t->resize(420, 500);
            t->show();
            if (!QTest::qWaitForWindowExposed(t.get()))
                return Outcome{};
            t->setItem(0, 0, new CleverTableWidgetItem(QStringLiteral("x")));
            // The extent's last row and column lie beyond the view.
            t->setItem(60, 12, new CleverTableWidgetItem(QStringLiteral("y")));
            // Blank items beyond the content are blank all the same.
            t->setItem(1700, 0, new CleverTableWidgetItem(QString()));
            t->setItem(0, 150, new CleverTableWidgetItem(QStringLiteral(" ")));
            // Content at both ends keeps every row and column while the grid is switched on.
            t->setItem(1999, 0, new CleverTableWidgetItem(QStringLiteral("end")));
            t->setItem(0, 199, new CleverTableWidgetItem(QStringLiteral("end")));
            t->enable_infinite();
            if (currentRow >= 0)
                t->setCurrentCell(currentRow, 1);
            if (wholeRow >= 0)
                t->selectRow(wholeRow);
            delete t->takeItem(1999, 0);
            delete t->takeItem(0, 199);
            // A row come and gone leaves the extent to be found; asked for, it is known.
            t->model()->insertRow(0);
            t->model()->removeRow(0);
            if (extentKnown)
                t->get_max_content_pos();
            Outcome outcome;
            outcome.extentKnownBefore = t->known_content_end(Qt::Vertical).has_value();
            DebugCapture debug;
            SignalLog log(t.get());
            QObject::connect(t->model(), &QAbstractItemModel::rowsRemoved, t.get(),
                             [&outcome](const QModelIndex &, int first, int last) {
                                 outcome.removals.append({QStringLiteral("rows"), first, last});
                             });
            QObject::connect(t->model(), &QAbstractItemModel::columnsRemoved, t.get(),
                             [&outcome](const QModelIndex &, int first, int last) {
                                 outcome.removals.append({QStringLiteral("columns"), first, last});
                             });
            if (way == QLatin1String("down"))
                t->verticalScrollBar()->setValue(1);
            else if (way == QLatin1String("right"))
                t->horizontalScrollBar()->setValue(1);
            else
                t->resize(400, 300);
            QTest::qWait(0);
            outcome.lines = debug.lines;
            outcome.signalsSeen = log.entries;
            const QModelIndex current = t->currentIndex();
            outcome.shape = sheetgridText(t->rowCount()) + u'x' + sheetgridText(t->columnCount()) + u' '
                            + sheetgridText(current.row()) + u',' + sheetgridText(current.column()) + u' '
                            + sheetgridText(int(t->selectionModel()->selectedIndexes().size())) + u' '
                            + t->verticalHeaderItem(t->rowCount() - 1)->text();
            return outcome;
        };
        const Outcome read = run(false);
        const Outcome known = run(true);
        QVERIFY(!read.extentKnownBefore);
        QVERIFY(known.extentKnownBefore);
        QVERIFY(!read.removals.isEmpty());
        QCOMPARE(known.shape, read.shape);
        QCOMPARE(known.removals, read.removals);
        QCOMPARE(known.lines, read.lines);
        QCOMPARE(known.signalsSeen, read.signalsSeen);
    }

    void gridStopsAtTheLimits_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<bool>("down"); // Down after Ctrl+End; else Right
        QTest::newRow("1,048,576 rows: Down stays on row 1,048,576") << 1048576 << 2 << true;
        QTest::newRow("16,384 columns: Right stays on XFD") << 2 << 16384 << false;
        QTest::newRow("1,048,576 rows of 9 columns, 10^7 cells at the 10th: Right stays on I")
            << 1048576 << 9 << false;
    }

    // At the table's limits the grid adds nothing and says nothing: after
    // Ctrl+End, Down (Right) twice stays on the last row (column), as in any
    // full table.
    void gridStopsAtTheLimits()
    {
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(bool, down);
        const structtest::Boxes boxes;
        showTable(rows, cols);
        // Content in the last cell keeps the grid from giving the rest back.
        table->setItem(rows - 1, cols - 1, new CleverTableWidgetItem(QStringLiteral("end")));
        table->enable_infinite();
        table->setCurrentCell(0, 0);
        QTest::keyClick(table.get(), Qt::Key_End, Qt::ControlModifier);
        const int count = down ? rows : cols;
        const auto current = [this, down] { return down ? table->currentRow() : table->currentColumn(); };
        QCOMPARE(current(), count - 1);
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(table.get(), down ? Qt::Key_Down : Qt::Key_Right);
        QCOMPARE(current(), count - 1);
        QCOMPARE(down ? table->rowCount() : table->columnCount(), count);
        QVERIFY(sheetgrid::fitsTableLimits(table->rowCount(), table->columnCount()));
        QCOMPARE(boxes.texts, QStringList());
    }

    // ---- trailing removal on its own ----

    void removalOfTrailingRows_data()
    {
        QTest::addColumn<QString>("lastRowText");
        QTest::addColumn<bool>("removed");
        QTest::newRow("no item") << QString() << true;
        QTest::newRow("empty text") << "" << true;
        QTest::newRow("one space") << " " << true;
        QTest::newRow("two spaces") << "  " << false;
        QTest::newRow("text") << "x" << false;
    }
    void removalOfTrailingRows()
    {
        QFETCH(QString, lastRowText);
        QFETCH(bool, removed);
        CleverTableWidget t(nullptr, 4, 3);
        if (!lastRowText.isNull())
            t.setItem(3, 0, new CleverTableWidgetItem(lastRowText));
        DebugCapture debug;
        t._remove_rows_at_end();
        QCOMPARE(t.rowCount(), removed ? 3 : 4);
        QCOMPARE(debug.count(QStringLiteral("Removed empty row 3 at end")), removed ? 1 : 0);
    }

    void removalOneAtATime()
    {
        CleverTableWidget t(nullptr, 4, 4);
        t._remove_rows_at_end();
        QCOMPARE(t.rowCount(), 3);
        t._remove_columns_at_end();
        QCOMPARE(t.columnCount(), 3);
        t._remove_rows_at_end();
        QCOMPARE(t.rowCount(), 2);
    }

    void removalRefusesSelectedLastRow()
    {
        CleverTableWidget t(nullptr, 4, 4);
        t.setCurrentCell(3, 1); // bottom row of the only range
        t._remove_rows_at_end();
        QCOMPARE(t.rowCount(), 4);
        t.clearSelection(); // corners of the last selection still protect it
        t._remove_rows_at_end();
        QCOMPARE(t.rowCount(), 4);
        t.setCurrentCell(0, 3);
        t._remove_rows_at_end();
        QCOMPARE(t.rowCount(), 3);
        t._remove_columns_at_end();
        QCOMPARE(t.columnCount(), 4);
    }

    void removalOfNothing()
    {
        CleverTableWidget t(nullptr, 0, 0);
        DebugCapture debug;
        t._remove_rows_at_end();
        t._remove_columns_at_end();
        QVERIFY(debug.lines.isEmpty());
    }

private:
    static QString sheetgridText(int n) { return QString::fromStdString(std::to_string(n)); }
};

QTEST_MAIN(TestTableGrowing)
#include "test_table_growing.moc"
