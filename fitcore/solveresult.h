#pragma once
// The answer of solving a fitted curve for x at a given y: one x, several x
// (with the y asked for), or no x inside the data's range.

#include <string>
#include <variant>
#include <vector>

namespace fitcore {

struct SolveRecord
{
    std::vector<double> x; // the x values found, in ascending order
    double y = 0.0;        // the y that was asked for

    bool operator==(const SolveRecord &) const = default;
};

class SolveResult
{
public:
    SolveResult() = default; // no value
    SolveResult(double x) : m_value(x) {}
    SolveResult(SolveRecord record) : m_value(std::move(record)) {}

    bool hasValue() const { return !std::holds_alternative<std::monostate>(m_value); }
    bool isReal() const { return std::holds_alternative<double>(m_value); }
    bool isRecord() const { return std::holds_alternative<SolveRecord>(m_value); }
    // Precondition: isReal() / isRecord(); throws std::bad_variant_access otherwise.
    double real() const { return std::get<double>(m_value); }
    const SolveRecord &record() const { return std::get<SolveRecord>(m_value); }

    // Every x of the result in order: none, the one x, or the record's x.
    std::vector<double> values() const;

    // "None", the number text of the x, or {'x': [..], 'y': y}.
    std::string text() const;

    bool operator==(const SolveResult &) const = default;

private:
    std::variant<std::monostate, double, SolveRecord> m_value;
};

// A sequence of results in square brackets, ", " between them.
std::string sequenceText(const std::vector<SolveResult> &results);

} // namespace fitcore
