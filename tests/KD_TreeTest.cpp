// SPDX-License-Identifier: MIT
// The k-d tree: answers against the plain definition, every kind of key and value, copies
// and moves, bad arguments, errors midway and threads.
#include "KD_TreeFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace kdtest;

TEST(KD_TreeTest, CubeQueries) {
    const Tree kd = cube();
    struct Case {
        Point q;
        int k;
        double want;
    };
    const Case cases[] = {
        {{0.1, 0.9, 0.1}, 1, 0.0},  // nearest lies across the first split
        {{0.1, 1.9, 0.1}, 1, 0.2},    {{1.1, 1.9, 1.1}, 1, 0.7},
        {{0.1, 1.9, 3.1}, 1, 0.6},    {{0.1, -51.9, 10.1}, 1, 0.3},  // far outside
        {{0.1, 0.9, 0.1}, 2, 0.2},    {{0.1, 0.9, 0.1}, 8, 0.7},     // k = n: the farthest
        {{0.1, 0.9, 0.1}, 9, 0.7},                                   // k > n: still the farthest
        {{0.1, 0.9, 0.1}, 1000, 0.7}, {{2, 0, 2}, 1, 0.5},           // on a stored point
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(kd.query(c.q, c.k), c.want);
    }
    EXPECT_EQ(kd.rangeQuery({0.1, 0.9, 0.1}, 3), (std::vector<double>{0.0, 0.2, 0.1}));
    EXPECT_EQ(kd.rangeQuery({0.1, 0.9, 0.1}, 20).size(), 8u);
}

TEST(KD_TreeTest, EqualDistancesGoByValue) {
    Tree kd(2);
    kd.insert({1, 0}, 5);
    kd.insert({-1, 0}, 3);
    kd.insert({0, 1}, 4);
    EXPECT_EQ(kd.rangeQuery({0, 0}, 4), (std::vector<double>{3, 4, 5}));
    const double want[] = {3, 4, 5, 5};
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(kd.query({0, 0}, k), want[k - 1]) << k;

    // An insert after a query is seen by the next query, which rebuilds.
    kd.insert({0, 0.5}, 9);
    EXPECT_EQ(kd.query({0, 0}, 1), 9);
    EXPECT_EQ(kd.rangeQuery({0, 0}, 5), (std::vector<double>{9, 3, 4, 5}));

    // Same position, several values: the smallest first; equal points are all kept.
    Tree same(1);
    for (double value : {3.0, 1.0, 2.0, 1.0})
        same.insert({1}, value);
    EXPECT_EQ(same.rangeQuery({1}, 9), (std::vector<double>{1, 1, 2, 3}));
    EXPECT_EQ(same.query({-7}, 3), 2);
}

TEST(KD_TreeTest, FewPoints) {
    Tree one(1);
    one.insert({4}, 7);
    EXPECT_EQ(one.query({-1}, 1), 7);
    EXPECT_EQ(one.query({9}, 3), 7);

    Tree line(1);  // coordinates 3, 1, 2
    line.insert({3}, 0);
    line.insert({1}, 1);
    line.insert({2}, 2);
    EXPECT_EQ(line.rangeQuery({0}, 3), (std::vector<double>{1, 2, 0}));
    EXPECT_EQ(line.rangeQuery({2.6}, 3), (std::vector<double>{0, 2, 1}));
    EXPECT_EQ(line.query({1.5}, 1), 1);  // 1 and 2 equally near: value 1 wins
}

TEST(KD_TreeTest, BuildIsLazyAndRepeatable) {
    Tree kd(2);
    kd.build();  // nothing to build
    kd.insert({0, 0}, 1);
    kd.build();
    kd.build();
    EXPECT_EQ(kd.query({5, 5}, 1), 1);
    kd.insert({4, 4}, 2);  // Stale again: the query rebuilds over both
    EXPECT_EQ(kd.query({5, 5}, 1), 2);
    EXPECT_EQ(kd.query({5, 5}, 2), 1);
}

// A squared distance of inf - inf counts as +inf: the point is still an answer, after
// every finite one and by value among the infinite ones.
TEST(KD_TreeTest, InfiniteCoordinates) {
    struct Case {
        std::vector<Point> points;  // values 0, 1, 2, ... in this order
        Point q;
        std::vector<double> want;  // rangeQuery(q, n)
    };
    const Case cases[] = {
        {{{inf}}, {inf}, {0}},                     // the one point, never an unfilled slot
        {{{inf}, {-inf}, {3}}, {inf}, {0, 1, 2}},  // all three infinitely far: by value
        {{{inf}, {4}, {-inf}}, {3}, {1, 0, 2}},    // finite first
        {{{inf, 0}, {0, inf}, {1, 1}}, {inf, 1}, {0, 1, 2}},
        {{{1, inf}, {1, -inf}, {2, 0}}, {1, inf}, {0, 1, 2}},  // an infinite query: all tie
        {{{-inf},
          {-inf},
          {-inf},
          {-inf},
          {-inf},
          {-inf},
          {-inf},
          {-inf},
          {-inf},
          {-inf},
          {-inf},
          {-1}},
         {-1},
         {11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},    // past one leaf
        {{{1e200}, {-1e200}, {0}}, {0}, {2, 0, 1}},  // overflowing squares tie, by value
        {{{inf}, {inf}, {inf}, {inf}, {0}}, {inf}, {0, 1, 2, 3, 4}},  // four inf - inf at once
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.points.size() << " points, query " << c.q[0]);
        Tree kd(c.q.size());
        for (size_t i = 0; i < c.points.size(); ++i)
            kd.insert(c.points[i], static_cast<double>(i));
        const int n = static_cast<int>(c.points.size());
        for (const bool built : {false, true}) {  // the points unindexed, then in a tree
            SCOPED_TRACE(built);
            if (built)
                kd.build();
            EXPECT_EQ(kd.rangeQuery(c.q, n + 1), c.want);
            for (int k = 1; k <= n; ++k)
                EXPECT_EQ(kd.query(c.q, k), c.want[static_cast<size_t>(k - 1)]) << k;
            // Counted as within() finds them: an infinite radius takes the inf - inf ones too.
            for (const double radius2 : {inf, 1e300, 0.0})
                EXPECT_EQ(kd.countWithin(c.q, radius2), kd.within(c.q, radius2).size()) << radius2;
            EXPECT_EQ(kd.countWithin(c.q, inf), c.points.size());
        }
    }
}

// A coordinate with <, !=, - and * but no ==: every member compiles and a NaN is still
// refused.
struct NoEqual {
    double x = 0;
    NoEqual() = default;
    NoEqual(double _x) : x(_x) {}  // implicit, so that {1, 2} makes a key
    explicit operator double() const { return x; }
    friend bool operator<(NoEqual a, NoEqual b) { return a.x < b.x; }
    friend bool operator!=(NoEqual a, NoEqual b) { return a.x != b.x; }
    friend NoEqual operator-(NoEqual a, NoEqual b) { return a.x - b.x; }
    friend NoEqual operator*(NoEqual a, NoEqual b) { return a.x * b.x; }
};

TEST(KD_TreeTest, KeysNeedNoEquality) {
    using NoEqualTree = velk::KD_Tree<std::vector<NoEqual>, NoEqual, double>;
    NoEqualTree kd(2);
    for (int i = 0; i < 100; ++i)  // past a fold
        kd.insert({static_cast<double>(i % 10), static_cast<double>(i / 10)}, i);
    EXPECT_EQ(kd.query({3.1, 4.2}, 1), 43.0);
    EXPECT_EQ(kd.rangeQuery({0, 0}, 2), (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(kd.nearest({9, 9}, 1).at(0).index, 99u);
    EXPECT_EQ(kd.within({0, 0}, 0.0).size(), 1u);
    EXPECT_EQ(kd.nearest(std::vector<std::vector<NoEqual>>{{0, 0}}, 1).at(0).at(0).value, 0.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(kd.insert({1, nan}, 1), std::invalid_argument);
    EXPECT_THROW((void)kd.query({nan, 1}, 1), std::invalid_argument);
    kd.build();
    EXPECT_EQ(kd.size(), 100u);
}

// A braced list of coordinates is one point, on a tree of one coordinate too, where it
// could also be read as a batch of one; a braced list of points is still a batch.
TEST(KD_TreeTest, BracedPointIsOnePoint) {
    Tree line(1);
    for (int i = 0; i < 5; ++i)
        line.insert({static_cast<double>(i)}, 10.0 + i);
    const double x = 2.2;
    const std::vector<Tree::Neighbor> one = line.nearest({x}, 2);
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0].value, 12.0);
    EXPECT_EQ(one[1].value, 13.0);
    EXPECT_EQ(line.nearest({0}, 1).at(0).index, 0u);
    EXPECT_EQ(line.nearest({4.0}, 1).at(0).index, 4u);
    const Point p{0.1}, q{3.9};
    const std::vector<std::vector<Tree::Neighbor>> batch = line.nearest({p, q}, 1);
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch[1].at(0).index, 4u);
    EXPECT_EQ(line.nearest({p}, 1).at(0).index, 0u);  // a Keys in braces: that point
    Tree plane = cube();
    EXPECT_EQ(plane.nearest({0.1, 0.9, 0.1}, 2).at(1).value, 0.2);
}

// Integral coordinates are subtracted and squared in double: no overflow, no wrap.
template <typename Key>
void checkIntegralKeys() {
    using Keys = std::vector<Key>;
    velk::KD_Tree<Keys, Key, double> kd(1);
    kd.insert({65536}, 1);
    kd.insert({10}, 2);
    EXPECT_EQ(kd.query({0}, 1), 2);  // 65536^2 wraps to 0 in 32 bits
    const Key hi = (std::numeric_limits<Key>::max)(), lo = (std::numeric_limits<Key>::min)();
    velk::KD_Tree<Keys, Key, double> wide(2);
    wide.insert({hi, hi}, 1);
    wide.insert({lo, lo}, 2);
    wide.insert({hi, lo}, 3);
    wide.insert({0, 0}, 4);
    EXPECT_EQ(wide.rangeQuery({lo, lo}, 9), (std::vector<double>{2, 4, 3, 1}));

    std::mt19937_64 rng(5);
    // The last rounds are large enough for the build's blocks, where ties along the split
    // are shared out between the sides.
    for (int round = 0; round < 50; ++round) {
        const size_t dim = 1 + rng() % 3, n = 1 + rng() % (round < 40 ? 200 : 3000);
        velk::KD_Tree<Keys, Key, double> tree(dim);
        Brute<Key> brute{dim, {}};
        auto coordinate = [&]() {
            // Either the full range or a few values, for ties.
            return round % 2 ? static_cast<Key>(rng()) : hi / 4 * static_cast<Key>(rng() % 5);
        };
        for (size_t i = 0; i < n; ++i) {
            Keys p(dim);
            for (Key &x : p)
                x = coordinate();
            const double value = static_cast<double>(rng() % 7);
            tree.insert(p, value);
            brute.points.emplace_back(p, value);
        }
        for (int q = 0; q < 5; ++q) {
            Keys p(dim);
            for (Key &x : p)
                x = coordinate();
            const int k = 1 + static_cast<int>(rng() % (n + 2));
            SCOPED_TRACE(testing::Message() << "round " << round << " k " << k);
            ASSERT_EQ(tree.rangeQuery(p, k), brute.nearest(p, k));
        }
    }
}

TEST(KD_TreeTest, IntegralKeys) {
    checkIntegralKeys<int>();
    checkIntegralKeys<long long>();
}

// A move takes the points; the source keeps its dimension and holds none.
TEST(KD_TreeTest, MovesLeaveAnEmptyTree) {
    Tree a = cube();
    Tree b(std::move(a));
    EXPECT_EQ(b.query({0.1, 1.9, 0.1}, 1), 0.2);
    // NOLINTNEXTLINE(bugprone-use-after-move): a moved-from tree is empty
    EXPECT_THROW(a.query({0, 0, 0}, 1), std::out_of_range);
    a.insert({1, 1, 1}, 4);  // still dimension 3
    EXPECT_EQ(a.rangeQuery({0, 0, 0}, 9), (std::vector<double>{4}));

    Tree c(1);
    c = std::move(b);
    EXPECT_EQ(c.query({0.1, 1.9, 0.1}, 1), 0.2);
    // NOLINTNEXTLINE(bugprone-use-after-move): a moved-from tree is empty
    EXPECT_THROW(b.query({0, 0, 0}, 1), std::out_of_range);
    b.insert({1, 1, 1}, 5);
    EXPECT_EQ(b.query({0, 0, 0}, 1), 5);

    // Moved with a folded tree and pending points: the target holds them all, and the
    // source starts again from index 0.
    Tree pending(2);
    for (int i = 0; i < 40; ++i)
        pending.insert({static_cast<double>(i), 0}, i);
    EXPECT_EQ(pending.query({0, 0}, 1), 0);  // folds the 40
    pending.insert({0.5, 0}, 40);
    const Tree d = std::move(pending);
    EXPECT_EQ(d.nearest(Point{0.4, 0}, 2)[0].index, 40u);
    EXPECT_EQ(d.size(), 41u);
    EXPECT_EQ(pending.size(), 0u);  // NOLINT(bugprone-use-after-move): moved-from is empty
    for (int i = 0; i < 40; ++i)
        pending.insert({static_cast<double>(-i), 0}, i);
    EXPECT_EQ(pending.nearest(Point{-39, 0}, 1)[0].index, 39u);
}

// A copy holds points of its own: inserts into either, folds included, leave the other's
// answers as they were.
TEST(KD_TreeTest, CopiesAreIndependent) {
    Tree a(2);
    for (int i = 0; i < 100; ++i)
        a.insert({static_cast<double>(i), 0}, i);
    EXPECT_EQ(a.query({0, 0}, 1), 0);  // a built tree with leaves, then pending points
    a.insert({-5, 0}, 100);
    Tree b(a);
    Tree c(1);
    c = a;
    for (int i = 0; i < 40; ++i)  // enough to fold into a's trees
        a.insert({-0.5, 0}, 200 + i);
    EXPECT_EQ(a.query({-0.4, 0}, 1), 200);
    for (const Tree *t : {&b, &c}) {
        EXPECT_EQ(t->size(), 101u);
        EXPECT_EQ(t->query({-0.4, 0}, 1), 0);
        EXPECT_EQ(t->query({-4, 0}, 1), 100);
        EXPECT_EQ(t->rangeQuery({50.2, 0}, 3), (std::vector<double>{50, 51, 49}));
    }
    b.insert({-0.4, 0}, 300);
    EXPECT_EQ(b.query({-0.4, 0}, 1), 300);
    EXPECT_EQ(c.query({-0.4, 0}, 1), 0);
}

TEST(KD_TreeTest, ClearAndReset) {
    Tree kd = cube();
    kd.clear();
    EXPECT_EQ(kd.size(), 0u);
    EXPECT_THROW(kd.query({0, 0, 0}, 1), std::out_of_range);
    kd.insert({1, 1, 1}, 4);  // dimension 3 kept
    EXPECT_EQ(kd.query({0, 0, 0}, 1), 4);

    kd.reset(1);
    EXPECT_EQ(kd.getDimension(), 1u);
    EXPECT_THROW(kd.query({0}, 1), std::out_of_range);
    kd.reserve(100);
    EXPECT_THROW(kd.reserve((std::numeric_limits<size_t>::max)() / 2), std::length_error);
    kd.insert({2}, 5);
    kd.insert({-1, 100}, 6);  // only the first coordinate counts
    EXPECT_EQ(kd.query({0}, 1), 6);
    // Indices count from 0 again after clear() or reset().
    const auto got = kd.nearest(Point{0}, 2);
    EXPECT_EQ(got[0].index, 1u);
    EXPECT_EQ(got[0].dist2, 1.0);
    EXPECT_EQ(got[1].index, 0u);
    EXPECT_EQ(got[1].dist2, 4.0);

    Tree none;  // dimension 0 until reset
    EXPECT_THROW(none.insert({1}, 1), std::logic_error);
    EXPECT_THROW(none.query({1}, 1), std::logic_error);
    EXPECT_THROW(none.rangeQuery({1}, 1), std::logic_error);
    none.reset(2);
    none.insert({1, 2}, 3);
    EXPECT_EQ(none.query({0, 0}, 1), 3);
}

TEST(KD_TreeTest, BadArgumentsChangeNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(Tree(0), std::invalid_argument);

    Tree empty(2);
    EXPECT_THROW(empty.query({0, 0}, 1), std::out_of_range);
    EXPECT_THROW(empty.rangeQuery({0, 0}, 1), std::out_of_range);

    Tree kd = cube();
    std::vector<Tree::Neighbor> out{{5, 1.0, -2.0}};
    EXPECT_THROW(kd.reset(0), std::invalid_argument);
    // More points than a tree holds: refused before anything is allocated, whatever the
    // dimension (at 1, the memory asked for would not be beyond what vectors hold).
    EXPECT_THROW(kd.reserve((size_t{1} << 32) + 1), std::length_error);
    EXPECT_THROW(Tree(1).reserve((size_t{1} << 32) + 1), std::length_error);
    EXPECT_THROW(Tree().reserve((size_t{1} << 32) + 1), std::length_error);
    EXPECT_THROW(kd.insert({1, 1}, 9), std::invalid_argument);       // too short
    EXPECT_THROW(kd.insert({1, nan, 1}, 9), std::invalid_argument);  // NaN coordinate
    EXPECT_THROW(kd.insert({0.1, 0.9, 0.1}, nan), std::invalid_argument);
    struct Case {
        Point q;
        int k;
    };
    const Case bad[] = {{{0, 0, 0}, 0}, {{0, 0, 0}, -3}, {{0, 0}, 1}, {{0, 0, nan}, 1}};
    for (const Case &c : bad) {
        SCOPED_TRACE(c.k);
        EXPECT_THROW(kd.query(c.q, c.k), std::invalid_argument);
        EXPECT_THROW(kd.rangeQuery(c.q, c.k), std::invalid_argument);
        if (c.k >= 0) {
            EXPECT_THROW(kd.nearest(c.q, static_cast<size_t>(c.k)), std::invalid_argument);
            EXPECT_THROW(kd.nearest(c.q, static_cast<size_t>(c.k), out), std::invalid_argument);
        }
    }
    EXPECT_THROW(empty.nearest({0, 0}, 1, out), std::out_of_range);
    EXPECT_THROW(Tree().nearest({0}, 1, out), std::logic_error);
    const std::pair<Point, double> badRadius[] = {
        {{0, 0, 0}, -1}, {{0, 0, 0}, nan}, {{0, nan, 0}, 1}, {{0, 0}, 1}};
    for (const auto &[q, radius2] : badRadius) {
        EXPECT_THROW(kd.within(q, radius2), std::invalid_argument);
        EXPECT_THROW(kd.within(q, radius2, out), std::invalid_argument);
    }
    EXPECT_THROW(Tree().within({0}, 1), std::logic_error);
    EXPECT_THROW(Tree().within({0}, 1, out), std::logic_error);
    // A rejected call into a vector leaves what it held.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].index, 5u);
    EXPECT_EQ(out[0].value, -2.0);
    EXPECT_TRUE(empty.within({0, 0}, inf).empty());
    EXPECT_THROW(empty.nearest(std::vector<Point>{{0, 0}}, 1), std::out_of_range);
    EXPECT_TRUE(empty.nearest(std::vector<Point>{}, 1).empty());
    // A batch names the point at fault.
    try {
        (void)kd.nearest(std::vector<Point>{{0, 0, 0}, {1, 1, 1}, {1, nan, 1}}, 2);
        ADD_FAILURE() << "a NaN in the batch was accepted";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(
            e.what(),
            "velk::KD_Tree::nearest: point 2 of the batch: coordinate 1 of the point is NaN");
    }
    EXPECT_THROW(kd.nearest(std::vector<Point>{{0, 0, 0}, {1, 1}}, 2), std::invalid_argument);
    EXPECT_THROW(kd.nearest(std::vector<Point>{{0, 0, 0}}, 0), std::invalid_argument);
    EXPECT_EQ(kd.size(), 8u);
    EXPECT_EQ(kd.getDimension(), 3u);
    // Still the eight corners, dimension 3.
    EXPECT_EQ(kd.rangeQuery({0.1, 0.9, 0.1}, 9),
              (std::vector<double>{0.0, 0.2, 0.1, 0.3, 0.4, 0.6, 0.5, 0.7}));
}

// Answers into a vector replace what it held and keep its memory: once it held the
// largest answer, the smaller ones, radius searches among them, allocate nothing.
TEST(KD_TreeTest, AnswersIntoAVectorKeepItsMemory) {
    const Tree kd = cube();
    std::vector<Tree::Neighbor> out;
    kd.within({1, 1, 1}, inf, out);
    ASSERT_EQ(out.size(), 8u);
    const Tree::Neighbor *const memory = out.data();
    const size_t capacity = out.capacity();
    auto values = [&]() {
        std::vector<double> v;
        for (const Tree::Neighbor &a : out)
            v.push_back(a.value);
        return v;
    };
    kd.nearest({0.1, 0.9, 0.1}, 3, out);
    EXPECT_EQ(values(), (std::vector<double>{0.0, 0.2, 0.1}));
    kd.within({0, 0, 0}, 0.0, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].index, 0u);
    EXPECT_EQ(out[0].dist2, 0.0);
    kd.within({5, 5, 5}, 1.0, out);
    EXPECT_TRUE(out.empty());
    kd.nearest({2, 2, 2.5}, 9, out);
    EXPECT_EQ(values(), (std::vector<double>{0.7, 0.5, 0.6, 0.4, 0.3, 0.1, 0.2, 0.0}));
    EXPECT_EQ(out.data(), memory);
    EXPECT_EQ(out.capacity(), capacity);
}

// Once built, a tree is read by many threads at once. Under ThreadSanitizer this shows
// that the reads write nothing, and that a batch rebuilds before its threads start.
TEST(KD_TreeTest, ThreadsShareABuiltTree) {
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> coord(-100, 100);
    auto randomPoint = [&]() { return Point{coord(rng), coord(rng), coord(rng)}; };
    Tree kd(3);
    for (int i = 0; i < 5000; ++i)
        kd.insert(randomPoint(), static_cast<double>(i % 97));
    kd.build();
    std::vector<Point> queries(100);
    for (Point &q : queries)
        q = randomPoint();
    const Tree &tree = kd;
    auto same = [](const std::vector<Tree::Neighbor> &a, const std::vector<Tree::Neighbor> &b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].index != b[i].index || a[i].dist2 != b[i].dist2 || a[i].value != b[i].value)
                return false;
        return true;
    };
    std::vector<std::vector<Tree::Neighbor>> near, around;
    for (const Point &q : queries) {
        near.push_back(tree.nearest(q, 40));
        around.push_back(tree.within(q, 400));
    }
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> readers;
    for (size_t t = 0; t < wrong.size(); ++t)
        readers.emplace_back([&, t] {
            std::vector<Tree::Neighbor> out;  // each thread's own
            for (size_t i = 0; i < queries.size(); ++i) {
                const Point &q = queries[(i + 25 * t) % queries.size()];
                const size_t j = (i + 25 * t) % queries.size();
                wrong[t] += !same(tree.nearest(q, 40), near[j]);
                wrong[t] += !same(tree.within(q, 400), around[j]);
                tree.nearest(q, 40, out);
                wrong[t] += !same(out, near[j]);
                tree.within(q, 400, out);
                wrong[t] += !same(out, around[j]);
                wrong[t] += tree.query(q, 40) != near[j].back().value;
                wrong[t] += tree.rangeQuery(q, 3).back() != near[j][2].value;
            }
        });
    for (std::thread &r : readers)
        r.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));

    kd.insert({0, 0, 0}, -1);  // pending: the batch rebuilds once, then its threads read
    const auto batch = tree.nearest(queries, 40, 4);
    for (size_t i = 0; i < queries.size(); ++i)
        EXPECT_TRUE(same(batch[i], tree.nearest(queries[i], 40))) << i;
}

// A value without a default constructor, ordered as its number.
struct Tag {
    explicit Tag(double _x) : x(_x) {}
    double x;
    friend bool operator<(const Tag &a, const Tag &b) { return a.x < b.x; }
};

// Values that are not plain (a string, a type without a default constructor) are copied
// into the answers whole, plain ones member by member: the answers are the same, ties
// by value included, below and beyond the 256 answers that stay sorted as they arrive.
TEST(KD_TreeTest, AnswersAreTheSameForEveryKindOfValue) {
    std::mt19937_64 rng(11);
    auto grid = [&]() { return static_cast<double>(rng() % 9); };  // many equal distances
    Tree plain(2);
    velk::KD_Tree<Point, double, std::string> named(2);
    velk::KD_Tree<Point, double, Tag> tagged(2);
    for (int i = 0; i < 700; ++i) {
        const Point p{grid(), grid()};
        const int value = static_cast<int>(rng() % 300);
        plain.insert(p, value);
        named.insert(p, std::string(1, static_cast<char>('A' + value / 26)) +
                            static_cast<char>('a' + value % 26));  // ordered as value
        tagged.insert(p, Tag(value));
    }
    auto ranked = [](const std::vector<Tree::Neighbor> &answers) {
        std::vector<Ranked> out;
        for (const Tree::Neighbor &a : answers)
            out.push_back({a.index, a.dist2, a.value});
        return out;
    };
    auto ofName = [](const std::string &s) { return (s[0] - 'A') * 26.0 + (s[1] - 'a'); };
    auto ofTag = [](const Tag &t) { return t.x; };
    std::vector<velk::KD_Tree<Point, double, std::string>::Neighbor> reused;
    for (const Point &q : {Point{4, 4}, Point{0.5, 8}, Point{-3, 4.5}}) {
        for (size_t k : {size_t{1}, size_t{7}, size_t{100}, size_t{400}}) {
            SCOPED_TRACE(k);
            const std::vector<Ranked> want = ranked(plain.nearest(q, k));
            expectSame(named.nearest(q, k), want, want.size(), ofName);
            expectSame(tagged.nearest(q, k), want, want.size(), ofTag);
            expectSame(named.nearest(std::vector<Point>{q}, k, 2).at(0), want, want.size(), ofName);
            named.nearest(q, k, reused);
            expectSame(reused, want, want.size(), ofName);
        }
        for (double radius2 : {0.0, 2.0, 9.0, 40.0}) {  // from a few answers to over 256
            SCOPED_TRACE(radius2);
            const std::vector<Ranked> want = ranked(plain.within(q, radius2));
            expectSame(named.within(q, radius2), want, want.size(), ofName);
            expectSame(tagged.within(q, radius2), want, want.size(), ofTag);
            named.within(q, radius2, reused);
            expectSame(reused, want, want.size(), ofName);
        }
    }
    EXPECT_GT(plain.within({4, 4}, 40.0).size(), 256u);
}

// The build splits at the box's midpoint, else at the median of nine evenly spread
// samples; here those nine hold the largest first coordinates, far beyond the rest, so
// both would leave almost nothing on one side and the exact median is selected instead.
// The tree must still answer as the definition.
// within() at radii that put its answers in few or many buckets of distance: a grid with
// many equal distances, 40 copies of one point (as many answers at distance 0 as a
// bucket's sort takes at once), far points that a huge finite radius takes in, and radii
// of 0, of the smallest positive double and of an answer's distance at 30 to 3000 answers.
TEST(KD_TreeTest, WithinSortsAnyNumberOfAnswers) {
    Tree kd(2);
    Brute<> brute{2, {}};
    auto add = [&](const Point &p) {
        const double value = static_cast<double>((brute.points.size() * 7) % 11);  // ties
        kd.insert(p, value);
        brute.points.push_back({p, value});
    };
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 60; ++y)
            add({x * 0.5, y * 0.5});
    for (int i = 0; i < 40; ++i)
        add({10, 10});
    add({1e150, 0});
    add({-1e150, 3});
    std::vector<Tree::Neighbor> reused;
    for (const Point &q : {Point{10, 10}, Point{3.25, 14.75}, Point{0, 0}}) {
        const std::vector<Ranked> want = brute.ranked(q);
        std::vector<double> radii = {0.0, 5e-324, 1e300, 1e301 * 1e301};
        for (size_t count : {size_t{30}, size_t{150}, size_t{300}, size_t{3000}})
            radii.push_back(want[count].dist2);
        for (double radius2 : radii) {
            SCOPED_TRACE(testing::Message() << "q " << q[0] << "," << q[1] << " r2 " << radius2);
            size_t inside = 0;
            while (inside < want.size() && want[inside].dist2 <= radius2)
                ++inside;
            expectSame(kd.within(q, radius2), want, inside);
            kd.within(q, radius2, reused);
            expectSame(reused, want, inside);
        }
    }
}

TEST(KD_TreeTest, LopsidedSampleFallsBackToExactMedian) {
    std::mt19937_64 rng(9);
    for (size_t n : {size_t{90}, size_t{200}, size_t{1000}}) {
        const size_t step = n / 9;
        Tree kd(2);
        Brute<> brute{2, {}};
        for (size_t i = 0; i < n; ++i) {
            const bool sampled = i % step == 0 && i / step < 9;
            const Point p{sampled ? 1000.0 + static_cast<double>(i)
                                  : static_cast<double>(rng() % 50),
                          static_cast<double>(rng() % 4) * 0.25};
            const double value = static_cast<double>(rng() % 10);
            kd.insert(p, value);
            brute.points.emplace_back(p, value);
        }
        for (int q = 0; q < 40; ++q) {
            const Point p{static_cast<double>(rng() % 1300) - 100.0,
                          static_cast<double>(rng() % 3)};
            const int k = 1 + static_cast<int>(rng() % (n + 1));
            SCOPED_TRACE(testing::Message() << "n " << n << " k " << k);
            ASSERT_EQ(kd.rangeQuery(p, k), brute.nearest(p, k));
        }
    }
}

// Random trees against the definition: coordinates on a coarse grid (duplicate points
// and many equal distances), all equal along some dimensions or all of them, continuous,
// in tight clusters far apart, or drawn from the extremes (infinities, signed zeros,
// denormals, DBL_MAX, values whose squares overflow); values with repeats; queries on,
// near and between stored points; every k from 1 to beyond n; inserting after a query.
TEST(KD_TreeTest, AgreesWithBruteForce) {
    std::mt19937_64 rng(20240611);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    std::vector<Tree::Neighbor> reused;  // answers into one vector, across trees and sizes
    for (int round = 0; round < 400; ++round) {
        const size_t dim = 1 + pick(round % 4 == 0 ? 10 : 5);  // own code up to 8, then general
        const size_t n = 1 + pick(round < 300 ? 60 : 3000);
        const int kind = static_cast<int>(pick(6));
        std::vector<bool> flat(dim);
        for (size_t c = 0; c < dim; ++c)
            flat[c] = kind == 3 || pick(4) == 0;
        auto coordinate = [&](size_t c) {
            if (flat[c])
                return 1.5;
            if (kind == 0)
                return std::uniform_real_distribution<double>(-10, 10)(rng);
            if (kind == 4) {
                const double big = (std::numeric_limits<double>::max)();
                const double extremes[] = {inf,  -inf,     0.0,      -0.0,     5e-324, -5e-324,
                                           big,  -big,     1.3e154,  -1.3e154, 1e154,  1.0,
                                           -1.0, 2.0e-308, 1.5e-154, 7.0};
                return extremes[pick(sizeof extremes / sizeof extremes[0])];
            }
            if (kind == 5)  // tight clusters far apart: queries land in the gaps
                return static_cast<double>(pick(3)) * 1000.0 +
                       std::uniform_real_distribution<double>(-1, 1)(rng);
            return static_cast<double>(pick(5)) * 0.5 - 1.0;
        };
        auto makePoint = [&]() {
            Point p(dim + pick(2));  // a longer key is fine
            for (size_t c = 0; c < p.size(); ++c)
                p[c] = c < dim ? coordinate(c) : 1e9;
            return p;
        };
        Tree kd(dim);
        Brute<> brute{dim, {}};
        auto add = [&]() {
            const Point p = makePoint();
            const double value = static_cast<double>(pick(n < 8 ? 3 : n / 2));
            kd.insert(p, value);
            brute.points.emplace_back(p, value);
        };
        for (size_t i = 0; i < n; ++i)
            add();
        const size_t total = n + 1;
        std::vector<Point> queries;
        std::vector<std::vector<Ranked>> wants;
        for (int q = 0; q < 12; ++q) {
            if (q == 6) {
                add();  // a query after this sees the point
                queries.clear();
                wants.clear();
            }
            Point point =
                pick(3) == 0 ? brute.points[pick(brute.points.size())].first : makePoint();
            if (pick(2) == 0)
                for (size_t c = 0; c < dim; ++c)
                    point[c] += std::uniform_real_distribution<double>(-0.3, 0.3)(rng);
            const int ks[] = {1, 2, 10, static_cast<int>(1 + pick(total + 3)),
                              static_cast<int>(total + 2)};
            const std::vector<Ranked> want = brute.ranked(point);
            SCOPED_TRACE(testing::Message()
                         << "round " << round << " dim " << dim << " n " << want.size());
            for (int k : ks) {
                SCOPED_TRACE(k);
                const size_t m = (std::min)(want.size(), static_cast<size_t>(k));
                std::vector<double> values;
                for (size_t i = 0; i < m; ++i)
                    values.push_back(want[i].value);
                ASSERT_EQ(kd.rangeQuery(point, k), values);
                ASSERT_EQ(kd.query(point, k), want[m - 1].value);
                expectSame(kd.nearest(point, static_cast<size_t>(k)), want, m);
                kd.nearest(point, static_cast<size_t>(k), reused);
                expectSame(reused, want, m);
            }
            // A radius exactly at an answer's distance includes it and every tie with it.
            const size_t at = pick(want.size());
            const double radius2 = want[at].dist2;
            size_t inside = at + 1;
            while (inside < want.size() && want[inside].dist2 == radius2)
                ++inside;
            expectSame(kd.within(point, radius2), want, inside);
            kd.within(point, radius2, reused);
            expectSame(reused, want, inside);
            size_t below = at;
            while (below > 0 && want[below - 1].dist2 == radius2)
                --below;
            if (radius2 > 0)
                expectSame(kd.within(point, std::nextafter(radius2, -inf)), want, below);
            queries.push_back(point);
            wants.push_back(want);
        }
        // A batch answers as single calls do, on any number of threads.
        const size_t k = 1 + pick(12);
        const auto batch = kd.nearest(queries, k, static_cast<unsigned>(pick(4)));
        ASSERT_EQ(batch.size(), queries.size());
        for (size_t i = 0; i < queries.size(); ++i)
            expectSame(batch[i], wants[i], (std::min)(k, brute.points.size()));
    }
}

// An error thrown in the middle of an insert, a build or a query that folds leaves a tree
// that answers as before: a failed insert stores nothing, a failed fold leaves its points
// pending, and the next call tries again.
TEST(KD_TreeTest, ErrorsMidwayLeaveATreeThatAnswers) {
    using FragileTree = velk::KD_Tree<std::vector<Fragile>, Fragile, double>;
    std::mt19937_64 rng(4);
    auto makePoint = [&]() {
        return Point{static_cast<double>(rng() % 9), static_cast<double>(rng() % 9)};
    };
    const std::vector<Point> queries{{0, 0}, {4.5, 4}, {8, 8.25}, {3, 7}};
    for (int call = 0; call < 3; ++call) {
        long failures = 0;
        for (long fail = 0; fail < 100000; fail += 1 + fail / 8) {
            FragileTree kd(2);
            Brute<> brute{2, {}};
            auto add = [&](const Point &p, double value) {
                kd.insert({p[0], p[1]}, value);
                brute.points.emplace_back(p, value);
            };
            for (int i = 0; i < 160; ++i) {
                add(makePoint(), static_cast<double>(rng() % 5));
                if (i == 99)
                    (void)kd.query({0, 0}, 1);  // one folded tree, then a tail to fold
            }
            bool threw = false;
            Fragile::budget = fail;
            try {
                if (call == 0)
                    add(Point{1, 1},
                        9);  // the NaN check compares; throws before anything is stored
                else if (call == 1)
                    kd.build();
                else
                    (void)kd.nearest({1, 1}, 3);
            } catch (const std::runtime_error &) {
                threw = true;
                ++failures;
            }
            Fragile::budget = -1;
            SCOPED_TRACE(testing::Message() << "call " << call << " failing comparison " << fail);
            ASSERT_EQ(kd.size(), brute.points.size());
            for (const Point &q : queries) {
                const auto got = kd.nearest({q[0], q[1]}, 7);
                expectSame(got, brute.ranked(q), 7);
            }
            if (!threw)
                break;
        }
        EXPECT_GT(failures, 0) << call;
    }
}

// A query into a vector that fails at any comparison or value copy leaves the vector as
// it was when the checks failed and empty otherwise: never a part of an answer.
TEST(KD_TreeTest, FailedQueriesIntoAVectorLeaveNoAnswer) {
    using FragileTree = velk::KD_Tree<std::vector<Fragile>, Fragile, FragileValue>;
    FragileTree kd(2);
    Brute<> brute{2, {}};
    for (int i = 0; i < 81; ++i) {
        const Point p{static_cast<double>(i % 9), static_cast<double>(i / 9)};
        kd.insert({p[0], p[1]}, i % 7);
        brute.points.emplace_back(p, i % 7);
    }
    kd.build();
    const std::vector<Ranked> want = brute.ranked({4, 4.5});
    for (int call = 0; call < 2; ++call) {
        std::vector<FragileTree::Neighbor> out;
        long fail = 0;
        for (bool threw = true; threw; ++fail) {
            out.assign(1, FragileTree::Neighbor{12345, 0.0, 1.0});  // no answer of these
            Fragile::budget = fail;
            try {
                threw = false;
                if (call == 0)
                    kd.nearest({4, 4.5}, 30, out);
                else
                    kd.within({4, 4.5}, 6.25, out);
            } catch (const std::runtime_error &) {
                threw = true;
                EXPECT_TRUE(out.empty() || (out.size() == 1 && out[0].index == 12345))
                    << "call " << call << " failing at " << fail;
            }
            Fragile::budget = -1;
        }
        EXPECT_GT(fail, 30) << call;  // it failed in the search and in the copies
        auto ofValue = [](const FragileValue &v) { return v.x; };
        const size_t inside = static_cast<size_t>(std::count_if(
            want.begin(), want.end(), [](const Ranked &r) { return r.dist2 <= 6.25; }));
        expectSame(out, want, call == 0 ? 30 : inside, ofValue);
    }
}

// A value whose copies throw when it is negative, counted on every thread; moves never
// throw.
struct Poisoned {
    static inline std::atomic<long> copies{0};
    double x;
    Poisoned(double _x) : x(_x) {}
    Poisoned(const Poisoned &other) : x(other.x) {
        ++copies;
        if (x < 0)
            throw std::runtime_error("poisoned value copied");
    }
    Poisoned(Poisoned &&) noexcept = default;
    Poisoned &operator=(const Poisoned &) = default;
    Poisoned &operator=(Poisoned &&) noexcept = default;
    friend bool operator<(const Poisoned &a, const Poisoned &b) { return a.x < b.x; }
};

// One query of a batch on 4 threads fails copying its answer: the error reaches the caller
// after every thread has ended (nothing is copied after it arrives), and the tree, its
// pending points folded in, answers the batch without that query as single queries do.
TEST(KD_TreeTest, BatchErrorReachesTheCallerAfterEveryThread) {
    using PoisonTree = velk::KD_Tree<Point, double, Poisoned>;
    PoisonTree kd(2);
    for (int i = 0; i < 1600; ++i)
        kd.insert({static_cast<double>(i % 40), static_cast<double>(i / 40)},
                  i == 820 ? -1.0 : static_cast<double>(i % 13));  // (20, 20) is poisoned
    std::vector<Point> queries;
    for (int i = 0; i < 2000; ++i)
        queries.push_back({0.25 + (i % 10), 30.25 + (i % 7)});  // far from (20, 20)
    std::vector<Point> poisoned = queries;
    poisoned[1500] = {20.1, 20};
    for (unsigned threads : {4u, 1u}) {
        SCOPED_TRACE(threads);
        try {
            (void)kd.nearest(poisoned, 1, threads);
            ADD_FAILURE() << "the poisoned answer was copied";
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), "poisoned value copied");
            const long seen = Poisoned::copies;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_EQ(Poisoned::copies, seen) << "a thread still ran after the error";
        }
    }
    ASSERT_EQ(kd.size(), 1600u);
    const auto batch = kd.nearest(queries, 3, 4);
    ASSERT_EQ(batch.size(), queries.size());
    for (size_t i = 0; i < queries.size(); i += 97) {
        const auto one = kd.nearest(queries[i], 3);
        ASSERT_EQ(batch[i].size(), 3u);
        for (size_t j = 0; j < 3; ++j) {
            EXPECT_EQ(batch[i][j].index, one[j].index) << i;
            EXPECT_EQ(batch[i][j].value.x, one[j].value.x) << i;
        }
    }
}

// A value whose move assignment throws once its budget is spent; copies and moves are
// otherwise plain. Moves leave the source empty, so a value lost halfway shows.
struct ThrowingMove {
    static inline long budget = -1;  // move assignments left before one throws; -1: never
    std::string text;
    ThrowingMove(double x) : text(std::to_string(x)) {}
    ThrowingMove(const ThrowingMove &) = default;
    ThrowingMove(ThrowingMove &&other) noexcept : text(std::move(other.text)) {
        other.text.clear();
    }
    ThrowingMove &operator=(const ThrowingMove &) = default;
    ThrowingMove &operator=(ThrowingMove &&other) {
        if (budget == 0) {
            budget = -1;
            throw std::runtime_error("move assignment failed");
        }
        if (budget > 0)
            --budget;
        text = std::move(other.text);
        other.text.clear();
        return *this;
    }
    friend bool operator<(const ThrowingMove &a, const ThrowingMove &b) { return a.text < b.text; }
};
static_assert(!std::is_nothrow_swappable_v<ThrowingMove>);

// A rebuild whose value moves may throw loses no value, whichever move fails.
TEST(KD_TreeTest, ValuesWhoseMovesThrowAreNeverLost) {
    using MoveTree = velk::KD_Tree<Point, double, ThrowingMove>;
    for (const size_t n : {32u, 100u}) {
        MoveTree kd(2);
        for (size_t i = 0; i < n; ++i)
            kd.insert({static_cast<double>((i * 7) % 11), static_cast<double>((i * 5) % 13)},
                      static_cast<double>(i));
        for (long fail = 0; fail < 40; ++fail) {
            ThrowingMove::budget = fail;
            try {
                kd.build();
            } catch (const std::runtime_error &) {
            }
            ThrowingMove::budget = -1;
            // Every point once, each with the value inserted with it (its index, as text).
            const auto got = kd.nearest({5, 5}, n);
            std::vector<std::string> texts, want;
            std::vector<bool> seen(n, false);
            for (const auto &a : got) {
                ASSERT_LT(a.index, n);
                EXPECT_FALSE(seen[a.index]);
                seen[a.index] = true;
                texts.push_back(a.value.text);
                want.push_back(std::to_string(static_cast<double>(a.index)));
            }
            EXPECT_EQ(got.size(), n);
            EXPECT_EQ(texts, want) << n << " points, failing move " << fail;
        }
    }
}

// Inserts between queries, one at a time or in runs of up to a few hundred, with
// build(), clear() and reset() in between: every answer as the definition gives it,
// over duplicates, ties and infinite coordinates.
TEST(KD_TreeTest, InterleavedInsertsAndQueries) {
    std::mt19937_64 rng(77);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    const double few[] = {-1, 0, 0.5, 1, 2, inf, -inf};
    for (int round = 0; round < 30; ++round) {
        size_t dim = 1 + pick(4);
        Tree kd(dim);
        Brute<> brute{dim, {}};
        const bool grid = round % 3 != 0;
        auto coordinate = [&]() {
            return grid ? few[pick(round % 2 ? 5 : 7)]
                        : std::uniform_real_distribution<double>(-50, 50)(rng);
        };
        auto makePoint = [&]() {
            Point p(dim);
            for (double &x : p)
                x = coordinate();
            return p;
        };
        for (int step = 0; step < 400; ++step) {
            const size_t op = pick(100);
            if (op < 2) {
                kd.clear();
                brute.points.clear();
            } else if (op < 3) {
                dim = 1 + pick(4);
                kd.reset(dim);
                brute = Brute<>{dim, {}};
            } else if (op < 5) {
                kd.build();
            } else {
                const size_t run = op < 10 ? 1 + pick(300) : op < 30 ? 1 + pick(10) : 1;
                for (size_t r = 0; r < run; ++r) {
                    const Point p = makePoint();
                    const double value = static_cast<double>(pick(6));
                    kd.insert(p, value);
                    brute.points.emplace_back(p, value);
                }
            }
            ASSERT_EQ(kd.size(), brute.points.size());
            if (brute.points.empty())
                continue;
            const Point q = makePoint();
            const std::vector<Ranked> want = brute.ranked(q);
            const size_t k = 1 + pick(op < 50 ? 3 : want.size() + 2);
            SCOPED_TRACE(testing::Message() << "round " << round << " step " << step << " n "
                                            << want.size() << " k " << k);
            expectSame(kd.nearest(q, k), want, (std::min)(k, want.size()));
            const double radius2 = want[pick(want.size())].dist2;
            size_t inside = 0;
            while (inside < want.size() && want[inside].dist2 <= radius2)
                ++inside;
            expectSame(kd.within(q, radius2), want, inside);
        }
    }
}

TEST(KD_TreeTest, RadiusAndBoxSearchesRefuseBadArguments) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Tree kd = cube();
    std::vector<Tree::Neighbor> out{{5, 1.0, -2.0}};
    std::vector<size_t> box{4};
    EXPECT_THROW(kd.nearestWithin({0, 0, 0}, 0, 1.0), std::invalid_argument);
    for (const auto &[q, radius2] : std::vector<std::pair<Point, double>>{
             {{0, 0, 0}, -1}, {{0, 0, 0}, nan}, {{0, nan, 0}, 1}, {{0, 0}, 1}}) {
        EXPECT_THROW(kd.nearestWithin(q, 2, radius2), std::invalid_argument);
        EXPECT_THROW(kd.nearestWithin(q, 2, radius2, out), std::invalid_argument);
        EXPECT_THROW((void)kd.countWithin(q, radius2), std::invalid_argument);
    }
    const Point good{0, 0, 0};
    for (const Point &bad : {Point{0, 0}, Point{0, nan, 0}}) {
        EXPECT_THROW(kd.inBox(bad, good), std::invalid_argument);
        EXPECT_THROW(kd.inBox(good, bad, box), std::invalid_argument);
    }
    try {
        (void)kd.inBox(good, {1, 1, nan});
        ADD_FAILURE() << "a NaN corner was accepted";
    } catch (const std::invalid_argument &e) {
        EXPECT_NE(std::string(e.what()).find("coordinate 2 of the high corner is NaN"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_THROW(Tree().nearestWithin({0}, 1, 1.0), std::logic_error);
    EXPECT_THROW((void)Tree().countWithin({0}, 1.0), std::logic_error);
    EXPECT_THROW(Tree().inBox({0}, {1}), std::logic_error);
    ASSERT_EQ(out.size(), 1u);  // refused calls leave the vectors as they were
    EXPECT_EQ(out[0].index, 5u);
    EXPECT_EQ(box, std::vector<size_t>{4});
    // A box flat along a coordinate, or all of space.
    EXPECT_EQ(kd.inBox({0, 0, 2}, {2, 2, 2}), (std::vector<size_t>{3, 5, 6, 7}));
    EXPECT_EQ(kd.inBox({-inf, -inf, -inf}, {inf, inf, inf}).size(), 8u);
    EXPECT_TRUE(kd.inBox({0, 0, 0}, {2, -1, 2}).empty());
}

// Large 2-D trees take larger leaves than small ones: a tree past that size, then a forest
// of it and smaller trees over later inserts, after erases and through a save and a load,
// answers as the definition says. Coordinates on a coarse grid give equal distances.
TEST(KD_TreeTest, LargeTwoDimensionalTreesAgreeWithBruteForce) {
    std::mt19937_64 rng(31);
    auto coordinate = [&] { return static_cast<double>(rng() % 600) * 0.5; };
    Tree kd(2);
    Brute<> brute{2, {}};
    auto insert = [&](size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const Point p{coordinate(), coordinate()};
            const double value = static_cast<double>(rng() % 50);
            kd.insert(p, value);
            brute.points.emplace_back(p, value);
        }
    };
    auto check = [&](const Tree &tree, const char *when) {
        for (int q = 0; q < 6; ++q) {
            const Point p{coordinate() + 0.25 * static_cast<double>(q % 2), coordinate()};
            const std::vector<Ranked> want = brute.ranked(p);
            for (size_t k : {size_t{1}, size_t{10}, size_t{100}}) {
                SCOPED_TRACE(testing::Message() << when << " q " << q << " k " << k);
                expectSame(tree.nearest(p, k), want, k);
            }
        }
    };
    insert((size_t{1} << 18) + 1000);
    kd.build();
    check(kd, "one tree");
    insert(5000);  // folded into smaller trees beside the large one by the queries
    check(kd, "a forest");
    brute.erased.assign(brute.points.size(), false);
    for (size_t i = 0; i < brute.points.size(); i += 3) {
        ASSERT_TRUE(kd.erase(i));
        brute.erased[i] = true;
    }
    check(kd, "after erases");
    std::istringstream in(saved(kd));
    check(Tree::load(in), "loaded");
}

}  // namespace
