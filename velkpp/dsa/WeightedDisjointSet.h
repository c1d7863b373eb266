// SPDX-License-Identifier: MIT
// velkpp/dsa/WeightedDisjointSet.h - declarations only: #include
// <velkpp/dsa/WeightedDisjointSet.hpp>.
#ifndef VELKPP_DSA_WEIGHTEDDISJOINTSET_H
#define VELKPP_DSA_WEIGHTEDDISJOINTSET_H

#include <cstddef>
#include <vector>

namespace velk {

/// Union-find over the elements 0 to n-1 where each element carries an unknown value and
/// each merge records a difference between two of them: the group of an element holds
/// every element whose value is known relative to it, and contradicting facts are caught.
/// Union by depth and full path compression: O(α(n)) amortised per call.
/// Weight needs copies, +, -, == and Weight{} as zero, and sums that do not depend on their
/// order (integers, modular types). With floating weights, a difference read after paths
/// were compressed may round differently from one read before.
/// connected() and diff() are const but rewrite links: one object, one thread.
/// \headerfile WeightedDisjointSet.h <velkpp/dsa/WeightedDisjointSet.hpp>
/// \par Example
/// \snippet ExamplesTest.cpp WeightedDisjointSet
template <typename Weight>
class WeightedDisjointSet {
    mutable std::vector<size_t> father;  // father[i] == i: i is a root
    mutable std::vector<Weight> offset;  // value(i) - value(father[i]); zero for a root
    std::vector<unsigned char> depth;    // read for roots only: a bound on tree levels
    size_t sets;

    // Root of a's group, compressing the path; *_toRoot gets value(a) - value(root).
    inline size_t _root(size_t _a, Weight *_toRoot) const;
    /// With VELKPP_CHECK_INVARIANTS, checks the bounds: one link, offset and depth per
    /// element, every link below n, as many roots as groups, every root's offset zero and
    /// depth from 1 to 64; reports the first broken. O(n).
    inline void _verify() const;

public:
    /// _n singleton groups, 0 to _n-1, nothing known between them.
    /// Throws: std::length_error or std::bad_alloc.
    inline explicit WeightedDisjointSet(size_t _n);

    /// The number of elements.
    inline size_t size() const;
    /// The number of disjoint groups. O(1).
    inline size_t getSetsCount() const;
    /// Records value(b) - value(a) == w. When a and b are in different groups, joins them
    /// and returns true; when they are joined already, returns whether the fact agrees with
    /// what is known, changing nothing when it does not. At equal depths b's root stays.
    /// Throws: std::out_of_range when a or b is not below size(), changing nothing.
    [[nodiscard]] inline bool merge(size_t a, size_t b, Weight w);
    /// Whether value(b) - value(a) is known.
    /// Throws: std::out_of_range when a or b is not below size().
    inline bool connected(size_t a, size_t b) const;
    /// value(b) - value(a).
    /// Throws: std::out_of_range when a or b is not below size(); std::logic_error when
    /// they are not joined.
    inline Weight diff(size_t a, size_t b) const;
};

}  // namespace velk

#endif  // VELKPP_DSA_WEIGHTEDDISJOINTSET_H

// Included alone, this file brings in its definitions; the include guards end the cycle.
#include "WeightedDisjointSet.hpp"
