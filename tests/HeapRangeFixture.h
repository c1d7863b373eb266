// SPDX-License-Identifier: MIT
// What the two heap tests use to check a heap built from a range: elements that carry
// their place in the range beside the key the heap orders by, ranges that could break an
// O(n) build, and the check that the heap holds the range with the earliest of the
// greatest on top.
#ifndef VELKPP_TESTS_HEAPRANGEFIXTURE_H
#define VELKPP_TESTS_HEAPRANGEFIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

// A key and the element's place in its range; the heaps compare the key alone.
struct Ranked {
    int key;
    int order;
};
struct RankedLess {
    bool operator()(const Ranked &a, const Ranked &b) const { return a.key < b.key; }
};

// Made from an int, refusing a negative one: a range build that fails part way.
struct Picky {
    int v;
    Picky(int x) : v(x) {  // NOLINT(google-explicit-constructor): made from a range of ints
        if (x < 0)
            throw std::invalid_argument("negative");
    }
};
struct PickyLess {
    bool operator()(const Picky &a, const Picky &b) const { return a.v < b.v; }
};

// Empty, one, all tied, sorted both ways, and random keys, narrow (ties everywhere) and
// wide, at sizes on and beside the 4-ary levels' ends (1, 5, 21, 85, 341).
inline std::vector<std::vector<Ranked>> rangeCases() {
    std::vector<std::vector<int>> keys = {{}, {7}, std::vector<int>(21, 3)};
    std::vector<int> up(85), down(85);
    for (int i = 0; i < 85; ++i) {
        up[size_t(i)] = i;
        down[size_t(i)] = 85 - i;
    }
    keys.push_back(up);
    keys.push_back(down);
    std::mt19937 rng(13);
    for (const size_t n : {size_t(5), size_t(20), size_t(86), size_t(341), size_t(1000)})
        for (const int span : {3, 1 << 20}) {
            std::vector<int> k(n);
            for (int &x : k)
                x = int(rng() % unsigned(span));
            keys.push_back(k);
        }
    std::vector<std::vector<Ranked>> ranges;
    for (const std::vector<int> &k : keys) {
        std::vector<Ranked> range;
        for (size_t i = 0; i < k.size(); ++i)
            range.push_back({k[i], int(i)});
        ranges.push_back(range);
    }
    return ranges;
}

// h holds exactly the keys of range, the earliest of its greatest key on top (unless
// anyTop: after later changes no tie order is promised), and pops them in order; h ends
// empty.
template <typename Heap>
void expectBuiltFrom(Heap &h, const std::vector<Ranked> &range, bool anyTop = false) {
    ASSERT_EQ(h.size(), range.size());
    if (range.empty()) {
        EXPECT_THROW(h.top(), std::out_of_range);
        return;
    }
    int best = range[0].key, earliest = 0;
    for (const Ranked &t : range)
        if (t.key > best) {
            best = t.key;
            earliest = t.order;
        }
    EXPECT_EQ(h.top().key, best);
    if (!anyTop) {
        EXPECT_EQ(h.top().order, earliest) << "not the earliest of the greatest";
    }
    std::vector<int> want;
    for (const Ranked &t : range)
        want.push_back(t.key);
    std::sort(want.begin(), want.end(), std::greater<int>());
    std::vector<int> got;
    while (!h.empty()) {
        got.push_back(h.top().key);
        h.pop();
    }
    EXPECT_EQ(got, want);
}

// A min-heap built from an input range, read once, with the comparison given; and a range
// whose third element cannot be made: the throw comes through, and nothing leaks.
template <template <typename, typename> class Heap>
void expectInputRangesWork() {
    std::istringstream words("5 2 9 2");
    std::istream_iterator<int> from(words), end;
    Heap<int, std::greater<int>> low(from, end, std::greater<int>());
    EXPECT_EQ(low.extract(), 2);
    EXPECT_EQ(low.extract(), 2);
    EXPECT_EQ(low.extract(), 5);
    EXPECT_EQ(low.extract(), 9);
    const std::vector<int> values{4, 1, -1, 8};
    Heap<int, std::less<int>> plain(values.begin(), values.end());  // the default comparison
    EXPECT_EQ(plain.top(), 8);
    EXPECT_THROW((Heap<Picky, PickyLess>(values.begin(), values.end())), std::invalid_argument);
}

}  // namespace

#endif  // VELKPP_TESTS_HEAPRANGEFIXTURE_H
