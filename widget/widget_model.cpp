// The model chooser: shows the chosen model's formula (or the custom
// expression input) and enables the inputs that the model uses.
#include "widget/widget.h"

#include "widget/textroom.h"
#include "widget/widget_form.h"

#include <QDebug>

namespace {

enum ModelIndex { Polynomial = 0, Exponential = 1, Exponential2 = 2, Logarithmic = 3, Power = 4, Custom = 5 };

} // namespace

void Widget::onComboBoxChanged()
{
    const int index = ui->comboBox->currentIndex();
    ui->funcLabel->setVisible(index != Custom);
    ui->funcInput->setVisible(index == Custom);
    // The example in the custom field is longer than a line edit's usual width.
    if (index == Custom)
        textroom::fitLineEdit(*ui->funcInput, ui->funcInput->placeholderText());

    // Formula texts are shown as they stand, never translated.
    std::optional<QString> formula;
    if (index == Polynomial) {
        ui->numberSpin->setEnabled(true);
        ui->interceptCheck->setEnabled(true);
        ui->interceptIn->setEnabled(ui->interceptCheck->isChecked());
        qDebug().noquote() << "Function: polynomial";
        formula = QStringLiteral(
            "y = a<sub>0</sub> + a<sub>1</sub>x + a<sub>2</sub>x<sup>2</sup> + ... + a<sub>n</sub>x<sup>n</sup>");
    } else {
        ui->numberSpin->setEnabled(false);
        ui->interceptCheck->setEnabled(false);
        ui->interceptIn->setEnabled(false);
        switch (index) {
        case Exponential:
            qDebug().noquote() << "Function: exponential";
            formula = QStringLiteral("y = a + b * e^(c * x)");
            break;
        case Exponential2:
            qDebug().noquote() << "Function: exponential";
            formula = QStringLiteral("y = a * e^(b * x) (y > 0)");
            // This model can hold a fixed a.
            ui->interceptCheck->setEnabled(true);
            ui->interceptIn->setEnabled(true);
            break;
        case Logarithmic:
            qDebug().noquote() << "Function: logarithmic";
            formula = QStringLiteral("y = a + b * ln(x) (x > 0)");
            break;
        case Power:
            qDebug().noquote() << "Function: power";
            formula = QStringLiteral("y = a * x^b (x > 0)");
            break;
        case Custom:
            qDebug().noquote() << "Function: custom";
            break;
        default:
            break;
        }
    }
    if (formula)
        ui->funcLabel->setText(*formula);
}
