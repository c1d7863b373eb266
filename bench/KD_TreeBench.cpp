// SPDX-License-Identifier: MIT
// The k-d tree against nanoflann, timed as a user pays: inserts with the build, queries
// over a tree without pending inserts, and interleaved inserts and queries against
// nanoflann's dynamic index. Shapes: uniform 3-D, Gaussian blobs, a 2-D grid with many
// equal distances, uniform 8-D and input sorted along one axis. Every workload checks once
// that both sides give the same answers (the values are insertion positions, so
// velkpp's answers name the points). Names: BM_<Workload>_<impl>/<n>.
#include <velkpp/dsa/KD_Tree.hpp>

#include "KdCloud.h"
#include "RunBenchmarks.h"

#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

namespace {

using kdbench::Cloud;
using kdbench::Flann;
using kdbench::FlannDynamic;
using kdbench::makeCloud;
using kdbench::Shape;

typedef std::vector<double> Point;
typedef velk::KD_Tree<Point, double, double> Tree;

constexpr size_t Queries = 1000;      // query points per iteration
constexpr size_t QueryPool = 100000;  // distinct query points, taken Queries at a time
constexpr size_t Checked = 200;       // of them compared with nanoflann
constexpr size_t BruteForced = 20;
constexpr size_t Sizes[] = {10000, 100000, 1000000, 4000000};
constexpr size_t Ks[] = {1, 10, 100};
constexpr size_t RadiusCounts[] = {10, 100};  // neighbours a radius gives, about
// nanoflann's leaf sizes: 10, and the others tried for its best.
constexpr size_t Leaves[] = {5, 10, 20, 40};
constexpr size_t Batches[] = {1, 10, 100, 1000};  // inserts per query, interleaved
const std::vector<size_t> AllSizes(std::begin(Sizes), std::end(Sizes));
const std::vector<size_t> StepCounts = {10000, 100000, 1000000};

Point pointAt(const double *p, size_t d) { return Point(p, p + d); }

template <size_t D>
double dist2(const double *a, const double *b) {
    double s = 0.0;
    for (size_t c = 0; c < D; ++c)
        s += velk::squ(a[c] - b[c]);
    return s;
}

// Point i carries the value i, which is its insertion position.
template <size_t D>
void insertAll(Tree &kd, const Cloud<D> &cloud, size_t from, size_t to) {
    Point v(D);
    for (size_t i = from; i < to; ++i) {
        std::copy_n(cloud.point(i), D, v.begin());
        kd.insert(v, static_cast<double>(i));
    }
}

// One shape at one size: the points, the query points, and the trees built over them.
template <size_t D>
struct Data {
    Cloud<D> cloud, queries;
    std::vector<Point> qs;
    Tree kd{D};
    std::map<size_t, std::unique_ptr<Flann<D>>> flann;  // by leaf size
    double radius2[2] = {0, 0};                         // for RadiusCounts

    Data(Shape s, size_t n)
        : cloud(makeCloud<D>(s, n, 0, n)), queries(makeCloud<D>(s, n, 7, QueryPool)) {
        for (size_t i = 0; i < QueryPool; ++i)
            qs.push_back(pointAt(queries.point(i), D));
        insertAll(kd, cloud, 0, n);
        kd.build();
        for (size_t r = 0; r < 2; ++r)
            radius2[r] = calibrate(RadiusCounts[r]);
    }
    const Flann<D> &index(size_t leaf) {
        auto &slot = flann[leaf];
        if (!slot)
            slot = std::make_unique<Flann<D>>(static_cast<int>(D), cloud,
                                              nanoflann::KDTreeSingleIndexAdaptorParams(leaf));
        return *slot;
    }
    // The median over the query points of the squared distance to the m-th nearest.
    double calibrate(size_t m) {
        std::vector<size_t> idx(m);
        std::vector<double> d2(m), last;
        for (size_t i = 0; i < Queries; ++i) {
            const size_t got = index(10).knnSearch(queries.point(i), m, idx.data(), d2.data());
            last.push_back(d2[got - 1]);
        }
        std::nth_element(last.begin(), last.begin() + Queries / 2, last.end());
        return last[Queries / 2];
    }
};

template <size_t D>
Data<D> &data(Shape s, size_t n) {
    static std::map<std::pair<Shape, size_t>, std::unique_ptr<Data<D>>> cache;
    auto &slot = cache[{s, n}];
    if (!slot)
        slot = std::make_unique<Data<D>>(s, n);
    return *slot;
}

// Runs a check once per key; a failed one fails every benchmark that needs it.
bool checked(benchmark::State &state, const std::string &key, const std::function<bool()> &f) {
    static std::map<std::string, bool> done;
    auto it = done.find(key);
    if (it == done.end())
        it = done.emplace(key, f()).first;
    if (!it->second)
        state.SkipWithError(("velkpp and nanoflann disagree: " + key).c_str());
    return it->second;
}

std::string key(const char *what, Shape s, size_t n, size_t k) {
    return std::string(what) + "/" + std::to_string(static_cast<int>(s)) + "/" + std::to_string(n) +
           "/" + std::to_string(k);
}

// velkpp's k nearest of q, as point positions in the answer ordering, agree with nanoflann:
// the same distances, equal distances by ascending position, and among the points at the
// last distance the ones with the smallest positions (by brute force when asked).
template <size_t D>
bool agreeKnn(const Data<D> &d, const Flann<D> &flann, size_t qi, size_t k, bool brute) {
    const double *q = d.queries.point(qi);
    std::vector<size_t> idx(k);
    std::vector<double> d2(k);
    const size_t got = flann.knnSearch(q, k, idx.data(), d2.data());
    const std::vector<double> values = d.kd.rangeQuery(d.qs[qi], static_cast<int>(k));
    if (values.size() != got || d.kd.query(d.qs[qi], static_cast<int>(k)) != values.back())
        return false;
    for (size_t j = 0; j < got; ++j) {
        const size_t i = static_cast<size_t>(values[j]);
        if (dist2<D>(d.cloud.point(i), q) != d2[j] ||
            (j > 0 && d2[j] == d2[j - 1] && values[j] <= values[j - 1]))
            return false;
    }
    if (!brute)
        return true;
    size_t atLast = 0, inAnswer = 0;  // points at the last distance up to the answer's last
    for (size_t j = 0; j < got; ++j)
        inAnswer += d2[j] == d2[got - 1];
    const size_t lastPos = static_cast<size_t>(values.back());
    for (size_t i = 0; i <= lastPos; ++i)
        atLast += dist2<D>(d.cloud.point(i), q) == d2[got - 1];
    return atLast == inAnswer;
}

template <size_t D>
bool checkKnn(Shape s, size_t n, size_t k) {
    Data<D> &d = data<D>(s, n);
    for (size_t qi = 0; qi < Checked; ++qi)
        if (!agreeKnn<D>(d, d.index(10), qi, k, qi < BruteForced))
            return false;
    return true;
}

// The first query point of each iteration: the pool is walked Queries at a time, so that
// the caches hold no more of the tree than a stream of distinct queries would leave there.
class Window {
public:
    size_t next() {
        const size_t f = from;
        from = (from + Queries) % QueryPool;
        return f;
    }

private:
    size_t from = 0;
};

void perItem(benchmark::State &state, size_t items) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(items));
}

template <size_t D>
void queryVelkpp(benchmark::State &state, Shape s, size_t k, bool range) {
    const size_t n = static_cast<size_t>(state.range(0));
    if (!checked(state, key("knn", s, n, k), [=] { return checkKnn<D>(s, n, k); }))
        return;
    const Data<D> &d = data<D>(s, n);
    const int kk = static_cast<int>(k);
    Window w;
    for (auto _ : state)
        for (size_t i = w.next(), end = i + Queries; i < end; ++i)
            if (range)
                benchmark::DoNotOptimize(d.kd.rangeQuery(d.qs[i], kk).data());
            else
                benchmark::DoNotOptimize(d.kd.query(d.qs[i], kk));
    perItem(state, Queries);
}

template <size_t D>
void knnFlann(benchmark::State &state, Shape s, size_t k, size_t leaf) {
    const size_t n = static_cast<size_t>(state.range(0));
    if (!checked(state, key("knn", s, n, k), [=] { return checkKnn<D>(s, n, k); }))
        return;
    Data<D> &d = data<D>(s, n);
    const Flann<D> &flann = d.index(leaf);
    std::vector<size_t> idx(k);
    std::vector<double> d2(k);
    Window w;
    for (auto _ : state)
        for (size_t i = w.next(), end = i + Queries; i < end; ++i) {
            benchmark::DoNotOptimize(flann.knnSearch(d.queries.point(i), k, idx.data(), d2.data()));
            benchmark::DoNotOptimize(d2[k - 1]);
        }
    perItem(state, Queries);
}

bool sameNeighbors(const std::vector<Tree::Neighbor> &a, const std::vector<Tree::Neighbor> &b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto &x, const auto &y) {
        return x.index == y.index && x.dist2 == y.dist2 && x.value == y.value;
    });
}

// nearest() names the same points as rangeQuery(), with their distances, and writes the
// same into a reused vector.
template <size_t D>
bool checkNearest(Shape s, size_t n, size_t k) {
    const Data<D> &d = data<D>(s, n);
    const Tree &kd = d.kd;
    std::vector<Tree::Neighbor> into;
    for (size_t qi = 0; qi < Checked; ++qi) {
        const auto got = kd.nearest(d.qs[qi], k);
        const std::vector<double> values = kd.rangeQuery(d.qs[qi], static_cast<int>(k));
        kd.nearest(d.qs[qi], k, into);
        if (got.size() != values.size() || !sameNeighbors(into, got))
            return false;
        for (size_t j = 0; j < got.size(); ++j)
            if (got[j].value != values[j] || got[j].index != static_cast<size_t>(values[j]) ||
                got[j].dist2 != dist2<D>(d.cloud.point(got[j].index), d.queries.point(qi)))
                return false;
    }
    return true;
}

template <size_t D>
void nearestVelkpp(benchmark::State &state, Shape s, size_t k, bool into) {
    const size_t n = static_cast<size_t>(state.range(0));
    if (!checked(state, key("knn", s, n, k), [=] { return checkKnn<D>(s, n, k); }) ||
        !checked(state, key("nearest", s, n, k), [=] { return checkNearest<D>(s, n, k); }))
        return;
    const Data<D> &d = data<D>(s, n);
    const Tree &kd = d.kd;
    Window w;
    std::vector<Tree::Neighbor> out;  // one vector for every query with into
    for (auto _ : state)
        for (size_t i = w.next(), end = i + Queries; i < end; ++i) {
            if (into) {
                kd.nearest(d.qs[i], k, out);
                benchmark::DoNotOptimize(out.data());
            } else {
                benchmark::DoNotOptimize(kd.nearest(d.qs[i], k).data());  // freed at once
            }
        }
    perItem(state, Queries);
}

// within() gives nanoflann's sorted radius search, equal distances by position, plus the
// points exactly at the radius, which nanoflann leaves out; into a reused vector the same.
template <size_t D>
bool checkWithin(Shape s, size_t n, size_t r) {
    Data<D> &d = data<D>(s, n);
    const Tree &kd = d.kd;
    std::vector<std::pair<size_t, double>> theirs;
    std::vector<Tree::Neighbor> into;
    for (size_t qi = 0; qi < Checked; ++qi) {
        d.index(10).radiusSearch(d.queries.point(qi), d.radius2[r], theirs,
                                 nanoflann::SearchParams(32, 0, true));
        std::sort(theirs.begin(), theirs.end(), [](const auto &a, const auto &b) {
            return a.second < b.second || (a.second == b.second && a.first < b.first);
        });
        const auto mine = kd.within(d.qs[qi], d.radius2[r]);
        kd.within(d.qs[qi], d.radius2[r], into);
        if (!sameNeighbors(into, mine))
            return false;
        size_t inside = 0;
        for (const auto &m : mine)
            inside += m.dist2 < d.radius2[r];
        if (inside != theirs.size())
            return false;
        for (size_t j = 0; j < mine.size(); ++j)
            if (mine[j].value != static_cast<double>(mine[j].index) ||
                mine[j].dist2 != dist2<D>(d.cloud.point(mine[j].index), d.queries.point(qi)) ||
                (j < inside ? mine[j].index != theirs[j].first || mine[j].dist2 != theirs[j].second
                            : mine[j].dist2 != d.radius2[r]))
                return false;
    }
    return true;
}

template <size_t D>
void withinVelkpp(benchmark::State &state, Shape s, size_t r, bool into) {
    const size_t n = static_cast<size_t>(state.range(0));
    if (!checked(state, key("within", s, n, r), [=] { return checkWithin<D>(s, n, r); }))
        return;
    const Data<D> &d = data<D>(s, n);
    const Tree &kd = d.kd;
    Window w;
    std::vector<Tree::Neighbor> out;  // one vector for every query with into
    for (auto _ : state)
        for (size_t i = w.next(), end = i + Queries; i < end; ++i) {
            if (into) {
                kd.within(d.qs[i], d.radius2[r], out);
                benchmark::DoNotOptimize(out.data());
            } else {
                benchmark::DoNotOptimize(kd.within(d.qs[i], d.radius2[r]).data());
            }
        }
    perItem(state, Queries);
}

template <size_t D>
void radiusFlann(benchmark::State &state, Shape s, size_t r, size_t leaf) {
    const size_t n = static_cast<size_t>(state.range(0));
    if (!checked(state, key("within", s, n, r), [=] { return checkWithin<D>(s, n, r); }))
        return;
    Data<D> &d = data<D>(s, n);
    const Flann<D> &flann = d.index(leaf);
    std::vector<std::pair<size_t, double>> found;
    Window w;
    for (auto _ : state)
        for (size_t i = w.next(), end = i + Queries; i < end; ++i) {
            flann.radiusSearch(d.queries.point(i), d.radius2[r], found,
                               nanoflann::SearchParams(32, 0, true));
            benchmark::DoNotOptimize(found.data());
        }
    perItem(state, Queries);
}

// A new tree: room for n, n inserts, the build; as a caller who knows n pays it.
template <size_t D>
void buildVelkpp(benchmark::State &state, Shape s) {
    const size_t n = static_cast<size_t>(state.range(0));
    if (!checked(state, key("knn", s, n, 1), [=] { return checkKnn<D>(s, n, 1); }))
        return;
    const Cloud<D> &cloud = data<D>(s, n).cloud;
    for (auto _ : state) {
        Tree kd(D);
        kd.reserve(n);
        insertAll(kd, cloud, 0, n);
        kd.build();
        benchmark::DoNotOptimize(&kd);
    }
    perItem(state, n);
}

// nanoflann over its own copy of the points, as velkpp holds its own.
template <size_t D>
void buildFlann(benchmark::State &state, Shape s, size_t leaf) {
    const size_t n = static_cast<size_t>(state.range(0));
    if (!checked(state, key("knn", s, n, 1), [=] { return checkKnn<D>(s, n, 1); }))
        return;
    const Cloud<D> &cloud = data<D>(s, n).cloud;
    for (auto _ : state) {
        const Cloud<D> copy = cloud;
        Flann<D> flann(static_cast<int>(D), copy, nanoflann::KDTreeSingleIndexAdaptorParams(leaf));
        benchmark::DoNotOptimize(&flann);
    }
    perItem(state, n);
}

// Interleaved use: n inserts, a nearest query after every batch of them. Query j is query
// point j mod QueryPool. Each side calls seen(step, squared distance of the answer).
template <size_t D>
void stepsVelkpp(const Data<D> &d, size_t n, size_t batch,
                 const std::function<void(size_t, double)> &seen) {
    Tree kd(D);
    for (size_t i = 0, j = 0; i < n; i += batch, ++j) {
        insertAll(kd, d.cloud, i, std::min(n, i + batch));
        const double v = kd.query(d.qs[j % QueryPool], 1);
        if (seen)
            seen(j,
                 dist2<D>(d.cloud.point(static_cast<size_t>(v)), d.queries.point(j % QueryPool)));
        benchmark::DoNotOptimize(v);
    }
}

template <size_t D>
void stepsFlann(const Data<D> &d, size_t n, size_t batch,
                const std::function<void(size_t, double)> &seen) {
    Cloud<D> cloud;  // grows with the inserts, as the caller's own points
    FlannDynamic<D> flann(static_cast<int>(D), cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10),
                          n);
    size_t idx;
    double d2;
    for (size_t i = 0, j = 0; i < n; i += batch, ++j) {
        const size_t end = std::min(n, i + batch);
        cloud.xyz.insert(cloud.xyz.end(), d.cloud.point(i), d.cloud.point(end));
        flann.addPoints(i, end - 1);
        nanoflann::KNNResultSet<double, size_t> result(1);
        result.init(&idx, &d2);
        flann.findNeighbors(result, d.queries.point(j % QueryPool), nanoflann::SearchParams());
        if (seen)
            seen(j, d2);
        benchmark::DoNotOptimize(d2);
    }
}

// Both sides find the same nearest distance after every batch (up to 20000 inserts).
template <size_t D>
bool checkSteps(Shape s, size_t n, size_t batch) {
    const Data<D> &d = data<D>(s, n);
    const size_t m = std::min<size_t>(n, 20000);
    std::vector<double> mine, theirs;
    stepsVelkpp<D>(d, m, batch, [&](size_t, double x) { mine.push_back(x); });
    stepsFlann<D>(d, m, batch, [&](size_t, double x) { theirs.push_back(x); });
    return mine == theirs;
}

template <size_t D>
void stepsBench(benchmark::State &state, Shape s, size_t batch, bool velkpp) {
    const size_t n = static_cast<size_t>(state.range(0));
    if (!checked(state, key("steps", s, n, batch), [=] { return checkSteps<D>(s, n, batch); }))
        return;
    const Data<D> &d = data<D>(s, n);
    for (auto _ : state)
        if (velkpp)
            stepsVelkpp<D>(d, n, batch, nullptr);
        else
            stepsFlann<D>(d, n, batch, nullptr);
    perItem(state, n);
}

// A stream over bytes in memory, as load() would read a file's.
class ReadBuffer : public std::streambuf {
public:
    explicit ReadBuffer(const std::string &bytes) {
        char *p = const_cast<char *>(bytes.data());
        setg(p, p, p + bytes.size());
    }
};

// The built tree of the shape, saved.
template <size_t D>
const std::string &savedTree(Shape s, size_t n) {
    static std::map<std::pair<Shape, size_t>, std::string> cache;
    std::string &bytes = cache[{s, n}];
    if (bytes.empty()) {
        std::ostringstream out;
        data<D>(s, n).kd.save(out);
        bytes = out.str();
    }
    return bytes;
}

// A loaded tree answers as the one saved, and saves to the same bytes.
template <size_t D>
bool checkLoad(Shape s, size_t n) {
    const Data<D> &d = data<D>(s, n);
    ReadBuffer buffer(savedTree<D>(s, n));
    std::istream in(&buffer);
    const Tree kd = Tree::load(in);
    std::ostringstream again;
    kd.save(again);
    if (again.str() != savedTree<D>(s, n))
        return false;
    for (size_t qi = 0; qi < Checked; ++qi)
        if (!sameNeighbors(kd.nearest(d.qs[qi], 10), d.kd.nearest(d.qs[qi], 10)))
            return false;
    return true;
}

template <size_t D>
void loadVelkpp(benchmark::State &state, Shape s) {
    const size_t n = static_cast<size_t>(state.range(0));
    if (!checked(state, key("load", s, n, 0), [=] { return checkLoad<D>(s, n); }))
        return;
    const std::string &bytes = savedTree<D>(s, n);
    for (auto _ : state) {
        ReadBuffer buffer(bytes);
        std::istream in(&buffer);
        const Tree kd = Tree::load(in);
        benchmark::DoNotOptimize(&kd);
    }
    perItem(state, n);
}

// countWithin() is the size of within(), and nanoflann's unsorted radius search finds as
// many points strictly inside.
template <size_t D>
bool checkCount(Shape s, size_t n, size_t r) {
    Data<D> &d = data<D>(s, n);
    std::vector<std::pair<size_t, double>> theirs;
    for (size_t qi = 0; qi < Checked; ++qi) {
        const auto mine = d.kd.within(d.qs[qi], d.radius2[r]);
        const size_t inside = d.index(10).radiusSearch(d.queries.point(qi), d.radius2[r], theirs,
                                                       nanoflann::SearchParams(32, 0, false));
        const size_t atRadius = static_cast<size_t>(std::count_if(
            mine.begin(), mine.end(), [&](const auto &m) { return m.dist2 == d.radius2[r]; }));
        if (d.kd.countWithin(d.qs[qi], d.radius2[r]) != mine.size() ||
            inside + atRadius != mine.size())
            return false;
    }
    return true;
}

template <size_t D>
void countVelkpp(benchmark::State &state, Shape s, size_t r) {
    const size_t n = static_cast<size_t>(state.range(0));
    if (!checked(state, key("count", s, n, r), [=] { return checkCount<D>(s, n, r); }))
        return;
    const Data<D> &d = data<D>(s, n);
    Window w;
    for (auto _ : state)
        for (size_t i = w.next(), end = i + Queries; i < end; ++i)
            benchmark::DoNotOptimize(d.kd.countWithin(d.qs[i], d.radius2[r]));
    perItem(state, Queries);
}

template <size_t D>
void countFlann(benchmark::State &state, Shape s, size_t r, size_t leaf) {
    const size_t n = static_cast<size_t>(state.range(0));
    if (!checked(state, key("count", s, n, r), [=] { return checkCount<D>(s, n, r); }))
        return;
    Data<D> &d = data<D>(s, n);
    const Flann<D> &flann = d.index(leaf);
    std::vector<std::pair<size_t, double>> found;
    Window w;
    for (auto _ : state)
        for (size_t i = w.next(), end = i + Queries; i < end; ++i)
            benchmark::DoNotOptimize(flann.radiusSearch(d.queries.point(i), d.radius2[r], found,
                                                        nanoflann::SearchParams(32, 0, false)));
    perItem(state, Queries);
}

constexpr size_t CappedK = 10;  // nearestWithin's k, with the radius of about 10 neighbours

// nearestWithin() gives nanoflann's k nearest cut at the radius: the same distances.
template <size_t D>
bool checkCapped(Shape s, size_t n) {
    Data<D> &d = data<D>(s, n);
    std::vector<size_t> idx(CappedK);
    std::vector<double> d2(CappedK);
    size_t capped = 0;
    for (size_t qi = 0; qi < Checked; ++qi) {
        const size_t got =
            d.index(10).knnSearch(d.queries.point(qi), CappedK, idx.data(), d2.data());
        const auto mine = d.kd.nearestWithin(d.qs[qi], CappedK, d.radius2[0]);
        size_t within = 0;
        while (within < got && d2[within] <= d.radius2[0])
            ++within;
        capped += within < CappedK;
        if (mine.size() != within)
            return false;
        for (size_t j = 0; j < within; ++j)
            if (mine[j].dist2 != d2[j])
                return false;
    }
    return capped > 0;  // the radius cuts some answers short
}

template <size_t D>
void cappedVelkpp(benchmark::State &state, Shape s, bool into) {
    const size_t n = static_cast<size_t>(state.range(0));
    if (!checked(state, key("capped", s, n, CappedK), [=] { return checkCapped<D>(s, n); }))
        return;
    const Data<D> &d = data<D>(s, n);
    Window w;
    std::vector<Tree::Neighbor> out;
    for (auto _ : state)
        for (size_t i = w.next(), end = i + Queries; i < end; ++i) {
            if (into) {
                d.kd.nearestWithin(d.qs[i], CappedK, d.radius2[0], out);
                benchmark::DoNotOptimize(out.data());
            } else {
                benchmark::DoNotOptimize(d.kd.nearestWithin(d.qs[i], CappedK, d.radius2[0]).data());
            }
        }
    perItem(state, Queries);
}

// nanoflann has no capped search: its k nearest, then those within the radius.
template <size_t D>
void cappedFlann(benchmark::State &state, Shape s, size_t leaf) {
    const size_t n = static_cast<size_t>(state.range(0));
    if (!checked(state, key("capped", s, n, CappedK), [=] { return checkCapped<D>(s, n); }))
        return;
    Data<D> &d = data<D>(s, n);
    const Flann<D> &flann = d.index(leaf);
    std::vector<size_t> idx(CappedK);
    std::vector<double> d2(CappedK);
    Window w;
    for (auto _ : state)
        for (size_t i = w.next(), end = i + Queries; i < end; ++i) {
            size_t got = flann.knnSearch(d.queries.point(i), CappedK, idx.data(), d2.data());
            while (got > 0 && d2[got - 1] > d.radius2[0])
                --got;
            benchmark::DoNotOptimize(got);
        }
    perItem(state, Queries);
}

// A cube about the query point with the volume of the ball of about 100 neighbours.
template <size_t D>
void boxAround(const Data<D> &d, size_t qi, Point &lo, Point &hi) {
    const double half = std::sqrt(d.radius2[1]) * std::pow(3.14159265358979 / 6, 1.0 / 3);
    lo = hi = d.qs[qi];
    for (size_t c = 0; c < D; ++c) {
        lo[c] -= half;
        hi[c] += half;
    }
}

// nanoflann has no box search: its points in the ball about the box, then those in the
// box, sorted as inBox() gives them.
template <size_t D>
void boxByFlann(const Flann<D> &flann, const Point &lo, const Point &hi, const Data<D> &d,
                std::vector<std::pair<size_t, double>> &found, std::vector<size_t> &out) {
    double centre[D], r2 = 0;
    for (size_t c = 0; c < D; ++c) {
        centre[c] = (lo[c] + hi[c]) / 2;
        r2 += velk::squ(hi[c] - centre[c]);
    }
    flann.radiusSearch(centre, r2 * (1 + 1e-12), found, nanoflann::SearchParams(32, 0, false));
    out.clear();
    for (const auto &f : found) {
        const double *p = d.cloud.point(f.first);
        bool inside = true;
        for (size_t c = 0; c < D; ++c)
            inside = inside && lo[c] <= p[c] && p[c] <= hi[c];
        if (inside)
            out.push_back(f.first);
    }
    std::sort(out.begin(), out.end());
}

template <size_t D>
bool checkBox(Shape s, size_t n) {
    Data<D> &d = data<D>(s, n);
    Point lo, hi;
    std::vector<std::pair<size_t, double>> found;
    std::vector<size_t> theirs;
    for (size_t qi = 0; qi < Checked; ++qi) {
        boxAround(d, qi, lo, hi);
        boxByFlann<D>(d.index(10), lo, hi, d, found, theirs);
        if (d.kd.inBox(lo, hi) != theirs)
            return false;
    }
    return true;
}

template <size_t D>
void boxVelkpp(benchmark::State &state, Shape s, bool into) {
    const size_t n = static_cast<size_t>(state.range(0));
    if (!checked(state, key("box", s, n, 100), [=] { return checkBox<D>(s, n); }))
        return;
    const Data<D> &d = data<D>(s, n);
    std::vector<Point> los(QueryPool), his(QueryPool);
    for (size_t i = 0; i < QueryPool; ++i)
        boxAround(d, i, los[i], his[i]);
    Window w;
    std::vector<size_t> out;
    for (auto _ : state)
        for (size_t i = w.next(), end = i + Queries; i < end; ++i) {
            if (into) {
                d.kd.inBox(los[i], his[i], out);
                benchmark::DoNotOptimize(out.data());
            } else {
                benchmark::DoNotOptimize(d.kd.inBox(los[i], his[i]).data());
            }
        }
    perItem(state, Queries);
}

template <size_t D>
void boxFlann(benchmark::State &state, Shape s, size_t leaf) {
    const size_t n = static_cast<size_t>(state.range(0));
    if (!checked(state, key("box", s, n, 100), [=] { return checkBox<D>(s, n); }))
        return;
    Data<D> &d = data<D>(s, n);
    const Flann<D> &flann = d.index(leaf);
    std::vector<Point> los(QueryPool), his(QueryPool);
    for (size_t i = 0; i < QueryPool; ++i)
        boxAround(d, i, los[i], his[i]);
    std::vector<std::pair<size_t, double>> found;
    std::vector<size_t> out;
    Window w;
    for (auto _ : state)
        for (size_t i = w.next(), end = i + Queries; i < end; ++i) {
            boxByFlann<D>(flann, los[i], his[i], d, found, out);
            benchmark::DoNotOptimize(out.data());
        }
    perItem(state, Queries);
}

// Interleaved use with erases: n steps, each an insert, every other one also erasing a
// random point inserted before (the same ones on both sides), then a nearest query.
// Each side calls seen(step, squared distance of the answer).
class Victims {
public:
    // The point to erase after insert i, or n when none is.
    size_t after(size_t i) {
        live.push_back(i);
        if (i % 2 == 0)
            return SIZE_MAX;
        const size_t j = static_cast<size_t>(rng() % live.size());
        const size_t victim = live[j];
        live[j] = live.back();
        live.pop_back();
        return victim;
    }

private:
    std::vector<size_t> live;
    std::mt19937_64 rng{11};
};

template <size_t D>
void eraseStepsVelkpp(const Data<D> &d, size_t n, const std::function<void(size_t, double)> &seen) {
    Tree kd(D);
    Victims victims;
    for (size_t i = 0; i < n; ++i) {
        insertAll(kd, d.cloud, i, i + 1);
        const size_t victim = victims.after(i);
        if (victim != SIZE_MAX && !kd.erase(victim))
            std::abort();
        const double v = kd.query(d.qs[i % QueryPool], 1);
        if (seen)
            seen(i,
                 dist2<D>(d.cloud.point(static_cast<size_t>(v)), d.queries.point(i % QueryPool)));
        benchmark::DoNotOptimize(v);
    }
}

template <size_t D>
void eraseStepsFlann(const Data<D> &d, size_t n, const std::function<void(size_t, double)> &seen) {
    Cloud<D> cloud;
    FlannDynamic<D> flann(static_cast<int>(D), cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10),
                          n);
    Victims victims;
    size_t idx;
    double d2;
    for (size_t i = 0; i < n; ++i) {
        cloud.xyz.insert(cloud.xyz.end(), d.cloud.point(i), d.cloud.point(i + 1));
        flann.addPoints(i, i);
        const size_t victim = victims.after(i);
        if (victim != SIZE_MAX)
            flann.removePoint(victim);
        nanoflann::KNNResultSet<double, size_t> result(1);
        result.init(&idx, &d2);
        flann.findNeighbors(result, d.queries.point(i % QueryPool), nanoflann::SearchParams());
        if (seen)
            seen(i, d2);
        benchmark::DoNotOptimize(d2);
    }
}

template <size_t D>
bool checkEraseSteps(Shape s, size_t n) {
    const Data<D> &d = data<D>(s, n);
    const size_t m = std::min<size_t>(n, 20000);
    std::vector<double> mine, theirs;
    eraseStepsVelkpp<D>(d, m, [&](size_t, double x) { mine.push_back(x); });
    eraseStepsFlann<D>(d, m, [&](size_t, double x) { theirs.push_back(x); });
    return mine == theirs;
}

template <size_t D>
void eraseStepsBench(benchmark::State &state, Shape s, bool velkpp) {
    const size_t n = static_cast<size_t>(state.range(0));
    if (!checked(state, key("erase", s, n, 0), [=] { return checkEraseSteps<D>(s, n); }))
        return;
    const Data<D> &d = data<D>(s, n);
    for (auto _ : state)
        if (velkpp)
            eraseStepsVelkpp<D>(d, n, nullptr);
        else
            eraseStepsFlann<D>(d, n, nullptr);
    perItem(state, n);
}

// CPUs for the threaded batch (VELKPP_BENCH_THREAD_CPUS, a list such as "7-14"); the
// caller's own otherwise. The workers inherit the calling thread's CPUs.
bool threadCpus(cpu_set_t *set) {
    const char *text = std::getenv("VELKPP_BENCH_THREAD_CPUS");
    if (text == nullptr || *text == '\0')
        return false;
    CPU_ZERO(set);
    for (const char *p = text; *p != '\0';) {
        char *end = nullptr;
        const long lo = std::strtol(p, &end, 10);
        long hi = lo;
        if (*end == '-')
            hi = std::strtol(end + 1, &end, 10);
        for (long c = lo; c <= hi; ++c)
            CPU_SET(static_cast<size_t>(c), set);
        p = *end == ',' ? end + 1 : end;
        if (end == p && *p != '\0')
            return false;
    }
    return true;
}

constexpr size_t BatchPoints = 1000000, BatchQueries = 100000, BatchK = 10;

const std::vector<Point> &batchQueries() {
    static const std::vector<Point> qs = [] {
        const Cloud<3> c = makeCloud<3>(Shape::Uniform, BatchPoints, 9, BatchQueries);
        std::vector<Point> out;
        for (size_t i = 0; i < BatchQueries; ++i)
            out.push_back(pointAt(c.point(i), 3));
        return out;
    }();
    return qs;
}

// The batch gives one call's answer per point, in order.
bool checkBatch(unsigned threads) {
    const Tree &kd = data<3>(Shape::Uniform, BatchPoints).kd;
    const std::vector<Point> some(batchQueries().begin(), batchQueries().begin() + 2000);
    const auto all = kd.nearest(some, BatchK, threads);
    for (size_t i = 0; i < some.size(); ++i) {
        const auto one = kd.nearest(some[i], BatchK);
        if (all[i].size() != one.size())
            return false;
        for (size_t j = 0; j < one.size(); ++j)
            if (all[i][j].index != one[j].index || all[i][j].dist2 != one[j].dist2)
                return false;
    }
    return true;
}

void batchVelkpp(benchmark::State &state, unsigned threads) {
    if (!checked(state, key("batch", Shape::Uniform, BatchPoints, threads),
                 [=] { return checkBatch(threads); }))
        return;
    const Tree &kd = data<3>(Shape::Uniform, BatchPoints).kd;
    const std::vector<Point> &qs = batchQueries();
    cpu_set_t own, wide;
    const bool widen = threadCpus(&wide) && sched_getaffinity(0, sizeof own, &own) == 0 &&
                       sched_setaffinity(0, sizeof wide, &wide) == 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(kd.nearest(qs, BatchK, threads).data());
    if (widen)
        sched_setaffinity(0, sizeof own, &own);
    perItem(state, BatchQueries);
}

// Registration: one loop over the shapes, sizes and implementations.
template <typename F>
benchmark::internal::Benchmark *add(const std::string &name, F &&f,
                                    const std::vector<size_t> &sizes = AllSizes) {
    auto *b = benchmark::RegisterBenchmark(("BM_" + name).c_str(), std::forward<F>(f));
    for (size_t n : sizes)
        b->Arg(static_cast<int64_t>(n));
    return b->Unit(benchmark::kMillisecond);
}

template <size_t D>
void registerShape(const std::string &name, Shape s, bool nearestToo) {
    using benchmark::State;
    const std::string kd = "Kd" + name;
    add(kd + "Build_velkpp", [=](State &st) { buildVelkpp<D>(st, s); });
    add(kd + "Build_nanoflann_leaf10", [=](State &st) { buildFlann<D>(st, s, 10); });
    for (size_t k : Ks) {
        const std::string w = kd + "K" + std::to_string(k);
        add(w + "_velkpp_query", [=](State &st) { queryVelkpp<D>(st, s, k, false); });
        add(w + "_velkpp_range", [=](State &st) { queryVelkpp<D>(st, s, k, true); });
        if (nearestToo) {
            add(w + "_velkpp_nearest", [=](State &st) { nearestVelkpp<D>(st, s, k, false); });
            add(w + "_velkpp_nearest_into", [=](State &st) { nearestVelkpp<D>(st, s, k, true); });
        }
        for (size_t leaf : Leaves)
            add(w + "_nanoflann_leaf" + std::to_string(leaf),
                [=](State &st) { knnFlann<D>(st, s, k, leaf); });
    }
    if (!nearestToo)
        return;
    for (size_t r = 0; r < 2; ++r) {
        const std::string w = kd + "WithinR" + std::to_string(RadiusCounts[r]);
        add(w + "_velkpp", [=](State &st) { withinVelkpp<D>(st, s, r, false); });
        add(w + "_velkpp_into", [=](State &st) { withinVelkpp<D>(st, s, r, true); });
        for (size_t leaf : Leaves)
            add(w + "_nanoflann_leaf" + std::to_string(leaf),
                [=](State &st) { radiusFlann<D>(st, s, r, leaf); });
    }
    const std::vector<size_t> newSizes = {100000, 1000000};
    add(
        kd + "Load_velkpp", [=](State &st) { loadVelkpp<D>(st, s); }, newSizes);
    add(
        kd + "Load_inserts_then_build", [=](State &st) { buildVelkpp<D>(st, s); }, newSizes);
    const std::string count = kd + "CountR100";
    add(
        count + "_velkpp", [=](State &st) { countVelkpp<D>(st, s, 1); }, newSizes);
    add(
        count + "_within_into", [=](State &st) { withinVelkpp<D>(st, s, 1, true); }, newSizes);
    const std::string capped = kd + "NearestWithinK10";
    add(
        capped + "_velkpp", [=](State &st) { cappedVelkpp<D>(st, s, false); }, newSizes);
    add(
        capped + "_velkpp_into", [=](State &st) { cappedVelkpp<D>(st, s, true); }, newSizes);
    const std::string box = kd + "BoxR100";
    add(
        box + "_velkpp", [=](State &st) { boxVelkpp<D>(st, s, false); }, newSizes);
    add(
        box + "_velkpp_into", [=](State &st) { boxVelkpp<D>(st, s, true); }, newSizes);
    for (size_t leaf : Leaves) {
        const std::string l = "_nanoflann_leaf" + std::to_string(leaf);
        add(
            count + l, [=](State &st) { countFlann<D>(st, s, 1, leaf); }, newSizes);
        add(
            capped + l, [=](State &st) { cappedFlann<D>(st, s, leaf); }, newSizes);
        add(
            box + l, [=](State &st) { boxFlann<D>(st, s, leaf); }, newSizes);
    }
    if (s == Shape::Uniform) {
        const std::vector<size_t> steps = {10000, 100000};
        add(
            kd + "EraseSteps_velkpp", [=](State &st) { eraseStepsBench<D>(st, s, true); }, steps);
        add(
            kd + "EraseSteps_nanoflann_dynamic",
            [=](State &st) { eraseStepsBench<D>(st, s, false); }, steps);
    }
    for (size_t batch : Batches) {
        if (batch > 1 && s != Shape::Uniform)
            continue;
        const std::string w = kd + "StepsB" + std::to_string(batch);
        add(
            w + "_velkpp", [=](State &st) { stepsBench<D>(st, s, batch, true); }, StepCounts);
        add(
            w + "_nanoflann_dynamic", [=](State &st) { stepsBench<D>(st, s, batch, false); },
            StepCounts);
    }
}

void registerAll() {
    registerShape<3>("Uniform3", Shape::Uniform, true);
    registerShape<3>("Blobs3", Shape::Blobs, true);
    registerShape<2>("Grid2", Shape::Grid, false);
    registerShape<8>("Uniform8", Shape::Uniform, false);
    registerShape<3>("Sorted3", Shape::Sorted, false);
    for (unsigned t : {1u, 2u, 4u, 8u})
        add("KdBatch_velkpp_T" + std::to_string(t),
            [=](benchmark::State &st) { batchVelkpp(st, t); }, {BatchPoints})
            ->UseRealTime()  // the caller's thread waits for the workers
            // Several batches per repetition at every T, not one or two: the workers'
            // caches start cold after the other workloads, and a batch on 8 threads is
            // short enough for that to weigh.
            ->MinTime(0.5);
}

}  // namespace

// The run stays within minutes: each repetition runs for at least 0.05 s unless the
// command line says otherwise (the batches set 0.5 s of their own).
int main(int argc, char **argv) {
    registerAll();
    static char minTime[] = "--benchmark_min_time=0.05";
    std::vector<char *> args(argv, argv + argc);
    args.insert(args.begin() + 1, minTime);
    return runBenchmarks(static_cast<int>(args.size()), args.data());
}
