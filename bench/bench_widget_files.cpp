// The main window's input table loading and saving a file of 10^5 rows and 4
// columns (a header row of texts, then numbers), as CSV and as .xlsx.
//
//   bench_widget_files                Google Benchmark timings within one process
//   bench_widget_files --make DIR     writes DIR/data.csv and DIR/data.xlsx
//   bench_widget_files --load FILE    one load into a new main window, then exit:
//                                     for whole-process time and peak memory
//   bench_widget_files --save FROM TO one load of FROM, then one save to TO
//   bench_widget_files --save-dir DIR [benchmark flags]
//                                     the timings, with the saves into DIR (a
//                                     network or FUSE mount, say); time
//                                     `cp DIR0/data.csv DIR/` beside it
//
// bench/peer_openpyxl.py FILE reads the same .xlsx with openpyxl (read-only
// mode) in a process of its own; run it in turn with --load for the ratio.
#include "widget/widget.h"

#include "fitcore/numtext.h"
#include "mainpanel/mainpanel.h"
#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/dialogseam.h"

#include "qtbench.h"

#include <xlsxwriter.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr int kRows = 100000;

double value(int row, int col)
{
    const double x = 0.001 * row;
    switch (col) {
    case 0:
        return row;
    case 1:
        return x;
    case 2:
        return 0.5 * x * x - 2.0 * x + 1.0 + 0.01 * std::sin(double(row));
    default:
        return std::exp(-x) * 1e3;
    }
}

const char *const kHeader[4] = {"n", "x", "y", "z"};

bool makeFiles(const QString &dir)
{
    QByteArray csv = "n,x,y,z\r\n";
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (c > 0)
                csv += ',';
            csv += c == 0 ? fitcore::numberText(std::int64_t(r)) : fitcore::numberText(value(r, c));
        }
        csv += "\r\n";
    }
    QFile file(dir + QStringLiteral("/data.csv"));
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size())
        return false;
    file.close();

    lxw_workbook *wb = workbook_new(QFile::encodeName(dir + QStringLiteral("/data.xlsx")).constData());
    if (wb == nullptr)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(wb, "Sheet1");
    for (int c = 0; c < 4; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), kHeader[c], nullptr);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 4; ++c)
            worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), value(r, c), nullptr);
    return workbook_close(wb) == LXW_NO_ERROR;
}

// Any box would mean the load or save did not do its job; a benchmark must not wait for one.
int g_failures = 0;
void answerBoxes()
{
    dialogseam::setMessageHandler([](QWidget *, const dialogseam::MessageRequest &request) {
        if (request.icon != QMessageBox::Information) {
            std::fprintf(stderr, "%s\n", qPrintable(request.text));
            ++g_failures;
        }
        return QMessageBox::Ok;
    });
}

void loadInto(CleverTableWidget *table, const QString &path)
{
    if (path.endsWith(QStringLiteral(".csv")))
        table->load_csv(path);
    else
        table->load_excel(path);
}

void saveFrom(CleverTableWidget *table, const QString &path)
{
    table->get_max_content_pos();
    if (path.endsWith(QStringLiteral(".csv")))
        table->save_csv(path);
    else
        table->save_excel(path);
}

QString g_dir;
QString g_saveDir; // where BM_Save saves: g_dir unless given

void BM_Load(benchmark::State &state)
{
    Widget window;
    const QString path = g_dir + (state.range(0) == 0 ? QStringLiteral("/data.csv") : QStringLiteral("/data.xlsx"));
    for (auto _ : state)
        loadInto(window.ui->inputTable, path);
    if (window.ui->inputTable->rowCount() < kRows + 1 || g_failures > 0)
        state.SkipWithError("the load failed");
}
BENCHMARK(BM_Load)->ArgName("xlsx")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Save(benchmark::State &state)
{
    Widget window;
    loadInto(window.ui->inputTable, g_dir + QStringLiteral("/data.csv"));
    const QString path = (g_saveDir.isEmpty() ? g_dir : g_saveDir)
                         + (state.range(0) == 0 ? QStringLiteral("/saved.csv") : QStringLiteral("/saved.xlsx"));
    for (auto _ : state)
        saveFrom(window.ui->inputTable, path);
    if (g_failures > 0)
        state.SkipWithError("the save failed");
}
BENCHMARK(BM_Save)->ArgName("xlsx")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    qtbench::offscreenUnlessChosen();
    qputenv("QT_LOGGING_RULES", "*.debug=false"); // the loaders' debug lines would be timed too
    QApplication app(argc, argv);
    answerBoxes();
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("--make"))
        return makeFiles(args[2]) ? 0 : 1;
    if (args.size() == 3 && args[1] == QStringLiteral("--load")) {
        Widget window;
        loadInto(window.ui->inputTable, args[2]);
        return g_failures == 0 && window.ui->inputTable->rowCount() > 1 ? 0 : 1;
    }
    if (args.size() == 4 && args[1] == QStringLiteral("--save")) {
        Widget window;
        loadInto(window.ui->inputTable, args[2]);
        saveFrom(window.ui->inputTable, args[3]);
        return g_failures == 0 ? 0 : 1;
    }
    QTemporaryDir dir;
    if (!dir.isValid() || !makeFiles(dir.path()))
        return 1;
    g_dir = dir.path();
    if (argc >= 3 && args[1] == QStringLiteral("--save-dir")) {
        g_saveDir = args[2];
        argv[2] = argv[0]; // the rest are the benchmark's own flags
        return qtbench::runBenchmarks(argc - 2, argv + 2);
    }
    return qtbench::runBenchmarks(argc, argv);
}
