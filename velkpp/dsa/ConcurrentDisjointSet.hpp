// SPDX-License-Identifier: MIT
// velkpp/dsa/ConcurrentDisjointSet.hpp - definitions of velkpp/dsa/ConcurrentDisjointSet.h.
#ifndef VELKPP_DSA_CONCURRENTDISJOINTSET_HPP
#define VELKPP_DSA_CONCURRENTDISJOINTSET_HPP

#include "ConcurrentDisjointSet.h"

#include "../detail/Error.hpp"
#include "../detail/Invariant.hpp"
#include "../detail/ParallelFor.hpp"
#include "detail/SetCheck.hpp"

#include <stdexcept>
#include <string>

namespace velk {

inline size_t ConcurrentDisjointSet::_root(size_t a) const noexcept {
    // Path halving: each step links a to its grandparent, then moves there. A lost swap only
    // means another thread shortened or linked the path first; links only ever move up the
    // tree (to a smaller element), so whatever a thread reads is still an ancestor.
    for (;;) {
        const size_t parent = father.load(a);
        if (parent == a)
            return a;
        const size_t grand = father.load(parent);
        if (grand == parent)
            return parent;
        father.swapIf(a, parent, grand);
        a = grand;
    }
}

inline size_t ConcurrentDisjointSet::_merge(size_t a, size_t b) noexcept {
    // Link the greater root under the smaller one. The swap fails when the greater one has
    // been linked meanwhile: then find both roots again.
    for (;;) {
        a = _root(a);
        b = _root(b);
        if (a == b)
            return a;
        if (a > b)
            std::swap(a, b);
        if (father.swapIf(b, b, a)) {
            sets.takeOne();
            return a;
        }
    }
}

inline void ConcurrentDisjointSet::_verify() const {
    const size_t n = father.size();
    size_t roots = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t f = father.load(i);
        if (f > i)
            detail::invariantFailed("ConcurrentDisjointSet",
                                    "every link is at or below its element",
                                    "elements " + std::to_string(n) + "; element " +
                                        std::to_string(i) + " links to " + std::to_string(f));
        roots += f == i;
    }
    if (roots != sets.get())
        detail::invariantFailed("ConcurrentDisjointSet", "the roots are as many as the groups",
                                "elements " + std::to_string(n) + ", groups " +
                                    std::to_string(sets.get()) + ", roots " +
                                    std::to_string(roots));
}

inline ConcurrentDisjointSet::ConcurrentDisjointSet(size_t _n)
    : father(detail::checkedCount<size_t>("ConcurrentDisjointSet", _n)), sets(_n) {
    if (detail::checkInvariants)
        _verify();
}

inline size_t ConcurrentDisjointSet::size() const noexcept { return father.size(); }

inline size_t ConcurrentDisjointSet::getSetsCount() const noexcept { return sets.get(); }

inline size_t ConcurrentDisjointSet::root(size_t a) const {
    detail::checkElement("ConcurrentDisjointSet::root", a, size());
    return _root(a);
}

inline bool ConcurrentDisjointSet::connected(size_t a, size_t b) const {
    detail::checkElement("ConcurrentDisjointSet::connected", a, size());
    detail::checkElement("ConcurrentDisjointSet::connected", b, size());
    // Two roots found one after the other may be stale: b's was read after a's, so if a's
    // is still a root now, it was one when b's root was read, and the two groups were apart
    // then. Otherwise a's group has been linked meanwhile: look again.
    for (;;) {
        a = _root(a);
        b = _root(b);
        if (a == b)
            return true;
        if (father.load(a) == a)
            return false;
    }
}

inline size_t ConcurrentDisjointSet::merge(size_t a, size_t b) {
    detail::checkElement("ConcurrentDisjointSet::merge", a, size());
    detail::checkElement("ConcurrentDisjointSet::merge", b, size());
    return _merge(a, b);
}

inline void ConcurrentDisjointSet::mergeAll(const std::vector<std::pair<size_t, size_t>> &pairs,
                                            unsigned threads) {
    const size_t n = size();
    for (size_t i = 0; i < pairs.size(); ++i)
        if (pairs[i].first >= n || pairs[i].second >= n)
            detail::fail<std::out_of_range>(
                "ConcurrentDisjointSet::mergeAll",
                "pair " + std::to_string(i) + " holds element " +
                    std::to_string(pairs[i].first >= n ? pairs[i].first : pairs[i].second) +
                    ", which is not below " + std::to_string(n));
    // Chunks of consecutive pairs: few enough hand-outs that the shared counter stays cold.
    detail::parallelFor(pairs.size(), 4096, threads,
                        [&](size_t i) { _merge(pairs[i].first, pairs[i].second); });
    if (detail::checkInvariants)
        _verify();
}

}  // namespace velk

#endif  // VELKPP_DSA_CONCURRENTDISJOINTSET_HPP
