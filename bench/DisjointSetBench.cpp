// SPDX-License-Identifier: MIT
// Disjoint set against Boost's disjoint_sets and a plain union by size with path
// halving: built over n elements, n random unions, then n random lookups (n up to 1e7);
// Kruskal's union-find over a presorted graph of 1e6 nodes and 8e6 edges; and the
// concurrent set's mergeAll of 5e7 pairs over 1e7 elements on several threads against
// DisjointSet on one.
#include <velkpp/dsa/ConcurrentDisjointSet.hpp>
#include <velkpp/dsa/DisjointSet.hpp>
#include <velkpp/dsa/RollbackDisjointSet.hpp>

#include "RunBenchmarks.h"

#include <benchmark/benchmark.h>
#include <boost/pending/disjoint_sets.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace {

struct Work {
    std::vector<size_t> a, b, look;
};

const Work &work(size_t n) {
    static std::unordered_map<size_t, Work> cache;
    Work &w = cache[n];
    if (w.a.empty()) {
        std::mt19937_64 rng(n);
        std::uniform_int_distribution<size_t> pick(0, n - 1);
        for (size_t i = 0; i < n; ++i) {
            w.a.push_back(pick(rng));
            w.b.push_back(pick(rng));
            w.look.push_back(pick(rng));
        }
    }
    return w;
}

// The three structures behind one face: unite two elements' groups, find a root.
struct Velk {
    velk::DisjointSet sets;
    explicit Velk(size_t n) : sets(n) {}
    void unite(size_t x, size_t y) { sets.merge(x, y); }
    size_t find(size_t x) const { return sets.root(x); }
};

// The same with sizes and member rings: what those cost a merge.
struct Members {
    velk::MemberDisjointSet sets;
    explicit Members(size_t n) : sets(n) {}
    void unite(size_t x, size_t y) { sets.merge(x, y); }
    size_t find(size_t x) const { return sets.root(x); }
};

struct Boost {
    std::vector<size_t> rank, parent;
    boost::disjoint_sets<size_t *, size_t *> sets;
    explicit Boost(size_t n) : rank(n), parent(n), sets(rank.data(), parent.data()) {
        for (size_t i = 0; i < n; ++i)
            sets.make_set(i);
    }
    void unite(size_t x, size_t y) { sets.union_set(x, y); }
    size_t find(size_t x) { return sets.find_set(x); }
};

// Union by size with path halving, as plainly as it is usually written.
struct Halving {
    std::vector<size_t> parent, size;
    explicit Halving(size_t n) : parent(n), size(n, 1) {
        for (size_t i = 0; i < n; ++i)
            parent[i] = i;
    }
    size_t find(size_t x) {
        while (parent[x] != x) {
            parent[x] = parent[parent[x]];
            x = parent[x];
        }
        return x;
    }
    void unite(size_t x, size_t y) {
        x = find(x);
        y = find(y);
        if (x == y)
            return;
        if (size[x] < size[y])
            std::swap(x, y);
        parent[y] = x;
        size[x] += size[y];
    }
};

// Each group renamed by its smallest element: equal for equal partitions.
template <typename Find>
std::vector<size_t> canonical(size_t n, Find find) {
    std::vector<size_t> first(n, size_t(-1)), out(n);
    for (size_t i = 0; i < n; ++i) {
        size_t &f = first[find(i)];
        if (f == size_t(-1))
            f = i;
        out[i] = f;
    }
    return out;
}

template <typename Find>
void checkOnce(size_t n, Find find) {
    static std::unordered_map<size_t, std::vector<size_t>> want;
    std::vector<size_t> got = canonical(n, find);
    auto it = want.find(n);
    if (it == want.end())
        want.emplace(n, std::move(got));
    else if (it->second != got) {
        std::fprintf(stderr, "disjoint set: partitions differ at n = %zu\n", n);
        std::exit(1);
    }
}

// What a user pays: the structure built over n elements, n unions, n lookups.
template <typename Sets>
void BM_UnionFind(benchmark::State &state) {
    const size_t n = size_t(state.range(0));
    const Work &w = work(n);
    bool checked = false;
    for (auto _ : state) {
        Sets d(n);
        for (size_t i = 0; i < n; ++i)
            d.unite(w.a[i], w.b[i]);
        size_t sum = 0;
        for (size_t x : w.look)
            sum += d.find(x);
        benchmark::DoNotOptimize(sum);
        if (!checked) {
            state.PauseTiming();
            checkOnce(n, [&](size_t x) { return d.find(x); });
            checked = true;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(2 * n));
}

// A backtracking search over 1e6 elements: ten levels deep and back, ten times; at each level
// a mark, 1000 merges and 1000 connectivity queries, and on the way back up each level's
// merges taken back. RollbackDisjointSet rolls back to the mark's version; a plain
// DisjointSet keeps a copy per mark and is assigned it back.
constexpr size_t backtrackN = 1000000, backtrackDepth = 10, backtrackSteps = 1000;

struct Rollback {
    velk::RollbackDisjointSet sets{backtrackN};
    std::vector<size_t> marks;
    void mark() { marks.push_back(sets.getVersion()); }
    void back() {
        sets.rollback(marks.back());
        marks.pop_back();
    }
    void unite(size_t x, size_t y) { sets.merge(x, y); }
    bool same(size_t x, size_t y) const { return sets.root(x) == sets.root(y); }
};

struct Copying {
    velk::DisjointSet sets{backtrackN};
    std::vector<velk::DisjointSet> marks;
    void mark() { marks.push_back(sets); }
    void back() {
        sets = std::move(marks.back());
        marks.pop_back();
    }
    void unite(size_t x, size_t y) { sets.merge(x, y); }
    bool same(size_t x, size_t y) const { return sets.root(x) == sets.root(y); }
};

template <typename Sets>
void BM_Backtrack(benchmark::State &state) {
    const Work &w = work(backtrackN);
    size_t joined = 0;
    for (auto _ : state) {
        Sets d;
        joined = 0;
        size_t next = 0;
        auto pick = [&] { return w.a[next++ % backtrackN]; };
        for (size_t round = 0; round < 10; ++round) {
            for (size_t level = 0; level < backtrackDepth; ++level) {
                d.mark();
                for (size_t i = 0; i < backtrackSteps; ++i) {
                    const size_t x = pick(), y = pick();
                    d.unite(x, y);
                    joined += d.same(pick(), pick());
                }
            }
            for (size_t level = 0; level < backtrackDepth; ++level)
                d.back();
        }
        benchmark::DoNotOptimize(joined);
    }
    static size_t want = 0;
    if (want == 0)
        want = joined;
    else if (want != joined) {
        std::fprintf(stderr, "backtracking: the answers differ\n");
        std::exit(1);
    }
}

// Kruskal's loop over 8e6 random edges of 1e6 nodes, weights 1 to 1000, sorted by weight
// beforehand: only the union-find is timed. Each structure reports whether a merge joined two
// groups (MemberDisjointSet through the group count, which merge lowers by one when it joins);
// the WithSizes rows also read the size of the first node's group after every merge.
constexpr size_t kruskalNodes = 1000000, kruskalEdges = 8000000;

struct Edge {
    size_t weight, u, v;
};

const std::vector<Edge> &kruskalEdgesSorted() {
    static std::vector<Edge> edges;
    if (edges.empty()) {
        std::mt19937_64 rng(2027);
        std::uniform_int_distribution<size_t> node(0, kruskalNodes - 1), weight(1, 1000);
        edges.resize(kruskalEdges);
        for (Edge &e : edges)
            e = {weight(rng), node(rng), node(rng)};
        std::stable_sort(edges.begin(), edges.end(),
                         [](const Edge &a, const Edge &b) { return a.weight < b.weight; });
    }
    return edges;
}

struct KruskalMembers {
    velk::MemberDisjointSet sets{kruskalNodes};
    bool join(size_t u, size_t v) {
        const size_t before = sets.getSetsCount();
        sets.merge(u, v);
        return sets.getSetsCount() != before;
    }
    size_t sizeOf(size_t u) const { return sets.getSetSize(u); }
};

struct KruskalHalving {
    Halving sets{kruskalNodes};
    bool join(size_t u, size_t v) {
        u = sets.find(u);
        v = sets.find(v);
        if (u == v)
            return false;
        if (sets.size[u] < sets.size[v])
            std::swap(u, v);
        sets.parent[v] = u;
        sets.size[u] += sets.size[v];
        return true;
    }
    size_t sizeOf(size_t u) { return sets.size[sets.find(u)]; }
};

template <typename Sets, bool withSizes>
void BM_Kruskal(benchmark::State &state) {
    const std::vector<Edge> &edges = kruskalEdgesSorted();
    size_t total = 0, sizes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Sets d;  // its allocation and setting up are outside the timing
        total = sizes = 0;
        state.ResumeTiming();
        for (const Edge &e : edges) {
            if (d.join(e.u, e.v))
                total += e.weight;
            if (withSizes)
                sizes += d.sizeOf(e.u);
        }
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(sizes);
    }
    static size_t wantTotal = 0, wantSizes = 0;
    if (wantTotal == 0)
        wantTotal = total;
    if (withSizes && wantSizes == 0)
        wantSizes = sizes;
    if (total != wantTotal || (withSizes && sizes != wantSizes)) {
        std::fprintf(stderr, "Kruskal: the forests differ\n");
        std::exit(1);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kruskalEdges));
}

// mergeAll of 5e7 random pairs over 1e7 elements on state.range(0) threads, against
// DisjointSet merging the same pairs on one thread; the partitions are checked equal once.
constexpr size_t mergeAllN = 10000000, mergeAllPairs = 50000000;

const std::vector<std::pair<size_t, size_t>> &mergeAllWork() {
    static std::vector<std::pair<size_t, size_t>> pairs;
    if (pairs.empty()) {
        std::mt19937_64 rng(41);
        std::uniform_int_distribution<size_t> pick(0, mergeAllN - 1);
        pairs.resize(mergeAllPairs);
        for (auto &p : pairs)
            p = {pick(rng), pick(rng)};
    }
    return pairs;
}

void BM_MergeAll_concurrent(benchmark::State &state) {
    const auto &pairs = mergeAllWork();
    const auto threads = unsigned(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        velk::ConcurrentDisjointSet d(mergeAllN);
        state.ResumeTiming();
        d.mergeAll(pairs, threads);
        benchmark::DoNotOptimize(d.getSetsCount());
        state.PauseTiming();
        checkOnce(mergeAllN, [&](size_t x) { return d.root(x); });
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(mergeAllPairs));
}

void BM_MergeAll_serial(benchmark::State &state) {
    const auto &pairs = mergeAllWork();
    for (auto _ : state) {
        state.PauseTiming();
        velk::DisjointSet d(mergeAllN);
        state.ResumeTiming();
        for (const auto &p : pairs)
            d.merge(p.first, p.second);
        benchmark::DoNotOptimize(d.getSetsCount());
        state.PauseTiming();
        checkOnce(mergeAllN, [&](size_t x) { return d.root(x); });
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(mergeAllPairs));
}

// The CPUs this process may run on (taskset's), not the machine's: what the threads get.
unsigned cpusGiven() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return unsigned(CPU_COUNT(&set));
#endif
    return (std::max)(1u, std::thread::hardware_concurrency());
}

// T = min(8, the CPUs given) threads, and 1 and 2 for the shape of the curve.
void registerMergeAll() {
    const unsigned t = (std::min)(8u, cpusGiven());
    auto *b = benchmark::RegisterBenchmark("BM_MergeAll_concurrent", BM_MergeAll_concurrent);
    for (unsigned threads : {1u, 2u, t})
        if (threads <= t && (threads < 3 || threads == t))
            b->Arg(threads);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_MergeAll_serial", BM_MergeAll_serial)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

}  // namespace

BENCHMARK_TEMPLATE(BM_Kruskal, KruskalMembers, false)
    ->Name("BM_Kruskal_velkpp_members")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Kruskal, KruskalHalving, false)
    ->Name("BM_Kruskal_halving")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Kruskal, KruskalMembers, true)
    ->Name("BM_KruskalWithSizes_velkpp_members")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Kruskal, KruskalHalving, true)
    ->Name("BM_KruskalWithSizes_halving")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Backtrack, Rollback)
    ->Name("BM_Backtrack_velkpp")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Backtrack, Copying)
    ->Name("BM_Backtrack_copy_per_mark")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_UnionFind, Members)
    ->Name("BM_UnionFind_velkpp_members")
    ->RangeMultiplier(10)
    ->Range(10000, 10000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_UnionFind, Velk)
    ->Name("BM_UnionFind_velkpp")
    ->RangeMultiplier(10)
    ->Range(10000, 10000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_UnionFind, Boost)
    ->Name("BM_UnionFind_boost_dsets")
    ->RangeMultiplier(10)
    ->Range(10000, 10000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_UnionFind, Halving)
    ->Name("BM_UnionFind_halving")
    ->RangeMultiplier(10)
    ->Range(10000, 10000000)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    registerMergeAll();
    return runBenchmarks(argc, argv);
}
