// SPDX-License-Identifier: MIT
#include <velkpp/dsa/MutableHeap.hpp>

#include "HeapRangeFixture.h"
#include "HeapTieFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using Heap = velk::MutableHeap<int>;
using Handle = Heap::Handle;

// What a heap must hold: every live handle with its value, in no order.
using Model = std::vector<std::pair<Handle, int>>;

size_t find(const Model &m, Handle h) {
    for (size_t i = 0; i < m.size(); ++i)
        if (m[i].first == h)
            return i;
    return m.size();
}

void removeAt(Model &m, size_t i) {
    m[i] = m.back();
    m.pop_back();
}

// Every handle of the model reaches its value, forEach visits exactly the model, and the
// top is a greatest value whose handle is the model's.
void expectHolds(const Heap &h, const Model &m) {
    ASSERT_EQ(h.size(), m.size());
    ASSERT_EQ(h.empty(), m.empty() ? 1u : 0u);
    int best = 0;
    for (const auto &e : m) {
        ASSERT_EQ(h.get(e.first), e.second);
        best = &e == &m.front() ? e.second : std::max(best, e.second);
    }
    size_t visited = 0;
    h.forEach([&](Handle at, const int &v) {
        const size_t i = find(m, at);
        ASSERT_LT(i, m.size()) << "forEach gave a handle the model does not hold";
        ASSERT_EQ(m[i].second, v);
        ++visited;
    });
    ASSERT_EQ(visited, m.size());
    if (m.empty()) {
        ASSERT_THROW(h.top(), std::out_of_range);
        ASSERT_THROW(h.topHandle(), std::out_of_range);
    } else {
        ASSERT_EQ(h.top(), best);
        ASSERT_EQ(h.get(h.topHandle()), best);
        ASSERT_LT(find(m, h.topHandle()), m.size());
    }
}

// The model of a copy, built through forEach: the copy's own handles, its values.
Model modelOf(const Heap &h) {
    Model m;
    h.forEach([&](Handle at, const int &v) { m.emplace_back(at, v); });
    return m;
}

// Long random sequences over a few heaps against their models: every member, few or many
// distinct values, every handle checked after every step.
TEST(MutableHeapTest, MatchesModelWithEveryHandle) {
    std::mt19937_64 rng(2027);
    const size_t heaps = 3;
    for (int values : {4, 1000000}) {
        SCOPED_TRACE(values);
        std::vector<Heap> ours(heaps);
        std::vector<Model> model(heaps);
        auto value = [&] { return int(rng() % unsigned(values)) - values / 2; };
        for (int step = 0; step < 20000; ++step) {
            const size_t a = rng() % heaps, b = rng() % heaps;
            Heap &h = ours[a];
            Model &m = model[a];
            const unsigned op = unsigned(rng() % 100);
            SCOPED_TRACE(step);
            if (op < 30) {
                const int v = value();
                const Handle at = op % 3 == 0   ? h.push(v)
                                  : op % 3 == 1 ? h.push(int(v))
                                                : h.emplace(v);
                ASSERT_EQ(find(m, at), m.size()) << "a new handle equals a live one";
                m.emplace_back(at, v);
            } else if (op < 50 && !m.empty()) {  // update, up or down
                const size_t i = rng() % m.size();
                const int v = value();
                if (op % 2 == 0) {
                    h.update(m[i].first, v);
                } else {
                    const int copy = v;
                    h.update(m[i].first, copy);
                }
                m[i].second = v;
            } else if (op < 60 && !m.empty()) {
                const size_t i = rng() % m.size();
                h.erase(m[i].first);
                removeAt(m, i);
            } else if (op < 72) {  // pop or extract: the top's handle leaves
                if (m.empty()) {
                    ASSERT_THROW(h.pop(), std::out_of_range);
                    ASSERT_THROW((void)h.extract(), std::out_of_range);
                    continue;
                }
                const size_t i = find(m, h.topHandle());
                ASSERT_LT(i, m.size());
                if (op % 2 == 0) {
                    h.pop();
                } else {
                    ASSERT_EQ(h.extract(), m[i].second);
                }
                removeAt(m, i);
            } else if (op < 80) {  // merge: b's handles now refer into a
                h.merge(op % 8 == 0 ? nullptr : &ours[b]);
                if (op % 8 != 0 && a != b) {
                    m.insert(m.end(), model[b].begin(), model[b].end());
                    model[b].clear();
                }
            } else if (op < 84) {  // swap: the handles follow their elements
                h.swap(ours[b]);
                std::swap(m, model[b]);
            } else if (op < 88 && m.size() + model[b].size() < 400) {  // copy: new handles
                ours[b] = h;
                model[b] = modelOf(ours[b]);
                for (const auto &e : model[b]) {
                    if (a != b) {
                        ASSERT_EQ(find(m, e.first), m.size()) << "a copy shares a handle";
                    }
                }
            } else if (op < 92 && a != b) {  // moves: the handles follow
                Heap moved(std::move(h));
                ASSERT_EQ(h.size(), 0u);  // NOLINT(bugprone-use-after-move)
                ours[b] = std::move(moved);
                model[b] = std::move(m);
                m.clear();
            } else if (op < 94) {
                h.clear();
                m.clear();
            }
            for (size_t k = 0; k < heaps; ++k)
                ASSERT_NO_FATAL_FAILURE(expectHolds(ours[k], model[k]));
        }
        // Drained, each heap gives its values from the greatest down.
        for (size_t k = 0; k < heaps; ++k) {
            std::vector<int> want;
            for (const auto &e : model[k])
                want.push_back(e.second);
            std::sort(want.begin(), want.end(), std::greater<int>());
            std::vector<int> got;
            while (!ours[k].empty())
                got.push_back(ours[k].extract());
            EXPECT_EQ(got, want);
        }
    }
}

// A small heap melded into a large one rises element by element; a large one into a small
// one rebuilds the array. Both keep every handle.
TEST(MutableHeapTest, MergeSmallIntoLargeAndLargeIntoSmall) {
    for (const auto &sizes : {std::make_pair(1000, 3), std::make_pair(3, 1000)}) {
        SCOPED_TRACE(sizes.first);
        Heap big, other;
        Model m, mo;
        for (int i = 0; i < sizes.first; ++i)
            m.emplace_back(big.push((i * 7919) % 1000), (i * 7919) % 1000);
        for (int i = 0; i < sizes.second; ++i)
            mo.emplace_back(other.push(2000 - i), 2000 - i);
        big.merge(&other);
        m.insert(m.end(), mo.begin(), mo.end());
        ASSERT_NO_FATAL_FAILURE(expectHolds(big, m));
        ASSERT_NO_FATAL_FAILURE(expectHolds(other, {}));
        big.update(mo.front().first, -5);  // a handle from the other heap, used here
        big.erase(m.front().first);
        other.push(1);  // the emptied heap is usable
        EXPECT_EQ(other.top(), 1);
        EXPECT_EQ(big.size(), size_t(sizes.first + sizes.second - 1));
    }
}

TEST(MutableHeapTest, EmptyHeapAndMessages) {
    Heap h;
    EXPECT_EQ(h.size(), 0u);
    EXPECT_EQ(h.empty(), 1u);
    const struct {
        const char *member;
        std::function<void()> call;
    } calls[] = {
        {"top", [&] { (void)h.top(); }},
        {"topHandle", [&] { (void)h.topHandle(); }},
        {"pop", [&] { h.pop(); }},
        {"extract", [&] { (void)h.extract(); }},
    };
    for (const auto &c : calls) {
        try {
            c.call();
            ADD_FAILURE() << c.member << " did not throw";
        } catch (const std::out_of_range &e) {
            EXPECT_EQ(e.what(),
                      "velk::MutableHeap::" + std::string(c.member) + ": the heap is empty");
        }
    }
    h.push(2);  // usable after the refusals
    EXPECT_EQ(h.top(), 2);
}

TEST(MutableHeapTest, HandlesAreSmallAndCompareByElement) {
    static_assert(sizeof(Handle) == sizeof(void *), "a handle is one pointer");
    static_assert(std::is_trivially_copyable<Handle>::value, "");
    static_assert(std::is_nothrow_move_constructible<Heap>::value, "noexcept move");
    static_assert(std::is_nothrow_move_assignable<Heap>::value, "noexcept move");
    EXPECT_TRUE(Handle() == Handle());
    Heap h;
    const Handle a = h.push(1), b = h.push(1);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a != Handle());
    Handle c = a;
    EXPECT_TRUE(c == a);
    h.update(b, 5);
    EXPECT_TRUE(h.topHandle() == b);
}

// A min-heap of (priority, name) by a comparison of its own.
TEST(MutableHeapTest, MinHeapWithComparison) {
    velk::MutableHeap<double, std::greater<double>> soonest;
    const auto late = soonest.push(9.5), mid = soonest.push(4.0);
    soonest.push(6.0);
    EXPECT_EQ(soonest.top(), 4.0);
    soonest.update(late, 1.0);  // decrease-key: to the top
    EXPECT_TRUE(soonest.topHandle() == late);
    soonest.update(late, 7.0);  // and back down
    EXPECT_EQ(soonest.top(), 4.0);
    soonest.erase(mid);
    EXPECT_EQ(soonest.extract(), 6.0);
    EXPECT_EQ(soonest.extract(), 7.0);
    EXPECT_EQ(soonest.empty(), 1u);
}

// Its direction is state: a copy or a move construction takes a copy along, a move
// assignment and a swap exchange the two; handles follow their elements throughout.
struct Direction {
    bool min = false;
    bool operator()(int a, int b) const { return min ? b < a : a < b; }
};

TEST(MutableHeapTest, StatefulComparisonTravelsWithTheHeap) {
    using Directed = velk::MutableHeap<int, Direction>;
    Directed lo{Direction{true}}, hi{Direction{false}};
    const auto five = lo.push(5);
    lo.push(2);
    hi.push(5);
    hi.push(2);
    EXPECT_EQ(lo.top(), 2);
    EXPECT_EQ(hi.top(), 5);
    Directed copy(lo);
    copy.push(1);
    EXPECT_EQ(copy.top(), 1);
    Directed moved(std::move(lo));
    EXPECT_EQ(moved.get(five), 5);  // the handle followed its element
    lo.push(7);                     // NOLINT(bugprone-use-after-move): empty, still a min-heap
    lo.push(9);
    EXPECT_EQ(lo.top(), 7);
    moved.swap(hi);  // moved orders as a max-heap now, hi as a min-heap
    EXPECT_EQ(hi.get(five), 5);
    hi.update(five, 0);
    EXPECT_EQ(hi.top(), 0);
    EXPECT_EQ(moved.top(), 5);
    moved = std::move(hi);  // exchanged: hi empty, ordering as a max-heap
    EXPECT_EQ(moved.topHandle(), five);
    hi.push(1);  // NOLINT(bugprone-use-after-move)
    hi.push(3);
    EXPECT_EQ(hi.top(), 3);
    Directed &alias = moved;
    moved = std::move(alias);  // self-move keeps everything
    EXPECT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved.get(five), 0);
}

TEST(MutableHeapTest, CopyIsIndependent) {
    Heap a;
    const Handle h1 = a.push(3);
    a.push(8);
    Heap b(a);
    a.update(h1, 10);  // the original changes; the copy does not
    EXPECT_EQ(a.top(), 10);
    EXPECT_EQ(b.top(), 8);
    Model mb = modelOf(b);
    EXPECT_EQ(find(mb, h1), mb.size());
    b.update(mb[0].first, 100);
    EXPECT_EQ(b.top(), 100);
    EXPECT_EQ(a.top(), 10);
    Heap &self = a;
    a = self;
    EXPECT_EQ(a.get(h1), 10);  // self-assignment keeps the handles
}

TEST(MutableHeapTest, ReserveAndClearKeepHandlesWorking) {
    Heap h;
    h.reserve(100);
    std::vector<Handle> at;
    for (int i = 0; i < 100; ++i)
        at.push_back(h.push(i));
    h.clear();
    EXPECT_EQ(h.size(), 0u);
    const Handle again = h.push(4);  // the cells are reused
    h.update(again, 5);
    EXPECT_EQ(h.top(), 5);
}

TEST(MutableHeapTest, MoveOnlyElementsThroughExtract) {
    struct ByPointee {
        bool operator()(const std::unique_ptr<int> &a, const std::unique_ptr<int> &b) const {
            return *a < *b;
        }
    };
    using Owners = velk::MutableHeap<std::unique_ptr<int>, ByPointee>;
    Owners a, b;
    const auto four = a.push(std::make_unique<int>(4));
    a.push(std::make_unique<int>(8));
    b.emplace(new int(6));
    a.merge(&b);
    a.update(four, std::make_unique<int>(9));
    Owners c(std::move(a));
    swap(b, c);
    std::vector<int> out;
    while (!b.empty()) {
        const std::unique_ptr<int> p = b.extract();
        out.push_back(*p);
    }
    EXPECT_EQ(out, (std::vector<int>{9, 8, 6}));
}

// Its copy throws for a negative key: a push or update that fails so changes nothing.
struct Fragile {
    int key;
    explicit Fragile(int k) : key(k) {}
    Fragile(const Fragile &o) : key(o.key) {
        if (o.key < 0)
            throw std::runtime_error("refused");
    }
    Fragile(Fragile &&) noexcept = default;
    Fragile &operator=(const Fragile &) = default;
    Fragile &operator=(Fragile &&) noexcept = default;
    bool operator<(const Fragile &o) const { return key < o.key; }
};

TEST(MutableHeapTest, FailedCopyChangesNothing) {
    // 2 elements, then 16: the failed push finds room, then has to grow the array first.
    for (int count : {2, 16}) {
        SCOPED_TRACE(count);
        velk::MutableHeap<Fragile> h;
        const auto four = h.emplace(4);
        for (int i = 1; i < count; ++i)
            h.emplace(100 + i);
        const Fragile bad(-1);
        EXPECT_THROW(h.push(bad), std::runtime_error);
        EXPECT_THROW(h.update(four, bad), std::runtime_error);
        ASSERT_EQ(h.size(), size_t(count));
        EXPECT_EQ(h.get(four).key, 4);
        for (int i = count - 1; i >= 1; --i)
            EXPECT_EQ(h.extract().key, 100 + i);
        EXPECT_EQ(h.extract().key, 4);
    }
}

TEST(MutableHeapTest, ReserveBeyondMemoryIsRefused) {
    Heap h;
    h.push(7);
    try {
        h.reserve(std::numeric_limits<size_t>::max() / 2);
        ADD_FAILURE() << "reserve did not throw";
    } catch (const std::length_error &e) {
        EXPECT_STREQ(e.what(), "velk::MutableHeap::reserve: more elements than memory holds");
    }
    EXPECT_EQ(h.top(), 7);
}

// A tie on a push and on an update: the heap ends the program rather than corrupt itself.
void tieOn(const char *what) {
    reportTerminate();
    velk::MutableHeap<Touchy> t;
    const auto one = t.push({1});
    t.push({5});
    if (what[0] == 'p')
        t.push({5});
    else
        t.update(one, {5});
}

TEST(MutableHeapTest, ThrowingComparisonTerminates) {
    for (const char *what : {"push", "update"}) {
        SCOPED_TRACE(what);
        EXPECT_DEATH(tieOn(what), "terminated");
    }
}

#ifndef NDEBUG
// Debug builds stop at a handle that refers to nothing in this heap.
TEST(MutableHeapTest, DebugBuildsCatchBadHandles) {
    Heap h, other;
    h.push(1);
    const Handle gone = h.push(2);
    h.pop();
    EXPECT_DEATH((void)h.get(Handle()), "refers to no element");
    EXPECT_DEATH((void)h.get(gone), "refers to no element");
    const Handle foreign = other.push(1);
    EXPECT_DEATH(h.update(foreign, 4), "refers to no element");
    const Handle cleared = h.push(3);  // takes gone's cell: gone now names this element
    h.clear();
    EXPECT_DEATH(h.erase(cleared), "refers to no element");
    EXPECT_DEATH(h.erase(gone), "refers to no element");
}
#endif

#if defined(VELKPP_CHECK_INVARIANTS)
// A comparison that changes its mind leaves the elements out of the order it now gives: the
// check after the next change finds that, names the invariant and stops the program.
TEST(MutableHeapTest, InvariantCheckStopsAtBrokenOrder) {
    bool flipped = false;
    const std::function<bool(int, int)> order = [&flipped](int a, int b) {
        return flipped ? b < a : a < b;
    };
    velk::MutableHeap<int, std::function<bool(int, int)>> h(order);
    for (int i = 0; i < 10; ++i)
        h.push(i);
    flipped = true;
    EXPECT_DEATH(
        h.push(-1),
        "velk::MutableHeap: invariant broken: no entry is greater than its parent\nsize 11");
}
#endif

}  // namespace

namespace {

using TaggedHeap = velk::MutableHeap<Ranked, RankedLess>;

TEST(MutableHeapTest, RangeConstructionHoldsTheRangeEarliestOnTop) {
    static_assert(!std::is_constructible<velk::MutableHeap<int>, int, int>::value,
                  "the range constructors take iterators only");
    for (const std::vector<Ranked> &range : rangeCases()) {
        SCOPED_TRACE(range.size());
        TaggedHeap plain(range.begin(), range.end());
        ASSERT_NO_FATAL_FAILURE(expectBuiltFrom(plain, range));
        // The handles, in range order, reach their elements and keep working.
        std::vector<TaggedHeap::Handle> at;
        TaggedHeap h(range.begin(), range.end(), std::back_inserter(at));
        ASSERT_EQ(at.size(), range.size());
        for (size_t i = 0; i < range.size(); ++i)
            ASSERT_EQ(h.get(at[i]).order, range[i].order);
        if (!range.empty()) {
            h.update(at.back(), {1 << 21, -1});
            EXPECT_EQ(h.topHandle(), at.back());
            h.erase(at.back());
        }
        std::vector<Ranked> rest(range);
        if (!rest.empty())
            rest.pop_back();
        ASSERT_NO_FATAL_FAILURE(expectBuiltFrom(h, rest, true));
    }
    expectInputRangesWork<velk::MutableHeap>();
}

TEST(MutableHeapTest, EraseIfRemovesMatchesAndKeepsHandles) {
    std::mt19937 rng(17);
    Heap h;
    Model m;
    for (int i = 0; i < 500; ++i) {
        const int v = int(rng() % 100);
        m.push_back({h.push(v), v});
    }
    size_t calls = 0;
    const size_t erased = h.eraseIf([&](const int &v) {
        ++calls;
        return v % 3 == 0;
    });
    EXPECT_EQ(calls, 500u);
    const size_t before = m.size();
    m.erase(std::remove_if(m.begin(), m.end(),
                           [](const std::pair<Handle, int> &e) { return e.second % 3 == 0; }),
            m.end());
    EXPECT_EQ(erased, before - m.size());
    ASSERT_NO_FATAL_FAILURE(expectHolds(h, m));
    // A predicate that throws part way changes nothing.
    size_t seen = 0;
    EXPECT_THROW(h.eraseIf([&](const int &) -> bool {
        if (++seen == 100)
            throw std::runtime_error("stop");
        return true;
    }),
                 std::runtime_error);
    ASSERT_NO_FATAL_FAILURE(expectHolds(h, m));
    EXPECT_EQ(h.eraseIf([](const int &) { return true; }), m.size());
    EXPECT_EQ(h.empty(), 1u);
}

TEST(MutableHeapTest, SizesStayAsTheyWere) {
    static_assert(sizeof(velk::MutableHeap<int>) == 6 * sizeof(void *), "");
    static_assert(sizeof(velk::MutableHeap<double>::Handle) == sizeof(void *), "");
}

}  // namespace
