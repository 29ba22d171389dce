// Loading and saving an .xls workbook of 4 x 10^5 cells (50,000 rows x 8
// columns: a sheet holds at most 65,536 rows, so not 10^5 x 4) in the main
// window's input table, through the load and save buttons' table methods.
//
// Whole-process use, for timing against python3-xlrd on the same file:
//   bench_widget_xls --load FILE        a main window, FILE loaded into its input table once
//   python3 bench/xls_peer.py FILE      the peer's read
// (FILE from bench_sheetgrid_xls --write-texts or --write-numbers.)
#include "widget/widget.h"

#include "fitcore/numtext.h"
#include "mainpanel/mainpanel.h"
#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/dialogseam.h"
#include "sheetgrid/xlswriter.h"

#include "bench/qtbench.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr int Rows = 50'000;
constexpr int Cols = 8;

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The workbook the program itself saves for a table of number texts.
const QString &savedBook()
{
    static const QString path = [] {
        tablefile::Rows rows;
        rows.reserve(Rows);
        for (int r = 0; r < Rows; ++r) {
            QStringList row;
            for (int c = 0; c < Cols; ++c)
                row << QString::fromStdString(fitcore::numberText(std::sin(0.01 * r + c) * 1e3));
            rows << row;
        }
        const QString file = folder().filePath(QStringLiteral("texts.xls"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(xls::writeBook(rows)) < 0)
            std::abort();
        return file;
    }();
    return path;
}

void BM_XlsLoadIntoInputTable(benchmark::State &state)
{
    const QString &file = savedBook();
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<Widget>();
        state.ResumeTiming();
        w->ui->inputTable->load_excel03(file);
        state.PauseTiming();
        if (w->ui->inputTable->rowCount() < Rows)
            std::abort();
        w.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
}

void BM_XlsSaveFromInputTable(benchmark::State &state)
{
    auto w = std::make_unique<Widget>();
    CleverTableWidget *table = w->ui->inputTable;
    table->load_excel03(savedBook());
    table->get_max_content_pos();
    const QString file = folder().filePath(QStringLiteral("saved.xls"));
    for (auto _ : state)
        table->save_excel03(file);
    if (!QFile::exists(file))
        std::abort();
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
}

} // namespace

BENCHMARK(BM_XlsLoadIntoInputTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsSaveFromInputTable)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qtbench::offscreenUnlessChosen();
    QApplication app(argc, argv);
    // Boxes answer OK at once (the success box of a save); debug lines are dropped.
    dialogseam::setMessageHandler([](QWidget *, const dialogseam::MessageRequest &) { return QMessageBox::Ok; });
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    if (argc == 3 && std::strcmp(argv[1], "--load") == 0) {
        Widget w;
        w.ui->inputTable->load_excel03(QString::fromLocal8Bit(argv[2]));
        return w.ui->inputTable->rowCount() >= Rows ? 0 : 1;
    }
    return qtbench::runBenchmarks(argc, argv);
}
