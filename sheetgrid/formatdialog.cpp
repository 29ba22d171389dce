// The number format dialog (see formatdialog.h).

#include "sheetgrid/formatdialog.h"
#include "sheetgrid/tabletext.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <exception>

using sheetgrid::debugLine;
using sheetgrid::intText;

// Starts the spin box at `dec`, or at 2 where there is none, and the check box at `sci`; the
// choice is read afterwards from decimal_spin, sci_checkbox and clear_label.
FormatDialog::FormatDialog(QWidget *parent, bool sci, std::optional<int> dec) : QDialog(parent)
{
    setWindowTitle(tr("设置数字格式"));
    resize(300, 150);

    auto *layout = new QVBoxLayout(this);

    auto *decimals = new QHBoxLayout();
    decimals->addWidget(new QLabel(tr("小数点位数:"), this));
    decimal_spin = new QSpinBox(this);
    // A `dec` outside 0 to 15 is shown clamped to that range, as QSpinBox clamps the values it is
    // given.
    decimal_spin->setRange(0, 15);
    decimal_spin->setValue(dec.value_or(2));
    decimals->addWidget(decimal_spin);
    layout->addLayout(decimals);

    auto *notation = new QHBoxLayout();
    sci_checkbox = new QCheckBox(tr("使用科学计数法"), this);
    sci_checkbox->setChecked(sci);
    notation->addWidget(sci_checkbox);
    layout->addLayout(notation);

    auto *buttons = new QHBoxLayout();
    clear_btn = new QPushButton(tr("清除格式"), this);
    ok_btn = new QPushButton(tr("确定"), this);
    cancel_btn = new QPushButton(tr("取消"), this);
    buttons->addWidget(clear_btn);
    buttons->addWidget(ok_btn);
    buttons->addWidget(cancel_btn);
    layout->addLayout(buttons);
    // Enter in the decimals box applies the format. Without a default, Qt
    // would make the first button, "清除格式", the default and Enter would
    // remove the format instead.
    ok_btn->setDefault(true);

    // OK goes through the overridden accept and "清除格式" through clear_format. Both end the dialog
    // as accepted, so after exec only clear_label tells them apart.
    connect(ok_btn, &QPushButton::clicked, this, &FormatDialog::accept);
    connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
    connect(clear_btn, &QPushButton::clicked, this, &FormatDialog::clear_format);

    clear_label = false;
}

// Resets clear_label so that a dialog ended by OK reads as a format to apply. A failing debug line
// is only warned about, and the dialog closes anyway.
void FormatDialog::accept()
{
    clear_label = false;
    try {
        debugLine(QStringLiteral("set format: decimals = ") + intText(decimal_spin->value())
                  + QStringLiteral(", use_sci = ") + (sci_checkbox->isChecked() ? QStringLiteral("True")
                                                                                 : QStringLiteral("False")));
    } catch (const std::exception &e) {
        qWarning("FormatDialog: %s", e.what());
    }
    QDialog::accept();
}

// Sets the flag before closing, so a caller that sees the dialog accepted removes the format
// rather than applying the spin box and check box values.
void FormatDialog::clear_format()
{
    clear_label = true;
    try {
        debugLine(QStringLiteral("clear format"));
    } catch (const std::exception &e) {
        qWarning("FormatDialog: %s", e.what());
    }
    // The base class's accept: the dialog's own would reset clear_label.
    QDialog::accept();
}
