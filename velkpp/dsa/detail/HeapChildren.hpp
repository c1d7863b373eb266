// SPDX-License-Identifier: MIT
// velkpp/dsa/detail/HeapChildren.hpp - the pick among a 4-ary heap's children, shared by
// the array heaps.
#ifndef VELKPP_DSA_DETAIL_HEAPCHILDREN_HPP
#define VELKPP_DSA_DETAIL_HEAPCHILDREN_HPP

#include <cstddef>

namespace velk {
namespace detail {

/// The place of the greatest of the children _first .. _first+3 of a 4-ary heap in
/// _items, those below _count, by _less(a, b) on two items. Requires _first < _count.
template <typename T, typename Less>
inline size_t heapBestChild(const T *_items, size_t _first, size_t _count,
                            const Less &_less) noexcept {
    if (_first + 4 <= _count) {
        // Two pairs, then their winners, each pick computed from the comparison's result:
        // between children the result is close to a coin flip, and a mispredicted branch
        // costs more than the arithmetic (BM_DijkstraGrid, BM_UpdateMix, BM_Dijkstra).
        // Plainly: best = the first child; for each other, if best < it, best = it.
        const size_t a = _first + size_t(_less(_items[_first], _items[_first + 1]));
        const size_t b = _first + 2 + size_t(_less(_items[_first + 2], _items[_first + 3]));
        return a + (b - a) * size_t(_less(_items[a], _items[b]));
    }
    size_t best = _first;
    for (size_t child = _first + 1; child < _count; ++child)
        if (_less(_items[best], _items[child]))
            best = child;
    return best;
}

}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DSA_DETAIL_HEAPCHILDREN_HPP
