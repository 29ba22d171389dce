#include "evaluator.h"

#include "errors.h"
#include "numtext.h"

#include <cmath>

namespace fitcore {

namespace detail {
struct Program
{
    std::string text;
    std::vector<std::string> names;
};
} // namespace detail

std::string Number::text() const
{
    return m_isReal ? numberText(m_real) : numberText(m_int);
}

bool Number::operator==(const Number &other) const
{
    if (m_isReal != other.m_isReal)
        return false;
    return m_isReal ? m_real == other.m_real : m_int == other.m_int;
}

ExpressionEvaluator::ExpressionEvaluator(std::string_view)
{
    throw ExpressionError("not implemented");
}
ExpressionEvaluator::~ExpressionEvaluator() = default;
ExpressionEvaluator::ExpressionEvaluator(const ExpressionEvaluator &) = default;
ExpressionEvaluator &ExpressionEvaluator::operator=(const ExpressionEvaluator &) = default;
ExpressionEvaluator::ExpressionEvaluator(ExpressionEvaluator &&) noexcept = default;
ExpressionEvaluator &ExpressionEvaluator::operator=(ExpressionEvaluator &&) noexcept = default;

const std::string &ExpressionEvaluator::text() const
{
    return m_program->text;
}

const std::vector<std::string> &ExpressionEvaluator::names() const
{
    return m_program->names;
}

Number ExpressionEvaluator::evaluate(const Bindings &) const
{
    throw ExpressionError("not implemented");
}

ElementwiseResult ExpressionEvaluator::evaluate_each(const Bindings &bindings, std::string_view name,
                                                     std::span<const double> sequence) const
{
    ElementwiseResult out;
    evaluate_each(bindings, name, sequence, out);
    return out;
}

void ExpressionEvaluator::evaluate_each(const Bindings &, std::string_view, std::span<const double>,
                                        ElementwiseResult &) const
{
    throw ExpressionError("not implemented");
}

Number ExpressionEvaluator::evaluateSlots(std::span<const Number *const>) const
{
    throw ExpressionError("not implemented");
}

void ExpressionEvaluator::evaluateSlotsEach(std::span<const Number *const>, std::ptrdiff_t, std::span<const double>,
                                            ElementwiseResult &) const
{
    throw ExpressionError("not implemented");
}

ModelFunction::ModelFunction(std::vector<std::string> parameter_names, std::string text)
    : m_names(std::move(parameter_names)), m_text(std::move(text)), m_evaluator(m_text)
{
}

Number ModelFunction::evaluate(double, std::span<const double>) const
{
    throw ExpressionError("not implemented");
}

ElementwiseResult ModelFunction::evaluate_each(std::span<const double> xs, std::span<const double> params) const
{
    ElementwiseResult out;
    evaluate_each(xs, params, out);
    return out;
}

void ModelFunction::evaluate_each(std::span<const double>, std::span<const double>, ElementwiseResult &) const
{
    throw ExpressionError("not implemented");
}

double pi()
{
    return 3.141592653589793;
}

double e()
{
    return 2.718281828459045;
}

} // namespace fitcore
