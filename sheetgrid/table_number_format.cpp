// The number format command of CleverTableWidget: FormatDialog's choice
// applied to, or removed from, every cell item of the first selection range.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/formatdialog.h"
#include "sheetgrid/tablecommand.h"

#include <QCheckBox>
#include <QSpinBox>

using sheetgrid::runCommand;

// The first selection range is read twice. Its top-left cell presets the dialog, and after the
// modal dialog is accepted the range is read again, so the cells changed are those selected at
// that moment. No selection at either point ends the command with nothing changed.
void CleverTableWidget::digital_format()
{
    runCommand(*this, "digital_format", [this] {
        const std::optional<QTableWidgetSelectionRange> first = sheetgrid::firstRange(*this);
        if (!first)
            return;
        // A missing top-left item, or one that is not a CleverTableWidgetItem, opens the dialog
        // with scientific off and no decimal count.
        const auto *corner = dynamic_cast<const CleverTableWidgetItem *>(item(first->topRow(), first->leftColumn()));

        FormatDialog dialog(this, corner != nullptr && corner->sci(),
                            corner != nullptr ? corner->dec() : std::nullopt);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const bool clear = dialog.clear_label;
        const int decimals = dialog.decimal_spin->value();
        const bool scientific = dialog.sci_checkbox->isChecked();

        const std::optional<QTableWidgetSelectionRange> range = sheetgrid::firstRange(*this);
        if (!range)
            return;
        // The whole range is reformatted under one bulk change.
        const auto bulk = bulk_change();
        for (int row = range->topRow(); row <= range->bottomRow(); ++row) {
            for (int col = range->leftColumn(); col <= range->rightColumn(); ++col) {
                // Empty cells stay without item and without format.
                if (item(row, col) == nullptr)
                    continue;
                // Cells whose item is not a CleverTableWidgetItem are skipped, as empty ones are.
                CleverTableWidgetItem *cell = sheetgrid::cellItemAt(this, row, col);
                if (cell == nullptr)
                    continue;
                if (clear)
                    cell->clearFormat();
                else
                    cell->setFormat(decimals, scientific);
            }
        }
    });
}
