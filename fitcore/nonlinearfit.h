#pragma once
// Non-linear least-squares fit of a model with named parameters, with
// evaluation, R² and solving for x. No Qt.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fitcore/evaluator.h"

namespace fitcore {

class NonLinearFit
{
public:
    using OptionalList = std::optional<std::vector<double>>;

    // Throws InvalidArgument: fewer than two names, p0 of the wrong length,
    // lengths differ, x not sorted (in that order).
    NonLinearFit(std::vector<double> x_data, std::vector<double> y_data, ModelFunction func,
                 OptionalList p0 = std::nullopt);

    // Model from an expression text: names "x" first, then the others in
    // character-code order. InvalidArgument from the check or the
    // constructor, ExpressionError when the text is no expression.
    static NonLinearFit from_expr(std::vector<double> x_data, std::vector<double> y_data, std::string_view expr,
                                  OptionalList p0 = std::nullopt);

    std::vector<double> x_data;
    std::vector<double> y_data;
    ModelFunction func;
    OptionalList p0;            // starting values; none: every parameter starts at 1.0
    std::vector<double> params; // fitted values in name order; empty until fitted

    bool x_data_order() const;
    void set_p0(const std::vector<double> &p);

    // Levenberg–Marquardt (MINPACK lmdif). "Model fit failed: …" with the
    // minimiser's failure nested when it does not converge.
    std::vector<double> fit(const OptionalList &p0 = std::nullopt);

    std::vector<std::string> args() const;
    // Issues its deprecation warning; the system's models have no source text.
    std::optional<std::string> source() const;

    double yval(double x) const;
    std::vector<double> ylist() const;
    std::vector<double> ylist(const std::vector<double> &x) const;
    double r_squared(const OptionalList &y_pred = std::nullopt) const;

    // Secant method from the first and the last data x. The x is returned
    // only when the model really reaches y there; otherwise
    // "Solution failed: …". `limit` has no effect on this fit.
    double solveval(double y, bool limit = true) const;
    std::vector<double> solve(const std::vector<double> &y, bool limit = true) const;
};

} // namespace fitcore
