// Shared helpers of the fit front end: the current fit's parameters, the
// result number format, debug lines and the failure boxes.
#include "widget/widget_fit_p.h"

#include "widget/widget_form.h"

#include "fitcore/linearfit.h"
#include "fitcore/nonlinearfit.h"
#include "sheetgrid/dialogseam.h"

#include <QCoreApplication>

#include <utility>

namespace fitfront {

const std::vector<double> *currentParams(const Widget &window)
{
    // params stays nullptr for monostate, for a null pointer and for a fit with empty params.
    // Otherwise it points into the fit object and is valid only while that fit remains current.
    const std::vector<double> *params = nullptr;
    std::visit(
        [&](const auto &fit) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(fit)>, std::monostate>) {
                if (fit && !fit->params.empty())
                    params = &fit->params;
            }
        },
        window.fit_class);
    return params;
}

// The new fit replaces the old one in fit_class before both calculator answer fields are emptied.
void setCurrentFit(Widget &window, FitObject fit)
{
    window.fit_class = std::move(fit);
    window.ui->yOut->clear();
    window.ui->xOut->clear();
}

fitformulas::NumberFormat outputFormat(const Widget &window)
{
    // Read from the widgets at each call, so a change of decimals or notation affects only texts
    // formatted afterwards.
    fitformulas::NumberFormat format;
    format.decimals = window.ui->decimalOutBox->value();
    format.scientific = window.ui->scientificOutCheck->isChecked();
    return format;
}

namespace {

void showFailure(Widget &window, const QString &title, const char *format, const std::string &message)
{
    // The format is looked up in the "Widget" context, the same one its QT_TRANSLATE_NOOP marks.
    // Every "%s" in the translated text is then replaced by the engine message.
    QString text = QCoreApplication::translate("Widget", format);
    text.replace(QStringLiteral("%s"), QString::fromStdString(message));
    dialogseam::warning(&window, title, text);
}

} // namespace

void showSetupFailure(Widget &window, const std::string &message)
{
    showFailure(window, Widget::tr("初始化错误"),
                QT_TRANSLATE_NOOP("Widget", "初始化失败，请检查输入数据\n\n%s"), message);
}

void showFitFailure(Widget &window, const char *method, const std::string &message)
{
    showFailure(window, Widget::tr("拟合错误"), QT_TRANSLATE_NOOP("Widget", "拟合失败，请检查输入数据\n\n%s"),
                message);
    // The debug line is written after the warning box and uses the untranslated method name.
    debugLine(QStringLiteral("Error in %1: %2").arg(QString::fromUtf8(method), QString::fromStdString(message)));
}

void showWarning(Widget &window, const QString &title, const QString &text)
{
    dialogseam::warning(&window, title, text);
}

void showResultText(Widget &window, const QString &text)
{
    // The box is cleared first, then filled with the new text as plain text.
    window.ui->outputEdit->clear();
    window.ui->outputEdit->setPlainText(text);
}

} // namespace fitfront
