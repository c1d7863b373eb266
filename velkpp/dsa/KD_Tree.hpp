// SPDX-License-Identifier: MIT
// velkpp/dsa/KD_Tree.hpp - definitions of velkpp/dsa/KD_Tree.h: the forest of trees, the
// checks at the door and the public forms. One tree is in detail/KdStatic.hpp, the
// candidate sets in detail/KdCandidates.hpp, the batch's threads in
// ../detail/ThreadPool.hpp.
#ifndef VELKPP_DSA_KD_TREE_HPP
#define VELKPP_DSA_KD_TREE_HPP

#include "KD_Tree.h"

#include "../detail/ThreadPool.hpp"
#include "../detail/error.hpp"
#include "../utility.hpp"
#include "detail/KdCandidates.hpp"
#include "detail/KdStatic.hpp"

#include <algorithm>
#include <cassert>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace velk {

template <typename Keys, typename Key, typename Value>
inline KD_Tree<Keys, Key, Value>::KD_Tree() : indexed(0), dimension(0) {}

template <typename Keys, typename Key, typename Value>
inline KD_Tree<Keys, Key, Value>::KD_Tree(size_t _dimension) : indexed(0), dimension(_dimension) {
    if (_dimension == 0)
        detail::fail<std::invalid_argument>("KD_Tree::KD_Tree", "dimension 0");
}

template <typename Keys, typename Key, typename Value>
inline KD_Tree<Keys, Key, Value>::KD_Tree(KD_Tree &&_other) noexcept
    : keys(std::move(_other.keys)), values(std::move(_other.values)),
      indices(std::move(_other.indices)), nodes(std::move(_other.nodes)),
      blocks(std::move(_other.blocks)), indexed(_other.indexed), dimension(_other.dimension) {
    _other.clear();
}

template <typename Keys, typename Key, typename Value>
inline auto KD_Tree<Keys, Key, Value>::operator=(KD_Tree &&_other) noexcept -> KD_Tree & {
    if (this != &_other) {
        keys = std::move(_other.keys);
        values = std::move(_other.values);
        indices = std::move(_other.indices);
        nodes = std::move(_other.nodes);
        blocks = std::move(_other.blocks);
        indexed = _other.indexed;
        dimension = _other.dimension;
        _other.clear();
    }
    return *this;
}

template <typename Keys, typename Key, typename Value>
inline KD_Tree<Keys, Key, Value>::~KD_Tree() {}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::insert(const Keys &key, Value value) {
    _checkTree("KD_Tree::insert", false);
    _checkPoint("KD_Tree::insert", key, "key");
    if constexpr (std::is_floating_point_v<Value>)
        if (value != value)
            detail::fail<std::invalid_argument>("KD_Tree::insert", "value is NaN");
    const size_t old = keys.size(), n = values.size();
    if (n > (std::numeric_limits<Index>::max)())
        detail::fail<std::length_error>("KD_Tree::insert",
                                        stringPrintf("no room beyond %zu points", n));
    try {
        for (size_t c = 0; c < dimension; ++c)
            keys.push_back(key[c]);
        indices.push_back(static_cast<Index>(n));
        values.push_back(std::move(value));
    } catch (...) {
        keys.resize(old);
        indices.resize(n);
        throw;
    }
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::build() {
    if (indexed != values.size() || blocks.size() > 1)
        _fold(0);
}

template <typename Keys, typename Key, typename Value>
inline auto KD_Tree<Keys, Key, Value>::query(const Keys &point, int k) const -> Value {
    _open("KD_Tree::query", point, true, [&] { _checkCount("KD_Tree::query", k); });
    return _answer([&] {
        return _withNearest(point, static_cast<size_t>(k), [](const Answer *answers, size_t count) {
            return *answers[count - 1].value;
        });
    });
}

template <typename Keys, typename Key, typename Value>
inline auto KD_Tree<Keys, Key, Value>::rangeQuery(const Keys &point, int k) const -> Values {
    _open("KD_Tree::rangeQuery", point, true, [&] { _checkCount("KD_Tree::rangeQuery", k); });
    return _answer([&] {
        return _withNearest(point, static_cast<size_t>(k), [](const Answer *answers, size_t count) {
            Values out;
            out.reserve(count);
            for (size_t i = 0; i < count; ++i)
                out.push_back(*answers[i].value);
            return out;
        });
    });
}

template <typename Keys, typename Key, typename Value>
inline auto KD_Tree<Keys, Key, Value>::nearest(const Keys &point, size_t k) const
    -> std::vector<Neighbor> {
    _open("KD_Tree::nearest", point, true, [&] { _checkCount("KD_Tree::nearest", k); });
    // Built where the answers are read and returned as it is, not filled through the form
    // into a vector: one copy less at small k (BM_KdUniform3K1_velkpp_nearest).
    return _answer([&] {
        return _withNearest(point, k, [this](const Answer *answers, size_t count) {
            return _neighbors(answers, count);
        });
    });
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::nearest(const Keys &point, size_t k,
                                               std::vector<Neighbor> &out) const {
    _open("KD_Tree::nearest", point, true, [&] { _checkCount("KD_Tree::nearest", k); });
    _answerInto(out, [&] {
        _withNearest(point, k,
                     [&](const Answer *answers, size_t count) { _neighbors(answers, count, out); });
    });
}

template <typename Keys, typename Key, typename Value>
inline auto KD_Tree<Keys, Key, Value>::within(const Keys &point, double radius2) const
    -> std::vector<Neighbor> {
    std::vector<Neighbor> out;
    within(point, radius2, out);
    return out;
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::within(const Keys &point, double radius2,
                                              std::vector<Neighbor> &out) const {
    _open("KD_Tree::within", point, false, [&] {
        if (!(radius2 >= 0.0))
            detail::fail<std::invalid_argument>(
                "KD_Tree::within", stringPrintf("radius2 is %g, not a number at least 0", radius2));
    });
    _answerInto(out, [&] {
        out.clear();
        if (values.empty())
            return;
        detail::KdRadiusSet<Neighbor> best(out, radius2);
        _find(point, best);
        // By distance alone, then each run of equal distances by value and index.
        if (!best.sorted)
            std::sort(out.begin(), out.end(),
                      [](const Neighbor &a, const Neighbor &b) { return a.dist2 < b.dist2; });
        for (auto run = out.begin(); run != out.end();) {
            auto end = run + 1;
            while (end != out.end() && end->dist2 == run->dist2)
                ++end;
            if (end - run > 1)
                std::sort(run, end, [](const Neighbor &a, const Neighbor &b) {
                    return a.value < b.value || (!(b.value < a.value) && a.index < b.index);
                });
            run = end;
        }
    });
}

template <typename Keys, typename Key, typename Value>
inline auto KD_Tree<Keys, Key, Value>::nearest(const std::vector<Keys> &points, size_t k,
                                               unsigned threads) const
    -> std::vector<std::vector<Neighbor>> {
    if (!points.empty()) {
        _checkTree("KD_Tree::nearest", true);
        _checkCount("KD_Tree::nearest", k);
    }
    for (size_t i = 0; i < points.size(); ++i)
        if (!_pointFits(points[i]))
            detail::fail<std::invalid_argument>(
                "KD_Tree::nearest", stringPrintf("point %zu of the batch: %s", i,
                                                 _pointProblem(points[i], "point").c_str()));
    _prepare();
    std::vector<std::vector<Neighbor>> out(points.size());
    // Chunks of queries handed out one at a time keep the threads evenly busy.
    detail::parallelFor(points.size(), 64, threads, [&](size_t i) {
        out[i] = _withNearest(points[i], k, [this](const Answer *answers, size_t count) {
            return _neighbors(answers, count);
        });
    });
    return out;
}

template <typename Keys, typename Key, typename Value>
inline size_t KD_Tree<Keys, Key, Value>::size() const {
    return values.size();
}

template <typename Keys, typename Key, typename Value>
inline size_t KD_Tree<Keys, Key, Value>::getDimension() const {
    return dimension;
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::reserve(size_t n) {
    if (dimension != 0 && n > keys.max_size() / dimension)
        detail::fail<std::length_error>(
            "KD_Tree::reserve",
            stringPrintf("no room for %zu points of dimension %zu", n, dimension));
    keys.reserve(n * dimension);
    values.reserve(n);
    indices.reserve(n);
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::clear() noexcept {
    keys.clear();
    values.clear();
    indices.clear();
    nodes.clear();
    blocks.clear();
    indexed = 0;
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::reset(size_t _dimension) {
    if (_dimension == 0)
        detail::fail<std::invalid_argument>("KD_Tree::reset", "dimension 0");
    clear();
    dimension = _dimension;
}

template <typename Keys, typename Key, typename Value>
template <typename Check>
inline void KD_Tree<Keys, Key, Value>::_open(const char *member, const Keys &point,
                                             bool needsPoints, Check &&check) const {
    _checkTree(member, needsPoints);
    check();
    _checkPoint(member, point, "point");
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::_checkTree(const char *member, bool needsPoints) const {
    if (dimension == 0)
        detail::fail<std::logic_error>(member, "the tree has dimension 0; reset() gives it one");
    if (needsPoints && values.empty())
        detail::fail<std::out_of_range>(member, "the tree holds no point");
}

template <typename Keys, typename Key, typename Value>
template <typename Count>
inline void KD_Tree<Keys, Key, Value>::_checkCount(const char *member, Count k) {
    if (k < 1)
        detail::fail<std::invalid_argument>(
            member, stringPrintf("k is %lld, not at least 1", static_cast<long long>(k)));
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::_checkPoint(const char *member, const Keys &point,
                                                   const char *what) const {
    if (!_pointFits(point))
        detail::fail<std::invalid_argument>(member, _pointProblem(point, what));
}

template <typename Keys, typename Key, typename Value>
inline bool KD_Tree<Keys, Key, Value>::_pointFits(const Keys &point) const {
    if (point.size() < dimension)
        return false;
    for (size_t c = 0; c < dimension; ++c)
        if (point[c] != point[c])
            return false;
    return true;
}

template <typename Keys, typename Key, typename Value>
inline std::string KD_Tree<Keys, Key, Value>::_pointProblem(const Keys &point,
                                                            const char *what) const {
    if (point.size() < dimension)
        return stringPrintf("%s of %zu coordinates, dimension %zu", what,
                            static_cast<size_t>(point.size()), dimension);
    size_t c = 0;
    while (point[c] == point[c])  // a coordinate below the dimension is NaN
        ++c;
    return stringPrintf("coordinate %zu of the %s is NaN", c, what);
}

template <typename Keys, typename Key, typename Value>
template <typename F>
inline auto KD_Tree<Keys, Key, Value>::_answer(F &&answer) const {
    _prepare();
    return answer();
}

template <typename Keys, typename Key, typename Value>
template <typename F>
inline void KD_Tree<Keys, Key, Value>::_answerInto(std::vector<Neighbor> &out, F &&answer) const {
    try {
        _prepare();
        answer();
    } catch (...) {
        out.clear();
        throw;
    }
}

template <typename Keys, typename Key, typename Value>
template <typename F>
inline auto KD_Tree<Keys, Key, Value>::_withNearest(const Keys &point, size_t k, F &&f) const {
    const size_t m = (std::min)(k, values.size());
    if (m <= 1) {  // 1: no query reaches a tree without points
        detail::KdNearestSet<Value> best;
        _find(point, best);
        return f(static_cast<const Answer *>(&best.best), size_t{1});
    }
    if (m <= detail::kdSortedMax) {
        Answer list[detail::kdSortedMax];
        detail::KdSortedSet<Value> best(list, m);
        _find(point, best);
        assert(best.count == m && "every point is offered until the set is full");
        return f(static_cast<const Answer *>(list), m);
    }
    if (m <= detail::kdInsertMax) {
        AnswerList list(m);
        detail::KdSortedSet<Value> best(list.data(), m);
        _find(point, best);
        return f(static_cast<const Answer *>(list.data()), m);
    }
    AnswerList list;
    detail::KdHeapSet<Value> best(list, m);
    _find(point, best);
    assert(list.size() == m && "every point is offered until the set is full");
    std::sort_heap(list.begin(), list.end());
    return f(static_cast<const Answer *>(list.data()), m);
}

template <typename Keys, typename Key, typename Value>
inline auto KD_Tree<Keys, Key, Value>::_neighbors(const Answer *answers, size_t count) const
    -> std::vector<Neighbor> {
    if constexpr (detail::kdPlainValue<Value>) {
        std::vector<Neighbor> out(count);
        _place(answers, count, out.data());
        return out;
    } else {
        std::vector<Neighbor> out;
        _neighbors(answers, count, out);
        return out;
    }
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::_neighbors(const Answer *answers, size_t count,
                                                  std::vector<Neighbor> &out) const {
    if constexpr (detail::kdPlainValue<Value>) {
        out.resize(count);
        _place(answers, count, out.data());
    } else {
        out.clear();
        out.reserve(count);
        for (size_t i = 0; i < count; ++i)
            out.push_back(Neighbor{answers[i].index, answers[i].dist2, *answers[i].value});
    }
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::_place(const Answer *answers, size_t count, Neighbor *to) {
    for (size_t i = 0; i < count; ++i) {
        to[i].index = answers[i].index;
        to[i].dist2 = answers[i].dist2;
        to[i].value = *answers[i].value;
    }
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::_prepare() const {
    if (values.size() - indexed < TailMax)
        return;
    // The logarithmic method: the tail joins the blocks at the back that are at most
    // twice as large as what is merged so far. Block sizes then more than double
    // towards the front, so there are O(log n) blocks and a point is rebuilt O(log n)
    // times, each time into a block at least 1.5 times as large.
    size_t first = blocks.size(), merged = values.size() - indexed;
    while (first > 0 && _blockEnd(first - 1) - blocks[first - 1].beg <= 2 * merged) {
        --first;
        merged += _blockEnd(first) - blocks[first].beg;
    }
    _fold(first);
}

template <typename Keys, typename Key, typename Value>
inline size_t KD_Tree<Keys, Key, Value>::_blockEnd(size_t block) const {
    return block + 1 < blocks.size() ? blocks[block + 1].beg : indexed;
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::_fold(size_t first) const {
    const size_t beg = first < blocks.size() ? blocks[first].beg : indexed;
    const size_t nodeBeg = first < blocks.size() ? blocks[first].root : nodes.size();
    _dispatch([&](auto d) {
        detail::KdBuilder<Key, Value, decltype(d)::value>(keys, values, indices, nodes, dimension)
            .layLeaves(nodeBeg, false);
    });
    // From here on the points from beg are the tail, scanned directly: a state that
    // answers correctly if memory runs out below, and the next query tries again.
    blocks.resize(first);
    nodes.resize(nodeBeg);
    indexed = beg;
    if (beg == values.size())
        return;
    try {
        blocks.reserve(first + 1);
        _dispatch([&](auto d) {
            constexpr size_t D = decltype(d)::value;
            // The splits give fewer than 4n / leaf size nodes for n points (about an eighth
            // of n at 24). Reserving that costs no memory beyond the pages used, and spares
            // the copy and the doubled peak of a growing array; growth stays geometric
            // across folds.
            const size_t want = nodeBeg + 4 * (values.size() - beg) / detail::kdLeafSize<D> + 1;
            if (nodes.capacity() < want)
                nodes.reserve((std::max)(want, 2 * nodes.capacity()));
            detail::KdBuilder<Key, Value, D> builder(keys, values, indices, nodes, dimension);
            builder.build(beg, values.size());
            builder.layLeaves(nodeBeg, true);
        });
    } catch (...) {
        nodes.resize(nodeBeg);
        throw;
    }
    blocks.push_back(Block{beg, nodeBeg});
    indexed = values.size();
}

template <typename Keys, typename Key, typename Value>
template <typename F>
inline void KD_Tree<Keys, Key, Value>::_dispatch(F &&f) const {
    _dispatchAmong(f, std::make_index_sequence<FixedMax>());
}

template <typename Keys, typename Key, typename Value>
template <typename F, size_t... D>
inline void KD_Tree<Keys, Key, Value>::_dispatchAmong(F &&f, std::index_sequence<D...>) const {
    // f(D + 1) for the D + 1 equal to the dimension, else f(0).
    if (!((dimension == D + 1 && (f(std::integral_constant<size_t, D + 1>()), true)) || ...))
        f(std::integral_constant<size_t, 0>());
}

template <typename Keys, typename Key, typename Value>
template <typename Best>
inline void KD_Tree<Keys, Key, Value>::_find(const Keys &point, Best &best) const {
    _dispatch([&](auto d) { _nearest<decltype(d)::value>(point, best); });
}

template <typename Keys, typename Key, typename Value>
template <size_t D, typename Best>
inline void KD_Tree<Keys, Key, Value>::_nearest(const Keys &point, Best &best) const {
    const detail::KdSearcher<Key, Value, D> trees(keys, values, indices, nodes, dimension);
    auto searchAll = [&](const Key *q, double *dist2_v) {
        for (const Block &block : blocks)  // the largest first: its answers prune the rest
            trees.search(block.root, q, dist2_v, best);
        trees.scan(indexed, values.size(), q, best);
    };
    if constexpr (D == 0) {
        std::vector<Key> q(dimension);
        std::vector<double> dist2_v(dimension, 0.0);
        for (size_t c = 0; c < dimension; ++c)
            q[c] = point[c];
        searchAll(q.data(), dist2_v.data());
    } else {
        // The point holds at least D coordinates; bounding the copy by its size as well
        // keeps an optimiser that sees a shorter point in a caller from finding a read
        // past it on a path that is never taken.
        Key q[D] = {};
        double dist2_v[D] = {};
        const size_t have = (std::min)(D, static_cast<size_t>(point.size()));
        for (size_t c = 0; c < have; ++c)
            q[c] = point[c];
        searchAll(q, dist2_v);
    }
}

}  // namespace velk

#endif  // VELKPP_DSA_KD_TREE_HPP
