// SPDX-License-Identifier: MIT
// velkpp/dsa/detail/HeapErase.hpp - the removal by predicate the array heaps share.
#ifndef VELKPP_DSA_DETAIL_HEAPERASE_HPP
#define VELKPP_DSA_DETAIL_HEAPERASE_HPP

#include "HeapArray.hpp"

#include <cstddef>
#include <utility>
#include <vector>

namespace velk {
namespace detail {

/// Calls _doomed(item) once for every item of _items, all before anything changes, so that
/// a _doomed that throws leaves them as they were; then calls _gone(item) for each doomed
/// one, moves the others to the front in their order and drops the rest. Returns how many
/// went. The heap's order is the caller's to restore.
template <typename T, typename Doomed, typename Gone>
inline size_t heapEraseIf(HeapArray<T> &_items, Doomed _doomed, Gone _gone) {
    std::vector<bool> doomed(_items.size());
    for (size_t i = 0; i < _items.size(); ++i)
        doomed[i] = static_cast<bool>(_doomed(static_cast<const T &>(_items[i])));
    size_t kept = 0;
    for (size_t i = 0; i < _items.size(); ++i) {
        if (doomed[i])
            _gone(_items[i]);
        else if (kept++ != i)
            _items[kept - 1] = std::move(_items[i]);
    }
    const size_t erased = _items.size() - kept;
    while (_items.size() > kept)
        _items.popBack();
    return erased;
}

}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DSA_DETAIL_HEAPERASE_HPP
