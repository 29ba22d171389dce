// Construction, actions, shortcuts, modes, blank cells, the extent, cell
// changes and the bulk-change guard of CleverTableWidget.

#include "sheetgrid/clevertablewidget.h"
#include "tablefixture.h"
#include "../showactive.h"

#include <QAction>
#include <QHeaderView>
#include <QMetaMethod>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

// Needed so the nested list can serve as a QTest data column in extent_data.
Q_DECLARE_METATYPE(QList<QList<QString>>)

namespace {

// A table of the given size whose cells hold the given texts ("" = no item).
std::unique_ptr<CleverTableWidget> tableWith(int rows, int cols, const QList<QList<QString>> &cells)
{
    // Only a null QString, like the default-built `none` in extent_data, leaves a cell without an
    // item. An empty literal is not null, so it still creates an item with empty text.
    auto table = std::make_unique<CleverTableWidget>(nullptr, rows, cols);
    for (int r = 0; r < cells.size(); ++r) {
        for (int c = 0; c < cells[r].size(); ++c) {
            if (!cells[r][c].isNull())
                table->setItem(r, c, new CleverTableWidgetItem(cells[r][c]));
        }
    }
    return table;
}

} // namespace

// Checks construction defaults and arguments, and how actions and shortcuts are wired. It also
// covers the blank rule, the content extent with its ContentsChangeSignal, and the bulk-change
// guard that holds signals back.
class TestTableCore : public QObject
{
    Q_OBJECT

private slots:
    void defaults()
    {
        CleverTableWidget table;
        QCOMPARE(table.rowCount(), 0);
        QCOMPARE(table.columnCount(), 0);
        QVERIFY(table.is_editable());
        QVERIFY(table.is_shortcut());
        QVERIFY(!table.is_infinite());
        QVERIFY(table.shortcut_init);
        QVERIFY(!table.selected_col.has_value());
        QVERIFY(!table.selected_row.has_value());
        QCOMPARE(table.max_content_row, 0);
        QCOMPARE(table.max_content_col, 0);
        // Both sets hold empty lists by default, not nullopt.
        QVERIFY(table.whole_rows.has_value() && table.whole_rows->isEmpty());
        QVERIFY(table.whole_cols.has_value() && table.whole_cols->isEmpty());
        QVERIFY(table.selected_corner_cols.isEmpty());
        QVERIFY(table.selected_corner_rows.isEmpty());
        QCOMPARE(table.hh, table.horizontalHeader());
        QCOMPARE(table.vh, table.verticalHeader());
        QCOMPARE(table.contextMenuPolicy(), Qt::CustomContextMenu);
        QCOMPARE(table.hh->contextMenuPolicy(), Qt::CustomContextMenu);
        QCOMPARE(table.vh->contextMenuPolicy(), Qt::CustomContextMenu);
        // Right-clicks on the cells and on both headers reach the one menu slot.
        for (QWidget *source : {static_cast<QWidget *>(&table), static_cast<QWidget *>(table.hh),
                                static_cast<QWidget *>(table.vh)})
            QVERIFY(QObject::disconnect(source, &QWidget::customContextMenuRequested, &table,
                                        &CleverTableWidget::showContextMenu));
        // The base table's default edit triggers stay until editing is switched.
        QCOMPARE(table.editTriggers(), QTableWidget().editTriggers());
        // No action is added to the table itself: keys act through the shortcuts.
        QVERIFY(table.actions().isEmpty());
    }

    // The trailing arguments, read from the checks that follow, switch off editing and shortcuts
    // and switch on the infinite mode. With shortcuts off from the start, no QShortcut is created,
    // yet all 23 actions still exist.
    void constructorArguments()
    {
        CleverTableWidget table(nullptr, 4, 3, false, false, true);
        QCOMPARE(table.rowCount(), 4);
        QCOMPARE(table.columnCount(), 3);
        QVERIFY(!table.is_editable());
        QVERIFY(!table.is_shortcut());
        QVERIFY(table.is_infinite());
        QVERIFY(!table.shortcut_init);
        QCOMPARE(table.editTriggers(), QAbstractItemView::EditTriggers(QAbstractItemView::NoEditTriggers));
        QCOMPARE(table.findChildren<QShortcut *>().size(), 0);
        QCOMPARE(table.findChildren<QAction *>().size(), 23);
    }

    void constructionEmitsNothing()
    {
        // Signals are connected after the table has its rows: nothing runs.
        DebugCapture debug;
        // The DebugCapture staying empty, with max_content_row still 0 on a 6 x 6 table, shows no
        // cell-change handling ran.
        CleverTableWidget table(nullptr, 6, 6);
        QVERIFY(debug.lines.isEmpty());
        QCOMPARE(table.max_content_row, 0);
    }

    // index is both the action's position among the members and its position among the table's
    // direct child actions. An empty key means the action shows no shortcut.
    void actions_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        const QList<std::pair<QString, QString>> rows = {
            {"复制", "Ctrl+C"},  {"粘贴", "Ctrl+V"},      {"清空", "Ctrl+0"},     {"删除", "Del"},
            {"左对齐", "Ctrl+L"}, {"右对齐", "Ctrl+R"},    {"居中对齐", "Ctrl+E"}, {"高亮", ""},
            {"取消高亮", ""},     {"加粗", ""},            {"取消加粗", ""},       {"上移", "Alt+Up"},
            {"下移", "Alt+Down"}, {"左移", "Alt+Left"},    {"右移", "Alt+Right"},  {"列升序", "Alt+A"},
            {"列降序", "Alt+D"},  {"列逆序", "Alt+R"},     {"粘贴替换列", "Alt+V"}, {"上浮数字", "Alt+U"},
            {"设置数字格式", ""}, {"拓展公式", ""},        {"列表转置", ""}};
        for (int i = 0; i < rows.size(); ++i)
            QTest::newRow(qPrintable(rows[i].first)) << i << rows[i].first << rows[i].second;
    }
    void actions()
    {
        QFETCH(int, index);
        QFETCH(QString, text);
        QFETCH(QString, key);
        CleverTableWidget table;
        const QList<QAction *> members = {
            table.copy_action,          table.paste_action,          table.clear_action,
            table.delete_action,        table.align_left_action,     table.align_right_action,
            table.align_center_action,  table.highlight_action,      table.cancle_highlight_action,
            table.bold_action,          table.cancle_bold_action,    table.move_up_action,
            table.move_down_action,     table.move_left_action,      table.move_right_action,
            table.ascending_col_action, table.descending_col_action, table.reverse_col_action,
            table.paste_col_action,     table.float_col_action,      table.digital_format_action,
            table.expand_formula_action, table.transpose_action};
        QAction *action = members[index];
        QVERIFY(action != nullptr);
        QCOMPARE(action->parent(), &table);
        QCOMPARE(action->text(), text);
        QCOMPARE(action->shortcut(), QKeySequence(key));
        // Creation order is the order of the members.
        QCOMPARE(table.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly).at(index), action);
        // Each keyed or plain command action runs exactly its own command; the
        // four bound ones (highlight, bold) run a slot made by their factory.
        using C = CleverTableWidget;
        // nullptr marks the four highlight and bold actions, whose slot cannot be named here as a
        // member pointer.
        const QList<C::Command> commands = {
            &C::copy_selection, &C::paste_selection, &C::clear_selection, &C::delete_selection,
            &C::align_left,     &C::align_right,     &C::align_center,    nullptr,
            nullptr,            nullptr,             nullptr,             &C::move_up,
            &C::move_down,      &C::move_left,       &C::move_right,      &C::sort_col_ascending,
            &C::sort_col_descending, &C::reverse_col, &C::paste_col,      &C::float_col,
            &C::digital_format, &C::expand_formula,  &C::transpose_table};
        // The disconnect succeeds only if that exact connection exists, so a wrong or missing
        // command fails the row.
        if (commands[index] != nullptr)
            QVERIFY(QObject::disconnect(action, &QAction::triggered, &table, commands[index]));
        else // disconnecting reports whether a connection to the table existed
            QVERIFY(QObject::disconnect(action, &QAction::triggered, &table, nullptr));
    }

    // There are 16 shortcuts, created in the listed order. Each uses WidgetShortcut, so it fires
    // only while the table itself has focus. Disabling and re-enabling reuse the same objects.
    void shortcuts()
    {
        CleverTableWidget table;
        const QList<std::pair<QShortcut *, QString>> expected = {
            {table.short_a_up, "Alt+Up"},     {table.short_a_down, "Alt+Down"}, {table.short_a_left, "Alt+Left"},
            {table.short_a_right, "Alt+Right"}, {table.short_a_a, "Alt+A"},     {table.short_a_d, "Alt+D"},
            {table.short_a_r, "Alt+R"},       {table.short_a_v, "Alt+V"},       {table.short_a_u, "Alt+U"},
            {table.short_c_c, "Ctrl+C"},      {table.short_c_v, "Ctrl+V"},      {table.short_c_0, "Ctrl+0"},
            {table.short_del, "Del"},         {table.short_c_l, "Ctrl+L"},      {table.short_c_r, "Ctrl+R"},
            {table.short_c_e, "Ctrl+E"}};
        const QList<QShortcut *> children = table.findChildren<QShortcut *>();
        QCOMPARE(children.size(), 16);
        for (int i = 0; i < expected.size(); ++i) {
            QShortcut *sc = expected[i].first;
            QVERIFY(sc != nullptr);
            QCOMPARE(children.at(i), sc);
            QCOMPARE(sc->key(), QKeySequence(expected[i].second));
            QCOMPARE(sc->context(), Qt::WidgetShortcut);
            QVERIFY(sc->isEnabled());
        }
        // Enabling again while already enabled creates no duplicates.
        table.enable_shortcut();
        QCOMPARE(table.findChildren<QShortcut *>().size(), 16);
        table.disable_shortcut();
        QVERIFY(!table.is_shortcut());
        for (QShortcut *sc : children)
            QVERIFY(!sc->isEnabled());
        table.enable_shortcut();
        QVERIFY(table.is_shortcut());
        for (QShortcut *sc : children)
            QVERIFY(sc->isEnabled());
        QCOMPARE(table.findChildren<QShortcut *>(), children);
        // Each shortcut runs the command of the action that shows the same key.
        using C = CleverTableWidget;
        // Indexed like the children list, so shortcut i must run commands[i].
        const QList<C::Command> commands = {
            &C::move_up,        &C::move_down,          &C::move_left,   &C::move_right,
            &C::sort_col_ascending, &C::sort_col_descending, &C::reverse_col, &C::paste_col,
            &C::float_col,      &C::copy_selection,     &C::paste_selection, &C::clear_selection,
            &C::delete_selection, &C::align_left,       &C::align_right, &C::align_center};
        for (int i = 0; i < children.size(); ++i)
            QVERIFY(QObject::disconnect(children[i], &QShortcut::activated, &table, commands[i]));
    }

    // With shortcuts off at construction, disabling creates nothing. The first enable creates all
    // 16 and sets shortcut_init.
    void shortcutsLazilyCreated()
    {
        CleverTableWidget table(nullptr, 0, 0, true, false);
        table.disable_shortcut();
        QVERIFY(!table.is_shortcut());
        QCOMPARE(table.findChildren<QShortcut *>().size(), 0);
        table.enable_shortcut();
        QVERIFY(table.shortcut_init);
        QCOMPARE(table.findChildren<QShortcut *>().size(), 16);
    }

    // index is the shortcut's position in the table's child list, for example 12 for Del.
    void shortcutKeysActOnlyWhileEnabled_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("index");
        QTest::newRow("Alt+Up") << int(Qt::Key_Up) << int(Qt::AltModifier) << 0;
        QTest::newRow("Alt+U") << int(Qt::Key_U) << int(Qt::AltModifier) << 8;
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << 9;
        QTest::newRow("Ctrl+0") << int(Qt::Key_0) << int(Qt::ControlModifier) << 11;
        QTest::newRow("Del") << int(Qt::Key_Delete) << int(Qt::NoModifier) << 12;
        QTest::newRow("Ctrl+E") << int(Qt::Key_E) << int(Qt::ControlModifier) << 15;
    }
    void shortcutKeysActOnlyWhileEnabled()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, index);
        CleverTableWidget table(nullptr, 3, 3);
        // The window must be active and the table focused, since a widget shortcut fires only for
        // the focused widget.
        QVERIFY(testdisplay::showActive(&table));
        table.setFocus();
        QShortcut *sc = table.findChildren<QShortcut *>().at(index);
        QSignalSpy spy(sc, &QShortcut::activated);
        QTest::keyClick(&table, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(spy.count(), 1);
        table.disable_shortcut();
        // While disabled, the key press leaves the count at 1.
        QTest::keyClick(&table, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(spy.count(), 1);
        table.enable_shortcut();
        QTest::keyClick(&table, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(spy.count(), 2);
    }

    // A widget that takes the keys in the table's place runs them through the
    // table's own shortcuts: exactly the one with the key, and only while enabled.
    void runShortcutKey_data()
    {
        // The key and modifiers are packed with toCombined so the combination fits an int column.
        QTest::addColumn<int>("keys"); // key and modifiers combined
        QTest::addColumn<int>("index"); // the shortcut that fires; -1: none
        QTest::newRow("Alt+Up") << (Qt::AltModifier | Qt::Key_Up).toCombined() << 0;
        // The keypad modifier is ignored, so keypad Up with Alt still matches Alt+Up, and keypad
        // Delete matches Del.
        QTest::newRow("Alt+Up of the keypad") << (Qt::AltModifier | Qt::KeypadModifier | Qt::Key_Up).toCombined() << 0;
        QTest::newRow("Alt+Right") << (Qt::AltModifier | Qt::Key_Right).toCombined() << 3;
        QTest::newRow("Alt+A") << (Qt::AltModifier | Qt::Key_A).toCombined() << 4;
        QTest::newRow("Alt+U") << (Qt::AltModifier | Qt::Key_U).toCombined() << 8;
        QTest::newRow("Ctrl+C") << (Qt::ControlModifier | Qt::Key_C).toCombined() << 9;
        QTest::newRow("Ctrl+V") << (Qt::ControlModifier | Qt::Key_V).toCombined() << 10;
        QTest::newRow("Ctrl+0") << (Qt::ControlModifier | Qt::Key_0).toCombined() << 11;
        QTest::newRow("Del") << QKeyCombination(Qt::Key_Delete).toCombined() << 12;
        QTest::newRow("Del of the keypad") << (Qt::KeypadModifier | Qt::Key_Delete).toCombined() << 12;
        QTest::newRow("Ctrl+E") << (Qt::ControlModifier | Qt::Key_E).toCombined() << 15;
        // Any other modifier set misses. Plain A, an extra Shift, Ctrl+A, Ctrl+Alt+C and Shift+Del
        // all fire nothing.
        QTest::newRow("A") << QKeyCombination(Qt::Key_A).toCombined() << -1;
        QTest::newRow("Alt+Shift+A") << (Qt::AltModifier | Qt::ShiftModifier | Qt::Key_A).toCombined() << -1;
        QTest::newRow("Ctrl+A") << (Qt::ControlModifier | Qt::Key_A).toCombined() << -1;
        QTest::newRow("Ctrl+Alt+C") << (Qt::ControlModifier | Qt::AltModifier | Qt::Key_C).toCombined() << -1;
        QTest::newRow("Shift+Del") << (Qt::ShiftModifier | Qt::Key_Delete).toCombined() << -1;
    }
    void runShortcutKey()
    {
        QFETCH(int, keys);
        QFETCH(int, index);
        const QKeyCombination pressed = QKeyCombination::fromCombined(keys);
        CleverTableWidget table(nullptr, 3, 3);
        const QList<QShortcut *> shortcuts = table.findChildren<QShortcut *>();
        QCOMPARE(shortcuts.size(), 16);
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (QShortcut *each : shortcuts)
            spies.push_back(std::make_unique<QSignalSpy>(each, &QShortcut::activated));

        // The return value says whether some shortcut fired.
        QCOMPARE(table.run_shortcut_key(pressed), index >= 0);
        for (int i = 0; i < 16; ++i)
            QCOMPARE(spies[std::size_t(i)]->count(), i == index ? 1 : 0);

        table.disable_shortcut();
        // While disabled, the call fires nothing. The counts reaching 2 only after the enabled
        // call confirm that.
        QVERIFY(!table.run_shortcut_key(pressed));
        table.enable_shortcut();
        QCOMPARE(table.run_shortcut_key(pressed), index >= 0);
        for (int i = 0; i < 16; ++i)
            QCOMPARE(spies[std::size_t(i)]->count(), i == index ? 2 : 0);

        // Without shortcuts the keys run nothing.
        CleverTableWidget bare(nullptr, 3, 3, true, false);
        // This table never created its shortcuts, so no key can run one.
        QVERIFY(!bare.run_shortcut_key(pressed));
    }

    // Blank means empty or a single space only. Two spaces, a tab and "0" count as content. So
    // does a formula naming a cell outside the 3 x 3 table.
    void blankRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("blank");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("one space") << " " << true;
        QTest::newRow("two spaces") << "  " << false;
        QTest::newRow("tab") << "\t" << false;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("formula error") << "=B9" << false;
    }
    void blankRule()
    {
        QFETCH(QString, text);
        QFETCH(bool, blank);
        CleverTableWidget table(nullptr, 3, 3);
        // The one item at (2,2) decides whether row 2 and column 2 are blank, while row 1 has no
        // items and is blank.
        table.setItem(2, 2, new CleverTableWidgetItem());
        static_cast<CleverTableWidgetItem *>(table.item(2, 2))->setText(text);
        QCOMPARE(table.row_is_empty(2), blank);
        QCOMPARE(table.col_is_empty(2), blank);
        QCOMPARE(table.row_is_empty(1), true);
    }

    // Indices outside the table count as empty rather than failing. A table with rows but no
    // columns reports its rows empty.
    void rowAndColumnTestsOutsideTable()
    {
        CleverTableWidget table(nullptr, 5, 2);
        QVERIFY(table.row_is_empty(100));
        QVERIFY(table.col_is_empty(-1));
        CleverTableWidget noCols(nullptr, 3, 0);
        QVERIFY(noCols.row_is_empty(1));
    }

    // maxRow and maxCol are the indices of the last row and the last column holding content, each
    // found on its own. Both are 0 when everything is blank, and -1 in a dimension of size zero.
    // For example, content only at C1 gives row 0 and column 2.
    void extent_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<QList<QList<QString>>>("cells");
        QTest::addColumn<int>("maxRow");
        QTest::addColumn<int>("maxCol");
        const QString none; // no item
        QTest::newRow("all blank") << 5 << 2 << QList<QList<QString>>{} << 0 << 0;
        QTest::newRow("only A1") << 5 << 3 << QList<QList<QString>>{{"x"}} << 0 << 0;
        QTest::newRow("only C1") << 5 << 3 << QList<QList<QString>>{{none, none, "x"}} << 0 << 2;
        QList<QList<QString>> columnA;
        for (int r = 0; r < 10; ++r)
            columnA.append({QStringLiteral("v")});
        QTest::newRow("column A rows 0-9") << 12 << 3 << columnA << 9 << 0;
        // Items holding " " or "" count as blank, so only "a" at A1 counts, which gives 0,0.
        QTest::newRow("blank texts count as blank")
            << 4 << 4 << QList<QList<QString>>{{"a"}, {" ", ""}, {none, none, " "}} << 0 << 0;
        // "  " at (1,1) is content, so both indices become 1.
        QTest::newRow("two spaces are content") << 4 << 4 << QList<QList<QString>>{{none}, {none, "  "}} << 1 << 1;
        QTest::newRow("no rows no columns") << 0 << 0 << QList<QList<QString>>{} << -1 << -1;
        QTest::newRow("rows without columns") << 3 << 0 << QList<QList<QString>>{} << 0 << -1;
        QTest::newRow("columns without rows") << 0 << 3 << QList<QList<QString>>{} << -1 << 0;
    }
    void extent()
    {
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(QList<QList<QString>>, cells);
        QFETCH(int, maxRow);
        QFETCH(int, maxCol);
        auto table = tableWith(rows, cols, cells);
        // get_max_content_pos returns the extent, stores it in the two members and emits
        // ContentsChangeSignal once with row then column.
        QSignalSpy spy(table.get(), &CleverTableWidget::ContentsChangeSignal);
        const MaxContentPos pos = table->get_max_content_pos();
        QCOMPARE(pos, (MaxContentPos{maxRow, maxCol}));
        QCOMPARE(table->max_content_row, maxRow);
        QCOMPARE(table->max_content_col, maxCol);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), maxRow);
        QCOMPARE(spy.at(0).at(1).toInt(), maxCol);
    }

    // After the cell at (3,1) turns blank, the extent falls back to 0,0 even though it was already
    // known, so each change scans the table afresh.
    void cellItemChangeRecomputesExtent()
    {
        CleverTableWidget table(nullptr, 5, 3);
        SignalLog log(&table);
        table.setItem(3, 1, new CleverTableWidgetItem(QStringLiteral("x")));
        QCOMPARE(log.entries.last(), QStringLiteral("contents(3,1)"));
        // A selection change in between announces the extent known; the next
        // cell change finds it anew all the same.
        table.setCurrentCell(0, 0);
        QCOMPARE(log.entries.mid(log.entries.size() - 2), QStringList({"contents(3,1)", "selection"}));
        const int before = log.entries.size();
        static_cast<CleverTableWidgetItem *>(table.item(3, 1))->setText(QStringLiteral(" "));
        QVERIFY(log.entries.size() > before);
        QCOMPARE(log.entries.last(), QStringLiteral("contents(0,0)"));
    }

    // A plain item placed in the table is replaced by a cell item that keeps the raw formula. With
    // A1 holding "3", "=A1*2" shows "6.0", and the replacement is logged once.
    void plainItemBecomesCellItem()
    {
        CleverTableWidget table(nullptr, 4, 3);
        table.setItem(0, 0, new CleverTableWidgetItem(QStringLiteral("3")));
        DebugCapture debug;
        SignalLog log(&table);
        table.setItem(1, 1, new QTableWidgetItem(QStringLiteral("=A1*2")));
        auto *cell = dynamic_cast<CleverTableWidgetItem *>(table.item(1, 1));
        QVERIFY(cell != nullptr);
        QCOMPARE(cell->rawText(), QStringLiteral("=A1*2"));
        QCOMPARE(cell->text(), QStringLiteral("6.0"));
        QCOMPARE(debug.count(QStringLiteral("Replace item (1, 1) with CTWItem")), 1);
        // Nested changes each announce the extent current at that moment; the last one counts.
        QVERIFY(log.count(QStringLiteral("contents(")) >= 2);
        QCOMPARE(log.entries.last(), QStringLiteral("contents(1,1)"));
    }

    // A change reported for a cell without an item emits nothing.
    void cellChangeWithoutItemDoesNothing()
    {
        CleverTableWidget table(nullptr, 4, 3);
        QSignalSpy spy(&table, &CleverTableWidget::ContentsChangeSignal);
        table._cell_change_(2, 2);
        QCOMPARE(spy.count(), 0);
    }

    // While the guard lives, nothing is announced, and a nested guard ending does not release it.
    // When the outer guard ends, one announcement carries the final extent. Rows 0-49 with column
    // r % 4 give the last row 49 and the last column 3, hence "contents(49,3)".
    void bulkChangeAnnouncesOnce()
    {
        CleverTableWidget table(nullptr, 50, 4);
        SignalLog log(&table);
        {
            const auto bulk = table.bulk_change();
            QVERIFY(table.in_bulk_change());
            for (int r = 0; r < 50; ++r)
                table.setItem(r, r % 4, new CleverTableWidgetItem(QStringLiteral("v")));
            // Even during a bulk change, a plain item is swapped for a cell item at once.
            table.setItem(7, 0, new QTableWidgetItem(QStringLiteral("plain"))); // still replaced at once
            QVERIFY(dynamic_cast<CleverTableWidgetItem *>(table.item(7, 0)) != nullptr);
            {
                const auto nested = table.bulk_change();
                table.setItem(0, 0, new CleverTableWidgetItem(QStringLiteral("w")));
            }
            QVERIFY(log.entries.isEmpty());
        }
        QVERIFY(!table.in_bulk_change());
        QCOMPARE(log.entries, QStringList({"contents(49,3)"}));
    }

    // The held selection signal comes out after the extent, in that order. _max_content_pos still
    // stores the new row at once.
    void bulkChangeHoldsSelectionSignalUntilAfterExtent()
    {
        CleverTableWidget table(nullptr, 5, 5);
        SignalLog log(&table);
        {
            const auto bulk = table.bulk_change();
            table.setItem(4, 4, new CleverTableWidgetItem(QStringLiteral("v")));
            table.setCurrentCell(1, 1);
            table._max_content_pos();
            QCOMPARE(table.max_content_row, 4); // stored at once, announced later
            QVERIFY(log.entries.isEmpty());
        }
        QCOMPARE(log.entries, QStringList({"contents(4,4)", "selection"}));
    }

    // A guard with no change in between emits nothing when it ends.
    void bulkChangeWithoutChangeIsSilent()
    {
        CleverTableWidget table(nullptr, 5, 5);
        SignalLog log(&table);
        {
            const auto bulk = table.bulk_change();
        }
        QVERIFY(log.entries.isEmpty());
    }
};

// QTEST_MAIN creates the application that shown widgets and key events need, then runs every
// private slot.
QTEST_MAIN(TestTableCore)
#include "test_table_core.moc"
