// SPDX-License-Identifier: MIT
// velkpp/dsa/detail/KdPlaces.hpp - where each point of the k-d tree lies, by insertion
// index: the table that erase looks indices up in. Included by KD_Tree.hpp.
#ifndef VELKPP_DSA_DETAIL_KDPLACES_HPP
#define VELKPP_DSA_DETAIL_KDPLACES_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace velk {
namespace detail {

/// The position of the point inserted at each index from a base on, or Gone. Dense, one
/// entry per index from the base, where the indices from the base on are at most twice the
/// points: a lookup is one read. Otherwise sparse, one (index, position) pair per point
/// noted, sorted by index: a lookup is a binary search, and the memory follows the points,
/// not the span of their indices (which a loaded file may make as large as 2^32).
template <typename Index>
class KdPlaces {
public:
    static constexpr Index Gone = (std::numeric_limits<Index>::max)();

    /// A table for the indices base .. end-1, live of them held, with every entry Gone;
    /// note() then fills it and seal() ends the filling.
    void reset(size_t _base, size_t end, size_t live) {
        base = _base;
        sparse = end - _base > 2 * live;
        dense.clear();
        pairs.clear();
        if (sparse)
            pairs.reserve(live);
        else
            dense.assign(end - _base, Gone);
    }
    /// While filling: index (at least the base, not noted yet) lies at pos.
    void note(size_t index, Index pos) {
        if (sparse)
            pairs.emplace_back(static_cast<Index>(index), pos);
        else
            dense[index - base] = pos;
    }
    void seal() { std::sort(pairs.begin(), pairs.end()); }

    /// The position of index, or Gone when none is noted.
    Index get(size_t index) const {
        if (index < base)
            return Gone;
        if (!sparse)
            return dense[index - base];
        const auto at = _find(index);
        return at != pairs.end() && at->first == index ? at->second : Gone;
    }
    /// index, which is noted, now lies at pos (Gone: nowhere).
    void set(size_t index, Index pos) {
        if (!sparse)
            dense[index - base] = pos;
        else
            _find(index)->second = pos;
    }
    /// The next index given out, above every index noted, lies at pos.
    void append(size_t index, Index pos) {
        if (sparse)
            pairs.emplace_back(static_cast<Index>(index), pos);
        else
            dense.push_back(pos);
    }
    /// Forgets the indices from end on (an append that is taken back).
    void truncate(size_t end) {
        if (sparse)
            while (!pairs.empty() && pairs.back().first >= end)
                pairs.pop_back();
        else
            dense.resize(end - base);
    }
    /// Forgets everything; the base becomes _base.
    void release(size_t _base) {
        std::vector<Index>().swap(dense);
        std::vector<std::pair<Index, Index>>().swap(pairs);
        base = _base;
        sparse = false;
    }
    void swap(KdPlaces &other) noexcept {
        dense.swap(other.dense);
        pairs.swap(other.pairs);
        std::swap(base, other.base);
        std::swap(sparse, other.sparse);
    }

    /// Whether the table covers exactly the indices noted below end: dense, one entry per
    /// index from the base; sparse, indices ascending and below end.
    bool covers(size_t end) const {
        if (!sparse)
            return base <= end && dense.size() == end - base;
        for (size_t i = 0; i < pairs.size(); ++i)
            if (pairs[i].first >= end || (i > 0 && !(pairs[i - 1].first < pairs[i].first)))
                return false;
        return true;
    }
    /// The entries that are not Gone.
    size_t noted() const {
        size_t n = 0;
        for (Index pos : dense)
            n += pos != Gone;
        for (const auto &entry : pairs)
            n += entry.second != Gone;
        return n;
    }
    bool empty() const { return dense.empty() && pairs.empty(); }
    size_t getBase() const { return base; }
    bool isSparse() const { return sparse; }

private:
    std::vector<Index> dense;
    std::vector<std::pair<Index, Index>> pairs;
    size_t base = 0;
    bool sparse = false;

    auto _find(size_t index) const {
        return std::lower_bound(
            pairs.begin(), pairs.end(), index,
            [](const std::pair<Index, Index> &entry, size_t i) { return entry.first < i; });
    }
    auto _find(size_t index) {
        return std::lower_bound(
            pairs.begin(), pairs.end(), index,
            [](const std::pair<Index, Index> &entry, size_t i) { return entry.first < i; });
    }
};

}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DSA_DETAIL_KDPLACES_HPP
