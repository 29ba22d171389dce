// LinearFit: the older Newton predictor, kept for callers that still use it.
#include "linearfit.h"

#include <cmath>

#include "errors.h"
#include "fitshared.h"
#include "polynomial.h"

namespace fitcore {

// Runs Newton's method separately for each y and returns the x values and the iteration count of
// each; an x that never converged is NaN.
std::pair<std::vector<double>, std::vector<std::int64_t>> LinearFit::predict(const std::vector<double> &y) const
{
    warn("function predict is deprecated, use function solve instead", WarningKind::Deprecation);
    if (params.empty())
        throwNotFitted();

    const std::vector<double> &p = params;
    // Derivative coefficients, highest power first.
    std::vector<double> dp;
    const std::size_t n = p.size();
    // Each coefficient times its power, with the constant dropped: p = {3, 2, 1} gives dp = {6,
    // 2}.
    for (std::size_t i = 0; i + 1 < n; ++i)
        dp.push_back(static_cast<double>(n - 1 - i) * p[i]);

    // The iteration cap grows with the coefficient count; three coefficients allow 10^5 steps.
    const double maxIterations = std::pow(10.0, static_cast<double>(n) + 2.0);
    constexpr double tolerance = 1e-12;
    const double slopeAtZero = polyEval(dp, 0.0);

    std::vector<double> xs;
    std::vector<std::int64_t> counts;
    xs.reserve(y.size());
    counts.reserve(y.size());
    for (double yVal : y) {
        // The start is y divided by the slope at zero, or 0 when that slope is flat.
        double x0 = std::abs(slopeAtZero) < tolerance ? 0.0 : yVal / slopeAtZero;
        std::int64_t nIter = 0;
        bool converged = false;
        while (static_cast<double>(nIter) < maxIterations) {
            const double y0 = polyEval(p, x0);
            if (std::abs(y0 - yVal) < tolerance) {
                converged = true;
                break;
            }
            const double h0 = polyEval(dp, x0);
            // On a flat derivative, x moves by 0.1 (up when the value is below y) instead of
            // dividing by almost zero.
            if (std::abs(h0) < tolerance)
                x0 = (y0 - yVal < 0.0) ? x0 + 0.1 : x0 - 0.1;
            else
                x0 = x0 - (y0 - yVal) / h0;
            ++nIter;
        }
        // A NaN entry still reports its count, which then equals the cap.
        xs.push_back(converged ? x0 : std::nan(""));
        counts.push_back(nIter);
    }
    return {std::move(xs), std::move(counts)};
}

} // namespace fitcore
