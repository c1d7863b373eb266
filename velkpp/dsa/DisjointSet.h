// SPDX-License-Identifier: MIT
// velkpp/dsa/DisjointSet.h - declarations only: #include <velkpp/dsa/DisjointSet.hpp>.
#ifndef VELKPP_DSA_DISJOINTSET_H
#define VELKPP_DSA_DISJOINTSET_H

#include <cstddef>
#include <vector>

namespace velk {

/// Union-find over the elements 0 to n-1: union by depth, full path compression.
/// root() is const but rewrites parent links: one object, one thread.
/// \headerfile DisjointSet.h <velkpp/dsa/DisjointSet.hpp>
/// \par Example
/// \snippet ExamplesTest.cpp DisjointSet
class DisjointSet {
    friend class MemberDisjointSet;  // its lookups and joins go through _root and _merge

    size_t n;
    size_t sets;  // groups in the partition: n after reset, one fewer per joining merge
    mutable std::vector<size_t> father;  // father[i] == i: i is a root
    // Read for roots only: a bound on tree levels. A root of depth d heads at least
    // 2^(d-1) elements, so a depth never exceeds 64 and one byte holds it.
    std::vector<unsigned char> depth;

    inline size_t _root(size_t now) const;
    inline size_t _merge(size_t a, size_t b);
    inline void _check(const char *member, size_t a) const;
    /// With VELKPP_CHECK_INVARIANTS, checks the bounds: every link below n, as many roots
    /// as groups, every root's depth from 1 to 64, and reports the first broken. O(n).
    inline void _verify() const;

public:
    /// An empty structure: no elements.
    inline DisjointSet();
    /// _n singleton groups, 0 to _n-1.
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
    /// Whether a and b are in one group: root(a) == root(b), compressing both paths.
    /// Throws: std::out_of_range when a or b is not below size(), changing nothing.
    inline bool connected(size_t a, size_t b) const;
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
    /// Adds the element size() as a singleton group and returns it. Amortised O(1).
    /// Throws: std::length_error or std::bad_alloc, changing nothing.
    inline size_t add();
    /// Every group's members: groups in the order of their smallest element, members in
    /// ascending order. O(n) (amortised, with the lookups' path compression).
    /// Throws: std::bad_alloc.
    inline std::vector<std::vector<size_t>> getSets() const;
};

/// A DisjointSet that also knows each group's size and members: the same roots, results and
/// exceptions for every member the two share. Each group's members form a ring of links,
/// and two rings are spliced in O(1) when a merge joins their groups. These links and the
/// sizes cost merge two more arrays to touch, which DisjointSet keeps out of its layout to
/// keep its speed; choose this class when the sizes or the members are needed.
/// \headerfile DisjointSet.h <velkpp/dsa/DisjointSet.hpp>
/// \par Example
/// \snippet ExamplesTest.cpp MemberDisjointSet
class MemberDisjointSet {
    struct Link {
        size_t next;   // the members of a group form a ring through next
        size_t count;  // read for roots only: the number of members
    };
    DisjointSet sets;
    // One array, so that a join reads and writes one entry per root: BM_UnionFind.
    std::vector<Link> links;

    /// With VELKPP_CHECK_INVARIANTS, checks the bounds: one link entry per element, every
    /// ring link below n, and each root's count from 1 up, as long as its ring, with the
    /// counts summing to n; reports the first broken. O(n).
    inline void _verify() const;

public:
    /// \copydoc DisjointSet::DisjointSet()
    inline MemberDisjointSet();
    /// \copydoc DisjointSet::DisjointSet(size_t)
    inline explicit MemberDisjointSet(size_t _n);

    /// Root of a's group, as DisjointSet::root.
    /// Throws: std::out_of_range when a is not below size(), changing nothing.
    inline size_t root(size_t a) const;
    /// \copydoc DisjointSet::connected
    inline bool connected(size_t a, size_t b) const;
    /// \copydoc DisjointSet::size()
    inline size_t size() const;
    /// \copydoc DisjointSet::getSetsCount()
    inline size_t getSetsCount() const;
    /// Resizes to _n elements, each a singleton. Strong guarantee.
    /// Throws: std::length_error or std::bad_alloc.
    inline void reset(size_t _n);
    /// Joins the groups of a and b and returns the joined root, as DisjointSet::merge.
    /// Throws: std::out_of_range when a or b is not below size(), changing nothing.
    inline size_t merge(size_t a, size_t b);
    /// \copydoc DisjointSet::add()
    inline size_t add();
    /// The number of elements in a's group. Amortised nearly O(1).
    /// Throws: std::out_of_range when a is not below size().
    inline size_t getSetSize(size_t a) const;
    /// The members of a's group, a first, then in no promised order. O(size of the group).
    /// Throws: std::out_of_range when a is not below size(); std::bad_alloc.
    inline std::vector<size_t> getSetMembers(size_t a) const;
    /// Every group's members, as DisjointSet::getSets. O(n).
    /// Throws: std::bad_alloc.
    inline std::vector<std::vector<size_t>> getSets() const;
};

}  // namespace velk

#endif  // VELKPP_DSA_DISJOINTSET_H

// Included alone, this file brings in its definitions; the include guards end the cycle.
#include "DisjointSet.hpp"
