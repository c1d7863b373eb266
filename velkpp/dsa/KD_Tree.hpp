// velkpp/dsa/KD_Tree.hpp - definitions of velkpp/dsa/KD_Tree.h.
#ifndef VELKPP_DSA_KD_TREE_HPP
#define VELKPP_DSA_KD_TREE_HPP

#include "KD_Tree.h"

#include "../utility.hpp"

#include <algorithm>
#include <cassert>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace velk {

template <typename Keys, typename Key, typename Value>
inline KD_Tree<Keys, Key, Value>::Sorter::Sorter(const std::vector<Key> &_keys,
                                                 size_t _dimension, size_t _cmp)
    : keys(_keys), dimension(_dimension), cmp(_cmp) {}

template <typename Keys, typename Key, typename Value>
inline bool KD_Tree<Keys, Key, Value>::Sorter::operator()(const size_t &a,
                                                          const size_t &b) const {
    return keys[a * dimension + cmp] < keys[b * dimension + cmp];
}

template <typename Keys, typename Key, typename Value>
inline bool KD_Tree<Keys, Key, Value>::Answer::operator<(const Answer &b) const {
    if (dist2 != b.dist2)
        return dist2 < b.dist2;
    return value < b.value;
}

// The m best answers in ascending order; limit is the distance an answer must not
// exceed to enter (infinite until the set is full).
template <typename Keys, typename Key, typename Value>
class KD_Tree<Keys, Key, Value>::SortedBest {
public:
    SortedBest(AnswerList &_list, size_t _m) : list(_list), m(_m) { list.reserve(m); }

    void offer(double _dist2, const Value &_value) {
        Answer cand{_dist2, _value};
        size_t i = list.size();
        if (i == m) {
            if (!(cand < list[m - 1]))
                return;
            --i;
        } else {
            list.push_back(cand);
        }
        for (; i > 0 && cand < list[i - 1]; --i)
            list[i] = list[i - 1];
        list[i] = std::move(cand);
        if (list.size() == m)
            limit = list[m - 1].dist2;
    }

    void finish() {}

    double limit = std::numeric_limits<double>::infinity();

private:
    AnswerList &list;
    size_t m;
};

// The m best answers as a max-heap (the worst on top); finish() sorts them.
template <typename Keys, typename Key, typename Value>
class KD_Tree<Keys, Key, Value>::HeapBest {
public:
    HeapBest(AnswerList &_list, size_t _m) : list(_list), m(_m) { list.reserve(m); }

    void offer(double _dist2, const Value &_value) {
        Answer cand{_dist2, _value};
        if (list.size() == m) {
            if (!(cand < list.front()))
                return;
            std::pop_heap(list.begin(), list.end());
            list.back() = std::move(cand);
        } else {
            list.push_back(std::move(cand));
        }
        std::push_heap(list.begin(), list.end());
        if (list.size() == m)
            limit = list.front().dist2;
    }

    void finish() { std::sort_heap(list.begin(), list.end()); }

    double limit = std::numeric_limits<double>::infinity();

private:
    AnswerList &list;
    size_t m;
};

template <typename Keys, typename Key, typename Value>
inline KD_Tree<Keys, Key, Value>::KD_Tree()
    : root(static_cast<size_t>(NIL)), needRebuild(false), dimension(0) {}

template <typename Keys, typename Key, typename Value>
inline KD_Tree<Keys, Key, Value>::KD_Tree(size_t _dimension)
    : root(static_cast<size_t>(NIL)), needRebuild(false), dimension(_dimension) {
    if (_dimension == 0)
        throw std::invalid_argument("KD_Tree: dimension 0");
}

template <typename Keys, typename Key, typename Value>
inline KD_Tree<Keys, Key, Value>::~KD_Tree() {}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::insert(const Keys &key, Value value) {
    if (dimension == 0)
        throw std::logic_error("KD_Tree: insert into a tree of dimension 0");
    if (key.size() < dimension)
        throw std::invalid_argument(stringPrintf("KD_Tree: key of %zu coordinates, dimension %zu",
                                                 static_cast<size_t>(key.size()), dimension));
    for (size_t c = 0; c < dimension; ++c)
        if (key[c] != key[c])
            throw std::invalid_argument(stringPrintf("KD_Tree: coordinate %zu of the key is NaN", c));
    if constexpr (std::is_floating_point_v<Value>)
        if (value != value)
            throw std::invalid_argument("KD_Tree: value is NaN");
    const size_t old = keys.size();
    try {
        for (size_t c = 0; c < dimension; ++c)
            keys.push_back(key[c]);
        values.push_back(std::move(value));
    } catch (...) {
        keys.resize(old);
        throw;
    }
    needRebuild = true;
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::build() {
    if (!needRebuild)
        return;
    const size_t n = values.size();
    // Build into a fresh array: if memory runs out, the tree stays pending. Moving
    // points around is harmless then, since their order carries no meaning.
    Nodes fresh;
    fresh.reserve(4 * (n / LeafSize) + 1);
    const size_t top = build(0, n, fresh);
    nodes.swap(fresh);
    root = top;
    needRebuild = false;
}

template <typename Keys, typename Key, typename Value>
inline auto KD_Tree<Keys, Key, Value>::query(const Keys &point, int k) const -> Value {
    _checkQuery(point, k);
    const_cast<KD_Tree *>(this)->build();
    AnswerList best;
    _nearest(point, static_cast<size_t>(k), best);
    return best.back().value;
}

template <typename Keys, typename Key, typename Value>
inline auto KD_Tree<Keys, Key, Value>::rangeQuery(const Keys &point, int k) const -> Values {
    _checkQuery(point, k);
    const_cast<KD_Tree *>(this)->build();
    AnswerList best;
    _nearest(point, static_cast<size_t>(k), best);
    Values out;
    out.reserve(best.size());
    for (Answer &a : best)
        out.push_back(std::move(a.value));
    return out;
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::clear() {
    keys.clear();
    values.clear();
    nodes.clear();
    root = static_cast<size_t>(NIL);
    needRebuild = false;
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::reset(size_t _dimension) {
    if (_dimension == 0)
        throw std::invalid_argument("KD_Tree: dimension 0");
    clear();
    dimension = _dimension;
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::_checkQuery(const Keys &point, int k) const {
    if (dimension == 0)
        throw std::logic_error("KD_Tree: query on a tree of dimension 0");
    if (values.empty())
        throw std::out_of_range("KD_Tree: query on a tree without points");
    if (k < 1)
        throw std::invalid_argument(stringPrintf("KD_Tree: k is %d, not at least 1", k));
    if (point.size() < dimension)
        throw std::invalid_argument(stringPrintf("KD_Tree: point of %zu coordinates, dimension %zu",
                                                 static_cast<size_t>(point.size()), dimension));
    for (size_t c = 0; c < dimension; ++c)
        if (point[c] != point[c])
            throw std::invalid_argument(
                stringPrintf("KD_Tree: coordinate %zu of the point is NaN", c));
}

template <typename Keys, typename Key, typename Value>
inline size_t KD_Tree<Keys, Key, Value>::build(size_t beg, size_t end, Nodes &into) const {
    const size_t index = into.size();
    into.push_back(Node{beg, end, NIL, NIL, 0, Key(), Key()});
    if (end - beg <= LeafSize)
        return index;
    // Split along the dimension of widest spread, at the median position.
    size_t cmp = 0;
    bool spread = false;
    Key widest = Key();
    for (size_t c = 0; c < dimension; ++c) {
        Key lo = keys[beg * dimension + c], hi = lo;
        for (size_t p = beg + 1; p < end; ++p) {
            const Key &x = keys[p * dimension + c];
            if (x < lo)
                lo = x;
            if (hi < x)
                hi = x;
        }
        if (lo < hi && (!spread || widest < hi - lo)) {
            spread = true;
            widest = hi - lo;
            cmp = c;
        }
    }
    if (!spread)  // every point equal: nothing to split
        return index;
    const size_t mid = beg + (end - beg) / 2;
    _select(beg, end, mid, cmp);
    Key lowMax = keys[beg * dimension + cmp];
    for (size_t p = beg + 1; p < mid; ++p)
        if (lowMax < keys[p * dimension + cmp])
            lowMax = keys[p * dimension + cmp];
    into[index].cmp = cmp;
    into[index].lowMax = lowMax;
    into[index].highMin = keys[mid * dimension + cmp];
    const size_t left = build(beg, mid, into);
    const size_t right = build(mid, end, into);
    into[index].lChild = static_cast<ssize_t>(left);
    into[index].rChild = static_cast<ssize_t>(right);
    return index;
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::_select(size_t beg, size_t end, size_t mid,
                                               size_t cmp) const {
    const size_t d = dimension;
    auto at = [&](size_t p) -> const Key & { return keys[p * d + cmp]; };
    size_t lo = beg, hi = end - 1;
    // Quickselect with a median-of-three pivot; after too many rounds (an adversarial
    // order) the rest is done by std::nth_element over positions.
    size_t rounds = 0, limit = 8;
    for (size_t m = end - beg; m > 1; m >>= 1)
        limit += 2;
    while (lo < hi) {
        if (hi - lo < 16) {
            for (size_t i = lo + 1; i <= hi; ++i)
                for (size_t j = i; j > lo && at(j) < at(j - 1); --j)
                    _swapPoints(j, j - 1);
            return;
        }
        if (++rounds > limit) {
            std::vector<size_t> order(hi - lo + 1);
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = lo + i;
            std::nth_element(order.begin(), order.begin() + static_cast<ssize_t>(mid - lo),
                             order.end(), Sorter(keys, d, cmp));
            std::vector<Key> k2;
            Values v2;
            k2.reserve(order.size() * d);
            v2.reserve(order.size());
            for (size_t p : order) {
                for (size_t c = 0; c < d; ++c)
                    k2.push_back(keys[p * d + c]);
                v2.push_back(values[p]);
            }
            std::copy(k2.begin(), k2.end(), keys.begin() + static_cast<ssize_t>(lo * d));
            std::copy(v2.begin(), v2.end(), values.begin() + static_cast<ssize_t>(lo));
            return;
        }
        const size_t c = lo + (hi - lo) / 2;
        if (at(c) < at(lo))
            _swapPoints(c, lo);
        if (at(hi) < at(lo))
            _swapPoints(hi, lo);
        if (at(hi) < at(c))
            _swapPoints(hi, c);
        const Key pivot = at(c);
        size_t i = lo, j = hi;
        // Hoare partition: afterwards lo..j <= pivot <= i..hi, and what lies strictly
        // between j and i equals the pivot. at(lo) <= pivot <= at(hi) bound the scans.
        for (;;) {
            while (at(i) < pivot)
                ++i;
            while (pivot < at(j))
                --j;
            if (i >= j)
                break;
            _swapPoints(i, j);
            ++i;
            --j;
        }
        if (i == j) {  // the pivot sits at i
            if (mid == i)
                return;
            if (mid < i)
                hi = i - 1;
            else
                lo = i + 1;
        } else if (mid <= j) {
            hi = j;
        } else if (mid >= i) {
            lo = i;
        } else {  // between j and i: equal to the pivot
            return;
        }
    }
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::_swapPoints(size_t a, size_t b) const {
    using std::swap;
    for (size_t c = 0; c < dimension; ++c)
        swap(keys[a * dimension + c], keys[b * dimension + c]);
    swap(values[a], values[b]);
}

template <typename Keys, typename Key, typename Value>
template <size_t D>
inline double KD_Tree<Keys, Key, Value>::distance2(size_t pos, const Key *point) const {
    const size_t d = D ? D : dimension;
    const Key *key = keys.data() + pos * d;
    double sum = 0.0;
    for (size_t c = 0; c < d; ++c)
        sum += static_cast<double>(squ(key[c] - point[c]));
    return sum;
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::_nearest(const Keys &point, size_t k,
                                                AnswerList &best) const {
    const size_t m = std::min(k, values.size());
    std::vector<Key> q(dimension);
    for (size_t c = 0; c < dimension; ++c)
        q[c] = point[c];
    std::vector<double> dist2_v(dimension, 0.0);
    auto run = [&](auto &set) {
        switch (dimension) {
        case 1: _search<1>(root, q.data(), dist2_v.data(), set); break;
        case 2: _search<2>(root, q.data(), dist2_v.data(), set); break;
        case 3: _search<3>(root, q.data(), dist2_v.data(), set); break;
        case 4: _search<4>(root, q.data(), dist2_v.data(), set); break;
        default: _search<0>(root, q.data(), dist2_v.data(), set); break;
        }
        set.finish();
    };
    if (m <= 32) {
        SortedBest set(best, m);
        run(set);
    } else {
        HeapBest set(best, m);
        run(set);
    }
    assert(best.size() == m && "every point is a candidate until m are found");
}

template <typename Keys, typename Key, typename Value>
template <size_t D, typename Best>
inline void KD_Tree<Keys, Key, Value>::_search(size_t index, const Key *point, double *dist2_v,
                                               Best &best) const {
    const size_t d = D ? D : dimension;
    const Node &node = nodes[index];
    if (node.lChild == NIL) {
        for (size_t p = node.beg; p < node.end; ++p) {
            const double dist2 = distance2<D>(p, point);
            if (dist2 <= best.limit)
                best.offer(dist2, values[p]);
        }
        return;
    }
    const size_t cmp = node.cmp;
    const Key &x = point[cmp];
    // Lower bounds of the squared distance along cmp to each side; 0 on the side that
    // holds the point. Each is at most the same term of any point on that side, since
    // rounding is monotone.
    const double toLow = node.lowMax < x ? static_cast<double>(squ(node.lowMax - x)) : 0.0;
    const double toHigh = x < node.highMin ? static_cast<double>(squ(node.highMin - x)) : 0.0;
    const bool lowFirst = toLow <= toHigh;
    _search<D>(static_cast<size_t>(lowFirst ? node.lChild : node.rChild), point, dist2_v, best);
    const double old = dist2_v[cmp];
    dist2_v[cmp] = lowFirst ? toHigh : toLow;
    // Summed in the same order as a distance, so the bound never exceeds the distance
    // of a point beyond the split; equality is searched, as it may tie by value.
    double dist2_s = 0.0;
    for (size_t c = 0; c < d; ++c)
        dist2_s += dist2_v[c];
    if (dist2_s <= best.limit)
        _search<D>(static_cast<size_t>(lowFirst ? node.rChild : node.lChild), point, dist2_v,
                   best);
    dist2_v[cmp] = old;
}

}  // namespace velk

#endif  // VELKPP_DSA_KD_TREE_HPP
