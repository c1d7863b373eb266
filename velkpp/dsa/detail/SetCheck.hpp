// SPDX-License-Identifier: MIT
// velkpp/dsa/detail/SetCheck.hpp - the element and size checks at the door of the disjoint sets.
#ifndef VELKPP_DSA_DETAIL_SETCHECK_HPP
#define VELKPP_DSA_DETAIL_SETCHECK_HPP

#include "../../detail/Error.hpp"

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

}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DSA_DETAIL_SETCHECK_HPP
