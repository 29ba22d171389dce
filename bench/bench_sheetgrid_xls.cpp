// The .xls codec on 4 x 10^5 cells, 50,000 rows x 8 columns (a sheet holds at
// most 65,536 rows, so not 10^5 x 4): writing the workbook from
// value texts, and reading it back into value texts, both for a workbook of
// shared-string texts (what the program saves) and one of NUMBER records (what
// spreadsheet programs save for numbers).
//
// Whole-process use, for timing against python3-xlrd on the same file:
//   bench_sheetgrid_xls --write-texts FILE | --write-numbers FILE   make the file once
//   bench_sheetgrid_xls --read FILE                                  read it once and exit
//   python3 bench/xls_peer.py FILE                                   the peer's read
#include "fitcore/numtext.h"
#include "sheetgrid/xlsbiff.h"
#include "sheetgrid/xlscontainer.h"
#include "sheetgrid/xlsreader.h"
#include "sheetgrid/xlswriter.h"

#include "bench/qtbench.h"

#include <QFile>

#include <cmath>
#include <cstring>
#include <iostream>

namespace {

constexpr int Rows = 50'000;
constexpr int Cols = 8;

double cellValue(int r, int c)
{
    switch (c % 4) {
    case 0:
        return r + c;
    case 1:
        return 0.001 * r * c;
    case 2:
        return std::sin(0.01 * r + c) * 1e3;
    default:
        return 2.5 * r - 7.0 * c;
    }
}

const tablefile::Rows &textRows()
{
    static const tablefile::Rows rows = [] {
        tablefile::Rows out;
        out.reserve(Rows);
        for (int r = 0; r < Rows; ++r) {
            QStringList row;
            for (int c = 0; c < Cols; ++c)
                row << QString::fromStdString(fitcore::numberText(cellValue(r, c)));
            out << row;
        }
        return out;
    }();
    return rows;
}

// A workbook whose cells are NUMBER records: the globals of an empty saved
// workbook (fonts, XF table, the sheet entry), then a sheet of our own.
QByteArray numbersBook()
{
    using namespace xls;
    QByteArray out = writeBookStream({});
    out.truncate(readBookStream(out).sheets.at(0).offset);
    auto record = [&out](std::uint16_t id, const QByteArray &body) {
        putU16(out, id);
        putU16(out, static_cast<std::uint16_t>(body.size()));
        out += body;
    };
    QByteArray bof;
    putU16(bof, kBiff8Version);
    putU16(bof, kBofWorksheet);
    bof += QByteArray(12, '\0');
    record(kBof, bof);
    QByteArray cell;
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Cols; ++c) {
            cell.clear();
            putU16(cell, static_cast<std::uint16_t>(r));
            putU16(cell, static_cast<std::uint16_t>(c));
            putU16(cell, 15);
            const double v = cellValue(r, c);
            char bytes[8];
            std::memcpy(bytes, &v, 8);
            cell.append(bytes, 8);
            record(kNumber, cell);
        }
    }
    record(kEof, {});
    return compoundFile(out);
}

const QByteArray &textsFile()
{
    static const QByteArray file = xls::writeBook(textRows());
    return file;
}

const QByteArray &numbersFile()
{
    static const QByteArray file = numbersBook();
    return file;
}

void BM_XlsWrite(benchmark::State &state)
{
    const auto &rows = textRows();
    for (auto _ : state)
        benchmark::DoNotOptimize(xls::writeBook(rows));
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
}

void readOnce(const QByteArray &file)
{
    const tablefile::Rows rows = xls::sheetRows(xls::readBook(file), 0);
    if (rows.size() != Rows)
        std::abort();
}

void BM_XlsReadTexts(benchmark::State &state)
{
    const QByteArray &file = textsFile();
    for (auto _ : state)
        readOnce(file);
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
}

void BM_XlsReadNumbers(benchmark::State &state)
{
    const QByteArray &file = numbersFile();
    for (auto _ : state)
        readOnce(file);
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
}

bool writeFile(const char *path, const QByteArray &bytes)
{
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

BENCHMARK(BM_XlsWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsReadTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsReadNumbers)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-texts") == 0)
        return writeFile(argv[2], textsFile()) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "--write-numbers") == 0)
        return writeFile(argv[2], numbersFile()) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "--read") == 0) {
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        try {
            readOnce(file.readAll());
        } catch (const tablefile::FileError &e) {
            std::cerr << e.what() << '\n';
            return 1;
        }
        return 0;
    }
    return qtbench::runBenchmarks(argc, argv);
}
