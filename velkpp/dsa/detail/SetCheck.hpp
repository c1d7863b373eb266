// SPDX-License-Identifier: MIT
// velkpp/dsa/detail/SetCheck.hpp - the element and size checks at the door of the disjoint sets,
// and the bounds their opt-in invariant checks share.
#ifndef VELKPP_DSA_DETAIL_SETCHECK_HPP
#define VELKPP_DSA_DETAIL_SETCHECK_HPP

#include "../../detail/Error.hpp"
#include "../../detail/Invariant.hpp"

#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>

namespace velk {
namespace detail {

/// Throws std::out_of_range, "velk::<where>: element a is not below n".
[[noreturn]] VELKPP_DETAIL_COLD inline void failElement(const char *where, size_t a, size_t n) {
    fail<std::out_of_range>(where,
                            "element " + std::to_string(a) + " is not below " + std::to_string(n));
}

/// The check at the door: one compare, and the message built out of line when it fails.
inline void checkElement(const char *where, size_t a, size_t n) {
    if (a >= n)
        failElement(where, a, n);
}

/// _n, when an array of _n Entry values can be asked for; std::length_error, "velk::<where>:
/// N elements are more than an array can hold", before any allocation otherwise.
template <typename Entry>
inline size_t checkedCount(const char *where, size_t _n) {
    const size_t most =
        static_cast<size_t>((std::numeric_limits<std::ptrdiff_t>::max)()) / sizeof(Entry);
    if (_n > most)
        fail<std::length_error>(where,
                                std::to_string(_n) + " elements are more than an array can hold");
    return _n;
}

/// Reports a broken invariant of a disjoint set through invariantFailed, with a dump of its
/// element count, its group count and its first links.
[[noreturn]] VELKPP_DETAIL_COLD inline void setInvariantFailed(const char *structure,
                                                               const char *invariant,
                                                               const size_t *father, size_t n,
                                                               size_t sets) {
    std::string dump =
        "elements " + std::to_string(n) + ", groups " + std::to_string(sets) + "; links:";
    for (size_t i = 0; i < n && i < 16; ++i)
        dump += " " + std::to_string(father[i]);
    if (n > 16)
        dump += " ...";
    invariantFailed(structure, invariant, dump);
}

/// The bounds every disjoint set keeps over its n links: each link is below n, the roots
/// (the elements linked to themselves) are as many as the groups, and rootCheck(r), for
/// each root r, returns null or the invariant r breaks. Reports the first one broken. O(n).
template <typename RootCheck>
inline void verifyForest(const char *structure, const size_t *father, size_t n, size_t sets,
                         RootCheck rootCheck) {
    size_t roots = 0;
    for (size_t i = 0; i < n; ++i) {
        if (father[i] >= n)
            setInvariantFailed(structure, "every link is below the element count", father, n, sets);
        if (father[i] != i)
            continue;
        ++roots;
        if (const char *broken = rootCheck(i))
            setInvariantFailed(structure, broken, father, n, sets);
    }
    if (roots != sets)
        setInvariantFailed(structure, "the roots are as many as the groups", father, n, sets);
}

}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DSA_DETAIL_SETCHECK_HPP
