#pragma once
// Checks and statistics shared by the polynomial and the non-linear fit.

#include <cstddef>
#include <string>
#include <vector>

namespace fitcore {

// True when equal to its ascending (descending) arrangement; equal
// neighbours are allowed. A NaN never counts as out of order here: the fits
// refuse non-finite data with their own message before solving.
bool isAscending(const std::vector<double> &values);
bool isDescending(const std::vector<double> &values);

// InvalidArgument naming `name` and the first value that is not finite.
void requireFinite(const std::vector<double> &values, const std::string &name);

[[noreturn]] void throwNotFitted();

// 1 − SS_res / SS_tot, or 1.0 when SS_tot is exactly 0; the length message
// when the two sequences differ in length.
double rSquared(const std::vector<double> &yTrue, const std::vector<double> &yPred);

// The user warning "y value … is out of range." when y lies strictly
// outside [min, max] of yData.
void warnIfOutOfRange(double y, const std::vector<double> &yData);

// 10^(nameCount+1), saturated at `cap`: the non-linear fit's budgets of model
// evaluations and of solve iterations.
template <typename Int>
Int powerOfTenCap(std::size_t nameCount, Int cap)
{
    Int value = 1;
    for (std::size_t i = 0; i < nameCount + 1; ++i) {
        if (value > cap / 10)
            return cap;
        value *= 10;
    }
    return value;
}

} // namespace fitcore
