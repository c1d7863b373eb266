// SPDX-License-Identifier: MIT
// velkpp/dsa/DisjointSet.hpp - definitions of velkpp/dsa/DisjointSet.h.
#ifndef VELKPP_DSA_DISJOINTSET_HPP
#define VELKPP_DSA_DISJOINTSET_HPP

#include "DisjointSet.h"

#include "detail/SetCheck.hpp"

#include <stdexcept>
#include <string>
#include <utility>

namespace velk {

// Finds and joins groups in a forest of parent links, and keeps a ring of members per group for
// the larger class. The unchecked _root and _merge do the work for both classes; the public
// members that take an element check its range first, so a throw comes before any link is
// compressed. MemberDisjointSet calls them directly and must change its ring entries together with
// the inner set, in merge, add and reset. When detail::checkInvariants is set, a whole-structure
// check follows the work, once links and counters agree again.
inline size_t DisjointSet::_root(size_t now) const {
    // Two passes instead of recursion: find the root, then point every element of
    // the path straight at it (the same links a recursive compression leaves).
    size_t *const f = father.data();
    size_t r = f[now];
    if (f[r] == r)
        return r;  // a root or a child of one: nothing to compress
    do
        r = f[r];
    while (f[r] != r);
    // Stops at the element already linked to r. With links 0 to 1 to 2 to 3, a lookup of 0 finds r
    // = 3, relinks 0 and then 1 to 3, and ends at 2.
    while (f[now] != r) {
        const size_t next = f[now];
        // next was saved first, since this write destroys the only way up the old path.
        f[now] = r;
        now = next;
    }
    return r;
}

// Works on roots, so any two members may be passed, but both must be below n. The group count
// falls only when the roots differ.
inline size_t DisjointSet::_merge(size_t a, size_t b) {
    a = _root(a);
    b = _root(b);
    if (a == b)
        return a;
    --sets;
    unsigned char *const d = depth.data();
    // Hanging the shallower tree under the deeper adds no level: depths 3 and 1 leave 3. Only a
    // tie does, so 2 and 2 make b's root 3. Compression never lowers a depth, which is why it is a
    // bound and not an exact height.
    if (d[a] > d[b]) {
        father[b] = a;
        return a;
    }
    father[a] = b;
    if (d[a] == d[b])
        ++d[b];
    return b;
}

inline void DisjointSet::_check(const char *member, size_t a) const {
    detail::checkElement(member, a, n);
}

inline void DisjointSet::_verify() const {
    // Lengths come first because the forest check indexes both arrays up to n - 1. The count
    // passed here is the lesser of the two, so it never exceeds the links father holds.
    if (father.size() != n || depth.size() != n)
        detail::setInvariantFailed("DisjointSet", "one link and one depth per element",
                                   father.data(), father.size() < n ? father.size() : n, sets);
    detail::verifyForest("DisjointSet", father.data(), n, sets, [&](size_t r) {
        return depth[r] >= 1 && depth[r] <= 64 ? nullptr : "a root's depth is from 1 to 64";
    });
}

inline DisjointSet::DisjointSet() : n(0), sets(0) {}

// Starts from the empty state because reset reads n when it has to undo a failed allocation.
inline DisjointSet::DisjointSet(size_t _n) : n(0), sets(0) { reset(_n); }

inline DisjointSet::DisjointSet(const DisjointSet &other) = default;

// Move construction leaves the source vectors empty, so only its two counters need clearing to
// match.
inline DisjointSet::DisjointSet(DisjointSet &&other) noexcept
    : n(other.n), sets(other.sets), father(std::move(other.father)), depth(std::move(other.depth)) {
    other.n = 0;
    other.sets = 0;
}

inline DisjointSet &DisjointSet::operator=(const DisjointSet &other) {
    // The copy is the only step that can throw, and it ends before this object is touched.
    // Self-assignment just copies and moves back.
    DisjointSet copy(other);
    *this = std::move(copy);
    return *this;
}

inline DisjointSet &DisjointSet::operator=(DisjointSet &&other) noexcept {
    // Without this return, a self-move would reach the clearing below and lose the partition.
    if (&other == this)
        return *this;
    n = other.n;
    sets = other.sets;
    father = std::move(other.father);
    depth = std::move(other.depth);
    // A moved-from vector is only known to be valid: make the source empty for sure.
    other.father.clear();
    other.depth.clear();
    other.n = 0;
    other.sets = 0;
    return *this;
}

inline size_t DisjointSet::root(size_t a) const {
    _check("DisjointSet::root", a);
    const size_t r = _root(a);
    if (detail::checkInvariants)
        _verify();
    return r;
}

inline bool DisjointSet::connected(size_t a, size_t b) const {
    _check("DisjointSet::connected", a);
    _check("DisjointSet::connected", b);
    const bool joined = _root(a) == _root(b);
    if (detail::checkInvariants)
        _verify();
    return joined;
}

inline size_t DisjointSet::size() const { return n; }

inline size_t DisjointSet::getSetsCount() const { return sets; }

inline void DisjointSet::reset(size_t _n) {
    // Resize before n changes: a failed allocation leaves the old partition usable, and
    // father back at n entries, where add() appends.
    father.resize(detail::checkedCount<size_t>("DisjointSet::reset", _n), 0);
    try {
        depth.resize(_n, 0);
    } catch (...) {
        // Only growing can allocate, so here father is longer than n; cutting it back cannot
        // throw, and the old links were not touched.
        father.resize(n);
        throw;
    }
    n = _n;
    sets = _n;
    // resize keeps the entries that were already there, so each one is overwritten, not just the
    // new ones.
    for (size_t i = 0; i < n; ++i) {
        father[i] = i;
        depth[i] = 1;
    }
    if (detail::checkInvariants)
        _verify();
}

inline size_t DisjointSet::merge(size_t a, size_t b) {
    _check("DisjointSet::merge", a);
    _check("DisjointSet::merge", b);
    const size_t r = _merge(a, b);
    if (detail::checkInvariants)
        _verify();
    return r;
}

inline size_t DisjointSet::add() {
    // The new element's index is the old n, so this entry links to itself and is a root.
    father.push_back(n);
    try {
        depth.push_back(1);
    } catch (...) {
        father.pop_back();
        throw;
    }
    // The counters move only after both arrays have grown, so a throw above leaves them right.
    ++sets;
    ++n;
    if (detail::checkInvariants)
        _verify();
    return n - 1;
}

inline std::vector<std::vector<size_t>> DisjointSet::getSets() const {
    std::vector<std::vector<size_t>> groups;
    groups.reserve(sets);
    // n serves as the mark for a root not met yet, since a group's index is always below n.
    std::vector<size_t> slot(n, n);  // slot[r]: the index in groups of root r's group
    for (size_t i = 0; i < n; ++i) {
        // Scanning upwards gives both orders at once. With four elements and 1 joined to 3 under
        // root 3, element 1 opens group 1 through slot[3], and element 3 later joins it there.
        size_t &s = slot[_root(i)];
        if (s == n) {
            s = groups.size();
            groups.emplace_back();
        }
        groups[s].push_back(i);
    }
    if (detail::checkInvariants)
        _verify();
    return groups;
}

inline void MemberDisjointSet::_verify() const {
    // Must pass first: the loop below reads father for each element.
    sets._verify();
    const size_t n = size();
    if (links.size() != n)
        detail::invariantFailed("MemberDisjointSet", "one link entry per element",
                                "elements " + std::to_string(n) + ", link entries " +
                                    std::to_string(links.size()));
    size_t members = 0;
    for (size_t i = 0; i < n; ++i) {
        const char *broken = nullptr;
        if (links[i].next >= n) {
            broken = "every ring link is below the element count";
        } else if (sets.father[i] == i) {
            // The ring from a root is as long as its count says; a longer walk stops there.
            const size_t count = links[i].count;
            size_t length = 1;
            // j is tested against n because later entries have not been checked yet. The count
            // limit ends a walk that never returns to i: with count 2 on a ring of five, it stops
            // at length 3.
            for (size_t j = links[i].next; j != i && j < n && length <= count; j = links[j].next)
                ++length;
            members += count;
            if (count == 0 || length != count)
                broken = "a root's count is its ring's length, one or more";
        }
        if (broken != nullptr)
            detail::invariantFailed(
                "MemberDisjointSet", broken,
                "elements " + std::to_string(n) + "; at element " + std::to_string(i) + ": next " +
                    std::to_string(links[i].next) + ", count " + std::to_string(links[i].count));
    }
    // Catches members outside their root's ring. If 1 hangs under 0 but each rings only itself,
    // root 0 with count 1 looks right, yet the sum is one short.
    if (members != n)
        detail::invariantFailed("MemberDisjointSet", "the roots' counts sum to the elements",
                                "elements " + std::to_string(n) + ", counted " +
                                    std::to_string(members));
}

inline MemberDisjointSet::MemberDisjointSet() = default;

inline MemberDisjointSet::MemberDisjointSet(size_t _n) { reset(_n); }

inline size_t MemberDisjointSet::root(size_t a) const {
    detail::checkElement("MemberDisjointSet::root", a, size());
    // Calls _root, not root, as the range is already checked and this class's _verify covers the
    // inner set too.
    const size_t r = sets._root(a);
    if (detail::checkInvariants)
        _verify();
    return r;
}

inline bool MemberDisjointSet::connected(size_t a, size_t b) const {
    detail::checkElement("MemberDisjointSet::connected", a, size());
    detail::checkElement("MemberDisjointSet::connected", b, size());
    const bool joined = sets._root(a) == sets._root(b);
    if (detail::checkInvariants)
        _verify();
    return joined;
}

inline size_t MemberDisjointSet::size() const { return sets.size(); }

inline size_t MemberDisjointSet::getSetsCount() const { return sets.getSetsCount(); }

inline void MemberDisjointSet::reset(size_t _n) {
    // Built aside and moved in, so that a failed allocation leaves the old partition.
    DisjointSet fresh(detail::checkedCount<Link>("MemberDisjointSet::reset", _n));
    // The last allocation; the two moves further down cannot throw, so the set and its rings are
    // replaced together.
    std::vector<Link> rings(_n);
    for (size_t i = 0; i < _n; ++i)
        rings[i] = {i, 1};
    sets = std::move(fresh);
    links = std::move(rings);
    if (detail::checkInvariants)
        _verify();
}

inline size_t MemberDisjointSet::merge(size_t a, size_t b) {
    detail::checkElement("MemberDisjointSet::merge", a, size());
    detail::checkElement("MemberDisjointSet::merge", b, size());
    // One lookup per element, as DisjointSet::merge makes: the same roots and links.
    const size_t ra = sets._root(a), rb = sets._root(b);
    // Going on with a single root would add its count to itself, turning 3 into 6.
    if (ra == rb) {
        if (detail::checkInvariants)
            _verify();
        return ra;
    }
    const size_t r = sets._merge(ra, rb);  // roots already: its lookups end at once
    // The losing root keeps its old count, which is harmless because counts are read through roots
    // only.
    links[r].count = links[ra].count + links[rb].count;
    // Rings 0, 1 and 2, 3 with roots 0 and 2 become 0, 3, 2, 1. Swapping within one ring would
    // split it instead, so the two must be distinct groups.
    std::swap(links[ra].next, links[rb].next);  // splices the two rings into one
    if (detail::checkInvariants)
        _verify();
    return r;
}

inline size_t MemberDisjointSet::add() {
    const size_t a = size();
    links.push_back({a, 1});
    try {
        sets.add();
    } catch (...) {
        // Keeps one ring entry per element when the inner set could not grow.
        links.pop_back();
        throw;
    }
    if (detail::checkInvariants)
        _verify();
    return a;
}

inline size_t MemberDisjointSet::getSetSize(size_t a) const {
    detail::checkElement("MemberDisjointSet::getSetSize", a, size());
    const size_t count = links[sets._root(a)].count;
    if (detail::checkInvariants)
        _verify();
    return count;
}

inline std::vector<size_t> MemberDisjointSet::getSetMembers(size_t a) const {
    detail::checkElement("MemberDisjointSet::getSetMembers", a, size());
    std::vector<size_t> members;
    // The root's count is the ring's length, so the pushes below need no further allocation.
    members.reserve(links[sets._root(a)].count);
    size_t i = a;
    // The test comes after the push, so a singleton, whose next is itself, still yields one
    // member.
    do {
        members.push_back(i);
        i = links[i].next;
    } while (i != a);
    if (detail::checkInvariants)
        _verify();
    return members;
}

inline std::vector<std::vector<size_t>> MemberDisjointSet::getSets() const {
    // The rings are not used: splicing leaves them unsorted, while the inner set's scan yields
    // ascending members.
    return sets.getSets();
}

}  // namespace velk

#endif  // VELKPP_DSA_DISJOINTSET_HPP
