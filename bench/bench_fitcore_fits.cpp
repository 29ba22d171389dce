// Fit timings: a cubic and a quintic over a million points, and
// y = a + b·e^(c·x) over a hundred thousand points from the default start
// (1, 1, 1). bench/peer_polyfit.py times numpy.polyfit on the polynomial data.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "fitcore/linearfit.h"
#include "fitcore/nonlinearfit.h"

namespace {

// Deterministic noise in [-0.5, 0.5).
double noise(std::size_t i)
{
    return static_cast<double>((i * 2654435761u) % 1000u) / 1000.0 - 0.5;
}

void BM_LinearFitCubic(benchmark::State &state)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    std::vector<double> x(n), y(n);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = -5.0 + 10.0 * static_cast<double>(i) / static_cast<double>(n - 1);
        y[i] = ((0.5 * x[i] - 1.0) * x[i] + 2.0) * x[i] - 3.0 + 0.01 * noise(i);
    }
    for (auto _ : state) {
        fitcore::LinearFit fit(x, y, 3);
        benchmark::DoNotOptimize(fit.fit());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_LinearFitCubic)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A quintic on x from 0 to 10 with large noise: the scaled Vandermonde matrix
// is ill-conditioned enough that the fit refines its QR solution, which costs
// a second pass over the data. bench/peer_polyfit.py times numpy.polyfit on
// the same data.
void BM_LinearFitQuinticFromZero(benchmark::State &state)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    std::vector<double> x(n), y(n);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = 10.0 * static_cast<double>(i) / static_cast<double>(n - 1);
        y[i] = ((((x[i] + 1.0) * x[i] + 1.0) * x[i] + 1.0) * x[i] + 1.0) * x[i] + 1.0 + 1000.0 * noise(i);
    }
    for (auto _ : state) {
        fitcore::LinearFit fit(x, y, 5);
        benchmark::DoNotOptimize(fit.fit());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_LinearFitQuinticFromZero)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_NonLinearFitExponential(benchmark::State &state)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    std::vector<double> x(n), y(n);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = 2.0 * static_cast<double>(i) / static_cast<double>(n - 1);
        y[i] = 1.0 + 2.0 * std::exp(0.5 * x[i]) + 0.01 * noise(i);
    }
    const fitcore::ModelFunction model({"x", "a", "b", "c"}, "a + b * np.exp(c * x)");
    for (auto _ : state) {
        fitcore::NonLinearFit fit(x, y, model);
        benchmark::DoNotOptimize(fit.fit());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_NonLinearFitExponential)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
