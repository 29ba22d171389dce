/*
 * Finds a root of a scalar function by the secant method. Both start points are evaluated and
 * ordered so that the newer one has the smaller |f|. Each step then drops the older point for the
 * secant's zero crossing, until two successive estimates agree within xtol. Non-finite values end
 * the search with RootFinderError.
 */
#include "secant.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "numtext.h"

namespace fitcore {

double secantRoot(const std::function<double(double)> &f, double x0, double x1, double xtol, std::int64_t maxiter)
{
    if (x0 == x1)
        throw InvalidArgument("The secant method needs two different start points, but both are " + numberText(x0) +
                              ".");
    // A maxiter of zero or less skips the loop and throws the no-convergence error at once.
    maxiter = std::min(maxiter, kSecantMaxIterations);
    double p0 = x0, p1 = x1;
    double q0 = f(p0), q1 = f(p1);
    // Iterate from the point with the smaller value: the newest point should be the better one.
    if (std::abs(q1) > std::abs(q0)) {
        std::swap(p0, p1);
        std::swap(q0, q1);
    }
    for (std::int64_t step = 0; step < maxiter; ++step) {
        // This is checked before the zero and flat tests. A non-finite start value therefore
        // throws, naming the point whose value is not finite.
        if (!std::isfinite(q0) || !std::isfinite(q1))
            throw RootFinderError("the model is not a finite number at x = " +
                                  numberText(std::isfinite(q1) ? p0 : p1) + ".");
        if (q1 == 0.0)
            return p1;
        if (q1 == q0)
            return (p0 + p1) / 2.0; // flat secant: no further step possible
        // Example, f = x² − 2 from 1 and 2: after the swap p0 = 2, q0 = 2, p1 = 1, q1 = −1, so p =
        // 1 − (−1)(−1)/(−3) ≈ 1.333.
        const double p = p1 - q1 * (p1 - p0) / (q1 - q0);
        if (!std::isfinite(p))
            throw RootFinderError("the secant step left the finite numbers after " +
                                  numberText(step + 1) + " iterations.");
        // The returned estimate is p itself, which f has not yet evaluated.
        if (std::abs(p - p1) <= xtol)
            return p;
        p0 = p1;
        q0 = q1;
        p1 = p;
        q1 = f(p1);
    }
    throw RootFinderError("no convergence after " + numberText(maxiter) + " iterations, the last estimate is " +
                          numberText(p1) + ".");
}

} // namespace fitcore
