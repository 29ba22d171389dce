// The number format command and FormatDialog, driven through the dialog's
// real modal loop.

#include "commandfixture.h"
#include "tablefixture.h"

#include "sheetgrid/formatdialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using commandtest::cellAt;
using commandtest::DialogDriver;
using commandtest::put;

namespace {

// The ways a dialog can end: its three buttons, the Escape key, closing the window, and Return
// pressed in the decimals box.
enum class Ending { Ok, Clear, Cancel, Escape, Close, EnterInDecimals };

// Ends the open dialog the way asked, acting on the dialog's own widgets so the dialog's own
// handling decides what gets applied.
void end(FormatDialog *dialog, Ending ending)
{
    switch (ending) {
    case Ending::Ok:
        QTest::mouseClick(dialog->ok_btn, Qt::LeftButton);
        break;
    case Ending::Clear:
        QTest::mouseClick(dialog->clear_btn, Qt::LeftButton);
        break;
    case Ending::Cancel:
        QTest::mouseClick(dialog->cancel_btn, Qt::LeftButton);
        break;
    case Ending::Escape:
        QTest::keyClick(dialog, Qt::Key_Escape);
        break;
    case Ending::Close:
        dialog->close();
        break;
    case Ending::EnterInDecimals:
        // The spin box gets the focus first so that Return goes to it, which checks that Return
        // there applies like the default button.
        dialog->decimal_spin->setFocus();
        QTest::keyClick(dialog->decimal_spin, Qt::Key_Return);
        break;
    }
}

// Runs the command; the dialog gets `decimals` and `sci`, then ends as asked.
bool runFormat(CleverTableWidget &table, int decimals, bool sci, Ending ending)
{
    // The callback acts on the dialog while digital_format has it open: it fills both boxes and
    // then ends it.
    DialogDriver<FormatDialog> driver([&](FormatDialog *dialog) {
        dialog->decimal_spin->setValue(decimals);
        dialog->sci_checkbox->setChecked(sci);
        end(dialog, ending);
    });
    // digital_format returns only after the callback has ended the dialog.
    table.digital_format();
    // True only when the callback ran and the driver did not expire.
    return driver.ran && !driver.expired;
}

// Opens the dialog and reports what it shows, then cancels it.
struct Shown
{
    // -1 stays when no dialog reported a value.
    int decimals = -1;
    bool sci = false;
};
// Reads the decimals and the scientific box from the opened dialog, then rejects it so nothing is
// applied.
Shown shownBy(CleverTableWidget &table)
{
    Shown shown;
    DialogDriver<FormatDialog> driver([&](FormatDialog *dialog) {
        shown = {dialog->decimal_spin->value(), dialog->sci_checkbox->isChecked()};
        dialog->reject();
    });
    table.digital_format();
    return shown;
}

// Adds this range to the selection without dropping earlier ranges, which onlyTheFirstRange relies
// on.
void select(CleverTableWidget &table, int top, int left, int bottom, int right)
{
    table.setRangeSelected(QTableWidgetSelectionRange(top, left, bottom, right), true);
}

// A plain item standing in the table (as items the form puts there before
// the table's own replacement sees them).
QTableWidgetItem *putPlain(CleverTableWidget &table, int row, int col, const QString &text)
{
    // The blocker silences the table's signals until the function returns, so the plain item stays
    // a QTableWidgetItem.
    const QSignalBlocker quiet(&table);
    auto *plain = new QTableWidgetItem(text);
    table.setItem(row, col, plain);
    return plain;
}

} // namespace

class TestTableNumberFormat : public QObject
{
    Q_OBJECT

private slots:
    // Title, parent, size, label and button texts, default button and the decimals range 0 to 15
    // are compared against fixed values; the dialog is rejected so nothing changes.
    void dialogLayout()
    {
        CleverTableWidget table(nullptr, 2, 2);
        select(table, 0, 0, 0, 0);
        QString title;
        QStringList labels, buttons;
        QWidget *parent = nullptr;
        QPushButton *defaultButton = nullptr;
        int minimum = -1, maximum = -1;
        QSize size;
        DialogDriver<FormatDialog> driver([&](FormatDialog *dialog) {
            title = dialog->windowTitle();
            parent = dialog->parentWidget();
            size = dialog->size();
            for (const QLabel *label : dialog->findChildren<QLabel *>())
                labels << label->text();
            labels << dialog->sci_checkbox->text();
            // Texts are recorded in findChildren order, so the expected lists compare in that
            // order.
            for (const QPushButton *button : dialog->findChildren<QPushButton *>()) {
                buttons << button->text();
                if (button->isDefault())
                    defaultButton = const_cast<QPushButton *>(button);
            }
            minimum = dialog->decimal_spin->minimum();
            maximum = dialog->decimal_spin->maximum();
            QCOMPARE(defaultButton, dialog->ok_btn);
            dialog->reject();
        });
        table.digital_format();
        QVERIFY(driver.ran);
        QCOMPARE(title, QStringLiteral("设置数字格式"));
        QCOMPARE(parent, &table);
        QCOMPARE(size, QSize(300, 150));
        QCOMPARE(labels, QStringList({"小数点位数:", "使用科学计数法"}));
        QCOMPARE(buttons, QStringList({"清除格式", "确定", "取消"}));
        QCOMPARE(minimum, 0);
        QCOMPARE(maximum, 15);
    }

    // With a filled cell but no selection, digital_format must not open the dialog at all.
    void noSelectionOpensNothing()
    {
        CleverTableWidget table(nullptr, 2, 2);
        put(table, 0, 0, "1");
        DialogDriver<FormatDialog> driver([](FormatDialog *dialog) { dialog->reject(); });
        table.digital_format();
        QVERIFY(!driver.ran);
    }

    void initialValues_data()
    {
        QTest::addColumn<int>("corner"); // 0 empty, 1 plain item, 2 cell item, 3 formatted
        QTest::addColumn<int>("dec");
        QTest::addColumn<bool>("sci");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("checked");
        // Without a format on the corner cell the dialog offers 2 decimals and no scientific box;
        // a corner formatted with 0 decimals shows 0, not the default 2.
        QTest::newRow("empty cell") << 0 << 0 << false << 2 << false;
        QTest::newRow("plain item") << 1 << 0 << false << 2 << false;
        QTest::newRow("cell item without format") << 2 << 0 << false << 2 << false;
        QTest::newRow("3 decimals, scientific") << 3 << 3 << true << 3 << true;
        QTest::newRow("0 decimals is not none") << 3 << 0 << false << 0 << false;
    }
    void initialValues()
    {
        QFETCH(int, corner);
        QFETCH(int, dec);
        QFETCH(bool, sci);
        QFETCH(int, decimals);
        QFETCH(bool, checked);
        CleverTableWidget table(nullptr, 3, 3);
        if (corner == 1)
            putPlain(table, 1, 1, "2.5");
        if (corner >= 2)
            put(table, 1, 1, "2.5");
        if (corner == 3)
            cellAt(table, 1, 1)->setFormat(dec, sci);
        // Cell (2, 2), formatted with 9 decimals and scientific, lies inside the selection, yet
        // the dialog must show only the top-left cell (1, 1).
        put(table, 2, 2, "7")->setFormat(9, true); // not the corner
        select(table, 1, 1, 2, 2);
        const Shown shown = shownBy(table);
        QCOMPARE(shown.decimals, decimals);
        QCOMPARE(shown.sci, checked);
    }

    // The cell holds 3.14159 shown at 1 decimal as 3.1; with 4 decimals and scientific, Ok and
    // Return show 3.1416e+00, Clear shows the raw text, and the other endings leave 3.1 and log no
    // format line.
    void endings_data()
    {
        QTest::addColumn<int>("ending");
        QTest::addColumn<QString>("shown");   // display of the cell holding 3.14159
        QTest::addColumn<QString>("debug");   // the dialog's debug line, "" for none
        QTest::newRow("ok") << int(Ending::Ok) << "3.1416e+00" << "set format: decimals = 4, use_sci = True";
        QTest::newRow("enter in the decimals box applies")
            << int(Ending::EnterInDecimals) << "3.1416e+00" << "set format: decimals = 4, use_sci = True";
        QTest::newRow("clear") << int(Ending::Clear) << "3.14159" << "clear format";
        QTest::newRow("cancel") << int(Ending::Cancel) << "3.1" << "";
        QTest::newRow("escape") << int(Ending::Escape) << "3.1" << "";
        QTest::newRow("close button") << int(Ending::Close) << "3.1" << "";
    }
    void endings()
    {
        QFETCH(int, ending);
        QFETCH(QString, shown);
        QFETCH(QString, debug);
        CleverTableWidget table(nullptr, 3, 2);
        CleverTableWidgetItem *cell = put(table, 0, 0, "3.14159");
        cell->setFormat(1);
        select(table, 0, 0, 2, 1);
        SignalLog log(&table);
        DebugCapture capture;
        // Every row fills the boxes with 4 decimals and scientific, so only the ending decides the
        // outcome.
        QVERIFY(runFormat(table, 4, true, Ending(ending)));
        QCOMPARE(cell->displayText(), shown);
        QCOMPARE(cell->text(), QStringLiteral("3.14159"));
        QCOMPARE(cell->rawText(), QStringLiteral("3.14159"));
        // Only debug lines containing "format" are compared, so other debug output does not
        // matter.
        const QStringList lines = capture.lines.filter(QRegularExpression("format"));
        QCOMPARE(lines, debug.isEmpty() ? QStringList() : QStringList{debug});
        // Empty cells of the range got no item.
        QVERIFY(table.item(1, 0) == nullptr);
        QVERIFY(table.item(2, 1) == nullptr);
        // The contents entry appears once when a format is applied or cleared, and not at all when
        // the dialog is dismissed.
        QCOMPARE(log.count("contents"), Ending(ending) == Ending::Ok || Ending(ending) == Ending::Clear
                                                || Ending(ending) == Ending::EnterInDecimals
                                            ? 1
                                            : 0);
    }

    // Clearing ignores the boxes; it shows raw texts again and evaluates formulas anew.
    void clearEvaluatesFormulas()
    {
        CleverTableWidget table(nullptr, 2, 2);
        put(table, 0, 0, "3");
        CleverTableWidgetItem *formula = put(table, 0, 1, "=A1*2");
        formula->setFormat(2);
        QCOMPARE(formula->displayText(), QStringLiteral("6.00"));
        // A1 becomes 5, but the formula keeps showing its stored value 6 until something evaluates
        // it again.
        cellAt(table, 0, 0)->setText("5"); // the formula does not follow by itself
        select(table, 0, 1, 1, 1);
        QVERIFY(runFormat(table, 3, false, Ending::Ok)); // formats the value it holds
        QCOMPARE(formula->displayText(), QStringLiteral("6.000"));
        QVERIFY(runFormat(table, 7, true, Ending::Clear));
        // Clearing evaluates anew, so 5 times 2 shows 10.0, and the format, its decimals and its
        // scientific flag are all gone.
        QCOMPARE(formula->displayText(), QStringLiteral("10.0"));
        QVERIFY(!formula->format());
        QVERIFY(!formula->dec().has_value());
        QVERIFY(!formula->sci());
    }

    // Of two selected ranges only the first, rows and columns 1 to 2, gets 3 decimals; the second
    // keeps showing 1.5 with no format.
    void onlyTheFirstRange()
    {
        CleverTableWidget table(nullptr, 7, 7);
        for (int r : {1, 2, 4, 5})
            for (int c : {1, 2, 4, 5})
                put(table, r, c, "1.5");
        cellAt(table, 1, 1)->setFormat(1);
        select(table, 1, 1, 2, 2);
        select(table, 4, 4, 5, 5);
        QCOMPARE(table.selectedRanges().size(), 2);
        QVERIFY(runFormat(table, 3, false, Ending::Ok));
        for (int r : {1, 2})
            for (int c : {1, 2})
                QCOMPARE(cellAt(table, r, c)->displayText(), QStringLiteral("1.500"));
        for (int r : {4, 5})
            for (int c : {4, 5}) {
                QCOMPARE(cellAt(table, r, c)->displayText(), QStringLiteral("1.5"));
                QVERIFY(!cellAt(table, r, c)->format());
            }
    }

    // A text that is no number keeps its display, but the format waits on the item.
    void formatWaitsOnText()
    {
        CleverTableWidget table(nullptr, 1, 1);
        CleverTableWidgetItem *cell = put(table, 0, 0, "abc");
        select(table, 0, 0, 0, 0);
        // "abc" is no number, so it still shows abc, yet the item keeps the format; once its text
        // becomes 2 it shows 2.00.
        QVERIFY(runFormat(table, 2, false, Ending::Ok));
        QCOMPARE(cell->displayText(), QStringLiteral("abc"));
        QVERIFY(cell->format());
        cell->setText("2");
        QCOMPARE(cell->displayText(), QStringLiteral("2.00"));
    }

    void plainItems_data()
    {
        QTest::addColumn<int>("ending");
        QTest::addColumn<bool>("converted");
        QTest::newRow("ok converts") << int(Ending::Ok) << true;
        QTest::newRow("cancel leaves it plain") << int(Ending::Cancel) << false;
    }
    void plainItems()
    {
        QFETCH(int, ending);
        QFETCH(bool, converted);
        CleverTableWidget table(nullptr, 1, 2);
        // Only (0, 1) holds a plain item; (0, 0) in the same range stays empty and must get no
        // item.
        QTableWidgetItem *plain = putPlain(table, 0, 1, "0.125");
        select(table, 0, 0, 0, 1);
        QVERIFY(runFormat(table, 2, false, Ending(ending)));
        // Ok must replace the plain item with a cell item of the same raw text, showing 0.125 as
        // 0.12 at two decimals, while Cancel must leave the very same plain item.
        CleverTableWidgetItem *cell = cellAt(table, 0, 1);
        QCOMPARE(cell != nullptr, converted);
        if (converted) {
            QCOMPARE(cell->rawText(), QStringLiteral("0.125"));
            QCOMPARE(cell->displayText(), QStringLiteral("0.12"));
        } else {
            QCOMPARE(table.item(0, 1), plain);
        }
        QVERIFY(table.item(0, 0) == nullptr);
    }

    void actionRunsTheCommand()
    {
        CleverTableWidget table(nullptr, 1, 1);
        CleverTableWidgetItem *cell = put(table, 0, 0, "2");
        select(table, 0, 0, 0, 0);
        table.disable_editing(); // the command itself does not look at the flag
        DialogDriver<FormatDialog> driver([](FormatDialog *dialog) {
            dialog->decimal_spin->setValue(1);
            dialog->ok_btn->click();
        });
        // Triggering the action must run the same command as digital_format, so the 1 decimal set
        // in the dialog shows 2 as 2.0.
        table.digital_format_action->trigger();
        QVERIFY(driver.ran);
        QCOMPARE(cell->displayText(), QStringLiteral("2.0"));
    }
};

// QTEST_MAIN builds the application object and runs every private slot of the class as a test.
QTEST_MAIN(TestTableNumberFormat)
#include "test_table_number_format.moc"
