// SPDX-License-Identifier: MIT
// velkpp/dsa/KD_Tree.h - declarations; include KD_Tree.hpp.
#ifndef VELKPP_DSA_KD_TREE_H
#define VELKPP_DSA_KD_TREE_H

#include <cstddef>
#include <limits>
#include <vector>

namespace velk {

/// Points of a fixed dimension, each with a payload value, and k-nearest queries.
/// Inserts only append; the search tree over all points is rebuilt in one go by the
/// next query or build(). Answers are ordered by squared distance, the sum over the
/// coordinates c = 0 .. dimension-1, in ascending c, of squ(key[c] - point[c]) as
/// double, and equal distances by value (the smaller value first). A floating Key is
/// subtracted and squared in its own type; an integral Key is converted to double first,
/// so no difference overflows. A squared distance that comes out NaN (a coordinate and
/// the point both +inf, or both -inf) counts as +inf. Squared distances overflow to +inf
/// for points more than about 1.3e154 apart; such points then tie and go by value.
/// Keys: a sequence of Key read by position, with size(). Key: compared with <,
/// subtracted, squared with squ and converted to double. Value: copied and compared
/// with <. query() is const but performs a pending rebuild: one object, one thread.
template <typename Keys, typename Key, typename Value>
class KD_Tree {
    /// A node of the search tree over the points at positions beg .. end-1 (tree
    /// order). An inner node splits them along cmp into beg .. mid-1, whose cmp
    /// coordinates are at most lowMax, and mid .. end-1, whose are at least highMin.
    /// A leaf (both children NIL) holds its points as a bucket.
    struct Node {
        size_t beg, end;
        size_t lChild, rChild;
        size_t cmp;
        Key lowMax, highMin;
    };
    typedef std::vector<Node> Nodes;

    /// Orders point positions along one dimension; the selection's fallback.
    class Sorter {
    public:
        inline Sorter(const std::vector<Key> &_keys, size_t _dimension, size_t _cmp);
        inline bool operator()(const size_t &a, const size_t &b) const;

    private:
        const std::vector<Key> &keys;
        size_t dimension;
        size_t cmp;
    };

    typedef std::vector<Value> Values;

    /// One candidate answer: its squared distance and its point's value, in place.
    struct Answer {
        double dist2;
        const Value *value;
        /// Better: nearer, or as near with the smaller value.
        inline bool operator<(const Answer &b) const;
    };
    /// The best answers found so far, at most the count asked for.
    typedef std::vector<Answer> AnswerList;
    /// Bounded candidate sets: kept sorted in place for small counts, as a heap with
    /// the worst answer on top in an AnswerList for large ones.
    class SortedBest;
    class HeapBest;
    /// Counts up to which the candidates are kept sorted, on the stack.
    static constexpr size_t SortedMax = 32;

public:
    /// A tree of dimension 0 holding nothing; give it a dimension with reset().
    inline KD_Tree();
    /// An empty tree of points with _dimension coordinates.
    /// Throws: std::invalid_argument when _dimension is 0.
    inline explicit KD_Tree(size_t _dimension);
    inline KD_Tree(const KD_Tree &) = default;
    inline KD_Tree &operator=(const KD_Tree &) = default;
    /// Takes _other's points without copying them; _other keeps its dimension and
    /// holds no point afterwards.
    inline KD_Tree(KD_Tree &&_other) noexcept;
    inline KD_Tree &operator=(KD_Tree &&_other) noexcept;
    inline ~KD_Tree();

    /// Stores a copy of the first dimension coordinates of key with value; the tree is
    /// rebuilt by the next query or build(). Equal points are allowed.
    /// Throws: std::logic_error on a tree of dimension 0; std::invalid_argument when
    /// key is shorter than the dimension or holds a NaN, or value is a NaN. Nothing is
    /// stored then. Cost: amortised constant.
    inline void insert(const Keys &key, Value value);
    /// Rebuilds the tree over all points when points were inserted since the last
    /// build; otherwise does nothing. Cost: O(n log n). If memory runs out the tree
    /// stays pending and the next build starts again.
    inline void build();
    /// The value of the k-th nearest point to point in the answer ordering, or of the
    /// last one when k exceeds the number of points. Runs a pending build() first.
    /// Throws: std::logic_error on a tree of dimension 0; std::out_of_range when the
    /// tree holds no point; std::invalid_argument when k < 1 or point is shorter than
    /// the dimension or holds a NaN. The tree is unchanged then.
    inline Value query(const Keys &point, int k) const;
    /// The values of the min(k, n) nearest points, best first, so that
    /// query(point, k) == rangeQuery(point, k).back(). A std::vector<Value>.
    /// Throws: as query().
    inline Values rangeQuery(const Keys &point, int k) const;
    /// Removes every point; the dimension stays.
    inline void clear() noexcept;
    /// Removes every point and sets the dimension to _dimension.
    /// Throws: std::invalid_argument when _dimension is 0; the tree is unchanged then.
    inline void reset(size_t _dimension);

private:
    static constexpr size_t NIL = (std::numeric_limits<size_t>::max)();
    /// A node holding at most this many points is a leaf.
    static constexpr size_t LeafSize = 10;

    // Coordinates, dimension per point, and values, in tree order after a build (the
    // order is free: answers depend only on distances and values).
    mutable std::vector<Key> keys;
    mutable Values values;
    mutable Nodes nodes;
    mutable size_t root;
    mutable bool needRebuild;
    size_t dimension;

    inline void _checkQuery(const Keys &point, int k) const;
    /// Throws std::invalid_argument naming what ("key", "point") when point is shorter
    /// than the dimension or holds a NaN.
    inline void _checkPoint(const Keys &point, const char *what) const;
    /// The dimension: D where the code is compiled for one, else the tree's.
    template <size_t D>
    inline size_t _dim() const;
    /// build(), reachable from the const queries: it changes only mutable members.
    inline void _rebuild() const;
    /// Runs f with the dimension as a constant D where it is small, else with D = 0.
    template <typename F>
    inline void _dispatch(F &&f) const;
    template <size_t D>
    inline void _build(size_t n, Nodes &into) const;
    /// Builds the subtree over positions beg .. end-1 into `into`; returns its index.
    /// lo, hi: bounds of the coordinates there (a box that may be larger than theirs).
    template <size_t D>
    inline size_t _buildRange(size_t beg, size_t end, Key *lo, Key *hi, Nodes &into) const;
    /// Partitions positions beg .. end-1 along cmp at a sampled median, split; returns
    /// s such that no coordinate before s exceeds split and none from s on is below it.
    template <size_t D>
    inline size_t _partition(size_t beg, size_t end, size_t cmp, Key &split) const;
    /// Arranges positions beg .. end-1 so that position mid holds the point a sort
    /// along cmp would put there, with no greater one before and no smaller one after:
    /// std::nth_element over positions, then the points follow.
    template <size_t D>
    inline void _select(size_t beg, size_t end, size_t mid, size_t cmp) const;
    /// Hoare's scans along cmp from i and j towards each other around pivot, swapping
    /// points; the scans must meet a coordinate not below / not above pivot. Afterwards
    /// i >= j, no coordinate before i exceeds pivot and none after j is below it.
    template <size_t D>
    inline void _hoare(size_t cmp, const Key &pivot, size_t &i, size_t &j) const;
    template <size_t D>
    inline void _swapPoints(size_t a, size_t b) const;
    /// Squared distance of the point at position pos to point.
    /// squ(a - b) as double: in Key's arithmetic for a floating Key, in double for an
    /// integral one.
    static inline double _term(const Key &a, const Key &b);
    template <size_t D>
    inline double _distance2(size_t pos, const Key *point) const;
    /// Feeds best with every answer that can be among the best.
    template <size_t D, typename Best>
    inline void _nearest(const Keys &point, Best &best) const;
    template <size_t D, typename Best>
    inline void _search(size_t index, const Key *point, double *dist2_v, Best &best) const;
};

}  // namespace velk

#endif  // VELKPP_DSA_KD_TREE_H
