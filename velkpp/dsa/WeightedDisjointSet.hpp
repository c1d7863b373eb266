// SPDX-License-Identifier: MIT
// velkpp/dsa/WeightedDisjointSet.hpp - definitions of velkpp/dsa/WeightedDisjointSet.h.
#ifndef VELKPP_DSA_WEIGHTEDDISJOINTSET_HPP
#define VELKPP_DSA_WEIGHTEDDISJOINTSET_HPP

#include "WeightedDisjointSet.h"

#include "../detail/Error.hpp"
#include "../detail/Invariant.hpp"
#include "detail/SetCheck.hpp"

#include <stdexcept>
#include <string>
#include <utility>

namespace velk {

// Keeps disjoint sets whose elements carry values known only relative to one another. Each
// element's offset is its value minus its father's, so the offsets summed up to the root give its
// value relative to that root. merge, connected and diff check their indices, then get both roots
// and sums from _root; two sums compare only when the roots match. _root also shortens the paths
// it walks, so even the const queries rewrite father and offset, and concurrent queries need
// outside locking.
template <typename Weight>
inline size_t WeightedDisjointSet<Weight>::_root(size_t _a, Weight *_toRoot) const {
    // Two passes, as in DisjointSet: sum the offsets up to the root, then point every
    // element of the path at the root with its own sum, which is what is left of the total
    // once the offsets below it are taken off.
    size_t r = _a;
    Weight total{};
    while (father[r] != r) {
        total = total + offset[r];
        r = father[r];
    }
    *_toRoot = total;
    // With a under b under r and offsets 3 and 4, total starts at 7: a gets 7 and the link to r,
    // then 7 - 3 = 4 is left for b. The loop stops there, since b already hangs from r with offset
    // 4.
    for (size_t now = _a; father[now] != r && now != r;) {
        const size_t next = father[now];
        const Weight below = offset[now];
        offset[now] = total;
        father[now] = r;
        total = total - below;
        now = next;
    }
    return r;
}

template <typename Weight>
inline void WeightedDisjointSet<Weight>::_verify() const {
    const size_t n = father.size();
    // Comes first because the check below indexes offset and depth by root.
    if (offset.size() != n || depth.size() != n)
        detail::setInvariantFailed("WeightedDisjointSet", "one link, offset and depth per element",
                                   father.data(), n, sets);
    detail::verifyForest("WeightedDisjointSet", father.data(), n, sets, [&](size_t r) {
        if (depth[r] < 1 || depth[r] > 64)
            return "a root's depth is from 1 to 64";
        return offset[r] == Weight{} ? nullptr : "a root's offset is zero";
    });
}

template <typename Weight>
inline WeightedDisjointSet<Weight>::WeightedDisjointSet(size_t _n)
    : father(detail::checkedCount<size_t>("WeightedDisjointSet", _n)), offset(_n), depth(_n, 1),
      sets(_n) {
    for (size_t i = 0; i < _n; ++i)
        father[i] = i;
    if (detail::checkInvariants)
        _verify();
}

template <typename Weight>
inline size_t WeightedDisjointSet<Weight>::size() const {
    return father.size();
}

template <typename Weight>
inline size_t WeightedDisjointSet<Weight>::getSetsCount() const {
    return sets;
}

// Records value(b) - value(a) = w. Within one set nothing is joined, and the result tells whether
// w agrees with what is known: after merge(0, 1, 5) and merge(1, 2, 3), merge(0, 2, 8) is true and
// merge(0, 2, 9) false.
template <typename Weight>
inline bool WeightedDisjointSet<Weight>::merge(size_t a, size_t b, Weight w) {
    detail::checkElement("WeightedDisjointSet::merge", a, size());
    detail::checkElement("WeightedDisjointSet::merge", b, size());
    Weight pa{}, pb{};
    size_t ra = _root(a, &pa), rb = _root(b, &pb);
    if (ra == rb) {
        if (detail::checkInvariants)
            _verify();
        // The comparison is exact, so rounding in a floating-point Weight can make a consistent w
        // return false.
        return pb - pa == w;
    }
    // value(rb) - value(ra) = (value(b) - pb) - (value(a) - pa) = w + pa - pb.
    Weight up = w + pa - pb;  // the offset of rb under ra
    if (depth[ra] > depth[rb]) {
        father[rb] = ra;
        offset[rb] = std::move(up);
    } else {
        father[ra] = rb;
        // The link runs the other way here, so the offset changes sign.
        offset[ra] = Weight{} - up;
        // Only a tie deepens the tree. Path shortening never lowers depth, which is therefore an
        // upper bound.
        if (depth[ra] == depth[rb])
            ++depth[rb];
    }
    --sets;
    if (detail::checkInvariants)
        _verify();
    return true;
}

template <typename Weight>
inline bool WeightedDisjointSet<Weight>::connected(size_t a, size_t b) const {
    detail::checkElement("WeightedDisjointSet::connected", a, size());
    detail::checkElement("WeightedDisjointSet::connected", b, size());
    Weight pa{}, pb{};
    const bool joined = _root(a, &pa) == _root(b, &pb);
    if (detail::checkInvariants)
        _verify();
    return joined;
}

template <typename Weight>
inline Weight WeightedDisjointSet<Weight>::diff(size_t a, size_t b) const {
    detail::checkElement("WeightedDisjointSet::diff", a, size());
    detail::checkElement("WeightedDisjointSet::diff", b, size());
    Weight pa{}, pb{};
    const bool joined = _root(a, &pa) == _root(b, &pb);
    if (detail::checkInvariants)
        _verify();
    if (!joined)
        detail::fail<std::logic_error>("WeightedDisjointSet::diff",
                                       "elements " + std::to_string(a) + " and " +
                                           std::to_string(b) + " are not joined");
    // The shared root's value cancels out, leaving value(b) - value(a).
    return pb - pa;
}

}  // namespace velk

#endif  // VELKPP_DSA_WEIGHTEDDISJOINTSET_HPP
