// SPDX-License-Identifier: MIT
// K-d tree against nanoflann (leaf size 10): build time, and time per query for the
// nearest and the 10 nearest, over uniform random points in the unit cube.
#include <velkpp/dsa/KD_Tree.hpp>

#include "KdCloud.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr size_t Queries = 10000;

using Tree = velk::KD_Tree<std::vector<double>, double, double>;

using kdbench::Cloud;
using kdbench::Dim;
using kdbench::Flann;
using kdbench::randomCloud;

const Cloud &points(size_t n) {
    static std::map<size_t, Cloud> cache;
    auto it = cache.find(n);
    if (it == cache.end())
        it = cache.emplace(n, randomCloud(n, static_cast<unsigned>(n))).first;
    return it->second;
}

const std::vector<std::vector<double>> &queryPoints() {
    static const std::vector<std::vector<double>> qs = [] {
        const Cloud c = randomCloud(Queries, 7);
        std::vector<std::vector<double>> out;
        for (size_t i = 0; i < Queries; ++i)
            out.emplace_back(c.xyz.begin() + static_cast<long>(i * Dim),
                             c.xyz.begin() + static_cast<long>((i + 1) * Dim));
        return out;
    }();
    return qs;
}

// Point i carries the value i.
void fill(Tree &kd, const Cloud &cloud) {
    kd.clear();
    std::vector<double> v(Dim);
    const size_t n = cloud.kdtree_get_point_count();
    for (size_t i = 0; i < n; ++i) {
        for (size_t c = 0; c < Dim; ++c)
            v[c] = cloud.xyz[i * Dim + c];
        kd.insert(v, static_cast<double>(i));
    }
}

double dist2(const Cloud &cloud, size_t i, const std::vector<double> &q) {
    double s = 0.0;
    for (size_t c = 0; c < Dim; ++c)
        s += velk::squ(cloud.xyz[i * Dim + c] - q[c]);
    return s;
}

// Built trees per size, shared by the query benchmarks.
struct Built {
    Tree kd{Dim};
    std::unique_ptr<Flann> flann;
};

Built &built(size_t n) {
    static std::map<size_t, std::unique_ptr<Built>> cache;
    auto &slot = cache[n];
    if (!slot) {
        slot = std::make_unique<Built>();
        fill(slot->kd, points(n));
        slot->kd.build();
        slot->flann = std::make_unique<Flann>(static_cast<int>(Dim), points(n),
                                              nanoflann::KDTreeSingleIndexAdaptorParams(10));
    }
    return *slot;
}

// Both sides agree on every query: velkpp's k-th value (a point index) lies exactly at
// nanoflann's k-th distance, and it is the smallest index at that rank among ties.
bool agree(size_t n, size_t k, const Tree &kd, const Flann &flann) {
    const Cloud &cloud = points(n);
    std::vector<size_t> idx(k);
    std::vector<double> d2(k);
    for (const std::vector<double> &q : queryPoints()) {
        const size_t got = flann.knnSearch(q.data(), k, idx.data(), d2.data());
        const double v = kd.query(q, static_cast<int>(k));
        const size_t mine = static_cast<size_t>(v);
        if (got != std::min(k, n) || dist2(cloud, mine, q) != d2[got - 1])
            return false;
        if (mine != idx[got - 1])
            for (size_t i = 0; i < n; ++i)
                if (dist2(cloud, i, q) == d2[got - 1] && i < mine)
                    return false;
    }
    return true;
}

bool checked(benchmark::State &state, size_t k) {
    static std::map<std::pair<size_t, size_t>, bool> done;
    const size_t n = static_cast<size_t>(state.range(0));
    auto it = done.find({n, k});
    if (it == done.end()) {
        Built &b = built(n);
        it = done.emplace(std::make_pair(n, k), agree(n, k, b.kd, *b.flann)).first;
    }
    if (!it->second)
        state.SkipWithError("velkpp and nanoflann disagree");
    return it->second;
}

void perQuery(benchmark::State &state) {
    const double count = static_cast<double>(state.iterations()) * static_cast<double>(Queries);
    state.SetItemsProcessed(static_cast<int64_t>(count));
    state.counters["per_query"] =
        benchmark::Counter(count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_KdBuild_velkpp(benchmark::State &state) {
    const size_t n = static_cast<size_t>(state.range(0));
    if (!checked(state, 1))
        return;
    Tree kd(Dim);
    for (auto _ : state) {
        state.PauseTiming();
        fill(kd, points(n));  // the points are the tree's own copy, as the peer's are the cloud
        state.ResumeTiming();
        kd.build();
        benchmark::ClobberMemory();
    }
}

void BM_KdBuild_nanoflann(benchmark::State &state) {
    const size_t n = static_cast<size_t>(state.range(0));
    if (!checked(state, 1))
        return;
    for (auto _ : state) {
        Flann flann(static_cast<int>(Dim), points(n),
                    nanoflann::KDTreeSingleIndexAdaptorParams(10));
        benchmark::DoNotOptimize(&flann);
        benchmark::ClobberMemory();
    }
}

void queryVelkpp(benchmark::State &state, int k) {
    const size_t n = static_cast<size_t>(state.range(0));
    if (!checked(state, static_cast<size_t>(k)))
        return;
    const Tree &kd = built(n).kd;
    const auto &qs = queryPoints();
    for (auto _ : state)
        for (const std::vector<double> &q : qs)
            benchmark::DoNotOptimize(kd.query(q, k));
    perQuery(state);
}

void queryFlann(benchmark::State &state, size_t k) {
    const size_t n = static_cast<size_t>(state.range(0));
    if (!checked(state, k))
        return;
    const Flann &flann = *built(n).flann;
    const auto &qs = queryPoints();
    std::vector<size_t> idx(k);
    std::vector<double> d2(k);
    for (auto _ : state)
        for (const std::vector<double> &q : qs) {
            benchmark::DoNotOptimize(flann.knnSearch(q.data(), k, idx.data(), d2.data()));
            benchmark::DoNotOptimize(d2[k - 1]);
        }
    perQuery(state);
}

void BM_KdQuery1_velkpp(benchmark::State &state) { queryVelkpp(state, 1); }
void BM_KdQuery1_nanoflann(benchmark::State &state) { queryFlann(state, 1); }
void BM_KdQuery10_velkpp(benchmark::State &state) { queryVelkpp(state, 10); }
void BM_KdQuery10_nanoflann(benchmark::State &state) { queryFlann(state, 10); }

}  // namespace

BENCHMARK(BM_KdBuild_velkpp)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KdBuild_nanoflann)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KdQuery1_velkpp)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KdQuery1_nanoflann)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KdQuery10_velkpp)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KdQuery10_nanoflann)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
