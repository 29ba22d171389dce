// The self-growing grid of the main window's input table on long tables, the
// window shown at its start size: how long a load keeps the window from
// answering, and how long each scroll to an edge takes. Meant for a real
// display (cmake/run-on-xvfb.sh), whose scroll bars and viewport report every
// change of the table's size; offscreen they stay quiet.
//
//   bench_widget_grid --make DIR     DIR (made where missing) and in it
//                                    DIR/rows300k.csv (a header line and 300,000
//                                    rows of 4 numbers), DIR/rows200k.csv (a header
//                                    and 200,000 rows of 2),
//                                    DIR/a1048576.xlsx (one cell, A1048576),
//                                    DIR/rows100k.csv, DIR/rows50k.csv and
//                                    DIR/rows16.csv (so many lines of 4, the header
//                                    one of them), DIR/rows1048576.csv,
//                                    DIR/rows600k.csv, DIR/rows300k2.csv,
//                                    DIR/rows30k2.csv and DIR/rows1000.csv (so many
//                                    lines of 2, the header one of them),
//                                    DIR/rows1m10.csv (1,000,000 lines of 10, the
//                                    header one of them)
//   bench_widget_grid --load FILE [WIDTH HEIGHT]
//                                    click a cell, load FILE through the load
//                                    button, the window at its start size or at
//                                    WIDTH x HEIGHT; prints the time in the load
//                                    and the time until the window answers again
//   bench_widget_grid --reload FIRST SECOND [WIDTH HEIGHT]
//                                    load FIRST, then SECOND (no cell clicked:
//                                    the grid fits the table to the view as the
//                                    load ends), then SECOND in a new window of
//                                    that size; prints both loads of SECOND as
//                                    --emptied prints its load, each with the
//                                    process's resident memory after it
//   bench_widget_grid --saves FILE OUT COUNT [WIDTH HEIGHT] [--then SMALL]
//                                    load FILE through the load button, then save
//                                    the table COUNT times to OUT through the save
//                                    button, in the format OUT's suffix names
//                                    (.csv, .xlsx, .xls); with --then, load SMALL
//                                    after the saves; prints the resident memory
//                                    holding FILE, the time of each save and the
//                                    memory after it, and the load of SMALL as
//                                    --reload prints its loads
//   bench_widget_grid --edges FILE   load FILE, then scroll to the bottom, the
//                                    top, the right edge and back; prints each step
//   bench_widget_grid --emptied LONG SHORT
//                                    load LONG, Ctrl+End, Down, Ctrl+Home, load
//                                    SHORT, click D13, Return: the grid gives back
//                                    the blank rows LONG left at the end of the
//                                    load; prints the time of the load of SHORT
//                                    and of the Return, each with its repaint,
//                                    and when during each the table's model
//                                    announced its changes (the old cells
//                                    emptied, the new ones, rows and columns
//                                    added or given back)
//   bench_widget_grid --cleared LONG load LONG, click C2, Escape, Ctrl+A, Ctrl+0,
//                                    click D13, Return: the same after a clearing,
//                                    whose blank rows the whole-row selection keeps
//                                    until the Return; prints the time of Ctrl+0
//                                    and of the Return
//   bench_widget_grid --downs FILE   load FILE, click A1, Escape, then 50 Downs,
//                                    each with its repaint; prints their time
//   bench_widget_grid --typing FILE  load FILE, click A1, Escape, then 30 times "5"
//                                    and Return down the data, each key with its
//                                    repaint; prints the median, least and most
//   bench_widget_grid --lastrow FILE load FILE, click A1, Escape, Ctrl+End, then 30
//                                    characters typed there (right of and below the
//                                    data) and 30 Backspaces, each with its repaint;
//                                    prints the same, and the last Backspace alone
//   bench_widget_grid --rights FILE  load FILE, click A1, Escape, then 50 Rights,
//                                    each with its repaint; prints the same
//   bench_widget_grid --rowline FILE load FILE, click the header of row 2, insert
//                                    one whole row there, select it again and
//                                    delete it; prints the time of each command
//                                    with its repaint
//   bench_widget_grid                all these files made in a temporary folder:
//                                    --load of the first, and of 600,000 x 2 at
//                                    800 x 600 and 1900 x 1040, --reload of 300,000 x 2
//                                    after 1,000,000 x 10 at 1900 x 1040,
//                                    --saves of 300,000 x 4 three times as .xlsx
//                                    and then 16 rows,
//                                    --edges of the next two,
//                                    --emptied of 100k and 16 rows, --cleared of 50k,
//                                    --downs, --typing and --lastrow of 1,048,576
//                                    and of 1,000 rows, --rights of 16,384 and of
//                                    1,000 columns (DIR/cols16384.csv and
//                                    DIR/cols1000.csv: a header line and one row)
//                                    and of 1,048,576 and 1,000 rows, where the
//                                    grid adds columns, --rowline of 30,000 and of
//                                    300,000 rows
//
// "Answers" means: a 10 ms timer is served on time (no gap over 50 ms) for
// 0.5 s on end; the figure is when that stretch began. The emptied and
// cleared scenarios time the debug lines too: one for each row given back,
// counted by a message handler instead of printed.
#include "widget/widget.h"

#include "fitcore/numtext.h"
#include "mainpanel/mainpanel.h"
#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/dialogseam.h"
#include "sheetgrid/freedmemory.h"

#include <xlsxwriter.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLoggingCategory>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray numberCsv(int rows, int cols)
{
    QByteArray csv;
    for (int c = 0; c < cols; ++c)
        csv += (c > 0 ? "," : "") + QByteArray("c") + QByteArray::fromStdString(fitcore::numberText(std::int64_t(c)));
    csv += "\r\n";
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (c > 0)
                csv += ',';
            csv += QByteArray::fromStdString(fitcore::numberText(0.5 * r + c));
        }
        csv += "\r\n";
    }
    return csv;
}

bool makeFiles(const QString &dir)
{
    if (!writeBytes(dir + QStringLiteral("/rows300k.csv"), numberCsv(300000, 4))
        || !writeBytes(dir + QStringLiteral("/rows200k.csv"), numberCsv(200000, 2))
        || !writeBytes(dir + QStringLiteral("/rows100k.csv"), numberCsv(99999, 4))
        || !writeBytes(dir + QStringLiteral("/rows50k.csv"), numberCsv(49999, 4))
        || !writeBytes(dir + QStringLiteral("/rows16.csv"), numberCsv(15, 4))
        || !writeBytes(dir + QStringLiteral("/rows1048576.csv"), numberCsv(1048575, 2))
        || !writeBytes(dir + QStringLiteral("/rows1m10.csv"), numberCsv(999999, 10))
        || !writeBytes(dir + QStringLiteral("/rows600k.csv"), numberCsv(599999, 2))
        || !writeBytes(dir + QStringLiteral("/rows300k2.csv"), numberCsv(299999, 2))
        || !writeBytes(dir + QStringLiteral("/rows30k2.csv"), numberCsv(29999, 2))
        || !writeBytes(dir + QStringLiteral("/rows1000.csv"), numberCsv(999, 2))
        || !writeBytes(dir + QStringLiteral("/cols16384.csv"), numberCsv(1, 16384))
        || !writeBytes(dir + QStringLiteral("/cols1000.csv"), numberCsv(1, 1000)))
        return false;
    lxw_workbook *book = workbook_new(QFile::encodeName(dir + QStringLiteral("/a1048576.xlsx")).constData());
    if (book == nullptr)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Sheet1");
    worksheet_write_number(sheet, 1048575, 0, 1.0, nullptr);
    return workbook_close(book) == LXW_NO_ERROR;
}

// "12.345 s" for a time in nanoseconds; "-" for none.
std::string seconds(qint64 ns)
{
    if (ns < 0)
        return "never (gave up)";
    return fitcore::displayText(double(ns) / 1e9, 3, false) + " s";
}

std::string count(int n)
{
    return fitcore::numberText(std::int64_t(n));
}

std::string shape(const CleverTableWidget &table)
{
    return count(table.rowCount()) + " x " + count(table.columnCount());
}

void say(const std::string &line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// The time, on `clock`, at which the event loop began to serve a 10 ms timer
// on time for 0.5 s on end (waiting at most `limitMs`); -1 when it never did.
qint64 answeringSince(const QElapsedTimer &clock, int limitMs)
{
    QEventLoop loop;
    QTimer tick;
    qint64 last = clock.nsecsElapsed();
    qint64 since = last;
    qint64 result = -1;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (now - last > 50'000'000)
            since = now;
        last = now;
        if (now - since >= 500'000'000) {
            result = since;
            loop.quit();
        }
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    tick.start(10);
    loop.exec();
    return result;
}

void settle()
{
    QElapsedTimer clock;
    clock.start();
    answeringSince(clock, 600000);
}

struct Window
{
    Widget widget;
    CleverTableWidget *table() const { return widget.ui->inputTable; }

    // The window at its start size, or at `size`.
    explicit Window(const QSize &size = QSize())
    {
        if (size.isValid())
            widget.resize(size);
        widget.show();
        widget.activateWindow();
        if (!QTest::qWaitForWindowActive(&widget))
            std::fputs("the window did not become active\n", stderr);
        widget.ui->tabWidget->setCurrentWidget(widget.ui->tabIn);
        settle();
    }

    void clickCell(int row, int col)
    {
        const QRect cell = table()->visualRect(table()->model()->index(row, col));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    void load(const QString &path)
    {
        dialogseam::setFileHandler([path](QWidget *, const dialogseam::FileRequest &) {
            dialogseam::FileAnswer answer;
            answer.fileName = path;
            return answer;
        });
        QTest::mouseClick(widget.ui->loadBtn, Qt::LeftButton);
    }

    // A key as the user presses it: to whatever holds the keyboard.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
};

int g_boxes = 0;
int g_rowsGivenBack = 0;

void countRowsGivenBack(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg && message.startsWith(QStringLiteral("Removed empty row ")))
        ++g_rowsGivenBack;
    else if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// The changes the table's model announced during a step, each kind with the
// time of its first and its last announcement (runs of one kind merged):
// where the time of a step goes. A load announces the emptying of the old
// table as a reset, and its new cells, placed in silence, as one data change.
class ModelMarks
{
public:
    ModelMarks(QAbstractItemModel *model, const QElapsedTimer &clock)
        : m_clock(clock)
    {
        using M = QAbstractItemModel;
        watch(model, &M::modelAboutToBeReset, "the table emptied");
        watch(model, &M::modelReset, "the table emptied");
        watch(model, &M::dataChanged, "cells announced");
        watch(model, &M::rowsAboutToBeInserted, "rows added");
        watch(model, &M::rowsInserted, "rows added");
        watch(model, &M::rowsAboutToBeRemoved, "rows given back");
        watch(model, &M::rowsRemoved, "rows given back");
        watch(model, &M::columnsAboutToBeInserted, "columns added");
        watch(model, &M::columnsInserted, "columns added");
        watch(model, &M::columnsAboutToBeRemoved, "columns given back");
        watch(model, &M::columnsRemoved, "columns given back");
    }

    // "0.079 to 0.517 s the table emptied, 0.607 s cells announced, ...".
    std::string text() const
    {
        std::string line;
        for (const Mark &mark : m_marks) {
            line += line.empty() ? "" : ", ";
            line += mark.first == mark.last ? seconds(mark.first)
                                            : fitcore::displayText(double(mark.first) / 1e9, 3, false) + " to "
                                                  + seconds(mark.last);
            line += std::string(" ") + mark.what;
        }
        return line.empty() ? "none" : line;
    }

private:
    struct Mark
    {
        const char *what;
        qint64 first;
        qint64 last;
    };

    template <typename Signal>
    void watch(QAbstractItemModel *model, Signal signal, const char *what)
    {
        QObject::connect(model, signal, &m_receiver, [this, what] {
            const qint64 now = m_clock.nsecsElapsed();
            if (!m_marks.empty() && std::string_view(m_marks.back().what) == what)
                m_marks.back().last = now;
            else
                m_marks.push_back({what, now, now});
        });
    }

    const QElapsedTimer &m_clock;
    std::vector<Mark> m_marks;
    QObject m_receiver; // its end ends the watch
};

// One step of a scenario (`what`), with the window's repaint and the debug
// lines of the rows the grid gives back on the way; where it gave rows back,
// also the part from the removal of the trailing run on (for a load: its end),
// and the times at which the model announced its changes.
void timeStep(Window &window, const std::string &what, const std::function<void()> &step)
{
    settle();
    QAbstractItemModel *model = window.table()->model();
    const int before = model->rowCount();
    g_rowsGivenBack = 0;
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\ndefault.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(countRowsGivenBack);
    QElapsedTimer clock;
    qint64 givingBack = -1;
    const QMetaObject::Connection watch = QObject::connect(
        model, &QAbstractItemModel::rowsAboutToBeRemoved, [&](const QModelIndex &, int, int last) {
            if (givingBack < 0 && last == model->rowCount() - 1)
                givingBack = clock.nsecsElapsed();
        });
    std::optional<ModelMarks> marks(std::in_place, model, clock);
    clock.start();
    step();
    window.widget.repaint();
    const qint64 done = clock.nsecsElapsed();
    const std::string announced = marks->text();
    marks.reset();
    QObject::disconnect(watch);
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const qint64 answering = answeringSince(clock, 600000);
    say("  " + what + ": " + count(before) + " rows before, " + shape(*window.table()) + " after");
    say("    with its repaint: " + seconds(done) + " (" + count(g_rowsGivenBack) + " rows given back, one line each)");
    if (givingBack >= 0)
        say("    from the rows' removal to the repaint: " + seconds(done - givingBack));
    say("    the model's announcements: " + announced);
    say("    until the window answers: " + seconds(answering));
}

// Loads `path`, clicks the cell (`row`, `col`) and gives the table the keyboard.
void loadAndTakeKeys(Window &window, const QString &path, int row = 1, int col = 2)
{
    window.load(path);
    settle();
    window.clickCell(row, col);
    window.press(Qt::Key_Escape);
}

int emptiedScenario(const QString &longFile, const QString &shortFile)
{
    Window window;
    loadAndTakeKeys(window, longFile);
    window.press(Qt::Key_End, Qt::ControlModifier);
    window.press(Qt::Key_Down);
    window.press(Qt::Key_Home, Qt::ControlModifier);
    say("emptied by a load of " + shortFile.toStdString() + " after " + longFile.toStdString());
    timeStep(window, "the load", [&] { window.load(shortFile); });
    window.clickCell(12, 3);
    timeStep(window, "the next Return", [&] { window.press(Qt::Key_Return); });
    return g_boxes == 0 ? 0 : 1;
}

int clearedScenario(const QString &longFile)
{
    Window window;
    loadAndTakeKeys(window, longFile);
    window.press(Qt::Key_A, Qt::ControlModifier);
    say("cleared by Ctrl+A, Ctrl+0 after " + longFile.toStdString());
    timeStep(window, "Ctrl+0", [&] { window.press(Qt::Key_0, Qt::ControlModifier); });
    window.clickCell(12, 3);
    timeStep(window, "the next Return", [&] { window.press(Qt::Key_Return); });
    return g_boxes == 0 ? 0 : 1;
}

// The median, least and most of `times` (nanoseconds), in milliseconds.
std::string spread(std::vector<qint64> times)
{
    if (times.empty())
        return "no keys";
    std::sort(times.begin(), times.end());
    const auto ms = [](qint64 ns) { return fitcore::displayText(double(ns) / 1e6, 2, false); };
    return "median " + ms(times[times.size() / 2]) + " ms (" + ms(times.front()) + " to " + ms(times.back())
           + " ms, " + count(int(times.size())) + " keys)";
}

// Presses `key` (a Qt::Key, or a char typed as its character) at whatever
// holds the keyboard, repaints the window and adds the time of both to `times`.
template <typename Key>
void timedKey(Window &window, std::vector<qint64> &times, Key key)
{
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(QApplication::focusWidget(), key);
    window.widget.repaint();
    times.push_back(clock.nsecsElapsed());
}

std::string where(const CleverTableWidget &table)
{
    return "row " + count(table.currentRow() + 1) + ", column " + count(table.currentColumn() + 1);
}

int typingScenario(const QString &path)
{
    constexpr int kRows = 30;
    Window window;
    loadAndTakeKeys(window, path, 0, 0);
    settle();
    std::vector<qint64> fives;
    std::vector<qint64> returns;
    for (int i = 0; i < kRows; ++i) {
        timedKey(window, fives, '5');
        timedKey(window, returns, Qt::Key_Return);
    }
    say("\"5\" and Return from A1 on " + path.toStdString() + ": " + shape(*window.table()) + ", "
        + where(*window.table()) + " reached");
    say("  \"5\", with its repaint: " + spread(fives));
    say("  Return, with its repaint: " + spread(returns));
    return g_boxes == 0 ? 0 : 1;
}

int lastRowScenario(const QString &path)
{
    constexpr int kCharacters = 30;
    Window window;
    loadAndTakeKeys(window, path, 0, 0);
    window.press(Qt::Key_End, Qt::ControlModifier);
    settle();
    const std::string cell = where(*window.table());
    std::vector<qint64> times;
    for (int i = 0; i < kCharacters; ++i)
        timedKey(window, times, 'x');
    std::vector<qint64> erased;
    for (int i = 0; i < kCharacters; ++i)
        timedKey(window, erased, Qt::Key_Backspace);
    say("a character typed at the last row of " + path.toStdString() + " (" + cell + "): " + shape(*window.table()));
    say("  each with its repaint: " + spread(times));
    say("  Backspace, each with its repaint: " + spread(erased) + "; the last, emptying the cell: "
        + fitcore::displayText(double(erased.back()) / 1e6, 2, false) + " ms");
    return g_boxes == 0 ? 0 : 1;
}

// Loads `path` into `window`, gives the table the keyboard at A1 and presses
// `key` `n` times, each timed with its repaint.
std::vector<qint64> keysFromA1(Window &window, const QString &path, Qt::Key key, int n)
{
    loadAndTakeKeys(window, path, 0, 0);
    settle();
    std::vector<qint64> times;
    for (int i = 0; i < n; ++i)
        timedKey(window, times, key);
    return times;
}

int downsScenario(const QString &path)
{
    constexpr int kDowns = 50;
    Window window;
    const std::vector<qint64> times = keysFromA1(window, path, Qt::Key_Down, kDowns);
    const qint64 done = std::accumulate(times.begin(), times.end(), qint64{0});
    say(count(kDowns) + " Downs from A1 on " + path.toStdString() + ": " + shape(*window.table()) + ", row "
        + count(window.table()->currentRow() + 1) + " reached");
    say("  each with its repaint: " + seconds(done) + " in all, "
        + fitcore::displayText(double(done) / kDowns / 1e6, 2, false) + " ms a Down");
    return g_boxes == 0 ? 0 : 1;
}

int rightsScenario(const QString &path)
{
    constexpr int kRights = 50;
    Window window;
    const std::vector<qint64> times = keysFromA1(window, path, Qt::Key_Right, kRights);
    say("Rights from A1 on " + path.toStdString() + ": " + shape(*window.table()) + ", " + where(*window.table())
        + " reached");
    say("  each with its repaint: " + spread(times));
    return g_boxes == 0 ? 0 : 1;
}

int loadScenario(const QString &path, const QSize &size = QSize())
{
    Window window(size);
    window.clickCell(1, 2);
    settle();
    QElapsedTimer clock;
    clock.start();
    window.load(path);
    const qint64 loaded = clock.nsecsElapsed();
    const qint64 answering = answeringSince(clock, 600000);
    say("load of " + path.toStdString() + " in a window of " + count(window.widget.width()) + " x "
        + count(window.widget.height()) + ": " + shape(*window.table()));
    say("  in the load button's slot: " + seconds(loaded));
    say("  until the window answers:  " + seconds(answering));
    return g_boxes == 0 ? 0 : 1;
}

// The resident memory once it has stopped falling: freed pages go back to
// the system on a thread of their own after the command, or once the
// program waits for the user (at most 10 s).
std::string settledResidentMemory()
{
    const long kilobytes = sheetgrid::settledResidentKilobytes();
    return kilobytes < 0 ? "-" : fitcore::numberText(std::int64_t{kilobytes}) + " kB";
}

// `second` loaded after `first`, no cell clicked, the grid fitting the table
// to the view as the load ends; then the same load in a new window. The
// memory is read while the first window holds `second`, and again with the
// new window alone, each time once the pages freed have gone back to the
// system.
int reloadScenario(const QString &first, const QString &second, const QSize &size = QSize())
{
    say(second.toStdString() + " loaded after " + first.toStdString() + " and in a new window");
    {
        Window window(size);
        window.load(first);
        timeStep(window, "the second load", [&] { window.load(second); });
        say("    memory (VmRSS) holding it: " + settledResidentMemory());
    }
    Window fresh(size);
    timeStep(fresh, "a fresh load", [&] { fresh.load(second); });
    say("    memory (VmRSS) holding it: " + settledResidentMemory());
    return g_boxes == 0 ? 0 : 1;
}

// `file` loaded, then the table saved `saves` times to `out` through the save
// button, and `small` loaded after them where given. The save dialog is
// answered with `out` each time: the real one asks about overwriting the file
// itself, so its answer is the name already confirmed. The memory is read
// once the pages freed have gone back to the system, as --reload reads it.
int savesScenario(const QString &file, const QString &out, int saves, const QSize &size, const QString &small)
{
    Window window(size);
    window.load(file);
    settle();
    say(file.toStdString() + " saved " + count(saves) + " times to " + out.toStdString() + " in a window of "
        + count(window.widget.width()) + " x " + count(window.widget.height()) + ": " + shape(*window.table()));
    say("  memory (VmRSS) holding it: " + settledResidentMemory());
    dialogseam::setFileHandler([out](QWidget *, const dialogseam::FileRequest &) {
        dialogseam::FileAnswer answer;
        answer.fileName = out;
        return answer;
    });
    for (int i = 1; i <= saves; ++i) {
        settle();
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(window.widget.ui->saveBtn, Qt::LeftButton);
        const qint64 saved = clock.nsecsElapsed();
        const qint64 answering = answeringSince(clock, 600000);
        say("  save " + count(i) + ": " + seconds(saved) + " in the save button's slot, " + seconds(answering)
            + " until the window answers ("
            + fitcore::numberText(std::int64_t{QFileInfo(out).size()}) + " bytes written)");
        say("    memory (VmRSS) after it: " + settledResidentMemory());
    }
    if (!small.isEmpty()) {
        timeStep(window, "the load of " + small.toStdString(), [&] { window.load(small); });
        say("    memory (VmRSS) holding it: " + settledResidentMemory());
    }
    return g_boxes == 0 ? 0 : 1;
}

// One whole row inserted at row 2 and deleted again, each the command alone
// with its repaint, as the row header's menu runs it.
int rowLineScenario(const QString &path)
{
    Window window;
    window.load(path);
    settle();
    QHeaderView *rows = window.table()->verticalHeader();
    const auto selectRow2 = [&] {
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rows->width() / 2, rows->sectionViewportPosition(1) + rows->sectionSize(1) / 2));
        settle();
    };
    say("a whole row at row 2 of " + path.toStdString() + ": " + shape(*window.table()));
    const auto timed = [&](const char *what, const std::function<void()> &command) {
        QElapsedTimer clock;
        clock.start();
        command();
        window.widget.repaint();
        const qint64 done = clock.nsecsElapsed();
        say(std::string("  ") + what + ", with its repaint: " + seconds(done) + " (" + shape(*window.table()) + ")");
    };
    selectRow2();
    timed("inserted", [&] { window.table()->insert_whole_base_on_selection(QStringLiteral("R"))(); });
    selectRow2();
    timed("deleted", [&] { window.table()->delete_selection(); });
    return g_boxes == 0 ? 0 : 1;
}

int edgesScenario(const QString &path)
{
    Window window;
    window.load(path);
    settle();
    say("edges of " + path.toStdString() + ": " + shape(*window.table()));
    struct Step
    {
        const char *name;
        QScrollBar *bar;
        QAbstractSlider::SliderAction action;
    };
    const Step steps[] = {
        {"to the bottom", window.table()->verticalScrollBar(), QAbstractSlider::SliderToMaximum},
        {"to the top", window.table()->verticalScrollBar(), QAbstractSlider::SliderToMinimum},
        {"to the right edge", window.table()->horizontalScrollBar(), QAbstractSlider::SliderToMaximum},
        {"back to the left", window.table()->horizontalScrollBar(), QAbstractSlider::SliderToMinimum},
    };
    for (const Step &step : steps) {
        QElapsedTimer clock;
        clock.start();
        step.bar->triggerAction(step.action);
        const qint64 done = clock.nsecsElapsed();
        const qint64 answering = answeringSince(clock, 1200000);
        say(std::string("  ") + step.name + ": " + seconds(done) + " in the step, " + seconds(answering)
            + " until the window answers (" + shape(*window.table()) + ")");
    }
    return g_boxes == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Debug lines would be timed too; the Return scenarios switch them on
    // for the Return alone (rules set here, not in the environment, whose
    // rules would override theirs).
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QApplication app(argc, argv);
    dialogseam::setMessageHandler([](QWidget *, const dialogseam::MessageRequest &request) {
        // A question (as before replacing a file) is answered as the user
        // who asked for the step would answer it.
        if (request.icon == QMessageBox::Question && request.buttons.testFlag(QMessageBox::Yes))
            return QMessageBox::Yes;
        if (request.icon != QMessageBox::Information) {
            std::fprintf(stderr, "box: %s\n", qPrintable(request.text));
            ++g_boxes;
        }
        return QMessageBox::Ok;
    });
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("--make"))
        return QDir().mkpath(args[2]) && makeFiles(args[2]) ? 0 : 1;
    if (args.size() == 3 && args[1] == QStringLiteral("--load"))
        return loadScenario(args[2]);
    if (args.size() == 5 && args[1] == QStringLiteral("--load"))
        return loadScenario(args[2], QSize(args[3].toInt(), args[4].toInt()));
    if (args.size() == 4 && args[1] == QStringLiteral("--reload"))
        return reloadScenario(args[2], args[3]);
    if (args.size() == 6 && args[1] == QStringLiteral("--reload"))
        return reloadScenario(args[2], args[3], QSize(args[4].toInt(), args[5].toInt()));
    if (args.size() >= 5 && args[1] == QStringLiteral("--saves")) {
        QStringList rest = args.mid(2);
        QString small;
        if (rest.size() >= 5 && rest[rest.size() - 2] == QStringLiteral("--then")) {
            small = rest.last();
            rest.resize(rest.size() - 2);
        }
        bool counted = false;
        const int saves = rest[2].toInt(&counted);
        if (counted && saves >= 0 && rest.size() == 3)
            return savesScenario(rest[0], rest[1], saves, QSize(), small);
        if (counted && saves >= 0 && rest.size() == 5)
            return savesScenario(rest[0], rest[1], saves, QSize(rest[3].toInt(), rest[4].toInt()), small);
    }
    if (args.size() == 3 && args[1] == QStringLiteral("--rowline"))
        return rowLineScenario(args[2]);
    if (args.size() == 3 && args[1] == QStringLiteral("--edges"))
        return edgesScenario(args[2]);
    if (args.size() == 4 && args[1] == QStringLiteral("--emptied"))
        return emptiedScenario(args[2], args[3]);
    if (args.size() == 3 && args[1] == QStringLiteral("--cleared"))
        return clearedScenario(args[2]);
    if (args.size() == 3 && args[1] == QStringLiteral("--downs"))
        return downsScenario(args[2]);
    if (args.size() == 3 && args[1] == QStringLiteral("--typing"))
        return typingScenario(args[2]);
    if (args.size() == 3 && args[1] == QStringLiteral("--lastrow"))
        return lastRowScenario(args[2]);
    if (args.size() == 3 && args[1] == QStringLiteral("--rights"))
        return rightsScenario(args[2]);
    if (args.size() > 1) {
        std::fprintf(stderr, "usage: %s [--make DIR | --load FILE [WIDTH HEIGHT] | --reload FIRST SECOND [WIDTH HEIGHT]"
                     " | --saves FILE OUT COUNT [WIDTH HEIGHT] [--then SMALL]"
                     " | --rowline FILE | --edges FILE"
                     " | --emptied LONG SHORT | --cleared LONG"
                     " | --downs FILE | --typing FILE | --lastrow FILE | --rights FILE]\n",
                     argv[0]);
        return 2;
    }
    // Without arguments: every scenario on freshly made files.
    QTemporaryDir dir;
    if (!dir.isValid() || !makeFiles(dir.path()))
        return 1;
    const QString rows300k = dir.filePath(QStringLiteral("rows300k.csv"));
    const QString rows200k = dir.filePath(QStringLiteral("rows200k.csv"));
    const QString a1048576 = dir.filePath(QStringLiteral("a1048576.xlsx"));
    const QString rows600k = dir.filePath(QStringLiteral("rows600k.csv"));
    return loadScenario(rows300k) | loadScenario(rows600k, QSize(800, 600)) | loadScenario(rows600k, QSize(1900, 1040))
           | reloadScenario(dir.filePath(QStringLiteral("rows1m10.csv")), dir.filePath(QStringLiteral("rows300k2.csv")),
                            QSize(1900, 1040))
           | savesScenario(rows300k, dir.filePath(QStringLiteral("saved.xlsx")), 3, QSize(),
                           dir.filePath(QStringLiteral("rows16.csv")))
           | edgesScenario(rows200k) | edgesScenario(a1048576)
           | emptiedScenario(dir.filePath(QStringLiteral("rows100k.csv")), dir.filePath(QStringLiteral("rows16.csv")))
           | clearedScenario(dir.filePath(QStringLiteral("rows50k.csv")))
           | downsScenario(dir.filePath(QStringLiteral("rows1048576.csv")))
           | downsScenario(dir.filePath(QStringLiteral("rows1000.csv")))
           | typingScenario(dir.filePath(QStringLiteral("rows1048576.csv")))
           | typingScenario(dir.filePath(QStringLiteral("rows1000.csv")))
           | lastRowScenario(dir.filePath(QStringLiteral("rows1048576.csv")))
           | lastRowScenario(dir.filePath(QStringLiteral("rows1000.csv")))
           | rightsScenario(dir.filePath(QStringLiteral("cols16384.csv")))
           | rightsScenario(dir.filePath(QStringLiteral("cols1000.csv")))
           | rightsScenario(dir.filePath(QStringLiteral("rows1048576.csv")))
           | rightsScenario(dir.filePath(QStringLiteral("rows1000.csv")))
           | rowLineScenario(dir.filePath(QStringLiteral("rows30k2.csv")))
           | rowLineScenario(dir.filePath(QStringLiteral("rows300k2.csv")));
}
