// SPDX-License-Identifier: MIT
// fuzz/HeapFuzz.cpp - a fuzzed sequence of push, emplace, pop, top, meld, copy, move,
// moveTo, swap and clear over a few max- or min-heaps, against one std::multiset per heap
// ordered the same way: top, size and the drained sequence must agree after every step,
// and calls on an empty heap must throw.
#include "FuzzInput.h"

#include <velkpp/dsa/MergeableHeap.hpp>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

constexpr size_t kHeaps = 4;

// The multiset orders by the heap's comparison: the heap's top is its last element.
template <typename Heap, typename Model>
void check(const Heap &h, const Model &m, size_t which) {
    const std::string name = "heap " + std::to_string(which);
    FUZZ_CHECK(h.size() == m.size(),
               name + " size " + std::to_string(h.size()) + ", want " + std::to_string(m.size()));
    FUZZ_CHECK(h.empty() == (m.empty() ? 1u : 0u), name + " empty()");
    if (m.empty()) {
        FUZZ_CHECK(velkfuzz::throws<std::out_of_range>([&] { h.top(); }),
                   name + " top() of an empty heap did not throw");
    } else {
        FUZZ_CHECK(h.top() == *m.rbegin(), name + " top " + std::to_string(h.top()) + ", want " +
                                               std::to_string(*m.rbegin()));
    }
}

// Pops a copy to the end: the whole order, and the copy leaves its source alone.
template <typename Heap, typename Model>
void drain(const Heap &h, const Model &m, size_t which) {
    Heap copy(h);
    for (auto it = m.rbegin(); it != m.rend(); ++it) {
        FUZZ_CHECK(!copy.empty() && copy.top() == *it,
                   "heap " + std::to_string(which) + " drains out of order");
        copy.pop();
    }
    FUZZ_CHECK(copy.empty() == 1, "heap " + std::to_string(which) + " drains too long");
    check(h, m, which);
}

template <typename Compare>
void run(velkfuzz::FuzzInput &in, bool narrow) {
    typedef velk::MergeableHeap<int, Compare> Heap;
    typedef std::multiset<int, Compare> Model;
    Heap heaps[kHeaps];
    Model models[kHeaps];
    size_t steps = 0;

    while (!in.empty() && ++steps < 4000) {
        const uint8_t op = in.byte();
        const size_t a = in.below(kHeaps), b = in.below(kHeaps);
        Heap &h = heaps[a];
        Model &m = models[a];
        switch (op % 12) {
        case 0:
        case 1:
        case 2: {
            const int v = narrow ? static_cast<int>(in.between(-4, 4))
                                 : static_cast<int>(static_cast<int32_t>(in.bits(4)));
            switch ((op >> 4) % 3) {
            case 0:
                h.push(v);
                break;
            case 1:
                h.push(int(v));
                break;
            default:
                h.emplace(v);
            }
            m.insert(v);
            break;
        }
        case 3:
        case 4:
            if (m.empty()) {
                FUZZ_CHECK(velkfuzz::throws<std::out_of_range>([&] { h.pop(); }),
                           "pop() of an empty heap did not throw");
            } else {
                h.pop();
                m.erase(std::prev(m.end()));
            }
            break;
        case 5:  // meld b into a; b == a and nullptr do nothing
            h.merge(op & 0x80 ? nullptr : &heaps[b]);
            if (!(op & 0x80) && a != b) {
                m.insert(models[b].begin(), models[b].end());
                models[b].clear();
            }
            break;
        case 6:
            heaps[b].moveTo(op & 0x80 ? nullptr : &h);
            if (!(op & 0x80) && a != b) {
                m.insert(models[b].begin(), models[b].end());
                models[b].clear();
            }
            break;
        case 7: {  // copy assignment, self included; copies and melds could double forever
            size_t total = 0;
            for (const Model &each : models)
                total += each.size();
            if (total < 2048) {
                heaps[b] = h;
                models[b] = m;
            }
            break;
        }
        case 8:  // move assignment leaves the source empty; self-move is not asked for
            if (a != b) {
                heaps[b] = std::move(h);
                models[b] = std::move(m);
                m.clear();
            }
            break;
        case 9: {  // move construction, then back by move assignment
            Heap moved(std::move(h));
            FUZZ_CHECK(h.empty() == 1, "moved-from heap is not empty");
            check(moved, m, a);
            h = std::move(moved);
            break;
        }
        case 10:
            if (op & 0x80) {
                h.swap(heaps[b]);  // a == b included
                m.swap(models[b]);
            } else {
                h.clear();
                m.clear();
            }
            break;
        case 11:
            drain(h, m, a);
            break;
        }
        for (size_t i = 0; i < kHeaps; ++i)
            check(heaps[i], models[i], i);
    }
    for (size_t i = 0; i < kHeaps; ++i)
        drain(heaps[i], models[i], i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    velkfuzz::FuzzInput in(data, size);
    const uint8_t mode = in.byte();
    const bool narrow = (mode & 1) != 0;  // few distinct values: ties everywhere
    if (mode & 2)
        run<std::greater<int>>(in, narrow);
    else
        run<std::less<int>>(in, narrow);
    return 0;
}
