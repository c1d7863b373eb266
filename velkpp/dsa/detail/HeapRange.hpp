// SPDX-License-Identifier: MIT
// velkpp/dsa/detail/HeapRange.hpp - what the heaps' range constructors share.
#ifndef VELKPP_DSA_DETAIL_HEAPRANGE_HPP
#define VELKPP_DSA_DETAIL_HEAPRANGE_HPP

#include <iterator>
#include <type_traits>

namespace velk {
namespace detail {

/// void for an input iterator type, and no type otherwise: the range constructors take
/// part in overload resolution only for iterators, so that (count, value)-like calls and
/// comparisons never reach them.
template <typename It>
using IfHeapIterator = typename std::enable_if<std::is_base_of<
    std::input_iterator_tag, typename std::iterator_traits<It>::iterator_category>::value>::type;

/// Whether It is a forward iterator: its range can be counted before it is read.
template <typename It>
constexpr bool isForwardIterator() {
    return std::is_base_of<std::forward_iterator_tag,
                           typename std::iterator_traits<It>::iterator_category>::value;
}

}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DSA_DETAIL_HEAPRANGE_HPP
