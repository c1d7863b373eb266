// SPDX-License-Identifier: MIT
// Dijkstra from one source with decrease-key, velk::IndexedHeap, velk::MutableHeap and
// velk::RadixHeap (lazy deletion) against Boost's pairing, Fibonacci and 4-ary d_ary_heap
// and a lazy std::priority_queue, on four graphs of 1e4 and 1e6 nodes: a square grid
// (weights 1 .. 100), the 8 nearest neighbours of random points in the unit square
// (Euclidean weights), preferential attachment with 4 edges per new node (weights
// 1 .. 100) and random ends, average degree 8 (weights 1 .. 1000). Each runs with two
// orders: by distance (Dist), and by distance then node id (Tie). Every heap must give
// the lazy queue's distances, checked once per benchmark.
#include <velkpp/dsa/IndexedHeap.hpp>
#include <velkpp/dsa/MutableHeap.hpp>
#include <velkpp/dsa/RadixHeap.hpp>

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
#include <map>
#include <queue>
#include <random>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

// A graph in compressed rows: the edges of node u are first[u] .. first[u + 1].
template <typename W>
struct Graph {
    std::vector<uint32_t> first, to;
    std::vector<W> weight;
    uint32_t nodes() const { return uint32_t(first.size() - 1); }
};

struct Edge {
    uint32_t a, b;
};

// Both directions of every edge, each with the weight weightOf(edge index) gives.
template <typename W, typename F>
Graph<W> fromEdges(uint32_t n, const std::vector<Edge> &edges, F weightOf) {
    Graph<W> g;
    g.first.assign(size_t(n) + 1, 0);
    for (const Edge &e : edges) {
        ++g.first[e.a + 1];
        ++g.first[e.b + 1];
    }
    for (size_t i = 0; i < n; ++i)
        g.first[i + 1] += g.first[i];
    g.to.resize(2 * edges.size());
    g.weight.resize(2 * edges.size());
    std::vector<uint32_t> fill(g.first.begin(), g.first.end() - 1);
    for (size_t i = 0; i < edges.size(); ++i) {
        const Edge &e = edges[i];
        const W w = weightOf(i);
        g.to[fill[e.a]] = e.b;
        g.weight[fill[e.a]++] = w;
        g.to[fill[e.b]] = e.a;
        g.weight[fill[e.b]++] = w;
    }
    return g;
}

template <typename W>
Graph<W> withRandomWeights(uint32_t n, const std::vector<Edge> &edges, uint32_t most,
                           uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<uint32_t> w(1, most);
    std::vector<uint32_t> weights(edges.size());
    for (uint32_t &x : weights)
        x = w(rng);
    return fromEdges<W>(n, edges, [&](size_t i) { return W(weights[i]); });
}

typedef Graph<uint32_t> IntGraph;
typedef Graph<double> RealGraph;

// n nodes (rounded to a square) in a square, each joined to its right and lower neighbours.
IntGraph makeGrid(uint32_t n) {
    const uint32_t side = uint32_t(std::lround(std::sqrt(double(n))));
    std::vector<Edge> edges;
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            if (x + 1 < side)
                edges.push_back({y * side + x, y * side + x + 1});
            if (y + 1 < side)
                edges.push_back({y * side + x, (y + 1) * side + x});
        }
    return withRandomWeights<uint32_t>(side * side, edges, 100, 1);
}

// n random points in the unit square, each joined to its 8 nearest, found through a grid
// of cells holding about two points each, searched ring by ring.
RealGraph makeNearest(uint32_t n) {
    const size_t k = 8;
    std::mt19937_64 rng(2);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<double> x(n), y(n);
    for (uint32_t i = 0; i < n; ++i) {
        x[i] = u(rng);
        y[i] = u(rng);
    }
    const int side = std::max(1, int(std::sqrt(n / 2.0)));
    const double cell = 1.0 / side;
    auto cellOf = [&](double c) { return std::min(side - 1, int(c * side)); };
    std::vector<std::vector<uint32_t>> cells(size_t(side) * size_t(side));
    for (uint32_t i = 0; i < n; ++i)
        cells[size_t(cellOf(y[i])) * size_t(side) + size_t(cellOf(x[i]))].push_back(i);
    std::vector<Edge> edges;
    std::vector<double> weights;
    std::vector<std::pair<double, uint32_t>> best;  // (squared distance, point), nearest first
    for (uint32_t i = 0; i < n; ++i) {
        best.clear();
        const int cx = cellOf(x[i]), cy = cellOf(y[i]);
        for (int r = 0; r < side; ++r) {
            for (int gy = cy - r; gy <= cy + r; ++gy)
                for (int gx = cx - r; gx <= cx + r; ++gx) {
                    if (gx < 0 || gy < 0 || gx >= side || gy >= side ||
                        (std::abs(gx - cx) != r && std::abs(gy - cy) != r))
                        continue;  // outside, or inside the ring: seen already
                    for (const uint32_t j : cells[size_t(gy) * size_t(side) + size_t(gx)]) {
                        if (j == i)
                            continue;
                        const double dx = x[j] - x[i], dy = y[j] - y[i];
                        best.emplace_back(dx * dx + dy * dy, j);
                        std::sort(best.begin(), best.end());
                        if (best.size() > k)
                            best.pop_back();
                    }
                }
            // Every point of the next ring is at least r cells away.
            if (best.size() == k && best.back().first <= (r * cell) * (r * cell))
                break;
        }
        for (const auto &b : best) {
            edges.push_back({i, b.second});
            weights.push_back(std::sqrt(b.first));
        }
    }
    return fromEdges<double>(n, edges, [&](size_t e) { return weights[e]; });
}

// Preferential attachment: a ring of 5 nodes, then each new node joined to 4 nodes drawn
// with chances in proportion to their degree (a random end of an edge so far).
IntGraph makeAttached(uint32_t n) {
    std::mt19937_64 rng(3);
    std::vector<Edge> edges;
    std::vector<uint32_t> ends;
    for (uint32_t i = 0; i < 5; ++i) {
        edges.push_back({i, (i + 1) % 5});
        ends.push_back(i);
        ends.push_back((i + 1) % 5);
    }
    for (uint32_t v = 5; v < n; ++v)
        for (int j = 0; j < 4; ++j) {
            const uint32_t w = ends[rng() % ends.size()];
            edges.push_back({v, w});
            ends.push_back(v);
            ends.push_back(w);
        }
    return withRandomWeights<uint32_t>(n, edges, 100, 4);
}

// n nodes and 4n edges between random ends: average degree 8.
IntGraph makeRandom(uint32_t n) {
    std::mt19937_64 rng(5);
    std::uniform_int_distribution<uint32_t> node(0, n - 1);
    std::vector<Edge> edges(4 * size_t(n));
    for (Edge &e : edges)
        e = {node(rng), node(rng)};
    return withRandomWeights<uint32_t>(n, edges, 1000, 6);
}

// Each graph made once per size.
template <typename G, G (*Make)(uint32_t)>
const G &cached(uint32_t n) {
    static std::map<uint32_t, G> cache;
    auto found = cache.find(n);
    if (found == cache.end())
        found = cache.emplace(n, Make(n)).first;
    return found->second;
}

// Distances: integers for integer weights, doubles for real ones.
template <typename W>
using DistOf = typename std::conditional<std::is_floating_point<W>::value, double, uint64_t>::type;

template <typename D>
struct Item {
    D dist;
    uint32_t node;
};
// The nearest on top; with Tie, the smaller node among equally near ones.
template <typename D, bool Tie>
struct Farther {
    bool operator()(const Item<D> &a, const Item<D> &b) const {
        // Bitwise, not short-circuit: equal distances are common (the grid), and a branch on
        // them mispredicts.
        return (a.dist > b.dist) | (Tie & (a.dist == b.dist) & (a.node > b.node));
    }
};

template <typename D>
constexpr D unreached() {
    return std::numeric_limits<D>::has_infinity ? std::numeric_limits<D>::infinity()
                                                : (std::numeric_limits<D>::max)();
}

// Relaxes the edges out of u, settled at du: for each v that comes nearer through u, dist[v]
// is lowered and reached(v, the new distance) called.
template <typename W, typename F>
void relax(const Graph<W> &g, uint32_t u, DistOf<W> du, std::vector<DistOf<W>> &dist, F reached) {
    for (uint32_t e = g.first[u]; e < g.first[u + 1]; ++e) {
        const uint32_t v = g.to[e];
        const DistOf<W> d = du + g.weight[e];
        if (d < dist[v]) {
            dist[v] = d;
            reached(v, d);
        }
    }
}

// The heaps, each behind one function: dist from node 0.
struct IndexedTag {};
struct MutableTag {};
struct RadixTag {};
struct LazyTag {};
struct PairingTag {};
struct FibonacciTag {};
struct DAryTag {};

template <bool Tie, typename W>
void run(IndexedTag, const Graph<W> &g, std::vector<DistOf<W>> &dist) {
    typedef DistOf<W> D;
    // By distance alone the key is the distance; with ties broken, the node goes along.
    typedef typename std::conditional<Tie, Item<D>, D>::type Key;
    typedef typename std::conditional<Tie, Farther<D, true>, std::greater<D>>::type Order;
    auto keyOf = [](D d, uint32_t v) {
        if constexpr (Tie)
            return Item<D>{d, v};
        else
            return (void)v, d;
    };
    const uint32_t n = g.nodes();
    dist.assign(n, unreached<D>());
    velk::IndexedHeap<Key, Order> heap(n);
    dist[0] = 0;
    heap.push(0, keyOf(0, 0));
    while (!heap.empty()) {
        const uint32_t u = uint32_t(heap.topId());
        heap.pop();
        relax(g, u, dist[u], dist, [&](uint32_t v, D d) { heap.set(v, keyOf(d, v)); });
    }
}

// Through handles: one per node, a default one until pushed.
template <typename H>
struct HandleOps {
    typedef typename H::handle_type Handle;
    template <typename T>
    static void decrease(H &h, Handle at, const T &it) {
        h.increase(at, it);
    }
    template <typename T>
    static T extract(H &h) {
        const T it = h.top();
        h.pop();
        return it;
    }
};
template <typename T, typename C>
struct HandleOps<velk::MutableHeap<T, C>> {
    typedef typename velk::MutableHeap<T, C>::Handle Handle;
    static void decrease(velk::MutableHeap<T, C> &h, Handle at, const T &it) { h.update(at, it); }
    template <typename U>
    static U extract(velk::MutableHeap<T, C> &h) {
        return h.extract();
    }
};

template <typename H, typename W>
void runHandles(const Graph<W> &g, std::vector<DistOf<W>> &dist) {
    typedef DistOf<W> D;
    typedef HandleOps<H> Ops;
    const uint32_t n = g.nodes();
    dist.assign(n, unreached<D>());
    std::vector<typename Ops::Handle> at(n);
    std::vector<char> queued(n, 0);
    H heap;
    dist[0] = 0;
    at[0] = heap.push(Item<D>{0, 0});
    queued[0] = 1;
    while (!heap.empty()) {
        const Item<D> it = Ops::template extract<Item<D>>(heap);
        relax(g, it.node, it.dist, dist, [&](uint32_t v, D d) {
            if (queued[v] == 0) {
                at[v] = heap.push(Item<D>{d, v});
                queued[v] = 1;
            } else {
                Ops::decrease(heap, at[v], Item<D>{d, v});
            }
        });
    }
}

template <bool Tie, typename W>
void run(MutableTag, const Graph<W> &g, std::vector<DistOf<W>> &dist) {
    runHandles<velk::MutableHeap<Item<DistOf<W>>, Farther<DistOf<W>, Tie>>>(g, dist);
}
template <bool Tie, typename W>
void run(PairingTag, const Graph<W> &g, std::vector<DistOf<W>> &dist) {
    runHandles<
        boost::heap::pairing_heap<Item<DistOf<W>>, boost::heap::compare<Farther<DistOf<W>, Tie>>>>(
        g, dist);
}
template <bool Tie, typename W>
void run(FibonacciTag, const Graph<W> &g, std::vector<DistOf<W>> &dist) {
    runHandles<boost::heap::fibonacci_heap<Item<DistOf<W>>,
                                           boost::heap::compare<Farther<DistOf<W>, Tie>>>>(g, dist);
}
template <bool Tie, typename W>
void run(DAryTag, const Graph<W> &g, std::vector<DistOf<W>> &dist) {
    runHandles<
        boost::heap::d_ary_heap<Item<DistOf<W>>, boost::heap::arity<4>, boost::heap::mutable_<true>,
                                boost::heap::compare<Farther<DistOf<W>, Tie>>>>(g, dist);
}

template <bool Tie, typename W>
void run(LazyTag, const Graph<W> &g, std::vector<DistOf<W>> &dist) {
    typedef DistOf<W> D;
    const uint32_t n = g.nodes();
    dist.assign(n, unreached<D>());
    std::priority_queue<Item<D>, std::vector<Item<D>>, Farther<D, Tie>> queue;
    dist[0] = 0;
    queue.push({0, 0});
    while (!queue.empty()) {
        const Item<D> it = queue.top();
        queue.pop();
        if (it.dist > dist[it.node])
            continue;  // a stale entry: the node was reached more cheaply since
        relax(g, it.node, it.dist, dist, [&](uint32_t v, D d) { queue.push({d, v}); });
    }
}

// Lazy deletion, as with the std::priority_queue. With ties broken by node, an integer
// key carries both, distance times the node count plus the node; a real one cannot, so
// the real graph's Tie row has no radix heap.
template <bool Tie, typename W>
void run(RadixTag, const Graph<W> &g, std::vector<DistOf<W>> &dist) {
    typedef DistOf<W> D;
    const uint32_t n = g.nodes();
    auto keyOf = [n](D d, uint32_t v) {
        if constexpr (Tie)
            return d * n + v;
        else
            return (void)v, (void)n, d;
    };
    dist.assign(n, unreached<D>());
    velk::RadixHeap<D, uint32_t> queue;
    dist[0] = 0;
    queue.push(keyOf(0, 0), 0);
    while (!queue.empty()) {
        const std::pair<D, uint32_t> it = queue.extract();
        const uint32_t u = it.second;
        if (keyOf(dist[u], u) < it.first)
            continue;  // stale
        relax(g, u, dist[u], dist, [&](uint32_t v, D d) { queue.push(keyOf(d, v), v); });
    }
}

// The distances every heap must give, from the lazy queue, once per graph.
template <typename W>
const std::vector<DistOf<W>> &reference(const Graph<W> &g) {
    static std::map<const Graph<W> *, std::vector<DistOf<W>>> cache;
    std::vector<DistOf<W>> &d = cache[&g];
    if (d.empty())
        run<false>(LazyTag(), g, d);
    return d;
}

template <typename Tag, bool Tie, typename G, G (*Make)(uint32_t)>
void BM_Dijkstra(benchmark::State &state) {
    const G &g = cached<G, Make>(uint32_t(state.range(0)));
    std::vector<DistOf<typename std::decay<decltype(g.weight[0])>::type>> dist;
    for (auto _ : state) {
        run<Tie>(Tag(), g, dist);
        benchmark::DoNotOptimize(dist.data());
    }
    if (dist != reference(g)) {
        std::fprintf(stderr, "%s: distances differ\n", typeid(Tag).name());
        std::exit(1);
    }
}

template <typename G, G (*Make)(uint32_t), bool Tie, bool Radix = true>
void registerGraph(const char *workload) {
    auto add = [&](const char *impl, void (*f)(benchmark::State &)) {
        benchmark::RegisterBenchmark((std::string("BM_") + workload + "_" + impl).c_str(), f)
            ->Arg(10000)
            ->Arg(1000000)
            ->Unit(benchmark::kMillisecond);
    };
    add("velkpp_indexed", BM_Dijkstra<IndexedTag, Tie, G, Make>);
    add("velkpp_mutable", BM_Dijkstra<MutableTag, Tie, G, Make>);
    if constexpr (Radix)
        add("velkpp_radix", BM_Dijkstra<RadixTag, Tie, G, Make>);
    add("boost_pairing", BM_Dijkstra<PairingTag, Tie, G, Make>);
    add("boost_fibonacci", BM_Dijkstra<FibonacciTag, Tie, G, Make>);
    add("boost_dary4", BM_Dijkstra<DAryTag, Tie, G, Make>);
    add("std_pq_lazy", BM_Dijkstra<LazyTag, Tie, G, Make>);
}

}  // namespace

int main(int argc, char **argv) {
    registerGraph<IntGraph, makeGrid, false>("DijkstraGridDist");
    registerGraph<IntGraph, makeGrid, true>("DijkstraGridTie");
    registerGraph<RealGraph, makeNearest, false>("DijkstraNearestDist");
    registerGraph<RealGraph, makeNearest, true, false>("DijkstraNearestTie");
    registerGraph<IntGraph, makeAttached, false>("DijkstraAttachedDist");
    registerGraph<IntGraph, makeAttached, true>("DijkstraAttachedTie");
    registerGraph<IntGraph, makeRandom, false>("DijkstraRandomDist");
    registerGraph<IntGraph, makeRandom, true>("DijkstraRandomTie");
    return runBenchmarks(argc, argv);
}
