// SPDX-License-Identifier: MIT
// velkpp/dsa/detail/HeapCompare.hpp - how the heaps hold their comparison.
#ifndef VELKPP_DSA_DETAIL_HEAPCOMPARE_HPP
#define VELKPP_DSA_DETAIL_HEAPCOMPARE_HPP

#include <type_traits>

namespace velk {

namespace detail {

/// Holds a heap's comparison: an empty, non-final one as a base, so that it takes no
/// space (as the standard containers do it); any other one as a member.
template <typename Compare, bool = std::is_empty<Compare>::value && !std::is_final<Compare>::value>
class HeapCompare : private Compare {
public:
    inline HeapCompare() : Compare() {}
    inline explicit HeapCompare(const Compare &_compare) : Compare(_compare) {}
    inline const Compare &compare() const noexcept { return *this; }
    inline Compare &compare() noexcept { return *this; }
};

template <typename Compare>
class HeapCompare<Compare, false> {
    Compare comp;

public:
    inline HeapCompare() : comp() {}  // value-initialised: a function pointer is null
    inline explicit HeapCompare(const Compare &_compare) : comp(_compare) {}
    inline const Compare &compare() const noexcept { return comp; }
    inline Compare &compare() noexcept { return comp; }
};

}  // namespace detail

}  // namespace velk

#endif  // VELKPP_DSA_DETAIL_HEAPCOMPARE_HPP
