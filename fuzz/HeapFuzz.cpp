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

// A few heaps and their models, and one named step for each operation the input asks for.
template <typename Compare>
class Session {
    typedef velk::MergeableHeap<int, Compare> Heap;
    typedef std::multiset<int, Compare> Model;

    velkfuzz::FuzzInput &in;
    const bool narrow;
    Heap heaps[kHeaps];
    Model models[kHeaps];

    int value() {
        return narrow ? static_cast<int>(in.between(-4, 4))
                      : static_cast<int>(static_cast<int32_t>(in.bits(4)));
    }

    // push(const&), push(&&) or emplace, as the step's high bits choose.
    void push(uint8_t op, size_t a) {
        const int v = value();
        switch ((op >> 4) % 3) {
        case 0:
            heaps[a].push(v);
            break;
        case 1:
            heaps[a].push(int(v));
            break;
        default:
            heaps[a].emplace(v);
        }
        models[a].insert(v);
    }

    void pop(size_t a) {
        if (models[a].empty()) {
            FUZZ_CHECK(velkfuzz::throws<std::out_of_range>([&] { heaps[a].pop(); }),
                       "pop() of an empty heap did not throw");
            return;
        }
        heaps[a].pop();
        models[a].erase(std::prev(models[a].end()));
    }

    // b's model joins a's, unless the meld was a no-op (b == a, or no heap given).
    void meldModels(size_t a, size_t b, bool none) {
        if (!none && a != b) {
            models[a].insert(models[b].begin(), models[b].end());
            models[b].clear();
        }
    }

    void merge(uint8_t op, size_t a, size_t b) {
        heaps[a].merge(op & 0x80 ? nullptr : &heaps[b]);
        meldModels(a, b, (op & 0x80) != 0);
    }

    void moveTo(uint8_t op, size_t a, size_t b) {
        heaps[b].moveTo(op & 0x80 ? nullptr : &heaps[a]);
        meldModels(a, b, (op & 0x80) != 0);
    }

    // Copy assignment, self included; copies and melds could double the heaps forever.
    void copyAssign(size_t a, size_t b) {
        size_t total = 0;
        for (const Model &each : models)
            total += each.size();
        if (total < 2048) {
            heaps[b] = heaps[a];
            models[b] = models[a];
        }
    }

    // Move assignment leaves the source empty; a self-move is not asked for.
    void moveAssign(size_t a, size_t b) {
        if (a == b)
            return;
        heaps[b] = std::move(heaps[a]);
        models[b] = std::move(models[a]);
        models[a].clear();
    }

    // Move construction, then back by move assignment.
    void moveConstruct(size_t a) {
        Heap moved(std::move(heaps[a]));
        FUZZ_CHECK(heaps[a].empty() == 1, "moved-from heap is not empty");
        check(moved, models[a], a);
        heaps[a] = std::move(moved);
    }

    void swapOrClear(uint8_t op, size_t a, size_t b) {
        if (op & 0x80) {
            heaps[a].swap(heaps[b]);  // a == b included
            models[a].swap(models[b]);
        } else {
            heaps[a].clear();
            models[a].clear();
        }
    }

    void step(uint8_t op, size_t a, size_t b) {
        switch (op % 12) {
        case 0:
        case 1:
        case 2:
            return push(op, a);
        case 3:
        case 4:
            return pop(a);
        case 5:
            return merge(op, a, b);
        case 6:
            return moveTo(op, a, b);
        case 7:
            return copyAssign(a, b);
        case 8:
            return moveAssign(a, b);
        case 9:
            return moveConstruct(a);
        case 10:
            return swapOrClear(op, a, b);
        default:
            return drain(heaps[a], models[a], a);
        }
    }

public:
    Session(velkfuzz::FuzzInput &_in, bool _narrow) : in(_in), narrow(_narrow) {}

    void run() {
        for (size_t steps = 1; !in.empty() && steps < 4000; ++steps) {
            const uint8_t op = in.byte();
            const size_t a = in.below(kHeaps), b = in.below(kHeaps);
            step(op, a, b);
            for (size_t i = 0; i < kHeaps; ++i)
                check(heaps[i], models[i], i);
        }
        for (size_t i = 0; i < kHeaps; ++i)
            drain(heaps[i], models[i], i);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    velkfuzz::FuzzInput in(data, size);
    const uint8_t mode = in.byte();
    const bool narrow = (mode & 1) != 0;  // few distinct values: ties everywhere
    if (mode & 2)
        Session<std::greater<int>>(in, narrow).run();
    else
        Session<std::less<int>>(in, narrow).run();
    return 0;
}
