// SPDX-License-Identifier: MIT
// velkpp/dsa/detail/KdStatic.hpp - one static k-d tree over a range of flat arrays: its
// build (choosing splits, partitioning, selecting) and its search. Included by KD_Tree.hpp.
#ifndef VELKPP_DSA_DETAIL_KDSTATIC_HPP
#define VELKPP_DSA_DETAIL_KDSTATIC_HPP

#include "../../utility.hpp"
#include "KdArray.hpp"
#include "KdDistances.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

namespace velk {
namespace detail {

/// Insertion indices, 4 bytes each: a tree holds at most 2^32 points.
typedef std::uint32_t KdIndex;

/// A node of a search tree, in preorder: an inner node's left child is the next node. An
/// inner node splits its points along cmp: low is the largest coordinate cmp on the left,
/// high the smallest on the right (low <= high), so the distance from a query to the far
/// edge of that gap bounds every point beyond it; its end is the first position of its
/// right side. A leaf (right 0) holds the points at positions cmp .. end-1 as a bucket.
template <typename Key>
struct KdNode {
    Key low, high;
    std::uint32_t right;  // fewer nodes than points, and positions below 2^32
    std::uint32_t cmp;
    size_t end;
};

/// A node holding at most kdLeafFor<D>(n) points is a leaf of a tree over n points in
/// dimension D (0: any above 8): 24, except in 2-D trees under kdLeafSplit points, where
/// a leaf's scan weighs more against the descent to it and 16 is faster (BM_KdGrid2K10);
/// in larger ones the descent's cache misses weigh more and 24 measured a little faster
/// (BM_KdGrid2K1 at 1e6 and 4e6). A leaf holding more holds equal points only.
constexpr size_t kdLeafSplit = size_t(1) << 18;
template <size_t D>
constexpr size_t kdLeafFor(size_t n) {
    return D == 2 && n < kdLeafSplit ? 16 : 24;
}
/// The smallest leaf size in dimension D, at any number of points.
template <size_t D>
constexpr size_t kdLeafSize = kdLeafFor<D>(0);
/// The largest leaf size of any dimension.
constexpr size_t kdLeafMax = 24;

/// Whether the build moves values with their points. A swap that may throw could lose a
/// value halfway, so such values stay in insertion order instead, each found through its
/// point's insertion index: the build then never moves them, at the cost of one indirect
/// read per answer offered.
template <typename Value>
constexpr bool kdValuesMove = std::is_nothrow_swappable_v<Value>;

/// Whether a candidate set only counts what it is offered (its countsOnly is true).
template <typename Best, typename = void>
constexpr bool kdCountsOnly = false;
template <typename Best>
constexpr bool kdCountsOnly<Best, std::void_t<decltype(Best::countsOnly)>> = Best::countsOnly;

/// Whether a candidate set's limit stays as given (its fixedLimit is true): a radius.
template <typename Best, typename = void>
constexpr bool kdFixedLimit = false;
template <typename Best>
constexpr bool kdFixedLimit<Best, std::void_t<decltype(Best::fixedLimit)>> = Best::fixedLimit;

/// No build makes a tree deeper (each side keeps an eighth at least); load() refuses
/// deeper ones, which the recursive searches could not descend safely.
constexpr size_t kdDepthMax = 256;
/// The most subtrees a search with a fixed limit holds aside: one for each level of a path.
constexpr size_t kdPendingMax = kdDepthMax;

/// Exchanges the points at positions a and b of the flat arrays, d coordinates each, and
/// their values when kdValuesMove. D is d where the code is compiled for one, else 0.
template <typename Key, typename Value, size_t D = 0>
VELKPP_DETAIL_INLINE void kdSwapPoints(Key *keys, Value *values, KdIndex *indices, size_t d,
                                       size_t a, size_t b) {
    using std::swap;
    Key *ka = keys + a * d, *kb = keys + b * d;
    if constexpr (D != 0 && std::is_trivially_copyable_v<Key>) {
        // Whole points at once, in vector registers where they fit (BM_KdGrid2Build).
        Key t[D];
        std::memcpy(t, ka, sizeof t);
        std::memcpy(ka, kb, sizeof t);
        std::memcpy(kb, t, sizeof t);
    } else {
        for (size_t c = 0; c < d; ++c)
            swap(ka[c], kb[c]);
    }
    if constexpr (kdValuesMove<Value>)
        swap(values[a], values[b]);
    swap(indices[a], indices[b]);
}

/// The largest coordinate k[p * d] over p = from .. to-1 when High, else the smallest, or
/// x when it lies beyond them all. Four running extremes: with one, each compare waits for
/// the one before (BM_KdGrid2Build).
template <bool High, typename Key>
inline Key kdExtreme(const Key *k, size_t d, size_t from, size_t to, Key x) {
    auto pick = [](const Key &e, const Key &y) { return (High ? e < y : y < e) ? y : e; };
    Key e0 = x, e1 = x, e2 = x, e3 = x;  // not an array, which stays in memory
    size_t p = from;
    for (; p + 4 <= to; p += 4) {
        e0 = pick(e0, k[p * d]);
        e1 = pick(e1, k[(p + 1) * d]);
        e2 = pick(e2, k[(p + 2) * d]);
        e3 = pick(e3, k[(p + 3) * d]);
    }
    for (; p < to; ++p)
        e0 = pick(e0, k[p * d]);
    return pick(pick(e0, e1), pick(e2, e3));
}

/// Rearranges the len points at k (d coordinates each) from point by point to by
/// dimension (coordinate c of point i at c * len + i), or back; tmp holds d * kdLeafMax
/// Keys. A longer leaf holds equal points only (the build splits every other range), so
/// its rows are filled with the first point's coordinates.
template <typename Key>
inline void kdLayLeaf(Key *k, size_t d, size_t len, bool byDimension, Key *tmp) {
    if (len > kdLeafMax) {
        for (size_t c = 0; c < d; ++c)
            tmp[c] = byDimension ? k[c] : k[c * len];
        for (size_t i = 0; i < len; ++i)
            for (size_t c = 0; c < d; ++c)
                (byDimension ? k[c * len + i] : k[i * d + c]) = tmp[c];
        return;
    }
    for (size_t i = 0; i < len; ++i)
        for (size_t c = 0; c < d; ++c)
            if (byDimension)
                tmp[c * len + i] = k[i * d + c];
            else
                tmp[i * d + c] = k[c * len + i];
    std::copy(tmp, tmp + len * d, k);
}

/// Takes point i out of the len points at k stored by dimension: the others stay by
/// dimension as a leaf of len - 1, the last one in i's place, and point i follows them
/// point by point, at (len - 1) * d. Values and indices are the caller's to swap.
template <typename Key>
inline void kdTakeFromLeaf(Key *k, size_t d, size_t len, size_t i) {
    using std::swap;
    for (size_t c = 0; c < d; ++c)
        swap(k[c * len + i], k[c * len + len - 1]);
    // Row c moves down past the taken coordinates 0 .. c-1 gathered before it.
    for (size_t c = 1; c < d; ++c)
        std::rotate(k + c * (len - 1), k + c * len, k + c * len + len - 1);
}

/// Builds one tree over positions beg .. end-1 of the flat arrays (dimension coordinates
/// per point in keys, then values and insertion indices), reordering the points there and
/// appending the tree's nodes. Values move with their points only when kdValuesMove. D is the
/// dimension where the code is compiled for one, else 0. Cost: O(d n log n) for n points.
template <typename Key, typename Value, size_t D>
class KdBuilder {
public:
    KdBuilder(KdStore<Key> &_keys, KdStore<Value> &_values, KdStore<KdIndex> &_indices,
              std::vector<KdNode<Key>> &_nodes, size_t _dimension)
        : keys(_keys.data()), values(_values.data()), indices(_indices.data()), nodes(_nodes),
          dimension(_dimension) {}

    /// Appends the tree over positions beg .. end-1 (beg < end) to the nodes, in preorder.
    void build(size_t beg, size_t end) {
        const size_t d = _dim();
        Box box = _makeBox();
        for (size_t c = 0; c < d; ++c)
            box[c] = box[d + c] = keys[beg * d + c];
        for (size_t p = beg + 1; p < end; ++p)
            for (size_t c = 0; c < d; ++c) {
                const Key &x = keys[p * d + c];
                if (x < box[c])
                    box[c] = x;
                if (box[d + c] < x)
                    box[d + c] = x;
            }
        leafSize = kdLeafFor<D>(end - beg);
        _buildRange(beg, end, box);
    }

    /// Stores the points of every leaf from node first on by dimension, or back point by
    /// point (see kdLayLeaf).
    void layLeaves(size_t first, bool byDimension) {
        const size_t d = _dim();
        std::conditional_t<D == 0, std::vector<Key>, std::array<Key, D * kdLeafMax>> tmp;
        if constexpr (D == 0)
            tmp.resize(d * kdLeafMax);
        for (size_t index = first; index < nodes.size(); ++index) {
            const KdNode<Key> &node = nodes[index];
            if (node.right == 0)
                kdLayLeaf(keys + node.cmp * d, d, node.end - node.cmp, byDimension, tmp.data());
        }
    }

private:
    /// Bounds of the coordinates of a range: lowest ones at 0 .. d-1, highest at d ..
    /// 2d-1. It may be larger than the points' own.
    typedef std::conditional_t<D == 0, std::vector<Key>, std::array<Key, 2 * D>> Box;

    Key *keys;
    Value *values;
    KdIndex *indices;
    std::vector<KdNode<Key>> &nodes;
    size_t dimension;
    size_t leafSize = kdLeafSize<D>;  // of the tree being built
    /// The points a partition looks at together from each end (see _partitionAround).
    static constexpr size_t PartitionBlock = 64;

    size_t _dim() const { return D ? D : dimension; }

    Box _makeBox() const {
        if constexpr (D == 0)
            return Box(2 * dimension);
        else
            return Box{};
    }

    // Appends the subtree over positions beg .. end-1, inside box, to the nodes.
    void _buildRange(size_t beg, size_t end, const Box &box) {
        const size_t index = nodes.size();
        nodes.push_back(KdNode<Key>{Key(), Key(), 0, static_cast<std::uint32_t>(beg), end});
        size_t cmp = 0;
        if (end - beg <= leafSize || !_chooseSide(box, cmp))
            return;  // a leaf: few points, or all of them equal
        std::pair<Key, Key> gap;
        const size_t mid = _chooseSplit(beg, end, cmp, box, gap);
        assert(!(gap.second < gap.first) && "no point on the left beyond one on the right");
        // Each side's box is the parent's, narrowed along the split to the gap's edges:
        // cheap, and when it is flat the points are all equal.
        {
            Box left = box;
            left[_dim() + cmp] = gap.first;
            _buildRange(beg, mid, left);
        }
        const size_t right = nodes.size();
        {
            Box high = box;
            high[cmp] = gap.second;
            _buildRange(mid, end, high);
        }
        nodes[index] = KdNode<Key>{gap.first, gap.second, static_cast<std::uint32_t>(right),
                                   static_cast<std::uint32_t>(cmp), mid};
    }

    // The widest side of the box into cmp; false when the box is flat.
    bool _chooseSide(const Box &box, size_t &cmp) const {
        const size_t d = _dim();
        bool spread = false;
        for (size_t c = 0; c < d; ++c)
            if (box[c] < box[d + c] &&
                (!spread || kdTerm(box[d + cmp], box[cmp]) < kdTerm(box[d + c], box[c]))) {
                spread = true;
                cmp = c;
            }
        return spread;
    }

    // Partitions positions beg .. end-1 along cmp; returns the first position of the right
    // side, and the gap at it into gap (see _gap). Floating keys split at the box's
    // midpoint, which tends to fall between clusters, unless a side gets less than an
    // eighth of the range; then one partition around a sampled median, and an exact median
    // when that is lopsided too. Each side thus keeps an eighth at least.
    size_t _chooseSplit(size_t beg, size_t end, size_t cmp, const Box &box,
                        std::pair<Key, Key> &gap) {
        const size_t least = (end - beg) / 8;
        auto balanced = [&](size_t mid) { return mid - beg >= least && end - mid >= least; };
        const Key lo = box[cmp], hi = box[_dim() + cmp];
        size_t mid = beg;
        if constexpr (std::is_floating_point_v<Key>) {
            const Key pivot = lo / 2 + hi / 2;
            gap = std::make_pair(lo, hi);
            if (lo < pivot && pivot < hi)  // neither bound infinite
                mid = _partitionAround<true>(beg, end, cmp, pivot, gap);
        }
        if (balanced(mid))
            return mid;
        gap = std::make_pair(lo, hi);
        mid = _partition(beg, end, cmp, gap);
        if (balanced(mid))
            return mid;
        mid = beg + (end - beg) / 2;
        _select(beg, end, mid, cmp);
        gap = _gap(beg, mid, end, cmp);
        return mid;
    }

    // No coordinate before mid exceeds one from mid on: the gap between them, as the
    // largest coordinate cmp before mid and the smallest from mid on.
    std::pair<Key, Key> _gap(size_t beg, size_t mid, size_t end, size_t cmp) const {
        const size_t d = _dim();
        const Key *k = keys + cmp;
        return {kdExtreme<true>(k, d, beg + 1, mid, k[beg * d]),
                kdExtreme<false>(k, d, mid + 1, end, k[mid * d])};
    }

    // Partitions positions beg .. end-1 along cmp around pivot; returns s. Strict: the
    // coordinates before s are below pivot and none from s on is. Otherwise none before s
    // exceeds pivot and none from s on is below it; coordinates equal to it stay where
    // they are. Blocks of points are moved first: each block's misplaced points are
    // found, their offsets counted without a branch, and swapped in pairs. Around a
    // midpoint or a median a point's side is a coin toss, and the plain scans that finish
    // the last two blocks mispredict every other point (BM_KdUniform3Build). The gap at s
    // comes into gap, which holds a lower and an upper bound of the coordinates on entry,
    // found as each block is finished while it is in the cache: one pass over the points
    // less than a scan afterwards (BM_KdGrid2Build).
    template <bool Strict>
    size_t _partitionAround(size_t beg, size_t end, size_t cmp, const Key &pivot,
                            std::pair<Key, Key> &gap) {
        const size_t d = _dim();
        const Key *k = keys + cmp;
        size_t i = beg, j = end;  // beg .. i-1 belong below s, j .. end-1 from s on
        Key below = gap.first, above = gap.second;
        _partitionBlocks<Strict>(cmp, pivot, i, j, below, above);
        const size_t s = _partitionRest<Strict>(cmp, pivot, i, j);
        gap =
            std::make_pair(kdExtreme<true>(k, d, i, s, below), kdExtreme<false>(k, d, s, j, above));
        return s;
    }

    // _partitionAround's blocks: moves the misplaced points of a block from each end in
    // pairs while i .. j-1 holds two blocks at least, advancing i and j past the blocks
    // finished, and folds each finished block's extreme into below (the largest before
    // s) or above (the smallest from s on).
    template <bool Strict>
    void _partitionBlocks(size_t cmp, const Key &pivot, size_t &i, size_t &j, Key &below,
                          Key &above) {
        const size_t d = _dim();
        const Key *k = keys + cmp;
        auto misplacedLow = [&](const Key &x) { return Strict ? !(x < pivot) : pivot < x; };
        auto misplacedHigh = [&](const Key &x) { return x < pivot; };
        unsigned char low[PartitionBlock], high[PartitionBlock];  // the blocks' misplaced
        size_t lows = 0, highs = 0, lowAt = 0, highAt = 0;
        while (j - i >= 2 * PartitionBlock) {
            if (lows == 0) {
                lowAt = 0;
                for (size_t t = 0; t < PartitionBlock; ++t) {
                    low[lows] = static_cast<unsigned char>(t);
                    lows += misplacedLow(k[(i + t) * d]);
                }
            }
            if (highs == 0) {
                highAt = 0;
                for (size_t t = 0; t < PartitionBlock; ++t) {
                    high[highs] = static_cast<unsigned char>(t);
                    highs += misplacedHigh(k[(j - 1 - t) * d]);
                }
            }
            const size_t pairs = (std::min)(lows, highs);
            for (size_t t = 0; t < pairs; ++t)
                _swapPoints(i + low[lowAt + t], j - 1 - high[highAt + t]);
            lows -= pairs;
            highs -= pairs;
            lowAt += pairs;
            highAt += pairs;
            if (lows == 0) {
                below = kdExtreme<true>(k, d, i, i + PartitionBlock, below);
                i += PartitionBlock;
            }
            if (highs == 0) {
                above = kdExtreme<false>(k, d, j - PartitionBlock, j, above);
                j -= PartitionBlock;
            }
        }
    }

    // _partitionAround's rest, i .. j-1, under two blocks: its points below pivot are
    // counted, which places s (returned), then the misplaced ones on either side of s are
    // found as in a block and swapped in pairs. Points equal to pivot go from s on when
    // Strict, else every other one goes before s, so that a run of them is split evenly.
    // Plain scans there mispredicted every other point, and the ranges under two blocks
    // are the tree's last two or three levels (BM_KdGrid2Build).
    template <bool Strict>
    size_t _partitionRest(size_t cmp, const Key &pivot, size_t i, size_t j) {
        const size_t d = _dim();
        const Key *k = keys + cmp;
        const size_t rest = j - i;
        auto goesLow = [&](size_t t) -> size_t {  // 1 for a point that goes before s
            const Key &x = k[(i + t) * d];
            const size_t less = static_cast<size_t>(x < pivot);
            if constexpr (Strict)
                return less;
            else
                return less | (static_cast<size_t>(!(pivot < x)) & (t & 1));
        };
        size_t below_s = 0;
        for (size_t t = 0; t < rest; ++t)
            below_s += goesLow(t);
        unsigned char low[2 * PartitionBlock], high[2 * PartitionBlock];
        size_t lows = 0, highs = 0;
        for (size_t t = 0; t < below_s; ++t) {
            low[lows] = static_cast<unsigned char>(t);
            lows += !goesLow(t);
        }
        for (size_t t = below_s; t < rest; ++t) {
            high[highs] = static_cast<unsigned char>(t);
            highs += goesLow(t);
        }
        for (size_t t = 0; t < lows; ++t)
            _swapPoints(i + low[t], i + high[t]);
        return i + below_s;
    }

    // Partitions positions beg .. end-1 along cmp at a sampled median; returns s such that
    // no coordinate before s exceeds it and none from s on is below it, and the gap at s
    // into gap, which holds bounds of the coordinates on entry (see _partitionAround).
    size_t _partition(size_t beg, size_t end, size_t cmp, std::pair<Key, Key> &gap) {
        const size_t d = _dim();
        const Key *k = keys + cmp;
        // The median of nine evenly spread samples. Equal coordinates stay where they are
        // in the blocks and are shared out in the rest, so the sides still meet midway.
        Key sample[9];
        const size_t step = (end - beg) / 9;
        for (size_t i = 0; i < 9; ++i)
            sample[i] = k[(beg + i * step) * d];
        std::nth_element(sample, sample + 4, sample + 9);
        const Key pivot = sample[4];
        return _partitionAround<false>(beg, end, cmp, pivot, gap);
    }

    // Arranges positions beg .. end-1 so that position mid holds the point a sort along
    // cmp would put there, with no greater one before and no smaller one after:
    // std::nth_element over positions, then the points follow.
    void _select(size_t beg, size_t end, size_t mid, size_t cmp) {
        const size_t d = _dim();
        std::vector<size_t> order(end - beg);
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = beg + i;
        const Key *k = keys + cmp;
        std::nth_element(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(mid - beg),
                         order.end(), [k, d](size_t a, size_t b) { return k[a * d] < k[b * d]; });
        // Position beg + i receives the point at order[i]: follow each cycle of the
        // permutation, swapping, and mark what is placed.
        for (size_t i = 0; i < order.size(); ++i) {
            size_t j = i;
            while (order[j] - beg != i) {
                const size_t next = order[j] - beg;
                _swapPoints(beg + j, beg + next);
                order[j] = beg + j;
                j = next;
            }
            order[j] = beg + j;
        }
    }

    // Inlined by force: as a call, inside the partition loops, it makes a build slower
    // (BM_KdUniform3Build_velkpp).
    VELKPP_DETAIL_INLINE void _swapPoints(size_t a, size_t b) {
        kdSwapPoints<Key, Value, D>(keys, values, indices, _dim(), a, b);
    }
};

/// Searches trees built by KdBuilder, and ranges of points in no tree, over the same flat
/// arrays: each point that can be among the best is offered to a candidate set Best (with
/// offer(dist2, value, index) and limit, the distance beyond which it takes nothing).
template <typename Key, typename Value, size_t D>
class KdSearcher {
public:
    KdSearcher(const KdStore<Key> &_keys, const KdStore<Value> &_values,
               const KdStore<KdIndex> &_indices, const std::vector<KdNode<Key>> &_nodes,
               size_t _dimension)
        : keys(_keys.data()), values(_values.data()), indices(_indices.data()),
          nodes(_nodes.data()), dimension(_dimension) {}

    /// Offers every point at positions beg .. end-1 whose squared distance to point is at
    /// most best.limit; a NaN distance counts as +inf. Cost: O(d (end - beg)).
    template <typename Best>
    void scan(size_t beg, size_t end, const Key *point, Best &best) const {
        constexpr double inf = std::numeric_limits<double>::infinity();
        const size_t d = _dim();
        const Key *key = keys + beg * d;
        if constexpr (kdCountsOnly<Best>) {
            // A set that only counts adds up the points within its limit, a compare per
            // point in place of a branch that half of them mispredict
            // (BM_KdUniform3CountR100_velkpp). A NaN distance counts when the limit is inf.
            const bool all = best.limit == inf;
            size_t within = 0;
            for (size_t p = beg; p < end; ++p, key += d) {
                const double dist2 = kdDistance(key, 1, point, d);
                within += static_cast<size_t>((dist2 <= best.limit) | (all & (dist2 != dist2)));
            }
            best.count += within;
            return;
        }
        for (size_t p = beg; p < end; ++p, key += d) {
            double dist2 = _distance(key, 1, point);
            if (!(dist2 <= best.limit)) {
                if (dist2 == dist2 || best.limit != inf)
                    continue;
                dist2 = inf;  // inf - inf: as far as can be
            }
            best.offer(dist2, &values[kdValuesMove<Value> ? p : indices[p]], indices[p]);
        }
    }

    /// Offers the points of the leaf over positions beg .. end-1 as scan() does, read
    /// from the leaf's layout by dimension (see KdBuilder::layLeaves).
    template <typename Best>
    void scanLeaf(size_t beg, size_t end, const Key *point, Best &best) const {
        constexpr double inf = std::numeric_limits<double>::infinity();
        const size_t d = _dim(), len = end - beg;
        const Key *const k = keys + beg * d;
        auto offer = [&](size_t i, double dist2) {
            if (dist2 != dist2) {  // inf - inf: as far as can be
                if (best.limit != inf)
                    return;
                dist2 = inf;
            }
            const Value *value = &values[kdValuesMove<Value> ? beg + i : indices[beg + i]];
#if defined(__GNUC__)
            // An answer's value is read only when the answers are written out, by then
            // from memory unless fetched now (BM_KdUniform3K1_velkpp_nearest_into).
            __builtin_prefetch(value);
#endif
            best.offer(dist2, value, indices[beg + i]);
        };
        if constexpr (kdCountsOnly<Best>) {
            // Counted without a branch, as scan() counts (BM_KdUniform3CountR100_velkpp).
            const bool all = best.limit == inf;
            size_t within = 0;
            for (size_t i = 0; i < len; ++i) {
                const double dist2 = _distance(k + (len > kdLeafMax ? 0 : i), len, point);
                within += static_cast<size_t>((dist2 <= best.limit) | (all & (dist2 != dist2)));
            }
            best.count += within;
        } else if (len > kdLeafMax) {
            // Equal points: one distance for all.
            const double dist2 = _distance(k, len, point);
            if (!(dist2 > best.limit))
                for (size_t i = 0; i < len; ++i)
                    offer(i, dist2);
        } else if constexpr (std::is_same_v<Key, double>) {
            scanByDimension(k, len, d, point, best.limit, offer);
        } else {
            for (size_t i = 0; i < len; ++i) {
                const double dist2 = kdDistance(k + i, len, point, d);
                if (!(dist2 > best.limit))
                    offer(i, dist2);
            }
        }
    }

    /// Offers every point of the subtree at node index that can be among the best: the
    /// nearer side first, the far one when its lower bound does not exceed best.limit.
    /// dist2_v holds each coordinate's bound on entry, restored on return. Cost: about
    /// O(d log n) nodes for a few answers on spread-out data, O(d n) at worst.
    template <typename Best>
    void search(size_t index, const Key *point, double *dist2_v, Best &best) const {
        const size_t d = _dim();
        const KdNode<Key> &node = nodes[index];
        if (node.right == 0) {
            scanLeaf(node.cmp, node.end, point, best);
            return;
        }
        const size_t cmp = node.cmp;
        const Key &x = point[cmp];
        // The nearer side first. The far side's lower bound along cmp is the term of its
        // edge of the gap, at most the same term of any point there since rounding is
        // monotone; a point on or beyond that edge gives 0, never inf - inf.
        const bool lowFirst =
            !(node.low < x) || (x < node.high && kdTerm(node.low, x) <= kdTerm(node.high, x));
        double toFar = 0.0;
        if (lowFirst ? x < node.high : node.low < x)
            toFar = kdTerm(lowFirst ? node.high : node.low, x);
        search(lowFirst ? index + 1 : node.right, point, dist2_v, best);
        const double old = dist2_v[cmp];
        dist2_v[cmp] = toFar;
        // Summed in the same order as a distance, so the bound never exceeds the distance
        // of a point beyond the split; equality is searched, as it may tie by value.
        if (kdBound(dist2_v, d) <= best.limit)
            search(lowFirst ? node.right : index + 1, point, dist2_v, best);
        dist2_v[cmp] = old;
    }

    /// Appends to out the index of every point of the subtree at node index with lo[c] <=
    /// x[c] <= hi[c] in every coordinate: a side is entered when the box reaches past the
    /// gap's edge towards it. Cost: O(d) per point of the leaves the box meets.
    void box(size_t index, const Key *lo, const Key *hi, std::vector<size_t> &out) const {
        const KdNode<Key> &node = nodes[index];
        if (node.right == 0) {
            boxScan(node.cmp, node.end, lo, hi, out, true);
            return;
        }
        // No coordinate cmp on the left exceeds low, none on the right is below high.
        if (!(node.low < lo[node.cmp]))
            box(index + 1, lo, hi, out);
        if (!(hi[node.cmp] < node.high))
            box(node.right, lo, hi, out);
    }

    /// Appends to out the index of every point at positions beg .. end-1 in the box; they
    /// are a leaf stored by dimension when byDimension, else point by point.
    void boxScan(size_t beg, size_t end, const Key *lo, const Key *hi, std::vector<size_t> &out,
                 bool byDimension = false) const {
        const size_t d = _dim();
        const size_t next = byDimension ? 1 : d, stride = byDimension ? end - beg : 1;
        const Key *key = keys + beg * d;
        for (size_t p = beg; p < end; ++p, key += next) {
            bool inside = true;
            for (size_t c = 0; c < d; ++c)
                inside &= !(key[c * stride] < lo[c]) & !(hi[c] < key[c * stride]);
            if (inside)
                out.push_back(indices[p]);
        }
    }

    /// Offers every point of the subtree at node index within best.limit, a limit that no
    /// offer lowers (kdFixedLimit), as search() does, from bounds of 0. Requires D > 0 and
    /// a tree less than kdPendingMax deep. Cost: as search().
    template <typename Best>
    void searchFixed(size_t index, const Key *point, Best &best) const {
        static_assert(D > 0 && kdFixedLimit<Best>, "a fixed dimension and limit");
        // The far sides whose bound is within the limit wait on a stack with their bounds,
        // and every choice on the way down is a select: the side to take first, the far
        // bound (_stepFixed), and whether the far side is held, by moving the stack's top
        // or not. The search with a call per side mispredicts at each of them
        // (BM_KdUniform3WithinR10_velkpp).
        FixedPending stack[kdPendingMax];
        size_t top = 0;
        double bound[D] = {};
        for (;;) {
            const KdNode<Key> &node = nodes[index];
            if (node.right != 0) {
                const FixedStep step = _stepFixed(node, index, point);
                FixedPending &later = stack[top];  // the far side, kept when in reach
                later.node = step.farSide;
                for (size_t c = 0; c < D; ++c)
                    later.bound[c] = bound[c];
                later.bound[node.cmp] = step.toFar;
                top += static_cast<size_t>(kdBound(later.bound, D) <= best.limit);
                index = step.nearSide;
                continue;
            }
            _scanLeafFixed(node, point, best);
            if (top == 0)
                return;
            --top;
            index = stack[top].node;
            for (size_t c = 0; c < D; ++c)
                bound[c] = stack[top].bound[c];
        }
    }

private:
    /// A far side that searchFixed() holds aside, with the bounds of its coordinates.
    struct FixedPending {
        size_t node;
        double bound[(std::max)(D, size_t{1})];
    };

    /// One step of searchFixed() down from an inner node: its nearer side, its far side
    /// and the far side's bound along the split.
    struct FixedStep {
        size_t nearSide, farSide;  // not near and far, macros under <windows.h>
        double toFar;
    };
    /// The step down from node, at index, as search() chooses it; the choices are selects,
    /// not branches. A term that would be inf - inf is never selected.
    VELKPP_DETAIL_INLINE FixedStep _stepFixed(const KdNode<Key> &node, size_t index,
                                              const Key *point) const {
        const Key &x = point[node.cmp];
        const double toLow = kdTerm(node.low, x), toHigh = kdTerm(node.high, x);
        const bool beyondLow = node.low < x, beforeHigh = x < node.high;
        const bool lowFirst = (!beyondLow) | (beforeHigh & (toLow <= toHigh));
        const bool gapAhead = lowFirst ? beforeHigh : beyondLow;
        const size_t right = node.right;
        return FixedStep{lowFirst ? index + 1 : right, lowFirst ? right : index + 1,
                         gapAhead ? (lowFirst ? toHigh : toLow) : 0.0};
    }

    /// The leaf's part of searchFixed(): a set that only counts, over double keys, counts a
    /// leaf stored by dimension four distances at a time.
    template <typename Best>
    VELKPP_DETAIL_INLINE void _scanLeafFixed(const KdNode<Key> &node, const Key *point,
                                             Best &best) const {
        if constexpr (kdCountsOnly<Best> && std::is_same_v<Key, double>) {
            const size_t len = node.end - node.cmp;
            if (len <= kdLeafMax) {  // a longer one holds equal points: scanLeaf's case
                best.count += countByDimension(keys + node.cmp * D, len, D, point, best.limit);
                return;
            }
        }
        scanLeaf(node.cmp, node.end, point, best);
    }

    const Key *keys;
    const Value *values;
    const KdIndex *indices;
    const KdNode<Key> *nodes;
    size_t dimension;

    size_t _dim() const { return D ? D : dimension; }

    // The squared distance of the point whose coordinate c is at key[c * stride].
    double _distance(const Key *key, size_t stride, const Key *point) const {
        return kdDistance(key, stride, point, _dim());
    }
};

}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DSA_DETAIL_KDSTATIC_HPP
