// SPDX-License-Identifier: MIT
#include <velkpp/dsa/DisjointSet.hpp>
#include <velkpp/dsa/RollbackDisjointSet.hpp>
#include <velkpp/dsa/WeightedDisjointSet.hpp>

#include "DisjointSetModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <new>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// Allocations left before one fails; negative: none fails. Lets a test fail the second of
// two allocations that no size could make fail alone.
int allocationsBeforeFailure = -1;

// ThreadSanitizer's runtime defines the allocation functions itself, so under it they are not
// replaced and the test that needs them is skipped.
#if defined(__SANITIZE_THREAD__)
#define VELKPP_TEST_NO_NEW_HOOK 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELKPP_TEST_NO_NEW_HOOK 1
#endif
#endif

namespace {

std::vector<size_t> roots(const velk::DisjointSet &d) {
    std::vector<size_t> r;
    for (size_t i = 0; i < d.size(); ++i)
        r.push_back(d.root(i));
    return r;
}

// Plain model: every element carries its group's name, and each group its depth.

TEST(DisjointSetTest, DriverSequence) {
    velk::DisjointSet d(10);
    EXPECT_EQ(roots(d), (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(d.getSetsCount(), 10u);
    // merge(a, b), the root it returns, the number of groups after it
    const size_t calls[][4] = {
        {1, 2, 2, 9}, {1, 2, 2, 9}, {1, 3, 2, 8}, {2, 3, 2, 8}, {1, 5, 2, 7}};
    for (const auto &c : calls) {
        EXPECT_EQ(d.merge(c[0], c[1]), c[2]) << c[0] << "," << c[1];
        EXPECT_EQ(d.getSetsCount(), c[3]) << c[0] << "," << c[1];
    }
    EXPECT_EQ(roots(d), (std::vector<size_t>{0, 2, 2, 2, 4, 2, 6, 7, 8, 9}));
    d.reset(7);
    EXPECT_EQ(d.size(), 7u);
    EXPECT_EQ(d.getSetsCount(), 7u);
    EXPECT_EQ(roots(d), (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6}));
}

TEST(DisjointSetTest, DepthDecidesTheRoot) {
    // 0-1 and 2-3 are groups of depth 2; merging them gives depth 3 under 3.
    velk::DisjointSet d(8);
    EXPECT_EQ(d.merge(0, 1), 1u);
    EXPECT_EQ(d.merge(2, 3), 3u);
    EXPECT_EQ(d.merge(0, 2), 3u);  // equal depths: the second argument's root
    EXPECT_EQ(d.root(0), 3u);      // two levels below 3 before this call
    EXPECT_EQ(d.root(1), 3u);
    EXPECT_EQ(d.merge(0, 0), 3u);
    // A singleton, or a shallower group, goes under the deeper root whichever side
    // it is on, and that depth stays 3.
    EXPECT_EQ(d.merge(4, 0), 3u);
    EXPECT_EQ(d.merge(1, 5), 3u);
    EXPECT_EQ(d.merge(6, 7), 7u);
    EXPECT_EQ(d.merge(7, 3), 3u);  // depth 2 under depth 3, not by order
    EXPECT_EQ(d.merge(3, 6), 3u);  // already joined: no depth change
    // Two depth-3 groups: the second argument's root wins.
    velk::DisjointSet e(8);
    e.merge(0, 1);
    e.merge(2, 3);
    e.merge(0, 2);  // depth 3 at 3
    e.merge(4, 5);
    e.merge(6, 7);
    e.merge(4, 6);  // depth 3 at 7
    EXPECT_EQ(e.merge(0, 4), 7u);
    EXPECT_EQ(e.root(1), 7u);
}

TEST(DisjointSetTest, EmptyAndReset) {
    velk::DisjointSet none;
    EXPECT_EQ(none.size(), 0u);
    EXPECT_EQ(none.getSetsCount(), 0u);
    velk::DisjointSet zero(0);
    EXPECT_EQ(zero.size(), 0u);
    EXPECT_THROW(zero.root(0), std::out_of_range);

    velk::DisjointSet d(5);
    d.merge(0, 1);
    d.merge(1, 4);
    d.reset(3);
    EXPECT_EQ(roots(d), (std::vector<size_t>{0, 1, 2}));
    d.merge(0, 2);
    d.reset(6);
    EXPECT_EQ(roots(d), (std::vector<size_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(d.merge(3, 5), 5u);  // every element is a depth-1 singleton again
    d.reset(0);
    EXPECT_EQ(d.size(), 0u);
    EXPECT_EQ(d.getSetsCount(), 0u);
    EXPECT_THROW(d.merge(0, 0), std::out_of_range);
}

// Every disjoint set refuses a size no array can hold in the library's own words, before
// allocating anything.
TEST(DisjointSetTest, HugeSizesAreRefusedInOneForm) {
    const size_t huge = size_t(-1) / 2 + 1;
    const std::string count = std::to_string(huge) + " elements are more than an array can hold";
    struct Case {
        const char *where;
        std::function<void()> call;
    };
    velk::DisjointSet plain(2);
    velk::MemberDisjointSet members(2);
    const Case cases[] = {
        {"velk::DisjointSet::reset: ", [&] { plain.reset(huge); }},
        {"velk::DisjointSet::reset: ", [&] { velk::DisjointSet d(huge); }},
        {"velk::MemberDisjointSet::reset: ", [&] { members.reset(huge); }},
        {"velk::RollbackDisjointSet: ", [&] { velk::RollbackDisjointSet d(huge); }},
        {"velk::WeightedDisjointSet: ", [&] { velk::WeightedDisjointSet<long> d(huge); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const std::length_error &e) {
            EXPECT_EQ(e.what(), c.where + count);
        }
    }
    EXPECT_EQ(plain.size(), 2u);
    EXPECT_EQ(members.size(), 2u);
}

// A size the arrays cannot hold is refused before anything changes.
TEST(DisjointSetTest, HugeResetThrowsAndKeepsThePartition) {
    velk::DisjointSet d(4);
    d.merge(0, 1);
    for (size_t huge : {size_t(-1), size_t(-1) / 2 + 1}) {
        SCOPED_TRACE(huge);
        EXPECT_THROW(d.reset(huge), std::length_error);
        EXPECT_EQ(d.size(), 4u);
        EXPECT_EQ(d.getSetsCount(), 3u);
        EXPECT_EQ(roots(d), (std::vector<size_t>{1, 1, 2, 3}));
    }
}

// The first array grows and the second cannot: the partition stays, and so does add().
TEST(DisjointSetTest, FailedResetKeepsAddWorking) {
#ifdef VELKPP_TEST_NO_NEW_HOOK
    GTEST_SKIP() << "the allocation functions cannot be replaced under this sanitizer";
#endif
    velk::DisjointSet d(2);
    allocationsBeforeFailure = 1;
    EXPECT_THROW(d.reset(100), std::bad_alloc);
    allocationsBeforeFailure = -1;
    EXPECT_EQ(d.size(), 2u);
    EXPECT_EQ(d.add(), 2u);
    EXPECT_EQ(d.root(2), 2u);  // a singleton, not joined to 0 by the grown array's fill
    EXPECT_EQ(d.getSets(), (std::vector<std::vector<size_t>>{{0}, {1}, {2}}));
}

TEST(DisjointSetTest, OutOfRangeThrowsAndChangesNothing) {
    velk::DisjointSet d(4);
    d.merge(0, 1);
    const std::vector<size_t> before = roots(d);
    try {
        d.root(4);
        FAIL() << "no throw";
    } catch (const std::out_of_range &e) {
        EXPECT_STREQ(e.what(), "velk::DisjointSet::root: element 4 is not below 4");
    }
    EXPECT_THROW(d.merge(2, 99), std::out_of_range);  // the valid one is not joined
    EXPECT_THROW(d.merge(99, 2), std::out_of_range);
    EXPECT_THROW(d.merge(size_t(-1), 0), std::out_of_range);
    EXPECT_EQ(roots(d), before);
    EXPECT_EQ(d.merge(2, 3), 3u);  // 2 and 3 still singletons of depth 1
}

TEST(DisjointSetTest, CopiesAreIndependent) {
    velk::DisjointSet a(6);
    a.merge(0, 1);
    velk::DisjointSet b(a);
    b.merge(2, 3);
    b.merge(1, 3);
    EXPECT_EQ(roots(a), (std::vector<size_t>{1, 1, 2, 3, 4, 5}));
    EXPECT_EQ(roots(b), (std::vector<size_t>{3, 3, 3, 3, 4, 5}));
    velk::DisjointSet c(2);
    c = b;
    const velk::DisjointSet &self = c;
    c = self;
    a.merge(4, 5);
    EXPECT_EQ(roots(c), roots(b));
    EXPECT_EQ(c.getSetsCount(), 3u);
    EXPECT_EQ(c.merge(0, 4), 3u);  // depth 3 came along with the copy
    EXPECT_EQ(b.getSetsCount(), 3u);
}

TEST(DisjointSetTest, MovesLeaveSizeZero) {
    static_assert(std::is_nothrow_move_constructible<velk::DisjointSet>::value, "");
    static_assert(std::is_nothrow_move_assignable<velk::DisjointSet>::value, "");
    velk::DisjointSet a(5);
    a.merge(0, 1);
    a.merge(1, 2);
    velk::DisjointSet b(std::move(a));
    velk::DisjointSet c(3);
    c = std::move(b);
    velk::DisjointSet &alias = c;
    c = std::move(alias);
    for (const velk::DisjointSet *gone : {&a, &b}) {  // NOLINT(bugprone-use-after-move)
        EXPECT_EQ(gone->size(), 0u);
        EXPECT_EQ(gone->getSetsCount(), 0u);
        EXPECT_THROW(gone->root(0), std::out_of_range);
    }
    EXPECT_EQ(roots(c), (std::vector<size_t>{1, 1, 1, 3, 4}));
    EXPECT_EQ(c.getSetsCount(), 3u);
    a.reset(2);  // a moved-from structure is usable
    EXPECT_EQ(a.merge(0, 1), 1u);
}

TEST(DisjointSetTest, MatchesRelabellingModel) {
    std::mt19937_64 rng(12345);
    for (size_t n : {1u, 2u, 7u, 64u, 300u}) {
        SCOPED_TRACE(n);
        velk::DisjointSet d(n);
        DisjointSetModel m(n);
        std::uniform_int_distribution<size_t> pick(0, n - 1);
        for (int step = 0; step < 4000; ++step) {
            const size_t a = pick(rng), b = pick(rng);
            if (rng() % 3 == 0) {
                ASSERT_EQ(d.root(a), m.label[a]) << "step " << step;
            } else {
                ASSERT_EQ(d.merge(a, b), m.merge(a, b)) << "step " << step;
            }
            if (step % 16 == 0) {
                ASSERT_EQ(d.getSetsCount(), m.groups()) << "step " << step;
            }
        }
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(d.root(i), m.label[i]);
        EXPECT_EQ(d.getSetsCount(), m.groups());
    }
}

// connected against the relabelling model, for each set that has it (the partition, not the
// root rule, decides it), then elements out of range refused by name with nothing changed.
template <typename Sets>
void checkConnected(const std::string &name) {
    SCOPED_TRACE(name);
    std::mt19937_64 rng(4242);
    for (size_t n : {1u, 9u, 120u}) {
        Sets d(n);
        DisjointSetModel m(n);
        std::uniform_int_distribution<size_t> pick(0, n - 1);
        for (int step = 0; step < 600; ++step) {
            const size_t x = pick(rng), y = pick(rng), a = pick(rng), b = pick(rng);
            d.merge(x, y);
            m.merge(x, y);
            ASSERT_EQ(d.connected(a, b), m.label[a] == m.label[b]) << "n " << n << " step " << step;
        }
    }
    Sets d(3);
    d.merge(0, 1);
    try {
        (void)d.connected(0, 3);
        ADD_FAILURE() << "no throw";
    } catch (const std::out_of_range &e) {
        EXPECT_EQ(std::string(e.what()), "velk::" + name + "::connected: element 3 is not below 3");
    }
    EXPECT_THROW((void)d.connected(7, 0), std::out_of_range);
    EXPECT_TRUE(d.connected(1, 0));
    EXPECT_FALSE(d.connected(2, 0));
    EXPECT_EQ(d.getSetsCount(), 2u);
}

TEST(DisjointSetTest, ConnectedMatchesModel) {
    checkConnected<velk::DisjointSet>("DisjointSet");
    checkConnected<velk::MemberDisjointSet>("MemberDisjointSet");
    checkConnected<velk::RollbackDisjointSet>("RollbackDisjointSet");
}

// Every group from the labels: in the order of the smallest member, members ascending.
std::vector<std::vector<size_t>> modelSets(const DisjointSetModel &m) {
    std::vector<std::vector<size_t>> sets;
    std::vector<size_t> slot(m.label.size(), size_t(-1));
    for (size_t i = 0; i < m.label.size(); ++i) {
        size_t &s = slot[m.label[i]];
        if (s == size_t(-1)) {
            s = sets.size();
            sets.emplace_back();
        }
        sets[s].push_back(i);
    }
    return sets;
}

TEST(DisjointSetTest, AddGrowsAndGetSetsLists) {
    velk::DisjointSet d;
    EXPECT_TRUE(d.getSets().empty());
    EXPECT_EQ(d.add(), 0u);
    EXPECT_EQ(d.add(), 1u);
    EXPECT_EQ(d.merge(0, 1), 1u);  // an added element is a depth-1 singleton
    EXPECT_EQ(d.add(), 2u);
    EXPECT_EQ(d.getSetsCount(), 2u);
    EXPECT_EQ(d.merge(2, 0), 1u);  // the deeper root stays
    d.add();
    EXPECT_EQ(d.getSets(), (std::vector<std::vector<size_t>>{{0, 1, 2}, {3}}));
    EXPECT_THROW(d.root(4), std::out_of_range);
}

// Members and sizes from the same relabelling model, with elements added on the way; the
// roots of MemberDisjointSet must be those of DisjointSet bit for bit.
TEST(DisjointSetTest, MemberSetMatchesModel) {
    std::mt19937_64 rng(777);
    for (size_t n : {0u, 1u, 5u, 40u, 200u}) {
        SCOPED_TRACE(n);
        velk::MemberDisjointSet d(n);
        velk::DisjointSet plain(n);
        DisjointSetModel m(n);
        for (int step = 0; step < 3000; ++step) {
            const size_t op = rng() % 8;
            if (op == 0 || m.label.empty()) {
                const size_t a = d.add();
                ASSERT_EQ(a, plain.add());
                ASSERT_EQ(a, m.label.size());
                m.label.push_back(a);
                m.depth.push_back(1);
                continue;
            }
            const size_t a = rng() % m.label.size(), b = rng() % m.label.size();
            if (op < 5) {
                const size_t want = m.merge(a, b);
                ASSERT_EQ(d.merge(a, b), want) << "step " << step;
                ASSERT_EQ(plain.merge(a, b), want) << "step " << step;
                continue;
            }
            std::vector<size_t> members = d.getSetMembers(a), want;
            for (size_t i = 0; i < m.label.size(); ++i)
                if (m.label[i] == m.label[a])
                    want.push_back(i);
            ASSERT_EQ(members.front(), a);
            std::sort(members.begin(), members.end());
            ASSERT_EQ(members, want) << "step " << step;
            ASSERT_EQ(d.getSetSize(a), want.size());
            ASSERT_EQ(d.root(a), m.label[a]);
        }
        EXPECT_EQ(d.getSets(), modelSets(m));
        EXPECT_EQ(plain.getSets(), modelSets(m));
        EXPECT_EQ(d.getSetsCount(), m.groups());
    }
}

TEST(DisjointSetTest, MemberSetRefusalsChangeNothing) {
    velk::MemberDisjointSet d(3);
    d.merge(0, 1);
    for (const auto &call : std::vector<std::function<void()>>{
             [&] { d.merge(0, 3); }, [&] { (void)d.getSetSize(3); },
             [&] { (void)d.getSetMembers(size_t(-1)); }, [&] { (void)d.root(3); }}) {
        EXPECT_THROW(call(), std::out_of_range);
    }
    try {
        (void)d.getSetSize(7);
    } catch (const std::out_of_range &e) {
        EXPECT_STREQ(e.what(), "velk::MemberDisjointSet::getSetSize: element 7 is not below 3");
    }
    EXPECT_THROW(d.reset(size_t(-1)), std::length_error);
    EXPECT_EQ(d.getSets(), (std::vector<std::vector<size_t>>{{0, 1}, {2}}));
    EXPECT_EQ(d.getSetSize(1), 2u);
    d.reset(2);
    EXPECT_EQ(d.getSetMembers(1), (std::vector<size_t>{1}));
}

}  // namespace

// The replaceable allocation functions, for allocationsBeforeFailure. GCC takes the free of
// what a replaced operator new allocated for a mismatch once both are inlined.
#ifndef VELKPP_TEST_NO_NEW_HOOK
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void *operator new(size_t n) {
    if (allocationsBeforeFailure >= 0 && allocationsBeforeFailure-- == 0)
        throw std::bad_alloc();
    if (void *p = std::malloc(n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }
#endif
