// Copy, paste and clear of CleverTableWidget: cell texts to and from the
// system clipboard as tab and newline text (clipboardtext.h), and emptying the
// selected cells.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/clipboardtext.h"
#include "sheetgrid/tablecommand.h"

#include <QApplication>
#include <QClipboard>

#include <algorithm>
#include <utility>
#include <vector>

using sheetgrid::runCommand;

void CleverTableWidget::copy_selection()
{
    // Copying changes nothing, so it works with editing off as well.
    runCommand(*this, "copy", [this] {
        const std::optional<QTableWidgetSelectionRange> range = sheetgrid::singleRange(*this);
        if (!range)
            return;
        const QList<QStringList> rows =
            sheetgrid::cellTexts(*this, range->topRow(), range->leftColumn(), range->bottomRow(), range->rightColumn());
        QApplication::clipboard()->setText(sheetgrid::clipboardText(rows));
    });
}

void CleverTableWidget::paste_selection()
{
    runCommand(*this, "paste", [this] {
        if (!editable)
            return;
        // Only the anchor counts: the pasted block may be smaller or larger than the selection.
        const std::optional<QTableWidgetSelectionRange> range = sheetgrid::singleRange(*this);
        if (!range)
            return;
        const int top = range->topRow();
        const int left = range->leftColumn();
        const QString text = QApplication::clipboard()->text();

        // Measured before the block is built: a text of millions of line breaks
        // or one huge field is refused at once.
        const sheetgrid::ClipboardShape shape = sheetgrid::clipboardShape(text);
        const std::int64_t lastRow = top + std::int64_t{shape.rows};
        const std::int64_t lastCol = left + std::int64_t{shape.columns};
        const std::optional<sheetgrid::TableShape> held = _room_for({{.filled = lastRow}, {.filled = lastCol}});
        if (!held || !_may_hold_text(shape.longestField))
            return;
        const QList<QStringList> rows = sheetgrid::clipboardRows(text);

        const BulkChange bulk = bulk_change();
        _give_back_to(*held);
        const std::int64_t needRows = std::max<std::int64_t>(rowCount(), lastRow);
        const std::int64_t needCols = std::max<std::int64_t>(columnCount(), lastCol);
        // The table grows at its end only, by whole rows and columns, at once.
        if (needRows > rowCount())
            setRowCount(static_cast<int>(needRows));
        if (needCols > columnCount())
            _set_column_count(static_cast<int>(needCols));
        sheetgrid::requireShape(*this, needRows, needCols);

        // A formula is evaluated once every pasted cell stands in the table, so
        // it reads the pasted neighbours it refers to, not what was there before.
        std::vector<std::pair<CleverTableWidgetItem *, QString>> formulas;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const QStringList &fields = rows[r];
            const int row = top + static_cast<int>(r);
            for (qsizetype c = 0; c < fields.size(); ++c) {
                const int col = left + static_cast<int>(c);
                const QString &piece = fields[c];
                if (CleverTableWidgetItem::isFormulaText(piece)) {
                    auto *cell = new CleverTableWidgetItem(QString());
                    setItem(row, col, cell);
                    formulas.emplace_back(cell, piece);
                } else {
                    setItem(row, col, new CleverTableWidgetItem(piece));
                }
            }
        }
        for (const auto &[cell, text] : formulas)
            cell->setText(text);
        _max_content_pos();
    });
}

void CleverTableWidget::clear_selection()
{
    runCommand(*this, "clear", [this] {
        if (!editable)
            return;
        // Positions first: each setItem deletes the item it replaces.
        std::vector<std::pair<int, int>> cells;
        const QList<QTableWidgetItem *> items = selectedItems();
        cells.reserve(static_cast<std::size_t>(items.size()));
        for (const QTableWidgetItem *each : items)
            cells.emplace_back(each->row(), each->column());
        const BulkChange bulk = bulk_change();
        for (const auto &[row, col] : cells)
            setItem(row, col, new CleverTableWidgetItem(QString()));
        _max_content_pos();
    });
}
