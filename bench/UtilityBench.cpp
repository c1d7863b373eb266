// SPDX-License-Identifier: MIT
// stringReplace against boost::algorithm::replace_all_copy and a plain find loop on texts
// where one left-to-right pass and the restart-from-the-start rule agree, each at three
// text lengths so that the cost per byte shows whether it stays linear; and, for velkpp
// alone, two texts where every replacement forms the next one.
#include <velkpp/utility.hpp>

#include "RunBenchmarks.h"

#include <benchmark/benchmark.h>
#include <boost/algorithm/string/replace.hpp>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// `unit` repeated to n bytes.
std::string repeat(const std::string &unit, size_t n) {
    std::string s;
    s.reserve(n + unit.size());
    while (s.size() < n)
        s += unit;
    s.resize(n);
    return s;
}

// Random letters from `letters`, with `word` put in at random about once in `every` bytes
// (never when `every` is 0).
std::string sprinkled(size_t n, const std::string &letters, const std::string &word,
                      unsigned every) {
    std::mt19937_64 rng(n);
    std::string s;
    s.reserve(n + word.size());
    while (s.size() < n) {
        if (every != 0 && rng() % every == 0)
            s += word;
        else
            s += letters[rng() % letters.size()];
    }
    s.resize(n);
    return s;
}

struct Workload {
    const char *name;
    std::string (*text)(size_t n);
    std::string from, to;
};

// In every text below no replacement can form a new occurrence with the bytes around it,
// so the restart rule gives what one pass gives and every implementation must agree.
const std::string a16(16, 'a'), a64(64, 'a'), a256(256, 'a');
const std::string letters64 = repeat("abcdefghijklmnopqrstuvwxyz", 64);
const std::string letters100 = repeat("abcdefghijklmnopqrstuvwxyz", 100);
const std::string letters1000 = repeat("abcdefghijklmnopqrstuvwxyz", 1000);
const std::string marker32 = "<<" + repeat("0123456789", 28) + ">>";
const std::vector<Workload> workloads = {
    // Long from: runs of one letter, and a 32-byte marker in random text.
    {"LongFromA16", [](size_t n) { return std::string(n, 'a'); }, a16, "b"},
    {"LongFromA64", [](size_t n) { return std::string(n, 'a'); }, a64, "b"},
    {"LongFromA256", [](size_t n) { return std::string(n, 'a'); }, a256, "b"},
    {"LongFromMarker", [](size_t n) { return sprinkled(n, "abcd", marker32, 50); }, marker32, "x"},
    // Long to: 64 and 100 bytes for a dense short pattern, 1000 for a sparse one.
    {"LongTo64", [](size_t n) { return repeat("ab$x", n); }, "$x", letters64},
    {"LongTo100", [](size_t n) { return repeat("ab$x", n); }, "$x", letters100},
    {"LongTo1000", [](size_t n) { return sprinkled(n, "abcd", "$x", 60); }, "$x", letters1000},
    // Empty to: dense and sparse deletions.
    {"EmptyToDense", [](size_t n) { return repeat("ab$x", n); }, "$x", ""},
    {"EmptyToSparse", [](size_t n) { return sprinkled(n, "abcd", "$x", 60); }, "$x", ""},
    // Short patterns: every other byte, one in four, about one in 16, one in 60, none.
    {"DenseShort1", [](size_t n) { return sprinkled(n, "ab", "", 0); }, "a", "c"},
    {"DenseShort3", [](size_t n) { return repeat("abcd", n); }, "abc", "xyz"},
    {"DenseShort2", [](size_t n) { return sprinkled(n, "abcd", "", 0); }, "ab", "cd"},
    {"SparseShort", [](size_t n) { return sprinkled(n, "abcd", "abc", 20); }, "abc", "xyz"},
    {"Absent", [](size_t n) { return sprinkled(n, "abcd", "", 0); }, "abcde", "x"},
    // Near misses: every position matches all but the last byte of from.
    {"NearMiss16", [](size_t n) { return repeat(std::string(15, 'a') + "c", n); },
     std::string(15, 'a') + "b", "x"},
    {"NearMiss4", [](size_t n) { return repeat("aaac", n); }, "aaab", "x"},
};

std::string findLoop(const std::string &str, const std::string &from, const std::string &to) {
    std::string out;
    out.reserve(str.size());
    size_t p = 0;
    for (size_t q; (q = str.find(from, p)) != std::string::npos; p = q + from.size()) {
        out.append(str, p, q - p);
        out += to;
    }
    out.append(str, p, std::string::npos);
    return out;
}

using Impl = std::string (*)(const std::string &, const std::string &, const std::string &);
std::string velkpp(const std::string &s, const std::string &f, const std::string &t) {
    return velk::stringReplace(s, f, t);
}
std::string boostReplace(const std::string &s, const std::string &f, const std::string &t) {
    return boost::algorithm::replace_all_copy(s, f, t);
}

void run(benchmark::State &state, const Workload &w, Impl impl) {
    const std::string text = w.text(size_t(state.range(0)));
    std::string got;
    for (auto _ : state) {
        got = impl(text, w.from, w.to);
        benchmark::DoNotOptimize(got.data());
    }
    if (got != findLoop(text, w.from, w.to)) {
        std::fprintf(stderr, "%s: the implementations disagree\n", w.name);
        std::exit(1);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// Cascades, velkpp alone: n/2 'a' then n/2 'b' with 'ab' -> 'b' makes n/2 replacements,
// each forming the next (linear); (ab)^(n/2) with 'ab' -> 'ba' makes n(n+2)/8 swaps.
void BM_Cascade_velkpp(benchmark::State &state) {
    const size_t half = size_t(state.range(0)) / 2;
    const std::string text = std::string(half, 'a') + std::string(half, 'b');
    std::string got;
    for (auto _ : state) {
        got = velk::stringReplace(text, "ab", "b");
        benchmark::DoNotOptimize(got.data());
    }
    if (got != std::string(half, 'b')) {
        std::fprintf(stderr, "stringReplace: wrong cascade result\n");
        std::exit(1);
    }
}

void BM_SwapCascade_velkpp(benchmark::State &state) {
    const size_t half = size_t(state.range(0)) / 2;
    const std::string text = repeat("ab", 2 * half);
    std::string got;
    for (auto _ : state) {
        got = velk::stringReplace(text, "ab", "ba");
        benchmark::DoNotOptimize(got.data());
    }
    if (got != std::string(half, 'b') + std::string(half, 'a')) {
        std::fprintf(stderr, "stringReplace: wrong swap cascade result\n");
        std::exit(1);
    }
    state.counters["replacements"] = double(half * (half + 1) / 2);
}

}  // namespace

BENCHMARK(BM_Cascade_velkpp)->RangeMultiplier(10)->Range(10000, 1000000);
BENCHMARK(BM_SwapCascade_velkpp)
    ->RangeMultiplier(4)
    ->Range(4096, 65536)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    const std::pair<const char *, Impl> impls[] = {
        {"velkpp", velkpp}, {"boost_replace", boostReplace}, {"find_loop", findLoop}};
    for (const Workload &w : workloads)
        for (const auto &impl : impls)
            benchmark::RegisterBenchmark(
                (std::string("BM_") + w.name + "_" + impl.first).c_str(),
                [&w, f = impl.second](benchmark::State &state) { run(state, w, f); })
                ->RangeMultiplier(10)
                ->Range(10000, 1000000);
    return runBenchmarks(argc, argv);
}
