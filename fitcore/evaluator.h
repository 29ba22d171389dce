#pragma once
// The evaluator of the expression language and the model callable built on it.
//
// A text is tokenised and parsed once, at construction, into a postfix program;
// every evaluation walks that program. Two modes: single values (every name
// bound to one Number) and element-wise (one name bound to a sequence of reals,
// computed block by block). Failures are ExpressionError (fitcore/errors.h).

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fitcore {

// One value of the language: an exact 64-bit integer or an IEEE double. The kind
// shows to the user (3 against 3.0). A real that an "np." function produced, and
// every real computed from one, follows IEEE arithmetic instead of raising: the
// ieee() flag carries that property.
class Number
{
public:
    // The integer 0.
    constexpr Number() = default;
    // An integer (any integral type but bool).
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    constexpr Number(T value) : m_int(static_cast<std::int64_t>(value))
    {
    }
    // A plain real (not IEEE-flagged).
    constexpr Number(double value) : m_real(value), m_isReal(true) {}
    // An integer (avoids overload ambiguity with int literals).
    static constexpr Number integer(std::int64_t value) { return Number(value); }
    // A real, optionally carrying the IEEE-result property.
    static constexpr Number real(double value, bool ieee = false)
    {
        Number n(value);
        n.m_ieee = ieee;
        return n;
    }

    // True for an integer.
    constexpr bool isInteger() const { return !m_isReal; }
    // True for a real.
    constexpr bool isReal() const { return m_isReal; }
    // True for a real that follows IEEE arithmetic (came from an "np." function).
    constexpr bool ieee() const { return m_ieee; }
    // The integer value (0 for a real).
    constexpr std::int64_t intValue() const { return m_isReal ? 0 : m_int; }
    // The real value (0.0 for an integer).
    constexpr double realValue() const { return m_isReal ? m_real : 0.0; }
    // The value as a double, converting an integer.
    constexpr double toDouble() const { return m_isReal ? m_real : static_cast<double>(m_int); }
    // The number text: 3, 3.0, 1e-05, inf, nan.
    std::string text() const;

    // Same kind and same value (NaN never equal, IEEE flag ignored).
    bool operator==(const Number &other) const;

private:
    std::int64_t m_int = 0;
    double m_real = 0.0;
    bool m_isReal = false;
    bool m_ieee = false;
};

// Name -> value; std::less<> allows lookups by string_view.
using Bindings = std::map<std::string, Number, std::less<>>;

// Element-wise result: a sequence with one real per element of the bound
// sequence, or one real standing for every element.
struct ElementwiseResult
{
    bool is_sequence = false;
    std::vector<double> values; // when is_sequence
    double value = 0.0;         // when !is_sequence
    // The value at element i either way.
    double at(std::size_t i) const { return is_sequence ? values[i] : value; }
};

namespace detail {
struct Program;
}

// Holds the parsed form of one text; fixed after construction, safe to share.
class ExpressionEvaluator
{
public:
    // Parses `text`; ExpressionError when it is not an expression of the language.
    explicit ExpressionEvaluator(std::string_view text);
    ~ExpressionEvaluator();
    ExpressionEvaluator(const ExpressionEvaluator &);
    ExpressionEvaluator &operator=(const ExpressionEvaluator &);
    ExpressionEvaluator(ExpressionEvaluator &&) noexcept;
    ExpressionEvaluator &operator=(ExpressionEvaluator &&) noexcept;

    // The text as given.
    const std::string &text() const;
    // The names the text uses as values (not as calls), in order of first use.
    const std::vector<std::string> &names() const;

    // Single-value mode: every used name must be bound; unused bindings are ignored.
    Number evaluate(const Bindings &bindings = {}) const;
    // Element-wise mode: `name` is bound to `sequence`, every other name to one Number.
    ElementwiseResult evaluate_each(const Bindings &bindings, std::string_view name,
                                    std::span<const double> sequence) const;
    // The same, reusing `out`'s storage.
    void evaluate_each(const Bindings &bindings, std::string_view name, std::span<const double> sequence,
                       ElementwiseResult &out) const;

    // Single-value mode with values given per entry of names() (nullptr = unbound).
    Number evaluateSlots(std::span<const Number *const> slots) const;
    // Element-wise mode with values per entry of names(); `sequenceSlot` is the
    // entry bound to the sequence (or -1 when the bound name does not occur).
    void evaluateSlotsEach(std::span<const Number *const> slots, std::ptrdiff_t sequenceSlot,
                           std::span<const double> sequence, ElementwiseResult &out) const;
    // The same, minus `subtrahend` element by element, into `out` (both as long
    // as the sequence); a single-valued result stands for every element.
    void evaluateSlotsEachMinus(std::span<const Number *const> slots, std::ptrdiff_t sequenceSlot,
                                std::span<const double> sequence, std::span<const double> subtrahend,
                                std::span<double> out) const;

private:
    std::shared_ptr<const detail::Program> m_program;
};

// The model callable of the non-linear fit: ordered parameter names (the
// independent variable first) and an expression text parsed once.
class ModelFunction
{
public:
    // ExpressionError when the text is not an expression of the language, or
    // when the names are empty or repeat.
    ModelFunction(std::vector<std::string> parameter_names, std::string text);

    // The names in order, the independent variable first.
    const std::vector<std::string> &parameter_names() const { return m_names; }
    // The model's expression text.
    const std::string &text() const { return m_text; }
    // The parsed form.
    const ExpressionEvaluator &evaluator() const { return m_evaluator; }

    // Binds the first name to x and the others to params in order; single-value mode.
    // ExpressionError when params.size() != parameter_names().size() - 1.
    Number evaluate(double x, std::span<const double> params) const;
    // The same with the first name bound to the sequence xs; element-wise mode.
    ElementwiseResult evaluate_each(std::span<const double> xs, std::span<const double> params) const;
    // The same, reusing `out`'s storage.
    void evaluate_each(std::span<const double> xs, std::span<const double> params, ElementwiseResult &out) const;
    // The residuals of a fit in one element-wise walk: out[i] = the model at
    // xs[i] minus ys[i]. ExpressionError when the three lengths differ.
    void residuals(std::span<const double> xs, std::span<const double> params, std::span<const double> ys,
                   std::span<double> out) const;

private:
    // The values for the evaluator's slots: params bound to their names, the
    // first name left for `x` or for the sequence (returned in `firstSlot`).
    std::vector<const Number *> bind(std::span<const double> params, std::vector<Number> &values,
                                     std::ptrdiff_t &firstSlot) const;

    std::vector<std::string> m_names;
    std::string m_text;
    ExpressionEvaluator m_evaluator;
    std::vector<std::ptrdiff_t> m_slotToParam; // evaluator slot -> index into m_names, -1 unbound
};

// The double nearest to pi, 3.141592653589793.
double pi();
// The double nearest to Euler's number, 2.718281828459045.
double e();

} // namespace fitcore
