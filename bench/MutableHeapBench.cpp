// SPDX-License-Identifier: MIT
// Heap with handles against Boost's mutable pairing, Fibonacci and 4-ary heaps and
// std::priority_queue with lazy deletion: Dijkstra from one source with decrease-key on a
// square grid and on a random graph of average degree 8, 1e4 and 1e6 nodes (random
// weights 1 .. 1000; every heap must give the same distances), and mixes of updates and
// erases on 1e4 .. 1e6 random doubles (the same pop order checked).
#include <velkpp/dsa/MutableHeap.hpp>
#include <velkpp/dsa/StableHeap.hpp>

#include "RunBenchmarks.h"

#include <benchmark/benchmark.h>
#include <boost/heap/d_ary_heap.hpp>
#include <boost/heap/fibonacci_heap.hpp>
#include <boost/heap/pairing_heap.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <queue>
#include <random>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// A graph in compressed rows: the edges of node u are first[u] .. first[u + 1].
struct Graph {
    std::vector<uint32_t> first, to, weight;
    uint32_t nodes() const { return uint32_t(first.size() - 1); }
};

Graph fromEdges(uint32_t n, const std::vector<std::pair<uint32_t, uint32_t>> &edges,
                std::mt19937_64 &rng) {
    std::uniform_int_distribution<uint32_t> w(1, 1000);
    Graph g;
    g.first.assign(size_t(n) + 1, 0);
    for (const auto &e : edges) {
        ++g.first[e.first + 1];
        ++g.first[e.second + 1];
    }
    for (size_t i = 0; i < n; ++i)
        g.first[i + 1] += g.first[i];
    g.to.resize(2 * edges.size());
    g.weight.resize(2 * edges.size());
    std::vector<uint32_t> fill(g.first.begin(), g.first.end() - 1);
    for (const auto &e : edges) {
        const uint32_t weight = w(rng);
        g.to[fill[e.first]] = e.second;
        g.weight[fill[e.first]++] = weight;
        g.to[fill[e.second]] = e.first;
        g.weight[fill[e.second]++] = weight;
    }
    return g;
}

// n nodes (a square number) in a square, each joined to its right and lower neighbours.
const Graph &grid(uint32_t n) {
    static std::unordered_map<uint32_t, Graph> cache;
    Graph &g = cache[n];
    if (g.first.empty()) {
        const uint32_t side = uint32_t(std::lround(std::sqrt(double(n))));
        std::vector<std::pair<uint32_t, uint32_t>> edges;
        for (uint32_t y = 0; y < side; ++y)
            for (uint32_t x = 0; x < side; ++x) {
                if (x + 1 < side)
                    edges.emplace_back(y * side + x, y * side + x + 1);
                if (y + 1 < side)
                    edges.emplace_back(y * side + x, (y + 1) * side + x);
            }
        std::mt19937_64 rng(1);
        g = fromEdges(side * side, edges, rng);
    }
    return g;
}

// n nodes and 4n edges between random ends: average degree 8.
const Graph &sparse(uint32_t n) {
    static std::unordered_map<uint32_t, Graph> cache;
    Graph &g = cache[n];
    if (g.first.empty()) {
        std::mt19937_64 rng(2);
        std::uniform_int_distribution<uint32_t> node(0, n - 1);
        std::vector<std::pair<uint32_t, uint32_t>> edges(4 * size_t(n));
        for (auto &e : edges)
            e = {node(rng), node(rng)};
        g = fromEdges(n, edges, rng);
    }
    return g;
}

struct Item {
    uint64_t dist;
    uint32_t node;
};
struct Farther {  // the nearest on top
    bool operator()(const Item &a, const Item &b) const { return a.dist > b.dist; }
};

constexpr uint64_t kUnreached = std::numeric_limits<uint64_t>::max();

using Velk = velk::MutableHeap<Item, Farther>;
using Pairing = boost::heap::pairing_heap<Item, boost::heap::compare<Farther>>;
using Fibonacci = boost::heap::fibonacci_heap<Item, boost::heap::compare<Farther>>;
using DAry = boost::heap::d_ary_heap<Item, boost::heap::arity<4>, boost::heap::mutable_<true>,
                                     boost::heap::compare<Farther>>;
struct LazyPq {};  // std::priority_queue with lazy deletion

// Dijkstra with decrease-key through handles: one handle per node, null until pushed.
template <typename H>
struct HandleOps {
    using Handle = typename H::handle_type;
    static Handle none() { return Handle(); }
    static Handle push(H &h, const Item &it) { return h.push(it); }
    static void decrease(H &h, Handle at, const Item &it) { h.increase(at, it); }
    static Item extract(H &h) {
        const Item it = h.top();
        h.pop();
        return it;
    }
};
template <>
struct HandleOps<Velk> {
    using Handle = Velk::Handle;
    static Handle none() { return Handle(); }
    static Handle push(Velk &h, const Item &it) { return h.push(it); }
    static void decrease(Velk &h, Handle at, const Item &it) { h.update(at, it); }
    static Item extract(Velk &h) { return h.extract(); }
};

template <typename H>
void dijkstra(const Graph &g, std::vector<uint64_t> &dist) {
    using Ops = HandleOps<H>;
    const uint32_t n = g.nodes();
    dist.assign(n, kUnreached);
    std::vector<typename Ops::Handle> at(n, Ops::none());
    H heap;
    dist[0] = 0;
    at[0] = Ops::push(heap, {0, 0});
    while (!heap.empty()) {
        const Item it = Ops::extract(heap);
        for (uint32_t e = g.first[it.node]; e < g.first[it.node + 1]; ++e) {
            const uint32_t v = g.to[e];
            const uint64_t d = it.dist + g.weight[e];
            if (d >= dist[v])
                continue;
            dist[v] = d;
            if (at[v] == Ops::none())
                at[v] = Ops::push(heap, {d, v});
            else
                Ops::decrease(heap, at[v], {d, v});
        }
    }
}

template <>
void dijkstra<LazyPq>(const Graph &g, std::vector<uint64_t> &dist) {
    struct Later {
        bool operator()(const std::pair<uint64_t, uint32_t> &a,
                        const std::pair<uint64_t, uint32_t> &b) const {
            return a.first > b.first;
        }
    };
    const uint32_t n = g.nodes();
    dist.assign(n, kUnreached);
    std::priority_queue<std::pair<uint64_t, uint32_t>, std::vector<std::pair<uint64_t, uint32_t>>,
                        Later>
        queue;
    dist[0] = 0;
    queue.push({0, 0});
    while (!queue.empty()) {
        const auto it = queue.top();
        queue.pop();
        if (it.first > dist[it.second])
            continue;  // a stale entry: the node was reached more cheaply since
        for (uint32_t e = g.first[it.second]; e < g.first[it.second + 1]; ++e) {
            const uint32_t v = g.to[e];
            const uint64_t d = it.first + g.weight[e];
            if (d < dist[v]) {
                dist[v] = d;
                queue.push({d, v});
            }
        }
    }
}

// The distances every heap must give, from the lazy queue, once per graph.
const std::vector<uint64_t> &reference(const Graph &g) {
    static std::unordered_map<const Graph *, std::vector<uint64_t>> cache;
    std::vector<uint64_t> &d = cache[&g];
    if (d.empty())
        dijkstra<LazyPq>(g, d);
    return d;
}

template <typename H>
void dijkstraOn(benchmark::State &state, const Graph &g) {
    std::vector<uint64_t> dist;
    for (auto _ : state) {
        dijkstra<H>(g, dist);
        benchmark::DoNotOptimize(dist.data());
    }
    if (dist != reference(g)) {
        std::fprintf(stderr, "%s: distances differ\n", typeid(H).name());
        std::exit(1);
    }
}

template <typename H>
void BM_DijkstraGrid(benchmark::State &state) {
    dijkstraOn<H>(state, grid(uint32_t(state.range(0))));
}

template <typename H>
void BM_DijkstraSparse(benchmark::State &state) {
    dijkstraOn<H>(state, sparse(uint32_t(state.range(0))));
}

// The mixes: n random doubles pushed, then n steps on random handles, then all popped:
// the pushes and the steps' values are the first and second halves of 2n random doubles.
// Update: a new random value, up or down. Erase: an element erased and a new one pushed
// in its stead.
using VelkMax = velk::MutableHeap<double>;
using StableMax = velk::StableMutableHeap<double>;
using PairingMax = boost::heap::pairing_heap<double>;
using FibonacciMax = boost::heap::fibonacci_heap<double>;
using DAryMax = boost::heap::d_ary_heap<double, boost::heap::arity<4>, boost::heap::mutable_<true>>;

template <typename H>
struct HandleOf {
    using type = typename H::handle_type;
};
template <>
struct HandleOf<VelkMax> {
    using type = VelkMax::Handle;
};
template <>
struct HandleOf<StableMax> {
    using type = StableMax::Handle;
};

const std::vector<size_t> &randomPicks(size_t n) {
    static std::unordered_map<size_t, std::vector<size_t>> cache;
    std::vector<size_t> &v = cache[n];
    if (v.empty()) {
        std::mt19937_64 rng(n + 1);
        for (size_t i = 0; i < n; ++i)
            v.push_back(size_t(rng() % n));
    }
    return v;
}

template <typename H>
void mix(benchmark::State &state, bool erase) {
    const size_t n = size_t(state.range(0));
    const std::vector<double> &values = randomDoubles(2 * n);
    const std::vector<size_t> &picks = randomPicks(n);
    std::vector<double> out(n);
    for (auto _ : state) {
        H h;
        std::vector<typename HandleOf<H>::type> at(n);
        for (size_t i = 0; i < n; ++i)
            at[i] = h.push(values[i]);
        for (size_t i = 0; i < n; ++i) {
            const size_t k = picks[i];
            if (erase) {
                h.erase(at[k]);
                at[k] = h.push(values[n + i]);
            } else {
                h.update(at[k], values[n + i]);
            }
        }
        for (size_t i = 0; !h.empty(); h.pop())
            out[i++] = h.top();
        benchmark::DoNotOptimize(out.data());
    }
    // What must remain: the pushes with each step applied in turn.
    std::vector<double> want(values.begin(), values.begin() + long(n));
    for (size_t i = 0; i < n; ++i)
        want[picks[i]] = values[n + i];
    std::sort(want.begin(), want.end(), std::greater<double>());
    if (want != out) {
        std::fprintf(stderr, "%s: pop order differs\n", typeid(H).name());
        std::exit(1);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}

template <typename H>
void BM_UpdateMix(benchmark::State &state) {
    mix<H>(state, false);
}

template <typename H>
void BM_EraseMix(benchmark::State &state) {
    mix<H>(state, true);
}

// Both graphs at 1e4 nodes (in cache; also the quick run that checks the answers) and 1e6.
template <typename H>
void registerDijkstra(const char *name) {
    benchmark::RegisterBenchmark((std::string("BM_DijkstraGrid_") + name).c_str(),
                                 BM_DijkstraGrid<H>)
        ->Arg(10000)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BM_DijkstraSparse_") + name).c_str(),
                                 BM_DijkstraSparse<H>)
        ->Arg(10000)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond);
}

// A heap of n random doubles, then its top: from the range, or pushed one by one.
template <bool FromRange>
void BM_Build(benchmark::State &state) {
    const std::vector<double> &values = randomDoubles(size_t(state.range(0)));
    for (auto _ : state) {
        if constexpr (FromRange) {
            VelkMax h(values.begin(), values.end());
            benchmark::DoNotOptimize(h.top());
        } else {
            VelkMax h;
            for (const double v : values)
                h.push(v);
            benchmark::DoNotOptimize(h.top());
        }
    }
}

template <typename H>
void registerMixes(const char *name) {
    registerSizes(name, {{"UpdateMix", BM_UpdateMix<H>}, {"EraseMix", BM_EraseMix<H>}});
}

}  // namespace

int main(int argc, char **argv) {
    registerDijkstra<Velk>("velkpp");
    registerDijkstra<Pairing>("boost_pairing");
    registerDijkstra<Fibonacci>("boost_fibonacci");
    registerDijkstra<DAry>("boost_dary4");
    registerDijkstra<LazyPq>("std_pq_lazy");
    registerMixes<VelkMax>("velkpp");
    registerMixes<StableMax>("velkpp_stable");
    registerMixes<PairingMax>("boost_pairing");
    registerMixes<FibonacciMax>("boost_fibonacci");
    registerMixes<DAryMax>("boost_dary4");
    registerSizes("velkpp_range", {{"Build", BM_Build<true>}});
    registerSizes("velkpp_pushes", {{"Build", BM_Build<false>}});
    return runBenchmarks(argc, argv);
}
