// Keys pressed after a click on a cell, as a user presses them: the focus is
// in the input line then. While the line shows the clicked cell untouched, the
// table's command keys act on the table's selection; Return and Tab go on to
// the next cell, so numbers typed one after another each get their own cell;
// no key with Alt or Ctrl types its letter; and once the shown text has been
// worked on, the keys are the text's own.
#include "widget/widget.h"
#include "widget/widget_form.h"

#include "windowfixture.h"

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/deleteinsertdialog.h"
#include "sheetgriditem/celltext.h"
#include "sheetgriditem/clevertablewidgetitem.h"
#include "sheetgriditem/numparse.h"
#include "tests/sheetgrid/commandfixture.h"

#include "../showactive.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMap>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QWheelEvent>

#include <memory>

using commandtest::DialogDriver;
using windowtest::SeamRecorder;

namespace {

// "A1=7": cell A1 holds the raw text "7"; "A1=" a blank cell or none.
struct CellText
{
    CellIndex cell;
    QString text;
};

CellText cellText(const QString &entry)
{
    const qsizetype equals = entry.indexOf(u'=');
    return {*CleverTableWidgetItem::label2index(entry.left(equals)), entry.mid(equals + 1)};
}

QString rawText(const QTableWidget *table, const CellIndex &cell)
{
    const auto *item = dynamic_cast<const CleverTableWidgetItem *>(table->item(cell.row, cell.col));
    return item != nullptr ? item->rawText() : QString();
}

// Checks option `option` of the delete chooser and presses OK; -1 cancels it.
std::function<void(DeleteInsertDialog *)> choose(int option)
{
    return [option](DeleteInsertDialog *dialog) {
        if (option < 0) {
            dialog->buttonCancel->click();
            return;
        }
        const QList<QRadioButton *> options = {dialog->radioButtonA, dialog->radioButtonB, dialog->radioButtonC,
                                               dialog->radioButtonD};
        options[option]->setChecked(true);
        dialog->buttonOK->click();
    };
}

} // namespace

class TestWidgetKeys : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tableKeysActOnTheSelection_data();
    void tableKeysActOnTheSelection();
    void copyThenPasteTheSelectedBlock();
    void typingGoesOnToTheNextCell_data();
    void typingGoesOnToTheNextCell();
    void keysOfTheWorkedOnText_data();
    void keysOfTheWorkedOnText();
    void chordsLeaveTheClickedCell_data();
    void chordsLeaveTheClickedCell();

    void lineNamesTheCellAfterCommands_data();
    void lineNamesTheCellAfterCommands();
    void inPlaceEditGoesOn_data();
    void inPlaceEditGoesOn();
    void escapeGivesTheTableTheKeys_data();
    void escapeGivesTheTableTheKeys();

    void typingReachesTheNamedCell_data();
    void typingReachesTheNamedCell();
    void shiftArrowsAfterEscape_data();
    void shiftArrowsAfterEscape();
    void composedTextReachesTheNamedCell_data();
    void composedTextReachesTheNamedCell();
    void shiftExtendsFromTheNamedCell_data();
    void shiftExtendsFromTheNamedCell();
    void shiftExtendsFromACellMadeAtTheEnd_data();
    void shiftExtendsFromACellMadeAtTheEnd();
    void shiftStepsAcrossGrowth_data();
    void shiftStepsAcrossGrowth();
    void arrowsGoOnFromTheGridsEnd_data();
    void arrowsGoOnFromTheGridsEnd();
    void arrowsGoOnAfterTheViewWentBack_data();
    void arrowsGoOnAfterTheViewWentBack();
    void ctrlKeysMoveTheSelection_data();
    void ctrlKeysMoveTheSelection();
    void ctrlClickedBlockKeptAcrossACountChange_data();
    void ctrlClickedBlockKeptAcrossACountChange();

    void openEditKeptWhileTheGridGivesBack_data();
    void openEditKeptWhileTheGridGivesBack();
    void shiftSelectionExtendsOnTheGrowingGrid_data();
    void shiftSelectionExtendsOnTheGrowingGrid();

private:
    std::unique_ptr<SeamRecorder> seam;
    std::unique_ptr<Widget> w;
    CleverTableWidget *table() const { return w->ui->inputTable; }
    QTextEdit *line() const { return w->ui->inputEdit; }

    void fill(const QStringList &cells);
    void compareCells(const QStringList &expected);
    [[nodiscard]] bool clickCell(const QString &label, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    [[nodiscard]] bool clickColumnHeader(int col);
    [[nodiscard]] bool press(const QString &keys);
    [[nodiscard]] bool act(const QString &steps);
    QStringList cellsNearTheStart() const;
    [[nodiscard]] QLineEdit *doubleClickCell(const QString &label);
    // Makes the table `rows` long in one step, as a load does, with "end" in
    // the first cell of its last row.
    void lengthen(int rows);
    void expectLinked(const QString &label);
    void expectUnlinked();
    // One range selected, `range`.
    void expectSelection(const QTableWidgetSelectionRange &range);
    bool anyCellHolds(const QString &text) const;
    // Opens the window anew with the form's sample data, made `rows` long as
    // lengthen() does (0: left as the window has it).
    [[nodiscard]] bool openSampleWindow(int rows);
    // Clicks the part of the cell that the view shows; false where it shows none.
    [[nodiscard]] bool clickShownPart(const CellIndex &cell);
    // Cuts the table to `rows`, then lets the grid fill the view again, as it
    // stands when the window opens.
    void cutGrid(int rows);
    // Opens the window anew at its first size, 800 x 600, on the sample data
    // and the rows the grid adds to fill the view.
    [[nodiscard]] bool openFirstView();
    // Turns the mouse wheel until the grid adds a row (a column) at the end
    // of the view, then back until it gives it back; false where it did not.
    [[nodiscard]] bool wheelToTheEndAndBack(Qt::Orientation orientation);
    // Turns the mouse wheel over the table by `notches` (positive: up or left).
    bool turnWheel(Qt::Orientation orientation, int notches);
};

void TestWidgetKeys::init()
{
    // A fresh table: no sample data, nothing selected.
    QVERIFY(windowtest::openEmptyWindow(seam, w));
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
}

void TestWidgetKeys::cleanup()
{
    windowtest::closeWindow(seam, w);
}

void TestWidgetKeys::fill(const QStringList &cells)
{
    // The item stands in the table before it gets its text, so a formula sees
    // the cells it refers to.
    for (const QString &entry : cells) {
        const CellText cell = cellText(entry);
        auto *item = new CleverTableWidgetItem();
        table()->setItem(cell.cell.row, cell.cell.col, item);
        item->setText(cell.text);
    }
}

void TestWidgetKeys::compareCells(const QStringList &expected)
{
    for (const QString &entry : expected) {
        const CellText cell = cellText(entry);
        QCOMPARE(entry.left(entry.indexOf(u'=') + 1) + rawText(table(), cell.cell), entry);
    }
}

// A click on the cell as the user makes it; the focus then goes to the line.
bool TestWidgetKeys::clickCell(const QString &label, Qt::KeyboardModifiers modifiers)
{
    const CellIndex cell = *CleverTableWidgetItem::label2index(label);
    const QRect rect = table()->visualRect(table()->model()->index(cell.row, cell.col));
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, modifiers, rect.center());
    return QTest::qWaitFor([this] { return QApplication::focusWidget() == line(); });
}

bool TestWidgetKeys::clickColumnHeader(int col)
{
    QHeaderView *header = table()->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(col) + header->sectionSize(col) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    return QTest::qWaitFor([this] { return QApplication::focusWidget() == line(); });
}

// A double click on the cell; the in-place editor it opens, or null.
QLineEdit *TestWidgetKeys::doubleClickCell(const QString &label)
{
    const CellIndex cell = *CleverTableWidgetItem::label2index(label);
    const QPoint at = table()->visualRect(table()->model()->index(cell.row, cell.col)).center();
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    if (!QTest::qWaitFor([] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()) != nullptr; }))
        return nullptr;
    return qobject_cast<QLineEdit *>(QApplication::focusWidget());
}

void TestWidgetKeys::lengthen(int rows)
{
    const auto bulk = table()->bulk_change();
    table()->setRowCount(rows);
    table()->renumber_header_row();
    // Content in the last row: the grid gives blank trailing rows back.
    table()->setItem(rows - 1, 0, new CleverTableWidgetItem(QStringLiteral("end")));
}

void TestWidgetKeys::expectLinked(const QString &label)
{
    const CellIndex at = *CleverTableWidgetItem::label2index(label);
    QCOMPARE(w->ui->inputLabel->text(), label + QStringLiteral(" : "));
    QCOMPARE(w->link_row, std::optional<int>(at.row));
    QCOMPARE(w->link_col, std::optional<int>(at.col));
    QCOMPARE(line()->toPlainText(), rawText(table(), at));
    QVERIFY(!line()->isReadOnly());
}

void TestWidgetKeys::expectUnlinked()
{
    QCOMPARE(w->ui->inputLabel->text(), QString());
    QVERIFY(!w->link_row && !w->link_col);
    QVERIFY(line()->isReadOnly());
}

void TestWidgetKeys::expectSelection(const QTableWidgetSelectionRange &range)
{
    const QList<QTableWidgetSelectionRange> ranges = table()->selectedRanges();
    QCOMPARE(ranges.size(), 1);
    QCOMPARE(ranges.first().topRow(), range.topRow());
    QCOMPARE(ranges.first().bottomRow(), range.bottomRow());
    QCOMPARE(ranges.first().leftColumn(), range.leftColumn());
    QCOMPARE(ranges.first().rightColumn(), range.rightColumn());
}

bool TestWidgetKeys::anyCellHolds(const QString &text) const
{
    for (int row = 0; row < table()->rowCount(); ++row)
        for (int col = 0; col < table()->columnCount(); ++col)
            if (rawText(table(), {row, col}) == text)
                return true;
    return false;
}

// Presses `keys` on whatever has the focus, word by word: "^X" is Ctrl+X,
// "!X" Alt+X, "!+X" Alt+Shift+X, "!^X" Ctrl+Alt+X (X a character or a key
// name); "End", "Home", "Left", "Right", "Up", "Down", "Del", "Return",
// "Enter" (keypad), "S-Return", "Tab", "S-Tab", "Esc", "Backspace", "S-Del",
// "S-Ins", "S-Right", "S-Down", "S-Left", "S-Up", "PgDn", "PgUp", "S-PgDn" and "S-PgUp" name keys; "click" clicks
// into the line at the end of its text; any other word is typed character by
// character.
bool TestWidgetKeys::press(const QString &keys)
{
    static const QHash<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> named = {
        {"End", {Qt::Key_End, Qt::NoModifier}},
        {"Home", {Qt::Key_Home, Qt::NoModifier}},
        {"Left", {Qt::Key_Left, Qt::NoModifier}},
        {"Right", {Qt::Key_Right, Qt::NoModifier}},
        {"Del", {Qt::Key_Delete, Qt::NoModifier}},
        {"Down", {Qt::Key_Down, Qt::NoModifier}},
        {"Up", {Qt::Key_Up, Qt::NoModifier}},
        {"Return", {Qt::Key_Return, Qt::NoModifier}},
        {"Enter", {Qt::Key_Enter, Qt::KeypadModifier}},
        {"S-Return", {Qt::Key_Return, Qt::ShiftModifier}},
        {"Tab", {Qt::Key_Tab, Qt::NoModifier}},
        {"S-Tab", {Qt::Key_Backtab, Qt::ShiftModifier}},
        {"Esc", {Qt::Key_Escape, Qt::NoModifier}},
        {"Backspace", {Qt::Key_Backspace, Qt::NoModifier}},
        {"S-Del", {Qt::Key_Delete, Qt::ShiftModifier}},
        {"S-Ins", {Qt::Key_Insert, Qt::ShiftModifier}},
        {"S-Right", {Qt::Key_Right, Qt::ShiftModifier}},
        {"S-Down", {Qt::Key_Down, Qt::ShiftModifier}},
        {"S-Left", {Qt::Key_Left, Qt::ShiftModifier}},
        {"S-Up", {Qt::Key_Up, Qt::ShiftModifier}},
        {"S-PgDn", {Qt::Key_PageDown, Qt::ShiftModifier}},
        {"S-PgUp", {Qt::Key_PageUp, Qt::ShiftModifier}},
        {"PgUp", {Qt::Key_PageUp, Qt::NoModifier}},
        {"PgDn", {Qt::Key_PageDown, Qt::NoModifier}},
    };
    for (QString word : keys.split(u' ', Qt::SkipEmptyParts)) {
        QWidget *focus = QApplication::focusWidget();
        if (focus == nullptr)
            return false;
        if (word == QLatin1String("click")) {
            QTextCursor end(line()->document());
            end.movePosition(QTextCursor::End);
            QTest::mouseClick(line()->viewport(), Qt::LeftButton, {}, line()->cursorRect(end).center() + QPoint(4, 0));
            continue;
        }
        Qt::KeyboardModifiers modifiers;
        const bool chord = word.size() > 1 && (word.startsWith(u'^') || word.startsWith(u'!'));
        while (chord && word.size() > 1 && QStringView(u"^!+").contains(word.front())) {
            modifiers |= word.front() == u'^' ? Qt::ControlModifier
                         : word.front() == u'!' ? Qt::AltModifier
                                                : Qt::ShiftModifier;
            word.remove(0, 1);
        }
        if (const auto key = named.constFind(word); key != named.cend()) {
            QTest::keyClick(focus, key->first, key->second | modifiers);
        } else if (chord) {
            QTest::keyClick(focus, word.front().toLower().toLatin1(), modifiers);
        } else {
            for (const QChar c : word)
                QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        }
        // What a key sets off for later (an editor closing) runs before the
        // user's next key does.
        QCoreApplication::processEvents();
    }
    return true;
}

// Runs `steps` as a user does them, word by word: "click:C5" clicks a cell,
// "shift:C5" and "ctrl:C5" click it with Shift or Ctrl held, "dbl:B5"
// double-clicks it, "wheel" and "hwheel" turn the mouse wheel to the end of
// the grid and back (wheelToTheEndAndBack), "wait"
// lets the relay of a finished in-place edit pass, "hscroll" clicks the table's horizontal scroll
// bar, "menu:C5:ENTRY" right-clicks the cell and picks ENTRY from its menu,
// "menu:C5:ENTRY:N" also picks option N in the chooser that comes, and
// "Del:N" presses Del and picks option N, "load" loads a CSV file of two
// rows with the load button; every other word goes to press().
bool TestWidgetKeys::act(const QString &steps)
{
    for (const QString &word : steps.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = word.split(u':');
        const auto cellCentre = [this](const QString &label) {
            const CellIndex cell = *CleverTableWidgetItem::label2index(label);
            return table()->visualRect(table()->model()->index(cell.row, cell.col)).center();
        };
        bool done = true;
        if (parts.size() == 2 && parts[0] == QLatin1String("click")) {
            done = clickCell(parts[1]);
        } else if (parts.size() == 2 && (parts[0] == QLatin1String("shift") || parts[0] == QLatin1String("ctrl"))) {
            done = clickCell(parts[1], parts[0] == QLatin1String("shift") ? Qt::ShiftModifier : Qt::ControlModifier);
        } else if (word == QLatin1String("wheel") || word == QLatin1String("hwheel")) {
            done = wheelToTheEndAndBack(word == QLatin1String("wheel") ? Qt::Vertical : Qt::Horizontal);
        } else if (word == QLatin1String("wait")) {
            done = QTest::qWaitFor([this] { return !w->_delay_timer.isNull() && !w->_delay_timer->isActive(); });
        } else if (parts.size() == 2 && parts[0] == QLatin1String("dbl")) {
            done = doubleClickCell(parts[1]) != nullptr;
        } else if (word == QLatin1String("hscroll")) {
            QScrollBar *bar = table()->horizontalScrollBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - bar->height() * 2, bar->height() / 2));
        } else if (parts.size() >= 3 && parts[0] == QLatin1String("menu")) {
            DialogDriver<DeleteInsertDialog> driver(choose(parts.size() > 3 ? parts[3].toInt() : -1));
            done = windowtest::chooseFromContextMenu(table(), cellCentre(parts[1]), parts[2])
                   && driver.ran == (parts.size() > 3);
            // The window manager gives the window back its keyboard when the menu or chooser goes.
            done = done && testdisplay::showActive(w.get());
        } else if (word == QLatin1String("load")) {
            // The load button, with a file of two rows answered for its dialog.
            QTemporaryDir folder;
            QFile file(folder.filePath(QStringLiteral("two.csv")));
            done = folder.isValid() && file.open(QIODevice::WriteOnly) && file.write("1,2\r\n3,4\r\n") > 0;
            file.close();
            seam->fileAnswers.push_back(file.fileName());
            QTest::mouseClick(w->ui->loadBtn, Qt::LeftButton);
            done = done && seam->fileAnswers.empty();
        } else if (parts.size() == 2 && parts[0] == QLatin1String("Del")) {
            DialogDriver<DeleteInsertDialog> driver(choose(parts[1].toInt()));
            done = press(QStringLiteral("Del")) && driver.ran && testdisplay::showActive(w.get());
        } else {
            done = press(word);
        }
        QCoreApplication::processEvents();
        if (!done) {
            qWarning("step %s failed", qPrintable(word));
            return false;
        }
    }
    return true;
}

// The non-blank cells of the table's first 40 rows and columns, as "A1=7".
QStringList TestWidgetKeys::cellsNearTheStart() const
{
    QStringList cells;
    for (int row = 0; row < std::min(40, table()->rowCount()); ++row) {
        for (int col = 0; col < std::min(40, table()->columnCount()); ++col) {
            const QString text = rawText(table(), {row, col});
            if (!celltext::isBlankText(text))
                cells << *CleverTableWidgetItem::index2label(row, col) + u'=' + text;
        }
    }
    cells.sort();
    return cells;
}

// ---- The table's keys right after a click ----------------------------------------

void TestWidgetKeys::tableKeysActOnTheSelection_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("click");      // the clicked cell
    QTest::addColumn<QString>("shiftClick"); // "" or the far corner of a block
    QTest::addColumn<QString>("clipboard");  // put on the clipboard first ("": left)
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("chooser"); // option picked in the delete chooser; -2: cancelled; -1: none may come
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("alignment"); // of the clicked cell; 0: not looked at

    const QStringList column{"C1=3", "C2=1", "C3=x", "C4=2"};
    QTest::newRow("Alt+A sorts the column") << column << "C2" << "" << "" << "!A" << -1
                                            << QStringList{"C1=1", "C2=2", "C3=3", "C4=x"} << 0;
    QTest::newRow("Alt+D sorts it descending") << column << "C2" << "" << "" << "!D" << -1
                                               << QStringList{"C1=x", "C2=3", "C3=2", "C4=1"} << 0;
    QTest::newRow("Alt+R reverses it") << column << "C2" << "" << "" << "!R" << -1
                                       << QStringList{"C1=2", "C2=x", "C3=1", "C4=3"} << 0;
    QTest::newRow("Alt+U floats its numbers") << column << "C2" << "" << "" << "!U" << -1
                                              << QStringList{"C1=3", "C2=1", "C3=2", "C4="} << 0;
    QTest::newRow("Alt+V replaces it by the clipboard's numbers")
        << column << "C2" << "" << "5.5 and 6.25" << "!V" << -1 << QStringList{"C1=5.5", "C2=6.25", "C3=", "C4="}
        << 0;
    QTest::newRow("Alt+A, then Alt+D") << column << "C1" << "" << "" << "!A !D" << -1
                                 << QStringList{"C1=x", "C2=3", "C3=2", "C4=1"} << 0;

    const QStringList pair{"B2=5", "B3=6", "C2=7"};
    QTest::newRow("Alt+Down moves the block") << pair << "B2" << "" << "" << "!Down" << -1
                                              << QStringList{"B2=6", "B3=5", "C2=7"} << 0;
    QTest::newRow("Alt+Down twice: the block is still selected") << pair << "B2" << "" << "" << "!Down !Down" << -1
                                    << QStringList{"B2=6", "B3=", "B4=5"} << 0;
    QTest::newRow("Alt+Up moves the block") << pair << "B3" << "" << "" << "!Up" << -1
                                            << QStringList{"B2=6", "B3=5"} << 0;
    QTest::newRow("Alt+Right moves the block") << pair << "B2" << "" << "" << "!Right" << -1
                                               << QStringList{"B2=7", "C2=5", "B3=6"} << 0;
    QTest::newRow("Alt+Left moves the block") << pair << "C2" << "" << "" << "!Left" << -1
                                              << QStringList{"B2=7", "C2=5"} << 0;

    const QStringList block{"A1=1", "B1=2", "A2=3", "B2=4", "C1=9"};
    QTest::newRow("Ctrl+0 clears the block") << block << "A1" << "B2" << "" << "^0" << -1
                                             << QStringList{"A1=", "B1=", "A2=", "B2=", "C1=9"} << 0;
    QTest::newRow("Ctrl+V pastes at the selection")
        << block << "B2" << "" << "p\tq\nr\ts" << "^V" << -1 << QStringList{"A1=1", "B2=p", "C2=q", "B3=r", "C3=s"}
        << 0;
    QTest::newRow("Del asks, cells move up") << block << "A1" << "" << "" << "Del" << 1
                                             << QStringList{"A1=3", "A2=", "B1=2"} << 0;
    QTest::newRow("Del asks, cells move left") << block << "A1" << "" << "" << "Del" << 0
                                               << QStringList{"A1=2", "B1=9", "C1=", "A2=3"} << 0;
    QTest::newRow("Del cancelled") << block << "A1" << "" << "" << "Del" << -2
                                   << QStringList{"A1=1", "B1=2", "A2=3"} << 0;
    QTest::newRow("Ctrl+L aligns left") << block << "B1" << "" << "" << "^L" << -1 << QStringList{"B1=2"}
                                        << int(Qt::AlignLeft | Qt::AlignVCenter);
    QTest::newRow("Ctrl+R aligns right") << block << "B1" << "" << "" << "^R" << -1 << QStringList{"B1=2"}
                                         << int(Qt::AlignRight | Qt::AlignVCenter);
    QTest::newRow("Ctrl+E centres") << block << "B1" << "" << "" << "^E" << -1 << QStringList{"B1=2"}
                                    << int(Qt::AlignCenter);
}

void TestWidgetKeys::tableKeysActOnTheSelection()
{
    QFETCH(QStringList, cells);
    QFETCH(QString, click);
    QFETCH(QString, shiftClick);
    QFETCH(QString, clipboard);
    QFETCH(QString, keys);
    QFETCH(int, chooser);
    QFETCH(QStringList, expected);
    QFETCH(int, alignment);

    fill(cells);
    if (!clipboard.isEmpty())
        QGuiApplication::clipboard()->setText(clipboard);
    QVERIFY(clickCell(click));
    if (!shiftClick.isEmpty())
        QVERIFY(clickCell(shiftClick, Qt::ShiftModifier));

    {
        // -1: no chooser may come (one that does is cancelled, and the test fails).
        DialogDriver<DeleteInsertDialog> driver(choose(chooser < -1 ? -1 : chooser));
        QVERIFY(press(keys));
        QCOMPARE(driver.ran, chooser != -1);
    }
    compareCells(expected);
    QVERIFY(seam->messages.isEmpty());
    if (alignment != 0) {
        const CellIndex cell = *CleverTableWidgetItem::label2index(click);
        QCOMPARE(table()->item(cell.row, cell.col)->textAlignment(), alignment);
    }

    // No key typed its letter: the line shows what its cell holds, and no
    // cell anywhere holds a pressed key's letter.
    QVERIFY(w->link_row && w->link_col);
    QCOMPARE(line()->toPlainText(), rawText(table(), {*w->link_row, *w->link_col}));
    for (const QString &word : keys.split(u' ')) {
        if (word.size() != 2 || !word.back().isLetter())
            continue;
        const QString letter = word.back().toLower();
        for (int row = 0; row < table()->rowCount(); ++row)
            for (int col = 0; col < table()->columnCount(); ++col)
                QVERIFY2(rawText(table(), {row, col}) != letter, qPrintable(word));
    }
}

void TestWidgetKeys::copyThenPasteTheSelectedBlock()
{
    fill({"A1=1", "B1=2", "A2=3", "B2=4", "A3=5", "B3==A3*2", "C1=x"});
    QVERIFY(clickCell("A1"));
    QVERIFY(clickCell("B3", Qt::ShiftModifier));
    QCOMPARE(w->ui->inputLabel->text(), QStringLiteral("A1 : "));

    QVERIFY(press("^C"));
    // A formula cell gives its result.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1\t2\n3\t4\n5\t10.0"));
    compareCells({"A1=1", "B1=2", "A2=3", "B2=4", "A3=5", "B3==A3*2", "C1=x"});

    QVERIFY(clickCell("D2"));
    QVERIFY(press("^V"));
    compareCells({"D2=1", "E2=2", "D3=3", "E3=4", "D4=5", "E4=10.0", "C1=x", "A1=1"});
    QCOMPARE(w->ui->inputLabel->text(), QStringLiteral("D2 : "));
    QCOMPARE(line()->toPlainText(), QStringLiteral("1"));
    QVERIFY(seam->messages.isEmpty());
}

// ---- Return and Tab ----------------------------------------------------------------

void TestWidgetKeys::typingGoesOnToTheNextCell_data()
{
    QTest::addColumn<int>("rows"); // the table cut to this size first; 0: as it is
    QTest::addColumn<int>("cols");
    QTest::addColumn<QString>("click");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("linked");

    QTest::newRow("a column by Return") << 0 << 0 << "A1" << "7 Return 8 Return 9 Return"
                                        << QStringList{"A1=7", "A2=8", "A3=9", "A4="} << "A4";
    QTest::newRow("a row by Tab") << 0 << 0 << "A1" << "1 Tab 2 Tab 3" << QStringList{"A1=1", "B1=2", "C1=3", "D1="}
                                  << "C1";
    QTest::newRow("keypad Enter") << 0 << 0 << "B2" << "2.5 Enter -4" << QStringList{"B2=2.5", "B3=-4"} << "B3";
    QTest::newRow("upwards by Shift+Return") << 0 << 0 << "C3" << "1 S-Return 2 S-Return 3"
                                             << QStringList{"C3=1", "C2=2", "C1=3"} << "C1";
    QTest::newRow("leftwards by Shift+Tab") << 0 << 0 << "C2" << "1 S-Tab 2 S-Tab 3"
                                            << QStringList{"C2=1", "B2=2", "A2=3"} << "A2";
    QTest::newRow("Return on an untouched cell keeps it") << 0 << 0 << "A1" << "5 Return Return 6"
                                                          << QStringList{"A1=5", "A2=", "A3=6"} << "A3";
    QTest::newRow("Shift+Return in the first row stays") << 0 << 0 << "A1" << "1 S-Return 2"
                                                         << QStringList{"A1=12", "A2="} << "A1";
    QTest::newRow("Shift+Tab in the first column stays") << 0 << 0 << "A2" << "1 S-Tab 2"
                                                         << QStringList{"A2=12", "B2="} << "A2";
    QTest::newRow("Alt+Return still breaks the line") << 0 << 0 << "A1" << "1 !Return 2 Return 3"
                                                      << QStringList{"A1=1\n2", "A2=3"} << "A2";
    QTest::newRow("Return at the last row makes the next") << 3 << 0 << "A2" << "1 Return 2 Return 3 Return 4"
                                                           << QStringList{"A2=1", "A3=2", "A4=3", "A5=4"} << "A5";
    QTest::newRow("Tab at the last column makes the next") << 0 << 2 << "A1" << "1 Tab 2 Tab 3 Tab 4"
                                                           << QStringList{"A1=1", "B1=2", "C1=3", "D1=4"} << "D1";
}

void TestWidgetKeys::typingGoesOnToTheNextCell()
{
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(QString, click);
    QFETCH(QString, keys);
    QFETCH(QStringList, expected);
    QFETCH(QString, linked);

    if (rows > 0)
        table()->setRowCount(rows);
    if (cols > 0)
        table()->setColumnCount(cols);
    QVERIFY(clickCell(click));
    QVERIFY(press(keys));

    compareCells(expected);
    // Each typed number stands alone in its cell, as a number.
    for (const QString &entry : expected) {
        const CellText cell = cellText(entry);
        if (!cell.text.isEmpty() && !cell.text.contains(u'\n'))
            QVERIFY2(parseNumber(table()->item(cell.cell.row, cell.cell.col)->text()).has_value(), qPrintable(entry));
    }
    QCOMPARE(w->ui->inputLabel->text(), linked + QStringLiteral(" : "));
    const CellIndex at = *CleverTableWidgetItem::label2index(linked);
    QCOMPARE(w->link_row, std::optional<int>(at.row));
    QCOMPARE(w->link_col, std::optional<int>(at.col));
    QCOMPARE(table()->selectedRanges().size(), 1);
    QCOMPARE(table()->selectedRanges().first().rowCount() * table()->selectedRanges().first().columnCount(), 1);
    QVERIFY(line()->hasFocus());
    QVERIFY(seam->messages.isEmpty());
}

// ---- Keys of the worked-on text ------------------------------------------------------

void TestWidgetKeys::keysOfTheWorkedOnText_data()
{
    QTest::addColumn<QString>("clipboard"); // put on the clipboard first ("": left)
    QTest::addColumn<QString>("keys");      // after a click on B2, which holds 7
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("clipboardAfter");

    QTest::newRow("typed, Ctrl+C copies the text") << "" << "123 ^A ^C" << QStringList{"B2=123", "B3=8"} << "123"
                                                  << "123";
    QTest::newRow("typed, Ctrl+V pastes into the text")
        << "4\t5\n6" << "1 ^V" << QStringList{"B2=14\t5\n6", "C2=", "B3=8"} << "14\t5\n6" << "4\t5\n6";
    QTest::newRow("cursor moved, Ctrl+V pastes into the text")
        << "4\t5" << "End ^V" << QStringList{"B2=74\t5", "C2="} << "74\t5" << "4\t5";
    QTest::newRow("clicked inside, Del deletes a character") << "" << "click Left Del" << QStringList{"B2=", "B3=8"}
                                                        << "" << "untouched";
    QTest::newRow("clicked inside, Ctrl+0 clears nothing") << "" << "click ^0" << QStringList{"B2=7", "B3=8"} << "7"
                                                          << "untouched";
    QTest::newRow("typed, Alt+A neither types nor sorts")
        << "" << "9 !A" << QStringList{"B2=9", "B3=8"} << "9" << "untouched";
    QTest::newRow("cursor moved, Alt+Down moves nothing")
        << "" << "Home !Down" << QStringList{"B2=7", "B3=8"} << "7" << "untouched";

    // Alt and Ctrl chords that are no command type nothing either.
    QTest::newRow("untouched, Alt+B") << "" << "!B" << QStringList{"B2=7"} << "7" << "untouched";
    QTest::newRow("untouched, Alt+Shift+A") << "" << "!+A" << QStringList{"B2=7", "B3=8"} << "7" << "untouched";
    QTest::newRow("untouched, Ctrl+Alt+K") << "" << "!^K" << QStringList{"B2=7"} << "7" << "untouched";
    QTest::newRow("untouched, Alt+5") << "" << "!5" << QStringList{"B2=7"} << "7" << "untouched";
    QTest::newRow("typed, Alt+B") << "" << "1 !B 2" << QStringList{"B2=12"} << "12" << "untouched";
    QTest::newRow("typed, Ctrl+Q") << "" << "1 ^Q" << QStringList{"B2=1"} << "1" << "untouched";
    QTest::newRow("cursor moved, Ctrl+Alt+A") << "" << "End !^A" << QStringList{"B2=7"} << "7" << "untouched";
}

void TestWidgetKeys::keysOfTheWorkedOnText()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, keys);
    QFETCH(QStringList, expected);

    fill({"B2=7", "B3=8"});
    if (!clipboard.isEmpty())
        QGuiApplication::clipboard()->setText(clipboard);
    QVERIFY(clickCell("B2"));
    {
        // No chooser may come.
        DialogDriver<DeleteInsertDialog> driver(choose(-1));
        QVERIFY(press(keys));
        QVERIFY(!driver.ran);
    }
    compareCells(expected);
    QTEST(line()->toPlainText(), "shown");
    QTEST(QGuiApplication::clipboard()->text(), "clipboardAfter");
    QCOMPARE(w->ui->inputLabel->text(), QStringLiteral("B2 : "));
    QVERIFY(seam->messages.isEmpty());
}

// ---- Editing chords on a freshly clicked cell -----------------------------------------

void TestWidgetKeys::chordsLeaveTheClickedCell_data()
{
    QTest::addColumn<QString>("shiftClick"); // "" or the far corner of a block
    QTest::addColumn<QString>("keys");
    for (const char *block : {"", "B4"}) {
        for (const char *keys : {"^Backspace", "^Del", "^D", "^K", "^X", "^H", "^W", "^U", "^Z", "^Y", "S-Del",
                                 "S-Ins", "^Backspace ^Del ^K"})
            QTest::addRow("%s%s", *block ? "block, " : "", keys) << QString::fromLatin1(block) << keys;
    }
}

// The text edit's own word and line deletion, cut and paste would act on the
// shown text, which is selected whole: they must not empty the cell.
void TestWidgetKeys::chordsLeaveTheClickedCell()
{
    QFETCH(QString, shiftClick);
    QFETCH(QString, keys);
    const QStringList cells{"A2=first word", "B2=2", "A3=3", "B4=4"};
    fill(cells);
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    QVERIFY(clickCell("A2"));
    if (!shiftClick.isEmpty())
        QVERIFY(clickCell(shiftClick, Qt::ShiftModifier));
    {
        DialogDriver<DeleteInsertDialog> driver(choose(-1)); // no chooser may come
        QVERIFY(press(keys));
        QVERIFY(!driver.ran);
    }
    compareCells(cells);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("pasted"));
    expectLinked("A2");
    // The line is still fresh: typing replaces the cell's text.
    QVERIFY(press("9"));
    compareCells({"A2=9", "B2=2"});
    QVERIFY(seam->messages.isEmpty());
}

// ---- The line names the cell the keys act on ------------------------------------------

void TestWidgetKeys::lineNamesTheCellAfterCommands_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("command");
    for (int rows : {20, 5000}) {
        const char *length = rows > 256 ? "long" : "short";
        QTest::addRow("%s table: Del on a whole column, then typing", length) << rows << "delete column";
        QTest::addRow("%s table: Insert Cols Left from C5, then Ctrl+0 and typing", length) << rows << "insert left";
        QTest::addRow("%s table: a column inserted from the header menu, then typing", length)
            << rows << "insert from header";
    }
}

void TestWidgetKeys::lineNamesTheCellAfterCommands()
{
    QFETCH(int, rows);
    QFETCH(QString, command);
    lengthen(rows);
    fill({"C1=3", "D1=4", "C5=5", "D5=6"});

    QCOMPARE(table()->rowCount(), rows);
    if (command == QLatin1String("delete column")) {
        QVERIFY(clickColumnHeader(2));
        expectLinked("C1");
        QVERIFY(press("Del"));
        compareCells({"C1=4", "C5=6", "D1=", "D5="});
        // Nothing is selected any more: the line shows no cell and takes no text.
        QVERIFY(table()->selectedRanges().isEmpty());
        QVERIFY(!table()->whole_cols);
        expectUnlinked();
        QVERIFY(press("999"));
        compareCells({"C1=4", "C5=6"});
        QVERIFY(!anyCellHolds(QStringLiteral("999")));
    } else if (command == QLatin1String("insert left")) {
        QVERIFY(clickCell("C5"));
        const CellIndex c5 = *CleverTableWidgetItem::label2index(QStringLiteral("C5"));
        const QPoint at = table()->visualRect(table()->model()->index(c5.row, c5.col)).center();
        {
            DialogDriver<DeleteInsertDialog> driver(choose(3)); // whole column
            QVERIFY(windowtest::chooseFromContextMenu(table(), at, QStringLiteral("插入")));
            QVERIFY(driver.ran);
        }
        // The window manager gives the window back its keyboard when the chooser goes.
        QVERIFY(testdisplay::showActive(w.get()));
        compareCells({"C5=", "D5=5", "E5=6", "D1=3"});
        expectLinked("D5");
        QVERIFY(press("^0"));
        compareCells({"D5=", "E5=6"});
        QVERIFY(press("7"));
        compareCells({"C5=", "D5=7", "E5=6"});
        expectLinked("D5");
    } else {
        QVERIFY(clickColumnHeader(2));
        QHeaderView *header = table()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(2) + header->sectionSize(2) / 2, header->height() / 2);
        QVERIFY(windowtest::chooseFromContextMenu(header, at, QStringLiteral("插入")));
        QVERIFY(testdisplay::showActive(w.get()));
        compareCells({"C1=", "D1=3", "D5=5", "E5=6"});
        // The whole column moved on to D; the line names its first cell.
        expectLinked("D1");
        QCOMPARE(table()->whole_cols, std::optional<QList<int>>(QList<int>{3}));
        QVERIFY(press("8"));
        compareCells({"C1=", "D1=8", "D5=5"});
    }
    QVERIFY(seam->messages.isEmpty());
}

// ---- An in-place edit goes on as the input line does -------------------------------------

void TestWidgetKeys::inPlaceEditGoesOn_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("next");
    QTest::newRow("Return: the cell below") << "Return" << "C4";
    QTest::newRow("keypad Enter: the cell below") << "Enter" << "C4";
    QTest::newRow("Shift+Return: the cell above") << "S-Return" << "C2";
    QTest::newRow("Tab: the cell to the right") << "Tab" << "D3";
    QTest::newRow("Shift+Tab: the cell to the left") << "S-Tab" << "B3";
}

void TestWidgetKeys::inPlaceEditGoesOn()
{
    QFETCH(QString, end);
    QFETCH(QString, next);
    fill({"C3=old", "C4=below"});
    QLineEdit *editor = doubleClickCell("C3");
    QVERIFY(editor != nullptr);
    editor->selectAll();
    QVERIFY(press(QStringLiteral("ed2 ") + end + QStringLiteral(" ret")));
    QVERIFY(line()->hasFocus());
    QTest::qWait(250); // past the relay of the finished edit
    compareCells({"C3=ed2", next + QStringLiteral("=ret")});
    expectLinked(next);
    QVERIFY(seam->messages.isEmpty());
}

// ---- Escape in the input line -------------------------------------------------------

void TestWidgetKeys::escapeGivesTheTableTheKeys_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("linked");
    QTest::newRow("Escape, Down, typing") << "Esc Down 5" << QStringList{"B2=7", "B3=5"} << "B3";
    QTest::newRow("typed, Escape, Right, typing") << "1 Esc Right 5" << QStringList{"B2=1", "C2=5"} << "C2";
    QTest::newRow("Escape, Ctrl+0") << "Esc ^0" << QStringList{"B2=", "B3=8"} << "B2";
    QTest::newRow("Escape, Alt+Down") << "Esc !Down" << QStringList{"B2=8", "B3=7"} << "B3";
    QTest::newRow("Ctrl+Return, Up, typing") << "^Return Up 5" << QStringList{"B1=5", "B2=7"} << "B1";
}

void TestWidgetKeys::escapeGivesTheTableTheKeys()
{
    QFETCH(QString, keys);
    QFETCH(QStringList, expected);
    QFETCH(QString, linked);
    fill({"B2=7", "B3=8"});
    QVERIFY(clickCell("B2"));
    QVERIFY(press(keys));
    compareCells(expected);
    expectLinked(linked);
    QVERIFY(seam->messages.isEmpty());
}

// ---- The keyboard in the table ----------------------------------------------------------

void TestWidgetKeys::typingReachesTheNamedCell_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("expected"); // every non-blank cell afterwards
    QTest::addColumn<QString>("linked");      // the cell the line names at the end; "" none

    const QStringList column{"A1=1", "A2=2", "A3=3", "A4=4", "A5=5"};
    QTest::newRow("Escape, three arrows down, typing, Return")
        << 20 << column << "click:A1 Esc Down Down Down zz Return"
        << QStringList{"A1=1", "A2=2", "A3=3", "A4=zz", "A5=5"} << "A5";
    QTest::newRow("Escape, right, right, down, typing") << 20 << QStringList{"B1=b"} << "click:B1 Esc Right Right Down qq"
                                                        << QStringList{"B1=b", "D2=qq"} << "D2";
    QTest::newRow("typed, Escape, typing, Return, typing")
        << 20 << QStringList{"A9=9"} << "click:A8 x1 Esc x2 Return x3" << QStringList{"A8=x2", "A9=x3"} << "A9";
    QTest::newRow("Escape, Tab, typing, Shift+Tab, typing")
        << 20 << QStringList{"B2=7"} << "click:B2 Esc Tab 5 S-Tab 6" << QStringList{"B2=6", "C2=5"} << "B2";
    QTest::newRow("Escape, Return, Shift+Return, typing")
        << 20 << QStringList{"B2=7"} << "click:B2 Esc Return S-Return S-Return 6" << QStringList{"B1=6", "B2=7"} << "B1";
    QTest::newRow("typed, Escape, Ctrl+V, typing")
        << 20 << QStringList{"D6=6"} << "click:D5 abc Esc ^V NEW" << QStringList{"D5=NEW", "D6=6"} << "D5";
    QTest::newRow("in-place edit ended by the scroll bar, Return, typing, Return")
        << 20 << QStringList{"B5=old", "B7=7"} << "dbl:B5 ^A typed hscroll Return after Return"
        << QStringList{"B5=typed", "B6=after", "B7=7"} << "B7";

    // Each chooser command and the transposition, then typing and Return.
    const QStringList block{"B4=b4", "C4=c4", "C5=c5", "D5=d5", "C6=c6"};
    for (int rows : {20, 5000}) {
        const char *length = rows > 256 ? "long" : "short";
        QTest::addRow("%s table: insert, cells shift right", length)
            << rows << block << "click:C5 menu:C5:插入:0 NEW Return"
            << QStringList{"B4=b4", "C4=c4", "C5=NEW", "D5=c5", "E5=d5", "C6=c6"} << "C6";
        QTest::addRow("%s table: insert, cells shift down", length)
            << rows << block << "click:C5 menu:C5:插入:1 NEW Return"
            << QStringList{"B4=b4", "C4=c4", "C5=NEW", "C6=c5", "D5=d5", "C7=c6"} << "C6";
        // Whole rows or columns removed take the selection with them: the
        // line names no cell, and typing changes nothing.
        QTest::addRow("%s table: delete from the menu, entire row", length)
            << rows << block << "click:C5 menu:C5:删除:2 NEW Return" << QStringList{"B4=b4", "C4=c4", "C5=c6"} << "";
        QTest::addRow("%s table: delete from the menu, entire column", length)
            << rows << block << "click:C5 menu:C5:删除:3 NEW Return" << QStringList{"B4=b4", "C5=d5"} << "";
        QTest::addRow("%s table: Del, entire row", length)
            << rows << block << "click:C5 Del:2 NEW Return" << QStringList{"B4=b4", "C4=c4", "C5=c6"} << "";
        QTest::addRow("%s table: Del, entire column", length)
            << rows << block << "click:C5 Del:3 NEW Return" << QStringList{"B4=b4", "C5=d5"} << "";
        QTest::addRow("%s table: Del, cells shift up", length)
            << rows << block << "click:C5 Del:1 NEW Return"
            << QStringList{"B4=b4", "C4=c4", "C5=NEW", "D5=d5"} << "C6";
        QTest::addRow("%s table: delete from the menu, cells shift left", length)
            << rows << block << "click:C5 menu:C5:删除:0 NEW Return"
            << QStringList{"B4=b4", "C4=c4", "C5=NEW", "C6=c6"} << "C6";
    }
    QTest::newRow("load with the table's keyboard") << 20 << QStringList{"C5=5"} << "click:C5 Esc load NEW Return"
                                                    << QStringList{"A1=1", "B1=2", "A2=3", "B2=4"} << "";
    QTest::newRow("load with the line's keyboard") << 20 << QStringList{"C5=5"} << "click:C5 load NEW Return"
                                                   << QStringList{"A1=1", "B1=2", "A2=3", "B2=4"} << "";
    QTest::newRow("Escape, Alt+A sorts, typing") << 20 << QStringList{"C1=3", "C2=1", "C3=2"} << "click:C2 Esc !A NEW Return"
                                                 << QStringList{"C1=1", "C2=NEW", "C3=3"} << "C3";
    QTest::newRow("transposition") << 20 << block << "click:C5 menu:C5:列表转置 NEW Return"
                                   << QStringList{"D2=b4", "D3=c4", "E3=c5", "C5=NEW", "E4=d5", "F3=c6"} << "C6";
}

// Wherever the keyboard is after a key or a command, typing reaches the cell
// the input line names, and no other cell changes.
void TestWidgetKeys::typingReachesTheNamedCell()
{
    QFETCH(int, rows);
    QFETCH(QStringList, cells);
    QFETCH(QString, steps);
    QFETCH(QStringList, expected);
    QFETCH(QString, linked);

    if (rows > 20)
        lengthen(rows);
    fill(cells);
    QVERIFY(act(steps));
    QTest::qWait(250); // past the relay of a finished in-place edit
    expected.sort();
    QCOMPARE(cellsNearTheStart(), expected);
    if (linked.isEmpty())
        expectUnlinked();
    else
        expectLinked(linked);
    QVERIFY(seam->messages.isEmpty());
}

void TestWidgetKeys::shiftArrowsAfterEscape_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("20 rows") << 20;
    QTest::newRow("5000 rows") << 5000;
}

// Every Shift+arrow after Escape extends the selection; the keyboard stays
// in the table and the line keeps naming where the selection starts.
void TestWidgetKeys::shiftArrowsAfterEscape()
{
    QFETCH(int, rows);
    w->resize(800, 600);
    QCoreApplication::processEvents();
    if (rows > 20)
        lengthen(rows);
    fill({"A1=1"});
    QVERIFY(act(QStringLiteral("click:A1 Esc")));
    for (int i = 0; i < 12; ++i)
        QVERIFY(press(QStringLiteral("S-Right")));
    QVERIFY(press(QStringLiteral("S-Down")));
    expectSelection(QTableWidgetSelectionRange(0, 0, 1, 12));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(QApplication::focusWidget(), table());
    expectLinked("A1");
    QCOMPARE(cellsNearTheStart(), QStringList{"A1=1"});
}

void TestWidgetKeys::composedTextReachesTheNamedCell_data()
{
    QTest::addColumn<QStringList>("preedits"); // shown while composing, before the commit
    QTest::addColumn<QString>("commit");
    QTest::newRow("committed at once") << QStringList{} << QStringLiteral("数据");
    QTest::newRow("composed, then committed") << QStringList{"s", "shu"} << QStringLiteral("数");
}

// Text an input method composes while the table holds the keyboard reaches
// the cell the line names, as typed text does.
void TestWidgetKeys::composedTextReachesTheNamedCell()
{
    QFETCH(QStringList, preedits);
    QFETCH(QString, commit);
    fill({"B2=7", "B3=8"});
    QVERIFY(act(QStringLiteral("click:B2 Esc")));
    QCOMPARE(QApplication::focusWidget(), table());
    // The input method speaks to whatever holds the keyboard at each step.
    for (const QString &preedit : preedits) {
        QInputMethodEvent composing(preedit, {});
        QApplication::sendEvent(QApplication::focusWidget(), &composing);
    }
    QInputMethodEvent committed;
    committed.setCommitString(commit);
    QApplication::sendEvent(QApplication::focusWidget(), &committed);
    QCOMPARE(cellsNearTheStart(), (QStringList{"B2=" + commit, "B3=8"}));
    QVERIFY(line()->hasFocus());
    QVERIFY(press(QStringLiteral("Return 9")));
    QCOMPARE(cellsNearTheStart(), (QStringList{"B2=" + commit, "B3=9"}));
}

// ---- Where a Shift extension starts ---------------------------------------------------

namespace {

// The form's sample data, as "A1=2".
const QStringList sampleCells{"A1=2", "A2=4", "A3=6", "A4=8", "A5=10",
                              "B1=0.1", "B2=0.3", "B3=0.6", "B4=1.1", "B5=1.7"};

// `table` with the entries of `changes` ("A2=x") put over it.
QMap<QString, QString> withChanges(QMap<QString, QString> table, const QStringList &changes)
{
    for (const QString &entry : changes) {
        const qsizetype equals = entry.indexOf(u'=');
        table.insert(entry.left(equals), entry.mid(equals + 1));
    }
    return table;
}

// The sample data in a table made `rows` long by lengthen(), by label, as far
// as cellsNearTheStart() looks.
QMap<QString, QString> sampleTable(int rows)
{
    QStringList cells = sampleCells;
    if (rows > 0 && rows <= 40)
        cells << QStringLiteral("A") + celltext::intText(rows) + QStringLiteral("=end");
    return withChanges({}, cells);
}

// The non-blank cells of `table`, sorted, as "A1=2".
QStringList nonBlankCells(const QMap<QString, QString> &table)
{
    QStringList cells;
    for (auto entry = table.cbegin(); entry != table.cend(); ++entry)
        if (!celltext::isBlankText(entry.value()))
            cells << entry.key() + u'=' + entry.value();
    cells.sort();
    return cells;
}

QString labelOf(int row, int col)
{
    return *CleverTableWidgetItem::index2label(row, col);
}

// The copy of the block from `first` to `last` of `table`, as the clipboard holds it.
QString copyOf(const QMap<QString, QString> &table, const CellIndex &first, const CellIndex &last)
{
    QStringList lines;
    for (int row = first.row; row <= last.row; ++row) {
        QStringList fields;
        for (int col = first.col; col <= last.col; ++col)
            fields << table.value(labelOf(row, col));
        lines << fields.join(u'\t');
    }
    return lines.join(u'\n');
}

} // namespace

bool TestWidgetKeys::openSampleWindow(int rows)
{
    windowtest::closeWindow(seam, w);
    windowtest::openWindow(seam, w);
    if (!testdisplay::showActive(w.get()))
        return false;
    w->ui->tabWidget->setCurrentIndex(0);
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    if (rows > 0)
        lengthen(rows);
    return true;
}

void TestWidgetKeys::shiftExtendsFromTheNamedCell_data()
{
    QTest::addColumn<QString>("steps");       // from the sample data: a value typed, then on to another cell
    QTest::addColumn<QStringList>("changes"); // what the steps changed
    QTest::addColumn<QString>("named");       // the cell the line names then
    QTest::addColumn<QStringList>("extend");  // Shift+arrows or "shift:CELL", checked one after another
    QTest::addColumn<QStringList>("last");    // the selection's far corner after each

    struct Way
    {
        const char *name;
        const char *steps;
        QStringList changes;
        const char *named;
    };
    const Way ways[] = {
        {"Return", "click:B1 y Return Esc", {"B1=y"}, "B2"},
        {"keypad Enter", "click:B1 y Enter Esc", {"B1=y"}, "B2"},
        {"Tab", "click:A5 v Tab Esc", {"A5=v"}, "B5"},
        {"Shift+Return", "click:B3 s S-Return Esc", {"B3=s"}, "B2"},
        {"Shift+Tab", "click:C2 t S-Tab Esc", {"C2=t"}, "B2"},
        {"in-place edit, Return", "dbl:B1 ^A e Return wait Esc", {"B1=e"}, "B2"},
        {"in-place edit, Shift+Tab", "dbl:C3 ^A e S-Tab wait Esc", {"C3=e"}, "B3"},
        {"Alt+Down", "click:A2 m Esc !Down", {"A2=6", "A3=m"}, "A3"},
        {"Alt+Right", "click:A2 m Esc !Right", {"A2=0.3", "B2=m"}, "B2"},
        {"Alt+Down from the clicked cell", "click:A2 !Down Esc", {"A2=6", "A3=4"}, "A3"},
    };
    // The length of the table changes nothing here: every way stays near its top.
    for (const Way &way : ways) {
        const CellIndex named = *CleverTableWidgetItem::label2index(QString::fromLatin1(way.named));
        const struct
        {
            const char *name;
            QStringList keys;
            QStringList last;
        } extensions[] = {
            {"Shift+Down, twice more", {"S-Down", "S-Down S-Down"},
             {labelOf(named.row + 1, named.col), labelOf(named.row + 3, named.col)}},
            {"Shift+Right", {"S-Right"}, {labelOf(named.row, named.col + 1)}},
            {"Shift+click", {QStringLiteral("shift:") + labelOf(named.row + 2, named.col + 1)},
             {labelOf(named.row + 2, named.col + 1)}},
        };
        for (const auto &extension : extensions)
            QTest::addRow("%s, %s", way.name, extension.name)
                << QString::fromLatin1(way.steps) << way.changes << QString::fromLatin1(way.named) << extension.keys
                << extension.last;
    }
}

// Wherever the program itself went on to a cell, a Shift extension starts
// from the cell the input line names, as after a click there; a copy takes
// that block, and typing reaches that cell and changes no other.
void TestWidgetKeys::shiftExtendsFromTheNamedCell()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, changes);
    QFETCH(QString, named);
    QFETCH(QStringList, extend);
    QFETCH(QStringList, last);

    QVERIFY(openSampleWindow(20));
    QVERIFY(act(steps));
    const QMap<QString, QString> before = withChanges(sampleTable(20), changes);
    QCOMPARE(cellsNearTheStart(), nonBlankCells(before));
    expectLinked(named);
    const CellIndex first = *CleverTableWidgetItem::label2index(named);
    // The cell alone: a Shift still held on the way there extended nothing.
    expectSelection(QTableWidgetSelectionRange(first.row, first.col, first.row, first.col));
    if (QTest::currentTestFailed())
        return;

    for (qsizetype step = 0; step < extend.size(); ++step) {
        const CellIndex far = *CleverTableWidgetItem::label2index(last[step]);
        QVERIFY(act(extend[step]));
        expectSelection(QTableWidgetSelectionRange(first.row, first.col, far.row, far.col));
        if (QTest::currentTestFailed())
            return;
        expectLinked(named);
        QVERIFY(press(QStringLiteral("^C")));
        QCOMPARE(QGuiApplication::clipboard()->text(), copyOf(before, first, far));
    }
    QVERIFY(press(QStringLiteral("z")));
    QCOMPARE(cellsNearTheStart(), nonBlankCells(withChanges(before, {named + QStringLiteral("=z")})));
    expectLinked(named);
    QVERIFY(seam->messages.isEmpty());
}

bool TestWidgetKeys::clickShownPart(const CellIndex &cell)
{
    const QRect shown =
        table()->visualRect(table()->model()->index(cell.row, cell.col)).intersected(table()->viewport()->rect());
    if (shown.isEmpty())
        return false;
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, shown.center());
    return QTest::qWaitFor([this] { return QApplication::focusWidget() == line(); });
}

void TestWidgetKeys::shiftExtendsFromACellMadeAtTheEnd_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("down"); // Return at the last row; else Tab at the last column
    QTest::newRow("sample rows: Return at the last row") << 0 << true;
    QTest::newRow("20 rows: Tab at the last column") << 20 << false;
    QTest::newRow("5000 rows: Tab at the last column") << 5000 << false;
}

// Return or Tab from the last, partly shown row or column of the growing grid
// makes the cell to go on to first; a Shift extension then starts there.
void TestWidgetKeys::shiftExtendsFromACellMadeAtTheEnd()
{
    QFETCH(int, rows);
    QFETCH(bool, down);
    QVERIFY(openSampleWindow(rows));
    w->resize(1250, 800);
    QCoreApplication::processEvents();
    if (rows == 0) {
        // Only the sample rows, and what the grid adds to fill the view.
        cutGrid(5);
    }
    const CellIndex edge = down ? CellIndex{table()->rowCount() - 1, 1} : CellIndex{1, table()->columnCount() - 1};
    const int length = down ? table()->rowCount() : table()->columnCount();
    QVERIFY(clickShownPart(edge));
    QVERIFY(press(down ? QStringLiteral("w Return Esc") : QStringLiteral("w Tab Esc")));
    QVERIFY((down ? table()->rowCount() : table()->columnCount()) > length);
    const CellIndex next = down ? CellIndex{edge.row + 1, edge.col} : CellIndex{edge.row, edge.col + 1};
    expectLinked(labelOf(next.row, next.col));

    // Back over the cell left: the block of the two, named by the first.
    QVERIFY(press(down ? QStringLiteral("S-Up") : QStringLiteral("S-Left")));
    expectSelection(QTableWidgetSelectionRange(edge.row, edge.col, next.row, next.col));
    if (QTest::currentTestFailed())
        return;
    expectLinked(labelOf(edge.row, edge.col));
    QVERIFY(press(QStringLiteral("^C")));
    QCOMPARE(QGuiApplication::clipboard()->text(), down ? QStringLiteral("w\n") : QStringLiteral("w\t"));
    QVERIFY(press(QStringLiteral("z")));
    QCOMPARE(cellsNearTheStart(),
             nonBlankCells(withChanges(sampleTable(rows), {labelOf(edge.row, edge.col) + QStringLiteral("=z")})));
    QVERIFY(seam->messages.isEmpty());
}

void TestWidgetKeys::shiftStepsAcrossGrowth_data()
{
    QTest::addColumn<bool>("sample"); // the form's sample data; else 16 rows of "a1" to "d16"
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("start"); // where the extension began
    QTest::newRow("16 rows: Shift+Down to the end and two back")
        << false << "click:B10 Esc S-Down S-Down S-Down S-Down S-Down S-Down S-Up S-Up" << "B10";
    QTest::newRow("sample data: Shift+PageDown twice and back")
        << true << "click:B2 Esc S-PgDn S-PgDn S-PgUp S-PgUp" << "B2";
}

// Shift steps that take the view to the end of the growing grid, which adds
// rows there, and back: the selection is one block from where the extension
// began to the current cell, Ctrl+C copies it, the line names its first cell
// and typing reaches that cell alone.
void TestWidgetKeys::shiftStepsAcrossGrowth()
{
    QFETCH(bool, sample);
    QFETCH(QString, steps);
    QFETCH(QString, start);
    if (sample) {
        QVERIFY(openSampleWindow(0));
    } else {
        QStringList cells;
        for (int row = 0; row < 16; ++row)
            for (int col = 0; col < 4; ++col)
                cells << labelOf(row, col) + u'=' + labelOf(row, col).toLower();
        fill(cells);
    }
    w->resize(900, 560);
    QCoreApplication::processEvents();
    cutGrid(sample ? 5 : 16);
    const QStringList before = cellsNearTheStart();
    QSignalSpy grown(table()->model(), &QAbstractItemModel::rowsInserted);

    QVERIFY(act(steps));
    QVERIFY2(!grown.isEmpty(), "the grid did not grow");
    const CellIndex first = *CleverTableWidgetItem::label2index(start);
    const QModelIndex current = table()->currentIndex();
    const QTableWidgetSelectionRange block(std::min(first.row, current.row()), first.col,
                                           std::max(first.row, current.row()), first.col);
    expectSelection(block);
    if (QTest::currentTestFailed())
        return;
    const QString named = labelOf(block.topRow(), block.leftColumn());
    expectLinked(named);
    QVERIFY(press(QStringLiteral("^C")));
    QStringList copied;
    for (int row = block.topRow(); row <= block.bottomRow(); ++row)
        copied << rawText(table(), {row, first.col});
    QCOMPARE(QGuiApplication::clipboard()->text(), copied.join(u'\n'));
    QVERIFY(press(QStringLiteral("z")));
    QStringList after = nonBlankCells(withChanges(withChanges({}, before), {named + QStringLiteral("=z")}));
    QCOMPARE(cellsNearTheStart(), after);
    QVERIFY(seam->messages.isEmpty());
}

void TestWidgetKeys::cutGrid(int rows)
{
    {
        const auto bulk = table()->bulk_change();
        table()->setRowCount(rows);
    }
    table()->_fill_visible_area();
    QCoreApplication::processEvents();
}

bool TestWidgetKeys::openFirstView()
{
    if (!openSampleWindow(0))
        return false;
    w->resize(800, 600);
    QCoreApplication::processEvents();
    cutGrid(5);
    return true;
}

bool TestWidgetKeys::turnWheel(Qt::Orientation orientation, int notches)
{
    QWidget *viewport = table()->viewport();
    const QPointF at = viewport->rect().center();
    const QPoint delta = orientation == Qt::Vertical ? QPoint(0, 120 * notches) : QPoint(120 * notches, 0);
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
    QCoreApplication::processEvents();
    return event.isAccepted();
}

bool TestWidgetKeys::wheelToTheEndAndBack(Qt::Orientation orientation)
{
    const bool vertical = orientation == Qt::Vertical;
    const auto count = [this, vertical] { return vertical ? table()->rowCount() : table()->columnCount(); };
    const int before = count();
    for (int i = 0; i < 40 && count() == before; ++i)
        turnWheel(orientation, -1);
    if (count() == before)
        return false;
    for (int i = 0; i < 40 && count() != before; ++i)
        turnWheel(orientation, 1);
    return count() == before;
}

namespace {

// The last section that `header` shows whole within `extent`.
int lastWholeSection(const QHeaderView *header, int extent)
{
    int section = header->count() - 1;
    while (section > 0 && header->sectionViewportPosition(section) + header->sectionSize(section) > extent)
        --section;
    return section;
}

// Picks `entry` from the menu of a right-click on the part of `section`
// that `header` shows; false where it shows none.
bool chooseFromHeader(QHeaderView *header, int section, const QString &entry)
{
    const int start = std::max(header->sectionViewportPosition(section), 0);
    const int end = std::min(header->sectionViewportPosition(section) + header->sectionSize(section),
                             header->orientation() == Qt::Horizontal ? header->viewport()->width()
                                                                     : header->viewport()->height());
    if (end <= start)
        return false;
    const int middle = (start + end) / 2;
    const QPoint at = header->orientation() == Qt::Horizontal ? QPoint(middle, header->height() / 2)
                                                              : QPoint(header->width() / 2, middle);
    return windowtest::chooseFromContextMenu(header, at, entry);
}

} // namespace

void TestWidgetKeys::arrowsGoOnFromTheGridsEnd_data()
{
    QTest::addColumn<bool>("down"); // from the last row shown whole, in column B; else from the last column, in row 2
    QTest::addColumn<QString>("keys"); // after Escape there
    QTest::addColumn<int>("far");      // the current cell then, so many cells on
    QTest::addColumn<int>("named");    // the cell the line names, where the selection begins
    QTest::newRow("Return three times, Down twice") << true << "Return Return Return Down Down" << 5 << 5;
    QTest::newRow("keypad Enter three times, Down twice") << true << "Enter Enter Enter Down Down" << 5 << 5;
    QTest::newRow("Return three times, Shift+Down twice") << true << "Return Return Return S-Down S-Down" << 5 << 3;
    QTest::newRow("Return once, Down twice") << true << "Return Down Down" << 3 << 3;
    QTest::newRow("Tab three times, Right twice") << false << "Tab Tab Tab Right Right" << 5 << 5;
    QTest::newRow("Tab three times, Shift+Right twice") << false << "Tab Tab Tab S-Right S-Right" << 5 << 3;
}

// Return, Enter or Tab that go on to the end of the growing grid leave it as
// a scroll there does: the arrows go on past that end, the grid growing
// under them, and typing reaches the cell the line names.
void TestWidgetKeys::arrowsGoOnFromTheGridsEnd()
{
    QFETCH(bool, down);
    QFETCH(QString, keys);
    QFETCH(int, far);
    QFETCH(int, named);
    QVERIFY(openFirstView());
    const QSize shown = table()->viewport()->size();
    const CellIndex edge = down ? CellIndex{lastWholeSection(table()->verticalHeader(), shown.height()), 1}
                                : CellIndex{1, lastWholeSection(table()->horizontalHeader(), shown.width())};
    const auto onward = [&](int steps) {
        return down ? CellIndex{edge.row + steps, edge.col} : CellIndex{edge.row, edge.col + steps};
    };
    QVERIFY(clickCell(labelOf(edge.row, edge.col)));
    QVERIFY(press(QStringLiteral("Esc ") + keys));

    const CellIndex first = onward(named);
    const CellIndex last = onward(far);
    QCOMPARE(labelOf(table()->currentRow(), table()->currentColumn()), labelOf(last.row, last.col));
    expectSelection(QTableWidgetSelectionRange(first.row, first.col, last.row, last.col));
    if (QTest::currentTestFailed())
        return;
    expectLinked(labelOf(first.row, first.col));
    // The grid went on growing as it does under those keys anywhere.
    QVERIFY(down ? table()->rowCount() > last.row + 1 : table()->columnCount() > last.col + 1);
    QVERIFY(press(QStringLiteral("z")));
    QCOMPARE(cellsNearTheStart(),
             nonBlankCells(withChanges(sampleTable(0), {labelOf(first.row, first.col) + QStringLiteral("=z")})));
    QVERIFY(seam->messages.isEmpty());
}

void TestWidgetKeys::arrowsGoOnAfterTheViewWentBack_data()
{
    QTest::addColumn<bool>("down");  // Down from A1; else Right
    QTest::addColumn<int>("past");   // how far the first walk goes past the last row (column) shown whole;
                                     // -1: onto the grid's last row as the window opens, under the horizontal bar
    QTest::addColumn<int>("shrink"); // the window made so much lower (narrower) then
    // After Escape there: the keys back to A1, or "wheel" (then a click on A1);
    // or, staying on the cell the walk reached, "" (nothing more), "top" (the
    // wheel turned back 5 notches, to the top) or "delete" (the grid's last
    // column deleted from its header's menu).
    QTest::addColumn<QString>("back");
    QTest::addColumn<int>("on"); // 0: from A1 past the last row (column) then shown; else so many steps on from there
    QTest::newRow("Down, PageUp twice") << true << 3 << 0 << "PgUp PgUp" << 0;
    QTest::newRow("Right, Home") << false << 2 << 0 << "Home" << 0;
    QTest::newRow("Down, the wheel back") << true << 2 << 0 << "wheel" << 0;
    QTest::newRow("Right, the wheel back") << false << 2 << 0 << "wheel" << 0;
    QTest::newRow("Down, a lower window, PageUp twice") << true << 2 << 20 << "PgUp PgUp" << 0;
    QTest::newRow("Right, a narrower window, Home") << false << 2 << 40 << "Home" << 0;
    QTest::newRow("Down to the end, window 150 px lower, Down") << true << 2 << 150 << "" << 1;
    QTest::newRow("Right to the end, window 150 px narrower, Right") << false << 2 << 150 << "" << 1;
    QTest::newRow("Down onto the row under the horizontal scroll bar, wheel to the top, Down")
        << true << -1 << 0 << "top" << 1;
    QTest::newRow("Right to the end, delete the last column from its header, Right")
        << false << 2 << 0 << "delete" << 1;
}

// Past the end of the growing grid and back, by keys, the wheel, a smaller
// window or a deletion, then on again, from A1 or from where the walk
// stopped: the arrows go on past the last row (column) shown, the grid
// growing under them, and typing reaches the cell they reach.
void TestWidgetKeys::arrowsGoOnAfterTheViewWentBack()
{
    QFETCH(bool, down);
    QFETCH(int, past);
    QFETCH(int, shrink);
    QFETCH(QString, back);
    QFETCH(int, on);
    QVERIFY(openFirstView());
    const auto lastShown = [this, down] {
        const QSize shown = table()->viewport()->size();
        return down ? lastWholeSection(table()->verticalHeader(), shown.height())
                    : lastWholeSection(table()->horizontalHeader(), shown.width());
    };
    const auto count = [this, down] { return down ? table()->rowCount() : table()->columnCount(); };
    const QString step = down ? QStringLiteral("Down ") : QStringLiteral("Right ");
    if (past < 0) {
        // The grid's last row starts inside the view taken without scroll
        // bars, and the horizontal bar covers it.
        QVERIFY(table()->horizontalScrollBar()->isVisible());
        QVERIFY(table()->rowViewportPosition(count() - 1) + table()->rowHeight(count() - 1)
                > table()->viewport()->height());
    }
    QVERIFY(act(QStringLiteral("click:A1 Esc ") + step.repeated(past < 0 ? count() - 1 : lastShown() + past)));
    const int walked = down ? table()->currentRow() : table()->currentColumn();
    if (shrink > 0) {
        w->resize(down ? QSize(800, 600 - shrink) : QSize(800 - shrink, 600));
        QTRY_COMPARE(w->size().height() + w->size().width(), 1400 - shrink);
    }
    if (back == QLatin1String("wheel")) {
        QVERIFY(turnWheel(down ? Qt::Vertical : Qt::Horizontal, 3));
        QVERIFY(act(QStringLiteral("click:A1 Esc")));
    } else if (back == QLatin1String("top")) {
        QVERIFY(turnWheel(Qt::Vertical, 5));
        QCOMPARE(table()->verticalScrollBar()->value(), 0);
    } else if (back == QLatin1String("delete")) {
        // The grid's last column, shown in part right of the current one.
        QVERIFY(chooseFromHeader(table()->horizontalHeader(), count() - 1, QStringLiteral("删除")));
        QVERIFY(testdisplay::showActive(w.get()));
        QVERIFY(act(QStringLiteral("Esc")));
    } else {
        QVERIFY(act(back));
    }
    // Wherever the view came to stand, the grid fills it: no blank space
    // lies below its last row or right of its last column.
    const int lastRow = table()->rowCount() - 1;
    const int lastCol = table()->columnCount() - 1;
    QVERIFY(table()->rowViewportPosition(lastRow) + table()->rowHeight(lastRow) > table()->viewport()->height());
    QVERIFY(table()->columnViewportPosition(lastCol) + table()->columnWidth(lastCol) > table()->viewport()->width());
    const int last = lastShown();
    const int reachedAt = on == 0 ? last + 2 : walked + on;
    QVERIFY(act(step.repeated(on == 0 ? last + 2 : on)));
    const CellIndex reached = down ? CellIndex{reachedAt, 0} : CellIndex{0, reachedAt};
    const QString label = labelOf(reached.row, reached.col);
    QCOMPARE(labelOf(table()->currentRow(), table()->currentColumn()), label);
    expectSelection(QTableWidgetSelectionRange(reached.row, reached.col, reached.row, reached.col));
    if (QTest::currentTestFailed())
        return;
    expectLinked(label);
    // One more lies beyond the cell reached, wherever the view stands.
    QVERIFY(count() > reachedAt + 1);
    QVERIFY(press(QStringLiteral("z")));
    QCOMPARE(cellsNearTheStart(), nonBlankCells(withChanges(sampleTable(0), {label + QStringLiteral("=z")})));
    QVERIFY(seam->messages.isEmpty());
}

void TestWidgetKeys::ctrlKeysMoveTheSelection_data()
{
    QTest::addColumn<QString>("steps"); // the last one a key with Ctrl
    // The current cell then; "end": the last row's last column before the key;
    // "below": lower in the same column, wherever Qt's page takes it.
    QTest::addColumn<QString>("far");
    QTest::addColumn<QString>("named"); // where the selection begins; "": the far cell
    QTest::newRow("Ctrl+Home") << "click:C3 Esc ^Home" << "A1" << "";
    QTest::newRow("Ctrl+End") << "click:C3 Esc ^End" << "end" << "";
    QTest::newRow("Ctrl+Down") << "click:C3 Esc ^Down" << "C4" << "";
    QTest::newRow("Ctrl+Up") << "click:C3 Esc ^Up" << "C2" << "";
    QTest::newRow("Ctrl+Left") << "click:C3 Esc ^Left" << "B3" << "";
    QTest::newRow("Ctrl+Right") << "click:C3 Esc ^Right" << "D3" << "";
    QTest::newRow("Ctrl+PageUp") << "click:C3 Esc ^PgUp" << "C1" << "";
    QTest::newRow("Ctrl+PageDown") << "click:C3 Esc ^PgDn" << "below" << "";
    QTest::newRow("Ctrl+Tab") << "click:C3 Esc ^Tab" << "D3" << "";
    QTest::newRow("Ctrl+Shift+Tab") << "click:C3 Esc ^S-Tab" << "B3" << "";
    QTest::newRow("Ctrl+Shift+Home") << "click:C3 Esc ^+Home" << "A1" << "C3";
    QTest::newRow("Ctrl+Shift+End") << "click:C3 Esc ^+End" << "end" << "C3";
    QTest::newRow("Ctrl+Home from a cell gone on to below the view")
        << "click:D14 Return Return Esc ^Home" << "A1" << "";
}

// Ctrl+Home, Ctrl+End, the Ctrl+arrows, the page keys and Tab with Ctrl move
// the selection where they move the current cell, as the keys without Ctrl do
// (with Shift, extending from the cell the line named): the line names the
// selection's first cell and typing reaches it.
void TestWidgetKeys::ctrlKeysMoveTheSelection()
{
    QFETCH(QString, steps);
    QFETCH(QString, far);
    QFETCH(QString, named);
    QVERIFY(openFirstView());
    QStringList words = steps.split(u' ');
    const QString key = words.takeLast();
    QVERIFY(act(words.join(u' ')));
    const CellIndex end{table()->rowCount() - 1, table()->columnCount() - 1};
    const CellIndex start{table()->currentRow(), table()->currentColumn()};
    QVERIFY(press(key));

    CellIndex to{table()->currentRow(), table()->currentColumn()};
    if (far == QLatin1String("end")) {
        to = end;
    } else if (far == QLatin1String("below")) {
        QCOMPARE(to.col, start.col);
        QVERIFY(to.row > start.row);
    } else {
        to = *CleverTableWidgetItem::label2index(far);
    }
    const CellIndex from = named.isEmpty() ? to : *CleverTableWidgetItem::label2index(named);
    QCOMPARE(labelOf(table()->currentRow(), table()->currentColumn()), labelOf(to.row, to.col));
    const QTableWidgetSelectionRange block(std::min(from.row, to.row), std::min(from.col, to.col),
                                           std::max(from.row, to.row), std::max(from.col, to.col));
    expectSelection(block);
    if (QTest::currentTestFailed())
        return;
    // The line names the block's first cell.
    const CellIndex first{block.topRow(), block.leftColumn()};
    const QString label = labelOf(first.row, first.col);
    expectLinked(label);
    QVERIFY(press(QStringLiteral("z")));
    QCOMPARE(rawText(table(), first), QStringLiteral("z"));
    QCOMPARE(cellsNearTheStart(), nonBlankCells(withChanges(sampleTable(0), {label + QStringLiteral("=z")})));
    QVERIFY(seam->messages.isEmpty());
}

void TestWidgetKeys::ctrlClickedBlockKeptAcrossACountChange_data()
{
    QTest::addColumn<QString>("change"); // between the Shift steps
    QTest::newRow("no change") << "";
    QTest::newRow("a row added and given back by the wheel") << "wheel";
    QTest::newRow("a column added and given back by the wheel") << "hwheel";
}

// A block Ctrl+clicked before a Shift extension that overlapped it stays as
// it was across a change of the row or column count: the selection, the
// order of its ranges and so the cell the line names are those the same keys
// give without the change.
void TestWidgetKeys::ctrlClickedBlockKeptAcrossACountChange()
{
    QFETCH(QString, change);
    QVERIFY(openFirstView());
    QVERIFY(act(QStringLiteral("click:A1 Esc S-Down S-Down ctrl:C1 Esc S-Left S-Left ") + change
                + QStringLiteral(" S-Right S-Right")));
    QStringList ranges;
    for (const QTableWidgetSelectionRange &range : table()->selectedRanges())
        ranges << labelOf(range.topRow(), range.leftColumn()) + u':' + labelOf(range.bottomRow(), range.rightColumn());
    QCOMPARE(ranges, (QStringList{"A1:A3", "C1:C1"}));
    QCOMPARE(labelOf(table()->currentRow(), table()->currentColumn()), QStringLiteral("C1"));
    expectLinked("A1");
    QVERIFY(press(QStringLiteral("z")));
    QCOMPARE(cellsNearTheStart(), nonBlankCells(withChanges(sampleTable(0), {"A1=z"})));
    QVERIFY(seam->messages.isEmpty());
}

// ---- On the growing grid of a long table -------------------------------------------

namespace {

// A table below and one above the length where a column change goes in one pass.
void addGridLengths()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("200 rows") << 200;
    QTest::newRow("300 rows") << 300;
}

} // namespace

void TestWidgetKeys::openEditKeptWhileTheGridGivesBack_data()
{
    addGridLengths();
}

// Making the window narrower gives trailing columns back while an in-place
// edit is open: the edit stays open and Return keeps what was typed.
void TestWidgetKeys::openEditKeptWhileTheGridGivesBack()
{
    QFETCH(int, rows);
    w->resize(1250, 800);
    QTRY_VERIFY(table()->columnCount() > 10);
    lengthen(rows);
    fill({"B2=old"});
    QLineEdit *editor = doubleClickCell("B2");
    QVERIFY(editor != nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("typed"));
    const int before = table()->columnCount();
    QCOMPARE(table()->rowCount(), rows);
    w->resize(700, 800);
    QTRY_VERIFY(table()->columnCount() < before);
    QVERIFY(editor->isVisible());
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWait(250);
    compareCells({"B2=typed"});
}

void TestWidgetKeys::shiftSelectionExtendsOnTheGrowingGrid_data()
{
    addGridLengths();
}

// Shift+Right past the right edge makes the grid add columns while the
// selection grows: it still reaches back to where it began.
void TestWidgetKeys::shiftSelectionExtendsOnTheGrowingGrid()
{
    QFETCH(int, rows);
    w->resize(800, 600);
    QCoreApplication::processEvents();
    lengthen(rows);
    QVERIFY(clickCell("A1"));
    QCOMPARE(table()->rowCount(), rows);
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(table(), Qt::Key_Right, Qt::ShiftModifier);
        QCoreApplication::processEvents();
    }
    expectSelection(QTableWidgetSelectionRange(0, 0, 0, 12));
    QCOMPARE(table()->currentColumn(), 12);
    expectLinked("A1");
}

QTEST_MAIN(TestWidgetKeys)
#include "test_widget_keys.moc"
