// SPDX-License-Identifier: MIT
// fuzz/KD_TreeFuzz.cpp - fuzzed points (a small integer grid for ties, raw doubles, or
// extremes: infinities, signed zeros, denormals, DBL_MAX and squares that overflow),
// inserts between queries, dimensions 1 to 5 and k from below 1 to past n, against brute
// force: every answer list (values; indices and distances from nearest, within and
// batches; nearestWithin, countWithin and inBox) must equal the sorted list of all points,
// through erases and save/load round trips. Short keys, NaNs, a bad k and a dimension of
// 0 must throw the named errors and leave the tree as it was.
#include "FuzzInput.h"

#include <velkpp/dsa/KD_Tree.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

typedef std::vector<double> Keys;
typedef velk::KD_Tree<Keys, double, double> Tree;

struct Point {
    Keys key;
    double value;
    bool erased;
};

// One answer: squared distance, value, insertion index.
typedef std::tuple<double, double, size_t> Ranked;

// The answer ordering written out: squared distance summed in ascending coordinate
// order, a NaN sum (inf - inf) counted as +inf, then value (never NaN: insert refuses
// it), then index, the position in points.
std::vector<Ranked> bruteForce(const std::vector<Point> &points, const Keys &q, size_t dim) {
    std::vector<Ranked> all;
    for (size_t i = 0; i < points.size(); ++i) {
        if (points[i].erased)
            continue;
        double d = 0;
        for (size_t c = 0; c < dim; ++c)
            d += velk::squ(points[i].key[c] - q[c]);
        all.emplace_back(std::isnan(d) ? std::numeric_limits<double>::infinity() : d,
                         points[i].value, i);
    }
    std::sort(all.begin(), all.end());
    return all;
}

// Whether the neighbours are the first of the ranked answers, to the bit.
bool same(const std::vector<Tree::Neighbor> &got, const std::vector<Ranked> &want) {
    for (size_t i = 0; i < got.size(); ++i)
        if (i >= want.size() || got[i].dist2 != std::get<0>(want[i]) ||
            got[i].value != std::get<1>(want[i]) || got[i].index != std::get<2>(want[i]))
            return false;
    return true;
}

// Values where distances overflow, vanish or come out inf - inf.
const double extremes[] = {
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    0.0,
    -0.0,
    DBL_TRUE_MIN,
    -DBL_TRUE_MIN,
    DBL_MIN,
    DBL_MAX,
    -DBL_MAX,
    1.3407807929942596e154,
    -1.3407807929942596e154,
    1.0e154,
    1.5e-154,
    1.0,
    -1.0,
    2.0,
};

using velkfuzz::throws;

std::string show(const Keys &k) {
    std::string s = "(";
    for (double x : k)
        s += std::to_string(x) + " ";
    return s + ")";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    velkfuzz::FuzzInput in(data, size);
    const uint8_t mode = in.byte();
    const bool grid = (mode & 1) == 0;
    const bool extreme = (mode & 4) != 0;
    size_t dim = 1 + in.below(5);
    Tree tree(dim);
    std::vector<Point> points;

    auto coordinate = [&]() -> double {
        if (extreme && in.flag())
            return extremes[in.below(sizeof extremes / sizeof extremes[0])];
        if (grid)
            return static_cast<double>(in.between(-2, 2));
        return in.rawDouble();
    };
    auto value = [&]() -> double {
        if (grid || in.flag())
            return static_cast<double>(in.between(0, 3));
        return in.rawDouble();
    };
    // Mostly well-formed; sometimes short, sometimes with a NaN coordinate.
    auto key = [&](bool &bad) {
        const uint8_t shape = in.byte();
        Keys k;
        const size_t len = shape < 16 ? in.below(dim) : dim + (shape < 32 ? in.below(3) : 0);
        for (size_t c = 0; c < len; ++c)
            k.push_back(coordinate());
        if (shape >= 16 && shape < 24)
            k[in.below(dim)] = std::nan("");
        bad = k.size() < dim;
        for (size_t c = 0; c < dim && c < k.size(); ++c)
            bad = bad || std::isnan(k[c]);
        return k;
    };
    // The box from q to q + (1, 1, ...), or an inverted one along a coordinate.
    auto checkBox = [&](const Keys &q) {
        Keys lo(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(dim)), hi(lo);
        for (double &x : hi)
            x += 1;
        if (in.flag())
            std::swap(lo[in.below(dim)], hi[in.below(dim)]);
        std::vector<size_t> want;
        for (size_t i = 0; i < points.size(); ++i) {
            bool inside = !points[i].erased;
            for (size_t c = 0; c < dim; ++c)
                inside = inside && lo[c] <= points[i].key[c] && points[i].key[c] <= hi[c];
            if (inside)
                want.push_back(i);
        }
        FUZZ_CHECK(tree.inBox(lo, hi) == want, "inBox() from " + show(lo) + " to " + show(hi));
    };
    auto checkQuery = [&](const Keys &q, int k) {
        const std::vector<Ranked> want = bruteForce(points, q, dim);
        const Tree &ctree = tree;
        const std::vector<double> got = ctree.rangeQuery(q, k);
        const double one = ctree.query(q, k);
        const size_t count = (std::min)(want.size(), static_cast<size_t>(k));
        FUZZ_CHECK(got.size() == count, "rangeQuery size " + std::to_string(got.size()));
        FUZZ_CHECK(one == got.back(), "query() is not rangeQuery().back()");
        for (size_t i = 0; i < count; ++i)
            FUZZ_CHECK(got[i] == std::get<1>(want[i]),
                       "answer " + std::to_string(i) + " of " + std::to_string(count) + " at " +
                           show(q) + " in dimension " + std::to_string(dim) + ": got " +
                           std::to_string(got[i]) + ", want " +
                           std::to_string(std::get<1>(want[i])) + " over " +
                           std::to_string(want.size()) + " points");
        const std::vector<Tree::Neighbor> near = ctree.nearest(q, static_cast<size_t>(k));
        FUZZ_CHECK(near.size() == count && same(near, want), "nearest() at " + show(q));
        // Within the k-th distance: the k answers and every tie with the last.
        const double radius2 = std::get<0>(want[count - 1]);
        size_t inside = count;
        while (inside < want.size() && std::get<0>(want[inside]) <= radius2)
            ++inside;
        const std::vector<Tree::Neighbor> around = ctree.within(q, radius2);
        FUZZ_CHECK(around.size() == inside && same(around, want), "within() at " + show(q));
        FUZZ_CHECK(ctree.countWithin(q, radius2) == inside, "countWithin() at " + show(q));
        // Capped just below the k-th distance (at 0, at it): the answers within the cap.
        const double below =
            radius2 > 0 ? std::nextafter(radius2, -std::numeric_limits<double>::infinity()) : 0.0;
        size_t nearer = 0;
        while (nearer < want.size() && std::get<0>(want[nearer]) <= below)
            ++nearer;
        const auto capped = ctree.nearestWithin(q, static_cast<size_t>(k), below);
        FUZZ_CHECK(capped.size() == (std::min)(nearer, count) && same(capped, want),
                   "nearestWithin() at " + show(q));
        checkBox(q);
    };

    // A tree of dimension 0 refuses everything until reset.
    if (mode & 2) {
        Tree none;
        FUZZ_CHECK(throws<std::logic_error>([&] { none.insert(Keys(dim, 0.0), 1.0); }),
                   "insert on dimension 0");
        FUZZ_CHECK(throws<std::logic_error>([&] { none.query(Keys(dim, 0.0), 1); }),
                   "query on dimension 0");
        none.reset(dim);
        none.insert(Keys(dim, 0.0), 5.0);
        FUZZ_CHECK(none.query(Keys(dim, 1.0), 1) == 5.0, "after reset");
    }

    auto live = [&]() {
        return static_cast<size_t>(
            std::count_if(points.begin(), points.end(), [](const Point &p) { return !p.erased; }));
    };
    size_t steps = 0;
    while (!in.empty() && ++steps < 3000) {
        const uint8_t op = in.byte();
        switch (op % 12) {
        case 0:
        case 1:
        case 2:
        case 3: {  // insert a run of points
            const size_t run = 1 + (op >> 4);
            // Past a few hundred points the shapes repeat; the checks only get slower.
            for (size_t r = 0; r < run && !in.empty() && points.size() < 400; ++r) {
                bool bad = false;
                Keys k = key(bad);
                const double v = value();
                if (bad || std::isnan(v)) {
                    FUZZ_CHECK(throws<std::invalid_argument>([&] { tree.insert(k, v); }),
                               "a bad point was accepted: " + show(k));
                } else {
                    tree.insert(k, v);
                    k.resize(dim);
                    points.push_back({k, v, false});
                    // The tree keeps its own copy of the key.
                    std::fill(k.begin(), k.end(), 1e9);
                }
            }
            break;
        }
        case 4:
        case 5:
        case 6:
        case 7: {
            bool bad = false;
            const Keys q = key(bad);
            const int k =
                static_cast<int>(in.between(-1, static_cast<long long>(points.size()) + 3));
            if (!bad && live() == 0 && k >= 1) {
                FUZZ_CHECK(throws<std::out_of_range>([&] { tree.query(q, k); }),
                           "query on a tree without points");
                FUZZ_CHECK(tree.countWithin(q, 1e300) == 0 &&
                               tree.nearestWithin(q, 2, 1e300).empty(),
                           "counted or capped answers on a tree without points");
            } else if (bad || k < 1) {
                // With no point either error may be named first.
                FUZZ_CHECK(
                    throws<std::invalid_argument>([&] { tree.query(q, k); }) ||
                        (live() == 0 && throws<std::out_of_range>([&] { tree.query(q, k); })),
                    "a bad query was accepted: " + show(q) + " k " + std::to_string(k));
                FUZZ_CHECK(
                    throws<std::invalid_argument>([&] { tree.rangeQuery(q, k); }) ||
                        (live() == 0 && throws<std::out_of_range>([&] { tree.rangeQuery(q, k); })),
                    "a bad rangeQuery was accepted");
            } else {
                checkQuery(q, k);
            }
            break;
        }
        case 8:
            if (op & 0x10) {
                tree.build();
            } else if (op & 0x20) {
                tree.clear();
                points.clear();
            } else {
                const size_t d = in.below(6);
                if (d == 0) {
                    FUZZ_CHECK(throws<std::invalid_argument>([&] { tree.reset(0); }), "reset(0)");
                } else {
                    tree.reset(d);
                    dim = d;
                    points.clear();
                }
            }
            break;
        case 10: {  // erase a run of points, some of them erased before, or one never inserted
            for (size_t r = 1 + (op >> 5); r > 0 && !points.empty(); --r) {
                const size_t i = in.below(points.size());
                FUZZ_CHECK(tree.erase(i) == !points[i].erased, "erase " + std::to_string(i));
                points[i].erased = true;
            }
            FUZZ_CHECK(throws<std::out_of_range>([&] { (void)tree.erase(points.size()); }),
                       "erase past the inserts");
            FUZZ_CHECK(tree.size() == live() && tree.getInsertCount() == points.size(),
                       "counts after erases");
            break;
        }
        case 11: {  // a save and its load: the same tree, which then replaces this one
            std::stringstream bytes;
            tree.save(bytes);
            Tree loaded = Tree::load(bytes);
            FUZZ_CHECK(loaded.size() == tree.size() &&
                           loaded.getInsertCount() == tree.getInsertCount() &&
                           loaded.getDimension() == dim,
                       "a loaded tree has other counts");
            tree = std::move(loaded);
            break;
        }
        case 9: {  // a query at every stored point, k past n; a batch of them, as single calls
            std::vector<Keys> batch;
            for (size_t i = 0; i < points.size() && batch.size() < 8 && live() > 0; ++i) {
                checkQuery(points[i].key, static_cast<int>(points.size()) + 1);
                batch.push_back(points[i].key);
            }
            const size_t k = 1 + (op >> 4);
            const auto answers = tree.nearest(batch, k, 1);
            for (size_t i = 0; i < batch.size(); ++i)
                FUZZ_CHECK(answers[i].size() == (std::min)(k, live()) &&
                               same(answers[i], bruteForce(points, batch[i], dim)),
                           "batch answer " + std::to_string(i));
            break;
        }
        }
    }
    if (live() > 0)
        checkQuery(Keys(dim, 0.0), static_cast<int>(points.size()));
    return 0;
}
