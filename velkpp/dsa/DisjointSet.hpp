// SPDX-License-Identifier: MIT
// velkpp/dsa/DisjointSet.hpp - definitions of velkpp/dsa/DisjointSet.h.
#ifndef VELKPP_DSA_DISJOINTSET_HPP
#define VELKPP_DSA_DISJOINTSET_HPP

#include "DisjointSet.h"

#include "../detail/error.hpp"
#include "../utility.hpp"

#include <stdexcept>
#include <utility>

namespace velk {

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
    while (f[now] != r) {
        const size_t next = f[now];
        f[now] = r;
        now = next;
    }
    return r;
}

inline size_t DisjointSet::_merge(size_t a, size_t b) {
    a = _root(a);
    b = _root(b);
    if (a == b)
        return a;
    --sets;
    unsigned char *const d = depth.data();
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
    if (a >= n)
        detail::fail<std::out_of_range>(member, stringPrintf("element %zu is not below %zu", a, n));
}

inline DisjointSet::DisjointSet() : n(0), sets(0) {}

inline DisjointSet::DisjointSet(size_t _n) : n(0), sets(0) { reset(_n); }

inline DisjointSet::DisjointSet(const DisjointSet &other) = default;

inline DisjointSet::DisjointSet(DisjointSet &&other) noexcept
    : n(other.n), sets(other.sets), father(std::move(other.father)), depth(std::move(other.depth)) {
    other.n = 0;
    other.sets = 0;
}

inline DisjointSet &DisjointSet::operator=(const DisjointSet &other) {
    DisjointSet copy(other);
    *this = std::move(copy);
    return *this;
}

inline DisjointSet &DisjointSet::operator=(DisjointSet &&other) noexcept {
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
    return _root(a);
}

inline size_t DisjointSet::size() const { return n; }

inline size_t DisjointSet::getSetsCount() const { return sets; }

inline void DisjointSet::reset(size_t _n) {
    // Resize before n changes: a failed allocation leaves the old partition usable.
    father.resize(_n, 0);
    depth.resize(_n, 0);
    n = _n;
    sets = _n;
    for (size_t i = 0; i < n; ++i) {
        father[i] = i;
        depth[i] = 1;
    }
}

inline size_t DisjointSet::merge(size_t a, size_t b) {
    _check("DisjointSet::merge", a);
    _check("DisjointSet::merge", b);
    return _merge(a, b);
}

}  // namespace velk

#endif  // VELKPP_DSA_DISJOINTSET_HPP
