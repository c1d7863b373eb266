// SPDX-License-Identifier: MIT
// stringReplace against boost::algorithm::replace_all_copy on texts where one
// left-to-right pass and the restart-from-the-start rule agree, and its growth on
// texts where every replacement forms a new occurrence ('aa...abb...b', 'ab' -> 'b').
#include <velkpp/utility.hpp>

#include <benchmark/benchmark.h>
#include <boost/algorithm/string/replace.hpp>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// Random letters a-d with "abc" about one in 60 bytes; "abc" -> "xyz" cannot form a
// new occurrence, so every replacement rule gives the same text.
std::string plainText(size_t n) {
    std::mt19937_64 rng(n);
    std::string s;
    s.reserve(n);
    while (s.size() < n)
        s += rng() % 20 == 0 ? std::string("abc") : std::string(1, char('a' + rng() % 4));
    s.resize(n);
    return s;
}

void BM_ReplacePlain_velkpp(benchmark::State &state) {
    const std::string text = plainText(size_t(state.range(0)));
    std::string got;
    for (auto _ : state) {
        got = velk::stringReplace(text, "abc", "xyz");
        benchmark::DoNotOptimize(got.data());
    }
    if (got != boost::algorithm::replace_all_copy(text, "abc", "xyz")) {
        std::fprintf(stderr, "stringReplace differs from replace_all_copy\n");
        std::exit(1);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_ReplacePlain_boost_replace(benchmark::State &state) {
    const std::string text = plainText(size_t(state.range(0)));
    const std::string from = "abc", to = "xyz";
    std::string got;
    for (auto _ : state) {
        got = boost::algorithm::replace_all_copy(text, from, to);
        benchmark::DoNotOptimize(got.data());
    }
    if (got != velk::stringReplace(text, from, to)) {
        std::fprintf(stderr, "replace_all_copy differs from stringReplace\n");
        std::exit(1);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// n/2 'a' then n/2 'b': n/2 replacements, each forming the next; the result is the b's.
void BM_ReplaceCascade_velkpp(benchmark::State &state) {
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
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_ReplacePlain_velkpp)->RangeMultiplier(10)->Range(10000, 1000000);
BENCHMARK(BM_ReplacePlain_boost_replace)->RangeMultiplier(10)->Range(10000, 1000000);
BENCHMARK(BM_ReplaceCascade_velkpp)->RangeMultiplier(10)->Range(10000, 1000000)->Complexity();

BENCHMARK_MAIN();
