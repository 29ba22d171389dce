/*
 * Implements the order, finiteness and R² helpers that both fits share, plus the not-fitted error
 * and the out-of-range warning. Each function stands alone and keeps no state; the fits use
 * requireFinite before solving and rSquared to compare the data with the model's predictions.
 */
#include "fitshared.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "errors.h"
#include "numtext.h"

namespace fitcore {

bool isAscending(const std::vector<double> &values)
{
    // The loop starts at 1, so empty and single-value vectors count as ordered.
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (values[i] < values[i - 1])
            return false;
    }
    return true;
}

bool isDescending(const std::vector<double> &values)
{
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (values[i] > values[i - 1])
            return false;
    }
    return true;
}

void requireFinite(const std::vector<double> &values, const std::string &name)
{
    for (double v : values) {
        if (!std::isfinite(v))
            throw InvalidArgument(name + " must hold finite numbers only, but it contains " + numberText(v) + ".");
    }
}

void throwNotFitted()
{
    throw InvalidArgument("Model has not been fitted yet.");
}

double rSquared(const std::vector<double> &yTrue, const std::vector<double> &yPred)
{
    if (yPred.size() != yTrue.size())
        throw InvalidArgument("predicted values length [" + numberText(static_cast<std::int64_t>(yPred.size())) +
                              "] must match actual values length [" +
                              numberText(static_cast<std::int64_t>(yTrue.size())) + "].");
    double sum = 0.0;
    for (double v : yTrue)
        sum += v;
    // Empty data gives a mean of 0 and both sums stay 0, so the check below returns 1.0.
    const double mean = yTrue.empty() ? 0.0 : sum / static_cast<double>(yTrue.size());
    double ssTot = 0.0;
    double ssRes = 0.0;
    for (std::size_t i = 0; i < yTrue.size(); ++i) {
        const double d = yTrue[i] - mean;
        const double r = yTrue[i] - yPred[i];
        ssTot += d * d;
        ssRes += r * r;
    }
    // With constant data such as {2, 2, 2}, SS_tot is 0, so 1.0 is returned even when the
    // predictions miss, and there is no division by zero.
    if (ssTot == 0.0)
        return 1.0;
    return 1.0 - ssRes / ssTot;
}

void warnIfOutOfRange(double y, const std::vector<double> &yData)
{
    if (yData.empty())
        return;
    const auto [lo, hi] = std::minmax_element(yData.begin(), yData.end());
    // The bounds are inclusive: with yData {1, 5, 3}, y = 6 warns but y = 5 does not. A NaN y
    // fails both comparisons and gives no warning.
    if (y < *lo || y > *hi)
        warn("y value " + numberText(y) + " is out of range.");
}

} // namespace fitcore
