// libFuzzer harness: cell labels, "=" formulas over a small offscreen table,
// and moving a formula's references.
#include "sheetgriditem/clevertablewidgetitem.h"

#include <QApplication>
#include <QTableWidget>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Static locals build the QApplication and the table on the first call only, so every input in one
// process reuses the same offscreen table, whose first three rows keep fixed texts.
QTableWidget *table()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        // These variables must be set before the QApplication constructor runs so that the
        // offscreen platform is chosen and debug logging stays quiet.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_LOGGING_RULES", "*.debug=false");
        return new QApplication(argc, argv);
    }();
    (void)app;
    static QTableWidget *widget = [] {
        auto *t = new QTableWidget(6, 4);
        // The twelve texts fill rows 0 to 2, four columns each, in row order, so "=A1+B1" lands at
        // C2 and "=C3" at C3, a formula naming its own cell.
        const char *texts[] = {"1", "2.5", "-3", "1e3", "abc", "", "=A1+B1", "inf", "nan", "0", "=C3", "7"};
        int k = 0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                t->setItem(r, c, new CleverTableWidgetItem(QString::fromLatin1(texts[k++])));
        return t;
    }();
    return widget;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Three header bytes are needed (two offsets and a flag byte); shorter inputs do nothing.
    if (size < 3)
        return 0;
    QTableWidget *t = table();
    // Casting through int8_t keeps each offset within -128 to 127, e.g. byte 0xFF gives -1.
    const int dr = static_cast<std::int8_t>(data[0]);
    const int dc = static_cast<std::int8_t>(data[1]);
    const bool wide = data[2] & 1;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 3),
                                           static_cast<qsizetype>(size - 3));
    (void)CleverTableWidgetItem::label2index(text);
    // index2label is only called with a row and column the parse gave as non-negative.
    if (const auto index = CleverTableWidgetItem::label2index(text); index && index->row >= 0 && index->col >= 0)
        (void)CleverTableWidgetItem::index2label(index->row, index->col);

    auto *cell = new CleverTableWidgetItem();
    t->setItem(4, 1, cell);
    cell->setText(QStringLiteral("=") + text);
    (void)cell->text();
    (void)cell->formulaResult();
    (void)cell->formulaOffset(dr, dc);
    (void)cell->formulaOffset(wide ? 2147483000 : -dr, wide ? -2147483000 : -dc);
    // Byte 2 modulo 20 picks a format from 0 to 19, and bit 1 gives the flag.
    cell->setFormat(data[2] % 20, data[2] & 2);
    cell->setText(text);
    (void)cell->formulaOffset(1, 1);
    // takeItem detaches the cell before deleting it, which frees row 4 for the next input.
    delete t->takeItem(4, 1);

    // The same text in a cell outside any table, and in a cell that others read.
    CleverTableWidgetItem loose(QStringLiteral("=") + text);
    (void)loose.formulaOffset(dr, dc);
    auto *source = new CleverTableWidgetItem(text);
    // The fuzzed text sits at A6, which the formula at D6 reads in both upper and lower case.
    t->setItem(5, 0, source); // A6
    auto *reader = new CleverTableWidgetItem(QStringLiteral("=A6*2+a6"));
    t->setItem(5, 3, reader);
    (void)reader->text();
    // The reader is removed before the cell it reads.
    delete t->takeItem(5, 3);
    delete t->takeItem(5, 0);
    return 0;
}
