// SPDX-License-Identifier: MIT
// Mergeable heap against Boost's pairing, skew, Fibonacci and 4-ary heaps and
// std::priority_queue (the last two meld by moving element by element), on doubles:
// push random / pop all, push ascending / pop all, push descending / pop all, and 64
// heaps melded into one then drained.
#include <velkpp/dsa/MergeableHeap.hpp>
#include <velkpp/dsa/StableHeap.hpp>

#include "RunBenchmarks.h"

#include <benchmark/benchmark.h>
#include <boost/heap/d_ary_heap.hpp>
#include <boost/heap/fibonacci_heap.hpp>
#include <boost/heap/pairing_heap.hpp>
#include <boost/heap/skew_heap.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <queue>
#include <random>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using Velk = velk::MergeableHeap<double>;
using StableVelk = velk::StableMergeableHeap<double>;
using Pairing = boost::heap::pairing_heap<double>;
using Skew = boost::heap::skew_heap<double>;
using Fibonacci = boost::heap::fibonacci_heap<double>;
using DAry = boost::heap::d_ary_heap<double, boost::heap::arity<4>>;
using StdPq = std::priority_queue<double>;

// Gives the shared cached input the signature that pushPopAll takes as its function pointer.
const std::vector<double> &randomValues(size_t n) { return randomDoubles(n); }

// Fills the cache entry on the first call for each n and returns the same vector afterwards; n = 3
// gives 0, 1, 2. In a max-heap each push is then a new top.
const std::vector<double> &ascendingValues(size_t n) {
    static std::unordered_map<size_t, std::vector<double>> cache;
    std::vector<double> &v = cache[n];
    // Starts at the current size, so a filled entry is left as it is.
    for (size_t i = v.size(); i < n; ++i)
        v.push_back(double(i));
    return v;
}

// Counts down from n to 1, so n = 3 gives 3, 2, 1 and no push after the first displaces the top.
const std::vector<double> &descendingValues(size_t n) {
    static std::unordered_map<size_t, std::vector<double>> cache;
    std::vector<double> &v = cache[n];
    for (size_t i = v.size(); i < n; ++i)
        v.push_back(double(n - i));
    return v;
}

template <typename H>
void meldInto(H &into, H &from) {
    into.merge(from);
}
// velk's merge takes the source heap by pointer, so the generic version would not compile here.
template <>
void meldInto(Velk &into, Velk &from) {
    into.merge(&from);
}
template <>
void meldInto(StableVelk &into, StableVelk &from) {
    into.merge(&from);
}
// std::priority_queue has no meld, so each element is copied across and popped, which leaves from
// empty.
template <>
void meldInto(StdPq &into, StdPq &from) {
    for (; !from.empty(); from.pop())
        into.push(from.top());
}
template <>
void meldInto(DAry &into, DAry &from) {
    boost::heap::heap_merge(into, from);
}

// Empties h into out, largest first. Writes are not bounds-checked, so out must already hold at
// least as many elements as h.
template <typename H>
void drainInto(H &h, std::vector<double> &out) {
    size_t i = 0;
    for (; !h.empty(); h.pop())
        out[i++] = h.top();
}

// Same pop order, bit for bit, as a sorted copy.
void check(const std::vector<double> &in, const std::vector<double> &out, const char *what) {
    std::vector<double> want(in);
    std::sort(want.begin(), want.end(), std::greater<double>());
    // The sizes are compared first so that memcmp never reads past the shorter vector. Comparing
    // bytes also tells 0.0 from -0.0, which == would not.
    if (want.size() != out.size() ||
        std::memcmp(want.data(), out.data(), want.size() * sizeof(double)) != 0) {
        std::fprintf(stderr, "%s: pop order differs\n", what);
        std::exit(1);
    }
}

// Input and out are prepared before the timed loop, while building and destroying the heap is part
// of each iteration. The check runs after the loop, so its sort is not timed, and it sees the last
// iteration's output.
template <typename H>
void pushPopAll(benchmark::State &state, const std::vector<double> &(*values)(size_t)) {
    const size_t n = size_t(state.range(0));
    const std::vector<double> &in = values(n);
    std::vector<double> out(n);
    for (auto _ : state) {
        H h;
        for (size_t i = 0; i < n; ++i)
            h.push(in[i]);
        drainInto(h, out);
        benchmark::DoNotOptimize(out.data());
    }
    check(std::vector<double>(in.begin(), in.begin() + long(n)), out, typeid(H).name());
    // One item is a push together with its pop.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}

template <typename H>
void BM_PushRandomPopAll(benchmark::State &state) {
    pushPopAll<H>(state, randomValues);
}

template <typename H>
void BM_PushAscendingPopAll(benchmark::State &state) {
    pushPopAll<H>(state, ascendingValues);
}

template <typename H>
void BM_PushDescendingPopAll(benchmark::State &state) {
    pushPopAll<H>(state, descendingValues);
}

// Times the pushes, the melds and the drain together. Values are dealt round-robin: with n =
// 10000, heaps 0 to 15 get 157 each and the other 48 get 156.
template <typename H>
void BM_MeldThenDrain(benchmark::State &state) {
    const size_t n = size_t(state.range(0));
    const size_t parts = 64;
    const std::vector<double> &in = randomValues(n);
    std::vector<double> out(n);
    for (auto _ : state) {
        std::vector<H> heaps(parts);
        for (size_t i = 0; i < n; ++i)
            heaps[i % parts].push(in[i]);
        // Heap 0 accumulates everything, so it grows with each meld. Where melding goes element by
        // element, 9843 of 10000 values are moved.
        for (size_t k = 1; k < parts; ++k)
            meldInto(heaps[0], heaps[k]);
        drainInto(heaps[0], out);
        benchmark::DoNotOptimize(out.data());
    }
    check(in, out, typeid(H).name());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}

// Every workload for every heap, as BM_<workload>_<heap>/<n>.
template <typename H>
void registerHeap(const char *name) {
    registerSizes(name, {
                            {"PushRandomPopAll", BM_PushRandomPopAll<H>},
                            {"PushAscendingPopAll", BM_PushAscendingPopAll<H>},
                            {"PushDescendingPopAll", BM_PushDescendingPopAll<H>},
                            {"MeldThenDrain", BM_MeldThenDrain<H>},
                        });
}

}  // namespace

// Registration has to come before runBenchmarks, which runs only what is registered by then: 7
// heaps, 4 workloads and 3 sizes make 84 benchmarks before any command-line filter.
int main(int argc, char **argv) {
    registerHeap<Velk>("velkpp");
    registerHeap<StableVelk>("velkpp_stable");
    registerHeap<Pairing>("boost_pairing");
    registerHeap<Skew>("boost_skew");
    registerHeap<Fibonacci>("boost_fibonacci");
    registerHeap<DAry>("boost_dary4");
    registerHeap<StdPq>("std_pq");
    return runBenchmarks(argc, argv);
}
