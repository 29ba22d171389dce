// LinearFit: construction, the intercept point and the least-squares fit.
#include "linearfit.h"

#include <cmath>
#include <ostream>

#include "errors.h"
#include "fitshared.h"
#include "numtext.h"
#include "polynomial.h"

namespace fitcore {

// If the difference is NaN, the comparison fails and the result is false.
bool fequal(double a, double b, double epsilon)
{
    return std::abs(a - b) < epsilon;
}

LinearFit::LinearFit(std::vector<double> x_data_, std::vector<double> y_data_, int degree_,
                     std::optional<double> y_intercept_)
{
    if (x_data_.size() != y_data_.size())
        throw InvalidArgument("x_data and y_data must have the same length.");
    if (degree_ < 1)
        throw InvalidArgument("Degree must be at least 1.");
    // Constant or single-value data is both ascending and descending, so it passes this check.
    if (!isAscending(x_data_) && !isDescending(x_data_))
        throw InvalidArgument("x_data must be sorted in ascending or descending order.");
    if (y_intercept_) {
        // The intercept point is placed by comparing x values with 0; a value
        // that has no place on the number line cannot be ordered around it.
        for (double x : x_data_) {
            if (!std::isfinite(x))
                throw InvalidArgument("x_data cannot contain " + numberText(x) + " if " + numberText(*y_intercept_) +
                                      " is provided.");
        }
    }
    x_data = std::move(x_data_);
    y_data = std::move(y_data_);
    degree = degree_;
    y_intercept = y_intercept_;
}

bool LinearFit::x_data_order() const
{
    return isAscending(x_data);
}

void LinearFit::insert_num_in_list(std::vector<double> &xs, std::vector<double> &ys, double y0, bool ascending)
{
    for (std::size_t i = 0; i < xs.size(); ++i) {
        // With ascending data {-2, -1, 1, 3}, the first x > 0 is at index 2, giving {-2, -1, 0, 1,
        // 3}. For {-1, 0, 1}, the result is {-1, 0, 0, 1}. If no x qualifies, as with {-1, 0},
        // nothing is inserted.
        if (ascending ? xs[i] > 0.0 : xs[i] < 0.0) {
            xs.insert(xs.begin() + static_cast<std::ptrdiff_t>(i), 0.0);
            ys.insert(ys.begin() + static_cast<std::ptrdiff_t>(i), y0);
            return;
        }
    }
}

std::pair<LinearFit::OptionalList, LinearFit::OptionalList>
LinearFit::insert_y_intercept(std::optional<double> y_intercept_)
{
    double y0 = 0.0;
    // A value passed in is stored in the member, so later fits use it too. Otherwise the stored
    // intercept is used, and if there is neither, no point is placed.
    if (y_intercept_) {
        y_intercept = y_intercept_;
        y0 = *y_intercept_;
    } else if (!y_intercept) {
        return {std::nullopt, std::nullopt};
    } else {
        y0 = *y_intercept;
    }
    const bool ascending = x_data_order();
    std::vector<double> xs = x_data;
    std::vector<double> ys = y_data;
    if (xs.empty())
        throw OutOfRange("Cannot place the y-intercept point: there are no data points.");
    // Sorted data whose two ends share a sign has every x of that sign. So 0 goes at the front
    // when all x are positive and at the back when all are negative, without any search.
    if (xs.front() > 0.0 && xs.back() > 0.0) {
        xs.insert(xs.begin(), 0.0);
        ys.insert(ys.begin(), y0);
    } else if (xs.front() < 0.0 && xs.back() < 0.0) {
        xs.push_back(0.0);
        ys.push_back(y0);
    } else {
        insert_num_in_list(xs, ys, y0, ascending);
    }
    return {std::move(xs), std::move(ys)};
}

std::vector<double> LinearFit::fit(std::optional<int> degree_)
{
    // A valid degree passed in replaces the stored one and stays in effect for later calls.
    if (degree_) {
        if (*degree_ < 1)
            throw InvalidArgument("Degree must be at least 1.");
        degree = *degree_;
    }
    requireFinite(x_data, "x_data");
    requireFinite(y_data, "y_data");
    if (y_intercept && !std::isfinite(*y_intercept))
        throw InvalidArgument("y_intercept must be a finite number, but it is " + numberText(*y_intercept) + ".");

    PolyLeastSquares solution;
    if (y_intercept) {
        // y_intercept is set on this branch, so both returned lists hold values and dereferencing
        // them is valid.
        auto [xs, ys] = insert_y_intercept();
        output() << "Fitting x list: " << sequenceText(*xs) << '\n';
        output() << "Fitting y list: " << sequenceText(*ys) << '\n';
        // The added point lies on every polynomial with this constant, so it
        // adds nothing to the constrained sum of squares.
        solution = polyLeastSquares(*xs, *ys, degree, y_intercept);
    } else {
        solution = polyLeastSquares(x_data, y_data, degree);
    }
    // params is assigned only after polyLeastSquares returns, so if the solve throws, the previous
    // coefficients stay in place.
    params = std::move(solution.coeffs);
    return params;
}

} // namespace fitcore
