// SPDX-License-Identifier: MIT
// velkpp/dsa/KD_Tree.hpp - definitions of velkpp/dsa/KD_Tree.h.
#ifndef VELKPP_DSA_KD_TREE_HPP
#define VELKPP_DSA_KD_TREE_HPP

#include "KD_Tree.h"

#include "../detail/distances.hpp"
#include "../utility.hpp"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <exception>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>

namespace velk {

template <typename Keys, typename Key, typename Value>
inline KD_Tree<Keys, Key, Value>::Sorter::Sorter(const std::vector<Key> &_keys, size_t _dimension,
                                                 size_t _cmp)
    : keys(_keys), dimension(_dimension), cmp(_cmp) {}

template <typename Keys, typename Key, typename Value>
inline bool KD_Tree<Keys, Key, Value>::Sorter::operator()(const size_t &a, const size_t &b) const {
    return keys[a * dimension + cmp] < keys[b * dimension + cmp];
}

template <typename Keys, typename Key, typename Value>
inline bool KD_Tree<Keys, Key, Value>::Answer::operator<(const Answer &b) const {
    if (dist2 != b.dist2)
        return dist2 < b.dist2;
    if (*value < *b.value)
        return true;
    return !(*b.value < *value) && index < b.index;
}

// The m best answers in ascending order, in a caller's array of m; limit is the
// distance an answer must not exceed to enter (infinite until the set is full).
template <typename Keys, typename Key, typename Value>
class KD_Tree<Keys, Key, Value>::SortedBest {
public:
    SortedBest(Answer *_list, size_t _m) : list(_list), m(_m) {}

    void offer(double _dist2, const Value *_value, size_t _index) {
        const Answer cand{_dist2, _value, _index};
        size_t i = count;
        if (i == m) {
            if (!(cand < list[m - 1]))
                return;
            --i;
        } else {
            ++count;
        }
        // Past the farther answers on distance alone, then past the equally near worse ones.
        for (; i > 0 && _dist2 < list[i - 1].dist2; --i)
            list[i] = list[i - 1];
        for (; i > 0 && _dist2 == list[i - 1].dist2 && cand < list[i - 1]; --i)
            list[i] = list[i - 1];
        list[i] = cand;
        if (count == m)
            limit = list[m - 1].dist2;
    }

    double limit = std::numeric_limits<double>::infinity();
    size_t count = 0;

private:
    Answer *list;
    size_t m;
};

// The m best answers as a max-heap (the worst on top).
template <typename Keys, typename Key, typename Value>
class KD_Tree<Keys, Key, Value>::HeapBest {
public:
    HeapBest(AnswerList &_list, size_t _m) : list(_list), m(_m) { list.reserve(m); }

    void offer(double _dist2, const Value *_value, size_t _index) {
        const Answer cand{_dist2, _value, _index};
        if (list.size() < m) {
            list.push_back(cand);
            std::push_heap(list.begin(), list.end());
        } else {
            if (!(cand < list.front()))
                return;
            // cand takes the worst one's place on top and sinks to where it belongs.
            size_t hole = 0;
            for (size_t child; (child = 2 * hole + 1) < m; hole = child) {
                if (child + 1 < m && list[child] < list[child + 1])
                    ++child;
                if (!(cand < list[child]))
                    break;
                list[hole] = list[child];
            }
            list[hole] = cand;
        }
        if (list.size() == m)
            limit = list.front().dist2;
    }

    double limit = std::numeric_limits<double>::infinity();

private:
    AnswerList &list;
    size_t m;
};

// The best answer so far; limit is its distance (infinite until one is offered).
template <typename Keys, typename Key, typename Value>
class KD_Tree<Keys, Key, Value>::NearestOne {
public:
    void offer(double _dist2, const Value *_value, size_t _index) {
        const Answer cand{_dist2, _value, _index};
        if (best.value == nullptr || cand < best) {
            best = cand;
            limit = _dist2;
        }
    }

    double limit = std::numeric_limits<double>::infinity();
    Answer best{std::numeric_limits<double>::infinity(), nullptr, 0};
};

// Every answer within the limit, straight into within()'s result, unordered: each one
// offered is kept, so its value is copied while its bucket is at hand.
template <typename Keys, typename Key, typename Value>
class KD_Tree<Keys, Key, Value>::RadiusBest {
public:
    RadiusBest(std::vector<Neighbor> &_list, double _radius2) : limit(_radius2), list(_list) {}

    void offer(double _dist2, const Value *_value, size_t _index) {
        if (list.empty())
            list.reserve(16);  // the first few answers without regrowth
        // Up to InsertMax answers stay sorted by distance: the search meets the near
        // points first, so a new one passes fewer than in a random order (about 18 of
        // about 100 answers, against 25), in a loop that branches predictably.
        if constexpr (PlainValue) {
            size_t i = list.size();
            list.emplace_back();
            Neighbor *const l = list.data();
            if (i >= InsertMax)
                sorted = false;
            else
                for (; i > 0 && _dist2 < l[i - 1].dist2; --i)
                    l[i] = l[i - 1];
            l[i].index = _index;
            l[i].dist2 = _dist2;
            l[i].value = *_value;
        } else {
            list.push_back(Neighbor{_index, _dist2, *_value});
            size_t i = list.size() - 1;
            if (i >= InsertMax) {
                sorted = false;
                return;
            }
            if (i > 0 && _dist2 < list[i - 1].dist2) {
                Neighbor cand = std::move(list[i]);
                do {
                    list[i] = std::move(list[i - 1]);
                    --i;
                } while (i > 0 && _dist2 < list[i - 1].dist2);
                list[i] = std::move(cand);
            }
        }
    }

    const double limit;
    /// Whether the list is sorted by distance (false once it outgrew InsertMax).
    bool sorted = true;

private:
    std::vector<Neighbor> &list;
};

template <typename Keys, typename Key, typename Value>
inline KD_Tree<Keys, Key, Value>::KD_Tree() : indexed(0), dimension(0) {}

template <typename Keys, typename Key, typename Value>
inline KD_Tree<Keys, Key, Value>::KD_Tree(size_t _dimension) : indexed(0), dimension(_dimension) {
    if (_dimension == 0)
        throw std::invalid_argument("KD_Tree: dimension 0");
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
    if (dimension == 0)
        throw std::logic_error("KD_Tree: insert into a tree of dimension 0");
    _checkPoint(key, "key");
    if constexpr (std::is_floating_point_v<Value>)
        if (value != value)
            throw std::invalid_argument("KD_Tree: value is NaN");
    const size_t old = keys.size(), n = values.size();
    if (n > (std::numeric_limits<Index>::max)())
        throw std::length_error(stringPrintf("KD_Tree: insert beyond %zu points", n));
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
    _checkQuery(k);
    _checkPoint(point, "point");
    _prepare();
    return _withNearest(point, static_cast<size_t>(k), [](const Answer *answers, size_t count) {
        return *answers[count - 1].value;
    });
}

template <typename Keys, typename Key, typename Value>
inline auto KD_Tree<Keys, Key, Value>::rangeQuery(const Keys &point, int k) const -> Values {
    _checkQuery(k);
    _checkPoint(point, "point");
    _prepare();
    return _withNearest(point, static_cast<size_t>(k), [](const Answer *answers, size_t count) {
        Values out;
        out.reserve(count);
        for (size_t i = 0; i < count; ++i)
            out.push_back(*answers[i].value);
        return out;
    });
}

template <typename Keys, typename Key, typename Value>
inline auto KD_Tree<Keys, Key, Value>::nearest(const Keys &point, size_t k) const
    -> std::vector<Neighbor> {
    _checkQuery(static_cast<long long>((std::min)(k, size_t{1})));
    _checkPoint(point, "point");
    _prepare();
    // Built where the answers are read and returned as it is: filling an empty vector
    // through the form into a vector measured 2-3% slower at k = 1.
    return _withNearest(point, k, [this](const Answer *answers, size_t count) {
        return _neighbors(answers, count);
    });
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::nearest(const Keys &point, size_t k,
                                               std::vector<Neighbor> &out) const {
    _checkQuery(static_cast<long long>((std::min)(k, size_t{1})));
    _checkPoint(point, "point");
    try {
        _prepare();
        _withNearest(point, k,
                     [&](const Answer *answers, size_t count) { _neighbors(answers, count, out); });
    } catch (...) {
        out.clear();
        throw;
    }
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
    if (dimension == 0)
        throw std::logic_error("KD_Tree: query on a tree of dimension 0");
    if (!(radius2 >= 0.0))
        throw std::invalid_argument(
            stringPrintf("KD_Tree: radius2 is %g, not a number at least 0", radius2));
    _checkPoint(point, "point");
    try {
        _prepare();
        out.clear();
        if (values.empty())
            return;
        RadiusBest best(out, radius2);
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
    } catch (...) {
        out.clear();
        throw;
    }
}

template <typename Keys, typename Key, typename Value>
inline auto KD_Tree<Keys, Key, Value>::nearest(const std::vector<Keys> &points, size_t k,
                                               unsigned threads) const
    -> std::vector<std::vector<Neighbor>> {
    if (!points.empty())
        _checkQuery(static_cast<long long>((std::min)(k, size_t{1})));
    for (size_t i = 0; i < points.size(); ++i)
        if (!_pointFits(points[i]))
            throw std::invalid_argument(stringPrintf("KD_Tree: point %zu of the batch: %s", i,
                                                     _pointProblem(points[i], "point").c_str()));
    _prepare();
    std::vector<std::vector<Neighbor>> out(points.size());
    // Chunks of queries handed out one at a time keep the threads evenly busy.
    constexpr size_t chunk = 64;
    const size_t chunks = (points.size() + chunk - 1) / chunk;
    if (threads == 0)
        threads = (std::max)(1u, std::thread::hardware_concurrency());
    std::atomic<size_t> next{0};
    std::mutex errorLock;
    std::exception_ptr error;
    auto work = [&]() noexcept {
        try {
            for (size_t c; (c = next.fetch_add(1)) < chunks;)
                for (size_t i = c * chunk; i < (std::min)(points.size(), (c + 1) * chunk); ++i)
                    out[i] =
                        _withNearest(points[i], k, [this](const Answer *answers, size_t count) {
                            return _neighbors(answers, count);
                        });
        } catch (...) {
            const std::lock_guard<std::mutex> hold(errorLock);
            if (!error)
                error = std::current_exception();
            next = chunks;  // the others stop after their current chunk
        }
    };
    std::vector<std::thread> pool;
    const size_t helpers = (std::min)(static_cast<size_t>(threads), chunks) - (chunks != 0);
    try {
        pool.reserve(helpers);
        for (size_t t = 0; t < helpers; ++t)
            pool.emplace_back(work);
    } catch (...) {
        // No thread to spare: the ones started and this one do the work.
    }
    work();
    for (std::thread &t : pool)
        t.join();
    if (error)
        std::rethrow_exception(error);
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
        throw std::length_error(
            stringPrintf("KD_Tree: room for %zu points of dimension %zu", n, dimension));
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
        throw std::invalid_argument("KD_Tree: dimension 0");
    clear();
    dimension = _dimension;
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::_checkQuery(long long k) const {
    if (dimension == 0)
        throw std::logic_error("KD_Tree: query on a tree of dimension 0");
    if (values.empty())
        throw std::out_of_range("KD_Tree: query on a tree without points");
    if (k < 1)
        throw std::invalid_argument(stringPrintf("KD_Tree: k is %lld, not at least 1", k));
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::_checkPoint(const Keys &point, const char *what) const {
    if (!_pointFits(point))
        throw std::invalid_argument("KD_Tree: " + _pointProblem(point, what));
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
inline auto KD_Tree<Keys, Key, Value>::_withNearest(const Keys &point, size_t k, F &&f) const {
    const size_t m = (std::min)(k, values.size());
    if (m == 1) {
        NearestOne best;
        _find(point, best);
        return f(static_cast<const Answer *>(&best.best), m);
    }
    if (m <= SortedMax) {
        Answer list[SortedMax];
        SortedBest best(list, m);
        _find(point, best);
        assert(best.count == m && "every point is offered until the set is full");
        return f(static_cast<const Answer *>(list), m);
    }
    if (m <= InsertMax) {
        AnswerList list(m);
        SortedBest best(list.data(), m);
        _find(point, best);
        return f(static_cast<const Answer *>(list.data()), m);
    }
    AnswerList list;
    HeapBest best(list, m);
    _find(point, best);
    assert(list.size() == m && "every point is offered until the set is full");
    std::sort_heap(list.begin(), list.end());
    return f(static_cast<const Answer *>(list.data()), m);
}

template <typename Keys, typename Key, typename Value>
inline auto KD_Tree<Keys, Key, Value>::_neighbors(const Answer *answers, size_t count) const
    -> std::vector<Neighbor> {
    if constexpr (PlainValue) {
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
    if constexpr (PlainValue) {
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
template <size_t D>
inline size_t KD_Tree<Keys, Key, Value>::_dim() const {
    return D ? D : dimension;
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
    _dispatch([&](auto d) { _relayLeaves<decltype(d)::value>(nodeBeg, false); });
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
            // The splits give about 3n / leaf size nodes for n points (counted at 1e6).
            // Reserving 4n / leaf size costs no memory beyond the pages used, and spares
            // the copy and the doubled peak of a growing array; growth stays geometric
            // across folds.
            const size_t want = nodeBeg + 4 * (values.size() - beg) / _leafSize<D>() + 1;
            if (nodes.capacity() < want)
                nodes.reserve((std::max)(want, 2 * nodes.capacity()));
            _build<D>(beg, values.size());
            _relayLeaves<D>(nodeBeg, true);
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
template <size_t D>
inline void KD_Tree<Keys, Key, Value>::_build(size_t beg, size_t end) const {
    const size_t d = _dim<D>();
    std::vector<Key> box(2 * d);
    Key *lo = box.data(), *hi = box.data() + d;
    for (size_t c = 0; c < d; ++c)
        lo[c] = hi[c] = keys[beg * d + c];
    for (size_t p = beg + 1; p < end; ++p)
        for (size_t c = 0; c < d; ++c) {
            const Key &x = keys[p * d + c];
            if (x < lo[c])
                lo[c] = x;
            if (hi[c] < x)
                hi[c] = x;
        }
    _buildRange<D>(beg, end, lo, hi);
}

template <typename Keys, typename Key, typename Value>
template <size_t D>
inline void KD_Tree<Keys, Key, Value>::_relayLeaves(size_t first, bool byDimension) const {
    const size_t d = _dim<D>();
    Key fixed[D ? D * LeafMax : 1];
    std::vector<Key> grown(D ? 0 : d * LeafMax);
    Key *const tmp = D ? fixed : grown.data();
    for (size_t index = first; index < nodes.size(); ++index) {
        const Node &node = nodes[index];
        if (node.right != 0)
            continue;
        const size_t len = node.end - node.cmp;
        if (len > LeafMax)  // equal points, point by point (see _scanLeaf)
            continue;
        Key *const k = keys.data() + node.cmp * d;
        for (size_t i = 0; i < len; ++i)
            for (size_t c = 0; c < d; ++c)
                if (byDimension)
                    tmp[c * len + i] = k[i * d + c];
                else
                    tmp[i * d + c] = k[c * len + i];
        std::copy(tmp, tmp + len * d, k);
    }
}

template <typename Keys, typename Key, typename Value>
template <size_t D>
constexpr size_t KD_Tree<Keys, Key, Value>::_leafSize() {
    // Smaller leaves in 2-D, where a leaf's scan costs less against the descent to it
    // (BM_KdGrid2K1).
    return D == 2 ? 16 : LeafMax;
}

template <typename Keys, typename Key, typename Value>
template <size_t D>
inline void KD_Tree<Keys, Key, Value>::_buildRange(size_t beg, size_t end, Key *lo, Key *hi) const {
    const size_t d = _dim<D>();
    const size_t index = nodes.size();
    nodes.push_back(Node{Key(), Key(), 0, static_cast<std::uint32_t>(beg), end});
    if (end - beg <= _leafSize<D>())
        return;
    // Split along the widest side of the box. The box is inherited from the parent,
    // narrowed along its split to the gap's edges: cheap, and when it is flat the points
    // are all equal.
    size_t cmp = 0;
    bool spread = false;
    for (size_t c = 0; c < d; ++c)
        if (lo[c] < hi[c] && (!spread || _term(hi[cmp], lo[cmp]) < _term(hi[c], lo[c]))) {
            spread = true;
            cmp = c;
        }
    if (!spread)
        return;
    // Floating keys split at the box's midpoint, which tends to fall between clusters,
    // unless a side gets less than an eighth of the range; then one partition around a
    // sampled median, and an exact median when that is lopsided too. Each side thus
    // keeps an eighth at least.
    const size_t least = (end - beg) / 8;
    auto balanced = [&](size_t mid) { return mid - beg >= least && end - mid >= least; };
    size_t mid = beg;
    if constexpr (std::is_floating_point_v<Key>) {
        const Key pivot = lo[cmp] / 2 + hi[cmp] / 2;
        if (lo[cmp] < pivot && pivot < hi[cmp])  // neither bound infinite
            mid = _partitionAt<D>(beg, end, cmp, pivot);
    }
    if (!balanced(mid)) {
        mid = _partition<D>(beg, end, cmp);
        if (!balanced(mid)) {
            mid = beg + (end - beg) / 2;
            _select<D>(beg, end, mid, cmp);
        }
    }
    // No coordinate before mid exceeds one from mid on: the gap between them.
    const Key *k = keys.data() + cmp;
    Key low = k[beg * d], high = k[mid * d];
    for (size_t p = beg + 1; p < mid; ++p)
        if (low < k[p * d])
            low = k[p * d];
    for (size_t p = mid + 1; p < end; ++p)
        if (k[p * d] < high)
            high = k[p * d];
    const Key oldLo = lo[cmp], oldHi = hi[cmp];
    hi[cmp] = low;
    _buildRange<D>(beg, mid, lo, hi);
    hi[cmp] = oldHi;
    lo[cmp] = high;
    const size_t right = nodes.size();
    _buildRange<D>(mid, end, lo, hi);
    lo[cmp] = oldLo;
    nodes[index] =
        Node{low, high, static_cast<std::uint32_t>(right), static_cast<std::uint32_t>(cmp), 0};
}

template <typename Keys, typename Key, typename Value>
template <size_t D>
inline size_t KD_Tree<Keys, Key, Value>::_partitionAt(size_t beg, size_t end, size_t cmp,
                                                      const Key &pivot) const {
    const size_t d = _dim<D>();
    const Key *k = keys.data() + cmp;
    // beg .. i-1 are below pivot, j .. end-1 are not.
    size_t i = beg, j = end;
    for (;;) {
        while (i < j && k[i * d] < pivot)
            ++i;
        while (i < j && !(k[(j - 1) * d] < pivot))
            --j;
        if (i == j)
            return i;
        _swapPoints<D>(i, j - 1);
        ++i;
        --j;
    }
}

template <typename Keys, typename Key, typename Value>
template <size_t D>
inline size_t KD_Tree<Keys, Key, Value>::_partition(size_t beg, size_t end, size_t cmp) const {
    const size_t d = _dim<D>();
    const Key *k = keys.data() + cmp;
    // The median of nine evenly spread samples; it is a coordinate of the range, so
    // the first scans stop at it and later ones at the swapped points.
    Key sample[9];
    const size_t step = (end - beg) / 9;
    for (size_t i = 0; i < 9; ++i)
        sample[i] = k[(beg + i * step) * d];
    std::nth_element(sample, sample + 4, sample + 9);
    const Key pivot = sample[4];
    size_t i = beg, j = end - 1;
    _hoare<D>(cmp, pivot, i, j);
    // beg .. i-1 <= pivot <= i .. end-1; when i == j, at(i) is the pivot and may go
    // either way.
    if (i == j && i - beg < end - i)
        ++i;
    return i;
}

template <typename Keys, typename Key, typename Value>
template <size_t D>
inline void KD_Tree<Keys, Key, Value>::_select(size_t beg, size_t end, size_t mid,
                                               size_t cmp) const {
    std::vector<size_t> order(end - beg);
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = beg + i;
    std::nth_element(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(mid - beg),
                     order.end(), Sorter(keys, _dim<D>(), cmp));
    // Position beg + i receives the point at order[i]: follow each cycle of the
    // permutation, swapping, and mark what is placed.
    for (size_t i = 0; i < order.size(); ++i) {
        size_t j = i;
        while (order[j] - beg != i) {
            const size_t next = order[j] - beg;
            _swapPoints<D>(beg + j, beg + next);
            order[j] = beg + j;
            j = next;
        }
        order[j] = beg + j;
    }
}

template <typename Keys, typename Key, typename Value>
template <size_t D>
inline void KD_Tree<Keys, Key, Value>::_hoare(size_t cmp, const Key &pivot, size_t &i,
                                              size_t &j) const {
    const size_t d = _dim<D>();
    const Key *k = keys.data() + cmp;
    for (;;) {
        while (k[i * d] < pivot)
            ++i;
        while (pivot < k[j * d])
            --j;
        if (i >= j)
            return;
        _swapPoints<D>(i, j);
        ++i;
        --j;
    }
}

template <typename Keys, typename Key, typename Value>
template <size_t D>
inline void KD_Tree<Keys, Key, Value>::_swapPoints(size_t a, size_t b) const {
    using std::swap;
    const size_t d = _dim<D>();
    Key *ka = keys.data() + a * d, *kb = keys.data() + b * d;
    for (size_t c = 0; c < d; ++c)
        swap(ka[c], kb[c]);
    swap(values[a], values[b]);
    swap(indices[a], indices[b]);
}

template <typename Keys, typename Key, typename Value>
inline double KD_Tree<Keys, Key, Value>::_term(const Key &a, const Key &b) {
    if constexpr (std::is_integral_v<Key>)
        return detail::unfused(squ(static_cast<double>(a) - static_cast<double>(b)));
    else
        return detail::unfused(static_cast<double>(squ(a - b)));
}

template <typename Keys, typename Key, typename Value>
template <typename Best>
inline void KD_Tree<Keys, Key, Value>::_find(const Keys &point, Best &best) const {
    _dispatch([&](auto d) { _nearest<decltype(d)::value>(point, best); });
}

template <typename Keys, typename Key, typename Value>
template <size_t D, typename Best>
inline void KD_Tree<Keys, Key, Value>::_nearest(const Keys &point, Best &best) const {
    if constexpr (D == 0) {
        std::vector<Key> q(dimension);
        std::vector<double> dist2_v(dimension, 0.0);
        for (size_t c = 0; c < dimension; ++c)
            q[c] = point[c];
        _searchAll<D>(q.data(), dist2_v.data(), best);
    } else {
        // The point holds at least D coordinates; bounding the copy by its size as well
        // keeps an optimiser that sees a shorter point in a caller from finding a read
        // past it on a path that is never taken.
        Key q[D] = {};
        double dist2_v[D] = {};
        const size_t have = (std::min)(D, static_cast<size_t>(point.size()));
        for (size_t c = 0; c < have; ++c)
            q[c] = point[c];
        _searchAll<D>(q, dist2_v, best);
    }
}

template <typename Keys, typename Key, typename Value>
template <size_t D, typename Best>
inline void KD_Tree<Keys, Key, Value>::_searchAll(const Key *point, double *dist2_v,
                                                  Best &best) const {
    for (const Block &block : blocks)  // the largest first: its answers prune the rest
        _search<D>(block.root, point, dist2_v, best);
    _scan<D>(indexed, values.size(), point, best);
}

template <typename Keys, typename Key, typename Value>
template <size_t D, typename Best>
inline void KD_Tree<Keys, Key, Value>::_scan(size_t beg, size_t end, const Key *point,
                                             Best &best) const {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const size_t d = _dim<D>();
    const Key *key = keys.data() + beg * d;
    for (size_t p = beg; p < end; ++p, key += d) {
        double dist2 = _term(key[0], point[0]);  // the same sum as from 0.0, one add less
        for (size_t c = 1; c < d; ++c)
            dist2 += _term(key[c], point[c]);
        if (!(dist2 <= best.limit)) {
            if (dist2 == dist2 || best.limit != inf)
                continue;
            dist2 = inf;  // inf - inf: as far as can be
        }
        best.offer(dist2, &values[p], indices[p]);
    }
}

template <typename Keys, typename Key, typename Value>
template <size_t D, typename Best>
inline void KD_Tree<Keys, Key, Value>::_scanLeaf(size_t beg, size_t end, const Key *point,
                                                 Best &best) const {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const size_t d = _dim<D>(), len = end - beg;
    const Key *const k = keys.data() + beg * d;
    auto offer = [&](size_t i, double dist2) {
        if (dist2 != dist2) {  // inf - inf: as far as can be
            if (best.limit != inf)
                return;
            dist2 = inf;
        }
        best.offer(dist2, &values[beg + i], indices[beg + i]);
    };
    if (len > LeafMax) {
        // A longer leaf holds equal points only, since the build splits every other range;
        // they stay point by point and share one distance.
        double dist2 = _term(k[0], point[0]);
        for (size_t c = 1; c < d; ++c)
            dist2 += _term(k[c], point[c]);
        if (!(dist2 > best.limit))
            for (size_t i = 0; i < len; ++i)
                offer(i, dist2);
    } else if constexpr (std::is_same_v<Key, double>) {
        detail::scanLeaf(k, len, d, point, best.limit, offer);
    } else {
        for (size_t i = 0; i < len; ++i) {
            double dist2 = _term(k[i], point[0]);
            for (size_t c = 1; c < d; ++c)
                dist2 += _term(k[c * len + i], point[c]);
            if (!(dist2 > best.limit))
                offer(i, dist2);
        }
    }
}

template <typename Keys, typename Key, typename Value>
template <size_t D, typename Best>
inline void KD_Tree<Keys, Key, Value>::_search(size_t index, const Key *point, double *dist2_v,
                                               Best &best) const {
    const size_t d = _dim<D>();
    const Node &node = nodes[index];
    if (node.right == 0) {
        _scanLeaf<D>(node.cmp, node.end, point, best);
        return;
    }
    const size_t cmp = node.cmp;
    const Key &x = point[cmp];
    // The nearer side first. The far side's lower bound along cmp is the term of its
    // edge of the gap, at most the same term of any point there since rounding is
    // monotone; a point on or beyond that edge gives 0, never inf - inf.
    const bool lowFirst =
        !(node.low < x) || (x < node.high && _term(node.low, x) <= _term(node.high, x));
    double toFar = 0.0;
    if (lowFirst ? x < node.high : node.low < x)
        toFar = _term(lowFirst ? node.high : node.low, x);
    _search<D>(lowFirst ? index + 1 : node.right, point, dist2_v, best);
    const double old = dist2_v[cmp];
    dist2_v[cmp] = toFar;
    // Summed in the same order as a distance, so the bound never exceeds the distance
    // of a point beyond the split; equality is searched, as it may tie by value.
    double dist2_s = 0.0;
    for (size_t c = 0; c < d; ++c)
        dist2_s += dist2_v[c];
    if (dist2_s <= best.limit)
        _search<D>(lowFirst ? node.right : index + 1, point, dist2_v, best);
    dist2_v[cmp] = old;
}

}  // namespace velk

#endif  // VELKPP_DSA_KD_TREE_HPP
