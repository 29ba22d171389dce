#pragma once
// The built-in non-linear models of the main window: their model texts in the
// expression language's rewritten form and the model functions made from
// them. A model function keeps its own copy of its text, so a later fit never
// changes what an earlier fit object evaluates.

#include "fitcore/evaluator.h"

#include <optional>
#include <string>
#include <vector>

namespace fitmodels {

// A model as the fit methods use it: the rewritten text (also shown as the
// window's model text) and the names to bind, "x" first.
struct ModelSpec
{
    std::string text;
    std::vector<std::string> variables;

    // A model function over a copy of this text.
    fitcore::ModelFunction function() const;
};

// y = a·x^b: "a * x**b" with x, a, b.
ModelSpec power();
// y = a + b·ln(x): "a + b * np.log(x)" with x, a, b.
ModelSpec logarithmic();
// y = a + b·e^(c·x): "a + b * np.exp(c * x)" with x, a, b, c.
ModelSpec exponential();
// y = a·e^(b·x), a fitted ("a * np.exp(b * x)", x, a, b) or fixed at a
// finite positive value written as its number text ("2.0 * np.exp(b * x)", x, b).
ModelSpec exponential2(std::optional<double> fixedA = std::nullopt);

} // namespace fitmodels
