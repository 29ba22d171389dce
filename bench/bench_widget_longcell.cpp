// Linking a cell that holds the longest text a cell may have to the main
// window's input line: the selection, the line taking the text, the text
// written back into the cell, and the line laid out and drawn. The time grows
// with the text's length and depends on its scripts (fallback fonts for
// mixed ones); the cell text limit (sheetgrid/tablelimits.h) bounds it. As
// measured (docs/performance.md): 0.03 to 0.04 s for Latin text, 0.05 s for
// Chinese and 0.09 to 0.1 s for mixed scripts on the machine named there;
// the mixed scripts take about 0.3 s on a machine three times slower, and
// up to 0.6 s on one six times slower.
//
//   bench_widget_longcell     Google Benchmark timings, one per kind of text
#include "widget/widget.h"

#include "mainpanel/mainpanel.h"
#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/dialogseam.h"
#include "sheetgrid/tablelimits.h"

#include "qtbench.h"

#include <QApplication>

#include <cstdio>

namespace {

constexpr int kUnits = int(sheetgrid::kMaxCellTextUnits);

// The kinds of text, by how they break into lines.
QString longestText(int kind)
{
    QString piece;
    switch (kind) {
    case 0:
        return QString(kUnits, u'x'); // one unbroken run
    case 1:
        piece = QStringLiteral("fitted value ");
        break;
    case 2:
        piece = QStringLiteral("拟合曲线的数据");
        break;
    default:
        piece = QStringLiteral("x=1.5 数据 \U0001F600 مرحبا ");
        break;
    }
    QString text;
    while (text.size() < kUnits)
        text += piece;
    text.truncate(kUnits);
    if (text.back().isHighSurrogate())
        text.back() = u'x';
    return text;
}

void BM_LinkLongestCell(benchmark::State &state)
{
    Widget window;
    window.ui->tabWidget->setCurrentIndex(0); // the input tab, with the table and the input line
    window.show();
    QApplication::processEvents();
    CleverTableWidget *table = window.ui->inputTable;
    const QString text = longestText(int(state.range(0)));
    table->setItem(1, 1, new CleverTableWidgetItem(text));
    for (auto _ : state) {
        state.PauseTiming();
        table->setCurrentCell(0, 0); // linked elsewhere first
        QApplication::processEvents();
        state.ResumeTiming();
        table->setCurrentCell(1, 1);
        window.ui->inputEdit->repaint();
        QApplication::processEvents();
    }
    if (window.ui->inputEdit->toPlainText() != text)
        state.SkipWithError("the input line does not show the cell's text");
}
BENCHMARK(BM_LinkLongestCell)
    ->ArgName("kind") // 0 unbroken run, 1 words, 2 Chinese, 3 mixed scripts
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    qtbench::offscreenUnlessChosen();
    qputenv("QT_LOGGING_RULES", "*.debug=false"); // the link's debug lines carry the whole text
    QApplication app(argc, argv);
    dialogseam::setMessageHandler([](QWidget *, const dialogseam::MessageRequest &request) {
        std::fprintf(stderr, "unexpected box: %s\n", qPrintable(request.text));
        return QMessageBox::Ok;
    });
    return qtbench::runBenchmarks(argc, argv);
}
