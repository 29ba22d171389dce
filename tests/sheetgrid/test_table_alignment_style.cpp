// Alignment, highlight and bold of the selected cells, with the empty cells of
// a single selected block, and the bound slots with choices they do not know.

#include "commandfixture.h"
#include "tablefixture.h"
#include "../showactive.h"

#include <QBrush>
#include <QFont>
#include <QTest>

#include <functional>

using commandtest::put;

namespace {

using Check = std::function<bool(const QTableWidgetItem *)>;

// Tests the seven style commands of CleverTableWidget on selected cells. Each data row names a
// style, and styleNamed turns that name into a Style: run fires the command and applied says
// whether an item carries its result. addStyles gives the same seven rows to every data-driven
// test. With one selected block the commands first give each empty cell of the block an item. With
// several blocks they style only existing items, and with nothing selected they change nothing.
// Slots bound to an unknown choice print one debug line per selected item.
struct Style
{
    std::function<void(CleverTableWidget &)> run;
    Check applied;
};

Style styleNamed(const QString &name)
{
    // textAlignment is compared as an int. AlignCenter equals AlignHCenter | AlignVCenter, so
    // center needs no separate AlignVCenter.
    auto aligned = [](Qt::Alignment a) {
        return [a](const QTableWidgetItem *i) { return i->textAlignment() == int(a); };
    };
    if (name == "left")
        return {[](CleverTableWidget &t) { t.align_left(); }, aligned(Qt::AlignLeft | Qt::AlignVCenter)};
    if (name == "right")
        return {[](CleverTableWidget &t) { t.align_right(); }, aligned(Qt::AlignRight | Qt::AlignVCenter)};
    if (name == "center")
        return {[](CleverTableWidget &t) { t.align_center(); }, aligned(Qt::AlignCenter)};
    if (name == "highlight")
        return {[](CleverTableWidget &t) { t.highlight_action->trigger(); },
                [](const QTableWidgetItem *i) { return i->background() == QBrush(QColor(255, 255, 0)); }};
    // Cancelling leaves a solid, fully transparent white brush rather than the empty default
    // QBrush. The check therefore needs both the style and the colour, and an item that was never
    // highlighted fails it.
    if (name == "cancel highlight")
        return {[](CleverTableWidget &t) { t.cancle_highlight_action->trigger(); },
                [](const QTableWidgetItem *i) {
                    return i->background().style() == Qt::SolidPattern
                           && i->background().color() == QColor(255, 255, 255, 0);
                }};
    if (name == "bold")
        return {[](CleverTableWidget &t) { t.bold_action->trigger(); },
                [](const QTableWidgetItem *i) { return i->font().bold(); }};
    // Every other name ends here, which in the rows means "cancel bold". The check wants the
    // weight back at Normal, not merely bold switched off.
    return {[](CleverTableWidget &t) { t.cancle_bold_action->trigger(); },
            [](const QTableWidgetItem *i) { return !i->font().bold() && i->font().weight() == QFont::Normal; }};
}

void addStyles()
{
    QTest::addColumn<QString>("style");
    // Row names equal the style names, so each test passes its row name straight to styleNamed.
    for (const char *name : {"left", "right", "center", "highlight", "cancel highlight", "bold", "cancel bold"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

} // namespace

class TestTableAlignmentStyle : public QObject
{
    Q_OBJECT

private slots:
    // One block, partly empty: every cell ends up with an item carrying the
    // attribute, also with editing off; a later text keeps it.
    void oneBlock_data() { addStyles(); }
    void oneBlock()
    {
        QFETCH(QString, style);
        const Style s = styleNamed(style);
        CleverTableWidget table(nullptr, 4, 4);
        CleverTableWidgetItem *a = put(table, 1, 1, "1");
        put(table, 2, 2, "=B2*2");
        // mid(7) strips "cancel " and leaves the base style. That style goes on B2 only, so C3 and
        // the empty cells get the cancel without any earlier style.
        if (style.startsWith("cancel")) { // undo a style that was there
            table.setRangeSelected(QTableWidgetSelectionRange(1, 1, 1, 1), true);
            styleNamed(style.mid(7)).run(table);
            table.clearSelection();
        }
        // Editing is off, which shows that the style commands still act then.
        table.disable_editing();
        table.setRangeSelected(QTableWidgetSelectionRange(1, 1, 2, 2), true);
        // The log starts after setup, so it counts only the signals of the style command.
        SignalLog log(&table);
        s.run(table);
        for (int r = 1; r <= 2; ++r)
            for (int c = 1; c <= 2; ++c) {
                QVERIFY(table.item(r, c) != nullptr);
                QVERIFY2(s.applied(table.item(r, c)), qPrintable(QStringLiteral("%1,%2").arg(r).arg(c)));
            }
        // The existing item is kept rather than replaced, and C3 (=B2*2 with B2 = 1) still shows
        // 2.0.
        QCOMPARE(table.item(1, 1), a);
        QCOMPARE(a->text(), QStringLiteral("1"));
        QCOMPARE(CleverTableWidgetItem::itemText(table.item(2, 2)), QStringLiteral("2.0"));
        // Cells outside the block still have no item.
        QVERIFY(table.item(0, 0) == nullptr && table.item(3, 3) == nullptr);
        // Filling and styling the whole block give at most one contents report.
        QVERIFY(log.count("contents") <= 1);
        // A text written later into a cell that the command created keeps the style.
        CleverTableWidgetItem::setItemText(table.item(1, 2), "7");
        QVERIFY(s.applied(table.item(1, 2)));
    }

    // Several blocks: empty cells stay empty, the items of every block change.
    void severalBlocks_data() { addStyles(); }
    void severalBlocks()
    {
        QFETCH(QString, style);
        const Style s = styleNamed(style);
        CleverTableWidget table(nullptr, 4, 4);
        put(table, 0, 0, "a");
        put(table, 3, 3, "b");
        put(table, 2, 0, "c");
        table.setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 1), true);
        // Two blocks, (0,0)-(1,1) and (3,2)-(3,3); (2,0) lies in neither.
        table.setRangeSelected(QTableWidgetSelectionRange(3, 2, 3, 3), true);
        s.run(table);
        QVERIFY(s.applied(table.item(0, 0)));
        QVERIFY(s.applied(table.item(3, 3)));
        // A plain item is already not bold and at Normal weight, so for cancel bold the check
        // cannot tell (2,0) apart and is exempt.
        QVERIFY(!s.applied(table.item(2, 0)) || style.startsWith("cancel bold"));
        // Both blocks hold empty cells, and none of them gets an item.
        QVERIFY(table.item(0, 1) == nullptr && table.item(1, 1) == nullptr && table.item(3, 2) == nullptr);
    }

    void nothingSelected_data() { addStyles(); }
    void nothingSelected()
    {
        QFETCH(QString, style);
        CleverTableWidget table(nullptr, 2, 2);
        CleverTableWidgetItem *a = put(table, 0, 0, "a");
        // A copy of the item taken before the run, to compare alignment, background and font.
        const QTableWidgetItem before(*a);
        SignalLog log(&table);
        DebugCapture capture;
        styleNamed(style).run(table);
        QCOMPARE(a->textAlignment(), before.textAlignment());
        QCOMPARE(a->background(), before.background());
        QCOMPARE(a->font(), before.font());
        QVERIFY(table.item(1, 1) == nullptr);
        QVERIFY(capture.lines.isEmpty());
        QVERIFY(log.entries.isEmpty());
    }

    void fontKeepsAllButTheWeight()
    {
        CleverTableWidget table(nullptr, 1, 1);
        CleverTableWidgetItem *a = put(table, 0, 0, "a");
        // Family, size and italic differ from the defaults, so losing any of them on the weight
        // change would show.
        QFont font(QStringLiteral("Serif"), 17);
        font.setItalic(true);
        a->setFont(font);
        table.setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
        table.bold_action->trigger();
        QVERIFY(a->font().bold());
        table.cancle_bold_action->trigger();
        QVERIFY(!a->font().bold());
        QCOMPARE(a->font().family(), font.family());
        QCOMPARE(a->font().pointSize(), 17);
        QVERIFY(a->font().italic());
    }

    void unknownChoices_data()
    {
        QTest::addColumn<bool>("highlight");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("line");
        QTest::newRow("highlight N") << true << "N" << "highlight background error input";
        QTest::newRow("highlight y") << true << "y" << "highlight background error input";
        QTest::newRow("bold T") << false << "T" << "bold operation error input";
        QTest::newRow("bold n") << false << "n" << "bold operation error input";
    }
    void unknownChoices()
    {
        QFETCH(bool, highlight);
        QFETCH(QString, choice);
        QFETCH(QString, line);
        CleverTableWidget table(nullptr, 2, 2);
        put(table, 0, 0, "a");
        put(table, 1, 0, "b");
        // The slot is bound to the choice string; N, y, T and n are choices it does not act on.
        const CleverTableWidget::BoundSlot slot = highlight ? table.highlight_background(choice)
                                                            : table.bold_text(choice);
        DebugCapture capture;
        slot(); // nothing selected: no line
        QCOMPARE(capture.count(line), 0);
        table.setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 1), true);
        slot();
        // The two empty cells of column 1 get items before the choice is checked, so all four
        // items print a line.
        QCOMPARE(capture.count(line), 4); // one per selected item, the two new empty ones included
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) {
                // An unknown choice leaves the default empty brush and no bold.
                QCOMPARE(table.item(r, c)->background(), QBrush());
                QVERIFY(!table.item(r, c)->font().bold());
            }
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("alignment");
        QTest::newRow("Ctrl+L") << int(Qt::Key_L) << int(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("Ctrl+R") << int(Qt::Key_R) << int(Qt::AlignRight | Qt::AlignVCenter);
        QTest::newRow("Ctrl+E") << int(Qt::Key_E) << int(Qt::AlignCenter);
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, alignment);
        CleverTableWidget table(nullptr, 2, 2);
        // Shortcuts only fire in a shown, active window with focus.
        QVERIFY(testdisplay::showActive(&table));
        table.setFocus();
        // Cells (0,0) and (1,0) are both empty, so the key has to create their items before
        // aligning them.
        table.setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 0), true);
        QTest::keyClick(&table, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(table.item(0, 0)->textAlignment(), alignment);
        QCOMPARE(table.item(1, 0)->textAlignment(), alignment);
        QVERIFY(table.item(0, 1) == nullptr);
    }
};

QTEST_MAIN(TestTableAlignmentStyle)
#include "test_table_alignment_style.moc"
