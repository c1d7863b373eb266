// SPDX-License-Identifier: MIT
#include <velkpp/dsa/KD_Tree.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <utility>
#include <vector>

namespace {

using Point = std::vector<double>;
using Tree = velk::KD_Tree<Point, double, double>;

constexpr size_t kCount = 1000000;

// Equal coordinates give no split: the build must still end with a bounded depth, and
// ties are broken by value alone.
TEST(KD_TreeStress, MillionIdenticalPoints) {
    Tree kd(3);
    std::vector<double> values(kCount);
    for (size_t i = 0; i < kCount; ++i)
        values[i] = double(i);
    std::shuffle(values.begin(), values.end(), std::mt19937_64(1));
    const Point p{1.0, 2.0, 3.0};
    for (double v : values)
        kd.insert(p, v);
    EXPECT_EQ(kd.query(Point{0.0, 0.0, 0.0}, 1), 0.0);
    EXPECT_EQ(kd.query(p, 1000), 999.0);
    EXPECT_EQ(kd.query(p, int(kCount) + 5), double(kCount - 1));
    const std::vector<double> first = kd.rangeQuery(Point{9.0, 9.0, 9.0}, 5);
    EXPECT_EQ(first, (std::vector<double>{0, 1, 2, 3, 4}));
}

// Points on one line: every split falls along the same direction.
TEST(KD_TreeStress, MillionPointsOnALine) {
    Tree kd(3);
    for (size_t i = 0; i < kCount; ++i) {
        const double t = double(i);
        kd.insert(Point{t, 2 * t, -t}, t);
    }
    const double m = 500000.0;
    EXPECT_EQ(kd.rangeQuery(Point{m + 0.2, 2 * (m + 0.2), -(m + 0.2)}, 5),
              (std::vector<double>{m, m + 1, m - 1, m + 2, m - 2}));
    EXPECT_EQ(kd.query(Point{-1e9, -2e9, 1e9}, 1), 0.0);
    EXPECT_EQ(kd.query(Point{1e9, 2e9, -1e9}, 3), double(kCount - 3));
}

// Random points in batches, queries between them: each query runs the pending rebuild
// and must agree with brute force over everything inserted so far.
TEST(KD_TreeStress, MillionRandomPointsWithInsertsBetweenQueries) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> coord(-1000.0, 1000.0);
    Tree kd(3);
    std::vector<Point> points;
    points.reserve(kCount);
    auto nearestValue = [&](const Point &q, size_t k) {
        std::vector<std::pair<double, double>> all(points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            double d2 = 0.0;
            for (size_t c = 0; c < 3; ++c)
                d2 += velk::squ(points[i][c] - q[c]);
            all[i] = {d2, double(i)};
        }
        std::nth_element(all.begin(), all.begin() + long(k - 1), all.end());
        return all[k - 1].second;
    };
    const size_t batches[] = {1, 1000, 99000, 400000, 499999};
    for (size_t batch : batches) {
        for (size_t j = 0; j < batch; ++j) {
            points.push_back(Point{coord(rng), coord(rng), coord(rng)});
            kd.insert(points.back(), double(points.size() - 1));
        }
        for (int q = 0; q < 3; ++q) {
            const Point at{coord(rng), coord(rng), coord(rng)};
            const size_t k = std::min<size_t>(points.size(), size_t(1) << (4 * q));
            SCOPED_TRACE(points.size());
            EXPECT_EQ(kd.query(at, int(k)), nearestValue(at, k));
        }
    }
    EXPECT_EQ(points.size(), kCount);
}

// One insert before every query, as a growing random tree or online clustering does:
// each query folds its tail into trees of doubling sizes, and must agree with brute force
// over every point so far (distance, then value, then index), ties included.
TEST(KD_TreeStress, InsertBeforeEveryQuery) {
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<int> grid(0, 40);  // coarse: many ties and duplicates
    Tree kd(3);
    std::vector<Point> points;
    for (size_t step = 0; step < 30000; ++step) {
        points.push_back(Point{double(grid(rng)), double(grid(rng)), double(grid(rng))});
        kd.insert(points.back(), double(step % 1000));
        const Point q{grid(rng) + 0.5, double(grid(rng)), grid(rng) + 0.25};
        size_t best = 0;
        double bestD2 = 0.0;
        for (size_t i = 0; i < points.size(); ++i) {
            double d2 = 0.0;
            for (size_t c = 0; c < 3; ++c)
                d2 += velk::squ(points[i][c] - q[c]);
            const bool better =
                i == 0 || d2 < bestD2 || (d2 == bestD2 && double(i % 1000) < double(best % 1000));
            if (better) {
                best = i;
                bestD2 = d2;
            }
        }
        const auto got = kd.nearest(q, 1);
        ASSERT_EQ(got[0].index, best) << step;
        ASSERT_EQ(got[0].dist2, bestD2) << step;
    }
}

}  // namespace
