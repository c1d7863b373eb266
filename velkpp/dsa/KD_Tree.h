// SPDX-License-Identifier: MIT
// velkpp/dsa/KD_Tree.h - declarations; include KD_Tree.hpp.
#ifndef VELKPP_DSA_KD_TREE_H
#define VELKPP_DSA_KD_TREE_H

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace velk {

/// Points of a fixed dimension, each with a payload value, and k-nearest queries.
/// Inserts only append; the points inserted since the last rebuild are pending. A query
/// scans up to 31 pending points directly; from 32 on it first folds them into search
/// trees of doubling sizes, rebuilding only the small ones, so alternating inserts and
/// queries costs O(log^2 n) amortised per step. build() leaves one balanced tree over
/// all points.
/// Answers are ordered by squared distance, the sum over the coordinates c = 0 ..
/// dimension-1, in ascending c, of squ(key[c] - point[c]) as double; equal distances by
/// value (the smaller value first), equal values by index, the point's insertion
/// position: every answer is fixed. A floating Key is subtracted and squared in its own
/// type; an integral Key is converted to double first, so no difference overflows. A
/// squared distance that comes out NaN (a coordinate and the point both +inf, or both
/// -inf) counts as +inf. Squared distances overflow to +inf for points more than about
/// 1.3e154 apart; such points then tie and go by value.
/// Keys: a sequence of Key read by position, with size(). Key: compared with <,
/// subtracted, squared with squ and converted to double. Value: copied and compared
/// with <.
/// Threads: the queries (query, rangeQuery, nearest, within) are const, but one that
/// folds writes the tree. After build(), or after a query that followed the last insert,
/// none folds until the next insert, so any number of threads may query the tree at
/// once (each into a vector of its own); anything that changes it needs the tree to
/// itself.
template <typename Keys, typename Key, typename Value>
class KD_Tree {
    /// A node of a search tree, in preorder: an inner node's left child is the next
    /// node. An inner node splits its points along cmp: low is the largest coordinate cmp
    /// on the left, high the smallest on the right (low <= high), so the distance from a
    /// query to the far edge of that gap bounds every point beyond it. A leaf (right 0)
    /// holds the points at positions cmp .. end-1 as a bucket.
    struct Node {
        Key low, high;
        std::uint32_t right;  // fewer nodes than points, and positions below 2^32
        std::uint32_t cmp;
        size_t end;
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

    /// One candidate answer: its squared distance, its point's value in place, and its
    /// index.
    struct Answer {
        double dist2;
        const Value *value;
        size_t index;
        /// Better: nearer, or as near with the smaller value, or the same value with the
        /// smaller index.
        inline bool operator<(const Answer &b) const;
    };
    /// The best answers found so far, at most the count asked for.
    typedef std::vector<Answer> AnswerList;
    /// Bounded candidate sets: kept sorted by insertion for counts up to InsertMax (on
    /// the stack up to SortedMax), as a heap with the worst answer on top in an
    /// AnswerList for larger ones, where an insertion would move too many.
    class SortedBest;
    class HeapBest;
    /// The one best answer, for k = 1: no array to keep in order.
    class NearestOne;
    /// Every answer within a fixed squared distance, unordered.
    class RadiusBest;
    static constexpr size_t SortedMax = 32;
    static constexpr size_t InsertMax = 256;

public:
    /// One answer of nearest() or within().
    struct Neighbor {
        size_t index;  ///< the point's insertion position since the last clear() or reset(), from 0
        double dist2;  ///< its squared distance to the query point, as query() defines it
        Value value;   ///< the value inserted with the point
    };

    /// A tree of dimension 0 holding nothing; give it a dimension with reset().
    inline KD_Tree();
    /// An empty tree of points with _dimension coordinates.
    /// Throws: std::invalid_argument when _dimension is 0.
    inline explicit KD_Tree(size_t _dimension);
    /// An independent copy of the points, their values and the search trees.
    inline KD_Tree(const KD_Tree &) = default;
    /// Replaces this tree by an independent copy of another.
    inline KD_Tree &operator=(const KD_Tree &) = default;
    /// Takes _other's points without copying them; _other keeps its dimension and
    /// holds no point afterwards.
    inline KD_Tree(KD_Tree &&_other) noexcept;
    /// Releases this tree's points and takes _other's, as the move constructor does.
    inline KD_Tree &operator=(KD_Tree &&_other) noexcept;
    inline ~KD_Tree();

    /// Stores a copy of the first dimension coordinates of key with value; a later query
    /// or build() indexes it. Equal points are allowed.
    /// Throws: std::logic_error on a tree of dimension 0; std::invalid_argument when
    /// key is shorter than the dimension or holds a NaN, or value is a NaN;
    /// std::length_error beyond 2^32 points. Nothing is stored then.
    /// Cost: amortised constant.
    inline void insert(const Keys &key, Value value);
    /// Rebuilds one balanced tree over all points when points were inserted since the
    /// last build() or the points lie in several trees; otherwise does nothing.
    /// Cost: O(n log n). If memory runs out the points stay pending and the next
    /// build() or query starts again.
    inline void build();
    /// The value of the k-th nearest point to point in the answer ordering, or of the
    /// last one when k exceeds the number of points. Folds pending points in first (see
    /// above).
    /// Throws: std::logic_error on a tree of dimension 0; std::out_of_range when the
    /// tree holds no point; std::invalid_argument when k < 1 or point is shorter than
    /// the dimension or holds a NaN. The tree is unchanged then.
    inline Value query(const Keys &point, int k) const;
    /// The values of the min(k, n) nearest points, best first, so that
    /// query(point, k) == rangeQuery(point, k).back(). A std::vector<Value>.
    /// Throws: as query().
    inline Values rangeQuery(const Keys &point, int k) const;
    /// The min(k, n) nearest points with their indices and squared distances, best
    /// first: their values are rangeQuery(point, k). Folds pending points in as query().
    /// Throws: as query(); k = 0 is the k < 1 case.
    inline std::vector<Neighbor> nearest(const Keys &point, size_t k) const;
    /// Every point with squared distance at most radius2, best first; none on a tree
    /// without points. Folds pending points in as query().
    /// Throws: std::logic_error on a tree of dimension 0; std::invalid_argument when
    /// radius2 is NaN or negative, or point is shorter than the dimension or holds a NaN.
    inline std::vector<Neighbor> within(const Keys &point, double radius2) const;
    /// nearest(point, k) into out, in place of what it held. Its capacity is kept, so a
    /// vector passed to query after query allocates only when an answer outgrows it.
    /// Throws: as nearest(), leaving out unchanged; on any later error (memory runs out,
    /// a value's copy throws) out is left empty.
    inline void nearest(const Keys &point, size_t k, std::vector<Neighbor> &out) const;
    /// within(point, radius2) into out, in place of what it held, keeping its capacity
    /// as nearest() into a vector does.
    /// Throws: as within(), leaving out unchanged; on any later error out is left empty.
    inline void within(const Keys &point, double radius2, std::vector<Neighbor> &out) const;
    /// nearest(points[i], k) for every i, in order, on threads threads (0: as many as
    /// the hardware runs at once; 1: on the caller's thread). Pending points are folded
    /// in once, first, as by query().
    /// Throws: as nearest(), before any work; a bad point is named by its position.
    /// Errors while answering (std::bad_alloc) reach the caller after every thread ends.
    inline std::vector<std::vector<Neighbor>> nearest(const std::vector<Keys> &points, size_t k,
                                                      unsigned threads = 0) const;
    /// The number of points stored.
    inline size_t size() const;
    /// The number of coordinates of every point (0 before reset() on a default tree).
    inline size_t getDimension() const;
    /// Room for n points in all, so that inserts up to that many do not reallocate.
    /// Throws: std::length_error when n points cannot be held; std::bad_alloc.
    inline void reserve(size_t n);
    /// Removes every point; the dimension stays.
    inline void clear() noexcept;
    /// Removes every point and sets the dimension to _dimension.
    /// Throws: std::invalid_argument when _dimension is 0; the tree is unchanged then.
    inline void reset(size_t _dimension);

private:
    /// A node holding at most this many points is a leaf: 16 in 2-D, else 24.
    template <size_t D>
    static constexpr size_t _leafSize();
    static constexpr size_t LeafMax = 24;
    /// A tail this long is folded into the trees by the next query.
    static constexpr size_t TailMax = 32;

    // Coordinates, values and insertion indices, in tree order after a build (the order
    // is free: answers depend only on distances, values and indices). A leaf's
    // coordinates are stored by dimension (coordinate c of its i-th point at c * len + i
    // from its first), the tail's point by point, dimension per point.
    mutable std::vector<Key> keys;
    mutable Values values;
    /// Insertion indices, 4 bytes each: a tree holds at most 2^32 points.
    typedef std::uint32_t Index;
    mutable std::vector<Index> indices;
    mutable Nodes nodes;
    /// A search tree over positions beg up to the next block's beg (the last: up to
    /// indexed), its nodes from root up to the next block's root. Sizes more than
    /// double towards the front.
    struct Block {
        size_t beg, root;
    };
    mutable std::vector<Block> blocks;
    /// Positions from indexed on, the tail, are in no tree; queries scan them.
    mutable size_t indexed;
    size_t dimension;

    /// The checks of query() before the point's: the dimension, the points, k (which
    /// matters only as below 1 or not).
    inline void _checkQuery(long long k) const;
    /// Throws std::invalid_argument naming what ("key", "point") when point is shorter
    /// than the dimension or holds a NaN.
    inline void _checkPoint(const Keys &point, const char *what) const;
    inline bool _pointFits(const Keys &point) const;
    /// What is wrong with a point that does not fit.
    inline std::string _pointProblem(const Keys &point, const char *what) const;
    /// Calls f(answers, count) with the min(k, n) best answers in order; returns its result.
    template <typename F>
    inline auto _withNearest(const Keys &point, size_t k, F &&f) const;
    /// The answers as a new vector.
    inline std::vector<Neighbor> _neighbors(const Answer *answers, size_t count) const;
    /// Replaces out's contents by the answers, reusing its capacity.
    inline void _neighbors(const Answer *answers, size_t count, std::vector<Neighbor> &out) const;
    /// Writes plain values' answers member by member over count answers at to.
    static inline void _place(const Answer *answers, size_t count, Neighbor *to);
    /// Plain values (trivially copyable, with a default constructor) are written into a
    /// result member by member, in place. A Neighbor built whole and then copied in can be
    /// read back in wider pieces than the writes that built it, and such a load waits
    /// until those writes reach the cache. Other values are copied in whole.
    static constexpr bool PlainValue =
        std::is_trivially_copyable_v<Value> && std::is_default_constructible_v<Value>;
    /// The dimension: D where the code is compiled for one, else the tree's.
    template <size_t D>
    inline size_t _dim() const;
    /// Folds the tail into the trees when it has grown to TailMax; reached from the
    /// const queries, it changes only mutable members.
    inline void _prepare() const;
    inline size_t _blockEnd(size_t block) const;
    /// Rebuilds blocks first .. and the tail as one tree. If that throws (memory runs
    /// out), those points are left in the tail.
    inline void _fold(size_t first) const;
    /// Runs f with the dimension as a constant D where it is small, else with D = 0.
    template <typename F>
    inline void _dispatch(F &&f) const;
    template <typename F, size_t... D>
    inline void _dispatchAmong(F &&f, std::index_sequence<D...>) const;
    /// Dimensions up to this one have code of their own.
    static constexpr size_t FixedMax = 8;
    /// Appends the tree over positions beg .. end-1 to nodes.
    template <size_t D>
    inline void _build(size_t beg, size_t end) const;
    /// Stores the points of every leaf from node first on by dimension (byDimension) or
    /// point by point (!byDimension).
    template <size_t D>
    inline void _relayLeaves(size_t first, bool byDimension) const;
    /// Appends the subtree over positions beg .. end-1 to nodes, in preorder.
    /// lo, hi: bounds of the coordinates there (a box that may be larger than theirs).
    template <size_t D>
    inline void _buildRange(size_t beg, size_t end, Key *lo, Key *hi) const;
    /// Partitions positions beg .. end-1 along cmp around pivot; returns s such that
    /// the coordinates before s are below pivot and none from s on is.
    template <size_t D>
    inline size_t _partitionAt(size_t beg, size_t end, size_t cmp, const Key &pivot) const;
    /// Partitions positions beg .. end-1 along cmp at a sampled median; returns s such
    /// that no coordinate before s exceeds it and none from s on is below it.
    template <size_t D>
    inline size_t _partition(size_t beg, size_t end, size_t cmp) const;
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
    /// squ(a - b) as double: in Key's arithmetic for a floating Key, in double for an
    /// integral one.
    static inline double _term(const Key &a, const Key &b);
    /// Feeds best with every answer that can be among the best: the one search behind
    /// every query.
    template <typename Best>
    inline void _find(const Keys &point, Best &best) const;
    template <size_t D, typename Best>
    inline void _nearest(const Keys &point, Best &best) const;
    template <size_t D, typename Best>
    inline void _searchAll(const Key *point, double *dist2_v, Best &best) const;
    /// Offers every point at positions beg .. end-1 whose squared distance is at most
    /// best.limit; a NaN distance counts as +inf.
    template <size_t D, typename Best>
    inline void _scan(size_t beg, size_t end, const Key *point, Best &best) const;
    /// Offers the points of the leaf over positions beg .. end-1 as _scan does.
    template <size_t D, typename Best>
    inline void _scanLeaf(size_t beg, size_t end, const Key *point, Best &best) const;
    template <size_t D, typename Best>
    inline void _search(size_t index, const Key *point, double *dist2_v, Best &best) const;
};

}  // namespace velk

#endif  // VELKPP_DSA_KD_TREE_H
