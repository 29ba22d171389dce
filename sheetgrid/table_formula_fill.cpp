// The formula fill of CleverTableWidget: FormulaExpander asks for a base cell
// and its formula, then every cell of the selected block receives the formula
// with its cell references moved by the cell's distance from the base cell.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/formulaexpander.h"
#include "sheetgrid/tablecommand.h"
#include "sheetgrid/tabletext.h"

#include <QLineEdit>

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

using sheetgrid::debugLine;
using sheetgrid::pairText;
using sheetgrid::runCommand;

namespace {

// "=" and the moved formula without its leading blanks and "=" signs, so
// every filled cell starts with exactly one "=".
QString filledText(const QString &shifted)
{
    qsizetype at = 0;
    while (at < shifted.size() && shifted[at].isSpace())
        ++at;
    while (at < shifted.size() && shifted[at] == u'=')
        ++at;
    return QStringLiteral("=") + shifted.mid(at);
}

struct Offset
{
    int row = 0;
    int col = 0;
    friend bool operator==(const Offset &, const Offset &) = default;
};

// Where the references of the base formula lie, seen from the base cell. Each
// filled cell refers to the cells at the same offsets from itself.
std::vector<Offset> referenceOffsets(const CleverTableWidgetItem *base, int baseRow, int baseCol)
{
    std::vector<Offset> offsets;
    if (!base->args())
        return offsets;
    for (const QString &name : *base->args()) {
        const std::optional<CellIndex> at = CleverTableWidgetItem::label2index(name);
        if (!at || at->row == CleverTableWidgetItem::LabelBeyond || at->col == CleverTableWidgetItem::LabelBeyond)
            continue;
        const Offset offset{at->row - baseRow, at->col - baseCol};
        if (offset != Offset{} && std::find(offsets.begin(), offsets.end(), offset) == offsets.end())
            offsets.push_back(offset);
    }
    return offsets;
}

// The cells of the block (numbered row by row) in an order in which every cell
// comes after the cells of the block it refers to. Cells on a circle of
// references, and those depending on one, follow in row-by-row order.
std::vector<int> evaluationOrder(int rows, int cols, const std::vector<Offset> &offsets)
{
    const int n = rows * cols;
    auto inBlock = [rows, cols](int r, int c) { return r >= 0 && r < rows && c >= 0 && c < cols; };
    std::vector<int> waiting(static_cast<std::size_t>(n), 0);
    std::deque<int> ready;
    for (int i = 0; i < n; ++i) {
        for (const Offset &o : offsets)
            waiting[i] += inBlock(i / cols + o.row, i % cols + o.col) ? 1 : 0;
        if (waiting[i] == 0)
            ready.push_back(i);
    }
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(n));
    std::vector<bool> placed(static_cast<std::size_t>(n), false);
    while (!ready.empty()) {
        const int i = ready.front();
        ready.pop_front();
        order.push_back(i);
        placed[i] = true;
        // The cells that refer to this one lie at the opposite offsets.
        for (const Offset &o : offsets) {
            const int r = i / cols - o.row;
            const int c = i % cols - o.col;
            if (inBlock(r, c) && --waiting[r * cols + c] == 0)
                ready.push_back(r * cols + c);
        }
    }
    for (int i = 0; i < n; ++i)
        if (!placed[i])
            order.push_back(i);
    return order;
}

void fillBlock(CleverTableWidget *table, const QTableWidgetSelectionRange &block, const QString &baseLabel,
               const QString &baseFormula)
{
    const auto bulk = table->bulk_change();
    auto *base = dynamic_cast<CleverTableWidgetItem *>(table->get_item_from_label(baseLabel));
    if (base == nullptr) {
        const std::optional<CellIndex> at = CleverTableWidgetItem::label2index(baseLabel);
        if (!at)
            return;
        // Outside the table there is no cell to hold the base formula.
        base = sheetgrid::cellItemAt(table, at->row, at->col);
        if (base == nullptr)
            return;
    }
    const int baseRow = base->row();
    const int baseCol = base->column();
    const QString formerBase = base->rawText();
    if (baseFormula != formerBase) {
        base->setText(baseFormula);
        debugLine(QStringLiteral("base item") + pairText(baseRow, baseCol) + QStringLiteral(" set formula: ")
                  + baseFormula);
    }

    const int top = block.topRow();
    const int left = block.leftColumn();
    const int rows = block.rowCount();
    const int cols = block.columnCount();
    // Every text first, from the base formula as it stands now.
    std::vector<QString> texts;
    texts.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            texts.push_back(filledText(base->formulaOffset(top + r - baseRow, left + c - baseCol).value_or(QString())));
    // Moved references grow (B1 becomes B1000): a fill whose texts a cell
    // cannot hold changes nothing, the base cell included.
    qsizetype longest = 0;
    for (const QString &text : texts)
        longest = std::max(longest, text.size());
    if (!table->_may_hold_text(longest)) {
        if (base->rawText() != formerBase)
            base->setText(formerBase);
        return;
    }
    const std::vector<Offset> offsets = referenceOffsets(base, baseRow, baseCol);

    // Then the block is emptied, so no cell reads what a cell held before the
    // fill, and each cell is evaluated once the cells it refers to hold their
    // new values: a reference to a cell written later in the block still
    // shows that cell's value.
    std::vector<CleverTableWidgetItem *> cells;
    cells.reserve(texts.size());
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            CleverTableWidgetItem *cell = sheetgrid::cellItemAt(table, top + r, left + c);
            if (cell != nullptr)
                cell->setText(QString());
            cells.push_back(cell);
            debugLine(QStringLiteral("item") + pairText(top + r, left + c) + QStringLiteral(" set formula: ")
                      + texts[cells.size() - 1]);
        }
    }
    for (const int i : evaluationOrder(rows, cols, offsets))
        if (cells[i] != nullptr)
            cells[i]->setText(texts[i]);
}

} // namespace

void CleverTableWidget::expand_formula()
{
    runCommand(*this, "expand_formula", [this] {
        const std::optional<QTableWidgetSelectionRange> selected = sheetgrid::singleRange(*this);
        if (!selected)
            return;
        const QTableWidgetSelectionRange block = *selected;
        if (block.rowCount() <= 1 && block.columnCount() <= 1)
            return;
        // The dialog already places items (the corners, base cells typed):
        // the whole command is announced once, when it ends.
        const auto bulk = bulk_change();
        FormulaExpander dialog(this, block);
        if (dialog.exec() != QDialog::Accepted)
            return;
        fillBlock(this, block, dialog.item_edit->text(), dialog.formula_edit->text());
    });
}
