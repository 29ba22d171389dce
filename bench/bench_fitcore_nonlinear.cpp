// Non-linear fits and element-wise model evaluation on the data that
// bench/peer_nonlinear.py builds the same way, so that bench/compare_nonlinear.py
// can put the engine beside scipy.optimize.leastsq and numpy in one run.
//
// Data, for n points, i = 0 … n-1, noise(i) = ((i·2654435761) mod 1000)/1000 − 0.5:
//   exponential: x = 2·i/(n−1), y = 1 + 2·e^(0.5·x) + 0.01·noise(i), model a + b·e^(c·x)
//   sine:        x = 3·i/(n−1), y = 2·sin(x²) − 0.5·x + 1 + 0.01·noise(i), model a·sin(x²) + b·x + c
// Fits start from (1, 1, 1); evaluations use (a, b, c) = (1.5, −0.75, 0.3).
//
//   bench_fitcore_nonlinear [--threads=N] [Google Benchmark options]
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fitcore/evaluator.h"
#include "fitcore/nonlinearfit.h"
#include "fitcore/workers.h"

namespace {

enum class Model { Exponential, Sine };

struct Data
{
    std::vector<double> x, y;
};

double noise(std::size_t i)
{
    return static_cast<double>((static_cast<std::uint64_t>(i) * 2654435761u) % 1000u) / 1000.0 - 0.5;
}

Data makeData(Model model, std::size_t n)
{
    Data d;
    d.x.resize(n);
    d.y.resize(n);
    const double span = model == Model::Exponential ? 2.0 : 3.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = span * static_cast<double>(i) / static_cast<double>(n - 1);
        d.x[i] = x;
        d.y[i] = model == Model::Exponential ? 1.0 + 2.0 * std::exp(0.5 * x) + 0.01 * noise(i)
                                             : 2.0 * std::sin(x * x) - 0.5 * x + 1.0 + 0.01 * noise(i);
    }
    return d;
}

fitcore::ModelFunction modelFunction(Model model)
{
    return {{"x", "a", "b", "c"}, model == Model::Exponential ? "a + b * np.exp(c * x)" : "a * np.sin(x**2) + b * x + c"};
}

// One fit from the default start per iteration; the fitted values are
// reported so that the comparison can check that both sides agree.
void BM_NonLinearFit(benchmark::State &state, Model model)
{
    const Data d = makeData(model, static_cast<std::size_t>(state.range(0)));
    fitcore::NonLinearFit fit(d.x, d.y, modelFunction(model));
    std::vector<double> params;
    for (auto _ : state) {
        params = fit.fit();
        benchmark::DoNotOptimize(params.data());
    }
    state.counters["a"] = params.at(0);
    state.counters["b"] = params.at(1);
    state.counters["c"] = params.at(2);
}

void BM_ModelEvaluation(benchmark::State &state, Model model)
{
    const Data d = makeData(model, static_cast<std::size_t>(state.range(0)));
    const fitcore::ModelFunction f = modelFunction(model);
    const std::vector<double> params{1.5, -0.75, 0.3};
    fitcore::ElementwiseResult out;
    for (auto _ : state) {
        f.evaluate_each(d.x, params, out);
        benchmark::DoNotOptimize(out.values.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

} // namespace

BENCHMARK_CAPTURE(BM_NonLinearFit, exponential, Model::Exponential)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NonLinearFit, sine, Model::Sine)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ModelEvaluation, exponential, Model::Exponential)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ModelEvaluation, sine, Model::Sine)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
// --threads=N limits the engine's threads (1: the calling thread alone).
int main(int argc, char **argv)
{
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--threads=", 10) == 0)
            fitcore::workers::setThreadLimit(static_cast<unsigned>(std::stoul(argv[i] + 10)));
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
