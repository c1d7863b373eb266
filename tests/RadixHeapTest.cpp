// SPDX-License-Identifier: MIT
#include <velkpp/dsa/RadixHeap.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace {

// What a heap must hold: every (key, value) pushed and not yet taken out. Values are
// unique, so that a pair names one push.
template <typename Key>
using Model = std::multiset<std::pair<Key, int>>;

template <typename Key>
void expectHolds(const velk::RadixHeap<Key, int> &h, const Model<Key> &m) {
    ASSERT_EQ(h.size(), m.size());
    ASSERT_EQ(h.empty(), m.empty() ? 1u : 0u);
    if (m.empty()) {
        EXPECT_THROW(h.top(), std::out_of_range);
        return;
    }
    const std::pair<Key, int> top = h.top();
    ASSERT_EQ(top.first, m.begin()->first);
    ASSERT_EQ(m.count(top), 1u) << "top names a pair never pushed";
}

// A key near the bound: often equal (ties), often a little above, now and then far above
// or the largest key, and sometimes below it (a refusal unless the bound is 0).
template <typename Key>
Key nearKey(std::mt19937 &rng, Key bound) {
    const Key top = std::numeric_limits<Key>::has_infinity ? std::numeric_limits<Key>::infinity()
                                                           : (std::numeric_limits<Key>::max)();
    switch (rng() % 8) {
    case 0:
        return bound;
    case 1:
        return top;
    case 2:
        return bound > Key(3) ? Key(bound - Key(3)) : Key(0);
    case 3:
        return Key(bound + Key(rng() % 1000000));
    default:
        return Key(bound + Key(rng() % 5));
    }
}

template <typename Key>
void runAgainstModel(uint32_t seed) {
    std::mt19937 rng(seed);
    velk::RadixHeap<Key, int> h;
    Model<Key> m;
    Key bound = 0;  // the last key taken out
    for (int step = 0; step < 5000; ++step) {
        if (rng() % 3 != 0) {
            const Key k = nearKey(rng, bound);
            if (k < bound) {
                EXPECT_THROW(h.push(k, step), std::invalid_argument);
            } else {
                h.push(k, step);
                m.emplace(k, step);
            }
        } else if (m.empty()) {
            EXPECT_THROW(h.pop(), std::out_of_range);
            EXPECT_THROW(h.extract(), std::out_of_range);
        } else if (rng() % 2 == 0) {
            const std::pair<Key, int> out = h.extract();
            ASSERT_EQ(out.first, m.begin()->first);
            ASSERT_EQ(m.count(out), 1u);
            m.erase(m.find(out));
            bound = out.first;
        } else {
            const std::pair<Key, int> top = h.top();
            h.pop();
            m.erase(m.find(top));
            bound = top.first;
        }
        ASSERT_NO_FATAL_FAILURE(expectHolds(h, m)) << "step " << step;
        if (step % 1000 == 999 && rng() % 2 == 0) {
            h.clear();
            m.clear();
            bound = 0;
            h.push(0, -1);  // clear lets the smallest key in again
            m.emplace(Key(0), -1);
        }
    }
}

TEST(RadixHeapTest, RandomStepsAgreeWithModel) {
    runAgainstModel<uint8_t>(1);  // keys wrap at 255: the top bucket is bit 7's
    runAgainstModel<uint32_t>(2);
    runAgainstModel<uint64_t>(3);
    runAgainstModel<float>(4);
    runAgainstModel<double>(5);
}

TEST(RadixHeapTest, LargeKeysUseEveryBucket) {
    // Keys with the top bit set and keys differing only in the lowest bit.
    velk::RadixHeap<uint64_t, int> h;
    const uint64_t keys[] = {~uint64_t(0), uint64_t(1) << 63, 1, 0, (uint64_t(1) << 63) + 1, 2};
    int v = 0;
    for (const uint64_t k : keys)
        h.push(k, v++);
    const uint64_t want[] = {0, 1, 2, uint64_t(1) << 63, (uint64_t(1) << 63) + 1, ~uint64_t(0)};
    for (const uint64_t k : want)
        EXPECT_EQ(h.extract().first, k);
    EXPECT_EQ(h.empty(), 1u);
}

TEST(RadixHeapTest, RefusalsChangeNothing) {
    velk::RadixHeap<double, int> h;
    EXPECT_THROW(h.push(std::nan(""), 1), std::invalid_argument);
    EXPECT_THROW(h.push(-1e-300, 1), std::invalid_argument);
    EXPECT_THROW(h.push(-std::numeric_limits<double>::infinity(), 1), std::invalid_argument);
    EXPECT_EQ(h.size(), 0u);
    h.push(-0.0, 1);  // ordered as +0.0, and comes out so
    h.push(std::numeric_limits<double>::infinity(), 2);
    h.push(2.5, 3);
    const std::pair<double, int> zero = h.extract();
    EXPECT_EQ(zero.second, 1);
    EXPECT_FALSE(std::signbit(zero.first));
    EXPECT_EQ(h.extract().first, 2.5);
    try {
        h.push(1.25, 4);
        FAIL() << "no throw";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "velk::RadixHeap::push: the key 1.25 is below 2.5, the last key "
                               "taken out");
    }
    EXPECT_EQ(h.size(), 1u);
    EXPECT_EQ(h.top().first, std::numeric_limits<double>::infinity());
    h.push(2.5, 5);  // equal to the bound: accepted
    EXPECT_EQ(h.top(), std::make_pair(2.5, 5));
    velk::RadixHeap<unsigned, int> u;
    u.push(9, 0);
    u.pop();
    try {
        u.push(3, 1);
        FAIL() << "no throw";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "velk::RadixHeap::push: the key 3 is below 9, the last key "
                               "taken out");
    }
    EXPECT_EQ(u.empty(), 1u);
    try {
        u.extract();
        FAIL() << "no throw";
    } catch (const std::out_of_range &e) {
        EXPECT_STREQ(e.what(), "velk::RadixHeap::extract: the heap is empty");
    }
}

TEST(RadixHeapTest, TopThenPushBelowTheSmallest) {
    // top reads the smallest of an outer bucket; a push below it, still above the bound,
    // must become the top.
    velk::RadixHeap<unsigned, int> h;
    h.push(100, 1);
    h.push(90, 2);
    EXPECT_EQ(h.top().second, 2);
    h.push(40, 3);
    EXPECT_EQ(h.top().second, 3);
    h.push(95, 4);  // above the smallest: top stays
    EXPECT_EQ(h.top().second, 3);
    const int want[] = {3, 2, 4, 1};
    for (const int v : want)
        EXPECT_EQ(h.extract().second, v);
}

TEST(RadixHeapTest, CopiesMovesAndMoveOnlyValues) {
    static_assert(std::is_nothrow_move_constructible<velk::RadixHeap<float, int>>::value, "");
    static_assert(std::is_nothrow_move_assignable<velk::RadixHeap<float, int>>::value, "");
    velk::RadixHeap<float, int> a;
    a.push(3, 1);
    a.push(5, 2);
    a.pop();
    velk::RadixHeap<float, int> copy(a);
    EXPECT_THROW(copy.push(1, 0), std::invalid_argument) << "the copy keeps the bound";
    velk::RadixHeap<float, int> moved(std::move(a));
    EXPECT_EQ(moved.top(), std::make_pair(5.0f, 2));
    EXPECT_EQ(a.size(), 0u);  // NOLINT(bugprone-use-after-move)
    a.push(0, 7);             // the moved-from heap takes any key
    a = std::move(moved);
    EXPECT_EQ(a.extract().second, 2);
    velk::RadixHeap<uint16_t, std::unique_ptr<int>> owners;
    owners.push(4, std::make_unique<int>(40));
    owners.push(2, std::make_unique<int>(20));
    EXPECT_EQ(*owners.extract().second, 20);
    EXPECT_EQ(*owners.extract().second, 40);
}

}  // namespace
