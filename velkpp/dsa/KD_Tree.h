// SPDX-License-Identifier: MIT
// velkpp/dsa/KD_Tree.h - declarations only: #include <velkpp/dsa/KD_Tree.hpp>.
#ifndef VELKPP_DSA_KD_TREE_H
#define VELKPP_DSA_KD_TREE_H

#include "detail/KdArray.hpp"
#include "detail/KdPlaces.hpp"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace velk {

namespace detail {
template <typename Key>
struct KdNode;
template <typename Value>
struct KdAnswer;
struct KdBlock;
}  // namespace detail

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
/// Keys: a sequence of Key read by position, with size(). Key: default-constructible,
/// compared with < and with != (a coordinate unequal to itself is NaN; == is never used),
/// subtracted, squared with squ and converted to double. Value: copied and compared with
/// <. A Value whose swap may throw is never moved by a rebuild, so that a call that
/// throws changes nothing for it too.
/// Threads: the queries (query, rangeQuery, nearest, within, nearestWithin, countWithin,
/// inBox) are const, but one that folds writes the tree. After build(), or after a query
/// that followed the last insert, none folds until the next insert, so any number of
/// threads may query the tree at once (each into a vector of its own), or save it; an
/// erase leaves them nothing to fold. Anything that changes the tree needs it to itself.
/// \headerfile KD_Tree.h <velkpp/dsa/KD_Tree.hpp>
/// \par Example
/// \snippet ExamplesTest.cpp KD_Tree
template <typename Keys, typename Key, typename Value>
class KD_Tree {
    /// A node of a search tree (detail/KdStatic.hpp).
    typedef detail::KdNode<Key> Node;
    typedef std::vector<Node> Nodes;
    typedef std::vector<Value> Values;
    /// One candidate answer (detail/KdCandidates.hpp).
    typedef detail::KdAnswer<Value> Answer;
    /// The best answers found so far, at most the count asked for.
    typedef std::vector<Answer> AnswerList;

public:
    /// One answer of nearest() or within().
    /// \headerfile KD_Tree.h <velkpp/dsa/KD_Tree.hpp>
    /// \par Example
    /// \snippet ExamplesTest.cpp KD_Tree
    struct Neighbor {
        size_t index;  ///< the point's insertion position since the last clear() or reset(), from 0
        double dist2;  ///< its squared distance to the query point, as query() defines it
        Value value;   ///< the value inserted with the point
    };

    /// A tree of dimension 0 holding nothing; give it a dimension with reset(). Cost: O(1).
    inline KD_Tree();
    /// An empty tree of points with _dimension coordinates. Cost: O(1).
    /// Throws: std::invalid_argument when _dimension is 0.
    inline explicit KD_Tree(size_t _dimension);
    /// An independent copy of the points, their values and the search trees. Cost: O(d n).
    inline KD_Tree(const KD_Tree &) = default;
    /// Replaces this tree by an independent copy of another. Cost: O(d n).
    inline KD_Tree &operator=(const KD_Tree &) = default;
    /// Takes _other's points without copying them; _other keeps its dimension and
    /// holds no point afterwards. Cost: O(1).
    inline KD_Tree(KD_Tree &&_other) noexcept;
    /// Releases this tree's points and takes _other's, as the move constructor does.
    /// Cost: O(n) to release them.
    inline KD_Tree &operator=(KD_Tree &&_other) noexcept;
    inline ~KD_Tree();

    /// Stores a copy of the first dimension coordinates of key with value; a later query
    /// or build() indexes it. Equal points are allowed.
    /// Throws: std::logic_error on a tree of dimension 0; std::invalid_argument when
    /// key is shorter than the dimension or holds a NaN, or value is a NaN;
    /// std::length_error beyond 2^32 points. Nothing is stored then.
    /// Cost: amortised O(d).
    inline void insert(const Keys &key, Value value);
    /// Rebuilds one balanced tree over all points when points were inserted since the
    /// last build() or the points lie in several trees; otherwise does nothing.
    /// Cost: O(d n log n) when points are pending. If memory runs out the points stay
    /// pending and the next build() or query starts again.
    inline void build();
    /// The value of the k-th nearest point to point in the answer ordering, or of the
    /// last one when k exceeds the number of points. Folds pending points in first (see
    /// above).
    /// Throws: std::logic_error on a tree of dimension 0; std::out_of_range when the
    /// tree holds no point; std::invalid_argument when k < 1 or point is shorter than
    /// the dimension or holds a NaN. The tree is unchanged then.
    /// Cost: amortised O(d log^2 n) per point inserted since the last query or build(), to
    /// fold it; then about O((d + k) log^2 n + k min(k, 256)) on spread-out data (the best k
    /// are kept sorted by insertion up to 256, in a heap beyond), O(n (d + k)) at worst.
    inline Value query(const Keys &point, int k) const;
    /// The values of the min(k, n) nearest points, best first, so that
    /// query(point, k) == rangeQuery(point, k).back(). A std::vector<Value>.
    /// Throws: as query(). Cost: as query(), plus the result.
    inline Values rangeQuery(const Keys &point, int k) const;
    /// The min(k, n) nearest points with their indices and squared distances, best
    /// first: their values are rangeQuery(point, k). Folds pending points in as query().
    /// Throws: as query(); k = 0 is the k < 1 case. Cost: as query().
    inline std::vector<Neighbor> nearest(const Keys &point, size_t k) const;
    /// Every point with squared distance at most radius2, best first; none on a tree
    /// without points. Folds pending points in as query().
    /// Throws: std::logic_error on a tree of dimension 0; std::invalid_argument when
    /// radius2 is NaN or negative, or point is shorter than the dimension or holds a NaN.
    /// Cost: pending points folded in as by query(), then about O(d log^2 n + m log m) for
    /// m answers on spread-out data, O(d n + m log m) at worst.
    inline std::vector<Neighbor> within(const Keys &point, double radius2) const;
    /// nearest(Keys(point), k) for a point written in braces, {x} or {x, y}: a braced list
    /// of coordinates is one point, never a batch. Only where Keys is made from such a
    /// list.
    /// Throws: as nearest().
    template <typename K = Key,
              typename = std::enable_if_t<std::is_constructible_v<Keys, std::initializer_list<K>>>>
    inline std::vector<Neighbor> nearest(std::initializer_list<Key> point, size_t k) const;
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
    /// Errors while answering (std::bad_alloc, a value's copy) reach the caller after every
    /// thread ends. With VELKPP_NO_THREADS every query runs on the caller's thread.
    /// Cost: the single queries, divided among the threads.
    inline std::vector<std::vector<Neighbor>> nearest(const std::vector<Keys> &points, size_t k,
                                                      unsigned threads = 0) const;
    /// The min(k, m) nearest of the m points with squared distance at most radius2, best
    /// first: nearest(point, k) without the answers beyond radius2. None on a tree without
    /// points. Folds pending points in as query().
    /// Throws: std::logic_error on a tree of dimension 0; std::invalid_argument when k is
    /// 0, radius2 is NaN or negative, or point is shorter than the dimension or holds a NaN.
    /// Cost: as nearest(), the radius pruning from the start.
    inline std::vector<Neighbor> nearestWithin(const Keys &point, size_t k, double radius2) const;
    /// nearestWithin(point, k, radius2) into out, in place of what it held, keeping its
    /// capacity as nearest() into a vector does.
    /// Throws: as nearestWithin(), leaving out unchanged; on any later error out is left
    /// empty.
    inline void nearestWithin(const Keys &point, size_t k, double radius2,
                              std::vector<Neighbor> &out) const;
    /// within(point, radius2).size(), without building the answers. Folds pending points in
    /// as query().
    /// Throws: as within().
    /// Cost: as within(), less the answers and their sort.
    inline size_t countWithin(const Keys &point, double radius2) const;
    /// The indices of the points x with low[c] <= x[c] <= high[c] in every coordinate c
    /// below the dimension, ascending; none when low[c] > high[c] for some c, or on a tree
    /// without points. Folds pending points in as query().
    /// Throws: std::logic_error on a tree of dimension 0; std::invalid_argument when low
    /// or high is shorter than the dimension or holds a NaN.
    /// Cost: about O(d log^2 n + m log m) for m answers on spread-out data, O(d n) at worst.
    inline std::vector<size_t> inBox(const Keys &low, const Keys &high) const;
    /// inBox(low, high) into out, in place of what it held, keeping its capacity.
    /// Throws: as inBox(), leaving out unchanged; on any later error out is left empty.
    inline void inBox(const Keys &low, const Keys &high, std::vector<size_t> &out) const;
    /// Removes the point inserted at index, its position among the inserts since the last
    /// clear() or reset(): no query returns it again. Other points keep their indices, and
    /// the next insert takes getInsertCount(), never a freed index. True when the point was
    /// there, false when it was erased already.
    /// Throws: std::out_of_range when index is not below getInsertCount(); std::bad_alloc
    /// from the first erase since the tree was made, cleared, reset or loaded, which notes
    /// where every point lies. The tree is unchanged then.
    /// Cost: amortised O(log n); that first erase O(n), O(n log n) with the table by point.
    /// Memory: when the erased points in the search trees come to outnumber the remaining
    /// points, the erase rebuilds the trees over the remaining points and shrinks every
    /// array to them (reserve()'s room goes too); when no point remains it releases every array.
    /// Values whose swap may throw stay where they are, by index, and keep their room. The table of
    /// where the points lie, 4 bytes per index from the oldest remaining point's on, or 8 bytes per
    /// point where those indices are more than twice the points (looked up by binary
    /// search), stays; a rebuild makes it anew.
    /// Threads: like insert(), it needs the tree to itself. It leaves no work to the
    /// queries: a tree that needed no fold before an erase needs none after it (unless
    /// memory ran out while it rebuilt; the points then wait in the tail).
    inline bool erase(size_t index);
    /// The number of indices given out since the last clear() or reset(): the index the
    /// next insert takes. Erased points count; size() does not count them. Cost: O(1).
    inline size_t getInsertCount() const;
    /// Writes the tree to out in the format of the README: the points, values, indices and
    /// search trees as they are, pending points pending, erased points left out; load()
    /// gives back the same tree without a rebuild. Key and Value must be trivially
    /// copyable.
    /// Throws: std::runtime_error when out refuses a write; std::bad_alloc.
    /// Cost: O(d n).
    inline void save(std::ostream &out) const;
    /// The tree that save() wrote, read from in: exactly one save's bytes, leaving what
    /// follows in the stream.
    /// Throws: std::runtime_error naming what is wrong when the bytes are not an intact
    /// save of a tree of these Key and Value types: a truncated or changed stream (a
    /// 64-bit checksum), another format version, byte order, size or kind of Key or Value,
    /// counts or search trees that no save writes. Memory grows with the bytes actually
    /// read, whatever the counts announce (or is taken at once when the stream says that
    /// it holds them, as a string or a file does).
    /// Cost: O(d n).
    [[nodiscard]] static inline KD_Tree load(std::istream &in);
    /// The number of points stored; erased ones are not. Cost: O(1).
    inline size_t size() const;
    /// The number of coordinates of every point (0 before reset() on a default tree).
    /// Cost: O(1).
    inline size_t getDimension() const;
    /// Room for n points in all, so that inserts up to that many (erased points count)
    /// do not reallocate; an erase that shrinks the arrays gives the room back.
    /// Throws: std::length_error, before allocating anything, when n exceeds 2^32 (the most
    /// a tree holds) or n points of this dimension cannot be held; std::bad_alloc.
    /// Cost: O(d n) when it grows.
    inline void reserve(size_t n);
    /// Removes every point; the dimension stays. Cost: O(n).
    inline void clear() noexcept;
    /// Removes every point and sets the dimension to _dimension. Cost: O(n).
    /// Throws: std::invalid_argument when _dimension is 0; the tree is unchanged then.
    inline void reset(size_t _dimension);

private:
    /// A tail this long is folded into the trees by the next query.
    static constexpr size_t TailMax = 32;

    // Coordinates, values and insertion indices, in tree order after a build (the order
    // is free: answers depend only on distances, values and indices). A leaf's
    // coordinates are stored by dimension (see detail::KdBuilder::layLeaves), the tail's
    // point by point, dimension per point. Values whose swap may throw stay in insertion
    // order (detail::kdValuesMove).
    mutable detail::KdStore<Key> keys;
    mutable detail::KdStore<Value> values;
    /// \copydoc velk::detail::KdIndex
    typedef std::uint32_t Index;
    mutable detail::KdStore<Index> indices;
    mutable Nodes nodes;
    /// A search tree over positions beg up to the next block's beg (the last: up to
    /// indexed), its nodes from root up to the next block's root (detail/KdSave.hpp). A
    /// fold leaves sizes that more than double towards the front; a loaded tree's need
    /// not, since a save leaves the holes out.
    typedef detail::KdBlock Block;
    mutable std::vector<Block> blocks;
    /// Positions from indexed on, the tail, are in no tree; queries scan them.
    mutable size_t indexed;
    size_t dimension;
    /// Indices given out since the last clear() or reset().
    size_t inserted;
    /// Positions in the trees that hold erased points: a leaf keeps its points first and
    /// its erased ones after its end, where no search reaches them. A fold drops those it
    /// covers.
    mutable size_t holes;
    /// Once located: where.get(i) is the position of the point inserted at i, or Gone when
    /// it was erased (as is every index below the table's base). The first erase fills the
    /// table; inserts, folds and erases keep it from then on. One entry per index from the
    /// oldest remaining point's on, or one per point where those indices are more than
    /// twice the points (detail/KdPlaces.hpp).
    mutable detail::KdPlaces<Index> where;
    bool located;
    static constexpr Index Gone = detail::KdPlaces<Index>::Gone;

    /// The door of every search, before anything changes, in this order: throws, naming
    /// member, std::logic_error on a tree of dimension 0; std::out_of_range when
    /// needsPoints and the tree holds no point; what check() throws (the search's own
    /// arguments); std::invalid_argument when point does not fit.
    template <typename Check>
    inline void _open(const char *member, const Keys &point, bool needsPoints, Check &&check) const;
    /// The door of a search for the k nearest: _open() with points needed and k at least 1.
    template <typename Count>
    inline void _openCount(const char *member, const Keys &point, Count k) const;
    /// The dimension and, when needsPoints, the points, as _open() checks them.
    inline void _checkTree(const char *member, bool needsPoints) const;
    /// Throws std::invalid_argument, naming member, when k is below 1.
    template <typename Count>
    static inline void _checkCount(const char *member, Count k);
    /// Throws std::invalid_argument, naming member, when radius2 is NaN or negative.
    static inline void _checkRadius(const char *member, double radius2);
    /// Throws std::invalid_argument naming member and what ("key", "point") when point is
    /// shorter than the dimension or holds a NaN.
    inline void _checkPoint(const char *member, const Keys &point, const char *what) const;
    inline bool _pointFits(const Keys &point) const;
    /// What is wrong with a point that does not fit.
    inline std::string _pointProblem(const Keys &point, const char *what) const;
    /// The end of a search that returns its answers: folds pending points in, then
    /// returns answer().
    template <typename F>
    inline auto _answer(F &&answer) const;
    /// The end of a search into out: folds pending points in, then answer() writes out;
    /// on any error there out is left empty.
    template <typename Out, typename F>
    inline void _answerInto(Out &out, F &&answer) const;
    /// Calls f(answers, count) with the min(k, m) best answers in order among the m points
    /// within radius2; returns its result.
    template <typename F>
    inline auto _withNearest(const Keys &point, size_t k, F &&f,
                             double radius2 = std::numeric_limits<double>::infinity()) const;
    /// The answers as a new vector.
    inline std::vector<Neighbor> _neighbors(const Answer *answers, size_t count) const;
    /// Replaces out's contents by the answers, reusing its capacity.
    inline void _neighbors(const Answer *answers, size_t count, std::vector<Neighbor> &out) const;
    /// Folds the tail into the trees when it has grown to TailMax; reached from the
    /// const queries, it changes only mutable members.
    inline void _foldIfDue() const;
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
    /// Feeds best with every answer that can be among the best, from every tree and the
    /// tail: the one search behind every query.
    template <typename Best>
    inline void _find(const Keys &point, Best &best) const;
    /// _find() compiled for dimension D (0: any): the search behind every query.
    template <size_t D, typename Best>
    inline void _search(const Keys &point, Best &best) const;
    /// Appends to out the index of every point in the box lo .. hi, from every tree and
    /// the tail.
    template <size_t D>
    inline void _inBox(const Keys &low, const Keys &high, std::vector<size_t> &out) const;
    /// Fills where for every point, in a table of its own first: where stays as it was if
    /// that throws.
    inline void _locate();
    /// Notes in where the positions beg .. end-1, which hold no hole, when located.
    inline void _relocate(size_t beg, size_t end) const;
    /// The leaf whose positions hold pos, which lies in a tree.
    inline size_t _leafOf(size_t pos) const;
    /// Drops the holes from the first position of block first on, moving the points
    /// there together; the blocks from first on and the tail are to become the tail.
    inline void _squeeze(size_t first) const;
    /// After an erase: releases everything when no point remains, rebuilds over the
    /// remaining points when holes outnumber them. True when it did either.
    inline bool _shrinkAfterErase();
    /// The position of the point inserted at index, or NoPosition when it was erased.
    inline size_t _positionOf(size_t index) const;
    static constexpr size_t NoPosition = (std::numeric_limits<size_t>::max)();
    /// Erases the point at pos, which is there.
    inline void _eraseAt(size_t pos);
    /// With VELKPP_CHECK_INVARIANTS, called on exit of every member that changes the tree
    /// (the queries that fold included): checks the trees as load() checks what it reads,
    /// holes allowed, then the block sizes and the where-table; a broken invariant ends the
    /// program (detail::invariantFailed).
    inline void _verify() const;
    /// The first invariant that _verify() finds broken, or null.
    inline const char *_brokenInvariant() const;
    /// What insert() and an erase that rebuilds nothing change, checked in O(1) in place of
    /// _verify(), which is O(n): the arrays' sizes, and that the where-table places index
    /// where its point is, or nowhere.
    inline void _verifyPlace(size_t index) const;
};

}  // namespace velk

#endif  // VELKPP_DSA_KD_TREE_H

// Included alone, this file brings in its definitions; the include guards end the cycle.
#include "KD_Tree.hpp"
