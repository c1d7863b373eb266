// SPDX-License-Identifier: MIT
// What the benchmark programs share: registration over the usual sizes, cached random
// input, and the end of every program's main once its benchmarks are registered (Google
// Benchmark's own main, as a function: BENCHMARK_MAIN cannot follow registration code).
#ifndef VELKPP_BENCH_RUNBENCHMARKS_H
#define VELKPP_BENCH_RUNBENCHMARKS_H

#include <benchmark/benchmark.h>

#include <cstddef>
#include <initializer_list>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Registers each workload's function as BM_<workload>_<impl>/<n> for n = 1e4, 1e5 and 1e6.
inline void registerSizes(
    const char *impl,
    std::initializer_list<std::pair<const char *, void (*)(benchmark::State &)>> workloads) {
    for (const auto &w : workloads)
        benchmark::RegisterBenchmark((std::string("BM_") + w.first + "_" + impl).c_str(), w.second)
            ->RangeMultiplier(10)
            ->Range(10000, 1000000);
}

// n random doubles in [-1e6, 1e6), the same for every caller that asks for n.
inline const std::vector<double> &randomDoubles(size_t n) {
    static std::unordered_map<size_t, std::vector<double>> cache;
    std::vector<double> &v = cache[n];
    if (v.empty()) {
        std::mt19937_64 rng(n);
        std::uniform_real_distribution<double> u(-1e6, 1e6);
        for (size_t i = 0; i < n; ++i)
            v.push_back(u(rng));
    }
    return v;
}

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
