#pragma once
// Scalar root finding by the secant method, started from two points.

#include <cstdint>
#include <functional>

#include "errors.h"

namespace fitcore {

// The secant iteration ended without an estimate; what() is its reason.
class RootFinderError : public Error
{
public:
    using Error::Error;
};

// The most steps one search takes, whatever it is given. A search that
// cannot converge (no real root, as for x² + 1) otherwise holds its caller
// for every step it is allowed: 10^12 for a model of ten parameters, weeks.
// A secant search that converges needs a few dozen steps.
inline constexpr std::int64_t kSecantMaxIterations = 1'000'000;

// A root of f near x0 and x1. Converged when two successive estimates differ
// by at most xtol; when the secant through the last two points is flat the
// midpoint of those points is returned, and the caller judges it.
// InvalidArgument when x0 == x1; RootFinderError after maxiter steps (at most
// kSecantMaxIterations) or when an estimate or a function value stops being a
// finite number. Exceptions of f pass through.
double secantRoot(const std::function<double(double)> &f, double x0, double x1, double xtol, std::int64_t maxiter);

} // namespace fitcore
