// LinearFit: evaluation, R² and solving the polynomial for x.
#include "linearfit.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

#include "errors.h"
#include "fitshared.h"
#include "numtext.h"
#include "polynomial.h"

namespace fitcore {

namespace {

// An eigenvalue counts as real when its imaginary part is negligible next to
// its own size or the size of the data's x values: a double root comes back
// from the eigenvalue solver as a pair with an imaginary part of about √ε
// times its size, which must not hide a true solution.
constexpr double kImaginaryTolerance = 1e-6;

std::vector<double> realRoots(const std::vector<std::complex<double>> &roots, const std::vector<double> &xData)
{
    double xScale = 0.0;
    for (double x : xData)
        xScale = std::max(xScale, std::abs(x));
    std::vector<double> reals;
    for (const auto &z : roots) {
        const double scale = std::max({std::abs(z), xScale, std::numeric_limits<double>::min()});
        if (std::abs(z.imag()) <= kImaginaryTolerance * scale && std::isfinite(z.real()))
            reals.push_back(z.real());
    }
    std::sort(reals.begin(), reals.end());
    return reals;
}

} // namespace

double LinearFit::yval(double x) const
{
    if (params.empty())
        throwNotFitted();
    return polyEval(params, x);
}

std::vector<double> LinearFit::ylist() const
{
    return ylist(x_data);
}

std::vector<double> LinearFit::ylist(const std::vector<double> &x) const
{
    if (params.empty())
        throwNotFitted();
    std::vector<double> out;
    out.reserve(x.size());
    for (double v : x)
        out.push_back(polyEval(params, v));
    return out;
}

double LinearFit::r_squared(const OptionalList &y_pred) const
{
    if (params.empty())
        throwNotFitted();
    if (y_pred)
        return rSquared(y_data, *y_pred);
    return rSquared(y_data, ylist());
}

SolveResult LinearFit::solveval(double y, bool limit) const
{
    if (params.empty())
        throwNotFitted();
    warnIfOutOfRange(y, y_data);
    if (!std::isfinite(y))
        throw NoSolution("No solution: y must be a finite number, but it is " + numberText(y) + ".");
    std::vector<double> c = params;
    c.back() -= y;
    const auto roots = polyRoots(c);
    if (roots.empty())
        throw NoSolution("No solution: the fitted polynomial is a constant, so no x is determined by y = " +
                         numberText(y) + ".");
    const std::vector<double> reals = realRoots(roots, x_data);
    if (reals.empty())
        throw NoSolution("No solution: the fitted polynomial never takes the value y = " + numberText(y) + ".");
    if (reals.size() == 1)
        return reals.front();

    warn("Multiple solutions found " + sequenceText(reals) + " for y value " + numberText(y));
    if (!limit)
        return SolveRecord{reals, y};
    if (x_data.empty())
        return {};
    const auto [lo, hi] = std::minmax_element(x_data.begin(), x_data.end());
    for (double r : reals) {
        if (r > *lo && r < *hi)
            return r;
    }
    return {};
}

std::vector<SolveResult> LinearFit::solve(const std::vector<double> &ylist, bool limit) const
{
    if (params.empty())
        throwNotFitted();
    std::vector<SolveResult> out;
    out.reserve(ylist.size());
    for (double y : ylist)
        out.push_back(solveval(y, limit));
    return out;
}

} // namespace fitcore
