// Column insertion and removal on a long table, which changes the model's
// storage in one pass instead of Qt's row-by-row change: the table must end
// exactly as Qt's own insertion or removal leaves an identical table, and
// every listener must hear what it hears from Qt's own change. Each case runs
// on two identical tables of 5,000 rows, one through the table's own column
// change, the other through Qt's model directly.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgriditem/celltext.h"
#include "compat/tablemodelcolumns.h"
#include "tablefixture.h"
#include "../showactive.h"

#include <QBrush>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <climits>

#include <functional>
#include <map>
#include <optional>
#include <memory>

namespace {

// Each data row of sameAsQt builds two tables of this length, and the listener test builds two
// more for its full-size rows.
constexpr int kRows = 5000; // far beyond the length where the one-pass change starts
constexpr int kCols = 7;
// This row gets height 70 and is then hidden. The end of sameAsQt shows it again on both tables
// and expects 70 back, so a column change must not lose a hidden row's own height.
constexpr int kOwnHeightRow = 30;

QString number(int n)
{
    return celltext::intText(n);
}

QString cellName(const QModelIndex &index)
{
    // An invalid index prints as "none", so a cleared current cell compares as text. Row 155,
    // column 3 prints as "155,3".
    return index.isValid() ? number(index.row()) + u',' + number(index.column()) : QStringLiteral("none");
}

QString rangesText(const QItemSelection &selection)
{
    // Ranges are listed in the selection's own order, so two selections with the same cells but
    // split or ordered differently do not compare equal. The compare therefore demands the same
    // ranges, not only the same cells.
    QStringList ranges;
    for (const QItemSelectionRange &range : selection)
        ranges << cellName(range.topLeft()) + u'-' + cellName(range.bottomRight());
    return ranges.join(u' ');
}

// What each side's listeners hear, in order: the table's own signals, the
// selection model's and the model's.
class Listener
{
public:
    // Entries are appended in the order the signals are emitted, and the whole list is compared,
    // so an extra, missing or reordered signal makes the two sides' logs differ.
    explicit Listener(CleverTableWidget &table)
    {
        QObject *ctx = &m_context; // the connections end with the listener
        QObject::connect(&table, &QTableWidget::itemSelectionChanged, ctx, [this] { log << QStringLiteral("itemSelectionChanged"); });
        QObject::connect(&table, &QTableWidget::currentCellChanged, ctx, [this](int r, int c, int pr, int pc) {
            log << QStringLiteral("currentCellChanged ") + number(r) + u',' + number(c) + u' ' + number(pr) + u','
                       + number(pc);
        });
        QObject::connect(&table, &QTableWidget::cellChanged, ctx,
                         [this](int r, int c) { log << QStringLiteral("cellChanged ") + number(r) + u',' + number(c); });
        QObject::connect(&table, &CleverTableWidget::ContentsChangeSignal, ctx, [this](int r, int c) {
            log << QStringLiteral("ContentsChangeSignal ") + number(r) + u',' + number(c);
        });
        QObject::connect(&table, &CleverTableWidget::ItemSelectionSignal, ctx,
                         [this] { log << QStringLiteral("ItemSelectionSignal"); });
        // The selection model and the data model are looked up once here, so these connections
        // stay on the objects the table has when the listener is built.
        QItemSelectionModel *selection = table.selectionModel();
        QObject::connect(selection, &QItemSelectionModel::selectionChanged, ctx,
                         [this](const QItemSelection &selected, const QItemSelection &deselected) {
                             log << QStringLiteral("selectionChanged +") + rangesText(selected) + QStringLiteral(" -")
                                        + rangesText(deselected);
                         });
        QObject::connect(selection, &QItemSelectionModel::currentChanged, ctx,
                         [this](const QModelIndex &now, const QModelIndex &before) {
                             log << QStringLiteral("currentChanged ") + cellName(now) + u' ' + cellName(before);
                         });
        QAbstractItemModel *model = table.model();
        // Makes one logging slot per signal name. The name is kept as a pointer, so it must be a
        // literal that outlives the connection. Inserting three columns at 2 logs "columnsInserted
        // 2-4".
        const auto span = [this](const char *what) {
            return [this, what](const QModelIndex &, int first, int last) {
                log << QLatin1String(what) + u' ' + number(first) + u'-' + number(last);
            };
        };
        QObject::connect(model, &QAbstractItemModel::columnsAboutToBeInserted, ctx, span("columnsAboutToBeInserted"));
        QObject::connect(model, &QAbstractItemModel::columnsInserted, ctx, span("columnsInserted"));
        QObject::connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, ctx, span("columnsAboutToBeRemoved"));
        QObject::connect(model, &QAbstractItemModel::columnsRemoved, ctx, span("columnsRemoved"));
        // Row signals are logged as well: a column change must emit none that Qt's own change does
        // not. A listener that inserts a row shows up here on both sides.
        QObject::connect(model, &QAbstractItemModel::rowsInserted, ctx, span("rowsInserted"));
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, ctx, span("rowsRemoved"));
        QObject::connect(model, &QAbstractItemModel::dataChanged, ctx,
                         [this](const QModelIndex &from, const QModelIndex &to) {
                             log << QStringLiteral("dataChanged ") + cellName(from) + u'-' + cellName(to);
                         });
        QObject::connect(model, &QAbstractItemModel::headerDataChanged, ctx,
                         [this](Qt::Orientation orientation, int first, int last) {
                             // The orientation is logged as its enum number, 1 for Qt::Horizontal
                             // and 2 for Qt::Vertical.
                             log << QStringLiteral("headerDataChanged ") + number(int(orientation)) + u' ' + number(first)
                                        + u'-' + number(last);
                         });
        // A change that fell back to a layout change or a reset instead of column signals would
        // show here and differ from Qt's log.
        QObject::connect(model, &QAbstractItemModel::layoutChanged, ctx, [this] { log << QStringLiteral("layoutChanged"); });
        QObject::connect(model, &QAbstractItemModel::modelReset, ctx, [this] { log << QStringLiteral("modelReset"); });
    }
    QStringList log;

private:
    // Declared after log, so it is destroyed first: every connection is cut before the list the
    // slots append to goes away.
    QObject m_context;
};

// A shown table with content, formats, custom header texts, a column width,
// row heights, hidden rows (one of its own height) and a hidden column.
std::unique_ptr<CleverTableWidget> preparedTable()
{
    auto table = std::make_unique<CleverTableWidget>(nullptr, kRows, kCols);
    // Both tables get the same size, so the scroll values and the cell rectangles used for clicks
    // match.
    table->resize(420, 300);
    // One extent scan at the end, not one per cell.
    auto bulk = std::make_optional(table->bulk_change());
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols - 1; ++c) { // the last column stays blank
            // This skips row 0 at columns 0 and 3, and row 1 at columns 2 and 5. Each remaining
            // cell's text, r*kCols+c, is unique: row 2, column 4 reads "18". An item moved to the
            // wrong place therefore changes the compared state.
            if ((r + c) % 3 == 0)
                continue; // some cells without an item
            auto *item = new CleverTableWidgetItem(number(r * kCols + c));
            // Every seventh row is bold and column 2 is yellow. The state shows these as "/b" and
            // "/y", so formats must travel with their items.
            if (r % 7 == 0) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            if (c == 2)
                item->setBackground(QBrush(QColor(255, 255, 0)));
            table->setItem(r, c, item);
        }
        if (r % 500 == 0)
            table->setVerticalHeaderItem(r, new QTableWidgetItem(QStringLiteral("row ") + number(r)));
    }
    for (int c = 0; c < kCols; ++c)
        table->setHorizontalHeaderItem(c, new QTableWidgetItem(QStringLiteral("col ") + number(c)));
    // The changes at 0 and 2 move these columns to new indices, and the compare checks that width
    // and hiddenness move with their column.
    table->setColumnWidth(1, 140);
    table->setColumnHidden(4, true);
    // Row 4950 is set to height 12. Both row heights are set through the header, so they sit in
    // its sections.
    table->verticalHeader()->resizeSection(10, 55);
    table->verticalHeader()->resizeSection(kRows - 50, 12);
    table->setRowHidden(20, true);
    table->setRowHeight(kOwnHeightRow, 70);
    table->setRowHidden(kOwnHeightRow, true);
    table->setRowHidden(kRows - 1, true);
    // Ends the bulk change before the table is handed out.
    bulk.reset();
    return table;
}

QRect cellRect(const CleverTableWidget &table, int row, int col)
{
    // Gives viewport coordinates, so it depends on the current scroll position. Both tables have
    // the same scroll, so clicks land on the same cell.
    return table.visualRect(table.model()->index(row, col));
}

// What the test does to both tables before the change; each keeps the
// table's own state and, where the case needs, a shown in-place editor.
using Setup = std::function<void(CleverTableWidget &)>;

void severalRanges(CleverTableWidget &table)
{
    // Rows 2–40 × columns 1–5; each call adds to the selection rather than replacing it.
    table.setRangeSelected(QTableWidgetSelectionRange(2, 1, 40, 5), true);
    // Not into the last column, which the grid is to give back.
    table.setRangeSelected(QTableWidgetSelectionRange(100, 0, 100, kCols - 2), true);
    table.setRangeSelected(QTableWidgetSelectionRange(150, 3, 160, 3), true);
    // NoUpdate moves the current cell to 155,3 without touching the three selected ranges.
    table.selectionModel()->setCurrentIndex(table.model()->index(155, 3), QItemSelectionModel::NoUpdate);
}

// A click on B2 and Shift+Right twice: B2:D2 selected, anchored at B2.
void shiftAnchored(CleverTableWidget &table)
{
    // Clicks at the middle of B2's rectangle. The two Shift+Right presses then extend the
    // selection from that click's anchor.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cellRect(table, 1, 1).center());
    QTest::keyClick(&table, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&table, Qt::Key_Right, Qt::ShiftModifier);
}

// The whole of column C selected by a click on its header; the current cell in it.
void wholeColumn(CleverTableWidget &table)
{
    QHeaderView *header = table.horizontalHeader();
    // The x is the middle of section 2 in the header viewport's coordinates, so the click hits
    // column C even when the header is scrolled.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + header->sectionSize(2) / 2, header->height() / 2));
}

// An in-place editor open on C3 (a cell that moves with the change) with typed text.
void openEditor(CleverTableWidget &table)
{
    const QModelIndex cell = table.model()->index(2, 2);
    table.setCurrentIndex(cell);
    // The editor is found afterwards as a QLineEdit child of the viewport. A failed QVERIFY only
    // returns from this function, which is why sameAsQt checks currentTestFailed after each setup.
    table._cell_double_clicked_(2, 2);
    auto *editor = table.viewport()->findChild<QLineEdit *>();
    QVERIFY(editor != nullptr);
    // Select all, then type: the editor holds "typed" uncommitted, and the change must then move
    // it with C3 or close it with a removed column.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("typed"));
}

QLineEdit *openEditorOf(const CleverTableWidget &table)
{
    for (QLineEdit *editor : table.viewport()->findChildren<QLineEdit *>()) {
        // Only a visible line edit counts, so hidden ones left among the viewport's children are
        // skipped. The first visible one is returned.
        if (editor->isVisible())
            return editor;
    }
    return nullptr;
}

QString optionalList(const std::optional<QList<int>> &list)
{
    // An absent list prints "none" and an empty list prints an empty text, so the two are told
    // apart.
    if (!list)
        return QStringLiteral("none");
    QStringList out;
    for (int n : *list)
        out << number(n);
    return out.join(u',');
}

// Everything a user or a command can see of the table, as texts.
QStringList state(CleverTableWidget &table)
{
    // One line per row holds the cells, the header text and the height, with "h" when hidden. Row
    // 0 reads "-|1/b|2/b/y|-|4/b|5/b|-|row 0|" followed by its height.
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
        columns << (header != nullptr ? header->text() : QStringLiteral("-")) + u':' + number(table.columnWidth(c))
                       + (table.isColumnHidden(c) ? QStringLiteral("h") : QString());
    }
    out << columns.join(u'|');
    // Whole-row, whole-column and corner members are compared only as printed lists; their meaning
    // is left to the table.
    out << QStringLiteral("selection ") + rangesText(table.selectionModel()->selection());
    out << QStringLiteral("current ") + cellName(table.currentIndex());
    out << QStringLiteral("scroll ") + number(table.horizontalScrollBar()->value()) + u' '
               + number(table.verticalScrollBar()->value());
    out << QStringLiteral("whole rows ") + optionalList(table.whole_rows) + QStringLiteral(" cols ")
               + optionalList(table.whole_cols);
    out << QStringLiteral("corner rows ") + optionalList(table.selected_corner_rows) + QStringLiteral(" cols ")
               + optionalList(table.selected_corner_cols);
    const QLineEdit *editor = openEditorOf(table);
    // The cell is found from the editor's geometry, not from the index it was opened on, so an
    // editor left over a stale place shows as a different cell.
    out << QStringLiteral("editor ")
               + (editor != nullptr ? editor->text() + u'@' + cellName(table.indexAt(editor->geometry().center()))
                                    : QStringLiteral("none"));
    return out;
}

// Every item knows its own place, which Qt finds an item by (a stale place
// makes Qt search the whole table for it).
bool itemsKnowTheirPlace(const CleverTableWidget &table)
{
    for (int r = 0; r < table.rowCount(); ++r) {
        for (int c = 0; c < table.columnCount(); ++c) {
            const QTableWidgetItem *item = table.item(r, c);
            // Qt's own idea of each item's row and column is checked against the cell it was
            // fetched from. The first mismatch stops the scan.
            if (item != nullptr && (item->row() != r || item->column() != c))
                return false;
        }
    }
    return true;
}

void compareStates(CleverTableWidget &ours, CleverTableWidget &qts)
{
    const QStringList expected = state(qts);
    const QStringList actual = state(ours);
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i)
        QCOMPARE(actual[i], expected[i]);
}

// Each enumerator maps to one call on each side, in changeOurs and changeQts.
enum class Change { InsertStart, InsertMiddle, GrowAtEnd, RemoveStart, RemoveMiddle, GiveBackAtEnd, RemoveAll };

// The change through the table's own way, and the same change through Qt's.
void changeOurs(CleverTableWidget &table, Change change)
{
    switch (change) {
    case Change::InsertStart: table._insert_columns(0, 1); break;
    case Change::InsertMiddle: table._insert_columns(2, 3); break;
    // The Qt side inserts one column at kCols, so the compare only holds if this adds exactly one
    // column at the end of the seven-column table.
    case Change::GrowAtEnd: table._add_columns_at_end(); break;
    case Change::RemoveStart: table._remove_columns(0, 1); break;
    case Change::RemoveMiddle: table._remove_columns(2, 2); break;
    // Matched by removing column 6, the blank last column, on the Qt side.
    case Change::GiveBackAtEnd: table._remove_columns_at_end(); break;
    // This leaves 5,000 rows and no columns.
    case Change::RemoveAll: table._remove_columns(0, kCols); break;
    }
}

void changeQts(CleverTableWidget &table, Change change)
{
    // Calls the model directly, without going through the table's own column methods.
    QAbstractItemModel *model = table.model();
    switch (change) {
    case Change::InsertStart: model->insertColumns(0, 1); break;
    case Change::InsertMiddle: model->insertColumns(2, 3); break;
    case Change::GrowAtEnd: model->insertColumns(kCols, 1); break;
    case Change::RemoveStart: model->removeColumns(0, 1); break;
    case Change::RemoveMiddle: model->removeColumns(2, 2); break;
    case Change::GiveBackAtEnd: model->removeColumns(kCols - 1, 1); break;
    case Change::RemoveAll: model->removeColumns(0, kCols); break;
    }
}

} // namespace

// QTest::addColumn<Change> and QFETCH need the enum registered as a metatype to store it in test
// data.
Q_DECLARE_METATYPE(Change)

class TestTableColumnRebuild : public QObject
{
    Q_OBJECT

private slots:
    void sameAsQt_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<Change>("change");
        const std::pair<const char *, Change> changes[] = {
            {"insert one at the start", Change::InsertStart},   {"insert three inside", Change::InsertMiddle},
            {"grid grows at the end", Change::GrowAtEnd},      {"remove the first", Change::RemoveStart},
            {"remove two inside", Change::RemoveMiddle},       {"grid gives back the last", Change::GiveBackAtEnd},
            {"remove all", Change::RemoveAll},
        };
        // Four setups times seven changes give 28 rows, named like "anchor, remove the first".
        for (const char *setup : {"ranges", "anchor", "whole column", "editor"}) {
            for (const auto &[name, change] : changes)
                QTest::addRow("%s, %s", setup, name) << QString::fromLatin1(setup) << change;
        }
    }

    void sameAsQt()
    {
        QFETCH(QString, setup);
        QFETCH(Change, change);
        // The lookup goes through at(), which throws on an unknown name instead of yielding an
        // empty function.
        const std::map<QString, Setup> setups = {
            {QStringLiteral("ranges"), severalRanges},
            {QStringLiteral("anchor"), shiftAnchored},
            {QStringLiteral("whole column"), wholeColumn},
            {QStringLiteral("editor"), openEditor},
        };
        auto ours = preparedTable();
        auto qts = preparedTable();
        // Both are shown first: activating one later would take the focus
        // from the other's editor, which commits it.
        for (CleverTableWidget *table : {qts.get(), ours.get()})
            QVERIFY(testdisplay::showActive(table));
        // Ours is set up first, then Qt's, each with the same function.
        for (CleverTableWidget *table : {ours.get(), qts.get()}) {
            setups.at(setup)(*table);
            // This stops the case when a QVERIFY inside a setup has failed, because that failure
            // returned only from the setup.
            if (QTest::currentTestFailed())
                return;
        }
        // The states must already match before the change, so any later difference comes from the
        // change itself.
        compareStates(*ours, *qts);

        // The listeners are attached after the setup, so the logs hold only what the change and
        // the following input emit.
        Listener oursHeard(*ours);
        Listener qtsHeard(*qts);
        changeOurs(*ours, change);
        changeQts(*qts, change);
        // Lets posted events from both changes run before the logs and states are read.
        QCoreApplication::processEvents();
        QCOMPARE(oursHeard.log, qtsHeard.log);
        compareStates(*ours, *qts);
        QVERIFY(itemsKnowTheirPlace(*ours));

        // What the user does next meets the same table.
        for (CleverTableWidget *table : {ours.get(), qts.get()}) {
            if (QLineEdit *editor = openEditorOf(*table)) {
                // Return commits the editor, which must have stayed on the same cell as on Qt's
                // side.
                QTest::keyClick(editor, Qt::Key_Return);
            } else {
                // Without an editor, Shift+Right and Shift+Down extend the selection from its
                // anchor, so the anchor must have survived the change.
                QTest::keyClick(table, Qt::Key_Right, Qt::ShiftModifier);
                QTest::keyClick(table, Qt::Key_Down, Qt::ShiftModifier);
            }
            QCoreApplication::processEvents();
        }
        QCOMPARE(oursHeard.log, qtsHeard.log);
        compareStates(*ours, *qts);

        // A hidden row keeps its own height.
        ours->setRowHidden(kOwnHeightRow, false);
        qts->setRowHidden(kOwnHeightRow, false);
        QCOMPARE(ours->rowHeight(kOwnHeightRow), 70);
        QCOMPARE(qts->rowHeight(kOwnHeightRow), 70);
    }

    // The table's own change on a long table is the one-pass one, not Qt's.
    void longTableTakesTheOnePassChange()
    {
        auto table = preparedTable();
        // True here means the helper took the change itself. Inserting two at 1 and removing them
        // again leaves the original seven columns.
        QVERIFY(qtcompat::insertTableColumns(*table, 1, 2));
        QVERIFY(qtcompat::removeTableColumns(*table, 1, 2));
        QCOMPARE(table->columnCount(), kCols);
        // A table without rows is left to Qt.
        CleverTableWidget empty(nullptr, 0, 3);
        // With zero rows the helper declines, and the column count shows it did not change the
        // table.
        QVERIFY(!qtcompat::insertTableColumns(empty, 0, 1));
        QCOMPARE(empty.columnCount(), 3);
    }

    void setColumnCountBothWays()
    {
        auto table = preparedTable();
        // Grows to 11 columns. Item 4999,4 has text 4999*7+4 = 34997, since (4999+4)%3 is 2 and
        // the cell has an item.
        table->_set_column_count(kCols + 4);
        QCOMPARE(table->columnCount(), kCols + 4);
        QCOMPARE(CleverTableWidgetItem::itemText(table->item(kRows - 1, kCols - 3)),
                 number((kRows - 1) * kCols + kCols - 3));
        // Shrinks to 2 columns, keeping all rows. Item 4998,1 still reads 4998*7+1 = 34987.
        table->_set_column_count(2);
        QCOMPARE(table->columnCount(), 2);
        QCOMPARE(table->rowCount(), kRows);
        QCOMPARE(CleverTableWidgetItem::itemText(table->item(kRows - 2, 1)), number((kRows - 2) * kCols + 1));
    }

    void refusesPositionsOutsideTheTable()
    {
        auto table = preparedTable();
        const QStringList before = state(*table);
        // Insertion at 8 lies past the end of seven columns. Removing two from column 6 would
        // reach column 8.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, table->_insert_columns(kCols + 1, 1));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, table->_remove_columns(kCols - 1, 2));
        // Spans whose end does not fit an int.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, table->_remove_columns(1, INT_MAX));
        // 7 + (INT_MAX - 6) is one past INT_MAX, so the end of the insertion overflows an int.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, table->_insert_columns(1, INT_MAX - kCols + 1));
        // The helper functions report refusal by returning false, whereas the table's own methods
        // throw.
        QVERIFY(!qtcompat::removeTableColumns(*table, 1, INT_MAX));
        QVERIFY(!qtcompat::removeTableColumns(*table, INT_MAX, 1));
        QVERIFY(!qtcompat::insertTableColumns(*table, 1, INT_MAX - kCols + 1));
        // Inserting zero columns is declined. After all of these calls the state must be exactly
        // as before.
        QVERIFY(!qtcompat::insertTableColumns(*table, 0, 0));
        QCOMPARE(state(*table), before);
    }

    // A listener that sets an item (or adds a row) while it hears the
    // announcement: the change ends as Qt's own does, with the listener's item
    // moved along (or gone with its column) and nothing it replaced put back.
    void listenerChangesTheTableDuringTheAnnouncement_data()
    {
        QTest::addColumn<bool>("addRow");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<bool>("insert");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("count");
        // Each size gets three or four changes; a 1×1 table skips "remove the last", which would
        // be the same as removing the first. That gives 11 rows per listener kind and 22 in all.
        for (const bool addRow : {false, true}) {
            const char *what = addRow ? "a row added" : "an item set";
            for (const auto &[rows, cols] : {std::pair{1, 1}, std::pair{300, 3}, std::pair{kRows, kCols}}) {
                const auto row = [&](const char *change) -> QTestData & {
                    return QTest::addRow("%s, %dx%d, %s", what, rows, cols, change) << addRow << rows << cols;
                };
                row("insert one at the start") << true << 0 << 1;
                // The insertion position equals the column count, so the new columns are appended.
                row("insert two at the end") << true << cols << 2;
                row("remove the first") << false << 0 << 1;
                if (cols > 1)
                    row("remove the last") << false << cols - 1 << 1;
            }
        }
    }

    void listenerChangesTheTableDuringTheAnnouncement()
    {
        QFETCH(bool, addRow);
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(bool, insert);
        QFETCH(int, at);
        QFETCH(int, count);
        const auto make = [&] {
            // The full-size case reuses the prepared table. Smaller tables are filled completely
            // with text r*cols+c.
            if (rows == kRows)
                return preparedTable();
            auto table = std::make_unique<CleverTableWidget>(nullptr, rows, cols);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c)
                    table->setItem(r, c, new CleverTableWidgetItem(number(r * cols + c)));
            return table;
        };
        auto ours = make();
        auto qts = make();
        const auto changeTheTable = [addRow](CleverTableWidget &table) {
            // Runs inside the announcement because it is connected directly, with the table as
            // context. Any row insert happens before the item at 0,0 is set, so the new item
            // always lands in column 0, which the change at 0 either moves or removes.
            return [&table, addRow] {
                if (addRow)
                    table.insertRow(0);
                table.setItem(0, 0, new CleverTableWidgetItem(QStringLiteral("set by a listener")));
            };
        };
        for (CleverTableWidget *table : {ours.get(), qts.get()}) {
            QAbstractItemModel *model = table->model();
            // Connected before the Listener, so Qt calls this first. A row inserted here is logged
            // as "rowsInserted 0-0" ahead of the listener's own columnsAboutToBe… entry on both
            // sides.
            QObject::connect(model, &QAbstractItemModel::columnsAboutToBeInserted, table, changeTheTable(*table));
            QObject::connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, table, changeTheTable(*table));
        }
        Listener oursHeard(*ours);
        Listener qtsHeard(*qts);
        if (insert) {
            // Each side must report success. Ours goes through the helper, Qt's through the model.
            QVERIFY(qtcompat::insertTableColumns(*ours, at, count));
            QVERIFY(qts->model()->insertColumns(at, count));
        } else {
            QVERIFY(qtcompat::removeTableColumns(*ours, at, count));
            QVERIFY(qts->model()->removeColumns(at, count));
        }
        QCOMPARE(oursHeard.log, qtsHeard.log);
        compareStates(*ours, *qts);
        QVERIFY(itemsKnowTheirPlace(*ours));
    }

    // On another Qt than the one it was built with the table takes Qt's own
    // change, which keeps every cell.
    void anotherQtTakesQtsOwnChange_data()
    {
        QTest::addColumn<Change>("change");
        QTest::newRow("insert three inside") << Change::InsertMiddle;
        QTest::newRow("remove two inside") << Change::RemoveMiddle;
        QTest::newRow("grid grows at the end") << Change::GrowAtEnd;
    }

    void anotherQtTakesQtsOwnChange()
    {
        QFETCH(Change, change);
        // The destructor restores the real running version even when a failed check returns early,
        // so later cases are not affected.
        struct Pretence
        {
            Pretence() { qtcompat::pretendRunningQtVersion("6.99.0"); }
            ~Pretence() { qtcompat::pretendRunningQtVersion(nullptr); }
        } pretence;
        // The pretended version makes the helpers decline, and the state before and after must
        // show they changed nothing.
        QVERIFY(!qtcompat::onePassColumnChangesAllowed());
        auto ours = preparedTable();
        auto qts = preparedTable();
        const QStringList before = state(*ours);
        QVERIFY(!qtcompat::insertTableColumns(*ours, 1, 1));
        QVERIFY(!qtcompat::removeTableColumns(*ours, 1, 1));
        QCOMPARE(state(*ours), before);

        Listener oursHeard(*ours);
        Listener qtsHeard(*qts);
        // The table's own methods still work here, through Qt's change.
        changeOurs(*ours, change);
        changeQts(*qts, change);
        QCOMPARE(oursHeard.log, qtsHeard.log);
        compareStates(*ours, *qts);
        // Every cell is where the change puts it.
        const int shift = change == Change::InsertMiddle ? 3 : change == Change::RemoveMiddle ? -2 : 0;
        // Samples every 97th row: 0, 97, … 4947, 52 rows in all.
        for (int r = 0; r < kRows; r += 97) {
            for (int c = 0; c < kCols - 1; ++c) {
                // This skips cells without an item and, for the removal, the two columns that are
                // gone.
                if ((r + c) % 3 == 0 || (change == Change::RemoveMiddle && (c == 2 || c == 3)))
                    continue;
                const int to = c < 2 ? c : c + shift;
                QCOMPARE(CleverTableWidgetItem::itemText(ours->item(r, to)), number(r * kCols + c));
            }
        }
    }
};

// Creates the application and runs each private slot with its data rows. The moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestTableColumnRebuild)
#include "test_table_column_rebuild.moc"
