// SPDX-License-Identifier: MIT
// Disjoint set against Boost's disjoint_sets and a plain union by size with path
// halving: built over n elements, n random unions, then n random lookups (n up to 1e7).
#include <velkpp/dsa/DisjointSet.hpp>
#include <velkpp/dsa/RollbackDisjointSet.hpp>

#include <benchmark/benchmark.h>
#include <boost/pending/disjoint_sets.hpp>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <unordered_map>
#include <vector>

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

}  // namespace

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

BENCHMARK_MAIN();
