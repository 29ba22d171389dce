// The fit button and the six fit methods: input checks, the fit object, the
// result table and the result text.
#include "widget/widget.h"

#include "widget/fitformulas.h"
#include "widget/fitmodels.h"
#include "widget/widget_fit_p.h"
#include "widget/widget_form.h"

#include "fitcore/linearfit.h"
#include "fitcore/nonlinearfit.h"
#include "sheetgriditem/numparse.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>

namespace {

// Converts the names from index `from` to the end. Every caller passes 1, so the first entry of a
// fit's args never becomes a table row: {first, "a", "b"} gives {"a", "b"}. A `from` at or past
// the end gives an empty list.
QStringList qtNames(const std::vector<std::string> &names, std::size_t from)
{
    QStringList out;
    for (std::size_t i = from; i < names.size(); ++i)
        out.append(QString::fromStdString(names[i]));
    return out;
}

void writeResultLines(const fitformulas::FormulaTexts &texts)
{
    fitfront::debugLine(QStringLiteral("Output formula: ") + texts.formula);
    fitfront::debugLine(QStringLiteral("Output r2: ") + texts.r2Line);
}

void writeDataLines(const std::vector<double> &xs, const std::vector<double> &ys)
{
    fitfront::debugLine(QStringLiteral("xList: ") + fitfront::listText(xs));
    fitfront::debugLine(QStringLiteral("yList: ") + fitfront::listText(ys));
}

void writeFitLines(const std::vector<double> &coef, double r_squared)
{
    fitfront::debugLine(QStringLiteral("Fitted coefficients: ") + fitfront::listText(coef));
    fitfront::debugLine(QStringLiteral("R-squared: ") + fitfront::numberText(r_squared));
}

// True as soon as one value is zero or negative. An empty list gives false.
bool anyNotPositive(const std::vector<double> &values)
{
    return std::any_of(values.begin(), values.end(), [](double v) { return v <= 0; });
}

// The fixed a of y = a·e^(b·x) or the polynomial's fixed value at x = 0.
// A text that is no number, and also nan, is refused by the caller.
std::optional<double> interceptValue(const Widget &window)
{
    return parseNumber(window.ui->interceptIn->text());
}

// Sets up, fits and reports one of the built-in non-linear models. Returns
// the fitted object's results, or nothing after a failure box.
struct NonLinearRun
{
    // The coefficients in the order the fit returns them. The table pairs them with the args from
    // the second entry on.
    std::vector<double> coef;
    std::vector<std::string> args;
    double r_squared = 0;
};

// The model text is stored in fit_nonl_func before construction, so it stays set even when setup
// fails. The fit becomes current, which clears both calculator answers, right after it is
// constructed and before fit() runs. A failed fit therefore still leaves that object as the
// current fit.
std::optional<NonLinearRun> runNonLinear(Widget &window, const char *method, const fitmodels::ModelSpec &model)
{
    window.fit_nonl_func = QString::fromStdString(model.text);
    std::shared_ptr<fitcore::NonLinearFit> fit;
    try {
        // Any exception from construction shows the setup failure box. The previous current fit is
        // then left in place.
        fit = std::make_shared<fitcore::NonLinearFit>(window.xList, window.yList, model.function());
    } catch (const std::exception &error) {
        fitfront::showSetupFailure(window, error.what());
        return std::nullopt;
    }
    fitfront::setCurrentFit(window, fit);
    NonLinearRun run;
    try {
        run.coef = fit->fit();
        // A model can fit and still fail here (one value for every x gives no
        // R²): the user sees the fit failure, not a silent stop.
        run.r_squared = fit->r_squared();
        run.args = fit->args();
    } catch (const std::exception &error) {
        fitfront::showFitFailure(window, method, error.what());
        return std::nullopt;
    }
    return run;
}

using TwoParameterTexts = fitformulas::FormulaTexts (*)(const QString &modelText, double a, double b, double r2,
                                                        const fitformulas::NumberFormat &format);

// Fits a built-in model of a and b and reports it: debug lines, result table
// and the result text made by `textsOf`.
void fitTwoParameterModel(Widget &window, const char *method, const fitmodels::ModelSpec &model,
                          TwoParameterTexts textsOf)
{
    // The data is logged before fitting, so the log shows the input even when the fit fails.
    writeDataLines(window.xList, window.yList);
    const auto run = runNonLinear(window, method, model);
    if (!run)
        return;
    writeFitLines(run->coef, run->r_squared);
    // updateOutputTable throws when the name and coefficient counts differ. onFitBtnClicked
    // catches that and reports it as a fit failure.
    window.updateOutputTable(run->r_squared, qtNames(run->args, 1), run->coef);

    // at(0) and at(1) are a and b. at() throws std::out_of_range if the fit returned fewer than
    // two values, and onFitBtnClicked's catch reports it.
    const auto texts = textsOf(window.fit_nonl_func.value_or(QString()), run->coef.at(0), run->coef.at(1),
                               run->r_squared, fitfront::outputFormat(window));
    writeResultLines(texts);
    fitfront::showResultText(window, texts.output);
}

} // namespace

void Widget::onFitBtnClicked()
{
    // Both checks run before any method is chosen, so no fit ever sees empty or unequal lists.
    if (xList.empty() || yList.empty()) {
        fitfront::showWarning(*this, tr("输入错误"), tr("请先输入X轴和Y轴数据"));
        return;
    }
    if (xList.size() != yList.size()) {
        fitfront::showWarning(*this, tr("输入错误"), tr("X轴和Y轴数据长度不一致"));
        return;
    }
    try {
        // The chooser's index selects the method in list order. Any other index, such as -1 when
        // nothing is chosen, does nothing.
        switch (ui->comboBox->currentIndex()) {
        case 0:
            fitOnPolynomial();
            break;
        case 1:
            fitOnExponential();
            break;
        case 2:
            fitOnExponential2();
            break;
        case 3:
            fitOnLogarithmic();
            break;
        case 4:
            fitOnPower();
            break;
        case 5:
            fitOnCustom();
            break;
        default:
            break;
        }
    } catch (const std::exception &error) {
        // Whatever a fit method lets pass after its fit is reported like a
        // failed fit instead of leaving the slot.
        fitfront::showFitFailure(*this, "onFitBtnClicked", error.what());
    }
}

void Widget::fitOnPolynomial()
{
    const std::vector<double> xlist = xList;
    const std::vector<double> ylist = yList;
    writeDataLines(xlist, ylist);
    // The spin box value is handed to LinearFit unchanged as the degree.
    const int deg = ui->numberSpin->value();

    // When the box is unchecked the intercept stays empty and is passed as nothing.
    std::optional<double> intercept;
    if (ui->interceptCheck->isChecked()) {
        intercept = interceptValue(*this);
        // inf and nan are number texts but no value at x = 0.
        if (!intercept || !std::isfinite(*intercept)) {
            fitfront::showWarning(*this, tr("输入错误"), tr("截距必须输入数字"));
            return;
        }
    }

    std::shared_ptr<fitcore::LinearFit> fit;
    try {
        fit = std::make_shared<fitcore::LinearFit>(xlist, ylist, deg, intercept);
    } catch (const std::exception &error) {
        fitfront::showSetupFailure(*this, error.what());
        return;
    }
    fitfront::setCurrentFit(*this, fit);

    std::vector<double> coef;
    double r_squared = 0;
    try {
        coef = fit->fit();
        r_squared = fit->r_squared();
    } catch (const std::exception &error) {
        fitfront::showFitFailure(*this, "fitOnPolynomial", error.what());
        return;
    }

    // Reversed only for the log. Fit coefficients {2, 3, 1} are logged as {1, 3, 2}, while
    // polynomialTexts gets them as the fit returned them.
    std::vector<double> constantFirst(coef.rbegin(), coef.rend());
    writeFitLines(constantFirst, r_squared);
    // With no names or coefficients given, the table reads the current fit's params itself,
    // reversed and named a0, a1 and so on.
    updateOutputTable(r_squared);

    const auto texts = fitformulas::polynomialTexts(coef, r_squared, fitfront::outputFormat(*this));
    writeResultLines(texts);
    fitfront::showResultText(*this, texts.output);
}

void Widget::fitOnPower()
{
    // The x check runs before anything is logged, so a rejected list writes no data lines. A
    // single x of 0 is enough to stop the fit.
    if (anyNotPositive(xList)) {
        fitfront::showWarning(*this, tr("输入错误"), tr("自变量必须大于0"));
        return;
    }
    fitTwoParameterModel(*this, "fitOnPower", fitmodels::power(), fitformulas::powerTexts);
}

void Widget::fitOnLogarithmic()
{
    if (anyNotPositive(xList)) {
        fitfront::showWarning(*this, tr("输入错误"), tr("自变量必须大于0"));
        return;
    }
    fitTwoParameterModel(*this, "fitOnLogarithmic", fitmodels::logarithmic(), fitformulas::logarithmicTexts);
}

// Same steps as fitTwoParameterModel, but the result text takes three coefficients, at(0) to
// at(2).
void Widget::fitOnExponential()
{
    writeDataLines(xList, yList);
    const auto run = runNonLinear(*this, "fitOnExponential", fitmodels::exponential());
    if (!run)
        return;
    writeFitLines(run->coef, run->r_squared);
    updateOutputTable(run->r_squared, qtNames(run->args, 1), run->coef);

    const auto texts =
        fitformulas::exponentialTexts(fit_nonl_func.value_or(QString()), run->coef.at(0), run->coef.at(1),
                                      run->coef.at(2), run->r_squared, fitfront::outputFormat(*this));
    writeResultLines(texts);
    fitfront::showResultText(*this, texts.output);
}

void Widget::fitOnExponential2()
{
    // The running minimum is replaced only by a strictly smaller value.
    if (!yList.empty()) {
        // Example: {3, 1, 2} gives 1 and passes, while {3, 0} gives 0 and is refused.
        double minimum = yList.front();
        for (double v : yList)
            if (v < minimum)
                minimum = v;
        if (minimum <= 0) {
            fitfront::showWarning(*this, tr("输入错误"), tr("因变量必须大于0"));
            return;
        }
    }
    writeDataLines(xList, yList);

    std::optional<double> fixedA;
    if (ui->interceptCheck->isChecked()) {
        fixedA = interceptValue(*this);
        // nan must be caught here. nan <= 0 and isinf(nan) are both false, so the next test would
        // let it pass.
        if (!fixedA || std::isnan(*fixedA)) {
            fitfront::showWarning(*this, tr("输入错误"), tr("截距必须输入数字"));
            return;
        }
        // Infinity is no usable factor either.
        if (*fixedA <= 0 || std::isinf(*fixedA)) {
            fitfront::showWarning(*this, tr("输入错误"), tr("截距必须大于0"));
            return;
        }
    }

    // fixedA is empty when the intercept box is unchecked. The model then fits a as well.
    const auto run = runNonLinear(*this, "fitOnExponential2", fitmodels::exponential2(fixedA));
    if (!run)
        return;
    writeFitLines(run->coef, run->r_squared);

    std::vector<double> coef = run->coef;
    std::vector<std::string> args = run->args;
    // A fixed a is put back into the results: its name goes after the first args entry and its
    // value goes in front. For example, args {first, "b"} with coef {0.5} and a fixed at 2 become
    // a = 2, b = 0.5 in the table.
    if (fixedA) {
        args.insert(args.begin() + 1, "a");
        coef.insert(coef.begin(), *fixedA);
    }
    updateOutputTable(run->r_squared, qtNames(args, 1), coef);

    // coef.at(0) and at(1) are a and b after the insertion, so the result text reads the same
    // whether or not a was fixed.
    const auto texts =
        fitformulas::exponential2Texts(coef.at(0), coef.at(1), run->r_squared, fitfront::outputFormat(*this));
    writeResultLines(texts);
    fitfront::showResultText(*this, texts.output);
}

void Widget::fitOnCustom()
{
    // The text is trimmed, so a line of only spaces counts as no function.
    const QString expression = ui->funcInput->text().trimmed();
    if (expression.isEmpty()) {
        fitfront::showWarning(*this, tr("输入错误"), tr("请先输入自定义函数"));
        return;
    }
    // Stored before parsing, so the typed expression stays in fit_nonl_func even if setup fails.
    fit_nonl_func = expression;

    std::shared_ptr<fitcore::NonLinearFit> fit;
    try {
        // from_expr builds the model from the typed text. An expression it cannot use throws here
        // and shows the setup failure box.
        fit = std::make_shared<fitcore::NonLinearFit>(
            fitcore::NonLinearFit::from_expr(xList, yList, expression.toStdString()));
    } catch (const std::exception &error) {
        fitfront::showSetupFailure(*this, error.what());
        return;
    }
    fitfront::setCurrentFit(*this, fit);

    std::vector<double> coef;
    std::vector<std::string> args;
    double r_squared = 0;
    try {
        coef = fit->fit();
        // a*exp(b) fits but gives one value for every x, which has no R².
        r_squared = fit->r_squared();
        args = fit->args();
    } catch (const std::exception &error) {
        fitfront::showFitFailure(*this, "fitOnCustom", error.what());
        return;
    }
    writeFitLines(coef, r_squared);
    // The same names label both the table rows and the result text.
    const QStringList names = qtNames(args, 1);
    updateOutputTable(r_squared, names, coef);

    const auto texts =
        fitformulas::customTexts(expression, names, coef, r_squared, fitfront::outputFormat(*this));
    writeResultLines(texts);
    fitfront::showResultText(*this, texts.output);
}
