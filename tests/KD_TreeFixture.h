// SPDX-License-Identifier: MIT
// What the k-d tree's suites share (KD_TreeTest.cpp, KD_TreeEraseTest.cpp,
// KD_TreeSaveTest.cpp): the tree type, the plain definition of the answers that they are
// checked against, and small trees, keys and values.
#ifndef VELKPP_TESTS_KD_TREEFIXTURE_H
#define VELKPP_TESTS_KD_TREEFIXTURE_H

#include <velkpp/dsa/KD_Tree.hpp>

// Built a second time with VELKPP_NO_THREADS: the tree then brings in no thread header
// (checked where the standard library's own guards are known) and the batches run on the
// caller's thread.
#if defined(VELKPP_NO_THREADS) &&                                                                  \
    (defined(_GLIBCXX_THREAD) || defined(_GLIBCXX_MUTEX) || defined(_GLIBCXX_ATOMIC))
#error "VELKPP_NO_THREADS: the k-d tree included a thread header"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace kdtest {

using Point = std::vector<double>;
using Tree = velk::KD_Tree<Point, double, double>;

inline constexpr double inf = std::numeric_limits<double>::infinity();

static_assert(std::is_nothrow_move_constructible_v<Tree>);
static_assert(std::is_nothrow_move_assignable_v<Tree>);

// One answer of the plain definition.
struct Ranked {
    size_t index;
    double dist2;
    double value;
};

// The plain definition: every point sorted by squared distance, then value, then
// insertion index. A distance is summed in ascending coordinate order, an integral
// coordinate difference taken in double, and a NaN sum (inf - inf) counts as +inf.
template <typename Key = double>
struct Brute {
    size_t dimension;
    std::vector<std::pair<std::vector<Key>, double>> points;

    // Each square is stored before it is added, so that no compiler fuses the two into
    // one multiply-add (which rounds once): the definition rounds the square first.
    static double term(Key a, Key b) {
        volatile double square;
        if constexpr (std::is_integral_v<Key>)
            square = velk::squ(static_cast<double>(a) - static_cast<double>(b));
        else
            square = velk::squ(a - b);
        return square;
    }

    std::vector<bool> erased = {};  // by index; past its end, nothing is erased

    std::vector<Ranked> ranked(const std::vector<Key> &q) const {
        std::vector<Ranked> all;
        for (size_t i = 0; i < points.size(); ++i) {
            if (i < erased.size() && erased[i])
                continue;
            double d2 = 0.0;
            for (size_t c = 0; c < dimension; ++c)
                d2 += term(points[i].first[c], q[c]);
            all.push_back({i, std::isnan(d2) ? inf : d2, points[i].second});
        }
        std::sort(all.begin(), all.end(), [](const Ranked &a, const Ranked &b) {
            return std::tie(a.dist2, a.value, a.index) < std::tie(b.dist2, b.value, b.index);
        });
        return all;
    }

    std::vector<double> nearest(const std::vector<Key> &q, int k) const {
        std::vector<double> out;
        for (const Ranked &r : ranked(q))
            if (out.size() < static_cast<size_t>(k))
                out.push_back(r.value);
        return out;
    }
};

// A value as it stands.
struct AsIs {
    template <typename T>
    const T &operator()(const T &v) const {
        return v;
    }
};

// got, a list of neighbours, is want's first count entries, to the bit; valueOf turns a
// value of got into want's number.
template <typename Neighbors, typename ValueOf = AsIs>
void expectSame(const Neighbors &got, const std::vector<Ranked> &want, size_t count,
                ValueOf valueOf = {}) {
    ASSERT_EQ(got.size(), count);
    for (size_t i = 0; i < count; ++i) {
        ASSERT_EQ(got[i].index, want[i].index) << i;
        ASSERT_EQ(got[i].dist2, want[i].dist2) << i;
        ASSERT_EQ(valueOf(got[i].value), want[i].value) << i;
    }
}

// The cube [0, 2]^3 with values 0.0 .. 0.7, inserted through one reused array.
inline Tree cube() {
    Tree kd(3);
    Point v(3, 0.0);
    const double corners[8][4] = {
        {0, 0, 0, 0.0}, {2, 0, 0, 0.1}, {0, 2, 0, 0.2}, {0, 0, 2, 0.3},
        {2, 2, 0, 0.4}, {2, 0, 2, 0.5}, {0, 2, 2, 0.6}, {2, 2, 2, 0.7},
    };
    for (const double *c : corners) {
        v.assign(c, c + 3);
        kd.insert(v, c[3]);
        v.assign(3, 99.0);  // rewriting the caller's array changes nothing stored
    }
    return kd;
}

// A coordinate whose comparisons throw once a budget runs out: an error at any point of a
// build or of a query that folds, as running out of memory there would be.
struct Fragile {
    static inline long budget = -1;  // comparisons left before one throws; -1: never
    double x = 0;

    Fragile() = default;
    Fragile(double _x) : x(_x) {}  // implicit, so that {1, 2} makes a key
    explicit operator double() const { return x; }
    static void spend() {
        if (budget == 0) {
            budget = -1;
            throw std::runtime_error("comparison failed");
        }
        if (budget > 0)
            --budget;
    }
    friend bool operator<(Fragile a, Fragile b) {
        spend();
        return a.x < b.x;
    }
    friend bool operator==(Fragile a, Fragile b) {
        spend();
        return a.x == b.x;
    }
    friend bool operator!=(Fragile a, Fragile b) { return !(a == b); }
    friend Fragile operator-(Fragile a, Fragile b) { return a.x - b.x; }
    friend Fragile operator*(Fragile a, Fragile b) { return a.x * b.x; }
};

// A value whose copies spend the same budget as Fragile's comparisons.
struct FragileValue {
    double x;
    FragileValue(double _x) : x(_x) {}
    FragileValue(const FragileValue &other) : x(other.x) { Fragile::spend(); }
    FragileValue &operator=(const FragileValue &) = default;
    friend bool operator<(const FragileValue &a, const FragileValue &b) { return a.x < b.x; }
};

// A tree's bytes, as save() writes them.
template <typename T>
std::string saved(const T &kd) {
    std::ostringstream out;
    kd.save(out);
    return out.str();
}

}  // namespace kdtest

#endif  // VELKPP_TESTS_KD_TREEFIXTURE_H
