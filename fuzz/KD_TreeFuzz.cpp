// SPDX-License-Identifier: MIT
// fuzz/KD_TreeFuzz.cpp - fuzzed points (a small integer grid for ties, raw doubles, or
// extremes: infinities, signed zeros, denormals, DBL_MAX and squares that overflow),
// inserts between queries, dimensions 1 to 5 and k from below 1 to past n, against brute
// force: every answer list (values; indices and distances from nearest, within and
// batches; nearestWithin, countWithin and inBox) must equal the sorted list of all points,
// through erases and save/load round trips. Short keys, NaNs, a bad k and a dimension of 0
// must throw the named errors and leave the tree as it was.
// One step per operation; an input ends when its brute-force work passes a budget, so
// that long inputs explore no less and take no longer than a few short ones.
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

using velkfuzz::throws;

// One answer: squared distance, value, insertion index.
typedef std::tuple<double, double, size_t> Ranked;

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

// Past a few hundred points the shapes repeat and the checks only get slower; 300 still
// reaches the heap of more than 256 best answers.
constexpr size_t MaxPoints = 300;
// Points ranked by brute force per input, summed over its checks: past it the input ends.
constexpr size_t WorkBudget = 2000;

std::string show(const Keys &k) {
    std::string s = "(";
    for (double x : k)
        s += std::to_string(x) + " ";
    return s + ")";
}

// The plain definition: the stored points in insertion order, ranked on demand.
class Model {
public:
    size_t dim = 1;
    std::vector<double> coords;  // dim per point
    std::vector<double> values;
    std::vector<bool> erased;  // by index
    size_t live = 0;           // points not erased
    size_t work = 0;           // points ranked since the input began

    // A new input: no point, no work, dimension _dim, which it returns.
    size_t start(size_t _dim) {
        work = 0;
        restart(_dim);
        return _dim;
    }

    void restart(size_t _dim) {
        dim = _dim;
        coords.clear();
        values.clear();
        erased.clear();
        live = 0;
    }

    // The answer ordering written out: squared distance summed in ascending coordinate
    // order, a NaN sum (inf - inf) counted as +inf, then value (never NaN: insert refuses
    // it), then index. Sorted are the first count and every later tie with the last of
    // them in distance, which is how many rank() returns; the rest is left unordered.
    size_t rank(const Keys &q, size_t count) {
        work += inserts();
        ranked.clear();
        for (size_t i = 0; i < inserts(); ++i) {
            if (erased[i])
                continue;
            double d = 0;
            for (size_t c = 0; c < dim; ++c)
                d += velk::squ(coords[i * dim + c] - q[c]);
            ranked.emplace_back(std::isnan(d) ? std::numeric_limits<double>::infinity() : d,
                                values[i], i);
        }
        count = (std::min)(count, ranked.size());
        if (count == 0)
            return 0;
        const auto end = ranked.begin() + static_cast<std::ptrdiff_t>(count);
        std::nth_element(ranked.begin(), end - 1, ranked.end());
        std::sort(ranked.begin(), end - 1);
        const double last = std::get<0>(ranked[count - 1]);
        const auto ties =
            std::partition(ranked.begin() + static_cast<std::ptrdiff_t>(count), ranked.end(),
                           [&](const Ranked &r) { return std::get<0>(r) <= last; });
        std::sort(ranked.begin() + static_cast<std::ptrdiff_t>(count), ties);
        return static_cast<size_t>(ties - ranked.begin());
    }

    // Whether the neighbours are the first ranked answers, to the bit.
    bool same(const std::vector<Tree::Neighbor> &got) const {
        for (size_t i = 0; i < got.size(); ++i)
            if (i >= ranked.size() || got[i].dist2 != std::get<0>(ranked[i]) ||
                got[i].value != std::get<1>(ranked[i]) || got[i].index != std::get<2>(ranked[i]))
                return false;
        return true;
    }

    size_t size() const { return live; }
    size_t inserts() const { return values.size(); }
    // Erases the point at index i; whether it was there.
    bool erase(size_t i) {
        const bool was = !erased[i];
        live -= was;
        erased[i] = true;
        return was;
    }
    // The indices of the points in the box lo .. hi, ascending.
    std::vector<size_t> inBox(const Keys &lo, const Keys &hi) {
        work += inserts();
        std::vector<size_t> out;
        for (size_t i = 0; i < inserts(); ++i) {
            bool inside = !erased[i];
            for (size_t c = 0; c < dim; ++c)
                inside = inside && lo[c] <= coords[i * dim + c] && coords[i * dim + c] <= hi[c];
            if (inside)
                out.push_back(i);
        }
        return out;
    }
    Keys key(size_t i) const {
        return Keys(coords.begin() + static_cast<std::ptrdiff_t>(i * dim),
                    coords.begin() + static_cast<std::ptrdiff_t>((i + 1) * dim));
    }
    void add(const Keys &k, double v) {
        coords.insert(coords.end(), k.begin(), k.begin() + static_cast<std::ptrdiff_t>(dim));
        values.push_back(v);
        erased.push_back(false);
        ++live;
    }

    double rankedValue(size_t i) const { return std::get<1>(ranked[i]); }
    double rankedDist2(size_t i) const { return std::get<0>(ranked[i]); }

private:
    std::vector<Ranked> ranked;
};

// One input: the tree, the model beside it, and the steps that read operations from the
// bytes.
class Session {
public:
    Session(velkfuzz::FuzzInput &_in, Model &_model)
        : in(_in), model(_model), mode(in.byte()), tree(model.start(1 + in.below(5))) {}

    void run() {
        if (mode & 2)
            dimensionZero();
        size_t steps = 0;
        while (!in.empty() && ++steps < 3000 && model.work < WorkBudget) {
            const uint8_t op = in.byte();
            switch (op % 12) {
            case 0:
            case 1:
            case 2:
            case 3:
                insertRun(op);
                break;
            case 4:
            case 5:
            case 6:
            case 7:
                queryOnce();
                break;
            case 8:
                rebuildOrRestart(op);
                break;
            case 9:
                queryAtStoredPoints(op);
                break;
            case 10:
                eraseRun(op);
                break;
            case 11:
                saveAndLoad();
                break;
            }
        }
        if (model.size() != 0)
            checkQuery(Keys(model.dim, 0.0), static_cast<int>(model.size()), Nearest);
    }

private:
    velkfuzz::FuzzInput &in;
    Model &model;
    const uint8_t mode;  // bit 0: raw coordinates, not a grid; 1: dimension 0 first; 2: extremes
    Tree tree;

    double coordinate() {
        if ((mode & 4) && in.flag())
            return extremes[in.below(sizeof extremes / sizeof extremes[0])];
        if ((mode & 1) == 0)
            return static_cast<double>(in.between(-2, 2));
        return in.rawDouble();
    }

    double value() {
        if ((mode & 1) == 0 || in.flag())
            return static_cast<double>(in.between(0, 3));
        return in.rawDouble();
    }

    // Mostly well-formed; sometimes short, sometimes with a NaN coordinate. bad tells.
    Keys key(bool &bad) {
        const size_t dim = model.dim;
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
    }

    // A k for a query: usually a few, any (from below 1 to past n) one time in 16.
    int count() {
        const uint8_t b = in.byte();
        const long long n = static_cast<long long>(model.size());
        if (b & 15)
            return static_cast<int>(1 + b % 5);
        return static_cast<int>(in.between(-1, n + 3));
    }

    // A tree of dimension 0 refuses everything until reset.
    void dimensionZero() {
        const size_t dim = model.dim;
        Tree none;
        FUZZ_CHECK(throws<std::logic_error>([&] { none.insert(Keys(dim, 0.0), 1.0); }),
                   "insert on dimension 0");
        FUZZ_CHECK(throws<std::logic_error>([&] { none.query(Keys(dim, 0.0), 1); }),
                   "query on dimension 0");
        none.reset(dim);
        none.insert(Keys(dim, 0.0), 5.0);
        FUZZ_CHECK(none.query(Keys(dim, 1.0), 1) == 5.0, "after reset");
    }

    // Inserts a run of up to 16 points; bad ones must be refused and change nothing.
    void insertRun(uint8_t op) {
        const size_t run = 1 + (op >> 4);
        for (size_t r = 0; r < run && !in.empty() && model.size() < MaxPoints; ++r) {
            bool bad = false;
            Keys k = key(bad);
            const double v = value();
            if (bad || std::isnan(v)) {
                FUZZ_CHECK(throws<std::invalid_argument>([&] { tree.insert(k, v); }),
                           "a bad point was accepted: " + show(k));
                continue;
            }
            tree.insert(k, v);
            model.add(k, v);
            // The tree keeps its own copy of the key.
            std::fill(k.begin(), k.end(), 1e9);
        }
    }

    // One query, or one that must be refused: a bad point, k below 1, an empty tree.
    void queryOnce() {
        bool bad = false;
        const Keys q = key(bad);
        const int k = count();
        const bool empty = model.size() == 0;
        if (bad || k < 1) {
            // With no point either error may be named first.
            FUZZ_CHECK(throws<std::invalid_argument>([&] { tree.query(q, k); }) ||
                           (empty && throws<std::out_of_range>([&] { tree.query(q, k); })),
                       "a bad query was accepted: " + show(q) + " k " + std::to_string(k));
            FUZZ_CHECK(throws<std::invalid_argument>([&] { tree.rangeQuery(q, k); }) ||
                           (empty && throws<std::out_of_range>([&] { tree.rangeQuery(q, k); })),
                       "a bad rangeQuery was accepted");
        } else if (empty) {
            FUZZ_CHECK(throws<std::out_of_range>([&] { tree.query(q, k); }),
                       "query on an empty tree");
            FUZZ_CHECK(throws<std::out_of_range>([&] { tree.rangeQuery(q, k); }),
                       "rangeQuery on an empty tree");
        } else {
            checkQuery(q, k, 1u << in.below(FormCount));
        }
    }

    // build(), clear(), or reset() to a dimension from 0 (refused) to 5.
    void rebuildOrRestart(uint8_t op) {
        if (op & 0x10) {
            tree.build();
        } else if (op & 0x20) {
            tree.clear();
            model.restart(model.dim);
        } else {
            const size_t d = in.below(6);
            if (d == 0) {
                FUZZ_CHECK(throws<std::invalid_argument>([&] { tree.reset(0); }), "reset(0)");
            } else {
                tree.reset(d);
                model.restart(d);
            }
        }
    }

    // A query at the first stored point with k past n; then a batch at up to eight stored
    // points, on the caller's thread, against the model.
    void queryAtStoredPoints(uint8_t op) {
        const size_t n = model.size();
        std::vector<Keys> batch;
        for (size_t i = 0; i < model.inserts() && i < 8 && n != 0; ++i)
            batch.push_back(model.key(i));
        if (n != 0)
            checkQuery(batch[0], static_cast<int>(n) + 1, 1u << in.below(FormCount));
        const size_t k = 1 + (op >> 4);
        const auto answers = tree.nearest(batch, k, 1);
        FUZZ_CHECK(answers.size() == batch.size(), "batch size");
        for (size_t i = 0; i < batch.size(); ++i) {
            model.rank(batch[i], k);
            FUZZ_CHECK(answers[i].size() == (std::min)(k, n) && model.same(answers[i]),
                       "batch answer " + std::to_string(i));
        }
    }

    // Erases a run of points, some of them erased before; an index never given out is
    // refused.
    void eraseRun(uint8_t op) {
        for (size_t r = 1 + (op >> 5); r > 0 && model.inserts() != 0; --r) {
            const size_t i = in.below(model.inserts());
            FUZZ_CHECK(tree.erase(i) == model.erase(i), "erase " + std::to_string(i));
        }
        FUZZ_CHECK(throws<std::out_of_range>([&] { (void)tree.erase(model.inserts()); }),
                   "erase past the inserts");
        FUZZ_CHECK(tree.size() == model.size() && tree.getInsertCount() == model.inserts(),
                   "counts after erases");
    }

    // A save and its load: the same tree, which then goes on in place of this one.
    void saveAndLoad() {
        std::stringstream bytes;
        tree.save(bytes);
        Tree loaded = Tree::load(bytes);
        FUZZ_CHECK(loaded.size() == tree.size() &&
                       loaded.getInsertCount() == tree.getInsertCount() &&
                       loaded.getDimension() == model.dim,
                   "a loaded tree has other counts");
        tree = std::move(loaded);
    }

    // The forms of the query a check calls; each check calls one, chosen by the input.
    enum Forms : unsigned {
        Values = 1,
        Nearest = 2,
        Within = 4,
        Capped = 8,
        Counted = 16,
        Boxed = 32
    };
    static constexpr size_t FormCount = 6;

    // The forms of the k-nearest query at q (query and rangeQuery, nearest) and within() at
    // the k-th distance, against the model.
    void checkQuery(const Keys &q, int k, unsigned forms) {
        const size_t count = (std::min)(model.size(), static_cast<size_t>(k));
        const size_t inside = model.rank(q, count);
        const Tree &ctree = tree;
        if (forms & Values) {
            const std::vector<double> got = ctree.rangeQuery(q, k);
            const double one = ctree.query(q, k);
            FUZZ_CHECK(got.size() == count, "rangeQuery size " + std::to_string(got.size()));
            FUZZ_CHECK(one == got.back(), "query() is not rangeQuery().back()");
            for (size_t i = 0; i < count; ++i)
                FUZZ_CHECK(got[i] == model.rankedValue(i),
                           "answer " + std::to_string(i) + " of " + std::to_string(count) + " at " +
                               show(q) + " in dimension " + std::to_string(model.dim) + ": got " +
                               std::to_string(got[i]) + ", want " +
                               std::to_string(model.rankedValue(i)) + " over " +
                               std::to_string(model.size()) + " points");
        }
        if (forms & Nearest) {
            const std::vector<Tree::Neighbor> near = ctree.nearest(q, static_cast<size_t>(k));
            FUZZ_CHECK(near.size() == count && model.same(near), "nearest() at " + show(q));
        }
        if (forms & Within) {
            // Within the k-th distance: the k answers and every tie with the last.
            const std::vector<Tree::Neighbor> around =
                ctree.within(q, model.rankedDist2(count - 1));
            FUZZ_CHECK(around.size() == inside && model.same(around), "within() at " + show(q));
        }
        if (forms & Counted)
            FUZZ_CHECK(ctree.countWithin(q, model.rankedDist2(count - 1)) == inside,
                       "countWithin() at " + show(q));
        if (forms & Capped) {
            // Capped just below the k-th distance (at 0, at it): the answers within the cap.
            const double last = model.rankedDist2(count - 1);
            const double cap =
                last > 0 ? std::nextafter(last, -std::numeric_limits<double>::infinity()) : 0.0;
            size_t nearer = 0;
            while (nearer < count && model.rankedDist2(nearer) <= cap)
                ++nearer;
            const auto capped = ctree.nearestWithin(q, static_cast<size_t>(k), cap);
            FUZZ_CHECK(capped.size() == nearer && model.same(capped),
                       "nearestWithin() at " + show(q));
        }
        if (forms & Boxed) {
            // The box from q to q + (1, 1, ...), or one inverted along a coordinate.
            Keys lo(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(model.dim)), hi(lo);
            for (double &x : hi)
                x += 1;
            if (in.flag())
                std::swap(lo[in.below(model.dim)], hi[in.below(model.dim)]);
            FUZZ_CHECK(ctree.inBox(lo, hi) == model.inBox(lo, hi),
                       "inBox() from " + show(lo) + " to " + show(hi));
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Model model;
    velkfuzz::FuzzInput in(data, size);
    Session(in, model).run();
    return 0;
}
