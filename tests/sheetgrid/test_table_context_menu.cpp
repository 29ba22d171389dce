// The right-click menu: its entries for each editing state, selection and
// header choice; the header hit test from real right-clicks on the cells and
// both headers; the display at the pointer; and the menu's short life.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/deleteinsertdialog.h"
#include "structfixture.h"
#include "tablefixture.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace structtest;

namespace {

// The entries of a menu: action texts, "---" for separators, submenus as
// "title{entry,entry}".
QStringList entries(const QMenu &menu)
{
    // Builds the list in menu order, so a test compares both which entries exist and where they
    // stand; each nested submenu becomes a single string, which keeps the expected lists flat.
    QStringList out;
    for (QAction *action : menu.actions()) {
        // The separator test comes first; a separator action has no submenu and would otherwise be
        // listed by its empty text.
        if (action->isSeparator())
            out << QStringLiteral("---");
        else if (QMenu *sub = action->menu())
            out << sub->title() + u'{' + entries(*sub).join(u',') + u'}';
        else
            out << action->text();
    }
    return out;
}

// Searches only the top-level entries, so a text that appears only inside a submenu, such as an
// alignment entry, gives nullptr. Callers check for that null before they use the result.
QAction *entry(const QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The menu expected whenever editing is disabled. It lacks the entries that change content, and
// its alignment submenu holds two entries rather than three.
const QStringList kReadOnlyMenu = {"复制", "---", "对齐方式{左对齐,右对齐}", "高亮", "加粗", "取消高亮", "取消加粗",
                                   "---", "列表转置"};
// The full editing menu as built when no column header has been chosen.
const QStringList kEditMenu = {"复制", "粘贴", "清空", "删除", "移动单元格{上移,下移,左移,右移}", "插入", "---",
                               "对齐方式{居中对齐,左对齐,右对齐}", "高亮", "加粗", "取消高亮", "取消加粗", "---",
                               "设置数字格式", "拓展公式", "列表转置"};
// Extra entries that appear only while a column header choice is recorded, including the choice of
// -1 for a click past the last column.
const QStringList kColumnEntries = {"---", "列升序", "列降序", "列逆序", "粘贴替换列", "上浮数字"};

QStringList editMenuWithColumnEntries()
{
    // Inserts at index 6, straight after the insert entry at index 5. For example, i = 0 places
    // the extra "---" at 6, and the original separator moves to index 12, after the last column
    // entry.
    QStringList menu = kEditMenu;
    for (int i = 0; i < kColumnEntries.size(); ++i)
        menu.insert(6 + i, kColumnEntries[i]);
    return menu;
}

// A shown 5 x 4 labelled table whose sections have known sizes.
std::unique_ptr<CleverTableWidget> shownTable()
{
    // With 80-pixel columns and 30-pixel rows, header positions map to known sections. Column c
    // spans x from 80c to 80c+79, so the 4 columns end at x 320. Row r spans y from 30r to 30r+29,
    // so the 5 rows end at y 150. The 500 x 300 window leaves room past both ends.
    auto table = labelledTable(5, 4);
    table->horizontalHeader()->setDefaultSectionSize(80);
    table->verticalHeader()->setDefaultSectionSize(30);
    table->resize(500, 300);
    table->show();
    // Returns null when the window never appears, and callers fail on QVERIFY(table) instead of
    // clicking on a widget that is not shown.
    if (!QTest::qWaitForWindowExposed(table.get()))
        return nullptr;
    return table;
}

// A right-click at `pos` on the viewport of `source`, as the window system sends it.
void rightClick(QAbstractScrollArea *source, const QPoint &pos)
{
    // The event is sent to the viewport, where a scroll area receives mouse events. The global
    // position is filled in so the test can later compare the menu's position with the pointer.
    QWidget *viewport = source->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
    QApplication::sendEvent(viewport, &event);
}

// findChildren searches recursively, so submenus are counted too. Zero means no menu built for a
// request still hangs off the table.
int menusOf(const CleverTableWidget &table)
{
    return int(table.findChildren<QMenu *>().size());
}

} // namespace

// Tests the menu's content directly through _build_context_menu. It also tests it through
// synthetic right-clicks on the cells and on both headers, using drivers that act on the menu or
// on the chooser dialog while it is open.
class TestTableContextMenu : public QObject
{
    Q_OBJECT

private slots:
    // headerCol and headerRow are written into selected_col and selected_row. -2 leaves them
    // unset, and -1 stands for a click past the last section. An empty menu means no menu is built
    // at all.
    void contents_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<int>("ranges");
        QTest::addColumn<int>("headerCol"); // -2: none
        QTest::addColumn<int>("headerRow");
        QTest::addColumn<QStringList>("menu"); // empty: no menu
        // The read-only rows show one menu whatever the selection and header choice. This includes
        // no selection and two ranges, which with editing on give no menu.
        QTest::newRow("read-only") << false << 1 << -2 << -2 << kReadOnlyMenu;
        QTest::newRow("read-only after a column header") << false << 1 << 1 << -2 << kReadOnlyMenu;
        QTest::newRow("read-only with two ranges") << false << 2 << -2 << -2 << kReadOnlyMenu;
        QTest::newRow("read-only without selection") << false << 0 << -2 << -2 << kReadOnlyMenu;
        QTest::newRow("editing") << true << 1 << -2 << -2 << kEditMenu;
        // A recorded row header adds nothing, unlike a column header.
        QTest::newRow("editing after a row header") << true << 1 << -2 << 2 << kEditMenu;
        QTest::newRow("editing after a column header") << true << 1 << 2 << -2 << editMenuWithColumnEntries();
        QTest::newRow("editing after a click beyond the columns") << true << 1 << -1 << -2
                                                                  << editMenuWithColumnEntries();
        QTest::newRow("editing with two ranges") << true << 2 << -2 << -2 << QStringList{};
        QTest::newRow("editing without selection") << true << 0 << -2 << -2 << QStringList{};
    }
    void contents()
    {
        QFETCH(bool, editable);
        QFETCH(int, ranges);
        QFETCH(int, headerCol);
        QFETCH(int, headerRow);
        QFETCH(QStringList, menu);
        auto table = labelledTable(5, 4);
        // Editing is switched off before any selection is made, so the menu is built in the mode
        // under test.
        if (!editable)
            table->disable_editing();
        if (ranges >= 1)
            table->setRangeSelected(QTableWidgetSelectionRange(1, 1, 2, 2), true);
        // The second range is the single cell (4,3), apart from the block rows 1-2 by columns 1-2,
        // so the table then has two separate ranges.
        if (ranges >= 2)
            table->setRangeSelected(QTableWidgetSelectionRange(4, 3, 4, 3), true);
        if (headerCol > -2)
            table->selected_col = headerCol;
        if (headerRow > -2)
            table->selected_row = headerRow;
        // A null pointer is how the builder reports that no menu applies.
        const std::unique_ptr<QMenu> built = table->_build_context_menu();
        if (menu.isEmpty()) {
            QVERIFY(!built);
            return;
        }
        QVERIFY(built);
        QCOMPARE(entries(*built), menu);
        // The entries are the table's own actions, with their keys beside them.
        QCOMPARE(entry(*built, "复制"), table->copy_action);
        QCOMPARE(entry(*built, "列表转置"), table->transpose_action);
        QCOMPARE(entry(*built, "复制")->shortcut(), QKeySequence("Ctrl+C"));
        if (editable)
            QCOMPARE(entry(*built, "删除")->shortcut(), QKeySequence("Del"));
        // Parented to the table, which is why menusOf can find it. The unique_ptr deletes it when
        // the test ends.
        QCOMPARE(built->parent(), table.get());
    }

    // The chooser appears only for a block that spans neither all rows nor all columns. A range
    // covering all 5 rows inserts columns, one per selected column: the whole table gives 4 + 4 =
    // 8 and one column gives 4 + 1 = 5. Two whole rows give 5 + 2 = 7 rows.
    void insertEntryFollowsTheRange_data()
    {
        QTest::addColumn<QTableWidgetSelectionRange>("range");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<bool>("asks");
        using R = QTableWidgetSelectionRange;
        QTest::newRow("whole table: columns") << R(0, 0, 4, 3) << 5 << 8 << false;
        QTest::newRow("whole column") << R(0, 1, 4, 1) << 5 << 5 << false;
        QTest::newRow("whole rows") << R(1, 0, 2, 3) << 7 << 4 << false;
        QTest::newRow("inner block: chooser") << R(1, 1, 2, 2) << 7 << 4 << true;
    }
    void insertEntryFollowsTheRange()
    {
        QFETCH(QTableWidgetSelectionRange, range);
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(bool, asks);
        auto table = labelledTable(5, 4);
        selectBlock(*table, range.topRow(), range.leftColumn(), range.bottomRow(), range.rightColumn());
        const std::unique_ptr<QMenu> built = table->_build_context_menu();
        QVERIFY(built);
        QAction *insert = entry(*built, "插入");
        QVERIFY(insert != nullptr);
        // Unlike the copy entry, the insert entry is owned by the built menu, so it dies with that
        // menu.
        QCOMPARE(insert->parent(), built.get());
        // The chooser, if it comes, inserts whole rows.
        commandtest::DialogDriver<DeleteInsertDialog> driver(
            [](DeleteInsertDialog *dialog) {
                // With the chooser set to whole rows, the 2-row inner block grows the table from 5
                // to 7 rows.
                dialog->radioButtonC->setChecked(true);
                dialog->buttonOK->click();
            });
        insert->trigger();
        // The driver runs only when the chooser opens, which here must happen exactly for the
        // inner block.
        QCOMPARE(driver.ran, asks);
        QVERIFY(!driver.expired);
        QCOMPARE(table->rowCount(), rows);
        QCOMPARE(table->columnCount(), cols);
    }

    void rightClicksRecordTheHeaderChoice_data()
    {
        // The expected selection is the one left after the click. (3,3) means the click kept the
        // cell selected beforehand.
        QTest::addColumn<int>("source"); // 0 cells, 1 column header, 2 row header
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("col"); // -2: none
        QTest::addColumn<int>("row");
        QTest::addColumn<QTableWidgetSelectionRange>("selection");
        using R = QTableWidgetSelectionRange;
        // A right-click on a cell records no header choice and does not move the selection.
        QTest::newRow("cell in the first row") << 0 << QPoint(100, 5) << -2 << -2 << R(3, 3, 3, 3);
        // x 100 lies in column 1 (80-159), so the whole of column 1 is chosen and selected over
        // rows 0-4.
        QTest::newRow("column header") << 1 << QPoint(100, 5) << 1 << -2 << R(0, 1, 4, 1);
        // x 160 is the first pixel of column 2, which checks the section boundary.
        QTest::newRow("left end of a column section") << 1 << QPoint(160, 5) << 2 << -2 << R(0, 2, 4, 2);
        // x 400 lies past the last column's end at 320, so the choice is -1 and the selection
        // stays.
        QTest::newRow("beyond the last column") << 1 << QPoint(400, 5) << -1 << -2 << R(3, 3, 3, 3);
        // y 65 lies in row 2 (60-89), which selects row 2 across columns 0-3.
        QTest::newRow("row header") << 2 << QPoint(5, 65) << -2 << 2 << R(2, 0, 2, 3);
        // y 250 lies past the last row's end at 150, so the row choice is -1.
        QTest::newRow("beyond the last row") << 2 << QPoint(5, 250) << -2 << -1 << R(3, 3, 3, 3);
    }
    void rightClicksRecordTheHeaderChoice()
    {
        QFETCH(int, source);
        QFETCH(QPoint, pos);
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(QTableWidgetSelectionRange, selection);
        auto table = shownTable();
        QVERIFY(table);
        // Selecting (3,3) first lets the clicks that pick no section show the selection untouched.
        selectBlock(*table, 3, 3, 3, 3);
        // The casts give the conditional one common type, since the table and its headers are
        // different classes.
        QAbstractScrollArea *widget = source == 0 ? static_cast<QAbstractScrollArea *>(table.get())
                                      : source == 1 ? static_cast<QAbstractScrollArea *>(table->hh)
                                                    : static_cast<QAbstractScrollArea *>(table->vh);
        // The choice is read while the menu is open, because closing the menu clears it again.
        std::optional<int> seenCol;
        std::optional<int> seenRow;
        QPoint menuAt;
        commandtest::DialogDriver<QMenu> driver([&](QMenu *menu) {
            seenCol = table->selected_col;
            seenRow = table->selected_row;
            menuAt = menu->pos();
            menu->close();
        });
        rightClick(widget, pos);
        QVERIFY(driver.ran);
        QVERIFY(!driver.expired);
        // An unset expected value (-2) must match an unset recorded value, not merely any absent
        // number.
        QCOMPARE(seenCol, col > -2 ? std::optional<int>(col) : std::nullopt);
        QCOMPARE(seenRow, row > -2 ? std::optional<int>(row) : std::nullopt);
        // The menu opened at the pointer, whichever widget asked.
        QCOMPARE(menuAt, widget->viewport()->mapToGlobal(pos));
        // Compared field by field against the expected range.
        const auto ranges = table->selectedRanges();
        QCOMPARE(ranges.size(), 1);
        QCOMPARE(ranges.first().topRow(), selection.topRow());
        QCOMPARE(ranges.first().leftColumn(), selection.leftColumn());
        QCOMPARE(ranges.first().bottomRow(), selection.bottomRow());
        QCOMPARE(ranges.first().rightColumn(), selection.rightColumn());
        // Closed without a choice: the header choice and the menu are gone.
        QVERIFY(!table->selected_col && !table->selected_row);
        QCOMPARE(menusOf(*table), 0);
    }

    // A header choice dismissed with Escape must not linger. Otherwise, a later delete on a cell
    // block could act on whole columns instead of asking through the chooser.
    void dismissedHeaderChoiceNeverDeletesWholeColumns()
    {
        auto table = shownTable();
        QVERIFY(table);
        {
            commandtest::DialogDriver<QMenu> driver([](QMenu *menu) { QTest::keyClick(menu, Qt::Key_Escape); });
            rightClick(table->hh, QPoint(100, 5));
            QVERIFY(driver.ran);
        }
        // The block covers rows 1-2 and columns 1-2, which is neither whole rows nor whole
        // columns, so delete must ask.
        selectBlock(*table, 1, 1, 2, 2);
        commandtest::DialogDriver<DeleteInsertDialog> chooser(
            [](DeleteInsertDialog *dialog) { dialog->buttonCancel->click(); });
        table->delete_selection();
        QVERIFY(chooser.ran);
        QCOMPARE(table->columnCount(), 4);
        // After the cancel, the column count and every cell match a fresh 5 x 4 table.
        QCOMPARE(cellStates(*table), cellStates(*labelledTable(5, 4)));
    }

    // Choosing from the column 1 header menu deletes or inserts a column without asking: 4 - 1 = 3
    // or 4 + 1 = 5.
    void entriesChosenFromAHeaderMenu_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cols");
        QTest::newRow("delete the column") << "删除" << 3;
        QTest::newRow("insert a column") << "插入" << 5;
    }
    void entriesChosenFromAHeaderMenu()
    {
        QFETCH(QString, text);
        QFETCH(int, cols);
        auto table = shownTable();
        QVERIFY(table);
        // The entry is picked the way a user would pick it, by making it active and pressing
        // Return.
        commandtest::DialogDriver<QMenu> driver([&text](QMenu *menu) {
            QAction *chosen = entry(*menu, text);
            QVERIFY(chosen != nullptr);
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        commandtest::DialogDriver<DeleteInsertDialog> chooser(
            [](DeleteInsertDialog *dialog) { dialog->buttonCancel->click(); });
        rightClick(table->hh, QPoint(100, 5));
        QVERIFY(driver.ran);
        QVERIFY(!chooser.ran); // the header choice settles it
        QCOMPARE(table->columnCount(), cols);
        // The first column, which is not the chosen one, keeps its label.
        QCOMPARE(headerTexts(*table, Qt::Horizontal).first(), QStringLiteral("A"));
        // Deleting column 1 shifts the old column 2 content "C1" into its place. Inserting leaves
        // a new, empty column 1.
        QCOMPARE(cellState(*table, 0, 1), cols == 3 ? QStringLiteral("C1") : kNoItem);
        QVERIFY(!table->selected_col && !table->selected_row);
        QCOMPARE(menusOf(*table), 0);
    }

    // Two requests on the same cell each build a new menu, and neither menu's own entries survive
    // it.
    void eachRequestBuildsAFreshMenu()
    {
        auto table = shownTable();
        QVERIFY(table);
        selectBlock(*table, 1, 1, 1, 1);
        // QPointer turns null once its action is deleted, so the test can observe the deletion.
        QList<QPointer<QAction>> inserts;
        for (int i = 0; i < 2; ++i) {
            commandtest::DialogDriver<QMenu> driver([&](QMenu *menu) {
                inserts << QPointer<QAction>(entry(*menu, "插入"));
                menu->close();
            });
            rightClick(table.get(), QPoint(100, 40));
            QVERIFY(driver.ran);
        }
        QCOMPARE(inserts.size(), 2);
        // The earlier menu's entries went with it; nothing of either is left.
        QVERIFY(inserts[0].isNull() && inserts[1].isNull());
        QCOMPARE(menusOf(*table), 0);
        // Only the table's own 23 actions remain, the same count a new table has.
        QCOMPARE(table->findChildren<QAction *>().size(), 23);
    }

    // Point (100, 40) lies on cell (1,1), one of the two selected ranges. With editing on, the
    // click shows no menu and leaves both ranges selected. After disable_editing, the same click
    // gives the read-only menu.
    void editingOnWithTwoRangesShowsNoMenu()
    {
        auto table = shownTable();
        QVERIFY(table);
        table->setRangeSelected(QTableWidgetSelectionRange(1, 1, 1, 1), true);
        table->setRangeSelected(QTableWidgetSelectionRange(3, 3, 3, 3), true);
        {
            commandtest::DialogDriver<QMenu> driver([](QMenu *menu) { menu->close(); });
            rightClick(table.get(), QPoint(100, 40));
            QVERIFY(!driver.ran);
        }
        QCOMPARE(table->selectedRanges().size(), 2);
        table->disable_editing();
        commandtest::DialogDriver<QMenu> readOnly([](QMenu *menu) { menu->close(); });
        rightClick(table.get(), QPoint(100, 40));
        QVERIFY(readOnly.ran);
    }
};

// QTEST_MAIN creates the application that the shown widgets and menus need, then runs every
// private slot.
QTEST_MAIN(TestTableContextMenu)
#include "test_table_context_menu.moc"
