#pragma once
// Polynomial least-squares fit, optionally through a fixed y-intercept, with
// evaluation, R², solving for x and the fitted formula as text. No Qt.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fitcore/solveresult.h"

namespace fitcore {

// |a − b| < epsilon, strictly; false when either is NaN.
bool fequal(double a, double b, double epsilon = 1e-10);

class LinearFit
{
public:
    using OptionalList = std::optional<std::vector<double>>;

    // Throws InvalidArgument: lengths differ, degree < 1, x not sorted, or
    // (with an intercept) an x value that is not a finite number.
    LinearFit(std::vector<double> x_data, std::vector<double> y_data, int degree = 2,
              std::optional<double> y_intercept = std::nullopt);

    std::vector<double> x_data;
    std::vector<double> y_data;
    int degree = 2;
    std::optional<double> y_intercept;
    std::vector<double> params; // highest power first; empty until fitted

    bool x_data_order() const;

    // The data with the point (0, y0) added where it keeps the order; a
    // given value becomes the fit's y_intercept. Two no-values when there is
    // no intercept at all. OutOfRange for empty data.
    std::pair<OptionalList, OptionalList> insert_y_intercept(std::optional<double> y_intercept = std::nullopt);
    // Inserts (0, y0) in front of the first x that is > 0 (ascending) or
    // < 0 (descending); nothing when no x qualifies.
    static void insert_num_in_list(std::vector<double> &xs, std::vector<double> &ys, double y0, bool ascending);

    // Least squares; with an intercept the constant is fixed to it and the
    // other coefficients are fitted under that constraint.
    std::vector<double> fit(std::optional<int> degree = std::nullopt);

    double yval(double x) const;
    std::vector<double> ylist() const;
    std::vector<double> ylist(const std::vector<double> &x) const;
    double r_squared(const OptionalList &y_pred = std::nullopt) const;

    // Real roots of p(x) − y: one root as a real; several as a record
    // (limit false) or the first strictly inside the x range (limit true, no
    // value when none). NoSolution when no real root exists.
    SolveResult solveval(double y, bool limit = true) const;
    std::vector<SolveResult> solve(const std::vector<double> &ylist, bool limit = true) const;

    // "1.500 * x**2 - 2.250 * x + 0.500"
    std::string formula(const std::string &x = "x", int decimal = 3, bool scientific = false) const;

    // Deprecated Newton iteration: (x per y or NaN, steps per y).
    std::pair<std::vector<double>, std::vector<std::int64_t>> predict(const std::vector<double> &y) const;
};

} // namespace fitcore
