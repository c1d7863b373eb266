// SPDX-License-Identifier: MIT
// velkpp/dsa/detail/HeapStamp.hpp - what the stable heaps add to each element.
#ifndef VELKPP_DSA_DETAIL_HEAPSTAMP_HPP
#define VELKPP_DSA_DETAIL_HEAPSTAMP_HPP

#include "HeapCompare.hpp"

#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>

namespace velk {
namespace detail {

/// An element beside its push stamp: the lower stamp was pushed earlier. The stamp is
/// mutable so that a merge can shift every stamp of the donor by one amount, which keeps
/// the donor's order.
template <typename Element>
struct HeapStamped {
    Element value;
    mutable std::uint64_t stamp;

    template <typename... Args>
    inline explicit HeapStamped(std::uint64_t _stamp, Args &&...args)
        : value(std::forward<Args>(args)...), stamp(_stamp) {}
};

/// Compare on the elements, and between equal ones the earlier stamp as the greater, so
/// that no two stamped elements tie.
template <typename Compare>
class HeapStampCompare : private HeapCompare<Compare> {
public:
    inline HeapStampCompare() : HeapCompare<Compare>() {}
    inline explicit HeapStampCompare(const Compare &_compare) : HeapCompare<Compare>(_compare) {}

    template <typename Element>
    inline bool operator()(const HeapStamped<Element> &a,
                           const HeapStamped<Element> &b) const noexcept {
        const Compare &order = this->compare();
        if (order(a.value, b.value))
            return true;
        if (order(b.value, a.value))
            return false;
        return a.stamp > b.stamp;
    }
};

/// Reads a range as stamped elements, stamps 0, 1, … in range order: the range
/// constructors of the stable heaps pass it to the default heaps'.
template <typename It, typename Element>
class HeapStampIterator {
    It it;
    std::uint64_t count;

public:
    using iterator_category = typename std::conditional<
        std::is_base_of<std::forward_iterator_tag,
                        typename std::iterator_traits<It>::iterator_category>::value,
        std::forward_iterator_tag, std::input_iterator_tag>::type;
    using value_type = HeapStamped<Element>;
    using difference_type = typename std::iterator_traits<It>::difference_type;
    using pointer = void;
    using reference = HeapStamped<Element>;

    inline HeapStampIterator() : it(), count(0) {}
    inline HeapStampIterator(It _it, std::uint64_t _count) : it(std::move(_it)), count(_count) {}
    inline reference operator*() const { return HeapStamped<Element>(count, *it); }
    inline HeapStampIterator &operator++() {
        ++it;
        ++count;
        return *this;
    }
    inline HeapStampIterator operator++(int) {
        HeapStampIterator old(*this);
        ++*this;
        return old;
    }
    friend inline bool operator==(const HeapStampIterator &a, const HeapStampIterator &b) {
        return a.it == b.it;
    }
    friend inline bool operator!=(const HeapStampIterator &a, const HeapStampIterator &b) {
        return a.it != b.it;
    }
};

}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DSA_DETAIL_HEAPSTAMP_HPP
