// Column sort (ascending, descending) and reverse of CleverTableWidget. The
// cell items themselves move, so formula, number format, alignment, background
// and font travel with them; cells without an item are squeezed out, so each
// rearranged column stands packed from the first row.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/tablecommand.h"

#include "sheetgriditem/numparse.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using sheetgrid::runCommand;

namespace {

// The sort key of a cell: its text (a formula's result, never the formatted
// display) read as a number. Texts that are no number and "nan" sort as
// +infinity, so every key is comparable and the stable sort keeps them, and
// "inf", in their row order after the numbers.
double get_numeric_value(const QTableWidgetItem *item)
{
    const std::optional<double> value = parseNumber(CleverTableWidgetItem::itemText(item));
    if (!value || std::isnan(*value))
        return std::numeric_limits<double>::infinity();
    return *value;
}

enum class Arrange { Ascending, Descending, Reverse };

// Takes every item of the column out, then puts them back from row 0 on in the
// new order; no item is overwritten, so none is destroyed.
void rearrangeColumn(QTableWidget *table, int col, Arrange arrange)
{
    std::vector<std::pair<double, QTableWidgetItem *>> cells;
    const int rows = table->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (const QTableWidgetItem *present = table->item(row, col)) {
            const double key = arrange != Arrange::Reverse ? get_numeric_value(present) : 0.0;
            cells.emplace_back(key, table->takeItem(row, col));
        }
    }
    if (arrange != Arrange::Reverse)
        std::stable_sort(cells.begin(), cells.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
    // Descending is ascending reversed: non-numbers first (in reverse row
    // order), then the numbers from the largest down.
    if (arrange != Arrange::Ascending)
        std::reverse(cells.begin(), cells.end());
    for (std::size_t k = 0; k < cells.size(); ++k)
        table->setItem(static_cast<int>(k), col, cells[k].second);
}

// The common frame of the column commands: editing on and a selection, then
// every selected column on its own, as one bulk change.
void arrangeSelectedColumns(CleverTableWidget *table, Arrange arrange)
{
    if (!table->editable)
        return;
    const QList<int> cols = table->get_selected_columns_list();
    if (cols.isEmpty())
        return;
    const auto bulk = table->bulk_change();
    for (const int col : cols)
        rearrangeColumn(table, col, arrange);
    table->_max_content_pos();
}

} // namespace

void CleverTableWidget::sort_col_ascending()
{
    runCommand(*this, "sort_col_ascending", [this] { arrangeSelectedColumns(this, Arrange::Ascending); });
}

void CleverTableWidget::reverse_col()
{
    runCommand(*this, "reverse_col", [this] { arrangeSelectedColumns(this, Arrange::Reverse); });
}

void CleverTableWidget::sort_col_descending()
{
    runCommand(*this, "sort_col_descending", [this] { arrangeSelectedColumns(this, Arrange::Descending); });
}
