// SPDX-License-Identifier: MIT
// velkpp/dsa/detail/KdCandidates.hpp - the candidate sets of the k-d searches: the best
// answers found so far, offered one at a time. Included by KD_Tree.hpp.
#ifndef VELKPP_DSA_DETAIL_KDCANDIDATES_HPP
#define VELKPP_DSA_DETAIL_KDCANDIDATES_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

namespace velk {
namespace detail {

/// Plain values (trivially copyable, with a default constructor) are written into a result
/// member by member, in place. A result built whole and then copied in can be read back in
/// wider pieces than the writes that built it, and such a load waits until those writes
/// reach the cache (BM_KdUniform3K10_velkpp_nearest). Other values are copied in whole.
template <typename Value>
constexpr bool kdPlainValue =
    std::is_trivially_copyable_v<Value> &&std::is_default_constructible_v<Value>;

/// Replaces out's contents by count answers, the i-th the Neighbor of index(i), dist2(i)
/// and value(i), keeping out's capacity: member by member for a plain value (see
/// kdPlainValue), else each copied in whole. The one place where answers become Neighbors.
template <typename Neighbor, typename Index, typename Dist2, typename ValueOf>
inline void kdWriteNeighbors(std::vector<Neighbor> &out, size_t count, Index &&index, Dist2 &&dist2,
                             ValueOf &&value) {
    if constexpr (kdPlainValue<decltype(Neighbor::value)>) {
        out.resize(count);
        Neighbor *const to = out.data();
        for (size_t i = 0; i < count; ++i) {
            to[i].index = index(i);
            to[i].dist2 = dist2(i);
            to[i].value = value(i);
        }
    } else {
        out.clear();
        out.reserve(count);
        for (size_t i = 0; i < count; ++i)
            out.push_back(Neighbor{index(i), dist2(i), value(i)});
    }
}

/// Counts of best answers up to this one are kept sorted by insertion in an array on the
/// stack.
constexpr size_t kdSortedMax = 32;
/// Counts up to this one are kept sorted by insertion; larger ones in a heap, where an
/// insertion would move too many (BM_KdUniform3K100_velkpp_query). Radius searches keep
/// this many sorted as they come.
constexpr size_t kdInsertMax = 256;

/// One candidate answer: its squared distance, its point's value in place, and its index.
template <typename Value>
struct KdAnswer {
    double dist2;
    const Value *value;
    size_t index;

    /// Better: nearer, or as near with the smaller value, or the same value with the
    /// smaller index.
    bool operator<(const KdAnswer &b) const {
        if (dist2 != b.dist2)
            return dist2 < b.dist2;
        if (*value < *b.value)
            return true;
        return !(*b.value < *value) && index < b.index;
    }
};

/// The m best answers in ascending order, in a caller's array of m; limit is the distance
/// an answer must not exceed to enter (the one given until the set is full).
template <typename Value>
class KdSortedSet {
public:
    typedef KdAnswer<Value> Answer;

    KdSortedSet(Answer *_list, size_t _m, double _limit = std::numeric_limits<double>::infinity())
        : limit(_limit), list(_list), m(_m) {}

    /// Takes the answer if it is among the m best so far. Cost: O(m).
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

    double limit;
    size_t count = 0;

private:
    Answer *list;
    size_t m;
};

/// The one best answer, for k = 1: no array to keep in order. limit is its distance
/// (the one given until one is offered).
template <typename Value>
class KdNearestSet {
public:
    typedef KdAnswer<Value> Answer;

    explicit KdNearestSet(double _limit = std::numeric_limits<double>::infinity())
        : limit(_limit) {}

    /// Takes the answer if it is better than the one held. Cost: O(1).
    void offer(double _dist2, const Value *_value, size_t _index) {
        const Answer cand{_dist2, _value, _index};
        if (best.value == nullptr || cand < best) {
            best = cand;
            limit = _dist2;
        }
    }

    double limit;
    /// The answer; its value is null until one is offered.
    Answer best{std::numeric_limits<double>::infinity(), nullptr, 0};
};

/// The m best answers as a max-heap (the worst on top) in a caller's vector.
template <typename Value>
class KdHeapSet {
public:
    typedef KdAnswer<Value> Answer;

    KdHeapSet(std::vector<Answer> &_list, size_t _m,
              double _limit = std::numeric_limits<double>::infinity())
        : limit(_limit), list(_list), m(_m) {
        list.reserve(m);
    }

    /// Takes the answer if it is among the m best so far. Cost: O(log m).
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

    double limit;

private:
    std::vector<Answer> &list;
    size_t m;
};

/// Answers a radius search collects before they spill to the heap: enough for a few
/// hundred, 16 bytes each on the stack.
constexpr size_t kdRadiusLocal = 256;
/// Radius answers up to this many are sorted by insertion; more by buckets of distance
/// first, 16 to this many buckets.
constexpr size_t kdRadiusInsertion = 6;
constexpr size_t kdRadiusBuckets = 1024;
/// A bucket holding more answers than this is sorted by itself before the insertion pass.
constexpr size_t kdRadiusBucketFull = 24;

/// Every answer within a fixed squared distance, gathered unsorted as (distance, index,
/// place of the value) and sorted once, when answer() writes them out.
template <typename Neighbor>
class KdRadiusSet {
public:
    typedef decltype(Neighbor::value) Value;

    /// values is the array that every value offered is in.
    KdRadiusSet(double _radius2, const Value *_values) : limit(_radius2), values(_values) {}
    KdRadiusSet(const KdRadiusSet &) = delete;
    KdRadiusSet &operator=(const KdRadiusSet &) = delete;

    /// Its limit stays as given (kdFixedLimit).
    static constexpr bool fixedLimit = true;

    /// Keeps the answer. Cost: amortised O(1).
    void offer(double _dist2, const Value *_value, size_t _index) {
        if (count == room)
            _grow();
        found[count++] = Found{_dist2, static_cast<std::uint32_t>(_index),
                               static_cast<std::uint32_t>(_value - values)};
    }

    /// Replaces out's contents by the answers, by distance, then value, then index.
    /// Cost: O(m) for m answers spread over the radius, O(m log m) at worst.
    void answer(std::vector<Neighbor> &out) {
        const Found *sorted = _sort();
        kdWriteNeighbors(
            out, count, [&](size_t i) { return sorted[i].index; },
            [&](size_t i) { return sorted[i].dist2; },
            [&](size_t i) -> const Value & { return values[sorted[i].at]; });
        // Each run of equal distances by value and index.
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
    }

    const double limit;

private:
    /// An answer: its distance, its index, and its value's place in values. Positions and
    /// indices are below 2^32.
    struct Found {
        double dist2;
        std::uint32_t index, at;
    };

    const Value *values;
    Found local[kdRadiusLocal];
    Found *found = local;
    size_t count = 0, room = kdRadiusLocal;
    std::vector<Found> spill, bucketed;

    // Doubles the room, moving the answers to the heap.
    void _grow() {
        std::vector<Found> more(2 * room);
        std::copy(found, found + count, more.begin());
        spill.swap(more);
        found = spill.data();
        room = spill.size();
    }

    // Sorts the answers by distance alone; returns where they are. A few are sorted by
    // insertion. More go to buckets of equal width in distance first, counted and then
    // placed, so that an insertion pass moves each one past the few in its own bucket and
    // mispredicts little, where an insertion moves each one past a few dozen at 100
    // answers (BM_KdUniform3WithinR100_velkpp) and guesses wrong where each one stops at
    // 10 (BM_KdUniform3WithinR10_velkpp). A bucket holding many is sorted by itself, and
    // an infinite radius (or one of 0) sorts them all.
    const Found *_sort() {
        constexpr double inf = std::numeric_limits<double>::infinity();
        auto byDistance = [](const Found &a, const Found &b) { return a.dist2 < b.dist2; };
        if (count <= kdRadiusInsertion) {
            _insertionSort(found, count);
            return found;
        }
        size_t buckets = 16;
        while (buckets < count && buckets < kdRadiusBuckets)
            buckets *= 2;
        // Bucket b holds the distances d with floor(d * width) = b, the last one up to limit.
        const double width = static_cast<double>(buckets) / limit;
        if (!(limit < inf) || !(width < inf)) {  // an infinite radius, or one of 0
            std::sort(found, found + count, byDistance);
            return found;
        }
        std::uint32_t starts[kdRadiusBuckets + 1];
        std::fill(starts, starts + buckets + 1, 0);
        auto bucketOf = [&](double dist2) {
            return (std::min)(static_cast<size_t>(dist2 * width), buckets - 1);
        };
        for (size_t i = 0; i < count; ++i)
            ++starts[bucketOf(found[i].dist2) + 1];
        for (size_t b = 0; b < buckets; ++b)
            starts[b + 1] += starts[b];
        // The rest of the local room when it holds them all, else room of their own (the
        // answers may have spilled, and then local + count would point past local).
        Found *to;
        if (count <= kdRadiusLocal / 2) {
            to = local + count;
        } else {
            bucketed.resize(count);
            to = bucketed.data();
        }
        // starts[b] is where bucket b's next answer goes; afterwards where b + 1 begins.
        for (size_t i = 0; i < count; ++i)
            to[starts[bucketOf(found[i].dist2)]++] = found[i];
        for (size_t b = 0, beg = 0; b < buckets; beg = starts[b++])
            if (starts[b] - beg > kdRadiusBucketFull)
                std::sort(to + beg, to + starts[b], byDistance);
        _insertionSort(to, count);
        return to;
    }

    static void _insertionSort(Found *f, size_t n) {
        for (size_t i = 1; i < n; ++i) {
            const Found x = f[i];
            size_t j = i;
            for (; j > 0 && x.dist2 < f[j - 1].dist2; --j)
                f[j] = f[j - 1];
            f[j] = x;
        }
    }
};

/// Counts the answers within a fixed squared distance: the search offers only those.
template <typename Value>
struct KdCountSet {
    /// The scans add to count themselves (kdCountsOnly).
    static constexpr bool countsOnly = true;
    /// \copydoc KdRadiusSet::fixedLimit
    static constexpr bool fixedLimit = true;
    void offer(double, const Value *, size_t) { ++count; }

    const double limit;
    size_t count = 0;
};

}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DSA_DETAIL_KDCANDIDATES_HPP
