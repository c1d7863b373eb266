// SPDX-License-Identifier: MIT
#include <velkpp/dsa/ConcurrentDisjointSet.hpp>
#include <velkpp/dsa/DisjointSet.hpp>

#include "DisjointSetModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#ifndef VELKPP_NO_THREADS
#include <thread>
#endif

namespace {

using Pairs = std::vector<std::pair<size_t, size_t>>;

static_assert(!std::is_copy_constructible<velk::ConcurrentDisjointSet>::value &&
                  !std::is_move_constructible<velk::ConcurrentDisjointSet>::value &&
                  !std::is_copy_assignable<velk::ConcurrentDisjointSet>::value &&
                  !std::is_move_assignable<velk::ConcurrentDisjointSet>::value,
              "other threads may hold references into the set: it stays where it is");

Pairs randomPairs(size_t n, size_t count, uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<size_t> pick(0, n - 1);
    Pairs pairs(count);
    for (auto &p : pairs)
        p = {pick(rng), pick(rng)};
    return pairs;
}

// The smallest element of each element's group in the partition a plain DisjointSet makes
// of the same pairs, one after another: what every root of the concurrent set must be.
std::vector<size_t> smallestOfGroups(size_t n, const Pairs &pairs) {
    velk::DisjointSet serial(n);
    for (const auto &p : pairs)
        serial.merge(p.first, p.second);
    std::vector<size_t> smallest(n, n), want(n);
    for (size_t i = 0; i < n; ++i) {
        size_t &s = smallest[serial.root(i)];
        s = (std::min)(s, i);
    }
    for (size_t i = 0; i < n; ++i)
        want[i] = smallest[serial.root(i)];
    return want;
}

std::vector<size_t> roots(const velk::ConcurrentDisjointSet &d) {
    std::vector<size_t> r(d.size());
    for (size_t i = 0; i < d.size(); ++i)
        r[i] = d.root(i);
    return r;
}

size_t groupsOf(const std::vector<size_t> &smallest) {
    size_t groups = 0;
    for (size_t i = 0; i < smallest.size(); ++i)
        groups += smallest[i] == i;
    return groups;
}

// One thread: every merge, root and connected against the relabelling model, each root the
// smallest element of its group, each merge returning the smaller of the two roots.
TEST(ConcurrentDisjointSetTest, MatchesModelOnOneThread) {
    std::mt19937_64 rng(31);
    for (size_t n : {1u, 2u, 9u, 200u}) {
        SCOPED_TRACE(n);
        velk::ConcurrentDisjointSet d(n);
        DisjointSetModel m(n);
        std::uniform_int_distribution<size_t> pick(0, n - 1);
        for (int step = 0; step < 2000; ++step) {
            const size_t a = pick(rng), b = pick(rng);
            const size_t want = (std::min)(d.root(a), d.root(b));
            ASSERT_EQ(d.merge(a, b), want) << "step " << step;
            m.merge(a, b);
            const size_t x = pick(rng), y = pick(rng);
            ASSERT_EQ(d.connected(x, y), m.label[x] == m.label[y]) << "step " << step;
            size_t smallest = x;
            for (size_t i = 0; i < n; ++i)
                if (m.label[i] == m.label[x])
                    smallest = (std::min)(smallest, i);
            ASSERT_EQ(d.root(x), smallest) << "step " << step;
        }
        EXPECT_EQ(d.getSetsCount(), m.groups());
        EXPECT_EQ(d.size(), n);
    }
}

// Errors name the member and the value; a bad pair anywhere in mergeAll is found before any
// pair is merged, and its position named.
TEST(ConcurrentDisjointSetTest, RefusesElementsOutOfRange) {
    velk::ConcurrentDisjointSet d(4);
    d.merge(1, 2);
    struct Case {
        Pairs pairs;
        const char *want;
    };
    const Case cases[] = {
        {{{0, 3}, {3, 4}},
         "velk::ConcurrentDisjointSet::mergeAll: pair 1 holds element 4, which "
         "is not below 4"},
        {{{9, 0}},
         "velk::ConcurrentDisjointSet::mergeAll: pair 0 holds element 9, which is not "
         "below 4"},
        {{{0, 1}, {2, 3}, {3, 0}, {1, size_t(-1)}},
         "velk::ConcurrentDisjointSet::mergeAll: pair 3 holds element 18446744073709551615, "
         "which is not below 4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.want);
        try {
            d.mergeAll(c.pairs, 2);
            ADD_FAILURE() << "no throw";
        } catch (const std::out_of_range &e) {
            EXPECT_STREQ(e.what(), c.want);
        }
        EXPECT_EQ(roots(d), (std::vector<size_t>{0, 1, 1, 3}));
        EXPECT_EQ(d.getSetsCount(), 3u);
    }
    try {
        d.merge(0, 4);
        ADD_FAILURE() << "no throw";
    } catch (const std::out_of_range &e) {
        EXPECT_STREQ(e.what(), "velk::ConcurrentDisjointSet::merge: element 4 is not below 4");
    }
    EXPECT_THROW((void)d.root(4), std::out_of_range);
    EXPECT_THROW((void)d.connected(0, 5), std::out_of_range);
    EXPECT_THROW((void)d.connected(5, 0), std::out_of_range);
    EXPECT_EQ(roots(d), (std::vector<size_t>{0, 1, 1, 3}));
    velk::ConcurrentDisjointSet none(0);
    none.mergeAll({}, 0);
    EXPECT_EQ(none.getSetsCount(), 0u);
    EXPECT_THROW((void)none.root(0), std::out_of_range);
}

// mergeAll on any count of threads gives the serial partition, every root its group's
// smallest element (ThreadSanitizer runs this in CI).
TEST(ConcurrentDisjointSetTest, MergeAllGivesTheSerialPartition) {
    const size_t n = 20000;
    // Few pairs leave many groups; many join nearly all: both ends of the races.
    for (size_t count : {size_t(5000), size_t(60000)}) {
        const Pairs pairs = randomPairs(n, count, count);
        const std::vector<size_t> want = smallestOfGroups(n, pairs);
        for (unsigned threads : {0u, 1u, 2u, 4u, 8u}) {
            SCOPED_TRACE(testing::Message() << count << " pairs, " << threads << " threads");
            velk::ConcurrentDisjointSet d(n);
            d.mergeAll(pairs, threads);
            EXPECT_EQ(d.getSetsCount(), groupsOf(want));
            EXPECT_EQ(roots(d), want);
        }
    }
}

#ifndef VELKPP_NO_THREADS
// Threads of the caller's own merging and querying at once: merges on four threads, lookups
// on two more. A pair once merged stays connected to every later look, and no lookup meets a
// root that is not its group's smallest once all have joined.
TEST(ConcurrentDisjointSetTest, ThreadsMergeAndQueryAtOnce) {
    const size_t n = 5000;
    const Pairs pairs = randomPairs(n, 12000, 7);
    const std::vector<size_t> want = smallestOfGroups(n, pairs);
    velk::ConcurrentDisjointSet d(n);
    std::vector<std::thread> threads;
    std::vector<int> broken(6, 0);
    for (size_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (size_t i = t; i < pairs.size(); i += 4) {
                const size_t r = d.merge(pairs[i].first, pairs[i].second);
                // What this thread merged it sees joined, and the root it got is no greater
                // than either root of the pair.
                if (!d.connected(pairs[i].first, pairs[i].second) ||
                    r > (std::min)(pairs[i].first, pairs[i].second))
                    broken[t] = 1;
            }
        });
    for (size_t t = 4; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (size_t i = 0; i < 20000; ++i) {
                const size_t a = (i * 7919 + t) % n, b = (i * 104729) % n;
                // A root never exceeds its element, and the answer for a pair the serial
                // partition keeps apart is false throughout.
                if (d.root(a) > a || (want[a] != want[b] && d.connected(a, b)))
                    broken[t] = 1;
            }
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(broken, std::vector<int>(6, 0));
    EXPECT_EQ(d.getSetsCount(), groupsOf(want));
    EXPECT_EQ(roots(d), want);
}
#endif

}  // namespace
