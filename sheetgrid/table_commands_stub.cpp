// Commands of CleverTableWidget that are not available in this build yet.
// The actions and shortcuts are already wired to these slots; until the
// commands exist they leave the table unchanged and report nothing.

#include "sheetgrid/clevertablewidget.h"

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
