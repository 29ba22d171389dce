// The main window: construction, the cell input line, the data columns and
// lists, the model chooser, the file buttons and the window's table helpers.
#include "widget/widget.h"
#include "widget/widget_form.h"
#include "widget/widget_logic.h"

#include "windowfixture.h"

#include "sheetgrid/clevertablewidget.h"
#include "sheetgriditem/clevertablewidgetitem.h"

#include "fitcore/linearfit.h"
#include "../showactive.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QValueAxis>

#include <memory>

using windowtest::DebugLines;
using windowtest::SeamRecorder;
using Doubles = std::vector<double>;

namespace {

// Columns A and B of the sample data the window puts in its table when it is built; the data list
// checks compare against these.
const Doubles kSampleX{2.0, 4.0, 6.0, 8.0, 10.0};
const Doubles kSampleY{0.1, 0.3, 0.6, 1.1, 1.7};

// The cell's display text as the item class gives it, such as 6.0 for a number or a formula's
// value.
QString cellText(const CleverTableWidget *table, int row, int col)
{
    return CleverTableWidgetItem::itemText(table->item(row, col));
}

// The text as typed, formulas included; an empty cell and a cell of another item type both give an
// empty string, so this cannot tell a missing item from an empty one.
QString rawText(const CleverTableWidget *table, int row, int col)
{
    const auto *item = dynamic_cast<const CleverTableWidgetItem *>(table->item(row, col));
    return item != nullptr ? item->rawText() : QString();
}

// Clearing first leaves setCurrentCell with exactly one selected cell, so the window links that
// cell and not the first cell of an older range.
void selectCell(CleverTableWidget *table, int row, int col)
{
    table->clearSelection();
    table->setCurrentCell(row, col);
}

// Clicks the cell as a user does; true once the input line has the keyboard.
bool clickCell(Widget &w, int row, int col)
{
    // The click lands at the centre of the cell's visual rectangle in the viewport; the wait
    // covers the window handing the focus to the input line after the selection changes.
    CleverTableWidget *table = w.ui->inputTable;
    const QRect rect = table->visualRect(table->model()->index(row, col));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    return QTest::qWaitFor([&w] { return QApplication::focusWidget() == w.ui->inputEdit; });
}

// The chooser's texts in order, so a whole list can be compared in one step.
QStringList comboItems(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

} // namespace

// Each test gets a new window on the sample data from init, closed again by cleanup. The seam
// records every message box and file request and answers file and text questions from its queues,
// so no dialog ever waits for a user.
class TestWidgetWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void constructorState();
    void constructorDebugLines();
    void buttonRunsItsSlotOnce();

    void selectingACellLinksIt();
    void selectingAFormulaShowsItsRawTextAndEvaluates();
    void selectingAnEmptyCellCreatesNothingUntilTyping();
    void clearingTheSelectionUnlinks();
    void firstRangeGivesTheLink();
    void formattedCellShowsItsRawText();
    void richLookingTextStaysPlain();
    void emptyingTheLineEmptiesTheCell();
    void blankTextsOnAnExistingCell();
    void linkSurvivesDeletedItems();
    void writeOutsideTheTableIsDropped();
    void typingReplacesTheClickedCell();
    void editingKeysInsideTheShownText_data();
    void editingKeysInsideTheShownText();
    void clickInsideTheShownTextEdits();

    void keys_data();
    void keys();
    void altReturnInsertsALineBreak();
    void expandAndCollapse();

    void relayWritesAfterTheTimer();
    void secondRelayReplacesTheFirst();
    void relayGoesToTheEditedCell();
    void inPlaceEditThroughTheTable();

    void choosersFollowTheExtent();
    void choosersFallBackAndListsFollow();
    void blankTableGivesOneChoice();
    void listsChangeOnlyOnChoiceOrRefresh();
    void refreshRebuildsTheChoosers_data();
    void refreshRebuildsTheChoosers();
    void listsArePairedByRow();
    void choosersKeepTheirItemsUntilTheColumnsChange();

    void modelChooser_data();
    void modelChooser();
    void modelChooserKeepsTheInterceptTick();

    void loadCancelled();
    void loadDispatch_data();
    void loadDispatch();
    void saveDispatch_data();
    void saveDispatch();

    void selectedRowsAndColumns();
    void renumberRows();
    void trailingBlankRowsGo();

    void destroyWithAttachedAxes();
    void destroyWithPendingRelay();

private:
    std::unique_ptr<SeamRecorder> seam;
    std::unique_ptr<Widget> w;
    // Read anew on every call, because some tests destroy the window and build another.
    CleverTableWidget *table() const { return w->ui->inputTable; }
};

// Every test starts from the same sample table, so edits made in one test never reach the next.
void TestWidgetWindow::init()
{
    windowtest::openWindow(seam, w);
}

void TestWidgetWindow::cleanup()
{
    windowtest::closeWindow(seam, w);
}

// ---- Construction -------------------------------------------------------------

void TestWidgetWindow::constructorState()
{
    // Right after construction, before any test step, so this is the window's start-up state.
    Ui::Widget *ui = w->ui.get();
    QCOMPARE(w->windowTitle(), QStringLiteral("拟合函数曲线"));
    QCOMPARE(w->xList, kSampleX);
    QCOMPARE(w->yList, kSampleY);

    // Polynomial is the first model: its label is shown and the custom formula field is hidden.
    // The degree spin and the intercept tick are enabled, but the intercept value stays off while
    // the tick is unset.
    QVERIFY(!ui->funcLabel->isHidden());
    QVERIFY(ui->funcInput->isHidden());
    QVERIFY(!ui->interceptIn->isEnabled());
    QVERIFY(!ui->refineSP->isEnabled());
    QVERIFY(ui->numberSpin->isEnabled());
    QVERIFY(ui->interceptCheck->isEnabled());

    // No cell is linked yet, so the line is read-only, the label is empty and link_item gives
    // null.
    QVERIFY(ui->inputEdit->isReadOnly());
    QCOMPARE(ui->inputLabel->text(), QString());
    QVERIFY(!w->link_row && !w->link_col);
    QCOMPARE(w->link_item(), nullptr);

    QVERIFY(w->chart != nullptr && w->chartView != nullptr);
    QCOMPARE(w->chartView->chart(), w->chart);
    // Size, minimum and maximum are all 720 by 385 and both size policies are Fixed, so no layout
    // can stretch or shrink the chart view.
    QCOMPARE(w->chartView->size(), QSize(720, 385));
    QCOMPARE(w->chartView->minimumSize(), QSize(720, 385));
    QCOMPARE(w->chartView->maximumSize(), QSize(720, 385));
    QCOMPARE(w->chartView->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(w->chartView->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QVERIFY(w->chartView->renderHints().testFlag(QPainter::Antialiasing));
    QCOMPARE(w->chartView->parentWidget(), ui->scontents);
    QVERIFY(w->xAxis && w->yAxis);

    // The result table is closed to editing twice over, by its own flag and by Qt's edit triggers.
    QVERIFY(!ui->outputTable->is_editable());
    QCOMPARE(ui->outputTable->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(table()->is_infinite());
    QCOMPARE(table()->minimumHeight(), 200);
    QCOMPARE(ui->outputTable->minimumHeight(), 200);

    // Two data columns give two choices, each made of the column number and the header letter; X
    // starts on the first and Y on the second.
    QCOMPARE(comboItems(ui->xDataBox), (QStringList{"第1列 : A", "第2列 : B"}));
    QCOMPARE(comboItems(ui->yDataBox), comboItems(ui->xDataBox));
    QCOMPARE(ui->xDataBox->currentIndex(), 0);
    QCOMPARE(ui->yDataBox->currentIndex(), 1);
    QCOMPARE(ui->comboBox->currentIndex(), 0);
    QCOMPARE(ui->funcLabel->text(),
             QStringLiteral("y = a<sub>0</sub> + a<sub>1</sub>x + a<sub>2</sub>x<sup>2</sup> + ... + "
                            "a<sub>n</sub>x<sup>n</sup>"));

    // Names, colours, pen widths and styles of the two series; the Temp colours start equal to the
    // live ones.
    QCOMPARE(w->dataName, QStringLiteral("Data Series"));
    QCOMPARE(w->curveName, QStringLiteral("Fitted Curve"));
    QCOMPARE(w->dataColor, QColor(Qt::red));
    QCOMPARE(w->curveColor, QColor(Qt::black));
    QCOMPARE(w->dataColorTemp, QColor(Qt::red));
    QCOMPARE(w->curveColorTemp, QColor(Qt::black));
    QCOMPARE(w->dataSize, 2);
    QCOMPARE(w->curveSize, 2);
    QCOMPARE(w->dataPenStyle, Qt::SolidLine);
    QCOMPARE(w->curvePenSytle, Qt::DashLine);
    // No custom function yet, and every guarded pointer, the relay timer's included, starts null.
    QVERIFY(!w->fit_nonl_func.has_value());
    QVERIFY(w->dataColorPreview.isNull() && w->curveColorPreview.isNull() && w->copyPlotDialog.isNull());
    QVERIFY(w->_delay_timer.isNull());

    // The start-up plot, fit and curve: the sample data fitted with a
    // polynomial of degree 2 and drawn with their curve on the plot tab.
    QCOMPARE(ui->tabWidget->currentIndex(), 1);
    // Construction also fits the sample and draws it, so the plot and the fit exist before any
    // click.
    QCOMPARE(w->plotTitle, QStringLiteral("Flow-PressureDrop"));
    // fit_class is a variant; after construction it holds the linear-fit alternative with degree
    // 2, hence three parameters.
    const auto *fit = std::get_if<std::shared_ptr<fitcore::LinearFit>>(&w->fit_class);
    QVERIFY(fit != nullptr && *fit != nullptr);
    QCOMPARE((*fit)->degree, 2);
    QCOMPARE((*fit)->params.size(), std::size_t(3));
    // Two series: the data points and the fitted curve.
    QCOMPARE(w->chart->series().size(), 2);
    QVERIFY(seam->messages.isEmpty());
}

void TestWidgetWindow::constructorDebugLines()
{
    // The window from init is dropped, so the log below records a whole construction from its
    // first line.
    w.reset();
    DebugLines log;
    w = std::make_unique<Widget>();
    // The refresh asks for the extent (nested call and outer call).
    QVERIFY(log.count("input_max_content_pos: 4, 1") >= 2);
    // 4, 1 is B5 counted from zero, the last cell of the sample; each data list is logged once.
    QCOMPARE(log.count("X data: [2.0, 4.0, 6.0, 8.0, 10.0]"), 1);
    QCOMPARE(log.count("Y data: [0.1, 0.3, 0.6, 1.1, 1.7]"), 1);
    QCOMPARE(log.count("Function: polynomial"), 1);
    // The lists are read before the model is reported.
    QVERIFY(log.lines.indexOf("X data: [2.0, 4.0, 6.0, 8.0, 10.0]")
            < log.lines.indexOf("Function: polynomial"));
}

void TestWidgetWindow::buttonRunsItsSlotOnce()
{
    DebugLines log;
    // One X line and one Y line per click; a slot connected twice would log two of each.
    QTest::mouseClick(w->ui->refreshBtn, Qt::LeftButton);
    QCOMPARE(log.startingWith("X data: ").size(), 1);
    QCOMPARE(log.startingWith("Y data: ").size(), 1);
}

// ---- Cell input line ------------------------------------------------------------

void TestWidgetWindow::selectingACellLinksIt()
{
    // Shown and active, so the focus can move to the input line.
    QVERIFY(testdisplay::showActive(w.get()));
    DebugLines log;
    selectCell(table(), 2, 1);
    // Row 2, column 1 is B3 in the label; the log counts from 1 as well, Row: 3, Column: 2.
    QCOMPARE(w->link_row, std::optional<int>(2));
    QCOMPARE(w->link_col, std::optional<int>(1));
    QCOMPARE(w->link_item(), table()->item(2, 1));
    QCOMPARE(w->ui->inputLabel->text(), QStringLiteral("B3 : "));
    QCOMPARE(w->ui->inputEdit->toPlainText(), QStringLiteral("0.6"));
    QVERIFY(!w->ui->inputEdit->isReadOnly());
    QTRY_VERIFY(w->ui->inputEdit->hasFocus());
    QVERIFY(log.contains("Item selected: B3, Row: 3, Column: 2"));
    QVERIFY(log.contains("Item type: CleverTableWidgetItem"));
    // The write-back of the shown text.
    QVERIFY(log.contains("Item text changed: Row: 3, Column: 2, Text: 0.6"));
    // Writing the shown text back leaves the cell's value as it was.
    QCOMPARE(cellText(table(), 2, 1), QStringLiteral("0.6"));
}

void TestWidgetWindow::selectingAFormulaShowsItsRawTextAndEvaluates()
{
    table()->setItem(0, 2, new CleverTableWidgetItem("=A1+B1"));
    selectCell(table(), 0, 2);
    QCOMPARE(w->ui->inputEdit->toPlainText(), QStringLiteral("=A1+B1"));
    // =A1+B1 on row 0 of the sample is 2 + 0.1 = 2.1.
    QCOMPARE(cellText(table(), 0, 2).toDouble(), 2.1);

    // A1 changes without the formula being told; selecting it again evaluates it.
    static_cast<CleverTableWidgetItem *>(table()->item(0, 0))->setText("5");
    // Selecting another cell first makes the next selection of C1 a real change; it evaluates
    // again, 5 + 0.1 = 5.1, and keeps the raw formula.
    selectCell(table(), 1, 1);
    selectCell(table(), 0, 2);
    QCOMPARE(cellText(table(), 0, 2).toDouble(), 5.1);
    QCOMPARE(rawText(table(), 0, 2), QStringLiteral("=A1+B1"));
}

void TestWidgetWindow::selectingAnEmptyCellCreatesNothingUntilTyping()
{
    DebugLines log;
    selectCell(table(), 6, 3);
    // Selecting the empty D7 creates no item, yet the line is editable, ready for a first key.
    QCOMPARE(table()->item(6, 3), nullptr);
    QCOMPARE(w->ui->inputEdit->toPlainText(), QString());
    QVERIFY(!w->ui->inputEdit->isReadOnly());
    QCOMPARE(w->ui->inputLabel->text(), QStringLiteral("D7 : "));
    QVERIFY(log.contains("Item type: None"));

    log.clear();
    QSignalSpy extent(table(), &CleverTableWidget::ContentsChangeSignal);
    // The first key creates the item; the last extent signal carries row 6, column 3, the new last
    // cell, and the choosers grow to four columns, A to D.
    QTest::keyClicks(w->ui->inputEdit, "5");
    auto *item = dynamic_cast<CleverTableWidgetItem *>(table()->item(6, 3));
    QVERIFY(item != nullptr);
    QCOMPARE(item->rawText(), QStringLiteral("5"));
    QVERIFY(log.contains("Item created new: Row: 7, Column: 4, Text: 5"));
    QVERIFY(!extent.isEmpty());
    QCOMPARE(extent.last().at(0).toInt(), 6);
    QCOMPARE(extent.last().at(1).toInt(), 3);
    // The choosers followed the new extent.
    QCOMPARE(w->ui->xDataBox->count(), 4);
}

void TestWidgetWindow::clearingTheSelectionUnlinks()
{
    selectCell(table(), 1, 0);
    QVERIFY(w->link_row.has_value());
    // The refresh ends with no selection (see refreshRebuildsTheChoosers); the link, label and
    // text go with it, while the cell keeps its value.
    QTest::mouseClick(w->ui->refreshBtn, Qt::LeftButton);
    QCOMPARE(w->ui->inputLabel->text(), QString());
    QCOMPARE(w->ui->inputEdit->toPlainText(), QString());
    QVERIFY(w->ui->inputEdit->isReadOnly());
    QVERIFY(!w->link_row && !w->link_col);
    QCOMPARE(cellText(table(), 1, 0), QStringLiteral("4"));
}

void TestWidgetWindow::firstRangeGivesTheLink()
{
    table()->clearSelection();
    // B4:B5 is added first, then A1:A2; the link takes the top-left cell of whichever range
    // selectedRanges lists first.
    table()->setRangeSelected(QTableWidgetSelectionRange(3, 1, 4, 1), true);
    table()->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 0), true);
    const auto first = table()->selectedRanges().first();
    QCOMPARE(w->link_row, std::optional<int>(first.topRow()));
    QCOMPARE(w->link_col, std::optional<int>(first.leftColumn()));

    // A whole column chosen by its header links its first row.
    table()->clearSelection();
    // With the whole of B selected the link is B1, which shows 0.1.
    table()->selectColumn(1);
    QCOMPARE(w->link_row, std::optional<int>(0));
    QCOMPARE(w->link_col, std::optional<int>(1));
    QCOMPARE(w->ui->inputEdit->toPlainText(), QStringLiteral("0.1"));
}

void TestWidgetWindow::formattedCellShowsItsRawText()
{
    auto *cell = new CleverTableWidgetItem("3.14159");
    table()->setItem(0, 4, cell);
    // Format 2 makes the cell show 3.14; the line still shows the typed 3.14159.
    cell->setFormat(2);
    selectCell(table(), 0, 4);
    QCOMPARE(w->ui->inputEdit->toPlainText(), QStringLiteral("3.14159"));
    // The write-back keeps the number format on the display.
    QCOMPARE(table()->item(0, 4), cell);
    QCOMPARE(cell->rawText(), QStringLiteral("3.14159"));
    QCOMPARE(cell->displayText(), QStringLiteral("3.14"));
}

void TestWidgetWindow::richLookingTextStaysPlain()
{
    // Text that looks like markup stays as typed, character for character, in both the line and
    // the cell.
    table()->setItem(0, 3, new CleverTableWidgetItem("<b>1</b>"));
    selectCell(table(), 0, 3);
    QCOMPARE(w->ui->inputEdit->toPlainText(), QStringLiteral("<b>1</b>"));
    QCOMPARE(rawText(table(), 0, 3), QStringLiteral("<b>1</b>"));

    // A relayed in-place edit is plain too.
    auto *item = static_cast<CleverTableWidgetItem *>(table()->item(0, 3));
    // onCellTextFinished queues the relay on _delay_timer; nothing is written until the timeout
    // has fired.
    w->onCellTextFinished(item, "<i>2</i>");
    QSignalSpy timeout(w->_delay_timer.data(), &QTimer::timeout);
    QVERIFY(timeout.wait());
    QCOMPARE(w->ui->inputEdit->toPlainText(), QStringLiteral("<i>2</i>"));
    QCOMPARE(rawText(table(), 0, 3), QStringLiteral("<i>2</i>"));
}

void TestWidgetWindow::emptyingTheLineEmptiesTheCell()
{
    // H8 starts empty; each key writes through, so two backspaces take 25 to 2 and then to
    // nothing.
    selectCell(table(), 7, 2);
    QTest::keyClicks(w->ui->inputEdit, "25");
    QCOMPARE(rawText(table(), 7, 2), QStringLiteral("25"));
    QTest::keyClick(w->ui->inputEdit, Qt::Key_Backspace);
    QCOMPARE(rawText(table(), 7, 2), QStringLiteral("2"));
    QTest::keyClick(w->ui->inputEdit, Qt::Key_Backspace);
    QCOMPARE(rawText(table(), 7, 2), QString());
    QCOMPARE(cellText(table(), 7, 2), QString());
    // Escape does not bring back the earlier text.
    QTest::keyClick(w->ui->inputEdit, Qt::Key_Escape);
    QCOMPARE(rawText(table(), 7, 2), QString());

    // The emptied cell no longer counts for the data lists.
    selectCell(table(), 0, 1);
    // Emptying B1 while its row still has 2.0 in A.
    w->ui->inputEdit->selectAll();
    QTest::keyClick(w->ui->inputEdit, Qt::Key_Backspace);
    QCOMPARE(cellText(table(), 0, 1), QString());
    // Editing alone does not reread the lists, so the chooser slot is called. The lists pair rows,
    // so the blank B1 drops row 0 from both: X loses 2.0 as Y loses 0.1.
    w->onYDataBoxChanged();
    QCOMPARE(w->yList, (Doubles{0.3, 0.6, 1.1, 1.7}));
    QCOMPARE(w->xList, (Doubles{4.0, 6.0, 8.0, 10.0}));
}

void TestWidgetWindow::blankTextsOnAnExistingCell()
{
    selectCell(table(), 1, 1);
    // On an existing item, whitespace-only text is written as it is: two spaces, a newline and a
    // single space each arrive unchanged.
    w->ui->inputEdit->setPlainText("  ");
    QCOMPARE(rawText(table(), 1, 1), QStringLiteral("  "));
    w->ui->inputEdit->setPlainText("\n");
    QCOMPARE(rawText(table(), 1, 1), QStringLiteral("\n"));
    w->ui->inputEdit->setPlainText(" ");
    QCOMPARE(rawText(table(), 1, 1), QStringLiteral(" "));

    // On an empty cell neither blank text creates an item.
    selectCell(table(), 9, 1);
    // B10 has no item; a single space does not create one.
    w->ui->inputEdit->setPlainText(" ");
    QCOMPARE(table()->item(9, 1), nullptr);
}

void TestWidgetWindow::linkSurvivesDeletedItems()
{
    selectCell(table(), 0, 0);
    delete table()->takeItem(0, 0); // the linked cell's item is gone, the cell stays linked
    QVERIFY(w->link_row.has_value());
    QCOMPARE(w->link_item(), nullptr);
    // Writing to a linked cell whose item is gone creates a new item holding 7.
    w->ui->inputEdit->setPlainText("7");
    auto *item = dynamic_cast<CleverTableWidgetItem *>(table()->item(0, 0));
    QVERIFY(item != nullptr);
    QCOMPARE(item->rawText(), QStringLiteral("7"));

    // A replaced item is written through the item the cell holds now.
    table()->setItem(0, 0, new CleverTableWidgetItem("old"));
    // The replacement item holding old is overwritten with 8, so each write finds the item at the
    // linked position.
    w->ui->inputEdit->setPlainText("8");
    QCOMPARE(rawText(table(), 0, 0), QStringLiteral("8"));
}

void TestWidgetWindow::writeOutsideTheTableIsDropped()
{
    selectCell(table(), 1, 1);
    // link_row is pointed five rows past the end; writing 9 adds no column and leaves B2, the cell
    // selected before, at 0.3.
    w->link_row = table()->rowCount() + 5;
    const int columns = table()->columnCount();
    w->ui->inputEdit->setPlainText("9");
    QCOMPARE(table()->columnCount(), columns);
    QCOMPARE(cellText(table(), 1, 1), QStringLiteral("0.3"));
}

// The user's own way in: a click on the cell, then keys to whatever has the focus.
void TestWidgetWindow::typingReplacesTheClickedCell()
{
    // Real clicks and focus need the window shown and active.
    QVERIFY(testdisplay::showActive(w.get()));

    // After a click on B2 its text is shown selected, so the first key replaces 0.3 with 9.
    QVERIFY(clickCell(*w, 1, 1));
    QCOMPARE(w->ui->inputLabel->text(), QStringLiteral("B2 : "));
    QCOMPARE(w->ui->inputEdit->textCursor().selectedText(), QStringLiteral("0.3"));
    QTest::keyClicks(QApplication::focusWidget(), "9");
    QCOMPARE(rawText(table(), 1, 1), QStringLiteral("9"));

    // Clicking away and back selects 9 again; End drops the selection and puts the cursor after
    // it, so 5 is appended to give 95.
    QVERIFY(clickCell(*w, 0, 0));
    QVERIFY(clickCell(*w, 1, 1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClicks(QApplication::focusWidget(), "5");
    QCOMPARE(rawText(table(), 1, 1), QStringLiteral("95"));

    // Select all links A1; the next keystroke replaces its 2.
    QTest::keyClick(table(), Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A is sent to the table and links A1; only A1 takes the 7, and A2 keeps 4.
    QCOMPARE(w->ui->inputLabel->text(), QStringLiteral("A1 : "));
    QTRY_COMPARE(QApplication::focusWidget(), w->ui->inputEdit);
    QTest::keyClicks(QApplication::focusWidget(), "7");
    QCOMPARE(rawText(table(), 0, 0), QStringLiteral("7"));
    QCOMPARE(rawText(table(), 1, 0), QStringLiteral("4"));
}

// Each row gives the cell's text, a key pressed before typing (0 for none), the typed text and the
// raw text expected afterwards. The text starts fully selected, so in these rows Right and End
// leave the cursor after it, Left and Home before it, and Backspace deletes it.
void TestWidgetWindow::editingKeysInsideTheShownText_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("key"); // 0: none
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("typing replaces") << "0.3" << 0 << "9" << "9";
    QTest::newRow("End appends") << "0.3" << int(Qt::Key_End) << "5" << "0.35";
    QTest::newRow("Home prepends") << "0.3" << int(Qt::Key_Home) << "5" << "50.3";
    QTest::newRow("Right goes to the end") << "0.3" << int(Qt::Key_Right) << "5" << "0.35";
    QTest::newRow("Left goes to the start") << "0.3" << int(Qt::Key_Left) << "5" << "50.3";
    QTest::newRow("Backspace empties") << "0.3" << int(Qt::Key_Backspace) << "" << "";
    QTest::newRow("formula replaced") << "=A1+B1" << 0 << "7" << "7";
    QTest::newRow("formula extended") << "=A1+B1" << int(Qt::Key_End) << "*2" << "=A1+B1*2";
    // Both lines are selected as a whole, so typing 3 replaces them.
    QTest::newRow("two lines replaced") << "1\n2" << 0 << "3" << "3";
}

void TestWidgetWindow::editingKeysInsideTheShownText()
{
    QFETCH(QString, cell);
    QFETCH(int, key);
    QFETCH(QString, typed);
    // D5 is outside the sample, so each row starts from an item the test makes.
    table()->setItem(4, 3, new CleverTableWidgetItem(cell));
    selectCell(table(), 4, 3);

    // Shown whole and selected; nothing is written until a key changes it.
    QCOMPARE(w->ui->inputEdit->toPlainText(), cell);
    QTextCursor cursor = w->ui->inputEdit->textCursor();
    QCOMPARE(cursor.selectionStart(), 0);
    QCOMPARE(cursor.selectionEnd(), int(cell.size()));
    QCOMPARE(rawText(table(), 4, 3), cell);

    if (key != 0)
        QTest::keyClick(w->ui->inputEdit, Qt::Key(key));
    QTest::keyClicks(w->ui->inputEdit, typed);
    // QTEST reads expected from the current row; the cell and the line must agree.
    QTEST(rawText(table(), 4, 3), "expected");
    QTEST(w->ui->inputEdit->toPlainText(), "expected");
}

void TestWidgetWindow::clickInsideTheShownTextEdits()
{
    QVERIFY(testdisplay::showActive(w.get()));
    selectCell(table(), 1, 1);
    QTextEdit *edit = w->ui->inputEdit;
    QVERIFY(edit->textCursor().hasSelection());
    QTextCursor end(edit->document());
    end.movePosition(QTextCursor::End);
    // A click 4 pixels right of the end cursor's rectangle drops the selection and leaves the
    // cursor at the end, so 7 is appended: 0.37.
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, edit->cursorRect(end).center() + QPoint(4, 0));
    QVERIFY(!edit->textCursor().hasSelection());
    QTest::keyClicks(edit, "7");
    QCOMPARE(rawText(table(), 1, 1), QStringLiteral("0.37"));
}

void TestWidgetWindow::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Return, Enter and Shift+Return go on to the next cell (test_widget_keys).
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier);
    // KeypadModifier is set because Enter is the keypad's key.
    QTest::newRow("Ctrl+Shift+Enter") << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier);
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Shift+Escape") << int(Qt::Key_Escape) << int(Qt::ShiftModifier);
}

void TestWidgetWindow::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QVERIFY(testdisplay::showActive(w.get()));
    selectCell(table(), 2, 0);
    QTRY_VERIFY(w->ui->inputEdit->hasFocus());
    QTest::keyClick(w->ui->inputEdit, Qt::Key_End);
    QTest::keyClick(w->ui->inputEdit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The key takes the focus from the line; only End was pressed before it, so the line and A3
    // still hold 6.
    QTRY_VERIFY(!w->ui->inputEdit->hasFocus());
    QCOMPARE(w->ui->inputEdit->toPlainText(), QStringLiteral("6"));
    QCOMPARE(rawText(table(), 2, 0), QStringLiteral("6"));
}

void TestWidgetWindow::altReturnInsertsALineBreak()
{
    selectCell(table(), 2, 0);
    QTest::keyClick(w->ui->inputEdit, Qt::Key_End);
    // Alt+Return puts a line break into the text instead of moving on: 6, a break, then x, written
    // through to A3.
    QTest::keyClick(w->ui->inputEdit, Qt::Key_Return, Qt::AltModifier);
    QTest::keyClicks(w->ui->inputEdit, "x");
    QCOMPARE(w->ui->inputEdit->toPlainText(), QStringLiteral("6\nx"));
    QCOMPARE(rawText(table(), 2, 0), QStringLiteral("6\nx"));
    // Alt+Shift+Enter adds one more break at the end.
    QTest::keyClick(w->ui->inputEdit, Qt::Key_Enter, Qt::AltModifier | Qt::ShiftModifier);
    QCOMPARE(rawText(table(), 2, 0), QStringLiteral("6\nx\n"));
}

void TestWidgetWindow::expandAndCollapse()
{
    QToolButton *button = w->ui->inputBtn;
    QCOMPARE(button->text(), QStringLiteral("展开"));
    // Each toggle fixes the line and the button at the same height, 96 when expanded and 32 when
    // collapsed, and swaps the button's text and tooltip.
    button->toggle();
    QCOMPARE(w->ui->inputEdit->minimumHeight(), 96);
    QCOMPARE(w->ui->inputEdit->maximumHeight(), 96);
    QCOMPARE(button->minimumHeight(), 96);
    QCOMPARE(button->maximumHeight(), 96);
    QCOMPARE(button->text(), QStringLiteral("折叠"));
    QCOMPARE(button->toolTip(), QStringLiteral("折叠输入框"));
    button->toggle();
    QCOMPARE(w->ui->inputEdit->minimumHeight(), 32);
    QCOMPARE(w->ui->inputEdit->maximumHeight(), 32);
    QCOMPARE(button->minimumHeight(), 32);
    QCOMPARE(button->maximumHeight(), 32);
    QCOMPARE(button->text(), QStringLiteral("展开"));
    QCOMPARE(button->toolTip(), QStringLiteral("展开输入框"));
}

// ---- Relay of in-place edits ------------------------------------------------------

void TestWidgetWindow::relayWritesAfterTheTimer()
{
    // A2 of the sample, which holds 4.
    auto *item = static_cast<CleverTableWidgetItem *>(table()->item(1, 0));
    // The relay links A2 at once but writes only when its single-shot timer fires after 100 ms.
    w->onCellTextFinished(item, "=A1*3");
    QCOMPARE(w->link_row, std::optional<int>(1));
    QCOMPARE(w->link_col, std::optional<int>(0));
    QVERIFY(w->_delay_timer && w->_delay_timer->isSingleShot() && w->_delay_timer->isActive());
    QCOMPARE(w->_delay_timer->interval(), 100);
    QCOMPARE(rawText(table(), 1, 0), QStringLiteral("4")); // nothing yet

    QSignalSpy timeout(w->_delay_timer.data(), &QTimer::timeout);
    QVERIFY(timeout.wait());
    // =A1*3 with A1 = 2 gives 6, and the line shows the raw formula.
    QCOMPARE(rawText(table(), 1, 0), QStringLiteral("=A1*3"));
    QCOMPARE(cellText(table(), 1, 0).toDouble(), 6.0);
    QCOMPARE(w->ui->inputEdit->toPlainText(), QStringLiteral("=A1*3"));
}

void TestWidgetWindow::secondRelayReplacesTheFirst()
{
    auto *item = static_cast<CleverTableWidgetItem *>(table()->item(1, 0));
    w->onCellTextFinished(item, "111");
    // A QPointer, so a first timer that has been deleted reads as null.
    QPointer<QTimer> first = w->_delay_timer;
    // A second relay before the first fires makes a new timer and stops or deletes the old one, so
    // only 222 is written; the processEvents below shows that no late 111 follows.
    w->onCellTextFinished(item, "222");
    QVERIFY(w->_delay_timer != first);
    QVERIFY(first.isNull() || !first->isActive());
    QSignalSpy timeout(w->_delay_timer.data(), &QTimer::timeout);
    QVERIFY(timeout.wait());
    QCOMPARE(rawText(table(), 1, 0), QStringLiteral("222"));
    QCoreApplication::processEvents();
    QCOMPARE(rawText(table(), 1, 0), QStringLiteral("222"));
}

void TestWidgetWindow::relayGoesToTheEditedCell()
{
    auto *item = static_cast<CleverTableWidgetItem *>(table()->item(1, 0));
    // Queued for A2; the link then moves to B4 before the timer fires.
    w->onCellTextFinished(item, "44");
    // The edit ended by clicking another cell.
    selectCell(table(), 3, 1);
    // The relay writes to the cell it was given, A2, and the line keeps showing the newly linked
    // B4's 1.1.
    QCOMPARE(w->link_row, std::optional<int>(3));
    QSignalSpy timeout(w->_delay_timer.data(), &QTimer::timeout);
    QVERIFY(timeout.wait());
    QCOMPARE(rawText(table(), 1, 0), QStringLiteral("44"));
    QCOMPARE(rawText(table(), 3, 1), QStringLiteral("1.1"));
    QCOMPARE(w->ui->inputEdit->toPlainText(), QStringLiteral("1.1"));
    QCOMPARE(w->link_row, std::optional<int>(3));
    QCOMPARE(w->link_col, std::optional<int>(1));
}

void TestWidgetWindow::inPlaceEditThroughTheTable()
{
    QVERIFY(testdisplay::showActive(w.get()));
    // Tab 0 holds the input table, so the in-place editor can open there and take the focus.
    w->ui->tabWidget->setCurrentIndex(0);
    QSignalSpy finished(table(), &CleverTableWidget::ItemTextFinishedSignal);
    table()->setCurrentCell(3, 0);
    // _cell_double_clicked_ opens a line edit on A4; the test waits until that editor has the
    // focus.
    table()->_cell_double_clicked_(3, 0);
    QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()) != nullptr);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    editor->selectAll();
    QTest::keyClicks(editor, "=B4*10");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!finished.isEmpty());
    // Every end-of-edit report of the editor is relayed, and each carries the
    // typed formula: once the last relay has run the formula is still there.
    QTRY_VERIFY(w->_delay_timer && !w->_delay_timer->isActive());
    // A second check after the remaining events have run shows that no later relay started.
    QCoreApplication::processEvents();
    QVERIFY(w->_delay_timer && !w->_delay_timer->isActive());
    for (const auto &report : finished)
        QCOMPARE(report.at(1).toString(), QStringLiteral("=B4*10"));
    // Return went on to the cell below, as it does in the input line.
    QCOMPARE(w->link_row, std::optional<int>(4));
    // Return in the editor moved the link on to A5.
    QCOMPARE(w->link_col, std::optional<int>(0));
    QCOMPARE(w->ui->inputEdit->toPlainText(), rawText(table(), 4, 0));
    QVERIFY(w->ui->inputEdit->hasFocus());
    QCOMPARE(rawText(table(), 3, 0), QStringLiteral("=B4*10"));
    // =B4*10 with B4 = 1.1 gives 11.
    QCOMPARE(cellText(table(), 3, 0).toDouble(), 11.0);
    // The display role holds the value, not the formula.
    QCOMPARE(table()->item(3, 0)->data(Qt::DisplayRole).toString(), cellText(table(), 3, 0));
}

// ---- Data columns and lists ----------------------------------------------------------

void TestWidgetWindow::choosersFollowTheExtent()
{
    // An x in D3 widens the extent to column D; the rebuild keeps X on 0 and Y on 1.
    table()->setItem(2, 3, new CleverTableWidgetItem("x"));
    table()->_max_content_pos();
    QCOMPARE(comboItems(w->ui->xDataBox),
             (QStringList{"第1列 : A", "第2列 : B", "第3列 : C", "第4列 : D"}));
    QCOMPARE(w->ui->xDataBox->currentIndex(), 0);
    QCOMPARE(w->ui->yDataBox->currentIndex(), 1);

    // A column without a header item: the label ends in " : ".
    table()->setHorizontalHeaderItem(2, nullptr);
    // Column C is left with no header item, so its choice keeps only the number part and ends in
    // the separator.
    delete table()->takeHorizontalHeaderItem(2);
    table()->_max_content_pos();
    QCOMPARE(w->ui->xDataBox->itemText(2), QStringLiteral("第3列 : "));
}

void TestWidgetWindow::choosersFallBackAndListsFollow()
{
    // C and D get 1, 2, 3 and 10, 20, 30; with D chosen for both, xList becomes 10, 20, 30.
    for (int row = 0; row < 3; ++row) {
        table()->setItem(row, 2, new CleverTableWidgetItem(widgetlogic::intText(row + 1)));
        table()->setItem(row, 3, new CleverTableWidgetItem(widgetlogic::intText(10 * (row + 1))));
    }
    table()->_max_content_pos();
    w->ui->xDataBox->setCurrentIndex(3);
    emit w->ui->xDataBox->activated(3);
    w->ui->yDataBox->setCurrentIndex(3);
    emit w->ui->yDataBox->activated(3);
    QCOMPARE(w->xList, (Doubles{10.0, 20.0, 30.0}));

    DebugLines log;
    for (int row = 0; row < 3; ++row) {
        delete table()->takeItem(row, 2);
        delete table()->takeItem(row, 3);
    }
    // With C and D emptied the extent is back to B; index 3 is gone, so X falls back to 0 and Y to
    // 1, and both lists are read again from A and B.
    table()->_max_content_pos();
    QCOMPARE(w->ui->xDataBox->currentIndex(), 0);
    QCOMPARE(w->ui->yDataBox->currentIndex(), 1);
    // The lists now hold the columns that the choosers show.
    QCOMPARE(w->xList, kSampleX);
    QCOMPARE(w->yList, kSampleY);
    QVERIFY(log.contains("X data: [2.0, 4.0, 6.0, 8.0, 10.0]"));
}

void TestWidgetWindow::blankTableGivesOneChoice()
{
    // Nothing left: one choice, A, with both choosers on it, and both lists empty.
    table()->clearContents();
    table()->_max_content_pos();
    QCOMPARE(comboItems(w->ui->xDataBox), QStringList{"第1列 : A"});
    QCOMPARE(w->ui->xDataBox->currentIndex(), 0);
    QCOMPARE(w->ui->yDataBox->currentIndex(), 0);
    QVERIFY(w->xList.empty() && w->yList.empty());
}

void TestWidgetWindow::listsChangeOnlyOnChoiceOrRefresh()
{
    // A1 becomes 3 and the choosers are rebuilt, yet xList keeps the old 2.0.
    static_cast<CleverTableWidgetItem *>(table()->item(0, 0))->setText("3");
    table()->_max_content_pos(); // the choosers are rebuilt
    QCOMPARE(w->xList, kSampleX);

    DebugLines log;
    // Activating a chooser rereads its column: 3, 4, 6, 8, 10.
    emit w->ui->xDataBox->activated(0);
    QCOMPARE(w->xList, (Doubles{3.0, 4.0, 6.0, 8.0, 10.0}));
    QVERIFY(log.contains("X data: [3.0, 4.0, 6.0, 8.0, 10.0]"));

    // A change to B1 likewise waits for the refresh button before yList shows 0.2.
    static_cast<CleverTableWidgetItem *>(table()->item(0, 1))->setText("0.2");
    QCOMPARE(w->yList, kSampleY);
    QTest::mouseClick(w->ui->refreshBtn, Qt::LeftButton);
    QCOMPARE(w->yList, (Doubles{0.2, 0.3, 0.6, 1.1, 1.7}));
}

void TestWidgetWindow::refreshRebuildsTheChoosers_data()
{
    QTest::addColumn<bool>("selection");
    QTest::addColumn<int>("rebuilds");
    // The selection change, then the nested and the outer call of the refresh.
    QTest::newRow("with a selection") << true << 3;
    // Without a selection the third, selection-change rebuild does not happen.
    QTest::newRow("without a selection") << false << 2;
}

void TestWidgetWindow::refreshRebuildsTheChoosers()
{
    QFETCH(bool, selection);
    QFETCH(int, rebuilds);
    table()->clearSelection();
    if (selection)
        selectCell(table(), 1, 1);
    DebugLines log;
    QTest::mouseClick(w->ui->refreshBtn, Qt::LeftButton);
    // The refresh ends with nothing selected, whichever row ran.
    QCOMPARE(log.startingWith("input_max_content_pos: ").size(), rebuilds);
    QVERIFY(table()->selectedRanges().isEmpty());
}

void TestWidgetWindow::listsArePairedByRow()
{
    // A2 is empty, B3 is a space and B5 is text: rows 1, 2 and 4 drop out of both lists, leaving
    // rows 0 and 3, X 2 and 8, Y 0.1 and 1.1.
    delete table()->takeItem(1, 0);                                    // X blank in the second row
    static_cast<CleverTableWidgetItem *>(table()->item(2, 1))->setText(" "); // Y blank in the third
    static_cast<CleverTableWidgetItem *>(table()->item(4, 1))->setText("abc");
    QTest::mouseClick(w->ui->refreshBtn, Qt::LeftButton);
    QCOMPARE(w->xList, (Doubles{2.0, 8.0}));
    QCOMPARE(w->yList, (Doubles{0.1, 1.1}));
}

void TestWidgetWindow::choosersKeepTheirItemsUntilTheColumnsChange()
{
    QVERIFY(testdisplay::showActive(w.get()));
    w->ui->tabWidget->setCurrentIndex(0);
    QComboBox *xBox = w->ui->xDataBox;
    QComboBox *yBox = w->ui->yDataBox;
    // X is moved to column B, so xList holds the sample's Y values.
    xBox->setCurrentIndex(1);
    emit xBox->activated(1);
    QCOMPARE(w->xList, kSampleY);
    // A rebuild empties a chooser's list and fills it again.
    QSignalSpy xRebuilt(xBox->model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy yRebuilt(yBox->model(), &QAbstractItemModel::rowsRemoved);
    const QStringList sampleColumns{"第1列 : A", "第2列 : B"};
    QCOMPARE(comboItems(xBox), sampleColumns);

    // Typing inside the data, then going on with Return: the same columns.
    QVERIFY(clickCell(*w, 1, 0));
    // Typing 9 into A2 and then Return moves to A3 with no rebuild; the choices stay on B and
    // xList keeps B's values.
    QTest::keyClicks(QApplication::focusWidget(), "9");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(rawText(table(), 1, 0), QStringLiteral("9"));
    QCOMPARE(table()->currentRow(), 2);
    QCOMPARE(xRebuilt.count(), 0);
    QCOMPARE(yRebuilt.count(), 0);
    QCOMPARE(comboItems(xBox), sampleColumns);
    QCOMPARE(xBox->currentIndex(), 1);
    QCOMPARE(yBox->currentIndex(), 1);
    QCOMPARE(w->xList, kSampleY); // editing reads no list

    // Typed right of the data: the choosers list the new columns, keeping the choices.
    QVERIFY(clickCell(*w, 2, 3));
    // Typing 7 into D3 lists C and D as well; both choices stay on B.
    QTest::keyClicks(QApplication::focusWidget(), "7");
    QCOMPARE(comboItems(xBox), (QStringList{"第1列 : A", "第2列 : B", "第3列 : C", "第4列 : D"}));
    QCOMPARE(comboItems(yBox), comboItems(xBox));
    QCOMPARE(xBox->currentIndex(), 1);
    QCOMPARE(yBox->currentIndex(), 1);

    // A loaded file of three columns: they list those, and the lists follow a fallback.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString csv = dir.filePath(QStringLiteral("three.csv"));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Two CRLF rows, 1,2,3 and 4,5,6, give three columns. X was moved to index 3, which no longer
    // exists, so X falls back to A and Y stays on B: lists 1, 4 and 2, 5.
    file.write("1,2,3\r\n4,5,6\r\n");
    file.close();
    xBox->setCurrentIndex(3);
    emit xBox->activated(3);
    // The seam answers the open dialog with this path.
    seam->fileAnswers = {csv};
    QTest::mouseClick(w->ui->loadBtn, Qt::LeftButton);
    QCOMPARE(comboItems(xBox), (QStringList{"第1列 : A", "第2列 : B", "第3列 : C"}));
    QCOMPARE(comboItems(yBox), comboItems(xBox));
    QCOMPARE(xBox->currentIndex(), 0);
    QCOMPARE(yBox->currentIndex(), 1);
    QCOMPARE(w->xList, (Doubles{1.0, 4.0}));
    QCOMPARE(w->yList, (Doubles{2.0, 5.0}));

    // A file of blanks only: the table is empty, and so are the choosers but for A.
    const QString blank = dir.filePath(QStringLiteral("blank.csv"));
    QFile blankFile(blank);
    QVERIFY(blankFile.open(QIODevice::WriteOnly));
    // Only commas and spaces: no cell counts as data, no message is shown and one choice, A, is
    // left.
    blankFile.write(", ,\r\n ,,\r\n");
    blankFile.close();
    seam->fileAnswers = {blank};
    QTest::mouseClick(w->ui->loadBtn, Qt::LeftButton);
    QCOMPARE(seam->messages.size(), 0);
    QCOMPARE(comboItems(xBox), QStringList{"第1列 : A"});
    QCOMPARE(comboItems(yBox), comboItems(xBox));

    // A column title from the title dialog is listed at once.
    seam->textAnswers = {QStringLiteral("时间")};
    // change_horizontal_header takes its title from the seam's text answer, and both choosers list
    // it at once.
    table()->change_horizontal_header(0);
    QCOMPARE(comboItems(xBox), QStringList{"第1列 : 时间"});
    QCOMPARE(comboItems(yBox), comboItems(xBox));
}

// ---- Model chooser --------------------------------------------------------------------

void TestWidgetWindow::modelChooser_data()
{
    // For each model: its index, whether the label is shown (the custom model shows the formula
    // field instead), whether the degree spin, intercept tick and intercept value are enabled, the
    // label text and the debug line.
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("labelShown");
    QTest::addColumn<bool>("degreeOn");
    QTest::addColumn<bool>("checkOn");
    QTest::addColumn<bool>("valueOn");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("debug");
    const QString poly = "y = a<sub>0</sub> + a<sub>1</sub>x + a<sub>2</sub>x<sup>2</sup> + ... + a<sub>n</sub>x<sup>n</sup>";
    QTest::newRow("polynomial") << 0 << true << true << true << false << poly << "Function: polynomial";
    QTest::newRow("a+b*e^cx") << 1 << true << false << false << false << "y = a + b * e^(c * x)"
                              << "Function: exponential";
    // The one row where the intercept value is enabled while its tick stays off.
    QTest::newRow("a*e^bx") << 2 << true << false << true << true << "y = a * e^(b * x) (y > 0)"
                            << "Function: exponential";
    QTest::newRow("logarithmic") << 3 << true << false << false << false << "y = a + b * ln(x) (x > 0)"
                                 << "Function: logarithmic";
    QTest::newRow("power") << 4 << true << false << false << false << "y = a * x^b (x > 0)" << "Function: power";
    // The custom model hides the label and leaves the text the power model set, which the slot
    // selects first.
    QTest::newRow("custom keeps the label") << 5 << false << false << false << false << "y = a * x^b (x > 0)"
                                            << "Function: custom";
}

void TestWidgetWindow::modelChooser()
{
    QFETCH(int, index);
    QFETCH(bool, labelShown);
    QFETCH(bool, degreeOn);
    QFETCH(bool, checkOn);
    QFETCH(bool, valueOn);
    QFETCH(QString, label);
    QFETCH(QString, debug);
    Ui::Widget *ui = w->ui.get();
    ui->comboBox->setCurrentIndex(4); // the custom model keeps this label
    DebugLines log;
    ui->comboBox->setCurrentIndex(index);
    // Index 4 is already current, so setCurrentIndex emits nothing and the slot is called by hand
    // to log the model once.
    if (index == 4)
        w->onComboBoxChanged();
    QCOMPARE(ui->funcLabel->isHidden(), !labelShown);
    QCOMPARE(ui->funcInput->isHidden(), labelShown);
    QCOMPARE(ui->numberSpin->isEnabled(), degreeOn);
    QCOMPARE(ui->interceptCheck->isEnabled(), checkOn);
    QCOMPARE(ui->interceptIn->isEnabled(), valueOn);
    QCOMPARE(ui->funcLabel->text(), label);
    // Exactly one line: the model change ran once.
    QCOMPARE(log.count(debug), 1);
    QVERIFY(!ui->interceptCheck->isChecked());
}

void TestWidgetWindow::modelChooserKeepsTheInterceptTick()
{
    Ui::Widget *ui = w->ui.get();
    // The tick keeps its state while a model disables it, and back on the polynomial the value is
    // enabled again.
    ui->interceptCheck->setChecked(true);
    QVERIFY(ui->interceptIn->isEnabled());
    ui->comboBox->setCurrentIndex(1);
    QVERIFY(!ui->interceptIn->isEnabled() && !ui->interceptCheck->isEnabled());
    QVERIFY(ui->interceptCheck->isChecked());
    ui->comboBox->setCurrentIndex(0);
    QVERIFY(ui->interceptIn->isEnabled());
    // The custom formula is kept after leaving the custom model, hidden with its field.
    ui->funcInput->setText("a*x+b");
    ui->comboBox->setCurrentIndex(5);
    ui->comboBox->setCurrentIndex(3);
    QVERIFY(ui->funcInput->isHidden());
    QCOMPARE(ui->funcInput->text(), QStringLiteral("a*x+b"));
}

// ---- Data file buttons ------------------------------------------------------------------

void TestWidgetWindow::loadCancelled()
{
    DebugLines log;
    // Two empty answers cancel both dialogs: no message and no extent rebuild, yet both requests
    // are recorded.
    seam->fileAnswers = {QString(), QString()};
    QTest::mouseClick(w->ui->loadBtn, Qt::LeftButton);
    QTest::mouseClick(w->ui->saveBtn, Qt::LeftButton);
    QCOMPARE(seam->files.size(), 2);
    QVERIFY(seam->messages.isEmpty());
    QVERIFY(log.startingWith("input_max_content_pos").isEmpty());

    const auto &load = seam->files.at(0);
    QCOMPARE(load.parent, w.get());
    QCOMPARE(load.request.mode, dialogseam::FileRequest::Mode::Open);
    QCOMPARE(load.request.caption, QStringLiteral("打开文件"));
    QCOMPARE(load.request.directory, QString());
    QCOMPARE(load.request.filter,
             QStringLiteral("CSV Files (*.csv);;Excel Files (*.xlsx);;Excel 97-2003 Files (*.xls);;All Files (*)"));
    const auto &save = seam->files.at(1);
    QCOMPARE(save.request.mode, dialogseam::FileRequest::Mode::Save);
    QCOMPARE(save.request.caption, QStringLiteral("保存文件"));
    // The save dialog starts from the plot title as the name and follows a new title.
    QCOMPARE(save.request.directory, w->plotTitle);
    QCOMPARE(save.request.filter, load.request.filter);

    w->plotTitle = QStringLiteral("Run 2");
    seam->fileAnswers = {QString()};
    QTest::mouseClick(w->ui->saveBtn, Qt::LeftButton);
    QCOMPARE(seam->files.last().request.directory, QStringLiteral("Run 2"));
}

void TestWidgetWindow::loadDispatch_data()
{
    // Suffixes are matched case by case: only lower-case csv, xlsx and xls are accepted; the
    // directory does not exist, so no file is read.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("supported");
    QTest::newRow("csv") << "/nonexistent-dir/data.csv" << true;
    QTest::newRow("xlsx") << "/nonexistent-dir/data.xlsx" << true;
    QTest::newRow("xls") << "/nonexistent-dir/data.xls" << true;
    QTest::newRow("upper CSV") << "/nonexistent-dir/data.CSV" << false;
    QTest::newRow("Xlsx") << "/nonexistent-dir/data.Xlsx" << false;
    QTest::newRow("txt") << "/nonexistent-dir/data.txt" << false;
}

void TestWidgetWindow::loadDispatch()
{
    QFETCH(QString, name);
    QFETCH(bool, supported);
    DebugLines log;
    seam->fileAnswers = {name};
    QTest::mouseClick(w->ui->loadBtn, Qt::LeftButton);
    // The extent is rebuilt after every load attempt, accepted or not.
    QVERIFY(!log.startingWith("input_max_content_pos: ").isEmpty());
    bool windowWarned = false;
    for (const auto &message : seam->messages) {
        if (message.parent == w.get()) {
            windowWarned = true;
            QCOMPARE(message.request.icon, QMessageBox::Warning);
            QCOMPARE(message.request.title, QStringLiteral("加载失败"));
            QCOMPARE(message.request.text, QStringLiteral("不支持的文件格式"));
        }
    }
    // An unknown suffix warns on the window; an accepted one reaches the table's loader, whose box
    // on the missing file has the table as its parent and is the only message.
    QCOMPARE(windowWarned, !supported);
    if (supported) {
        // The table's loader reported the missing file itself.
        QCOMPARE(seam->messages.size(), 1);
        QCOMPARE(seam->messages.first().parent, table());
    }
    // Either way A1 still holds 2.
    QCOMPARE(cellText(table(), 0, 0), QStringLiteral("2"));
}

void TestWidgetWindow::saveDispatch_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("supported");
    QTest::newRow("csv") << "/nonexistent-dir/data.csv" << true;
    QTest::newRow("xlsx") << "/nonexistent-dir/data.xlsx" << true;
    QTest::newRow("xls") << "/nonexistent-dir/data.xls" << true;
    // A name with no suffix is refused as well.
    QTest::newRow("no suffix") << "/nonexistent-dir/Flow-PressureDrop" << false;
    QTest::newRow("upper XLS") << "/nonexistent-dir/data.XLS" << false;
}

void TestWidgetWindow::saveDispatch()
{
    QFETCH(QString, name);
    QFETCH(bool, supported);
    DebugLines log;
    seam->fileAnswers = {name};
    QTest::mouseClick(w->ui->saveBtn, Qt::LeftButton);
    // The save reads the extent, B5, before writing.
    QVERIFY(log.contains("input_max_content_pos: 4, 1"));
    bool windowWarned = false;
    for (const auto &message : seam->messages) {
        if (message.parent == w.get()) {
            windowWarned = true;
            QCOMPARE(message.request.title, QStringLiteral("保存失败"));
            QCOMPARE(message.request.text, QStringLiteral("不支持的文件格式"));
        }
    }
    QCOMPARE(windowWarned, !supported);
    if (supported) {
        QCOMPARE(seam->messages.size(), 1);
        QCOMPARE(seam->messages.first().parent, table());
        // An accepted save fails in the table's writer on the missing directory, with a critical
        // box.
        QCOMPARE(seam->messages.first().request.icon, QMessageBox::Critical);
    }
}

// ---- The window's table helpers ---------------------------------------------------------

void TestWidgetWindow::selectedRowsAndColumns()
{
    table()->clearSelection();
    // With nothing selected, both give an engaged optional holding an empty list.
    QCOMPARE(w->getSelectedRowsList(), std::optional<QList<int>>(QList<int>{}));
    QCOMPARE(w->getSelectedColumnsList(), std::optional<QList<int>>(QList<int>{}));

    // Cells without items count for nothing.
    table()->setRangeSelected(QTableWidgetSelectionRange(6, 2, 8, 3), true);
    QCOMPARE(w->getSelectedRowsList(), std::optional<QList<int>>(QList<int>{}));

    table()->clearSelection();
    // A2:B3 and A3:B5 overlap on row 2, which is listed once: rows 1 to 4 and columns 0 and 1. The
    // order is not fixed, so the test sorts.
    table()->setRangeSelected(QTableWidgetSelectionRange(1, 0, 2, 1), true);
    table()->setRangeSelected(QTableWidgetSelectionRange(2, 0, 4, 1), true);
    auto rows = w->getSelectedRowsList();
    QVERIFY(rows.has_value());
    std::sort(rows->begin(), rows->end());
    QCOMPARE(*rows, (QList<int>{1, 2, 3, 4}));
    auto columns = w->getSelectedColumnsList();
    QVERIFY(columns.has_value());
    std::sort(columns->begin(), columns->end());
    QCOMPARE(*columns, (QList<int>{0, 1}));
    QVERIFY(seam->messages.isEmpty());
}

void TestWidgetWindow::renumberRows()
{
    // After the first row is removed, each vertical header item reads its row number counting from
    // 1; with zero rows the table stays empty.
    table()->removeRow(0);
    w->renumberTableRows();
    for (int row = 0; row < table()->rowCount(); ++row) {
        auto *header = dynamic_cast<CleverTableWidgetItem *>(table()->verticalHeaderItem(row));
        QVERIFY(header != nullptr);
        QCOMPARE(header->text(), widgetlogic::intText(row + 1));
    }
    table()->setRowCount(0);
    w->renumberTableRows();
    QCOMPARE(table()->rowCount(), 0);
}

void TestWidgetWindow::trailingBlankRowsGo()
{
    // Rows: sample 0..4, blank 5, blank 6, content only in the third column at
    // row 7, a row holding a single space at row 8 (which counts as content
    // here), empty rows after it.
    table()->setRowCount(12);
    table()->setItem(7, 2, new CleverTableWidgetItem("z"));
    table()->setItem(8, 0, new CleverTableWidgetItem(" "));
    // Rows 9 to 11 go; row 8 with its space is the last that stays.
    w->clearEmptyRowsOfTableEnd(0);
    QCOMPARE(table()->rowCount(), 9);
    QCOMPARE(cellText(table(), 8, 0), QStringLiteral(" "));
    QCOMPARE(cellText(table(), 7, 2), QStringLiteral("z"));
    QCOMPARE(table()->item(5, 0), nullptr); // blank rows inside the data stay

    delete table()->takeItem(7, 2);
    delete table()->takeItem(8, 0);
    // With rows 7 and 8 emptied, the blank rows 5 to 8 go as well, even with the argument -5,
    // leaving the five sample rows.
    w->clearEmptyRowsOfTableEnd(-5);
    QCOMPARE(table()->rowCount(), 5);
    QCOMPARE(cellText(table(), 4, 1), QStringLiteral("1.7"));
}

// ---- Ownership at the end -----------------------------------------------------------------

void TestWidgetWindow::destroyWithAttachedAxes()
{
    // Attached axes belong to the chart: the window must not free them twice.
    auto *series = new QLineSeries();
    // The window's own axes are attached to a series on the chart before the window goes.
    series->append(1, 2);
    w->chart->addSeries(series);
    w->chart->addAxis(w->xAxis.get(), Qt::AlignBottom);
    w->chart->addAxis(w->yAxis.get(), Qt::AlignLeft);
    series->attachAxis(w->xAxis.get());
    series->attachAxis(w->yAxis.get());
    w.reset();

    // Detached again before the end: the window frees them.
    w = std::make_unique<Widget>();
    w->chart->addAxis(w->xAxis.get(), Qt::AlignBottom);
    w->chart->removeAxis(w->xAxis.get());
    w.reset();
    // Getting here without a crash is the whole check.
    QVERIFY(true);
}

void TestWidgetWindow::destroyWithPendingRelay()
{
    selectCell(table(), 1, 1);
    auto *item = static_cast<CleverTableWidgetItem *>(table()->item(1, 1));
    // The window goes while its relay timer is armed; the zero wait then lets any queued event
    // run, and the test passes when nothing runs against the freed window.
    w->onCellTextFinished(item, "5");
    w.reset();
    QTest::qWait(0);
    QVERIFY(true);
}

QTEST_MAIN(TestWidgetWindow)
#include "test_widget_window.moc"
