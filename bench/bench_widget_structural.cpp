// The table's structural commands on the main window's input table, with the
// window shown so that every extent announcement rebuilds its column
// choosers: paste of a 10^4 x 2 block into a 10^4 x 10 table, delete "Move Up"
// and insert "Move Down" of a 100-row band, transposition of a 10^4 x 2 table,
// and Ctrl+A with empty-cell filling on a 1,000 x 26 mostly blank table.
// Each has a floor: the same item work on a bare QTableWidget, without the
// cell items, the table's bookkeeping and the window.
//
// Second argument of the window cases above: 0 = the command alone, 1 = the
// command and the event loop that lays out and paints afterwards.
//
// On a 300,000 x 4 table, 200 single cells Ctrl+clicked and a Shift extension
// from the last of them; then whole columns inserted before the first range
// and the repaint after it (the selection keeps its two parts, the
// Ctrl+clicked cells and the extension), and one Shift step with its
// repaint. Second argument: 0 = an extension of two cells down, 1 = one back
// over every Ctrl+clicked cell (Ctrl+Shift+Home).
#include "widget/widget.h"
#include "widget/widget_form.h"

#include "fitcore/numtext.h"
#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/dialogseam.h"

#include "bench/qtbench.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTableWidget>

#include <memory>
#include <vector>

namespace {

constexpr int Rows = 10'000;
constexpr int Cols = 10;
constexpr int Band = 100;

QString number(double value)
{
    return QString::fromStdString(fitcore::numberText(value));
}

Dim2List grid(int rows, int cols)
{
    Dim2List out;
    for (int r = 0; r < rows; ++r) {
        QList<CellValue> row(cols);
        for (int c = 0; c < cols; ++c)
            row[c].emplace<double>((r * cols + c) * 0.25 - 1000.0);
        out.append(row);
    }
    return out;
}

// The 10^4 x 2 block as clipboard text.
QString blockText()
{
    QStringList lines;
    lines.reserve(Rows);
    for (int r = 0; r < Rows; ++r)
        lines << number(r * 0.5) + u'\t' + number(r * -1.5);
    return lines.join(u'\n');
}

void settle()
{
    QApplication::processEvents();
}

// The main window, shown, with its input table holding rows x cols numbers.
std::unique_ptr<Widget> window(int rows, int cols)
{
    auto w = std::make_unique<Widget>();
    w->show();
    settle();
    CleverTableWidget *table = w->ui->inputTable;
    table->setRowCount(rows);
    table->setColumnCount(cols);
    CleverTableWidget::write_dim2_list_to_table(grid(rows, cols), table);
    table->renumber_header();
    settle();
    return w;
}

void select(QTableWidget *table, int top, int left, int bottom, int right)
{
    table->clearSelection();
    table->setRangeSelected(QTableWidgetSelectionRange(top, left, bottom, right), true);
}

void BM_Paste(benchmark::State &state)
{
    auto w = window(Rows, Cols);
    CleverTableWidget *table = w->ui->inputTable;
    QApplication::clipboard()->setText(blockText());
    select(table, 0, 3, 0, 3);
    const bool drawn = state.range(0) != 0;
    for (auto _ : state) {
        table->paste_selection();
        if (drawn)
            settle();
    }
    state.SetItemsProcessed(state.iterations() * Rows * 2);
}

// Delete "Move Up" or insert "Move Down" on the selection.
void operate(CleverTableWidget *table, const QString &message)
{
    if (message == QLatin1String("Move Up"))
        table->_delete_operations(message);
    else
        table->_insert_operations(message);
}

// The band A101:I200 of the 10^4 x 10 table: `measured` timed, then `restore`
// (not timed) gives the next run the same shape.
void band(benchmark::State &state, const QString &measured, const QString &restore)
{
    auto w = window(Rows, Cols);
    CleverTableWidget *table = w->ui->inputTable;
    select(table, Band, 0, 2 * Band - 1, Cols - 2);
    const bool drawn = state.range(0) != 0;
    for (auto _ : state) {
        operate(table, measured);
        if (drawn)
            settle();
        state.PauseTiming();
        operate(table, restore);
        settle();
        state.ResumeTiming();
    }
}

void BM_DeleteMoveUpBand(benchmark::State &state)
{
    band(state, QStringLiteral("Move Up"), QStringLiteral("Move Down"));
}

void BM_InsertMoveDownBand(benchmark::State &state)
{
    band(state, QStringLiteral("Move Down"), QStringLiteral("Move Up"));
}

void BM_Transpose(benchmark::State &state)
{
    auto w = window(Rows, 2);
    CleverTableWidget *table = w->ui->inputTable;
    const bool drawn = state.range(0) != 0;
    for (auto _ : state) {
        table->transpose_table(); // 10^4 x 2 and back, in turn
        if (drawn)
            settle();
    }
    state.SetItemsProcessed(state.iterations() * Rows * 2);
}

// 26 items on a diagonal of a 1,000 x 26 table.
void sparse(QTableWidget *table)
{
    table->clearContents();
    for (int c = 0; c < 26; ++c)
        table->setItem(c * 37, c, new CleverTableWidgetItem(number(c)));
}

void BM_SelectAllFillEmpty(benchmark::State &state)
{
    auto w = window(1'000, 26);
    CleverTableWidget *table = w->ui->inputTable;
    const bool drawn = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        sparse(table);
        table->clearSelection();
        settle();
        state.ResumeTiming();
        table->selectAll();
        table->_set_null_item();
        if (drawn)
            settle();
    }
    state.SetItemsProcessed(state.iterations() * (1'000 * 26 - 26));
}

// ---- Many blocks on a long table -------------------------------------------------

constexpr int LongRows = 300'000;
constexpr int Blocks = 200;

void pressOn(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &release);
}

// 200 cells of column B Ctrl+clicked, spread over the table's length, and
// from the last of them Shift+Down twice (`over` false) or Ctrl+Shift+Home,
// back over them all.
void selectManyBlocks(CleverTableWidget *table, bool over)
{
    table->clearSelection();
    for (int i = 0; i < Blocks; ++i)
        table->make_current(i * (LongRows / Blocks), 1, QItemSelectionModel::Select); // as a Ctrl+click does
    if (over) {
        pressOn(table, Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier);
    } else {
        pressOn(table, Qt::Key_Down, Qt::ShiftModifier);
        pressOn(table, Qt::Key_Down, Qt::ShiftModifier);
    }
    settle();
}

// The main window on the long table, the selection made by selectManyBlocks.
std::unique_ptr<Widget> manyBlocks(bool over)
{
    auto w = std::make_unique<Widget>();
    w->show();
    settle();
    CleverTableWidget *table = w->ui->inputTable;
    // Columns first: Qt changes the columns of a long table row by row.
    table->setColumnCount(4);
    table->setRowCount(LongRows);
    CleverTableWidget::write_dim2_list_to_table(grid(LongRows, 4), table);
    table->renumber_header();
    table->setFocus();
    settle();
    selectManyBlocks(table, over);
    return w;
}

void BM_SelectManyBlocks(benchmark::State &state)
{
    auto w = manyBlocks(state.range(0) != 0);
    CleverTableWidget *table = w->ui->inputTable;
    for (auto _ : state)
        selectManyBlocks(table, state.range(0) != 0);
}

void BM_InsertColumnUnderManyBlocks(benchmark::State &state)
{
    auto w = manyBlocks(state.range(0) != 0);
    CleverTableWidget *table = w->ui->inputTable;
    const int left = table->selectedRanges().constFirst().leftColumn();
    const int cols = table->columnCount();
    for (auto _ : state) {
        table->_insert_operations(QStringLiteral("Insert Cols Left"));
        settle();
        state.PauseTiming();
        table->_remove_columns(left, table->columnCount() - cols);
        settle();
        state.ResumeTiming();
    }
}

void BM_ShiftStepUnderManyBlocks(benchmark::State &state)
{
    auto w = manyBlocks(state.range(0) != 0);
    CleverTableWidget *table = w->ui->inputTable;
    bool down = true;
    for (auto _ : state) {
        pressOn(table, down ? Qt::Key_Down : Qt::Key_Up, Qt::ShiftModifier);
        settle();
        down = !down;
    }
}

// ---- Floors: the same item work on a bare QTableWidget --------------------------

std::unique_ptr<QTableWidget> bare(int rows, int cols)
{
    auto table = std::make_unique<QTableWidget>(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            table->setItem(r, c, new QTableWidgetItem(number(r * cols + c)));
    return table;
}

void BM_FloorPaste(benchmark::State &state)
{
    auto table = bare(Rows, Cols);
    const QString text = blockText();
    for (auto _ : state) {
        const QStringList lines = text.split(u'\n');
        for (int r = 0; r < lines.size(); ++r) {
            const QStringList fields = lines[r].split(u'\t');
            for (int c = 0; c < fields.size(); ++c)
                table->setItem(r, 3 + c, new QTableWidgetItem(fields[c]));
        }
    }
    state.SetItemsProcessed(state.iterations() * Rows * 2);
}

void BM_FloorMoveUpBand(benchmark::State &state)
{
    auto table = bare(Rows, Cols);
    for (auto _ : state) {
        for (int c = 0; c < Cols - 1; ++c) {
            std::vector<QTableWidgetItem *> items;
            for (int r = Band; r < Rows; ++r)
                items.push_back(table->takeItem(r, c));
            for (int r = Band; r < 2 * Band; ++r)
                delete items[static_cast<std::size_t>(r - Band)];
            for (int r = Band; r < Rows - Band; ++r)
                table->setItem(r, c, items[static_cast<std::size_t>(r)]);
            for (int r = Rows - Band; r < Rows; ++r)
                table->setItem(r, c, new QTableWidgetItem(QString()));
        }
    }
}

void BM_FloorTranspose(benchmark::State &state)
{
    auto table = bare(Rows, 2);
    for (auto _ : state) {
        const int rows = table->rowCount();
        const int cols = table->columnCount();
        std::vector<QTableWidgetItem *> items;
        items.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                items.push_back(table->takeItem(r, c));
        if (rows > cols) {
            table->setRowCount(cols);
            table->setColumnCount(rows);
        } else {
            table->setColumnCount(rows);
            table->setRowCount(cols);
        }
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                table->setItem(c, r, items[static_cast<std::size_t>(r * cols + c)]);
    }
    state.SetItemsProcessed(state.iterations() * Rows * 2);
}

void BM_FloorFillEmpty(benchmark::State &state)
{
    QTableWidget table(1'000, 26);
    for (auto _ : state) {
        state.PauseTiming();
        table.clearContents();
        for (int c = 0; c < 26; ++c)
            table.setItem(c * 37, c, new QTableWidgetItem(number(c)));
        state.ResumeTiming();
        for (int r = 0; r < 1'000; ++r)
            for (int c = 0; c < 26; ++c)
                if (table.item(r, c) == nullptr)
                    table.setItem(r, c, new QTableWidgetItem(QString()));
    }
    state.SetItemsProcessed(state.iterations() * (1'000 * 26 - 26));
}

} // namespace

BENCHMARK(BM_Paste)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorPaste)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteMoveUpBand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertMoveDownBand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorMoveUpBand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Transpose)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorTranspose)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAllFillEmpty)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorFillEmpty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectManyBlocks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertColumnUnderManyBlocks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShiftStepUnderManyBlocks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qtbench::offscreenUnlessChosen();
    QApplication app(argc, argv);
    dialogseam::setMessageHandler([](QWidget *, const dialogseam::MessageRequest &) { return QMessageBox::Ok; });
    // The table's debug lines are still formatted; only their printing is dropped.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return qtbench::runBenchmarks(argc, argv);
}
