// A Shift extension that spans a change of the row or column count: the grid
// growing at its ends under Shift steps or a scroll, whole rows inserted and
// whole columns deleted from a header's menu, a paste and a column
// paste-replace that grow the table, transposition. Qt merges the extension
// into the fixed selection when rows or columns come or go; the next Shift
// step must still replace the extension, giving one block from where it began
// to the current cell, which Ctrl+C copies. Real key and mouse events on a
// shown table of the growing grid.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgriditem/celltext.h"

#include "tablefixture.h"
#include "tests/widget/windowtestsupport.h"
#include "../showactive.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

QString labelOf(int row, int col)
{
    return *CleverTableWidgetItem::index2label(row, col);
}

CellIndex cellOf(const QString &label)
{
    return *CleverTableWidgetItem::label2index(label);
}

QString rangeText(const QTableWidgetSelectionRange &range)
{
    return labelOf(range.topRow(), range.leftColumn()) + u':' + labelOf(range.bottomRow(), range.rightColumn());
}

QString rangesText(const QList<QTableWidgetSelectionRange> &ranges)
{
    QStringList texts;
    for (const QTableWidgetSelectionRange &range : ranges)
        texts << rangeText(range);
    return texts.join(u' ');
}

} // namespace

class TestTableShiftExtension : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void extensionSpansACountChange_data();
    void extensionSpansACountChange();
    void signalsAsAPlainTableGivesThem();

private:
    // Runs `steps` as a user does them, word by word: "click:B10" clicks a
    // cell, "ctrl:B10" does so with Ctrl held, "ctrldrag:B2:B4" drags from one
    // cell to another with Ctrl held, "menu:B2:ENTRY" right-clicks it and picks ENTRY from the menu,
    // "rowmenu:3:ENTRY" and "colmenu:B:ENTRY" do so on a row or column
    // header, "end" scrolls the table to its last row, "S-Down*6" presses
    // Shift+Down six times; "^V" and "!V" are Ctrl+V and Alt+V, "S-PgDn",
    // "S-PgUp" and the Shift+arrows name keys.
    [[nodiscard]] bool act(const QString &steps);
    [[nodiscard]] bool chooseFromHeader(QHeaderView *header, int section, const QString &entry);

    std::unique_ptr<QWidget> m_window;
    CleverTableWidget *m_table = nullptr;
};

void TestTableShiftExtension::init()
{
    // 16 rows x 4 columns, "a1" to "d16", in a window that shows about ten
    // rows: the grid adds rows and columns where the view reaches its end.
    m_window = std::make_unique<QWidget>();
    m_window->resize(520, 380);
    auto *layout = new QVBoxLayout(m_window.get());
    m_table = new CleverTableWidget(m_window.get(), 16, 4, true, true, true);
    layout->addWidget(m_table);
    {
        const auto bulk = m_table->bulk_change();
        for (int row = 0; row < 16; ++row)
            for (int col = 0; col < 4; ++col)
                m_table->setItem(row, col, new CleverTableWidgetItem(labelOf(row, col).toLower()));
    }
    m_table->enable_infinite();
    QVERIFY(testdisplay::showActive(m_window.get()));
    m_table->setFocus();
    QVERIFY(QTest::qWaitFor([this] { return m_table->hasFocus(); }));
    QCOMPARE(m_table->rowCount(), 16);
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
}

void TestTableShiftExtension::cleanup()
{
    m_window.reset();
    m_table = nullptr;
}

bool TestTableShiftExtension::chooseFromHeader(QHeaderView *header, int section, const QString &entry)
{
    const int middle = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
    const QPoint at = header->orientation() == Qt::Horizontal ? QPoint(middle, header->height() / 2)
                                                              : QPoint(header->width() / 2, middle);
    return windowtest::chooseFromContextMenu(header, at, entry);
}

bool TestTableShiftExtension::act(const QString &steps)
{
    static const QHash<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> keys = {
        {"S-Down", {Qt::Key_Down, Qt::ShiftModifier}},   {"S-Up", {Qt::Key_Up, Qt::ShiftModifier}},
        {"S-Left", {Qt::Key_Left, Qt::ShiftModifier}},   {"S-Right", {Qt::Key_Right, Qt::ShiftModifier}},
        {"S-PgDn", {Qt::Key_PageDown, Qt::ShiftModifier}}, {"S-PgUp", {Qt::Key_PageUp, Qt::ShiftModifier}},
        {"^V", {Qt::Key_V, Qt::ControlModifier}},        {"!V", {Qt::Key_V, Qt::AltModifier}},
    };
    for (const QString &word : steps.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = word.split(u':');
        const auto centre = [this](const QString &label) {
            const CellIndex cell = cellOf(label);
            return m_table->visualRect(m_table->model()->index(cell.row, cell.col)).center();
        };
        bool done = true;
        if (parts.size() == 2 && (parts[0] == QLatin1String("click") || parts[0] == QLatin1String("ctrl"))) {
            const Qt::KeyboardModifiers held =
                parts[0] == QLatin1String("ctrl") ? Qt::ControlModifier : Qt::NoModifier;
            QTest::mouseClick(m_table->viewport(), Qt::LeftButton, held, centre(parts[1]));
        } else if (parts.size() == 3 && parts[0] == QLatin1String("ctrldrag")) {
            QWidget *viewport = m_table->viewport();
            QTest::mousePress(viewport, Qt::LeftButton, Qt::ControlModifier, centre(parts[1]));
            // Qt Test moves the mouse without modifiers; the drag holds Ctrl.
            const QPoint to = centre(parts[2]);
            QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                             Qt::ControlModifier);
            QApplication::sendEvent(viewport, &move);
            QTest::mouseRelease(viewport, Qt::LeftButton, Qt::ControlModifier, to);
        } else if (parts.size() == 3 && parts[0] == QLatin1String("menu")) {
            done = windowtest::chooseFromContextMenu(m_table, centre(parts[1]), parts[2]);
        } else if (parts.size() == 3 && parts[0] == QLatin1String("rowmenu")) {
            done = chooseFromHeader(m_table->verticalHeader(), parts[1].toInt() - 1, parts[2]);
        } else if (parts.size() == 3 && parts[0] == QLatin1String("colmenu")) {
            done = chooseFromHeader(m_table->horizontalHeader(), cellOf(parts[1] + u'1').col, parts[2]);
        } else if (word == QLatin1String("end")) {
            m_table->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        } else {
            const QStringList repeated = word.split(u'*');
            const auto key = keys.constFind(repeated[0]);
            done = key != keys.cend();
            for (int i = 0; done && i < (repeated.size() > 1 ? repeated[1].toInt() : 1); ++i) {
                QTest::keyClick(m_table, key->first, key->second);
                QCoreApplication::processEvents();
            }
        }
        // A menu or chooser gives the window its keyboard back when it goes.
        done = done && testdisplay::showActive(m_window.get());
        QCoreApplication::processEvents();
        if (!done) {
            qWarning("step %s failed", qPrintable(word));
            return false;
        }
    }
    return true;
}

void TestTableShiftExtension::extensionSpansACountChange_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("steps"); // a selection, a Shift extension, the change, Shift steps again
    QTest::addColumn<QString>("start"); // where the block begins afterwards
    QTest::addColumn<QString>("last");  // its far corner, the current cell; "" for wherever that is
    QTest::addColumn<QString>("fixed"); // ranges selected before the extension began, which stay

    QTest::newRow("growth at the bottom under Shift+Down")
        << "" << "click:B10 S-Down*6 S-Up*2" << "B10" << "B14" << "";
    QTest::newRow("growth at the right under Shift+Right")
        << "" << "click:B2 S-Right*8 S-Left*2" << "B2" << "H2" << "";
    QTest::newRow("Shift+PageDown and Shift+PageUp across growth")
        << "" << "click:B2 S-PgDn*2 S-PgUp*2" << "B2" << "" << "";
    QTest::newRow("scrolled to the end") << "" << "click:B2 S-Down end S-Up" << "B2" << "B2" << "";
    // The header's menu selects the row; the insert moves it down by one.
    QTest::newRow("whole rows inserted from a header")
        << "" << "click:B3 S-Down rowmenu:3:插入 S-Down*2 S-Up" << "A4" << "A5" << "";
    // The deleted column takes the selection with it; the current cell goes left.
    QTest::newRow("whole columns deleted from a header")
        << "" << "click:B2 S-Right S-Down colmenu:B:删除 S-Down*2 S-Up" << "A1" << "A2" << "";
    QTest::newRow("a paste that grows the table")
        << "p1\np2\np3\np4\np5" << "click:B14 S-Down ^V S-Down S-Up*2" << "B14" << "B14" << "";
    QTest::newRow("a column paste-replace that grows it")
        << "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20" << "click:B14 S-Down !V S-Up" << "B14" << "B14" << "";
    // A block Ctrl+clicked before stays selected as it was.
    QTest::newRow("growth under Shift+Down, a block fixed before")
        << "" << "click:A2 S-Right ctrl:C10 S-Down*6 S-Up*2" << "C10" << "C14" << "A2:B2";
    // The extension overlapped that block for a while: the block keeps its cells.
    QTest::newRow("growth by a scroll, a fixed block the extension overlapped")
        << "" << "click:A1 S-Down*2 ctrl:C1 S-Left*2 end S-Right*2" << "C1" << "C1" << "A1:A3";
    // A Ctrl+drag that took cells out of the block is a part as well: across
    // the growth the next Shift step replaces it, giving them back as Qt
    // does without the growth.
    QTest::newRow("growth by scrolls, cells a Ctrl+drag deselected")
        << "" << "click:A1 S-Down*3 ctrldrag:A2:A3 end S-Up end" << "A2" << "A2" << "A1:A1 A3:A4";
    // The right-click makes the cell it hits current.
    QTest::newRow("transposition") << "" << "click:A2 S-Down*2 menu:A2:列表转置 S-Down" << "A2" << "A3" << "";
}

void TestTableShiftExtension::extensionSpansACountChange()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, steps);
    QFETCH(QString, start);
    QFETCH(QString, last);
    QFETCH(QString, fixed);
    if (!clipboard.isEmpty())
        QGuiApplication::clipboard()->setText(clipboard);
    QAbstractItemModel *model = m_table->model();
    QSignalSpy rowsIn(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy rowsOut(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy colsIn(model, &QAbstractItemModel::columnsInserted);
    QSignalSpy colsOut(model, &QAbstractItemModel::columnsRemoved);

    QVERIFY(act(steps));
    QVERIFY2(rowsIn.size() + rowsOut.size() + colsIn.size() + colsOut.size() > 0, "the count did not change");

    const QModelIndex current = m_table->currentIndex();
    QVERIFY(current.isValid());
    const CellIndex first = cellOf(start);
    const CellIndex far = last.isEmpty() ? CellIndex{current.row(), current.column()} : cellOf(last);
    QCOMPARE(labelOf(current.row(), current.column()), labelOf(far.row, far.col));
    const QTableWidgetSelectionRange block(std::min(first.row, far.row), std::min(first.col, far.col),
                                           std::max(first.row, far.row), std::max(first.col, far.col));
    QStringList ranges = rangesText(m_table->selectedRanges()).split(u' ');
    ranges.sort();
    QStringList expected = fixed.split(u' ', Qt::SkipEmptyParts) << rangeText(block);
    expected.sort();
    QCOMPARE(ranges, expected);
    if (!fixed.isEmpty())
        return; // a copy takes one block only

    QTest::keyClick(m_table, Qt::Key_C, Qt::ControlModifier);
    QStringList lines;
    for (int row = block.topRow(); row <= block.bottomRow(); ++row) {
        QStringList fields;
        for (int col = block.leftColumn(); col <= block.rightColumn(); ++col)
            fields << CleverTableWidgetItem::itemText(m_table->item(row, col));
        lines << fields.join(u'\t');
    }
    QCOMPARE(QGuiApplication::clipboard()->text(), lines.join(u'\n'));
}

// The table has a selection model of its own; it reports the selection and
// the current cell through QTableWidget's signals exactly as a plain
// QTableWidget does with the model it makes itself.
void TestTableShiftExtension::signalsAsAPlainTableGivesThem()
{
    QTableWidget plain(6, 3);
    CleverTableWidget table(nullptr, 6, 3);
    QStringList logs[2];
    QTableWidget *tables[2] = {&plain, &table};
    for (int i = 0; i < 2; ++i) {
        QTableWidget *each = tables[i];
        QStringList *log = &logs[i];
        each->setItem(1, 1, new QTableWidgetItem(QStringLiteral("x")));
        connect(each, &QTableWidget::itemSelectionChanged, each, [log] { *log << QStringLiteral("selection"); });
        connect(each, &QTableWidget::currentCellChanged, each, [log](int row, int col, int oldRow, int oldCol) {
            // (-1, -1) where there was no current cell, which has no label.
            *log << QStringLiteral("cell ") + celltext::intText(row) + u',' + celltext::intText(col) + u'<'
                        + celltext::intText(oldRow) + u',' + celltext::intText(oldCol);
        });
        connect(each, &QTableWidget::currentItemChanged, each, [log](QTableWidgetItem *now, QTableWidgetItem *was) {
            *log << QStringLiteral("item ") + (now != nullptr ? now->text() : QStringLiteral("-")) + u'<'
                        + (was != nullptr ? was->text() : QStringLiteral("-"));
        });
        each->setCurrentCell(0, 0);
        each->setCurrentCell(1, 1);
        each->setCurrentCell(2, 2, QItemSelectionModel::NoUpdate);
        each->setRangeSelected(QTableWidgetSelectionRange(0, 0, 3, 1), true);
        each->removeRow(2);
        each->clearSelection();
    }
    QVERIFY(!logs[0].isEmpty());
    QCOMPARE(logs[1], logs[0]);
}

QTEST_MAIN(TestTableShiftExtension)
#include "test_table_shift_extension.moc"
