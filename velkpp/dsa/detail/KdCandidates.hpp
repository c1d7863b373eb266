// SPDX-License-Identifier: MIT
// velkpp/dsa/detail/KdCandidates.hpp - the candidate sets of the k-d searches: the best
// answers found so far, offered one at a time. Included by KD_Tree.hpp.
#ifndef VELKPP_DSA_DETAIL_KDCANDIDATES_HPP
#define VELKPP_DSA_DETAIL_KDCANDIDATES_HPP

#include <algorithm>
#include <cstddef>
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

/// Every answer within a fixed squared distance, straight into a result of Neighbors
/// (index, dist2, value), unordered: each one offered is kept, so its value is copied
/// while its bucket is at hand.
template <typename Neighbor>
class KdRadiusSet {
public:
    typedef decltype(Neighbor::value) Value;

    KdRadiusSet(std::vector<Neighbor> &_list, double _radius2) : limit(_radius2), list(_list) {}

    /// Appends the answer. Cost: amortised O(1), or O(answers) while they stay sorted.
    void offer(double _dist2, const Value *_value, size_t _index) {
        if (list.empty())
            list.reserve(16);  // the first few answers without regrowth
        // Up to kdInsertMax answers stay sorted by distance: the search meets the near
        // points first, so a new one passes fewer than in a random order, in a loop that
        // branches predictably (BM_KdUniform3WithinR100_velkpp).
        if constexpr (kdPlainValue<Value>) {
            size_t i = list.size();
            list.emplace_back();
            Neighbor *const l = list.data();
            if (i >= kdInsertMax)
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
            if (i >= kdInsertMax) {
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
    /// Whether the list is sorted by distance (false once it outgrew kdInsertMax).
    bool sorted = true;

private:
    std::vector<Neighbor> &list;
};

/// Counts the answers within a fixed squared distance: the search offers only those.
template <typename Value>
struct KdCountSet {
    /// The scans add to count themselves (kdCountsOnly).
    static constexpr bool countsOnly = true;
    void offer(double, const Value *, size_t) { ++count; }

    const double limit;
    size_t count = 0;
};

}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DSA_DETAIL_KDCANDIDATES_HPP
