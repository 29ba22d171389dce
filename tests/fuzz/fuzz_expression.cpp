// libFuzzer harness: the expression check and rewrite, then the evaluator in
// both modes and the model callable on whatever text the check accepts.
#include "fitcore/errors.h"
#include "fitcore/evaluator.h"
#include "fitcore/expression.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Bit 0 of the first byte tells the check whether x is allowed; the remaining bytes are the
// expression text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const bool haveX = data[0] & 1;
    const std::string_view text(reinterpret_cast<const char *>(data + 1), size - 1);
    fitcore::ParsedExpression parsed;
    // Text the check refuses with InvalidArgument ends the input, so only accepted text reaches
    // the evaluator and the model.
    try {
        parsed = fitcore::parse_expression(text, haveX);
    } catch (const fitcore::InvalidArgument &) {
        return 0;
    }
    // Built once per process; 600 values run past one block of the element-wise mode into a
    // partial one.
    static const std::vector<double> xs = [] {
        std::vector<double> v;
        for (int i = 0; i < 600; ++i) // more than one block of the element-wise mode
            v.push_back(-3.0 + i * 0.01);
        return v;
    }();
    try {
        const fitcore::ExpressionEvaluator evaluator(parsed.function_text);
        // Names get alternating values: the first 2, the second 1.5, the third 2 again.
        fitcore::Bindings bindings;
        int k = 0;
        for (const auto &name : parsed.variables)
            bindings.insert_or_assign(name, (k++ & 1) ? fitcore::Number(1.5) : fitcore::Number(2));
        try {
            (void)evaluator.evaluate(bindings).text();
        } catch (const fitcore::ExpressionError &) {
        }
        try {
            // A sequence result must hold one value per x; a result with is_sequence false is not
            // checked for size.
            const auto r = evaluator.evaluate_each(bindings, "x", xs);
            if (r.is_sequence && r.values.size() != xs.size())
                __builtin_trap();
        } catch (const fitcore::ExpressionError &) {
        }
        // An empty sequence is tried as an edge case; an ExpressionError is accepted, any other
        // failure is a finding.
        try {
            (void)evaluator.evaluate_each(bindings, "x", std::span<const double>());
        } catch (const fitcore::ExpressionError &) {
        }
        // Each other name in turn as the sequence.
        for (std::size_t i = 0; i < parsed.variables.size() && i < 3; ++i) {
            // At most the first three names, each in turn, take a nine-value prefix of xs as the
            // sequence.
            try {
                (void)evaluator.evaluate_each(bindings, parsed.variables[i], std::span<const double>(xs.data(), 9));
            } catch (const fitcore::ExpressionError &) {
            }
        }
    } catch (const fitcore::ExpressionError &) {
    }
    if (!parsed.variables.empty()) {
        try {
            // The model takes one parameter fewer than there are names, e.g. three names give two
            // parameters, each 0.5.
            const fitcore::ModelFunction model(parsed.variables, parsed.function_text);
            std::vector<double> params(parsed.variables.size() - 1, 0.5);
            try {
                (void)model.evaluate(0.25, params);
            } catch (const fitcore::ExpressionError &) {
            }
            // Seven x values are evaluated in one call with the same parameters.
            try {
                (void)model.evaluate_each(std::span<const double>(xs.data(), 7), params);
            } catch (const fitcore::ExpressionError &) {
            }
        } catch (const fitcore::ExpressionError &) {
        }
    }
    return 0;
}
