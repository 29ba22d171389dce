// The table widget on a 10 000 x 10 grid: the bulk fill from a two-level list
// against a plain QTableWidget filled with plain items (the floor for this
// design), and one selection change with its bookkeeping and signals.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableWidget>

#include <memory>
#include <vector>

#include "fitcore/numtext.h"
#include "sheetgrid/clevertablewidget.h"

#include "bench/qtbench.h"

namespace {

constexpr int Rows = 10'000;
constexpr int Cols = 10;

double cellValue(int r, int c)
{
    return (r * Cols + c) * 0.25 - 1000.0;
}

const std::vector<QString> &cellTexts()
{
    static const std::vector<QString> texts = [] {
        std::vector<QString> out;
        out.reserve(Rows * Cols);
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c)
                out.push_back(QString::fromStdString(fitcore::numberText(cellValue(r, c))));
        return out;
    }();
    return texts;
}

const Dim2List &numberList()
{
    static const Dim2List list = [] {
        Dim2List out;
        for (int r = 0; r < Rows; ++r) {
            QList<CellValue> row(Cols);
            for (int c = 0; c < Cols; ++c)
                row[c].emplace<double>(cellValue(r, c));
            out.append(row);
        }
        return out;
    }();
    return list;
}

const Dim2List &textList()
{
    static const Dim2List list = [] {
        Dim2List out;
        const auto &texts = cellTexts();
        for (int r = 0; r < Rows; ++r) {
            QList<CellValue> row(Cols);
            for (int c = 0; c < Cols; ++c)
                row[c].emplace<QString>(texts[static_cast<std::size_t>(r * Cols + c)]);
            out.append(row);
        }
        return out;
    }();
    return list;
}

// Plain items centred like the bulk fill's cells, each with the text `textAt(r, c)`.
template <typename TextAt>
void fillPlain(benchmark::State &state, TextAt textAt)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<QTableWidget>(Rows, Cols);
        state.ResumeTiming();
        for (int r = 0; r < Rows; ++r) {
            for (int c = 0; c < Cols; ++c) {
                auto *item = new QTableWidgetItem(textAt(r, c));
                item->setTextAlignment(Qt::AlignCenter);
                table->setItem(r, c, item);
            }
        }
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
}

// Floor: plain items with the same texts.
void BM_PlainTableFill(benchmark::State &state)
{
    const auto &texts = cellTexts();
    fillPlain(state, [&texts](int r, int c) -> const QString & { return texts[static_cast<std::size_t>(r * Cols + c)]; });
}

// Floor for numbers: plain items whose texts are made from the numbers on the way.
void BM_PlainTableFillNumbers(benchmark::State &state)
{
    fillPlain(state, [](int r, int c) { return QString::fromStdString(fitcore::numberText(cellValue(r, c))); });
}

void fillClever(benchmark::State &state, const Dim2List &list)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<CleverTableWidget>(nullptr, Rows, Cols);
        state.ResumeTiming();
        CleverTableWidget::write_dim2_list_to_table(list, table.get());
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
}

// Numbers, written as number texts by the fill itself.
void BM_WriteDim2ListNumbers(benchmark::State &state)
{
    fillClever(state, numberList());
}

// Texts, the same work as the floor apart from the cell item and the table's bookkeeping.
void BM_WriteDim2ListTexts(benchmark::State &state)
{
    fillClever(state, textList());
}

std::unique_ptr<CleverTableWidget> filledTable()
{
    auto table = std::make_unique<CleverTableWidget>(nullptr, Rows, Cols);
    CleverTableWidget::write_dim2_list_to_table(numberList(), table.get());
    return table;
}

// One click on another cell: bookkeeping, extent, both signals.
void BM_SelectionChangeCell(benchmark::State &state)
{
    auto table = filledTable();
    int row = 0;
    for (auto _ : state) {
        row = (row + 4999) % Rows;
        table->setCurrentCell(row, row % Cols);
    }
}

// Selecting a whole column, then a whole row, in turn.
void BM_SelectionChangeWholeLine(benchmark::State &state)
{
    auto table = filledTable();
    bool column = true;
    int i = 0;
    for (auto _ : state) {
        if (column)
            table->selectColumn(++i % Cols);
        else
            table->selectRow(++i % Rows);
        column = !column;
    }
}

// A cell click on a table whose content ends in the first rows: the extent scan
// walks back over every blank row behind it.
void BM_SelectionChangeSparseTable(benchmark::State &state)
{
    auto table = std::make_unique<CleverTableWidget>(nullptr, Rows, Cols);
    Dim2List corner(2, QList<CellValue>(2));
    corner[0][0].emplace<double>(1.0);
    corner[1][1].emplace<double>(4.0);
    CleverTableWidget::write_dim2_list_to_table(corner, table.get());
    int row = 0;
    for (auto _ : state) {
        row = (row + 4999) % Rows;
        table->setCurrentCell(row, row % Cols);
    }
}

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

BENCHMARK(BM_PlainTableFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTableFillNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDim2ListNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDim2ListTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionChangeCell)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectionChangeWholeLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectionChangeSparseTable)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qtbench::offscreenUnlessChosen();
    QApplication app(argc, argv);
    // The table's debug lines are still formatted; only their printing is dropped.
    qInstallMessageHandler(quiet);
    return qtbench::runBenchmarks(argc, argv);
}
