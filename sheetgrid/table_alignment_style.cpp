// Alignment, highlight and bold of CleverTableWidget: attributes of the
// selected cells' items, never their texts. A single selected block first
// gives its empty cells items, so they carry the attribute too; the editing
// flag is not consulted, so the result table can be styled as well.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/tablecommand.h"
#include "sheetgrid/tabletext.h"

#include <QBrush>
#include <QColor>
#include <QFont>

using sheetgrid::debugLine;
using sheetgrid::runCommand;

namespace {

// Runs `change` on every selected item, in the order Qt reports them, as one
// bulk change.
template <typename Change>
void changeSelectedItems(CleverTableWidget *table, Change change)
{
    const auto bulk = table->bulk_change();
    table->_set_null_item();
    const QList<QTableWidgetItem *> items = table->selectedItems();
    for (QTableWidgetItem *item : items)
        change(item);
}

void alignSelection(CleverTableWidget *table, const char *name, Qt::Alignment alignment)
{
    runCommand(*table, name, [table, alignment] {
        changeSelectedItems(table, [alignment](QTableWidgetItem *item) { item->setTextAlignment(alignment); });
    });
}

} // namespace

void CleverTableWidget::align_left()
{
    alignSelection(this, "align_left", Qt::AlignLeft | Qt::AlignVCenter);
}

void CleverTableWidget::align_right()
{
    alignSelection(this, "align_right", Qt::AlignRight | Qt::AlignVCenter);
}

void CleverTableWidget::align_center()
{
    alignSelection(this, "align_center", Qt::AlignCenter);
}

CleverTableWidget::BoundSlot CleverTableWidget::highlight_background(const QString &choice)
{
    // The choice is looked at only when the slot runs, once per item.
    return [this, choice] {
        runCommand(*this, "highlight_operation", [this, &choice] {
            const QBrush yellow(QColor(255, 255, 0));
            const QBrush transparent(QColor(255, 255, 255, 0));
            changeSelectedItems(this, [&](QTableWidgetItem *item) {
                if (choice == QLatin1String("Y"))
                    item->setBackground(yellow);
                else if (choice == QLatin1String("T"))
                    item->setBackground(transparent);
                else
                    debugLine(QStringLiteral("highlight background error input"));
            });
        });
    };
}

CleverTableWidget::BoundSlot CleverTableWidget::bold_text(const QString &choice)
{
    return [this, choice] {
        runCommand(*this, "bold_operation", [this, &choice] {
            changeSelectedItems(this, [&](QTableWidgetItem *item) {
                const bool on = choice == QLatin1String("Y");
                if (!on && choice != QLatin1String("N")) {
                    debugLine(QStringLiteral("bold operation error input"));
                    return;
                }
                QFont font = item->font();
                font.setBold(on);
                item->setFont(font);
            });
        });
    };
}
