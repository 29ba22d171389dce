// The right-click menu of CleverTableWidget, for the cells and both headers:
// the header hit test, a fresh menu per request built from the table's
// actions (kept apart from its display, so it can be inspected), and the
// modal display at the pointer. The menu and everything made for it are
// deleted when it closes, and so is the header choice it recorded.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/tablecommand.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>

using sheetgrid::runCommand;

void CleverTableWidget::showContextMenu(const QPoint &pos)
{
    runCommand(*this, "context menu", [this, &pos] {
        // Each of the three widgets has its own connection: the sender says who
        // asked, so a click on the first row of cells is never a header click.
        QAbstractScrollArea *source = this;
        if (QObject *asking = sender(); asking != nullptr && (asking == hh || asking == vh))
            source = static_cast<QHeaderView *>(asking);
        _context_menu_hit_test(source, pos);

        const QPointer<CleverTableWidget> alive(this);
        if (std::unique_ptr<QMenu> menu = _build_context_menu()) {
            const QPointer<QMenu> shown(menu.get());
            menu->exec(source->viewport()->mapToGlobal(pos));
            if (shown.isNull())
                (void)menu.release(); // went with the table, its parent
        }
        if (alive.isNull())
            return;
        // The header choice belongs to this menu alone: once it is closed, a
        // later Del or insert on an ordinary block must not act on whole
        // columns or rows. A chosen delete or insert has already run.
        selected_col.reset();
        selected_row.reset();
    });
}

void CleverTableWidget::_context_menu_hit_test(const QWidget *source, const QPoint &pos)
{
    if (source == hh) {
        selected_col = hh->logicalIndexAt(pos); // -1 beyond the last section
        selectColumn(*selected_col);
    } else {
        selected_col.reset();
    }
    if (source == vh) {
        selected_row = vh->logicalIndexAt(pos);
        selectRow(*selected_row);
    } else {
        selected_row.reset();
    }
}

std::unique_ptr<QMenu> CleverTableWidget::_build_context_menu()
{
    // Everything made here belongs to the menu and goes with it.
    auto menu = std::make_unique<QMenu>(this);
    auto *align_menu = new QMenu(tr("对齐方式"), menu.get());
    auto *insert_action = new QAction(tr("插入"), menu.get());
    auto *insert_action_common = new QAction(tr("插入"), menu.get());
    connect(insert_action_common, &QAction::triggered, this, &CleverTableWidget::insert_base_on_selection);

    menu->addAction(copy_action);
    if (editable) {
        menu->addAction(paste_action);
        menu->addAction(clear_action);
        menu->addAction(delete_action);
        align_menu->addAction(align_center_action);
    }
    align_menu->addAction(align_left_action);
    align_menu->addAction(align_right_action);

    if (editable) {
        QMenu *move_menu = menu->addMenu(tr("移动单元格"));
        move_menu->addAction(move_up_action);
        move_menu->addAction(move_down_action);
        move_menu->addAction(move_left_action);
        move_menu->addAction(move_right_action);

        const std::optional<QTableWidgetSelectionRange> selected = sheetgrid::singleRange(*this);
        if (!selected)
            return nullptr;
        const QTableWidgetSelectionRange range = *selected;
        // Whole columns are tested first, so the whole table inserts columns.
        if (range.rowCount() == rowCount() || range.columnCount() == columnCount()) {
            const QString type = range.rowCount() == rowCount() ? QStringLiteral("C") : QStringLiteral("R");
            connect(insert_action, &QAction::triggered, this,
                    [slot = insert_whole_base_on_selection(type)] { slot(); });
            menu->addAction(insert_action);
        } else {
            menu->addAction(insert_action_common);
        }
    }

    if (editable && selected_col) {
        menu->addSeparator();
        menu->addAction(ascending_col_action);
        menu->addAction(descending_col_action);
        menu->addAction(reverse_col_action);
        menu->addAction(paste_col_action);
        menu->addAction(float_col_action);
    }

    menu->addSeparator();
    menu->addMenu(align_menu);
    menu->addAction(highlight_action);
    menu->addAction(bold_action);
    menu->addAction(cancle_highlight_action);
    menu->addAction(cancle_bold_action);
    menu->addSeparator();

    if (editable) {
        menu->addAction(digital_format_action);
        menu->addAction(expand_formula_action);
    }
    menu->addAction(transpose_action);
    return menu;
}
