// Number, ExpressionEvaluator and ModelFunction: the public face of the
// evaluator over its parsed program (evaluator_program.h).
#include "evaluator.h"

#include <algorithm>
#include <utility>

#include "evaluator_program.h"
#include "numtext.h"

namespace fitcore {

using detail::Program;
using detail::throwError;

// ---------------------------------------------------------------- Number

std::string Number::text() const
{
    return m_isReal ? numberText(m_real) : numberText(m_int);
}

bool Number::operator==(const Number &other) const
{
    // Integer 3 and real 3.0 are unequal because the kinds are compared first. The IEEE flag is
    // not compared, and a NaN real is unequal to itself through double ==.
    if (m_isReal != other.m_isReal)
        return false;
    return m_isReal ? m_real == other.m_real : m_int == other.m_int;
}

// ---------------------------------------------------------------- ExpressionEvaluator

ExpressionEvaluator::ExpressionEvaluator(std::string_view text)
{
    // The program is parsed before it is stored, so a parse failure throws out of the constructor
    // and no evaluator exists. Once stored, it is reached only through a pointer to const, and the
    // defaulted copy operations share it.
    auto program = std::make_shared<Program>();
    program->text = std::string(text);
    detail::parseProgram(*program);
    m_program = std::move(program);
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

namespace {

// Builds one pointer per program name, in the order of names(), pointing into the bindings map, or
// nullptr when the name is unbound. Bindings for names the text does not use are never looked at.
// The pointers are valid only while `bindings` lives, which covers the calls below.
std::vector<const Number *> lookUp(const std::vector<std::string> &names, const Bindings &bindings)
{
    std::vector<const Number *> slots(names.size(), nullptr);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto it = bindings.find(names[i]);
        if (it != bindings.end())
            slots[i] = &it->second;
    }
    return slots;
}

} // namespace

Number ExpressionEvaluator::evaluate(const Bindings &bindings) const
{
    return evaluateSlots(lookUp(m_program->names, bindings));
}

ElementwiseResult ExpressionEvaluator::evaluate_each(const Bindings &bindings, std::string_view name,
                                                     std::span<const double> sequence) const
{
    ElementwiseResult out;
    evaluate_each(bindings, name, sequence, out);
    return out;
}

void ExpressionEvaluator::evaluate_each(const Bindings &bindings, std::string_view name,
                                        std::span<const double> sequence, ElementwiseResult &out) const
{
    const auto &names = m_program->names;
    const auto it = std::find(names.begin(), names.end(), name);
    // This is -1 when the text never uses `name`; the element-wise walk then finds no sequence
    // node and yields a single value.
    const std::ptrdiff_t sequenceSlot = it == names.end() ? -1 : it - names.begin();
    evaluateSlotsEach(lookUp(names, bindings), sequenceSlot, sequence, out);
}

Number ExpressionEvaluator::evaluateSlots(std::span<const Number *const> slots) const
{
    // The slot span must match names() one to one, because instructions index it by slot.
    if (slots.size() != m_program->names.size())
        throwError("wrong number of bound values");
    return detail::evaluateSingle(*m_program, slots);
}

void ExpressionEvaluator::evaluateSlotsEach(std::span<const Number *const> slots, std::ptrdiff_t sequenceSlot,
                                            std::span<const double> sequence, ElementwiseResult &out) const
{
    if (slots.size() != m_program->names.size())
        throwError("wrong number of bound values");
    detail::evaluateEach(*m_program, slots, sequenceSlot, sequence, out);
}

void ExpressionEvaluator::evaluateSlotsEachMinus(std::span<const Number *const> slots, std::ptrdiff_t sequenceSlot,
                                                 std::span<const double> sequence,
                                                 std::span<const double> subtrahend, std::span<double> out) const
{
    if (slots.size() != m_program->names.size())
        throwError("wrong number of bound values");
    // Each element gets one output value, so the subtrahend and output spans must be exactly as
    // long as the sequence.
    if (subtrahend.size() != sequence.size() || out.size() != sequence.size())
        throwError("wrong number of values to subtract");
    detail::evaluateEachMinus(*m_program, slots, sequenceSlot, sequence, subtrahend, out);
}

// ---------------------------------------------------------------- ModelFunction

ModelFunction::ModelFunction(std::vector<std::string> parameter_names, std::string text)
    : m_names(std::move(parameter_names)), m_text(std::move(text)), m_evaluator(m_text)
{
    // bind takes m_names.size() - 1 as the parameter count, which needs at least the independent
    // variable here.
    if (m_names.empty())
        throwError("a model needs at least one name");
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        // Each name is compared with the names before it; for {x, a, a} the search at i = 2 finds
        // the earlier a and throws.
        if (std::find(m_names.begin(), m_names.begin() + static_cast<std::ptrdiff_t>(i), m_names[i]) !=
            m_names.begin() + static_cast<std::ptrdiff_t>(i))
            throwError("repeated parameter name '" + m_names[i] + "'");
    }
    // Maps each evaluator slot to its position in m_names, or to -1 for a name the text uses that
    // is not a parameter. For names {x, a, b} and the text a*x + c, names() is [a, x, c], so this
    // becomes [1, 0, -1] and c stays unbound.
    for (const std::string &name : m_evaluator.names()) {
        const auto it = std::find(m_names.begin(), m_names.end(), name);
        m_slotToParam.push_back(it == m_names.end() ? -1 : it - m_names.begin());
    }
}

namespace {

void checkParams(std::size_t expected, std::size_t given)
{
    // For expected 2 and given 3, the message reads: the model takes 2 parameter values (3 given).
    if (expected != given)
        throwError("the model takes " + std::to_string(expected) + (expected == 1 ? " parameter value (" : " parameter values (") +
              std::to_string(given) + " given)");
}

} // namespace

std::vector<const Number *> ModelFunction::bind(std::span<const double> params, std::vector<Number> &values,
                                                std::ptrdiff_t &firstSlot) const
{
    checkParams(m_names.size() - 1, params.size());
    // values is sized once, before any address is taken, so the pointers into it stay valid while
    // the caller keeps it. Entries mapped to 0 or -1 stay nullptr. With the map [1, 0, -1] and
    // params {2.5, 4.0}, slot 0 points to 2.5, firstSlot is 1 and slot 2 stays null.
    values.assign(m_slotToParam.size(), Number());
    std::vector<const Number *> slots(m_slotToParam.size(), nullptr);
    firstSlot = -1;
    for (std::size_t i = 0; i < m_slotToParam.size(); ++i) {
        const std::ptrdiff_t p = m_slotToParam[i];
        if (p == 0)
            firstSlot = static_cast<std::ptrdiff_t>(i);
        if (p <= 0)
            continue;
        // Parameters are bound as plain reals, without the IEEE flag.
        values[i] = Number(params[static_cast<std::size_t>(p - 1)]);
        slots[i] = &values[i];
    }
    return slots;
}

Number ModelFunction::evaluate(double x, std::span<const double> params) const
{
    std::vector<Number> values;
    std::ptrdiff_t xSlot = -1;
    std::vector<const Number *> slots = bind(params, values, xSlot);
    // xValue is a local that outlives the evaluateSlots call below. If the text never uses the
    // first name, x is ignored.
    const Number xValue(x);
    if (xSlot >= 0)
        slots[static_cast<std::size_t>(xSlot)] = &xValue;
    return m_evaluator.evaluateSlots(slots);
}

ElementwiseResult ModelFunction::evaluate_each(std::span<const double> xs, std::span<const double> params) const
{
    ElementwiseResult out;
    evaluate_each(xs, params, out);
    return out;
}

void ModelFunction::evaluate_each(std::span<const double> xs, std::span<const double> params,
                                  ElementwiseResult &out) const
{
    std::vector<Number> values;
    std::ptrdiff_t sequenceSlot = -1;
    const std::vector<const Number *> slots = bind(params, values, sequenceSlot);
    // With sequenceSlot -1 (the text never uses xs), the result is one value that stands for every
    // element.
    m_evaluator.evaluateSlotsEach(slots, sequenceSlot, xs, out);
}

void ModelFunction::residuals(std::span<const double> xs, std::span<const double> params, std::span<const double> ys,
                              std::span<double> out) const
{
    // Lengths are checked here, before binding, so the span check in evaluateSlotsEachMinus cannot
    // fail on this path.
    if (ys.size() != xs.size() || out.size() != xs.size())
        throwError("residuals need as many y values and results as x values");
    std::vector<Number> values;
    std::ptrdiff_t sequenceSlot = -1;
    const std::vector<const Number *> slots = bind(params, values, sequenceSlot);
    m_evaluator.evaluateSlotsEachMinus(slots, sequenceSlot, xs, ys, out);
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
