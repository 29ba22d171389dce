// Commands of CleverTableWidget that are not available in this build yet. The actions and
// shortcuts are already wired to these slots; until the commands exist they
// leave the table unchanged and report nothing.

#include "sheetgrid/clevertablewidget.h"

// ---- Structural editing --------------------------------------------------------

void CleverTableWidget::showContextMenu(const QPoint &) {}
void CleverTableWidget::transpose_table() {}
void CleverTableWidget::delete_selection() {}
void CleverTableWidget::_delete_operations(const QString &) {}
void CleverTableWidget::insert_base_on_selection() {}
void CleverTableWidget::_insert_operations(const QString &) {}

int CleverTableWidget::_insert_add_row_helper(int, int)
{
    return 0;
}

int CleverTableWidget::_insert_add_col_helper(int, int)
{
    return 0;
}

CleverTableWidget::BoundSlot CleverTableWidget::insert_whole_base_on_selection(const QString &)
{
    return [] {};
}

// ---- Column, format and formula commands -------------------------------------

void CleverTableWidget::align_right() {}
void CleverTableWidget::align_left() {}
void CleverTableWidget::align_center() {}

CleverTableWidget::BoundSlot CleverTableWidget::highlight_background(const QString &)
{
    return [] {};
}

CleverTableWidget::BoundSlot CleverTableWidget::bold_text(const QString &)
{
    return [] {};
}
