// SPDX-License-Identifier: MIT
// The end of every benchmark program's main, once its benchmarks are registered: Google
// Benchmark's own main, as a function (BENCHMARK_MAIN cannot follow registration code).
#ifndef VELKPP_BENCH_RUNBENCHMARKS_H
#define VELKPP_BENCH_RUNBENCHMARKS_H

#include <benchmark/benchmark.h>

// Runs the registered benchmarks with the command line's flags; 1 for an unknown flag.
inline int runBenchmarks(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#endif  // VELKPP_BENCH_RUNBENCHMARKS_H
