// The formula fill and its FormulaExpander dialog, driven through the
// dialog's real modal loop: opening state, live checks of both fields, the
// fill itself, its evaluation order and what a rejected dialog leaves behind.

#include "commandfixture.h"
#include "structfixture.h"
#include "tablefixture.h"

#include "sheetgrid/formulaexpander.h"
#include "sheetgrid/tablelimits.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

using commandtest::cellAt;
using commandtest::DialogDriver;
using commandtest::NoItem;
using commandtest::put;

namespace {

void select(CleverTableWidget &table, int top, int left, int bottom, int right)
{
    table.setRangeSelected(QTableWidgetSelectionRange(top, left, bottom, right), true);
}

// Replaces the text of a field as typed, one key at a time.
void retype(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Runs the command; `act` works on the dialog, which is then accepted with
// OK (when `ok`) or rejected. Returns whether the dialog came up and closed.
bool runFill(CleverTableWidget &table, const std::function<void(FormulaExpander *)> &act, bool ok = true)
{
    DialogDriver<FormulaExpander> driver([&](FormulaExpander *dialog) {
        if (act)
            act(dialog);
        if (ok)
            QTest::mouseClick(dialog->ok_button, Qt::LeftButton);
        else
            dialog->reject();
    });
    table.expand_formula();
    return driver.ran && !driver.expired;
}

QStringList rawTexts(const QTableWidget &table, int col)
{
    QStringList texts;
    for (int row = 0; row < table.rowCount(); ++row) {
        const auto *cell = cellAt(table, row, col);
        texts << (cell != nullptr ? cell->rawText() : NoItem);
    }
    return texts;
}

QStringList fillLines(const QStringList &lines)
{
    return lines.filter(QRegularExpression("set formula: "));
}

} // namespace

class TestTableFormulaFill : public QObject
{
    Q_OBJECT

private slots:
    void openingState()
    {
        CleverTableWidget table(nullptr, 5, 3);
        put(table, 0, 0, "=B1*2");
        select(table, 0, 0, 4, 2);
        QString title, item, formula, range;
        QStringList labels, buttons;
        bool readOnly = false, enabled = false;
        QWidget *parent = nullptr;
        QVERIFY(runFill(
            table,
            [&](FormulaExpander *d) {
                title = d->windowTitle();
                parent = d->parentWidget();
                item = d->item_edit->text();
                formula = d->formula_edit->text();
                range = d->range_edit->text();
                readOnly = d->range_edit->isReadOnly();
                enabled = d->ok_button->isEnabled();
                for (const QLabel *l : d->findChildren<QLabel *>())
                    labels << l->text();
                for (const QPushButton *b : d->findChildren<QPushButton *>())
                    buttons << b->text();
                QVERIFY(d->label_ok && d->formula_ok);
                QCOMPARE(d->base_item, cellAt(table, 0, 0));
                QCOMPARE(d->last_item, cellAt(table, 4, 2));
            },
            false));
        QCOMPARE(title, QStringLiteral("应用拓展公式"));
        QCOMPARE(parent, &table);
        QCOMPARE(item, QStringLiteral("A1"));
        QCOMPARE(formula, QStringLiteral("=B1*2"));
        QCOMPARE(range, QStringLiteral("A1:C5"));
        QVERIFY(readOnly);
        QVERIFY(enabled);
        QCOMPARE(labels, QStringList({"基准单元格:", "基准公式:", "范围:"}));
        QCOMPARE(buttons, QStringList({"确定"}));
    }

    // Corners without a cell item get one as soon as the dialog exists; a
    // plain item keeps its text. Rejecting writes nothing else.
    void cornersAndRejection()
    {
        CleverTableWidget table(nullptr, 3, 2);
        {
            const QSignalBlocker quiet(&table);
            table.setItem(2, 1, new QTableWidgetItem("=1+1"));
        }
        put(table, 1, 0, "keep");
        select(table, 0, 0, 2, 1);
        bool enabled = true;
        QString formula = "?";
        QVERIFY(runFill(
            table,
            [&](FormulaExpander *d) {
                enabled = d->ok_button->isEnabled();
                formula = d->formula_edit->text();
                retype(d->item_edit, "B12"); // passes through B1, which is inside the table
                retype(d->formula_edit, "=7");
            },
            false));
        QVERIFY(!enabled); // an empty base cell holds no formula
        QCOMPARE(formula, QString());
        QCOMPARE(rawTexts(table, 0), QStringList({"", "keep", NoItem}));
        QCOMPARE(rawTexts(table, 1), QStringList({"", NoItem, "=1+1"}));
        QCOMPARE(cellAt(table, 2, 1)->text(), QStringLiteral("2"));
    }

    void noDialog_data()
    {
        QTest::addColumn<int>("selection"); // 0 none, 1 single cell, 2 two ranges
        QTest::newRow("no selection") << 0;
        QTest::newRow("single cell") << 1;
        QTest::newRow("two ranges") << 2;
    }
    void noDialog()
    {
        QFETCH(int, selection);
        CleverTableWidget table(nullptr, 4, 4);
        if (selection >= 1)
            select(table, 1, 1, 1, 1);
        if (selection == 2)
            select(table, 3, 3, 3, 3);
        DialogDriver<FormulaExpander> driver([](FormulaExpander *d) { d->reject(); });
        table.expand_formula();
        QVERIFY(!driver.ran);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                QVERIFY(table.item(r, c) == nullptr);
    }

    // Live checks: each step types into one field, then OK's state is read.
    void liveChecks_data()
    {
        QTest::addColumn<QStringList>("steps"); // "L:text" base cell, "F:text" formula
        QTest::addColumn<QList<bool>>("enabled");
        QTest::addColumn<QStringList>("formulas"); // the formula field after each step
        QTest::newRow("no label keeps the formula")
            << QStringList{"L:A", "L:1A", "L:", "L:A2"} << QList<bool>{false, false, false, false}
            << QStringList{"=B1*2", "=B1*2", "=B1*2", ""};
        QTest::newRow("outside the block, then inside")
            << QStringList{"L:C1", "L:A3"} << QList<bool>{false, true} << QStringList{"=5", "=B3"};
        QTest::newRow("outside the table empties the formula")
            << QStringList{"L:A99"} << QList<bool>{false} << QStringList{""};
        QTest::newRow("trailing characters") << QStringList{"L:A3xyz"} << QList<bool>{true} << QStringList{"=B3"};
        QTest::newRow("formulas")
            << QStringList{"F:B1*2", "F:=1+*2", "F:  =b1 * k  ", "F:=x y", "F:=sin(A1)"}
            << QList<bool>{false, false, true, false, true}
            << QStringList{"B1*2", "=1+*2", "  =b1 * k  ", "=x y", "=sin(A1)"};
    }
    void liveChecks()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<bool>, enabled);
        QFETCH(QStringList, formulas);
        CleverTableWidget table(nullptr, 4, 3);
        put(table, 0, 0, "=B1*2");
        put(table, 0, 2, "=5");
        put(table, 2, 0, "=B3");
        select(table, 0, 0, 2, 1);
        QList<bool> seen;
        QStringList texts;
        QVERIFY(runFill(
            table,
            [&](FormulaExpander *d) {
                for (const QString &step : steps) {
                    retype(step.startsWith("L:") ? d->item_edit : d->formula_edit, step.mid(2));
                    seen << d->ok_button->isEnabled();
                    texts << d->formula_edit->text();
                }
            },
            false));
        QCOMPARE(seen, enabled);
        QCOMPARE(texts, formulas);
        // Typing A99 placed nothing outside the table; typing placed no item in A4.
        QCOMPARE(table.rowCount(), 4);
        QVERIFY(table.item(3, 0) == nullptr);
    }

    // A formula that cannot be compiled fails the check like any other: OK
    // stays disabled and the block keeps what it held. Compiling evaluates
    // nothing, so names and cell references need no values.
    void uncompilableFormulasAreRefused_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("= alone") << "=" << false;
        QTest::newRow("= and blanks") << "=   " << false;
        QTest::newRow("operator at the end") << "=1+" << false;
        QTest::newRow("open parenthesis") << "=(1" << false;
        QTest::newRow("reference and operator") << "=B1*" << false;
        QTest::newRow("open call") << "=foo(" << false;
        QTest::newRow("unbound name") << "=B1*k" << true;
        QTest::newRow("unknown function") << "=foo(B1)" << true;
        QTest::newRow("empty reference") << "=D9+1" << true;
    }
    void uncompilableFormulasAreRefused()
    {
        QFETCH(QString, formula);
        QFETCH(bool, accepted);
        CleverTableWidget table(nullptr, 3, 2);
        put(table, 0, 1, "2");
        put(table, 0, 0, "=B1*2");
        put(table, 1, 0, "7");
        select(table, 0, 0, 2, 0);
        bool enabled = !accepted;
        bool formulaOk = !accepted;
        QVERIFY(runFill(
            table,
            [&](FormulaExpander *d) {
                retype(d->formula_edit, formula);
                enabled = d->ok_button->isEnabled();
                formulaOk = d->formula_ok;
                QVERIFY(d->label_ok);
                if (!accepted)
                    QTest::mouseClick(d->ok_button, Qt::LeftButton); // does nothing while disabled
            },
            false));
        QCOMPARE(enabled, accepted);
        QCOMPARE(formulaOk, accepted);
        if (!accepted) {
            QCOMPARE(rawTexts(table, 0), QStringList({"=B1*2", "7", ""}));
            QCOMPARE(cellAt(table, 0, 0)->text(), QStringLiteral("4.0"));
        }
    }

    void fill_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<QStringList>("cells");   // "A1==B1*2": what stands in the table before
        QTest::addColumn<QString>("block");       // top,left,bottom,right
        QTest::addColumn<QString>("baseLabel");   // typed into the base-cell field ("" keeps it)
        QTest::addColumn<QString>("formula");     // typed into the formula field ("" keeps it)
        QTest::addColumn<QStringList>("expected"); // "A1==B1*2": raw texts afterwards
        QTest::addColumn<QStringList>("lines");    // debug lines of the fill, in order

        QTest::newRow("worked example")
            << 4 << 2 << QStringList{"A1==B1*2"} << "0,0,2,0" << "" << ""
            << QStringList{"A1==B1*2", "A2==B2*2", "A3==B3*2"}
            << QStringList{"item(0, 0) set formula: =B1*2", "item(1, 0) set formula: =B2*2",
                           "item(2, 0) set formula: =B3*2"};
        QTest::newRow("across and down")
            << 2 << 4 << QStringList{"A1==C1+1"} << "0,0,1,1" << "" << ""
            << QStringList{"A1==C1+1", "B1==D1+1", "A2==C2+1", "B2==D2+1"}
            << QStringList{"item(0, 0) set formula: =C1+1", "item(0, 1) set formula: =D1+1",
                           "item(1, 0) set formula: =C2+1", "item(1, 1) set formula: =D2+1"};
        // A reference moved above the first row would name another cell: it breaks instead.
        QTest::newRow("base inside the block")
            << 3 << 2 << QStringList{} << "0,0,2,0" << "A2" << "=B1*2"
            << QStringList{"A1==#REF!*2", "A2==B1*2", "A3==B2*2"}
            << QStringList{"base item(1, 0) set formula: =B1*2", "item(0, 0) set formula: =#REF!*2",
                           "item(1, 0) set formula: =B1*2", "item(2, 0) set formula: =B2*2"};
        QTest::newRow("left of column A")
            << 1 << 2 << QStringList{} << "0,0,0,1" << "B1" << "=A1*3"
            << QStringList{"A1==#REF!*3", "B1==A1*3"}
            << QStringList{"base item(0, 1) set formula: =A1*3", "item(0, 0) set formula: =#REF!*3",
                           "item(0, 1) set formula: =A1*3"};
        QTest::newRow("base cell without formula")
            << 2 << 2 << QStringList{"A1=5"} << "0,0,1,0" << "" << "=B1*2"
            << QStringList{"A1==B1*2", "A2==B2*2"}
            << QStringList{"base item(0, 0) set formula: =B1*2", "item(0, 0) set formula: =B1*2",
                           "item(1, 0) set formula: =B2*2"};
        QTest::newRow("several references")
            << 4 << 2 << QStringList{"A2==B2+B3"} << "0,0,2,0" << "A2" << ""
            << QStringList{"A1==B1+B2", "A2==B2+B3", "A3==B3+B4"} << QStringList{};
        QTest::newRow("no references") << 2 << 2 << QStringList{"A1==1+2"} << "0,0,1,1" << "" << ""
                                       << QStringList{"A1==1+2", "B1==1+2", "A2==1+2", "B2==1+2"} << QStringList{};
        QTest::newRow("names stay") << 2 << 2 << QStringList{"A1==k*B1"} << "0,0,1,0" << "" << ""
                                    << QStringList{"A1==k*B1", "A2==k*B2"} << QStringList{};
        QTest::newRow("lower case") << 3 << 2 << QStringList{"A1==b1*2"} << "0,0,2,0" << "" << ""
                                    << QStringList{"A1==b1*2", "A2==B2*2", "A3==B3*2"} << QStringList{};
        QTest::newRow("blanks before =")
            << 2 << 2 << QStringList{} << "0,0,1,0" << "" << "  =B1*2"
            << QStringList{"A1==B1*2", "A2==B2*2"}
            << QStringList{"base item(0, 0) set formula:   =B1*2", "item(0, 0) set formula: =B1*2",
                           "item(1, 0) set formula: =B2*2"};
        QTest::newRow("changed only in blanks")
            << 2 << 2 << QStringList{"A1==B1*2"} << "0,0,1,0" << "" << "=B1 *2"
            << QStringList{"A1==B1 *2", "A2==B2 *2"}
            << QStringList{"base item(0, 0) set formula: =B1 *2", "item(0, 0) set formula: =B1 *2",
                           "item(1, 0) set formula: =B2 *2"};
        QTest::newRow("beyond the last row") << 3 << 1 << QStringList{"A2==A3+1"} << "1,0,2,0" << "" << ""
                                             << QStringList{"A2==A3+1", "A3==A4+1"} << QStringList{};
        QTest::newRow("plain text in the block is overwritten")
            << 2 << 1 << QStringList{"A1==1", "A2=text"} << "0,0,1,0" << "" << ""
            << QStringList{"A1==1", "A2==1"} << QStringList{};
    }
    void fill()
    {
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(QStringList, cells);
        QFETCH(QString, block);
        QFETCH(QString, baseLabel);
        QFETCH(QString, formula);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, lines);
        CleverTableWidget table(nullptr, rows, cols);
        for (const QString &cell : cells) {
            const qsizetype eq = cell.indexOf(u'=');
            const auto at = CleverTableWidgetItem::label2index(cell.left(eq));
            put(table, at->row, at->col, cell.mid(eq + 1));
        }
        const QStringList b = block.split(u',');
        select(table, b[0].toInt(), b[1].toInt(), b[2].toInt(), b[3].toInt());
        DebugCapture capture;
        QVERIFY(runFill(table, [&](FormulaExpander *d) {
            if (!baseLabel.isEmpty())
                retype(d->item_edit, baseLabel);
            if (!formula.isEmpty())
                retype(d->formula_edit, formula);
            QVERIFY(d->ok_button->isEnabled());
        }));
        for (const QString &cell : expected) {
            const qsizetype eq = cell.indexOf(u'=');
            const auto at = CleverTableWidgetItem::label2index(cell.left(eq));
            const auto *item = cellAt(table, at->row, at->col);
            QVERIFY2(item != nullptr, qPrintable(cell));
            QCOMPARE(item->rawText(), cell.mid(eq + 1));
        }
        if (!lines.isEmpty())
            QCOMPARE(fillLines(capture.lines), lines);
        QCOMPARE(table.selectedRanges().size(), 1);
    }

    // Every cell shows the value of the cells it refers to as they stand after
    // the fill, also when those are written later in the block.
    void evaluatedAfterTheBlockIsWritten_data()
    {
        QTest::addColumn<QString>("formula"); // base formula in A2, the block is A2:A4
        QTest::addColumn<QStringList>("shown"); // A2..A4
        QTest::newRow("reference below") << "=A3+1" << QStringList{"12.0", "11.0", "10.0"};
        QTest::newRow("reference above") << "=A1*2" << QStringList{"2.0", "4.0", "8.0"};
        QTest::newRow("both ways") << "=A1+A3" << QStringList{"#ERR: ", "#ERR: ", "#ERR: "};
        QTest::newRow("two below") << "=A4*A3" << QStringList{"729.0", "81.0", "9.0"};
    }
    void evaluatedAfterTheBlockIsWritten()
    {
        QFETCH(QString, formula);
        QFETCH(QStringList, shown);
        CleverTableWidget table(nullptr, 6, 1);
        put(table, 0, 0, "1");
        put(table, 1, 0, "=1/0"); // old contents of the block must not leak into the values
        put(table, 2, 0, "7");
        put(table, 3, 0, "8");
        put(table, 4, 0, "9");
        put(table, 5, 0, "1");
        select(table, 1, 0, 3, 0);
        QVERIFY(runFill(table, [&](FormulaExpander *d) { retype(d->formula_edit, formula); }));
        cellAt(table, 4, 0)->setText("100"); // nothing is evaluated again afterwards
        for (int i = 0; i < 3; ++i)
            QVERIFY2(cellAt(table, 1 + i, 0)->text().startsWith(shown[i]),
                     qPrintable(cellAt(table, 1 + i, 0)->text() + " / " + shown[i]));
    }

    // One batch: one extent recompute and one announcement for the whole block.
    void oneAnnouncement()
    {
        CleverTableWidget table(nullptr, 50, 3);
        put(table, 0, 0, "=B1+1");
        put(table, 49, 2, "x");
        select(table, 0, 0, 49, 2);
        SignalLog log(&table);
        QVERIFY(runFill(table, {}));
        QCOMPARE(log.count("contents"), 1);
        QCOMPARE(cellAt(table, 49, 2)->rawText(), QStringLiteral("=D50+1"));
    }

    // Moved references grow (B1 becomes B10): a fill that would give a cell
    // a longer text than it holds is refused and changes nothing, also when
    // the formula was typed in the dialog.
    void fillBeyondTheCellLimit_data()
    {
        QTest::addColumn<QString>("base"); // A1 before ("": the formula below)
        QTest::addColumn<bool>("typed");   // the formula typed into the dialog, else A1's own
        QTest::addColumn<int>("bottom");   // the block is A1 down to this row
        QTest::addColumn<bool>("refused");

        QTest::newRow("moved to B10") << "" << false << 9 << true;
        QTest::newRow("typed, moved to B10") << "5" << true << 9 << true;
        QTest::newRow("moved to B9 only") << "" << false << 8 << false;
    }
    void fillBeyondTheCellLimit()
    {
        QFETCH(QString, base);
        QFETCH(bool, typed);
        QFETCH(int, bottom);
        QFETCH(bool, refused);
        // =B1+B1+...+B1, one unit short of what a cell holds.
        const int refs = int(sheetgrid::kMaxCellTextUnits) / 3;
        const QString formula = QStringLiteral("=") + QStringLiteral("B1+").repeated(refs - 1) + QStringLiteral("B1");
        QCOMPARE(formula.size(), sheetgrid::kMaxCellTextUnits - 1);
        if (base.isEmpty())
            base = formula;
        CleverTableWidget table(nullptr, 10, 2);
        put(table, 0, 0, base);
        select(table, 0, 0, bottom, 0);
        structtest::Boxes boxes;
        QVERIFY(runFill(table, [&](FormulaExpander *d) {
            if (typed)
                d->formula_edit->setText(formula);
            QVERIFY(d->ok_button->isEnabled());
        }));
        if (!refused) {
            QVERIFY(boxes.texts.isEmpty());
            QVERIFY(cellAt(table, bottom, 0)->rawText() == QString(formula).replace("B1", "B9"));
            return;
        }
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("单元格文本超出长度上限（32767 个字符），操作已取消")});
        QVERIFY(cellAt(table, 0, 0)->rawText() == base);
        for (int row = 1; row <= bottom; ++row) {
            const auto *cell = cellAt(table, row, 0);
            QVERIFY(cell == nullptr || cell->rawText().isEmpty());
        }
    }

    void wholeColumnAndAction()
    {
        CleverTableWidget table(nullptr, 5, 2);
        put(table, 0, 0, "=B1");
        table.disable_editing(); // the command does not look at the flag
        table.selectColumn(0);
        DialogDriver<FormulaExpander> driver([](FormulaExpander *d) { d->ok_button->click(); });
        table.expand_formula_action->trigger();
        QVERIFY(driver.ran);
        QCOMPARE(rawTexts(table, 0), QStringList({"=B1", "=B2", "=B3", "=B4", "=B5"}));
    }
};

QTEST_MAIN(TestTableFormulaFill)
#include "test_table_formula_fill.moc"
