#pragma once
// FormatDialog: the small modal dialog of the number format command. The user
// picks a count of decimals and fixed or exponent notation ("确定"), asks for
// the format to be removed ("清除格式"), or cancels.

#include <QDialog>

#include <optional>

class QCheckBox;
class QPushButton;
class QSpinBox;

class FormatDialog : public QDialog
{
    Q_OBJECT

public:
    // `sci` and `dec` are the initial notation and decimals; no decimals shows 2.
    explicit FormatDialog(QWidget *parent = nullptr, bool sci = false, std::optional<int> dec = std::nullopt);

    QSpinBox *decimal_spin = nullptr;
    QCheckBox *sci_checkbox = nullptr;
    QPushButton *clear_btn = nullptr;
    QPushButton *ok_btn = nullptr;
    QPushButton *cancel_btn = nullptr;
    // True when the dialog was ended by "清除格式".
    bool clear_label = false;

public slots:
    void accept() override;
    void clear_format();
};
