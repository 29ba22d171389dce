// Column paste-replace (the numbers of the clipboard text into one column) and
// float-up (the numeric cells of each selected column packed to its top) of
// CleverTableWidget. Both rebuild every cell of the column from texts.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/dialogseam.h"
#include "sheetgrid/numberextract.h"
#include "sheetgrid/tablecommand.h"
#include "sheetgrid/tablelimits.h"
#include "sheetgrid/tabletext.h"

#include "sheetgriditem/numparse.h"

#include <QApplication>
#include <QClipboard>

#include <algorithm>

using sheetgrid::runCommand;

namespace {

// Rows 0.. of the column receive `texts`, every row below an empty cell item.
void rewriteColumn(QTableWidget *table, int col, const QStringList &texts)
{
    const int rows = table->rowCount();
    for (int row = 0; row < rows; ++row)
        table->setItem(row, col, new CleverTableWidgetItem(row < texts.size() ? texts[row] : QString()));
}

} // namespace

QList<double> CleverTableWidget::filter_string_to_float_list(const QString &input_str)
{
    return sheetgrid::extractNumbers(input_str);
}

void CleverTableWidget::paste_col()
{
    runCommand(*this, "paste_col", [this] {
        if (!editable)
            return;
        const QList<int> cols = get_selected_columns_list();
        if (cols.size() != 1) {
            dialogseam::warning(this, tr("警告"), tr("只能选择一列进行粘贴替换操作"));
            return;
        }
        // Counted against the limits while they are found: millions of numbers,
        // or one number of a million digits, are refused without a list of them all.
        // The columns the grid holds for its view give way to a long column.
        const std::int64_t room =
            std::max<std::int64_t>(rowCount(), sheetgrid::maxTableRows(sheetgrid::leastTable(_room_need({})).columns));
        const sheetgrid::NumberScan scan =
            sheetgrid::scanNumbers(QApplication::clipboard()->text(), room, sheetgrid::kMaxCellTextUnits);
        if (!_may_hold_text(scan.longRun))
            return;
        const QList<double> &numbers = scan.numbers;
        if (numbers.isEmpty()) {
            dialogseam::warning(this, tr("警告"), tr("粘贴数据中不包含有效数字字符"));
            return;
        }
        if (scan.tooMany) {
            dialogseam::warning(this, tr("警告"),
                                tr("粘贴的数字太多：表格最多 1048576 行、10000000 个单元格"));
            return;
        }
        QStringList texts;
        texts.reserve(numbers.size());
        for (const double number : numbers)
            texts.append(sheetgrid::numberText(number));

        const std::optional<sheetgrid::TableShape> held = _room_for({{.filled = texts.size()}, {}});
        if (!held)
            return;
        const auto bulk = bulk_change();
        _give_back_to(*held);
        if (texts.size() > rowCount())
            setRowCount(static_cast<int>(texts.size()));
        rewriteColumn(this, cols.first(), texts);
        _max_content_pos();
    });
}

void CleverTableWidget::float_col()
{
    runCommand(*this, "float_col", [this] {
        if (!editable)
            return;
        const QList<int> cols = get_selected_columns_list();
        if (cols.isEmpty())
            return;
        const auto bulk = bulk_change();
        for (const int col : cols) {
            // The texts stay as they were written: " 3 " keeps its blanks.
            QStringList texts;
            for (int row = 0; row < rowCount(); ++row) {
                const QString text = CleverTableWidgetItem::itemText(item(row, col));
                if (isNumber(text))
                    texts.append(text);
            }
            rewriteColumn(this, col, texts);
        }
        _max_content_pos();
    });
}
