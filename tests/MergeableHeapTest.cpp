// SPDX-License-Identifier: MIT
#include <velkpp/dsa/MergeableHeap.hpp>

#include "HeapRangeFixture.h"
#include "HeapTieFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using Heap = velk::MergeableHeap<double>;

template <typename H>
std::vector<double> drain(H &h) {
    std::vector<double> out;
    while (!h.empty()) {
        out.push_back(h.top());
        h.pop();
    }
    return out;
}

// Compares by key only: the id shows which of several equal keys comes out, and
// so how ties were kept.
struct Tagged {
    int key;
    int id;
    bool operator<(const Tagged &o) const { return key < o.key; }
};

// The two orders every order test runs under: a max-heap (the default comparison)
// and a min-heap.
struct MaxOrder {
    template <typename T>
    using Cmp = std::less<T>;
};
struct MinOrder {
    template <typename T>
    using Cmp = std::greater<T>;
};

template <typename Order>
struct ByKey {
    bool operator()(const Tagged &a, const Tagged &b) const {
        return typename Order::template Cmp<int>()(a.key, b.key);
    }
};

template <typename Order>
class MergeableHeapOrderTest : public ::testing::Test {
protected:
    using Doubles = velk::MergeableHeap<double, typename Order::template Cmp<double>>;
    using Tags = velk::MergeableHeap<Tagged, ByKey<Order>>;

    // The pop order a heap must give: the greatest by the comparison first.
    static std::vector<double> popOrder(std::vector<double> v) {
        const typename Order::template Cmp<double> cmp;
        std::sort(v.begin(), v.end(), [&](double a, double b) { return cmp(b, a); });
        return v;
    }
    // Of two distinct values, the one the comparison puts on top.
    static double better(double a, double b) {
        return typename Order::template Cmp<double>()(a, b) ? b : a;
    }
};
using Orders = ::testing::Types<MaxOrder, MinOrder>;
struct OrderName {
    template <typename T>
    static std::string GetName(int) {
        return std::is_same<T, MaxOrder>::value ? "Max" : "Min";
    }
};
TYPED_TEST_SUITE(MergeableHeapOrderTest, Orders, OrderName);

TEST(MergeableHeapTest, DriverSequence) {
    Heap hp;
    for (double v : {5.7, 5.3, 5.2, 5.1})
        hp.push(v);
    Heap hp2;
    for (double v : {6.7, 4.3, 2.2, 8.1})
        hp2.push(v);
    hp.pop();
    hp2.pop();
    hp.pop();
    EXPECT_EQ(hp.size(), 2u);
    EXPECT_EQ(hp2.size(), 3u);
    hp.merge(&hp2);
    EXPECT_EQ(hp.size(), 5u);
    EXPECT_EQ(hp2.empty(), 1u);
    EXPECT_EQ(drain(hp), (std::vector<double>{6.7, 5.2, 5.1, 4.3, 2.2}));
}

TEST(MergeableHeapTest, EmptyHeap) {
    Heap h;
    EXPECT_EQ(h.size(), 0u);
    EXPECT_EQ(h.empty(), 1u);
    static_assert(std::is_same<decltype(h.empty()), size_t>::value, "empty() gives size_t");
    EXPECT_THROW(h.top(), std::out_of_range);
    EXPECT_THROW(h.pop(), std::out_of_range);
    h.push(1.0);
    EXPECT_EQ(h.empty(), 0u);
    h.pop();
    EXPECT_EQ(h.size(), 0u);
    EXPECT_THROW(h.pop(), std::out_of_range);
    h.push(2.0);  // usable after the failed pop
    EXPECT_EQ(h.top(), 2.0);
    h.pop();
    for (const char *member : {"top", "pop", "extract"}) {
        try {
            if (member[0] == 't')
                (void)h.top();
            else if (member[0] == 'p')
                h.pop();
            else
                (void)h.extract();
            ADD_FAILURE() << member << " did not throw";
        } catch (const std::out_of_range &e) {
            EXPECT_EQ(e.what(),
                      "velk::MergeableHeap::" + std::string(member) + ": the heap is empty");
        }
    }
}

TYPED_TEST(MergeableHeapOrderTest, PushKeepsAnEqualTopOnTop) {
    typename TestFixture::Doubles a, b;
    a.push(0.0);
    a.push(-0.0);
    EXPECT_FALSE(std::signbit(a.top()));
    b.push(-0.0);
    b.push(0.0);
    EXPECT_TRUE(std::signbit(b.top()));
    b.pop();
    EXPECT_FALSE(std::signbit(b.top()));

    typename TestFixture::Tags t;
    for (int id = 0; id < 8; ++id) {
        t.push({3, id});
        ASSERT_EQ(t.top().id, 0);
    }
}

TYPED_TEST(MergeableHeapOrderTest, NaNNeverDisplacesARoot) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double top = TestFixture::better(1.0, 0.5);
    typename TestFixture::Doubles c;
    c.push(top);
    c.push(nan);  // goes below the root
    c.push(top == 1.0 ? 0.5 : 1.0);
    EXPECT_EQ(c.top(), top);

    typename TestFixture::Doubles d;
    d.push(nan);  // a NaN root stays on top until popped
    for (double v : {3.0, -1.0, 7.0})
        d.push(v);
    EXPECT_TRUE(std::isnan(d.top()));
    d.pop();
    EXPECT_EQ(drain(d), TestFixture::popOrder({3.0, -1.0, 7.0}));
}

// On melds the receiving heap's root wins a tie; moveTo gives the win to the heap
// moved into.
TYPED_TEST(MergeableHeapOrderTest, MeldTiesGoToTheReceiver) {
    typename TestFixture::Tags x, y, z, w;
    x.push({5, 1});
    y.push({5, 2});
    x.merge(&y);
    EXPECT_EQ(x.top().id, 1);
    z.push({5, 3});
    z.moveTo(&x);
    EXPECT_EQ(x.top().id, 1);
    EXPECT_EQ(z.size(), 0u);
    w.push({5, 4});
    x.moveTo(&w);
    EXPECT_EQ(w.top().id, 4);
    EXPECT_EQ(w.size(), 4u);
}

TYPED_TEST(MergeableHeapOrderTest, MeldEmptyAndDegenerateTargets) {
    typename TestFixture::Doubles a, e;
    for (double v : {3.0, 1.0, 2.0})
        a.push(v);
    a.merge(&e);  // empty into non-empty
    EXPECT_EQ(a.size(), 3u);
    EXPECT_EQ(e.size(), 0u);
    e.merge(&a);  // non-empty into empty
    EXPECT_EQ(e.size(), 3u);
    EXPECT_EQ(a.size(), 0u);
    e.merge(&e);  // no-ops, heap intact
    e.merge(nullptr);
    e.moveTo(&e);
    e.moveTo(nullptr);
    EXPECT_EQ(drain(e), TestFixture::popOrder({3.0, 2.0, 1.0}));
    a.push(4.0);  // a donor is usable again
    EXPECT_EQ(a.top(), 4.0);
}

TYPED_TEST(MergeableHeapOrderTest, AscendingAndDescendingPushesDrainSorted) {
    for (int k : {1, 2, 3, 4, 1000}) {
        SCOPED_TRACE(k);
        typename TestFixture::Doubles up, down;
        std::vector<double> values;
        for (int i = 1; i <= k; ++i) {
            up.push(i);
            down.push(k + 1 - i);
            values.push_back(i);
        }
        EXPECT_EQ(up.size(), size_t(k));
        const std::vector<double> want = TestFixture::popOrder(values);
        EXPECT_EQ(drain(up), want);
        EXPECT_EQ(drain(down), want);
    }
}

// A copy has the same shape: equal keys come out in the same order, and the copy and
// its source go on independently.
TEST(MergeableHeapTest, CopiesKeepThePopOrder) {
    velk::MergeableHeap<Tagged> a;
    for (int i = 0; i < 50; ++i)
        a.push({i % 7, i});
    velk::MergeableHeap<Tagged> b(a);
    a.pop();
    b.push({100, -1});
    EXPECT_EQ(a.size(), 49u);
    EXPECT_EQ(b.size(), 51u);
    b.pop();
    velk::MergeableHeap<Tagged> c(b);
    velk::MergeableHeap<Tagged> d;
    d.push({1, 1});
    d = c;
    const velk::MergeableHeap<Tagged> &same = d;
    d = same;
    while (!c.empty()) {
        ASSERT_EQ(d.top().id, c.top().id);
        ASSERT_EQ(b.top().id, c.top().id);
        b.pop();
        c.pop();
        d.pop();
    }
    EXPECT_EQ(d.empty(), 1u);
}

TEST(MergeableHeapTest, MovesLeaveTheSourceEmpty) {
    static_assert(std::is_nothrow_move_constructible<Heap>::value, "noexcept move");
    static_assert(std::is_nothrow_move_assignable<Heap>::value, "noexcept move");
    Heap m;
    m.push(1.0);
    m.push(2.0);
    Heap n(std::move(m));
    EXPECT_EQ(m.size(), 0u);  // NOLINT(bugprone-use-after-move): moved-from is empty
    EXPECT_EQ(n.size(), 2u);
    Heap o;
    o.push(9.0);
    o = std::move(n);
    EXPECT_EQ(n.size(), 0u);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(o.top(), 2.0);
    Heap &alias = o;
    o = std::move(alias);
    EXPECT_EQ(o.size(), 2u);
    m.push(5.0);  // a moved-from heap is usable
    EXPECT_EQ(m.top(), 5.0);
}

TEST(MergeableHeapTest, ClearEmptiesAndKeepsUsable) {
    Heap o;
    for (double v : {2.0, 1.0, 4.0})
        o.push(v);
    o.clear();
    EXPECT_EQ(o.size(), 0u);
    o.clear();
    o.push(3.0);
    EXPECT_EQ(o.top(), 3.0);
}

// Its copy throws for a negative key, its construction when asked to: a push that
// fails so must leave the heap as it was.
struct Fragile {
    int key;
    explicit Fragile(int k, bool fail = false) : key(k) {
        if (fail)
            throw std::runtime_error("refused");
    }
    Fragile(const Fragile &o) : key(o.key) {
        if (o.key < 0)
            throw std::runtime_error("refused");
    }
    Fragile &operator=(const Fragile &) = default;
    bool operator<(const Fragile &o) const { return key < o.key; }
};

TEST(MergeableHeapTest, FailedPushChangesNothing) {
    velk::MergeableHeap<Fragile> h;
    for (int k : {4, 9, 1})
        h.emplace(k);
    const Fragile bad(-1);
    EXPECT_THROW(h.push(bad), std::runtime_error);
    EXPECT_THROW(h.push(Fragile(bad)), std::runtime_error);
    EXPECT_THROW(h.emplace(12, true), std::runtime_error);
    ASSERT_EQ(h.size(), 3u);
    std::vector<int> keys;
    for (; !h.empty(); h.pop())
        keys.push_back(h.top().key);
    EXPECT_EQ(keys, (std::vector<int>{9, 4, 1}));
}

// Ties on a push, a meld and the meld inside a pop: each is run in a child process
// that reports how it ended.
void tieOn(const char *what) {
    reportTerminate();
    velk::MergeableHeap<Touchy> t, u;
    t.push({1});
    if (what[0] == 'p') {
        t.push({1});
    } else if (what[0] == 'm') {
        u.push({1});
        t.merge(&u);
    } else {
        t.push({3});
        t.push({1});  // the two 1s are 3's children, never compared
        t.pop();
    }
}

// Melds, moveTo and the meld inside pop cannot fail but for the comparison, which must
// not throw: one that does ends the program instead of corrupting the heap.
TEST(MergeableHeapTest, ThrowingComparisonTerminates) {
    Heap h;
    static_assert(noexcept(h.merge(&h)) &&noexcept(h.moveTo(&h)), "melds cannot fail");
    static_assert(noexcept(h.clear()) &&noexcept(h.size()) &&noexcept(h.empty()), "");
    for (const char *what : {"push", "merge", "top-pop"}) {
        SCOPED_TRACE(what);
        EXPECT_DEATH(tieOn(what), "terminated");
    }
}

TEST(MergeableHeapTest, MoveOnlyElements) {
    struct ByPointee {
        bool operator()(const std::unique_ptr<int> &a, const std::unique_ptr<int> &b) const {
            return *a < *b;
        }
    };
    using Owners = velk::MergeableHeap<std::unique_ptr<int>, ByPointee>;
    Owners a, b;
    for (int v : {4, 8, 1})
        a.push(std::make_unique<int>(v));
    b.emplace(new int(6));
    b.emplace(std::make_unique<int>(2));
    a.merge(&b);
    Owners c(std::move(a));
    swap(b, c);
    std::vector<int> out;
    while (!b.empty()) {
        const std::unique_ptr<int> top = b.extract();  // taken out whole
        out.push_back(*top);
    }
    EXPECT_EQ(out, (std::vector<int>{8, 6, 4, 2, 1}));
    EXPECT_EQ(a.size() + c.size(), 0u);  // NOLINT(bugprone-use-after-move)
}

// Its direction is state: a heap copies its comparison, a move construction leaves
// both heaps ordering as before, a move assignment and a swap exchange them.
struct Direction {
    bool min = false;
    bool operator()(double a, double b) const { return min ? b < a : a < b; }
};
using Directed = velk::MergeableHeap<double, Direction>;

Directed filled(bool min) {
    Directed h{Direction{min}};
    for (double v : {2.0, 7.0, 5.0})
        h.push(v);
    return h;
}

TEST(MergeableHeapTest, StatefulComparisonTravelsWithTheHeap) {
    Directed lo = filled(true), hi = filled(false);
    EXPECT_EQ(lo.top(), 2.0);
    EXPECT_EQ(hi.top(), 7.0);
    Directed copy(lo);
    Directed assigned;
    assigned = lo;
    Directed moved(std::move(copy));
    for (Directed *h : {&copy, &moved, &assigned}) {  // NOLINT(bugprone-use-after-move)
        h->push(0.5);
        h->push(9.0);
        EXPECT_EQ(h->top(), 0.5);
    }
    assigned = std::move(hi);  // exchanged: hi now orders as a min-heap, and is empty
    EXPECT_EQ(assigned.top(), 7.0);
    hi.push(3.0);  // NOLINT(bugprone-use-after-move)
    hi.push(1.0);
    EXPECT_EQ(hi.top(), 1.0);
    lo.swap(hi);
    EXPECT_EQ(drain(lo), (std::vector<double>{1.0, 3.0}));
    lo.push(1.0);
    lo.push(4.0);
    EXPECT_EQ(lo.top(), 1.0);  // still the comparison that came with the swap
    using std::swap;
    swap(lo, assigned);
    EXPECT_EQ(drain(lo), (std::vector<double>{7.0, 5.0, 2.0}));
    EXPECT_EQ(drain(assigned), (std::vector<double>{1.0, 4.0}));
}

TEST(MergeableHeapTest, EmptyComparisonTakesNoSpace) {
    static_assert(sizeof(Heap) == sizeof(void *), "std::less costs nothing");
    static_assert(sizeof(velk::MergeableHeap<int, std::greater<int>>) == sizeof(void *), "");
    static_assert(sizeof(Directed) > sizeof(void *), "a stateful comparison is stored");
    using Pointer = velk::MergeableHeap<int, bool (*)(int, int)>;
    Pointer p([](int a, int b) { return a > b; });
    for (int v : {3, 1, 2})
        p.push(v);
    EXPECT_EQ(p.top(), 1);
    static_assert(noexcept(std::declval<Heap &>().swap(std::declval<Heap &>())), "");
    Heap a, b;
    a.push(1.0);
    velk::swap(a, b);
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(b.top(), 1.0);
}

// The operations spelled out plainly, recursion and all: same meld, same ties.
template <typename Compare>
struct PlainHeap {
    struct Node {
        Tagged value;
        Node *l = nullptr, *r = nullptr;
        size_t w = 1;
    };
    Node *root = nullptr;
    static size_t weight(Node *x) { return x ? x->w : 0; }
    static Node *meld(Node *a, Node *b) {
        if (!a)
            return b;
        if (!b)
            return a;
        if (Compare()(a->value, b->value))
            std::swap(a, b);
        a->r = meld(a->r, b);
        if (weight(a->l) < weight(a->r))
            std::swap(a->l, a->r);
        a->w = weight(a->l) + weight(a->r) + 1;
        return a;
    }
    static void release(Node *x) {
        if (x) {
            release(x->l);
            release(x->r);
            delete x;
        }
    }
    PlainHeap() = default;
    PlainHeap(const PlainHeap &) = delete;
    PlainHeap &operator=(const PlainHeap &) = delete;
    ~PlainHeap() { release(root); }
    void push(Tagged v) { root = meld(root, new Node{v}); }
    void pop() {
        Node *old = root;
        root = meld(old->l, old->r);
        delete old;
    }
    void meldFrom(PlainHeap &o) {
        root = meld(root, o.root);
        o.root = nullptr;
    }
};

// Long mixed sequences on heaps of few distinct keys, against the plain version
// (every id in order, so ties and shapes must agree) and a multiset (sizes, keys).
TYPED_TEST(MergeableHeapOrderTest, MatchesPlainVersionAndMultiset) {
    using Model = std::multiset<int, typename TypeParam::template Cmp<int>>;  // top: last
    std::mt19937_64 rng(777);
    const int heaps = 4;
    for (int keys : {3, 50, 1000000}) {
        SCOPED_TRACE(keys);
        std::vector<typename TestFixture::Tags> ours(heaps);
        std::vector<PlainHeap<ByKey<TypeParam>>> plain(heaps);
        std::vector<Model> model(heaps);
        int id = 0;
        for (int step = 0; step < 20000; ++step) {
            const size_t h = rng() % heaps, g = rng() % heaps;
            const unsigned op = unsigned(rng() % 100);
            if (op < 55) {
                const Tagged v{int(rng() % unsigned(keys)), id++};
                ours[h].push(v);
                plain[h].push(v);
                model[h].insert(v.key);
            } else if (op < 92) {
                if (model[h].empty()) {
                    ASSERT_THROW(ours[h].pop(), std::out_of_range);
                    continue;
                }
                ASSERT_EQ(ours[h].top().id, plain[h].root->value.id) << "step " << step;
                ASSERT_EQ(ours[h].top().key, *model[h].rbegin());
                if (op % 2 == 0) {
                    ours[h].pop();
                } else {
                    ASSERT_EQ(ours[h].extract().id, plain[h].root->value.id);
                }
                plain[h].pop();
                model[h].erase(std::prev(model[h].end()));
            } else if (op < 97) {
                ours[h].merge(&ours[g]);
                if (h != g) {
                    plain[h].meldFrom(plain[g]);
                    model[h].insert(model[g].begin(), model[g].end());
                    model[g].clear();
                }
            } else {
                ours[h].moveTo(&ours[g]);
                if (h != g) {
                    plain[g].meldFrom(plain[h]);
                    model[g].insert(model[h].begin(), model[h].end());
                    model[h].clear();
                }
            }
            ASSERT_EQ(ours[h].size(), model[h].size());
            ASSERT_EQ(ours[g].size(), model[g].size());
        }
        for (size_t h = 0; h < size_t(heaps); ++h) {
            while (!model[h].empty()) {
                ASSERT_EQ(ours[h].top().id, plain[h].root->value.id);
                ours[h].pop();
                plain[h].pop();
                model[h].erase(std::prev(model[h].end()));
            }
            EXPECT_EQ(ours[h].empty(), 1u);
        }
    }
}

#if defined(VELKPP_CHECK_INVARIANTS)
// A comparison that changes its mind leaves the elements out of the order it now gives: the
// check after the next change finds that, names the invariant and stops the program.
TEST(MergeableHeapTest, InvariantCheckStopsAtBrokenOrder) {
    bool flipped = false;
    const std::function<bool(int, int)> order = [&flipped](int a, int b) {
        return flipped ? b < a : a < b;
    };
    velk::MergeableHeap<int, std::function<bool(int, int)>> h(order);
    for (int i = 0; i < 10; ++i)
        h.push(i);
    flipped = true;
    EXPECT_DEATH(
        h.push(-1),
        "velk::MergeableHeap: invariant broken: no child is greater than its parent\nsize 11");
}
#endif

}  // namespace

namespace {

TEST(MergeableHeapTest, RangeConstructionHoldsTheRangeEarliestOnTop) {
    static_assert(!std::is_constructible<velk::MergeableHeap<int>, int, int>::value,
                  "the range constructor takes iterators only");
    for (const std::vector<Ranked> &range : rangeCases()) {
        SCOPED_TRACE(range.size());
        velk::MergeableHeap<Ranked, RankedLess> h(range.begin(), range.end());
        ASSERT_NO_FATAL_FAILURE(expectBuiltFrom(h, range));
    }
    expectInputRangesWork<velk::MergeableHeap>();
}

TEST(MergeableHeapTest, SizeStaysAsItWas) {
    static_assert(sizeof(velk::MergeableHeap<int>) == sizeof(void *), "");
}

}  // namespace
