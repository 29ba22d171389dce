// The table's column, format and formula commands on a 10 000-row column of
// the main window's input table, the window shown, so each announcement of a
// change rebuilds the window's column choosers: ascending sort, reverse,
// paste-replace of 10^4 numbers, float-up, a number format of the column and
// the formula fill of A1:A10000. The floors do the same item work on a plain
// QTableWidget without window, in the same run.
#include "widget/widget.h"

#include "fitcore/numtext.h"
#include "mainpanel/mainpanel.h"
#include "sheetgrid/formatdialog.h"
#include "sheetgrid/formulaexpander.h"
#include "sheetgriditem/numparse.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "bench/qtbench.h"

namespace {

constexpr int Rows = 10'000;

QString numberText(double value)
{
    return QString::fromStdString(fitcore::numberText(value));
}

// Shuffled numbers, every tenth cell a text (float-up has something to drop).
const QStringList &columnTexts()
{
    static const QStringList texts = [] {
        std::mt19937 random(10'000);
        std::uniform_real_distribution<double> value(-1e6, 1e6);
        QStringList out;
        for (int r = 0; r < Rows; ++r)
            out << (r % 10 == 9 ? QStringLiteral("n/a") : numberText(value(random)));
        return out;
    }();
    return texts;
}

Widget &window()
{
    static Widget *w = [] {
        auto *made = new Widget();
        made->show();
        QApplication::processEvents();
        return made;
    }();
    return *w;
}

CleverTableWidget &inputTable()
{
    return *window().ui->inputTable;
}

// Column A holds the texts, column B the numbers 1.., the rest of A1:B10000 is
// as after a load; A1 is selected (or the whole column A).
void prepare(bool wholeColumn = false, const QString &a1 = QString())
{
    CleverTableWidget &t = inputTable();
    t.clearSelection();
    Dim2List rows;
    rows.reserve(Rows);
    const QStringList &texts = columnTexts();
    for (int r = 0; r < Rows; ++r)
        rows.append(QList<CellValue>{CellValue(r == 0 && !a1.isEmpty() ? a1 : texts[r]), CellValue(double(r + 1))});
    t.setRowCount(Rows);
    CleverTableWidget::write_dim2_list_to_table(rows, &t);
    if (wholeColumn)
        t.setRangeSelected(QTableWidgetSelectionRange(0, 0, Rows - 1, 0), true);
    else
        t.setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
    QApplication::processEvents();
}

template <typename Command>
void runOnWindow(benchmark::State &state, Command command, bool wholeColumn = false, const QString &a1 = QString())
{
    for (auto _ : state) {
        state.PauseTiming();
        prepare(wholeColumn, a1);
        state.ResumeTiming();
        command(inputTable());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

// Answers the command's dialog as soon as its modal loop runs.
template <typename Dialog, typename Answer>
void answerDialog(Answer answer)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(dialog);
        }
    });
    timer->start();
}

void BM_SortAscending(benchmark::State &state)
{
    runOnWindow(state, [](CleverTableWidget &t) { t.sort_col_ascending(); });
}

void BM_Reverse(benchmark::State &state)
{
    runOnWindow(state, [](CleverTableWidget &t) { t.reverse_col(); });
}

void BM_PasteReplace(benchmark::State &state)
{
    QString clip;
    for (int r = 0; r < Rows; ++r)
        clip += numberText(r * 0.5) + QStringLiteral("\n");
    QGuiApplication::clipboard()->setText(clip);
    runOnWindow(state, [](CleverTableWidget &t) { t.paste_col(); });
}

void BM_FloatUp(benchmark::State &state)
{
    runOnWindow(state, [](CleverTableWidget &t) { t.float_col(); });
}

void BM_NumberFormat(benchmark::State &state)
{
    runOnWindow(
        state,
        [](CleverTableWidget &t) {
            answerDialog<FormatDialog>([](FormatDialog *d) {
                d->decimal_spin->setValue(3);
                d->ok_btn->click();
            });
            t.digital_format();
        },
        true);
}

void BM_FormulaFill(benchmark::State &state)
{
    runOnWindow(
        state,
        [](CleverTableWidget &t) {
            answerDialog<FormulaExpander>([](FormulaExpander *d) { d->ok_button->click(); });
            t.expand_formula();
        },
        true, QStringLiteral("=B1*2"));
}

// ---- floors: the item work alone on a plain table ---------------------------------

std::unique_ptr<QTableWidget> plainColumn()
{
    auto table = std::make_unique<QTableWidget>(Rows, 2);
    const QStringList &texts = columnTexts();
    for (int r = 0; r < Rows; ++r)
        table->setItem(r, 0, new QTableWidgetItem(texts[r]));
    return table;
}

// Take every item, sort by the number each text reads as, set them back.
void BM_FloorPlainSort(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto table = plainColumn();
        state.ResumeTiming();
        std::vector<std::pair<double, QTableWidgetItem *>> cells;
        for (int r = 0; r < Rows; ++r) {
            const double key = parseNumber(table->item(r, 0)->text()).value_or(1e308);
            cells.emplace_back(key, table->takeItem(r, 0));
        }
        std::stable_sort(cells.begin(), cells.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (int r = 0; r < Rows; ++r)
            table->setItem(r, 0, cells[static_cast<std::size_t>(r)].second);
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

// A new plain item with a number text in every row of the column.
void BM_FloorPlainRewrite(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto table = plainColumn();
        state.ResumeTiming();
        for (int r = 0; r < Rows; ++r)
            table->setItem(r, 0, new QTableWidgetItem(numberText(r * 0.5)));
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

BENCHMARK(BM_SortAscending)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteReplace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloatUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberFormat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormulaFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorPlainSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorPlainRewrite)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qtbench::offscreenUnlessChosen();
    QApplication app(argc, argv);
    // The debug lines are still formatted; only their printing is dropped.
    qInstallMessageHandler(quiet);
    return qtbench::runBenchmarks(argc, argv);
}
