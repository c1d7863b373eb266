// SPDX-License-Identifier: MIT
// velkpp/dsa/RollbackDisjointSet.hpp - definitions of velkpp/dsa/RollbackDisjointSet.h.
#ifndef VELKPP_DSA_ROLLBACKDISJOINTSET_HPP
#define VELKPP_DSA_ROLLBACKDISJOINTSET_HPP

#include "RollbackDisjointSet.h"

#include "../detail/Error.hpp"
#include "../detail/Invariant.hpp"
#include "detail/SetCheck.hpp"

#include <stdexcept>
#include <string>
#include <utility>

namespace velk {

// Union-find in which each merge changes at most one father link and one root count, then pushes a
// record of the roots involved, so undo can reverse it in constant time. Lookups climb to the root
// without rewriting any links, since a shortened path could not be restored from one record. The
// father links, counts, group total and history change together, and records must come off newest
// first.
inline size_t RollbackDisjointSet::_root(size_t a) const {
    while (father[a] != a)
        a = father[a];
    return a;
}

inline void RollbackDisjointSet::_verify() const {
    const size_t n = father.size();
    if (count.size() != n)
        detail::setInvariantFailed("RollbackDisjointSet", "one link and one count per element",
                                   father.data(), n, sets);
    size_t members = 0;
    // The callback also adds up the root counts, so members is complete only once verifyForest has
    // returned.
    detail::verifyForest("RollbackDisjointSet", father.data(), n, sets, [&](size_t r) {
        members += count[r];
        return count[r] >= 1 ? nullptr : "a root's count is one or more";
    });
    if (members != n)
        detail::setInvariantFailed("RollbackDisjointSet", "the roots' counts sum to the elements",
                                   father.data(), n, sets);
    for (const Record &r : history)
        if (r.child >= n || r.root >= n)
            detail::setInvariantFailed("RollbackDisjointSet",
                                       "every record's elements are below the element count",
                                       father.data(), n, sets);
}

inline RollbackDisjointSet::RollbackDisjointSet(size_t _n)
    : father(detail::checkedCount<size_t>("RollbackDisjointSet", _n)), count(_n, 1), sets(_n) {
    for (size_t i = 0; i < _n; ++i)
        father[i] = i;
    if (detail::checkInvariants)
        _verify();
}

inline size_t RollbackDisjointSet::size() const { return father.size(); }

inline size_t RollbackDisjointSet::root(size_t a) const {
    detail::checkElement("RollbackDisjointSet::root", a, size());
    return _root(a);
}

inline bool RollbackDisjointSet::connected(size_t a, size_t b) const {
    detail::checkElement("RollbackDisjointSet::connected", a, size());
    detail::checkElement("RollbackDisjointSet::connected", b, size());
    return _root(a) == _root(b);
}

inline size_t RollbackDisjointSet::merge(size_t a, size_t b) {
    detail::checkElement("RollbackDisjointSet::merge", a, size());
    detail::checkElement("RollbackDisjointSet::merge", b, size());
    // Doubling here (16, 32, 64 and so on) keeps the growth cost constant on average, and the room
    // it makes means neither push_back below has to reallocate.
    if (history.size() == history.capacity())  // the one step that may throw, before any change
        history.reserve(history.empty() ? 16 : 2 * history.size());
    a = _root(a);
    b = _root(b);
    // Equal child and root mark a call that joined nothing; it still raises the version by one,
    // and undo only drops it.
    if (a == b) {
        history.push_back({a, a});
        if (detail::checkInvariants)
            _verify();
        return a;
    }
    // With counts 3 for a and 2 for b, the swap makes the larger root b; equal counts skip it.
    if (count[a] > count[b])
        std::swap(a, b);  // b: the root that stays
    father[a] = b;
    // count[a] keeps its old value although a is no longer a root, because undo subtracts exactly
    // that amount.
    count[b] += count[a];
    --sets;
    history.push_back({a, b});
    if (detail::checkInvariants)
        _verify();
    return b;
}

inline size_t RollbackDisjointSet::getSetsCount() const { return sets; }

inline size_t RollbackDisjointSet::getSetSize(size_t a) const {
    detail::checkElement("RollbackDisjointSet::getSetSize", a, size());
    return count[_root(a)];
}

inline size_t RollbackDisjointSet::getVersion() const { return history.size(); }

inline void RollbackDisjointSet::undo() {
    if (history.empty())
        detail::fail<std::logic_error>("RollbackDisjointSet::undo", "no merge is recorded");
    const Record r = history.back();
    history.pop_back();
    // Later merges are already undone, so both counts are as this merge left them: 2 joined into 3
    // gave 5, and 5 - 2 restores 3.
    if (r.child != r.root) {
        father[r.child] = r.child;
        count[r.root] -= count[r.child];
        ++sets;
    }
    if (detail::checkInvariants)
        _verify();
}

inline void RollbackDisjointSet::rollback(size_t _version) {
    // Tested before the loop, so a bad version undoes nothing; the current version passes and
    // leaves the loop idle.
    if (_version > history.size())
        detail::fail<std::out_of_range>("RollbackDisjointSet::rollback",
                                        "version " + std::to_string(_version) +
                                            " is above the current " +
                                            std::to_string(history.size()));
    while (history.size() > _version)
        undo();
}

}  // namespace velk

#endif  // VELKPP_DSA_ROLLBACKDISJOINTSET_HPP
