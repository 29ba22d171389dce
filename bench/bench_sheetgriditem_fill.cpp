// Filling a 10 000 x 10 table with numeric cells: cell items against plain Qt
// items. A plain numeric cell should cost little more than a plain Qt item.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableWidget>

#include <memory>
#include <vector>

#include "fitcore/numtext.h"
#include "sheetgriditem/clevertablewidgetitem.h"

#include "bench/qtbench.h"

namespace {

constexpr int Rows = 10'000;
constexpr int Cols = 10;

const std::vector<QString> &cellTexts()
{
    // Built once on first use and shared by every benchmark, so number formatting stays outside
    // the timed loops; cell i holds i * 0.25 - 1000, from -1000 at i = 0 to 23999.75 at i = 99999.
    static const std::vector<QString> texts = [] {
        std::vector<QString> out;
        out.reserve(Rows * Cols);
        for (int i = 0; i < Rows * Cols; ++i)
            out.push_back(QString::fromStdString(fitcore::numberText(i * 0.25 - 1000.0)));
        return out;
    }();
    return texts;
}

// Times only the setItem loop: building the table and destroying it, which frees the items it has
// taken ownership of, both run with the timer paused.
template <typename ItemType>
void fillTable(benchmark::State &state)
{
    const auto &texts = cellTexts();
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<QTableWidget>(Rows, Cols);
        state.ResumeTiming();
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c)
                table->setItem(r, c, new ItemType(texts[static_cast<std::size_t>(r * Cols + c)]));
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    // Counted per cell, so the reported rate reads as cells per second.
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
}

void BM_FillPlainItems(benchmark::State &state)
{
    fillTable<QTableWidgetItem>(state);
}

void BM_FillCellItems(benchmark::State &state)
{
    fillTable<CleverTableWidgetItem>(state);
}

// Rewriting every cell's text in place, the path of a paste or a load.
template <typename ItemType>
void setTexts(benchmark::State &state)
{
    const auto &texts = cellTexts();
    // The table and its items are made once, before timing starts; only the setText passes are
    // measured.
    QTableWidget table(Rows, Cols);
    std::vector<ItemType *> items;
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c) {
            auto *item = new ItemType();
            table.setItem(r, c, item);
            items.push_back(item);
        }
    // Odd passes walk the texts backwards, so item 0 gets texts[99999]. With an even count of
    // items no item gets the same text twice running, so every setText changes a value.
    bool flip = false;
    for (auto _ : state) {
        for (std::size_t i = 0; i < items.size(); ++i)
            items[i]->setText(texts[flip ? items.size() - 1 - i : i]);
        flip = !flip;
    }
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
}

void BM_SetTextCellItems(benchmark::State &state)
{
    setTexts<CleverTableWidgetItem>(state);
}

void BM_SetTextPlainItems(benchmark::State &state)
{
    setTexts<QTableWidgetItem>(state);
}

} // namespace

BENCHMARK(BM_FillPlainItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillCellItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetTextPlainItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetTextCellItems)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Runs before QApplication is constructed, because the platform plugin is picked at
    // construction.
    qtbench::offscreenUnlessChosen();
    QApplication app(argc, argv);
    return qtbench::runBenchmarks(argc, argv);
}
