// NonLinearFit: construction, starting values, the fit and the model's texts.
#include "nonlinearfit.h"

#include <cmath>
#include <exception>
#include <limits>
#include <ostream>

#include "errors.h"
#include "expression.h"
#include "fitshared.h"
#include "levmar.h"

namespace fitcore {

NonLinearFit::NonLinearFit(std::vector<double> x_data_, std::vector<double> y_data_, ModelFunction func_,
                           OptionalList p0_)
    : func(std::move(func_))
{
    // The names include "x" first, so a model named {x, a, b} gives n = 3 and fits two parameters.
    const std::size_t n = func.parameter_names().size();
    if (n < 2)
        throw InvalidArgument("Function must have at least two arguments (x, *params)");
    // p0 is checked before the data, matching the documented order of the errors.
    if (p0_ && p0_->size() != n - 1)
        throw InvalidArgument("p0 length must match function parameters count");
    if (x_data_.size() != y_data_.size())
        throw InvalidArgument("x_data and y_data must have the same length.");
    // Either direction is accepted; x_data_order tells them apart afterwards.
    if (!isAscending(x_data_) && !isDescending(x_data_))
        throw InvalidArgument("x_data must be sorted in ascending or descending order.");
    x_data = std::move(x_data_);
    y_data = std::move(y_data_);
    p0 = std::move(p0_);
}

NonLinearFit NonLinearFit::from_expr(std::vector<double> x_data, std::vector<double> y_data, std::string_view expr,
                                     OptionalList p0)
{
    // The parsed variable names and function text become the model, and the constructor then runs
    // its checks on it.
    ParsedExpression parsed = parse_expression(expr, true);
    ModelFunction model(std::move(parsed.variables), std::move(parsed.function_text));
    return NonLinearFit(std::move(x_data), std::move(y_data), std::move(model), std::move(p0));
}

bool NonLinearFit::x_data_order() const
{
    // Only ascending order gives true, so descending data, which the constructor also accepts,
    // gives false.
    return isAscending(x_data);
}

void NonLinearFit::set_p0(const std::vector<double> &p)
{
    const std::size_t n = func.parameter_names().size();
    if (n < 2)
        throw InvalidArgument("Function must have at least two arguments (x, *params)");
    // The same length rule as the constructor: one start value per name after "x".
    if (p.size() != n - 1)
        throw InvalidArgument("p0 length must match function parameters count");
    p0 = p;
}

std::vector<double> NonLinearFit::fit(const OptionalList &p0_)
{
    // A given p0 replaces the stored one and stays for later fits.
    if (p0_)
        p0 = p0_;
    const std::size_t n = func.parameter_names().size();
    MinimizerSettings settings;
    settings.maxfev = powerOfTenCap<int>(n, std::numeric_limits<int>::max());

    requireFinite(x_data, "x_data");
    requireFinite(y_data, "y_data");
    // Without start values, each of the n - 1 parameters starts at 1.0.
    std::vector<double> start = p0 ? *p0 : std::vector<double>(n - 1, 1.0);

    // The residual vector has one entry per data point; the lambda refers to the members by
    // reference, so it reads the current data on every call.
    const ResidualFunction residuals = [&](std::span<const double> p, std::span<double> r) {
        func.residuals(x_data, p, y_data, r);
    };

    std::vector<double> fitted;
    try {
        fitted = minimizeLeastSquares(residuals, x_data.size(), std::move(start), settings);
    } catch (const MinimizerError &e) {
        // The minimiser's error stays reachable through std::rethrow_if_nested on the thrown
        // InvalidArgument.
        std::throw_with_nested(InvalidArgument(std::string("Model fit failed: ") + e.what()));
    }
    // params is assigned only after this check, so any failure leaves the previous params in
    // place.
    if (fitted.size() != n - 1)
        throw InvalidArgument("Parameter fit failed.");
    params = std::move(fitted);
    return params;
}

std::vector<std::string> NonLinearFit::args() const
{
    return func.parameter_names();
}

std::optional<std::string> NonLinearFit::source() const
{
    warn("Unable to capture the source code of lambda expression wrapped in eval().", WarningKind::Deprecation);
    // Unfitted models throw before anything is printed; fitted ones always return no text.
    if (params.empty())
        throwNotFitted();
    output() << "An error occurred while capturing the source code : "
             << "the model was built from an expression text and has no source code" << '\n';
    return std::nullopt;
}

} // namespace fitcore
