// SPDX-License-Identifier: MIT
// fuzz/HeapFuzz.cpp - a fuzzed sequence of push, emplace, pop, extract, top, meld, copy,
// move, moveTo, swap and clear over a few max- or min-heaps, against one std::multiset per
// heap ordered the same way: top, size and the drained sequence must agree after every
// step, and calls on an empty heap must throw. The first byte also chooses the heap with
// handles, whose steps add update and erase through handles, each checked after every
// step against a list of (handle, value) per heap. Two more bits of it choose the heaps with
// a stable order instead, through the same steps.
#include "FuzzInput.h"

#include <velkpp/dsa/MergeableHeap.hpp>
#include <velkpp/dsa/MutableHeap.hpp>
#include <velkpp/dsa/StableHeap.hpp>

#include <algorithm>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr size_t kHeaps = 4;

// The multiset orders by the heap's comparison: the heap's top is its last element.
template <typename Heap, typename Model>
void checkHeap(const Heap &h, const Model &m, size_t which) {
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
    checkHeap(h, m, which);
}

// A value to push: few distinct ones (ties everywhere) when narrow, else any int.
int fuzzValue(velkfuzz::FuzzInput &in, bool narrow) {
    return narrow ? static_cast<int>(in.between(-4, 4))
                  : static_cast<int>(static_cast<int32_t>(in.bits(4)));
}

// Up to 4000 steps, each an operation byte and two heaps, every heap checked after each;
// then the session's final checks.
template <typename Session>
void runSteps(velkfuzz::FuzzInput &in, Session &session) {
    for (size_t steps = 1; !in.empty() && steps < 4000; ++steps) {
        const uint8_t op = in.byte();
        const size_t a = in.below(kHeaps), b = in.below(kHeaps);
        session.step(op, a, b);
        for (size_t i = 0; i < kHeaps; ++i)
            session.check(i);
    }
    session.finish();
}

// A few heaps and their models, and one named step for each operation the input asks for.
template <typename Compare, template <typename, typename> class HeapOf = velk::MergeableHeap>
class Session {
    typedef HeapOf<int, Compare> Heap;
    typedef std::multiset<int, Compare> Model;

    velkfuzz::FuzzInput &in;
    const bool narrow;
    Heap heaps[kHeaps];
    Model models[kHeaps];

    int value() { return fuzzValue(in, narrow); }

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

    void pop(uint8_t op, size_t a) {
        if (models[a].empty()) {
            FUZZ_CHECK(velkfuzz::throws<std::out_of_range>([&] { heaps[a].pop(); }),
                       "pop() of an empty heap did not throw");
            return;
        }
        if (op & 0x10) {
            const int v = heaps[a].extract();
            FUZZ_CHECK(v == *models[a].rbegin(), "extract() gave another value than top()");
        } else {
            heaps[a].pop();
        }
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
        checkHeap(moved, models[a], a);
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

public:
    void step(uint8_t op, size_t a, size_t b) {
        switch (op % 12) {
        case 0:
        case 1:
        case 2:
            return push(op, a);
        case 3:
        case 4:
            return pop(op, a);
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

    Session(velkfuzz::FuzzInput &_in, bool _narrow) : in(_in), narrow(_narrow) {}

    void check(size_t i) const { checkHeap(heaps[i], models[i], i); }

    void finish() const {
        for (size_t i = 0; i < kHeaps; ++i)
            drain(heaps[i], models[i], i);
    }
};

// The heap with handles: each heap's model is its list of (handle, value).
template <typename Compare, template <typename, typename> class HeapOf = velk::MutableHeap>
class HandleSession {
    typedef HeapOf<int, Compare> Heap;
    typedef typename Heap::Handle Handle;
    typedef std::vector<std::pair<Handle, int>> Model;

    velkfuzz::FuzzInput &in;
    const bool narrow;
    Heap heaps[kHeaps];
    Model models[kHeaps];

    int value() { return fuzzValue(in, narrow); }

    size_t find(size_t a, Handle h) const {
        size_t i = 0;
        while (i < models[a].size() && models[a][i].first != h)
            ++i;
        return i;
    }

    void removeAt(size_t a, size_t i) {
        models[a][i] = models[a].back();
        models[a].pop_back();
    }

public:
    // Every handle reaches its value; the top is a greatest value and its handle is listed.
    void check(size_t a) const {
        const Heap &h = heaps[a];
        const Model &m = models[a];
        const std::string name = "handle heap " + std::to_string(a);
        FUZZ_CHECK(h.size() == m.size(), name + " size " + std::to_string(h.size()) + ", want " +
                                             std::to_string(m.size()));
        const Compare order;
        for (const auto &e : m) {
            FUZZ_CHECK(h.get(e.first) == e.second, name + " a handle lost its value");
            FUZZ_CHECK(m.empty() || !order(h.top(), e.second), name + " top is not greatest");
        }
        if (m.empty()) {
            FUZZ_CHECK(velkfuzz::throws<std::out_of_range>([&] { h.top(); }),
                       name + " top() of an empty heap did not throw");
        } else {
            FUZZ_CHECK(find(a, h.topHandle()) < m.size(), name + " top's handle is unknown");
        }
    }

private:
    // push or emplace, after a reserve when the step's bit 0x40 says so.
    void push(uint8_t op, size_t a) {
        const int v = value();
        if (op & 0x40)
            heaps[a].reserve(heaps[a].size() + 8);
        const Handle h = (op & 0x10) ? heaps[a].emplace(v) : heaps[a].push(v);
        FUZZ_CHECK(find(a, h) == models[a].size(), "a new handle equals a live one");
        models[a].emplace_back(h, v);
    }

    // The copying or the moving form, up or down.
    void update(uint8_t op, size_t a) {
        if (models[a].empty())
            return;
        const size_t i = in.below(models[a].size());
        const int v = value();
        if (op & 0x10)
            heaps[a].update(models[a][i].first, v);
        else
            heaps[a].update(models[a][i].first, int(v));
        models[a][i].second = v;
    }

    void erase(size_t a) {
        if (models[a].empty())
            return;
        const size_t i = in.below(models[a].size());
        heaps[a].erase(models[a][i].first);
        removeAt(a, i);
    }

    void pop(uint8_t op, size_t a) {
        if (models[a].empty()) {
            FUZZ_CHECK(velkfuzz::throws<std::out_of_range>([&] { heaps[a].pop(); }),
                       "pop() of an empty heap did not throw");
            return;
        }
        const size_t i = find(a, heaps[a].topHandle());
        if (op & 0x10)
            FUZZ_CHECK(heaps[a].extract() == models[a][i].second, "extract() gave another value");
        else
            heaps[a].pop();
        removeAt(a, i);
    }

    // b's elements, handles and all, into a.
    void merge(size_t a, size_t b) {
        heaps[a].merge(&heaps[b]);
        if (a != b) {
            models[a].insert(models[a].end(), models[b].begin(), models[b].end());
            models[b].clear();
        }
    }

    // A copy has handles of its own, found through forEach; copies could double forever.
    void copyAssign(size_t a, size_t b) {
        if (models[a].size() + models[b].size() >= 1024)
            return;
        heaps[b] = heaps[a];
        if (a == b)
            return;
        models[b].clear();
        heaps[b].forEach([&](Handle h, const int &v) {
            FUZZ_CHECK(find(a, h) == models[a].size(), "a copy shares a handle with its source");
            models[b].emplace_back(h, v);
        });
    }

    void moveOrSwap(uint8_t op, size_t a, size_t b) {
        if (op & 0x10) {
            heaps[a].swap(heaps[b]);
            models[a].swap(models[b]);
        } else if (a != b) {
            heaps[b] = Heap(std::move(heaps[a]));
            models[b] = std::move(models[a]);
            models[a].clear();
        }
    }

public:
    void step(uint8_t op, size_t a, size_t b) {
        switch (op % 10) {
        case 0:
        case 1:
        case 2:
            return push(op, a);
        case 3:
        case 4:
            return update(op, a);
        case 5:
            return erase(a);
        case 6:
            return pop(op, a);
        case 7:
            return merge(a, b);
        case 8:
            return copyAssign(a, b);
        default:
            if (op & 0x80) {
                heaps[a].clear();
                models[a].clear();
                return;
            }
            return moveOrSwap(op, a, b);
        }
    }

    HandleSession(velkfuzz::FuzzInput &_in, bool _narrow) : in(_in), narrow(_narrow) {}

    // Drained, each heap gives its values in order.
    void finish() {
        const Compare order;
        for (size_t i = 0; i < kHeaps; ++i) {
            std::vector<int> want;
            for (const auto &e : models[i])
                want.push_back(e.second);
            std::sort(want.begin(), want.end(), [&](int x, int y) { return order(y, x); });
            for (int v : want)
                FUZZ_CHECK(heaps[i].extract() == v, "handle heap drains out of order");
            FUZZ_CHECK(heaps[i].empty() == 1, "handle heap drains too long");
        }
    }
};

// The same sessions over the heaps with a stable order.
void runStable(velkfuzz::FuzzInput &in, bool handles, bool greater, bool narrow) {
    if (handles && greater) {
        HandleSession<std::greater<int>, velk::StableMutableHeap> session(in, narrow);
        runSteps(in, session);
    } else if (handles) {
        HandleSession<std::less<int>, velk::StableMutableHeap> session(in, narrow);
        runSteps(in, session);
    } else if (greater) {
        Session<std::greater<int>, velk::StableMergeableHeap> session(in, narrow);
        runSteps(in, session);
    } else {
        Session<std::less<int>, velk::StableMergeableHeap> session(in, narrow);
        runSteps(in, session);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    velkfuzz::FuzzInput in(data, size);
    const uint8_t mode = in.byte();
    const bool narrow = (mode & 1) != 0;         // few distinct values: ties everywhere
    const bool handles = (mode & 0x48) == 0x48;  // two bits no plain-heap seed sets both
    const bool stable = (mode & 0x84) == 0x84;   // two bits no earlier seed sets both
    if (stable)
        runStable(in, handles, (mode & 2) != 0, narrow);
    else if (handles && (mode & 2)) {
        HandleSession<std::greater<int>> session(in, narrow);
        runSteps(in, session);
    } else if (handles) {
        HandleSession<std::less<int>> session(in, narrow);
        runSteps(in, session);
    } else if (mode & 2) {
        Session<std::greater<int>> session(in, narrow);
        runSteps(in, session);
    } else {
        Session<std::less<int>> session(in, narrow);
        runSteps(in, session);
    }
    return 0;
}
