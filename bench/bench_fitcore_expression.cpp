// Element-wise model evaluation against a hand-written loop computing the same
// values; the non-linear fit evaluates its model like this up to 100 000 times.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "fitcore/evaluator.h"

namespace {

constexpr std::size_t kPoints = 1'000'000;

const std::vector<double> &points()
{
    // Built once on first use and shared by every benchmark, so its cost stays out of the timed
    // loops; x runs from 0 to 9.99999 in steps of 1e-5.
    static const std::vector<double> xs = [] {
        std::vector<double> v(kPoints);
        for (std::size_t i = 0; i < kPoints; ++i)
            v[i] = 10.0 * static_cast<double>(i) / kPoints;
        return v;
    }();
    return xs;
}

// The values of a, b and c; each ModelFunction's name list puts x first, then a, b and c in this
// order.
const std::vector<double> kParams{1.5, -0.75, 0.3};

void modelLoop(benchmark::State &state, const char *text)
{
    const fitcore::ModelFunction model({"x", "a", "b", "c"}, text);
    fitcore::ElementwiseResult out;
    for (auto _ : state) {
        model.evaluate_each(points(), kParams, out);
        // DoNotOptimize and ClobberMemory keep the compiler from dropping the evaluation's writes.
        benchmark::DoNotOptimize(out.values.data());
        benchmark::ClobberMemory();
    }
    // One item is one evaluated point, 10^6 per iteration, so this rate compares directly with
    // handLoop's.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPoints));
}

void BM_ExponentialModel(benchmark::State &state)
{
    modelLoop(state, "a + b*np.exp(c*x)");
}

// The same values written by hand: `f(x, a, b, c)` inlined into a plain loop.
template <typename F>
void handLoop(benchmark::State &state, F f)
{
    const auto &xs = points();
    std::vector<double> out(kPoints);
    const double a = kParams[0], b = kParams[1], c = kParams[2];
    for (auto _ : state) {
        for (std::size_t i = 0; i < kPoints; ++i)
            out[i] = f(xs[i], a, b, c);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPoints));
}

void BM_ExponentialHand(benchmark::State &state)
{
    handLoop(state, [](double x, double a, double b, double c) { return a + b * std::exp(c * x); });
}

void BM_SineModel(benchmark::State &state)
{
    modelLoop(state, "a*np.sin(x**2) + b*x + c");
}

void BM_SineHand(benchmark::State &state)
{
    handLoop(state, [](double x, double a, double b, double c) { return a * std::sin(x * x) + b * x + c; });
}

// The per-call overhead that dominates small data sets (a fit of ten points).
void BM_ExponentialModelTenPoints(benchmark::State &state)
{
    const fitcore::ModelFunction model({"x", "a", "b", "c"}, "a + b*np.exp(c*x)");
    // No items-processed count is set here, so this run reports time per call only.
    const std::vector<double> xs{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    fitcore::ElementwiseResult out;
    for (auto _ : state) {
        model.evaluate_each(xs, kParams, out);
        benchmark::DoNotOptimize(out.values.data());
    }
}

} // namespace

// The million-point runs report milliseconds; the ten-point run keeps the default unit of
// nanoseconds.
BENCHMARK(BM_ExponentialModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExponentialHand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SineModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SineHand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExponentialModelTenPoints);
BENCHMARK_MAIN();
