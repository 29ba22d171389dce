// Read-only queries of CleverTableWidget (cell labels, first blank row, all
// cell texts) and the static bulk fill from a two-level list of values.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/tablecommand.h"
#include "sheetgrid/tabletext.h"

#include <QStringView>

#include <limits>
#include <type_traits>

using sheetgrid::intText;
using sheetgrid::isBlankItem;

// The label is letters then digits, read as column then row, both counted from 1: "AB12" gives
// column 1·26+2 = 28 and row 12, so index column 27, row 11.
QTableWidgetItem *CleverTableWidget::get_item_from_label(const QString &label) const
{
    // Code points, not UTF-16 units, are read, so each letter is one step; the first code point
    // that is not a Latin letter ends the column part.
    const QList<uint> points = label.toUcs4();
    qsizetype at = 0;
    // Counting stops growing once past every table: no size limit, no overflow.
    constexpr std::int64_t beyond = std::int64_t{std::numeric_limits<int>::max()} + 1;

    std::int64_t col = 0;
    qsizetype letters = 0;
    for (; at < points.size(); ++at, ++letters) {
        const uint c = points[at];
        std::int64_t value = 0;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A' + 1;
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 1;
        else
            break;
        col = col < beyond ? col * 26 + value : beyond;
    }
    if (letters == 0)
        return nullptr;

    std::int64_t row = 0;
    qsizetype digits = 0;
    for (; at < points.size(); ++at, ++digits) {
        const char32_t c = points[at];
        if (!QChar::isDigit(c))
            break;
        // Any Unicode decimal digit counts, with the value digitValue gives it.
        const int value = QChar::digitValue(c);
        if (value < 0)
            break;
        row = row < beyond ? row * 10 + value : beyond;
    }
    if (digits == 0)
        return nullptr;

    col -= 1;
    row -= 1;
    // A zero row such as "A0", or a cell past the grid, gives nullptr; so does an empty cell in
    // range, since item returns none there.
    if (col < 0 || col >= columnCount() || row < 0 || row >= rowCount())
        return nullptr;
    return item(static_cast<int>(row), static_cast<int>(col));
}

std::optional<QString> CleverTableWidget::get_label_from_item(const QTableWidgetItem *cell) const
{
    if (cell == nullptr)
        return std::nullopt;
    const int row = cell->row();
    const int col = cell->column();
    // An item not placed in a table reports row and column -1 and gets no label.
    if (row < 0 || col < 0)
        return std::nullopt;
    return num_to_letters(std::int64_t{col} + 1) + intText(std::int64_t{row} + 1);
}

// Returns the first row whose every cell is blank by isBlankItem; with no such row the result is
// rowCount, one past the end. With zero columns, row 0 counts as blank.
int CleverTableWidget::get_first_empty_row_id() const
{
    const int rows = rowCount();
    const int cols = columnCount();
    for (int row = 0; row < rows; ++row) {
        bool blank = true;
        for (int col = 0; col < cols; ++col) {
            if (!isBlankItem(item(row, col))) {
                blank = false;
                break;
            }
        }
        if (blank)
            return row;
    }
    return rows;
}

QList<QStringList> CleverTableWidget::read_table_context() const
{
    return sheetgrid::cellTexts(*this, 0, 0, rowCount() - 1, columnCount() - 1);
}

namespace {

QString valueText(const CellValue &value)
{
    return std::visit(
        [](const auto &v) -> QString {
            using T = std::decay_t<decltype(v)>;
            // Texts go in unchanged; every other alternative is turned to text by
            // fitcore::numberText.
            if constexpr (std::is_same_v<T, QString>)
                return v;
            else
                return QString::fromStdString(fitcore::numberText(v));
        },
        value);
}

void fillCells(const Dim2List &dim2_list, QTableWidget *table)
{
    const int rows = table->rowCount();
    const int cols = table->columnCount();
    // Values beyond the table's current rows or columns are dropped and the table is never grown;
    // each written cell replaces the item there, centred.
    for (qsizetype r = 0; r < dim2_list.size() && r < rows; ++r) {
        const QList<CellValue> &values = dim2_list[r];
        for (qsizetype c = 0; c < values.size() && c < cols; ++c) {
            auto *cell = new CleverTableWidgetItem(valueText(values[c]));
            cell->setTextAlignment(Qt::AlignCenter);
            table->setItem(static_cast<int>(r), static_cast<int>(c), cell);
        }
    }
}

} // namespace

void CleverTableWidget::write_dim2_list_to_table(const Dim2List &dim2_list, QTableWidget *tablewidget_object)
{
    if (tablewidget_object == nullptr)
        return;
    // A plain QTableWidget is filled the same way, without a bulk change.
    if (auto *clever = qobject_cast<CleverTableWidget *>(tablewidget_object)) {
        // One extent computation and one ContentsChangeSignal for the whole fill.
        const BulkChange bulk = clever->bulk_change();
        fillCells(dim2_list, tablewidget_object);
        return;
    }
    fillCells(dim2_list, tablewidget_object);
}
