#pragma once
// Levenberg–Marquardt least squares with a forward-difference Jacobian
// (MINPACK lmdif), behind a C++ callback that may throw.

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "errors.h"

namespace fitcore {

// The minimiser stopped without converging; what() is its reason.
class MinimizerError : public Error
{
public:
    using Error::Error;
};

// Fills `residuals` (one per data point) for the parameters `p`.
using ResidualFunction = std::function<void(std::span<const double> p, std::span<double> residuals)>;

struct MinimizerSettings
{
    int maxfev = 0;                 // evaluation cap
    double ftol = 1.49012e-08;      // relative reduction of the sum of squares
    double xtol = 1.49012e-08;      // relative change of the parameters
    double gtol = 0.0;              // orthogonality of residuals and Jacobian
    double epsfcn = -2.0;           // below ε: difference step √ε·|p|
    double factor = 100.0;          // initial step bound
};

// Minimises Σ residual² over p, starting at `start`. Throws InvalidArgument
// when it cannot start (no parameters, fewer residuals than parameters, a
// residual that is not finite at the start), MinimizerError when it stops
// without converging, and rethrows whatever the callback threw.
std::vector<double> minimizeLeastSquares(const ResidualFunction &residuals, std::size_t count,
                                         std::vector<double> start, const MinimizerSettings &settings);

} // namespace fitcore
