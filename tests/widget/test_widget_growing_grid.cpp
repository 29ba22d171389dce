// The input table's self-growing grid on the shown main window, driven as a
// user drives it: a click on a cell, the load button with the file dialog
// answered, the context menu's transposition, paste, insert and delete. On a
// real display the scroll bars and the viewport report every change of the
// table's size while a command runs; no command may lose a cell to that.
#include "widget/widget.h"
#include "widget/widget_form.h"
#include "widget/widget_logic.h"

#include "windowfixture.h"

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/tablelimits.h"
#include "sheetgriditem/clevertablewidgetitem.h"
#include "tests/sheetgrid/filefixture.h"
#include "../showactive.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using filetest::cell;
using widgetlogic::intText;
using filetest::runPython;
using filetest::writeFile;
using windowtest::SeamRecorder;
using windowtest::chooseFromContextMenu;

namespace {

enum class Scroll { Top, Middle, End };
enum class Command { Load, Paste, Insert, Return, MoveDown };
// What the user did between two loads.
enum class Between { Nothing, ClickB2, CtrlEnd, DownToRow500, RightToColumnE };

} // namespace

Q_DECLARE_METATYPE(Scroll)
Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(Between)

namespace {

using Rows = QList<QStringList>;

// A header line and `count` data rows of x and y, with the texts each format
// loads them as: workbooks store numbers, .xls numbers read as "3.0".
Rows dataRows(int count, bool xlsNumbers)
{
    Rows rows{{QStringLiteral("x"), QStringLiteral("y")}};
    for (int i = 1; i <= count; ++i) {
        const QString x = intText(i);
        const QString y = intText(3 * i) + QStringLiteral(".5");
        rows.append({xlsNumbers ? x + QStringLiteral(".0") : x, y});
    }
    return rows;
}

QByteArray csvBytes(const Rows &rows)
{
    QByteArray bytes;
    for (const QStringList &row : rows)
        bytes += row.join(u',').toUtf8() + "\r\n";
    return bytes;
}

// The workbooks are written by python3-openpyxl and python3-xlwt: files as
// other programs make them, numbers as numbers.
const char *const kWorkbookScript = R"(
import sys
path, kind, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
rows = [('x', 'y')] + [(i, 3 * i + 0.5) for i in range(1, count + 1)]
if kind == 'xlsx':
    import openpyxl
    book = openpyxl.Workbook()
    for row in rows:
        book.active.append(row)
    book.save(path)
else:
    import xlwt
    book = xlwt.Workbook()
    sheet = book.add_sheet('Sheet1')
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            sheet.write(r, c, value)
    book.save(path)
)";

// The texts of the table up to its extent.
Rows contentRows(CleverTableWidget &table)
{
    const MaxContentPos extent = table.get_max_content_pos();
    Rows rows;
    for (int r = 0; r <= extent.row; ++r) {
        QStringList row;
        for (int c = 0; c <= extent.col; ++c)
            row.append(cell(table, r, c));
        rows.append(row);
    }
    return rows;
}

// Every cell of the table: the rows given, blank everywhere else; and the
// extent they make.
void expectTable(CleverTableWidget &table, const Rows &rows)
{
    qsizetype width = 0;
    for (const QStringList &row : rows)
        width = std::max(width, row.size());
    QVERIFY2(table.rowCount() >= rows.size(), qPrintable(QStringLiteral("rows: ") + intText(table.rowCount())));
    QVERIFY2(table.columnCount() >= width, qPrintable(QStringLiteral("columns: ") + intText(table.columnCount())));
    for (int r = 0; r < table.rowCount(); ++r) {
        for (int c = 0; c < table.columnCount(); ++c) {
            const QString expected = r < rows.size() && c < rows[r].size() ? rows[r][c] : QString();
            const QString actual = cell(table, r, c);
            const bool same = expected.isEmpty() ? actual.isEmpty() || actual == QStringLiteral(" ") : actual == expected;
            const QString where = QStringLiteral("(") + intText(r) + QStringLiteral(", ") + intText(c) + u')';
            QVERIFY2(same, qPrintable(where + QStringLiteral(" holds '") + actual + QStringLiteral("', not '") + expected
                                      + u'\''));
        }
    }
    // The extent: the last row and column with content (0 when none).
    int lastRow = 0;
    int lastCol = 0;
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            if (!rows[r][c].isEmpty()) {
                lastRow = std::max(lastRow, r);
                lastCol = std::max(lastCol, c);
            }
        }
    }
    const MaxContentPos extent = table.get_max_content_pos();
    QCOMPARE(extent.row, lastRow);
    QCOMPARE(extent.col, lastCol);
}

// `count` lines of `columns` fields, blank but for the first line and the
// last, which hold "first1", "first2" ... and "last1", "last2" ...: the shape
// of a long table at the cost of a short one.
QStringList longLines(int count, int columns, QChar separator)
{
    QStringList lines(count, QString(columns - 1, separator));
    for (const QString &which : {QStringLiteral("first"), QStringLiteral("last")}) {
        QStringList fields;
        for (int c = 1; c <= columns; ++c)
            fields.append(which + intText(c));
        lines[which == QStringLiteral("first") ? 0 : count - 1] = fields.join(separator);
    }
    return lines;
}

// The first and the last line of longLines in place from `top` on, and the extent they make.
void expectLongLines(CleverTableWidget &table, int top, int count, int columns)
{
    for (int c = 0; c < columns; ++c) {
        QCOMPARE(cell(table, top, c), QStringLiteral("first") + intText(c + 1));
        QCOMPARE(cell(table, top + count - 1, c), QStringLiteral("last") + intText(c + 1));
    }
    const MaxContentPos extent = table.get_max_content_pos();
    QCOMPARE(extent.row, top + count - 1);
    QCOMPARE(extent.col, columns - 1);
}

// `rows` lines of `columns` fields in CSV, the shape of a long table at the
// cost of a short one: "x" first, then lines of two blank fields, then one
// full line (its fields "last1", "last2" ...).
QByteArray longCsv(int rows, int columns)
{
    QStringList last;
    for (int c = 1; c <= columns; ++c)
        last.append(QStringLiteral("last") + intText(c));
    return "x\r\n" + QByteArray(",\r\n").repeated(rows - 2) + last.join(u',').toUtf8() + "\r\n";
}

// The grid and its view as a load leaves them: rows and columns, and each
// scroll bar's range and value.
QString gridView(const CleverTableWidget &table)
{
    const auto bar = [](const QScrollBar *scrollBar) {
        return intText(scrollBar->value()) + QStringLiteral(" in ") + intText(scrollBar->minimum())
               + QStringLiteral("..") + intText(scrollBar->maximum());
    };
    return intText(table.rowCount()) + QStringLiteral(" x ") + intText(table.columnCount()) + QStringLiteral(", down ")
           + bar(table.verticalScrollBar()) + QStringLiteral(", across ") + bar(table.horizontalScrollBar());
}

// Each scenario in a small and a large window, with the view at the top,
// in the middle and at the end of a long table.
const QList<std::pair<const char *, QSize>> kSizes{{"small", QSize(800, 600)}, {"large", QSize(1250, 1000)}};
const QList<std::pair<const char *, Scroll>> kScrolls{
    {"top", Scroll::Top}, {"middle", Scroll::Middle}, {"end", Scroll::End}};

void addCases()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Scroll>("where");
    for (const auto &[sizeName, size] : kSizes)
        for (const auto &[scrollName, where] : kScrolls)
            QTest::addRow("%s window, scrolled to the %s", sizeName, scrollName) << size << where;
}

} // namespace

class TestWidgetGrowingGrid : public QObject
{
    Q_OBJECT

    std::unique_ptr<SeamRecorder> seam;
    std::unique_ptr<Widget> w;
    QTemporaryDir dir;
    CleverTableWidget *table() const { return w->ui->inputTable; }

    // The window as the program shows it at start, at `size`, on the input tab.
    bool open(const QSize &size)
    {
        seam = std::make_unique<SeamRecorder>();
        w = std::make_unique<Widget>();
        w->resize(size);
        if (!testdisplay::showActive(w.get()))
            return false;
        w->ui->tabWidget->setCurrentWidget(w->ui->tabIn);
        QCoreApplication::processEvents();
        return true;
    }

    QString writeData(const QString &name, const QString &format, int count)
    {
        const QString path = dir.filePath(name + u'.' + format);
        if (format == QStringLiteral("csv")) {
            if (!writeFile(path, csvBytes(dataRows(count, false))))
                return {};
            return path;
        }
        QString error;
        runPython(QString::fromUtf8(kWorkbookScript),
                  {path, format, intText(count)}, &error);
        if (!error.isEmpty()) {
            qWarning("%s", qPrintable(error));
            return {};
        }
        return path;
    }

    // The load button, with the file dialog answering `path`.
    void load(const QString &path)
    {
        seam->fileAnswers = {path};
        QTest::mouseClick(w->ui->loadBtn, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // The files of loadGivesWhatAFreshLoadGives by name, each made once:
    // long CSV files as "<rows>x<columns>.csv", workbooks of 40 rows of x and y.
    QHash<QString, QString> madeFiles;
    QString fileFor(const QString &name)
    {
        if (const auto made = madeFiles.constFind(name); made != madeFiles.constEnd())
            return *made;
        QString path;
        if (name.endsWith(QStringLiteral(".csv"))) {
            const QStringList shape = name.chopped(4).split(u'x');
            path = dir.filePath(name);
            if (!writeFile(path, longCsv(shape[0].toInt(), shape[1].toInt())))
                path.clear();
        } else {
            path = writeData(QStringLiteral("short"), name, 39);
        }
        madeFiles.insert(name, path);
        return path;
    }

    // What a load of `next` gives in a new window of `size`, loaded once.
    QHash<QString, QString> freshViews;
    QString freshView(const QSize &size, const QString &next)
    {
        const QString key = intText(size.width()) + u'x' + intText(size.height()) + u' ' + next;
        if (const auto seen = freshViews.constFind(key); seen != freshViews.constEnd())
            return *seen;
        if (!open(size))
            return QStringLiteral("not shown");
        load(fileFor(next));
        settleView();
        const QString view = seam->messages.isEmpty() ? gridView(*table()) : seam->messages.first().request.text;
        cleanup();
        freshViews.insert(key, view);
        return view;
    }

    // Qt lays the view out again, and sets the scroll ranges, after the events
    // a change of the table's size posts.
    static void settleView()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(10);
        }
    }

    void scroll(Scroll where)
    {
        QScrollBar *bar = table()->verticalScrollBar();
        switch (where) {
        case Scroll::Top:
            bar->triggerAction(QAbstractSlider::SliderToMinimum);
            break;
        case Scroll::Middle:
            bar->setValue(bar->maximum() / 2);
            break;
        case Scroll::End:
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
            break;
        }
        QCoreApplication::processEvents();
    }

    // A click on a cell in the visible part of the table, a third across and
    // half way down.
    QPoint visibleCellPoint() const
    {
        const QWidget *viewport = table()->viewport();
        const QModelIndex index = table()->indexAt(QPoint(viewport->width() / 3, viewport->height() / 2));
        return table()->visualRect(index).center();
    }

    void clickVisibleCell() { QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, visibleCellPoint()); }

    // A long table first when the view is to be scrolled, as after earlier work.
    void prepare(Scroll where)
    {
        if (where == Scroll::Top)
            return;
        load(writeData(QStringLiteral("before"), QStringLiteral("csv"), 300));
        scroll(where);
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }
    void cleanup()
    {
        w.reset();
        seam.reset();
    }

    // Start, (work on a long table and scroll), click a cell, load a file of
    // 201 rows in each format.
    void loadAfterClick_data() { addCases(); }
    void loadAfterClick()
    {
        QFETCH(QSize, size);
        QFETCH(Scroll, where);
        for (const QString &format : {QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("xls")}) {
            const QString path = writeData(QStringLiteral("data"), format, 200);
            QVERIFY(!path.isEmpty());
            QVERIFY(open(size));
            prepare(where);
            clickVisibleCell();
            load(path);
            QVERIFY2(seam->messages.isEmpty(), qPrintable(seam->messages.value(0).request.text));
            expectTable(*table(), dataRows(200, format == QStringLiteral("xls")));
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("in the load of the ") + format + QStringLiteral(" file")));
            cleanup();
        }
    }

    // Load 201 rows, scroll, transpose through the menu of a visible cell.
    void transposeThroughMenu_data() { addCases(); }
    void transposeThroughMenu()
    {
        QFETCH(QSize, size);
        QFETCH(Scroll, where);
        QVERIFY(open(size));
        load(writeData(QStringLiteral("data"), QStringLiteral("csv"), 200));
        scroll(where);
        QVERIFY(chooseFromContextMenu(table(), visibleCellPoint(), QStringLiteral("列表转置")));
        QVERIFY(seam->messages.isEmpty());
        const Rows rows = dataRows(200, false);
        Rows transposed(2);
        for (const QStringList &row : rows) {
            transposed[0].append(row[0]);
            transposed[1].append(row[1]);
        }
        expectTable(*table(), transposed);
    }

    // A block of 300 rows and 12 columns pasted at a visible cell: taller and
    // wider than any view.
    void pasteTallBlock_data() { addCases(); }
    void pasteTallBlock()
    {
        QFETCH(QSize, size);
        QFETCH(Scroll, where);
        QVERIFY(open(size));
        prepare(where);
        const QPoint at = visibleCellPoint();
        const QModelIndex target = table()->indexAt(at);
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, at);

        Rows expected = contentRows(*table()); // the start's sample data or the long table
        QStringList lines;
        for (int i = 0; i < 300; ++i) {
            QStringList block;
            for (int j = 0; j < 12; ++j)
                block.append(QStringLiteral("p") + intText(i * 12 + j));
            lines.append(block.join(u'\t'));
            const int row = target.row() + i;
            while (expected.size() <= row)
                expected.append(QStringList());
            while (expected[row].size() < target.column() + 12)
                expected[row].append(QString());
            for (int j = 0; j < 12; ++j)
                expected[row][target.column() + j] = block[j];
        }
        QApplication::clipboard()->setText(lines.join(u'\n'));
        QVERIFY(chooseFromContextMenu(table(), at, QStringLiteral("粘贴")));
        QVERIFY(seam->messages.isEmpty());
        expectTable(*table(), expected);
    }

    // In a window as wide as most screens the grid holds more blank columns
    // than a long table of two leaves room for: they give way to a load, a
    // paste, a whole-row insert, a Return or a block moved past the last row,
    // and only data beyond the limits is refused, with the table left as it was.
    void limitsCountTheData_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<int>("rows"); // of the data, the rows inserted, or 1: a step past the last
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("before"); // rows of two columns loaded first
        QTest::addColumn<bool>("accepted");
        QTest::newRow("load of 600,000 x 2") << Command::Load << 600'000 << 2 << 0 << true;
        QTest::newRow("paste of 600,000 x 2") << Command::Paste << 600'000 << 2 << 0 << true;
        QTest::newRow("100,000 rows inserted into 500,000") << Command::Insert << 100'000 << 2 << 500'000 << true;
        QTest::newRow("load of 600,000 x 17") << Command::Load << 600'000 << 17 << 0 << false;
        QTest::newRow("paste of 600,000 x 17") << Command::Paste << 600'000 << 17 << 0 << false;
        QTest::newRow("100,000 rows inserted into 1,000,000") << Command::Insert << 100'000 << 2 << 1'000'000 << false;
        // 625,000 rows leave room for 16 columns and no more.
        QTest::newRow("Return on the last of 625,000") << Command::Return << 1 << 2 << 625'000 << true;
        QTest::newRow("the last of 625,000 moved down") << Command::MoveDown << 1 << 2 << 625'000 << true;
    }
    void limitsCountTheData()
    {
        QFETCH(Command, command);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(int, before);
        QFETCH(bool, accepted);
        QVERIFY(open(QSize(1900, 1040)));
        const auto loadLines = [this](const QString &name, int count, int width) {
            const QString path = dir.filePath(name);
            QVERIFY(writeFile(path, longLines(count, width, u',').join(QStringLiteral("\r\n")).toUtf8()));
            load(path);
        };
        if (before > 0) {
            loadLines(QStringLiteral("before.csv"), before, 2);
            QVERIFY(seam->messages.isEmpty());
        }
        // The view's blank columns alone would take the table past its limits.
        QVERIFY(std::int64_t{table()->columnCount()} * (std::max(before, 1) + rows) > sheetgrid::kMaxTableCells);
        const Rows kept = contentRows(*table());
        const QSize shape(table()->columnCount(), table()->rowCount());

        switch (command) {
        case Command::Load:
            loadLines(QStringLiteral("data.csv"), rows, columns);
            break;
        case Command::Paste:
            QApplication::clipboard()->setText(longLines(rows, columns, u'\t').join(u'\n'));
            table()->setCurrentCell(0, 0);
            table()->paste_selection();
            break;
        case Command::Insert:
            table()->setCurrentCell(0, 0);
            table()->setRangeSelected(QTableWidgetSelectionRange(0, 0, rows - 1, table()->columnCount() - 1), true);
            table()->insert_whole_base_on_selection(QStringLiteral("R"))();
            break;
        case Command::Return:
            table()->setCurrentCell(before - 1, 0);
            QVERIFY(table()->go_to_cell(before, 0));
            QCOMPARE(table()->currentRow(), before);
            break;
        case Command::MoveDown:
            table()->setCurrentCell(before - 1, 0);
            table()->setRangeSelected(QTableWidgetSelectionRange(before - 1, 0, before - 1, 1), true);
            table()->move_down();
            break;
        }
        QCoreApplication::processEvents();
        QVERIFY(sheetgrid::fitsTableLimits(table()->rowCount(), table()->columnCount()));
        if (!accepted) {
            QCOMPARE(seam->messages.size(), 1);
            QCOMPARE(QSize(table()->columnCount(), table()->rowCount()), shape);
            QCOMPARE(contentRows(*table()), kept);
            return;
        }
        QVERIFY2(seam->messages.isEmpty(), qPrintable(seam->messages.value(0).request.text));
        switch (command) {
        case Command::Load:
        case Command::Paste:
            expectLongLines(*table(), 0, rows, columns);
            break;
        case Command::Insert:
            expectLongLines(*table(), rows, before, 2);
            break;
        case Command::Return:
            expectLongLines(*table(), 0, before, 2);
            break;
        case Command::MoveDown:
            expectLongLines(*table(), 0, before + 1, 2);
            break;
        }
    }

    // Whatever was loaded before and wherever the view or the current cell
    // stood, a load leaves the grid and the view as a load of the same file
    // in a new window of the same size: the rows and columns, the scroll
    // ranges, and the view at A1.
    void loadGivesWhatAFreshLoadGives_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("previous"); // "" for the window's start
        QTest::addColumn<Between>("between");
        QTest::addColumn<QString>("next");
        struct Case
        {
            const char *previous;
            Between between;
            const char *next;
            const char *what;
        };
        const Case cases[] = {
            {"1000000x10.csv", Between::Nothing, "40x5.csv", "nothing done"},
            {"1000000x10.csv", Between::CtrlEnd, "40x5.csv", "Ctrl+End"},
            {"1000000x10.csv", Between::ClickB2, "40x5.csv", "B2 clicked"},
            {"1000000x10.csv", Between::Nothing, "300000x2.csv", "nothing done"},
            {"100000x4.csv", Between::Nothing, "16x4.csv", "nothing done"},
            {"", Between::RightToColumnE, "40x5.csv", "scrolled right to column E"},
            {"1000x2.csv", Between::DownToRow500, "40x5.csv", "scrolled down to row 500"},
            {"1000x2.csv", Between::DownToRow500, "xlsx", "scrolled down to row 500"},
            {"1000x2.csv", Between::DownToRow500, "xls", "scrolled down to row 500"},
        };
        for (const QSize size : {QSize(800, 600), QSize(1900, 1040), QSize(3840, 2100)}) {
            for (const Case &c : cases) {
                QTest::addRow("%dx%d: %s, %s, then %s", size.width(), size.height(), *c.previous ? c.previous : "start",
                              c.what, c.next)
                    << size << QString::fromLatin1(c.previous) << c.between << QString::fromLatin1(c.next);
            }
        }
    }
    void loadGivesWhatAFreshLoadGives()
    {
        QFETCH(QSize, size);
        QFETCH(QString, previous);
        QFETCH(Between, between);
        QFETCH(QString, next);
        const QString fresh = freshView(size, next);
        QVERIFY(open(size));
        QCOMPARE(w->size(), size);
        if (!previous.isEmpty()) {
            load(fileFor(previous));
            QVERIFY2(seam->messages.isEmpty(), qPrintable(seam->messages.value(0).request.text));
            settleView();
        }
        switch (between) {
        case Between::Nothing:
            break;
        case Between::ClickB2:
            QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                              table()->visualRect(table()->model()->index(1, 1)).center());
            break;
        case Between::CtrlEnd:
            table()->setFocus();
            QTest::keyClick(table(), Qt::Key_End, Qt::ControlModifier);
            QVERIFY(table()->currentRow() >= table()->rowCount() - 2);
            break;
        case Between::DownToRow500:
            table()->verticalScrollBar()->setValue(499);
            QCOMPARE(table()->rowAt(0), 499);
            break;
        case Between::RightToColumnE:
            for (int i = 0; i < 4; ++i) {
                table()->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
                settleView();
            }
            QCOMPARE(table()->columnAt(0), 4);
            break;
        }
        settleView();
        load(fileFor(next));
        QVERIFY2(seam->messages.isEmpty(), qPrintable(seam->messages.value(0).request.text));
        settleView();
        QCOMPARE(gridView(*table()), fresh);
    }

    // A whole row (column) inserted through the header's menu before the rest
    // of a long table, then deleted again.
    void insertAndDelete_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<Scroll>("where");
        QTest::addColumn<bool>("rows");
        for (const bool rows : {true, false}) {
            for (const auto &[sizeName, size] : kSizes)
                for (const auto &[scrollName, where] : kScrolls)
                    QTest::addRow("%s, %s window, scrolled to the %s", rows ? "row" : "column", sizeName, scrollName)
                        << size << where << rows;
        }
    }
    void insertAndDelete()
    {
        QFETCH(QSize, size);
        QFETCH(Scroll, where);
        QFETCH(bool, rows);
        QVERIFY(open(size));
        load(writeData(QStringLiteral("data"), QStringLiteral("csv"), 200));
        scroll(where);
        QHeaderView *header = rows ? table()->verticalHeader() : table()->horizontalHeader();
        const QWidget *viewport = header->viewport();
        const int index = header->logicalIndexAt(rows ? viewport->height() / 2 : viewport->width() / 3);
        QVERIFY(index >= 0);
        const int middle = header->sectionViewportPosition(index) + header->sectionSize(index) / 2;
        const QPoint at = rows ? QPoint(viewport->width() / 2, middle) : QPoint(middle, viewport->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);

        QVERIFY(chooseFromContextMenu(header, at, QStringLiteral("插入")));
        QVERIFY(seam->messages.isEmpty());
        Rows expected = dataRows(200, false);
        if (rows) {
            expected.insert(index, QStringList());
        } else {
            for (QStringList &row : expected)
                if (index <= row.size())
                    row.insert(index, QString());
        }
        expectTable(*table(), expected);

        QVERIFY(chooseFromContextMenu(header, at, QStringLiteral("删除")));
        QVERIFY(seam->messages.isEmpty());
        expectTable(*table(), dataRows(200, false));
    }
};

QTEST_MAIN(TestWidgetGrowingGrid)
#include "test_widget_growing_grid.moc"
