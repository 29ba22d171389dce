// The start of a benchmark program that needs a QApplication: Qt offscreen
// unless a platform was chosen, then Google Benchmark's own run.
#pragma once

#include <benchmark/benchmark.h>

#include <QtGlobal>

namespace qtbench {

// Before the QApplication is made.
inline void offscreenUnlessChosen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// After it: `argc`/`argv` as the QApplication left them.
inline int runBenchmarks(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace qtbench
