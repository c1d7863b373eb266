// SPDX-License-Identifier: MIT
// velkpp/dsa/RollbackDisjointSet.h - declarations only: #include
// <velkpp/dsa/RollbackDisjointSet.hpp>.
#ifndef VELKPP_DSA_ROLLBACKDISJOINTSET_H
#define VELKPP_DSA_ROLLBACKDISJOINTSET_H

#include <cstddef>
#include <vector>

namespace velk {

/// Union-find over the elements 0 to n-1 whose merges can be taken back, last first: union
/// by size without path compression, so that a merge changes one link and one size, and
/// every merge call is recorded (one that finds its elements joined already too). For
/// backtracking searches and offline dynamic connectivity. root() writes nothing.
/// \headerfile RollbackDisjointSet.h <velkpp/dsa/RollbackDisjointSet.hpp>
/// \par Example
/// \snippet ExamplesTest.cpp RollbackDisjointSet
class RollbackDisjointSet {
    struct Record {
        size_t child;  // the root that went under `root`; equal to it when nothing joined
        size_t root;
    };

    std::vector<size_t> father;  // father[i] == i: i is a root
    std::vector<size_t> count;   // read for roots only: the number of members
    size_t sets;
    std::vector<Record> history;  // one record per merge call, oldest first

    inline size_t _root(size_t a) const;
    /// With VELKPP_CHECK_INVARIANTS, checks the bounds: one link and one count per element,
    /// every link below n, as many roots as groups, each root's count from 1 up with the
    /// counts summing to n, and every record's elements below n; reports the first broken.
    /// O(n + records).
    inline void _verify() const;

public:
    /// _n singleton groups, 0 to _n-1, and no merge recorded.
    /// Throws: std::length_error or std::bad_alloc.
    inline explicit RollbackDisjointSet(size_t _n);

    /// The number of elements.
    inline size_t size() const;
    /// Root of a's group. O(log n): no tree is deeper than log2 n + 1 levels.
    /// Throws: std::out_of_range when a is not below size().
    inline size_t root(size_t a) const;
    /// Whether a and b are in one group: root(a) == root(b). O(log n).
    /// Throws: std::out_of_range when a or b is not below size().
    inline bool connected(size_t a, size_t b) const;
    /// Joins the groups of a and b, records the call, and returns the joined root: the
    /// root of the larger group stays; at equal sizes b's root stays. O(log n).
    /// Throws: std::out_of_range when a or b is not below size(); std::bad_alloc. Either
    /// way nothing changes and nothing is recorded.
    inline size_t merge(size_t a, size_t b);
    /// The number of disjoint groups. O(1).
    inline size_t getSetsCount() const;
    /// The number of elements in a's group. O(log n).
    /// Throws: std::out_of_range when a is not below size().
    inline size_t getSetSize(size_t a) const;
    /// The number of merge calls recorded: the version to give rollback() to come back here.
    inline size_t getVersion() const;
    /// Takes back the last recorded merge call. O(1).
    /// Throws: std::logic_error when none is recorded.
    inline void undo();
    /// Takes back merge calls, last first, until _version are left. O(calls taken back).
    /// Throws: std::out_of_range when _version is above getVersion(), changing nothing.
    inline void rollback(size_t _version);
};

}  // namespace velk

#endif  // VELKPP_DSA_ROLLBACKDISJOINTSET_H

// Included alone, this file brings in its definitions; the include guards end the cycle.
#include "RollbackDisjointSet.hpp"
