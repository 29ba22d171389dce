// libFuzzer harness: the evaluator on raw texts (no check in front), both
// modes, with every name bound.
#include "fitcore/errors.h"
#include "fitcore/evaluator.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    // 523 values: a block of 512 and a tail that fills no vector width.
    static const std::vector<double> xs = [] {
        std::vector<double> v;
        for (int i = 0; i < 523; ++i)
            v.push_back(-2.0 + i * 0.01);
        return v;
    }();
    try {
        const fitcore::ExpressionEvaluator evaluator(text);
        fitcore::Bindings bindings;
        int k = 0;
        for (const auto &name : evaluator.names())
            bindings.insert_or_assign(name, (k++ % 3 == 0) ? fitcore::Number(3) : fitcore::Number(-0.5));
        try {
            (void)evaluator.evaluate(bindings).text();
        } catch (const fitcore::ExpressionError &) {
        }
        fitcore::Bindings partial;
        try {
            (void)evaluator.evaluate(partial);
        } catch (const fitcore::ExpressionError &) {
        }
        if (!evaluator.names().empty()) {
            try {
                const auto r = evaluator.evaluate_each(bindings, evaluator.names().front(), xs);
                if (r.is_sequence && r.values.size() != xs.size())
                    __builtin_trap();
                // An element's value does not depend on its place in the sequence
                // (reductions over the whole sequence aside).
                const bool reduces = text.find("np.min") != text.npos || text.find("np.max") != text.npos;
                for (std::size_t i : {std::size_t{0}, std::size_t{7}, std::size_t{515}, std::size_t{522}}) {
                    if (!r.is_sequence || reduces)
                        break;
                    const auto one =
                        evaluator.evaluate_each(bindings, evaluator.names().front(), std::span(xs).subspan(i, 1));
                    const double a = one.values.at(0), b = r.values[i];
                    if (std::bit_cast<std::uint64_t>(a) != std::bit_cast<std::uint64_t>(b) && !(a != a && b != b))
                        __builtin_trap();
                }
            } catch (const fitcore::ExpressionError &) {
            }
        }
        try {
            (void)evaluator.evaluate_each(partial, "zz", xs);
        } catch (const fitcore::ExpressionError &) {
        }
    } catch (const fitcore::ExpressionError &) {
    }
    return 0;
}
