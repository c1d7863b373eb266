// SPDX-License-Identifier: MIT
// The k-d tree's erase: indices kept, values that stay in place, and erases mixed with
// every search against the plain definition.
#include "KD_TreeFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace kdtest;

// Values whose swap may throw stay in insertion order: erases in the trees and among the
// pending points, the rebuild that drops the holes and the release of everything must
// leave each value with its point.
TEST(KD_TreeEraseTest, ErasesKeepValuesThatStayInPlace) {
    using ValueTree = velk::KD_Tree<Point, double, FragileValue>;
    static_assert(!std::is_nothrow_swappable_v<FragileValue>);
    std::mt19937_64 rng(12);
    ValueTree kd(2);
    Brute<> brute{2, {}};
    auto add = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const Point p{static_cast<double>(rng() % 20), static_cast<double>(rng() % 20)};
            const double value = static_cast<double>(rng() % 50);
            kd.insert(p, value);
            brute.points.emplace_back(p, value);
            brute.erased.push_back(false);
            if (i % 70 == 69)
                (void)kd.query(p, 1);  // folds
        }
    };
    auto expectAll = [&]() {
        const Point q{7.5, 3.25};
        const std::vector<Ranked> want = brute.ranked(q);
        ASSERT_EQ(kd.size(), want.size());
        if (want.empty())
            return;
        expectSame(kd.nearest(q, want.size()), want, want.size(),
                   [](const FragileValue &v) { return v.x; });
    };
    add(400);
    for (size_t i = 0; i < 400; i += 3) {  // a third: holes stay in the trees
        EXPECT_TRUE(kd.erase(i));
        brute.erased[i] = true;
    }
    expectAll();
    for (size_t i = 0; i < 400; ++i)  // most of the rest: the trees are rebuilt without holes
        if (i % 7 != 0 && !brute.erased[i]) {
            EXPECT_TRUE(kd.erase(i));
            brute.erased[i] = true;
        }
    expectAll();
    add(100);
    for (size_t i = 0; i < brute.points.size(); ++i)  // all: everything is released
        if (!brute.erased[i]) {
            EXPECT_TRUE(kd.erase(i));
            brute.erased[i] = true;
        }
    expectAll();
    add(200);
    expectAll();
}

// The indices of the points of the model inside the box, ascending.
template <typename Key>
std::vector<size_t> bruteBox(const Brute<Key> &brute, const std::vector<Key> &lo,
                             const std::vector<Key> &hi) {
    std::vector<size_t> out;
    for (size_t i = 0; i < brute.points.size(); ++i) {
        if (i < brute.erased.size() && brute.erased[i])
            continue;
        bool inside = true;
        for (size_t c = 0; c < brute.dimension; ++c)
            inside =
                inside && lo[c] <= brute.points[i].first[c] && brute.points[i].first[c] <= hi[c];
        if (inside)
            out.push_back(i);
    }
    return out;
}

// Every search of the tree at q against the model: nearest, nearestWithin and within at
// radii on and just below an answer's distance (ties at the radius all in), countWithin,
// and inBox around q.
void expectSearches(const Tree &kd, const Brute<> &brute, const Point &q, size_t k,
                    std::mt19937_64 &rng, std::vector<Tree::Neighbor> &reused) {
    const std::vector<Ranked> want = brute.ranked(q);
    ASSERT_EQ(kd.size(), want.size());
    const size_t m = (std::min)(k, want.size());
    if (want.empty()) {
        EXPECT_THROW(kd.nearest(q, k), std::out_of_range);
    } else {
        expectSame(kd.nearest(q, k), want, m);
    }
    const double radii[] = {want.empty() ? 1.0 : want[rng() % want.size()].dist2, 0.0, inf};
    for (double radius2 : radii) {
        for (const double r : {radius2, radius2 > 0 ? std::nextafter(radius2, -inf) : radius2}) {
            SCOPED_TRACE(testing::Message() << "radius2 " << r << " k " << k);
            size_t inside = 0;
            while (inside < want.size() && want[inside].dist2 <= r)
                ++inside;
            expectSame(kd.within(q, r), want, inside);
            EXPECT_EQ(kd.countWithin(q, r), inside);
            expectSame(kd.nearestWithin(q, k, r), want, (std::min)(k, inside));
            kd.nearestWithin(q, k, r, reused);
            expectSame(reused, want, (std::min)(k, inside));
        }
    }
    // A box around q, sometimes flat or inverted along a coordinate.
    Point lo(q), hi(q);
    for (size_t c = 0; c < brute.dimension; ++c) {
        const double a = static_cast<double>(rng() % 5) * 0.5,
                     b = static_cast<double>(rng() % 5) * 0.5;
        lo[c] -= rng() % 6 == 0 ? -0.25 : a;  // inverted now and then
        hi[c] += b;
    }
    const std::vector<size_t> box = bruteBox(brute, lo, hi);
    EXPECT_EQ(kd.inBox(lo, hi), box);
    std::vector<size_t> into{7, 7, 7};
    kd.inBox(lo, hi, into);
    EXPECT_EQ(into, box);
}

// Erases mixed with runs of inserts, builds, clears and every search, on grids with
// many equal distances and on spread-out points: every answer as the model gives it,
// the count of inserts and the erase results included. Each round ends by erasing most
// points (the tree rebuilds and shrinks), then all, then inserting again.
TEST(KD_TreeEraseTest, ErasesAndEverySearchAgreeWithBruteForce) {
    std::mt19937_64 rng(2718);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    std::vector<Tree::Neighbor> reused;
    for (int round = 0; round < 40; ++round) {
        const size_t dim = 1 + pick(round % 5 == 0 ? 10 : 4);
        Tree kd(dim);
        Brute<> brute{dim, {}};
        const bool grid = round % 3 != 0;
        auto makePoint = [&]() {
            Point p(dim);
            for (double &x : p)
                x = grid ? static_cast<double>(pick(5)) * 0.5
                         : std::uniform_real_distribution<double>(-10, 10)(rng);
            return p;
        };
        auto add = [&]() {
            const Point p = makePoint();
            const double value = static_cast<double>(pick(4));
            kd.insert(p, value);
            brute.points.emplace_back(p, value);
            brute.erased.push_back(false);
        };
        auto erase = [&](size_t index) {
            const bool was = !brute.erased[index];
            EXPECT_EQ(kd.erase(index), was) << index;
            brute.erased[index] = true;
        };
        for (int step = 0; step < 300; ++step) {
            const size_t op = pick(100);
            if (op < 40) {
                for (size_t r = op < 5 ? 1 + pick(300) : 1 + pick(3); r > 0; --r)
                    add();
            } else if (op < 75) {
                for (size_t r = op < 45 ? 1 + pick(100) : 1; r > 0 && !brute.points.empty(); --r)
                    erase(pick(brute.points.size()));
            } else if (op < 78) {
                kd.build();
            } else if (op < 79) {
                kd.clear();
                brute = Brute<>{dim, {}};
            }
            ASSERT_EQ(kd.getInsertCount(), brute.points.size());
            SCOPED_TRACE(testing::Message() << "round " << round << " step " << step);
            expectSearches(kd, brute, makePoint(), 1 + pick(op < 90 ? 3 : 40), rng, reused);
        }
        for (size_t i = 0; i < brute.points.size(); ++i)  // most, in a random order
            if (pick(10) != 0)
                erase(pick(brute.points.size()));
        expectSearches(kd, brute, makePoint(), 5, rng, reused);
        for (size_t i = 0; i < brute.points.size(); ++i)
            erase(i);
        expectSearches(kd, brute, makePoint(), 2, rng, reused);
        EXPECT_EQ(kd.size(), 0u);
        EXPECT_THROW(kd.query(makePoint(), 1), std::out_of_range);
        for (int i = 0; i < 50; ++i)  // indices go on from the count given out
            add();
        expectSearches(kd, brute, makePoint(), 3, rng, reused);
        ASSERT_EQ(kd.nearest(brute.points.back().first, 1)[0].dist2, 0.0);
    }
}

// An erase inside a built tree and one among the pending points; the freed index is
// never given out again, and a fold after erases keeps every other point.
TEST(KD_TreeEraseTest, EraseKeepsOtherIndices) {
    Tree kd = cube();
    kd.build();
    EXPECT_TRUE(kd.erase(0));   // the point (0, 0, 0), in the tree
    EXPECT_FALSE(kd.erase(0));  // already gone
    EXPECT_EQ(kd.size(), 7u);
    EXPECT_EQ(kd.getInsertCount(), 8u);
    EXPECT_EQ(kd.query({0.1, 0.9, 0.1}, 1), 0.2);
    kd.insert({0, 0, 0}, 9);  // index 8, not 0
    EXPECT_EQ(kd.nearest({0, 0, 0}, 1)[0].index, 8u);
    EXPECT_TRUE(kd.erase(8));                // pending
    EXPECT_EQ(kd.query({0, 0, 0}, 1), 0.1);  // three at distance 4: the smallest value
    EXPECT_EQ(kd.inBox({0, 0, 0}, {0, 2, 2}), (std::vector<size_t>{2, 3, 6}));
    try {
        (void)kd.erase(9);
        ADD_FAILURE() << "an index never given out was erased";
    } catch (const std::out_of_range &e) {
        EXPECT_STREQ(e.what(), "velk::KD_Tree::erase: index 9, but only 9 points were inserted");
    }
    EXPECT_EQ(kd.size(), 7u);
    for (size_t i : {1u, 2u, 3u, 4u, 6u, 7u})
        EXPECT_TRUE(kd.erase(i));
    EXPECT_EQ(kd.rangeQuery({9, 9, 9}, 3), (std::vector<double>{0.5}));
    EXPECT_TRUE(kd.erase(5));
    EXPECT_THROW(kd.query({0, 0, 0}, 1), std::out_of_range);
    EXPECT_TRUE(kd.within({0, 0, 0}, inf).empty());
    EXPECT_TRUE(kd.nearestWithin({0, 0, 0}, 3, inf).empty());
    EXPECT_EQ(kd.countWithin({0, 0, 0}, inf), 0u);
    EXPECT_TRUE(kd.inBox({-inf, -inf, -inf}, {inf, inf, inf}).empty());
    EXPECT_THROW((void)kd.erase(9), std::out_of_range);
    kd.clear();  // counts from 0 again
    EXPECT_EQ(kd.getInsertCount(), 0u);
    EXPECT_THROW((void)kd.erase(0), std::out_of_range);
}

}  // namespace
