/*
 * Runs the self-test steps over a fixed five-point data set. The linear and the expression-based
 * non-linear fit each fit, print their parameters, predictions and R², the x solved for several y
 * and for one y, and a y at one x, then show a chart. The parse test prints each parsed expression
 * with its variables. All text goes line by line to fitcore::output(), and an engine error thrown
 * by a step ends the routine there.
 */
#include "routines.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fitchart.h"
#include "fitcore/errors.h"
#include "fitcore/expression.h"
#include "fitcore/linearfit.h"
#include "fitcore/nonlinearfit.h"
#include "fitcore/numtext.h"

namespace {

// Kept as integers for printing; xAsReals converts them to double for the fits.
const std::vector<std::int64_t> kXData{2, 4, 6, 8, 10};
const std::vector<double> kYData{0.1, 0.6, 1.5, 2.5, 3.5};
// The y values to solve for, so each solve prints four results.
const std::vector<double> kYOld{0.2, 1.3, 2.4, 3.6};
// This must match the 0.35 written literally into both solve messages.
constexpr double kSingleY = 0.35;
// Printed through numberText as an integer while the fits receive it as a double.
constexpr std::int64_t kXVal = 3;
const char *const kModel = "a * x**2 + b * x + c";
// These mix ^ and ** for powers, exponent-notation coefficients and two-letter parameter names.
const char *const kExpressions[] = {"a * x^2 + 66e-6 * x + c", "a * sin(x^2) + 1.73e+6 * x + c", "aa + ba * x",
                                    "aa + ba * x + (-27e+6) * x**2"};

std::vector<double> xAsReals()
{
    return std::vector<double>(kXData.begin(), kXData.end());
}

// A label that already ends with a blank, one more blank, then the value.
void printLabelled(const std::string &label, const std::string &value)
{
    fitcore::output() << label << ' ' << value << '\n';
}

void printLine(const std::string &line)
{
    fitcore::output() << line << '\n';
}

std::string optionalText(const std::optional<std::vector<double>> &values)
{
    // An absent value prints as None rather than an empty list.
    return values ? fitcore::sequenceText(*values) : std::string("None");
}

std::string optionalText(const std::optional<std::string> &text)
{
    return text ? *text : std::string("None");
}

} // namespace

void printDataSet()
{
    printLabelled("Original x_data : ", fitcore::sequenceText(kXData));
    printLabelled("Original y_data : ", fitcore::sequenceText(kYData));
}

void test_linear_fit()
{
    fitcore::LinearFit fit(xAsReals(), kYData, 2);
    const std::vector<double> params = fit.fit();
    printLabelled("Fitted parameters : ", fitcore::sequenceText(params));
    printLine("Formula : [y = " + fit.formula("x", 8, true) + "].");
    const std::vector<double> predicted = fit.ylist();
    printLabelled("Predicted y values : ", fitcore::sequenceText(predicted));
    printLabelled("R-squared : ", fitcore::numberText(fit.r_squared()));
    // Each result is a SolveResult, printed as None, a number or an x/y record.
    const auto solved = fit.solve(kYOld, false);
    printLine("Predicted x " + fitcore::sequenceText(solved) + " values for given y data " +
              fitcore::sequenceText(kYOld) + " .");
    // Here solveval gives a SolveResult printed through text(); the non-linear fit's solveval
    // gives a plain number.
    printLine("Solve x " + fit.solveval(kSingleY).text() + " value for y = 0.35.");
    printLine("Y = " + fitcore::numberText(fit.yval(static_cast<double>(kXVal))) + " at given X = " +
              fitcore::numberText(kXVal) + " ");
    // Blocks until the chart window is closed unless KURVIX_NO_WAIT=1.
    showFitChart("Linear Fit", fit.x_data, fit.y_data, predicted);
}

void test_non_linear_fit()
{
    fitcore::NonLinearFit fit = fitcore::NonLinearFit::from_expr(xAsReals(), kYData, kModel);
    const std::vector<double> params = fit.fit();
    // p0 is printed after fit(), so it shows what the fit holds then, or None when unset.
    printLabelled("initial p0 : ", optionalText(fit.p0));
    printLabelled("Fitted parameters : ", fitcore::sequenceText(params));
    const std::optional<std::string> source = fit.source();
    printLine("Source Code : " + optionalText(source));
    printLine("Arguments : " + fitcore::sequenceText(fit.args()));
    const std::vector<double> predicted = fit.ylist();
    printLabelled("Predicted y values : ", fitcore::sequenceText(predicted));
    printLabelled("R-squared : ", fitcore::numberText(fit.r_squared()));
    const std::vector<double> solved = fit.solve(kYOld, false);
    printLine("Predicted x " + fitcore::sequenceText(solved) + " values for given y data " +
              fitcore::sequenceText(kYOld) + " . ");
    printLine("Solve x " + fitcore::numberText(fit.solveval(kSingleY)) + " value for y = 0.35.");
    printLine("Y = " + fitcore::numberText(fit.yval(static_cast<double>(kXVal))) + " at given X = " +
              fitcore::numberText(kXVal) + " ");
    showFitChart("Non-Linear Fit", fit.x_data, fit.y_data, predicted);
}

void test_parse_expression()
{
    for (const char *text : kExpressions) {
        // Each expression is parsed with the second argument true, and its function text is
        // printed with its variable list.
        const fitcore::ParsedExpression parsed = fitcore::parse_expression(text, true);
        printLine(parsed.function_text + " " + fitcore::sequenceText(parsed.variables));
    }
}
