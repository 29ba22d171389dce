#include "widget/fitmodels.h"

#include "fitcore/expression.h"
#include "fitcore/numtext.h"

namespace fitmodels {

namespace {

// The models are written as a user would type them and rewritten by the
// expression language itself, so their texts are exactly the engine's form.
ModelSpec fromExpression(const std::string &expression)
{
    fitcore::ParsedExpression parsed = fitcore::parse_expression(expression, true);
    return {std::move(parsed.function_text), std::move(parsed.variables)};
}

} // namespace

fitcore::ModelFunction ModelSpec::function() const
{
    return fitcore::ModelFunction(variables, text);
}

ModelSpec power()
{
    return fromExpression("a * x^b");
}

ModelSpec logarithmic()
{
    return fromExpression("a + b * log(x)");
}

ModelSpec exponential()
{
    return fromExpression("a + b * exp(c * x)");
}

ModelSpec exponential2(std::optional<double> fixedA)
{
    if (!fixedA)
        return fromExpression("a * exp(b * x)");
    return fromExpression(fitcore::numberText(*fixedA) + " * exp(b * x)");
}

} // namespace fitmodels
