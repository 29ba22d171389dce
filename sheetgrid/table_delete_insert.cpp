// Deleting and inserting cells, rows and columns of CleverTableWidget. A
// header choice or a selection of whole rows or columns settles the case at
// once; otherwise the chooser (deleteinsertdialog.h) asks, and its message
// reaches _delete_operations or _insert_operations while it is still open.
// Shifted cells move as items with their formats; a shifted formula keeps
// only the value it showed, since its references would name other cells.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/tablecommand.h"
#include "sheetgrid/deleteinsertdialog.h"
#include "sheetgrid/tablelines.h"
#include "sheetgrid/tabletext.h"

#include <algorithm>

using sheetgrid::CellLine;
using sheetgrid::debugLine;
using sheetgrid::firstRange;
using sheetgrid::isBlankItem;
using sheetgrid::runCommand;

namespace {

constexpr QLatin1String kDeleteCols("Delete Selected Cols");
constexpr QLatin1String kDeleteRows("Delete Selected Rows");

// Runs the chooser of `type` modally; its message reaches `receiver` while it
// is still open. The dialog has no parent and ends with this call.
template <typename Signal, typename Receiver>
void askWithChooser(CleverTableWidget *table, const QString &type, Signal signal, Receiver receiver)
{
    DeleteInsertDialog dialog(type);
    QObject::connect(&dialog, signal, table, receiver);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.exec();
}

} // namespace

// ---- Deleting ----------------------------------------------------------------

void CleverTableWidget::delete_selection()
{
    runCommand(*this, "delete", [this] {
        if (!editable)
            return;
        if (!_judge_rectangular_selected())
            return;
        // A header choice beats the selection's shape, columns beat rows, and a
        // range over the whole table counts as whole columns.
        if (selected_col) {
            _delete_operations(QString(kDeleteCols));
            return;
        }
        if (selected_row) {
            _delete_operations(QString(kDeleteRows));
            return;
        }
        // Judged against the table as it is now, not as it was at the last
        // selection change: a paste may have grown it under the selection.
        if (_is_whole_column_selected()) {
            _delete_operations(QString(kDeleteCols));
            return;
        }
        if (_is_whole_row_selected()) {
            _delete_operations(QString(kDeleteRows));
            return;
        }
        askWithChooser(this, QStringLiteral("delete"), &DeleteInsertDialog::DelSignal,
                       &CleverTableWidget::_delete_operations);
    });
}

void CleverTableWidget::_delete_operations(const QString &message)
{
    runCommand(*this, "delete", [this, &message] {
        const std::optional<QTableWidgetSelectionRange> selected = firstRange(*this);
        if (!selected)
            return;
        const QTableWidgetSelectionRange range = *selected;
        const BulkChange bulk = bulk_change();
        if (message == QLatin1String("Move Left")) {
            // The shift runs to the table's last column, not to its last content.
            for (int row = range.topRow(); row <= range.bottomRow(); ++row)
                sheetgrid::shiftCells(CellLine{this, Qt::Horizontal, row}, range.leftColumn(), columnCount() - 1,
                                      -range.columnCount());
        } else if (message == QLatin1String("Move Up")) {
            for (int col = range.leftColumn(); col <= range.rightColumn(); ++col)
                sheetgrid::shiftCells(CellLine{this, Qt::Vertical, col}, range.topRow(), rowCount() - 1,
                                      -range.rowCount());
        } else if (message == kDeleteRows) {
            model()->removeRows(range.topRow(), range.rowCount());
        } else if (message == kDeleteCols) {
            _remove_columns(range.leftColumn(), range.columnCount());
        } else {
            debugLine(QStringLiteral("Empty Message"));
        }
        selected_col.reset();
        selected_row.reset();
        renumber_header();
        _max_content_pos();
    });
}

// ---- Inserting -----------------------------------------------------------------

CleverTableWidget::BoundSlot CleverTableWidget::insert_whole_base_on_selection(const QString &insert_type)
{
    // Bound to the type now, reading the selection when it runs.
    return [this, insert_type] {
        runCommand(*this, "insert", [this, &insert_type] {
            const std::optional<QTableWidgetSelectionRange> selected = firstRange(*this);
            if (!selected)
                return;
            const QTableWidgetSelectionRange range = *selected;
            const bool rows = insert_type == QLatin1String("R");
            const bool cols = insert_type == QLatin1String("C");
            const std::optional<sheetgrid::TableShape> held =
                _room_for({{.added = rows ? range.rowCount() : 0}, {.added = cols ? range.columnCount() : 0}});
            if (!held)
                return;
            const BulkChange bulk = bulk_change();
            _give_back_to(*held);
            if (rows)
                model()->insertRows(range.topRow(), range.rowCount());
            else if (cols)
                _insert_columns(range.leftColumn(), range.columnCount());
            selected_col.reset();
            selected_row.reset();
            renumber_header();
            _max_content_pos();
        });
    };
}

void CleverTableWidget::insert_base_on_selection()
{
    runCommand(*this, "insert", [this] {
        if (!_judge_rectangular_selected())
            return;
        // The header choice says whole columns or rows; where and how many come from the range.
        if (selected_col) {
            insert_whole_base_on_selection(QStringLiteral("C"))();
            return;
        }
        if (selected_row) {
            insert_whole_base_on_selection(QStringLiteral("R"))();
            return;
        }
        askWithChooser(this, QStringLiteral("insert"), &DeleteInsertDialog::InsertSignal,
                       &CleverTableWidget::_insert_operations);
    });
}

void CleverTableWidget::_insert_operations(const QString &message)
{
    runCommand(*this, "insert", [this, &message] {
        const std::optional<QTableWidgetSelectionRange> selected = firstRange(*this);
        if (!selected)
            return;
        const QTableWidgetSelectionRange range = *selected;
        const BulkChange bulk = bulk_change();
        if (message == QLatin1String("Move Right")) {
            const int n = range.columnCount();
            // One past the last column that receives content.
            const std::int64_t final_col =
                std::int64_t{_insert_add_col_helper(range.topRow(), range.bottomRow())} + 1 + n;
            if (final_col > columnCount()) {
                const std::optional<sheetgrid::TableShape> held = _room_for({{}, {.filled = final_col}});
                if (!held)
                    return;
                _give_back_to(*held);
                _set_column_count(static_cast<int>(final_col));
            }
            // Blank rows of a range across all rows may have given way.
            for (int row = range.topRow(); row <= std::min(range.bottomRow(), rowCount() - 1); ++row)
                sheetgrid::shiftCells(CellLine{this, Qt::Horizontal, row}, range.leftColumn(),
                                      static_cast<int>(final_col) - 1, n);
        } else if (message == QLatin1String("Move Down")) {
            const int n = range.rowCount();
            const std::int64_t final_row =
                std::int64_t{_insert_add_row_helper(range.leftColumn(), range.rightColumn())} + 1 + n;
            if (final_row > rowCount()) {
                const std::optional<sheetgrid::TableShape> held = _room_for({{.filled = final_row}, {}});
                if (!held)
                    return;
                _give_back_to(*held);
                setRowCount(static_cast<int>(final_row));
            }
            for (int col = range.leftColumn(); col <= std::min(range.rightColumn(), columnCount() - 1); ++col)
                sheetgrid::shiftCells(CellLine{this, Qt::Vertical, col}, range.topRow(),
                                      static_cast<int>(final_row) - 1, n);
        } else if (message == QLatin1String("Insert Rows Above")) {
            const int before = rowCount();
            insert_whole_base_on_selection(QStringLiteral("R"))();
            // Once it inserted, the whole-line insert has renumbered and measured the
            // table itself; a refused insert still gets both below.
            if (rowCount() != before)
                return;
        } else if (message == QLatin1String("Insert Cols Left")) {
            const int before = columnCount();
            insert_whole_base_on_selection(QStringLiteral("C"))();
            if (columnCount() != before)
                return;
        } else {
            debugLine(QStringLiteral("Empty Message"));
        }
        renumber_header();
        _max_content_pos();
    });
}

int CleverTableWidget::_insert_add_col_helper(int selected_top, int selected_bottom)
{
    // The right-most column with a non-blank cell in the given rows; 0 when none.
    for (int col = columnCount() - 1; col >= 0; --col) {
        for (int row = selected_top; row <= selected_bottom; ++row) {
            if (!isBlankItem(item(row, col)))
                return col;
        }
    }
    return 0;
}

int CleverTableWidget::_insert_add_row_helper(int selected_left, int selected_right)
{
    // The lowest row with a non-blank cell in the given columns; 0 when none.
    for (int row = rowCount() - 1; row >= 0; --row) {
        for (int col = selected_left; col <= selected_right; ++col) {
            if (!isBlankItem(item(row, col)))
                return row;
        }
    }
    return 0;
}
