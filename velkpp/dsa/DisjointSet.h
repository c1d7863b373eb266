// SPDX-License-Identifier: MIT
// velkpp/dsa/DisjointSet.h - declarations; include DisjointSet.hpp.
#ifndef VELKPP_DSA_DISJOINTSET_H
#define VELKPP_DSA_DISJOINTSET_H

#include <cstddef>
#include <vector>

namespace velk {

/// Union-find over the elements 0 .. n-1: union by depth, full path compression.
/// root() is const but rewrites parent links: one object, one thread.
class DisjointSet {
    size_t n;
    size_t sets;  // groups in the partition: n after reset, one fewer per joining merge
    mutable std::vector<size_t> father;  // father[i] == i: i is a root
    // Read for roots only: a bound on tree levels. A root of depth d heads at least
    // 2^(d-1) elements, so a depth never exceeds 64 and one byte holds it.
    std::vector<unsigned char> depth;

    inline size_t _root(size_t now) const;
    inline size_t _merge(size_t a, size_t b);
    inline void _check(const char *member, size_t a) const;

public:
    /// An empty structure: no elements.
    inline DisjointSet();
    /// _n singleton groups, 0 .. _n-1.
    /// Throws: std::length_error or std::bad_alloc, as reset() does.
    inline explicit DisjointSet(size_t _n);
    /// An independent copy: the same partition, the same future results.
    inline DisjointSet(const DisjointSet &other);
    /// Takes over other's partition without copying; other is left with size 0.
    inline DisjointSet(DisjointSet &&other) noexcept;
    /// Replaces the partition by a copy of other's. Strong guarantee.
    inline DisjointSet &operator=(const DisjointSet &other);
    /// Takes over other's partition without copying; other is left with size 0.
    inline DisjointSet &operator=(DisjointSet &&other) noexcept;

    /// Root of a's group; compresses the path it walks.
    /// Throws: std::out_of_range when a is not below size(), changing nothing.
    inline size_t root(size_t a) const;
    /// The number of elements.
    inline size_t size() const;
    /// The number of disjoint groups: size() after reset, one fewer for each merge
    /// that joins two groups. O(1).
    inline size_t getSetsCount() const;
    /// Resizes to _n elements and makes each one a singleton, whatever came before.
    /// Throws: std::length_error when _n is beyond what the arrays can hold, or
    /// std::bad_alloc; the old partition then stays.
    inline void reset(size_t _n);
    /// Joins the groups of a and b and returns the joined group's root: the root of
    /// greater depth stays; at equal depths b's root stays and grows one level.
    /// Throws: std::out_of_range when a or b is not below size(), changing nothing.
    inline size_t merge(size_t a, size_t b);
};

}  // namespace velk

#endif  // VELKPP_DSA_DISJOINTSET_H
