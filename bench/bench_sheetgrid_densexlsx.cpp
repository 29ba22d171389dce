// An .xlsx workbook at the density of the table's cell limit: 800,000 rows x
// 10 columns of full-precision numbers (8 x 10^6 cells), saved by the table's
// own save_excel and loaded back by its load_excel.
//
//   bench_sheetgrid_densexlsx              saves the workbook to a temporary
//                                          folder, then times one load of it
//   bench_sheetgrid_densexlsx --make FILE  saves the workbook to FILE
//   bench_sheetgrid_densexlsx --load FILE  one load into a new table, then
//                                          exit: for whole-process time and
//                                          peak memory (/usr/bin/time -v)
//
// Each run needs several GiB of memory: the table's items, and the load's
// texts before they become items.
#include "fitcore/numtext.h"
#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/dialogseam.h"

#include "bench/qtbench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <random>

namespace {

constexpr int kRows = 800'000;
constexpr int kCols = 10;

// Any box but the success of a save means the save or the load did not do its job.
int g_failures = 0;
void answerBoxes()
{
    dialogseam::setMessageHandler([](QWidget *, const dialogseam::MessageRequest &request) {
        if (request.icon != QMessageBox::Information) {
            std::fprintf(stderr, "%s\n", qPrintable(request.text.left(500)));
            ++g_failures;
        }
        return QMessageBox::Ok;
    });
}

// Random doubles of every magnitude from 10^-8 to 10^8, most of whose
// shortest texts take 17 significant digits; the table holds their number texts.
bool makeWorkbook(const QString &path)
{
    std::mt19937_64 random(20240615);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    Dim2List values;
    values.reserve(kRows);
    std::int64_t textBytes = 0;
    for (int r = 0; r < kRows; ++r) {
        QList<CellValue> row(kCols);
        for (int c = 0; c < kCols; ++c) {
            const double value = unit(random) * std::pow(10.0, (r * kCols + c) % 17 - 8);
            row[c].emplace<double>(value);
            textBytes += std::int64_t(fitcore::numberText(value).size());
        }
        values.append(std::move(row));
    }
    CleverTableWidget table(nullptr, kRows, kCols);
    CleverTableWidget::write_dim2_list_to_table(values, &table);
    values.clear();
    table.get_max_content_pos();
    QElapsedTimer timer;
    timer.start();
    table.save_excel(path);
    std::printf("saved %d cells, number texts of %.2f characters on average, in %.1f s: %lld bytes\n",
                kRows * kCols, double(textBytes) / (kRows * kCols), double(timer.elapsed()) / 1000.0,
                static_cast<long long>(QFileInfo(path).size()));
    return g_failures == 0;
}

// One load into a new table; false when it failed or did not give every cell.
bool loadOnce(const QString &path)
{
    CleverTableWidget table(nullptr, 1, 1);
    table.load_excel(path);
    const QTableWidgetItem *last = table.item(kRows - 1, kCols - 1);
    return g_failures == 0 && table.rowCount() == kRows && last != nullptr && !last->text().isEmpty();
}

QString g_path;

void BM_LoadDenseWorkbook(benchmark::State &state)
{
    for (auto _ : state)
        if (!loadOnce(g_path))
            state.SkipWithError("the load failed");
    state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_LoadDenseWorkbook)->Unit(benchmark::kSecond)->Iterations(1);

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

int main(int argc, char **argv)
{
    qtbench::offscreenUnlessChosen();
    QApplication app(argc, argv);
    qInstallMessageHandler(quiet); // the loaders' debug lines
    answerBoxes();
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("--make"))
        return makeWorkbook(args[2]) ? 0 : 1;
    if (args.size() == 3 && args[1] == QStringLiteral("--load"))
        return loadOnce(args[2]) ? 0 : 1;
    QTemporaryDir dir;
    g_path = dir.filePath(QStringLiteral("dense.xlsx"));
    if (!dir.isValid() || !makeWorkbook(g_path))
        return 1;
    return qtbench::runBenchmarks(argc, argv);
}
