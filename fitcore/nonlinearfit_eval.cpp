// NonLinearFit: evaluation, R² and solving the model for x.
#include "nonlinearfit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>

#include "errors.h"
#include "fitshared.h"
#include "numtext.h"
#include "secant.h"

namespace fitcore {

namespace {

// A secant estimate is accepted as a solution when the model meets the asked
// y to within this fraction of the size of the y values.
constexpr double kSolveTolerance = 1e-6;

} // namespace

double NonLinearFit::yval(double x) const
{
    if (params.empty())
        throwNotFitted();
    return func.evaluate(x, params).toDouble();
}

std::vector<double> NonLinearFit::ylist() const
{
    return ylist(x_data);
}

std::vector<double> NonLinearFit::ylist(const std::vector<double> &x) const
{
    if (params.empty())
        throwNotFitted();
    ElementwiseResult result = func.evaluate_each(x, params);
    if (!result.is_sequence)
        throw InvalidArgument("The model gives one value for the whole x sequence instead of one value per x: "
                              "it does not depend on x element by element.");
    if (result.values.size() != x.size())
        throw InvalidArgument("The model gave " + numberText(static_cast<std::int64_t>(result.values.size())) +
                              " values for " + numberText(static_cast<std::int64_t>(x.size())) + " x values.");
    return std::move(result.values);
}

double NonLinearFit::r_squared(const OptionalList &y_pred) const
{
    if (params.empty())
        throwNotFitted();
    if (y_pred)
        return rSquared(y_data, *y_pred);
    return rSquared(y_data, ylist());
}

double NonLinearFit::solveval(double y, [[maybe_unused]] bool limit) const
{
    if (params.empty())
        throwNotFitted();
    warnIfOutOfRange(y, y_data);
    if (!std::isfinite(y))
        throw InvalidArgument("Solution failed: y must be a finite number, but it is " + numberText(y) + ".");
    const auto funcSolve = [&](double x) { return func.evaluate(x, params).toDouble() - y; };
    const std::int64_t maxiter = powerOfTenCap(func.parameter_names().size(), kSecantMaxIterations);
    // Equal start points and evaluation errors pass through unchanged.
    const double x0 = x_data.empty() ? 0.0 : x_data.front();
    const double x1 = x_data.empty() ? 0.0 : x_data.back();
    double root = 0.0;
    try {
        root = secantRoot(funcSolve, x0, x1, 1e-12, maxiter);
    } catch (const RootFinderError &e) {
        std::throw_with_nested(InvalidArgument(std::string("Solution failed: ") + e.what()));
    }

    // The secant estimate is only a solution where the model really reaches y.
    double scale = std::abs(y);
    for (double v : y_data)
        scale = std::max(scale, std::abs(v));
    const double tolerance = kSolveTolerance * std::max(scale, std::numeric_limits<double>::min());
    // The model's own value is reported: residual + y can cancel to nonsense
    // when y is far larger than the model's values.
    const double reached = std::isfinite(root) ? func.evaluate(root, params).toDouble() : std::nan("");
    const double residual = reached - y;
    if (!(std::abs(residual) <= tolerance))
        throw InvalidArgument("Solution failed: the model does not reach y = " + numberText(y) +
                              "; the iteration ended at x = " + numberText(root) + ", where it gives " +
                              numberText(reached) + ".");
    return root;
}

std::vector<double> NonLinearFit::solve(const std::vector<double> &y, bool limit) const
{
    if (params.empty())
        throwNotFitted();
    std::vector<double> out;
    out.reserve(y.size());
    for (double value : y)
        out.push_back(solveval(value, limit));
    return out;
}

} // namespace fitcore
