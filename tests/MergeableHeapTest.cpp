// SPDX-License-Identifier: MIT
#include <velkpp/dsa/MergeableHeap.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace {

using Heap = velk::MergeableHeap<double>;

std::vector<double> drain(Heap &h) {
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
    EXPECT_EQ(hp2.size(), 0u);
    EXPECT_EQ(hp2.empty(), 1u);
    EXPECT_EQ(drain(hp), (std::vector<double>{6.7, 5.2, 5.1, 4.3, 2.2}));
    EXPECT_EQ(hp.empty(), 1u);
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
}

TEST(MergeableHeapTest, TiesKeepTheEarlierRoot) {
    Heap a;
    a.push(0.0);
    a.push(-0.0);
    EXPECT_FALSE(std::signbit(a.top()));
    Heap b;
    b.push(-0.0);
    b.push(0.0);
    EXPECT_TRUE(std::signbit(b.top()));
    b.pop();
    EXPECT_FALSE(std::signbit(b.top()));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    Heap c;
    c.push(1.0);
    c.push(nan);  // goes below the root
    c.push(0.5);
    EXPECT_EQ(c.top(), 1.0);
    Heap d;
    d.push(nan);  // a NaN root stays on top until popped
    for (double v : {3.0, -1.0, 7.0})
        d.push(v);
    EXPECT_TRUE(std::isnan(d.top()));
    d.pop();
    EXPECT_EQ(drain(d), (std::vector<double>{7.0, 3.0, -1.0}));

    // On melds, the receiving heap's root wins ties; moveTo gives the win to the
    // heap moved into.
    velk::MergeableHeap<Tagged> x, y;
    x.push({5, 1});
    y.push({5, 2});
    x.merge(&y);
    EXPECT_EQ(x.top().id, 1);
    velk::MergeableHeap<Tagged> z;
    z.push({5, 3});
    z.moveTo(&x);
    EXPECT_EQ(x.top().id, 1);
    EXPECT_EQ(z.size(), 0u);
    x.moveTo(&z);
    EXPECT_EQ(z.size(), 3u);
    velk::MergeableHeap<Tagged> w;
    w.push({5, 4});
    z.moveTo(&w);
    EXPECT_EQ(w.top().id, 4);
    EXPECT_EQ(w.size(), 4u);
}

TEST(MergeableHeapTest, MeldEmptyAndDegenerateTargets) {
    Heap a, e;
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
    EXPECT_EQ(e.size(), 3u);
    EXPECT_EQ(drain(e), (std::vector<double>{3.0, 2.0, 1.0}));
    a.push(4.0);  // a donor is usable again
    EXPECT_EQ(a.top(), 4.0);
}

TEST(MergeableHeapTest, AscendingAndDescendingPushesDrainSorted) {
    for (int k : {1, 2, 3, 4, 1000}) {
        SCOPED_TRACE(k);
        Heap up, down;
        std::vector<double> want;
        for (int i = 1; i <= k; ++i) {
            up.push(i);
            down.push(k + 1 - i);
            want.insert(want.begin(), i);
        }
        EXPECT_EQ(up.size(), size_t(k));
        EXPECT_EQ(drain(up), want);
        EXPECT_EQ(drain(down), want);
    }
}

TEST(MergeableHeapTest, CopiesMovesAndClear) {
    velk::MergeableHeap<Tagged> a;
    for (int i = 0; i < 50; ++i)
        a.push({i % 7, i});
    velk::MergeableHeap<Tagged> b(a);
    a.pop();
    b.push({100, -1});
    EXPECT_EQ(a.size(), 49u);
    EXPECT_EQ(b.size(), 51u);
    b.pop();
    // A copy has the same shape: equal keys come out in the same order.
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
    o.clear();
    EXPECT_EQ(o.size(), 0u);
    o.clear();
    o.push(3.0);
    EXPECT_EQ(o.top(), 3.0);
}

// The operations spelled out plainly, recursion and all: same meld, same ties.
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
        if (a->value < b->value)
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
TEST(MergeableHeapTest, MatchesPlainVersionAndMultiset) {
    std::mt19937_64 rng(777);
    const int heaps = 4;
    for (int keys : {3, 50, 1000000}) {
        SCOPED_TRACE(keys);
        std::vector<velk::MergeableHeap<Tagged>> ours(heaps);
        std::vector<PlainHeap> plain(heaps);
        std::vector<std::multiset<int>> model(heaps);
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
                ours[h].pop();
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

}  // namespace
