// SPDX-License-Identifier: MIT
// velkpp/dsa/ConcurrentDisjointSet.h - declarations only: #include
// <velkpp/dsa/ConcurrentDisjointSet.hpp>.
#ifndef VELKPP_DSA_CONCURRENTDISJOINTSET_H
#define VELKPP_DSA_CONCURRENTDISJOINTSET_H

#include "detail/SetLinks.hpp"

#include <cstddef>
#include <utility>
#include <vector>

namespace velk {

/// Union-find over the elements 0 to n-1 that many threads may merge into and query at once,
/// without locks: each link is an atomic word, replaced by compare-and-swap, and a lookup
/// halves the path it walks the same way. A merge links the root of greater id under the
/// other, so the root of every group is its smallest element, however the threads run: the
/// partition and every root are those of the same merges made one after another, in any
/// order. Without ranks a lookup costs O(log n) amortised, not the O(α(n)) of DisjointSet.
///
/// Memory order: links are read with acquire and swapped with release, so a thread that finds
/// a and b connected sees everything the thread whose merge joined them wrote before that
/// merge. size() never changes; getSetsCount() is exact once the merging threads have joined
/// (or otherwise happened before the call), and a count between merges while they run.
///
/// With VELKPP_NO_THREADS the links are plain words (no `\<atomic\>` is included) and the class is
/// single-threaded: one object, one thread, like DisjointSet; mergeAll runs on the caller's
/// thread. Not copyable or movable: other threads may hold references into it. With
/// VELKPP_CHECK_INVARIANTS, mergeAll ends by checking the whole set, so no other thread may
/// merge while it runs.
/// \headerfile ConcurrentDisjointSet.h <velkpp/dsa/ConcurrentDisjointSet.hpp>
/// \par Example
/// \snippet ExamplesTest.cpp ConcurrentDisjointSet
class ConcurrentDisjointSet {
    mutable detail::SetLinks father;  // father[i] <= i; father[i] == i: i is a root
    detail::SetCounter sets;

    inline size_t _root(size_t a) const noexcept;
    inline size_t _merge(size_t a, size_t b) noexcept;
    /// With VELKPP_CHECK_INVARIANTS, while no other thread uses the set: every link at or
    /// below its element, as many roots as groups; reports the first broken. O(n).
    inline void _verify() const;

public:
    /// _n singleton groups, 0 to _n-1.
    /// Throws: std::length_error when _n is beyond what the array can hold, or std::bad_alloc.
    inline explicit ConcurrentDisjointSet(size_t _n);
    ConcurrentDisjointSet(const ConcurrentDisjointSet &) = delete;
    ConcurrentDisjointSet &operator=(const ConcurrentDisjointSet &) = delete;

    /// The number of elements.
    inline size_t size() const noexcept;
    /// The number of disjoint groups: size() at first, one fewer for each merge that joins two
    /// groups. Exact once the merging threads have joined. O(1).
    inline size_t getSetsCount() const noexcept;
    /// The smallest element of a's group, as far as the merges this thread can see have gone.
    /// Halves the path it walks. Safe beside any other member on any thread.
    /// Throws: std::out_of_range when a is not below size().
    inline size_t root(size_t a) const;
    /// Whether a and b are in one group: true once a merge joining them happened before the
    /// call, false if no such merge had begun. Halves the paths it walks; safe beside any
    /// other member on any thread.
    /// Throws: std::out_of_range when a or b is not below size().
    inline bool connected(size_t a, size_t b) const;
    /// Joins the groups of a and b and returns the root it linked under: the smaller of the
    /// two roots, the smallest element of the joined group at that moment (a merge on another
    /// thread may join it to a group with a smaller element). Safe beside any other member on
    /// any thread.
    /// Throws: std::out_of_range when a or b is not below size(), changing nothing.
    inline size_t merge(size_t a, size_t b);
    /// merge(p.first, p.second) for every pair, spread over threads threads (0: as many as the
    /// hardware runs at once; 1: the caller's thread alone), the caller's among them; returns
    /// once every pair is merged. The partition is the same for any count of threads.
    /// Throws: std::out_of_range naming the position of the first pair that holds an element
    /// not below size(), before anything is merged; nothing else (a thread that cannot be
    /// started leaves its pairs to the others).
    inline void mergeAll(const std::vector<std::pair<size_t, size_t>> &pairs, unsigned threads);
};

}  // namespace velk

#endif  // VELKPP_DSA_CONCURRENTDISJOINTSET_H

// Included alone, this file brings in its definitions; the include guards end the cycle.
#include "ConcurrentDisjointSet.hpp"
