// The sheet chooser of the workbook loaders: a modal list of the sheet names.

#include "sheetgrid/clevertablewidget.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

std::optional<SheetChoice> CleverTableWidget::_dialog_choose_sheet(const QStringList &sheetnames,
                                                                   const std::optional<QString> &active_names,
                                                                   int active_index)
{
    if (sheetnames.size() < 2)
        return std::nullopt;

    // The named sheet starts current; without one, the sheet at active_index.
    qsizetype start = active_names ? sheetnames.indexOf(*active_names) : -1;
    if (start < 0)
        start = active_index >= 0 && active_index < sheetnames.size() ? active_index : 0;

    // Owned by the table while it runs, and deleted here unless the table went first.
    QPointer<QDialog> dialog = new QDialog(this);
    dialog->setWindowTitle(tr("选择工作表"));
    auto *layout = new QVBoxLayout(dialog);
    auto *label = new QLabel(tr("请选择要加载的工作表:"), dialog);
    label->setObjectName(QStringLiteral("label"));
    auto *sheet_list = new QListWidget(dialog);
    sheet_list->setObjectName(QStringLiteral("sheet_list"));
    sheet_list->addItems(sheetnames);
    sheet_list->setCurrentRow(int(start));
    auto *button_box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    button_box->setObjectName(QStringLiteral("button_box"));
    connect(button_box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(button_box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(sheet_list);
    layout->addWidget(button_box);

    const int result = dialog->exec();
    if (dialog.isNull())
        return std::nullopt;
    std::optional<SheetChoice> choice;
    if (result == QDialog::Accepted && sheet_list->currentItem() != nullptr) {
        const QString name = sheet_list->currentItem()->text();
        choice = SheetChoice{name, int(sheetnames.indexOf(name))};
    }
    delete dialog.data();
    return choice;
}
