// The table's column, format and formula commands on the main window's input
// table: each runs as one change, so the window rebuilds its column choosers
// once, and the choosers then follow what the command did.
#include "widget/widget.h"
#include "widget/widget_form.h"

#include "windowtestsupport.h"

#include "fitcore/numtext.h"
#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/formatdialog.h"
#include "sheetgrid/formulaexpander.h"
#include "tests/sheetgrid/commandfixture.h"

#include <QClipboard>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using commandtest::DialogDriver;
using windowtest::DebugLines;

// Each data row names one command; the slot builds a fresh shown window, fills the table, triggers
// that command's action and counts how often the table announces a change and how often the window
// rebuilds its choosers.
class TestWidgetTableCommands : public QObject
{
    Q_OBJECT

private slots:
    // Any name the slot does not match falls through to the bold action.
    void oneAnnouncementPerCommand_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *name : {"sort", "descending", "reverse", "paste", "float", "format", "fill", "align", "bold"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void oneAnnouncementPerCommand()
    {
        QFETCH(QString, command);
        windowtest::SeamRecorder seam;
        Widget w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        CleverTableWidget *table = w.ui->inputTable;
        // Column A gets sixty rows: a row r with r % 7 == 3 holds the text x, every other row
        // holds 60 - r. Row 0 holds 60, row 3 holds x and row 59 holds 1, so the column mixes text
        // with numbers in falling order.
        table->setRowCount(60);
        for (int r = 0; r < 60; ++r)
            commandtest::put(*table, r, 0,
                             r % 7 == 3 ? QStringLiteral("x")
                                        : QString::fromStdString(fitcore::numberText(std::int64_t{60 - r})));
        // B1 holds a formula on A1, so a formula cell is in the table while each command runs.
        commandtest::put(*table, 0, 1, "=A1*2");
        table->clearSelection();
        // The fill command works on column B and every other command on column A; either way all
        // sixty rows of that column are selected.
        table->setRangeSelected(QTableWidgetSelectionRange(0, command == "fill" ? 1 : 0, 59, command == "fill" ? 1 : 0),
                                true);
        // Three numbers on the clipboard for the paste command.
        QGuiApplication::clipboard()->setText("1 2 3");
        // The spy starts after the setup, so only the command's own announcements are counted.
        QSignalSpy announced(table, &CleverTableWidget::ContentsChangeSignal);
        DebugLines lines;
        // The format and fill commands open a dialog; each driver's callback presses that dialog's
        // OK button, so the command runs to its end with no user.
        DialogDriver<FormatDialog> format([](FormatDialog *d) { d->ok_btn->click(); });
        DialogDriver<FormulaExpander> fill([](FormulaExpander *d) { d->ok_button->click(); });
        if (command == "sort")
            table->ascending_col_action->trigger();
        else if (command == "descending")
            table->descending_col_action->trigger();
        else if (command == "reverse")
            table->reverse_col_action->trigger();
        else if (command == "paste")
            table->paste_col_action->trigger();
        else if (command == "float")
            table->float_col_action->trigger();
        else if (command == "format")
            table->digital_format_action->trigger();
        else if (command == "fill")
            table->expand_formula_action->trigger();
        else if (command == "align")
            table->align_center_action->trigger();
        else
            table->bold_action->trigger();
        // One announcement and one chooser rebuild line for the whole command, not one for each of
        // the sixty cells it touches.
        QCOMPARE(announced.count(), 1);
        QCOMPARE(lines.startingWith(QStringLiteral("input_max_content_pos: ")).size(), 1);
    }

    // Paste-replace into a column beyond the data: the choosers offer it at once.
    void choosersFollowPasteReplace()
    {
        windowtest::SeamRecorder seam;
        Widget w;
        CleverTableWidget *table = w.ui->inputTable;
        // One choice per data column; with the sample's two columns this is 2, so columns + 1 is
        // column D, past the empty column C.
        const int columns = w.ui->xDataBox->count();
        table->setColumnCount(columns + 2);
        table->clearSelection();
        // Only the top cell of that column is selected; rows 0 to 2 receive 4, 5 and 6, shown as
        // 4.0 to 6.0.
        table->setRangeSelected(QTableWidgetSelectionRange(0, columns + 1, 0, columns + 1), true);
        QGuiApplication::clipboard()->setText("4 5 6");
        table->paste_col();
        // No message box: the paste went through.
        QVERIFY(seam.messages.isEmpty());
        // Column D is now the last column that holds data, which gives columns + 2 choices in each
        // box; the empty column C is counted too.
        QCOMPARE(w.ui->xDataBox->count(), columns + 2);
        QCOMPARE(w.ui->yDataBox->count(), columns + 2);
        QCOMPARE(CleverTableWidgetItem::itemText(table->item(2, columns + 1)), QStringLiteral("6.0"));
    }
};

QTEST_MAIN(TestWidgetTableCommands)
#include "test_widget_tablecommands.moc"
