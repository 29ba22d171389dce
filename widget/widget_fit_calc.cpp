// The two calculators of the output tab: y at a given x and x at a given y.
#include "widget/widget.h"

#include "widget/fitformulas.h"
#include "widget/widget_fit_p.h"
#include "widget/widget_form.h"

#include "fitcore/errors.h"
#include "fitcore/linearfit.h"
#include "fitcore/nonlinearfit.h"
#include "fitcore/numtext.h"
#include "sheetgriditem/numparse.h"

#include <exception>
#include <optional>
#include <type_traits>

namespace {

// The x values of a solve, and whether the engine gave a list of them.
struct Solution
{
    // Every x that solves the equation, in the order the engine gives them.
    std::vector<double> values;
    // Copied from isRecord(). When set, the value is shown as a list even if it holds a single
    // value.
    bool list = false;
};

// For a SolveResult, no value throws NoSolution, which the calculator shows as "解不存在". Any other
// result type is a single number, never marked as a list.
template <typename Result>
Solution solutionOf(const Result &result)
{
    if constexpr (std::is_same_v<Result, fitcore::SolveResult>) {
        if (!result.hasValue())
            throw fitcore::NoSolution("no solution");
        return {result.values(), result.isRecord()};
    } else {
        return {{static_cast<double>(result)}, false};
    }
}

// With no fit (monostate) it throws InvalidArgument. Otherwise it calls yval on whichever fit
// object the variant holds.
double evaluateAt(const FitObject &fit, double x)
{
    return std::visit(
        [x](const auto &f) -> double {
            if constexpr (std::is_same_v<std::decay_t<decltype(f)>, std::monostate>)
                throw fitcore::InvalidArgument("Model has not been fitted yet.");
            else
                return f->yval(x);
        },
        fit);
}

Solution solveAt(const FitObject &fit, double y)
{
    // Same dispatch as evaluateAt. The engine's answer goes through solutionOf, so "no value" and
    // "no fit" both come out as exceptions.
    return std::visit(
        [y](const auto &f) -> Solution {
            if constexpr (std::is_same_v<std::decay_t<decltype(f)>, std::monostate>)
                throw fitcore::InvalidArgument("Model has not been fitted yet.");
            else
                return solutionOf(f->solveval(y, false));
        },
        fit);
}

// The number typed for a calculator, once there is a fit; nothing after the
// warning box that names what is missing.
std::optional<double> calculatorInput(Widget &window, const QString &text)
{
    // The fit is checked before the text is parsed, so with no fit only the "fit first" box
    // appears. currentParams also gives nullptr for a fit whose params are empty.
    if (fitfront::currentParams(window) == nullptr) {
        fitfront::showWarning(window, Widget::tr("输入错误"), Widget::tr("请先进行拟合"));
        return std::nullopt;
    }
    const std::optional<double> value = parseNumber(text);
    if (!value)
        fitfront::showWarning(window, Widget::tr("输入错误"), Widget::tr("请输入有效的数字"));
    return value;
}

} // namespace

void Widget::onCalcYOutClicked()
{
    const auto x = calculatorInput(*this, ui->xIn->text());
    if (!x)
        return;
    double y = 0;
    try {
        // Any exception from the engine counts as no solution.
        y = evaluateAt(fit_class, *x);
    } catch (const std::exception &) {
        // An answer of an earlier click must not stand beside this x.
        ui->yOut->clear();
        fitfront::showWarning(*this, tr("输入错误"), tr("解不存在"));
        return;
    }
    ui->yOut->setText(fitformulas::valueText(y, fitfront::outputFormat(*this)));
    fitfront::debugLine(QStringLiteral("X: ") + fitfront::numberText(*x) + QStringLiteral(", Y: ")
                        + fitfront::numberText(y));
}

void Widget::onCalcXOutClicked()
{
    const auto y = calculatorInput(*this, ui->yIn->text());
    if (!y)
        return;
    Solution solution;
    try {
        // The answer field is cleared on failure, as in onCalcYOutClicked.
        solution = solveAt(fit_class, *y);
    } catch (const std::exception &) {
        ui->xOut->clear();
        fitfront::showWarning(*this, tr("输入错误"), tr("解不存在"));
        return;
    }
    // A single value is logged as a plain number unless the engine marked it as a list. For
    // example, {1.5} gives a number, while {-2, 2} or a marked {1.5} give a list.
    const QString xText = solution.list || solution.values.size() != 1 ? fitfront::listText(solution.values)
                                                                        : fitfront::numberText(solution.values.front());
    fitfront::debugLine(QStringLiteral("X: ") + xText + QStringLiteral(", Y: ") + fitfront::numberText(*y));

    const fitformulas::NumberFormat format = fitfront::outputFormat(*this);
    QStringList texts;
    // The field shows each x formatted with the output tab's decimals and notation, separated by
    // ", ".
    for (double v : solution.values)
        texts.append(fitformulas::valueText(v, format));
    ui->xOut->setText(texts.join(QStringLiteral(", ")));
}
