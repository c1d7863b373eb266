// SPDX-License-Identifier: MIT
// velkpp/dsa/MutableHeap.h - declarations only: #include <velkpp/dsa/MutableHeap.hpp>.
#ifndef VELKPP_DSA_MUTABLEHEAP_H
#define VELKPP_DSA_MUTABLEHEAP_H

#include "detail/HeapArray.hpp"
#include "detail/HeapCompare.hpp"
#include "detail/HeapRange.hpp"

#include <cstddef>
#include <functional>
#include <type_traits>
#include <vector>

namespace velk {

/// A heap whose elements can be changed or removed where they are: push returns a Handle
/// that refers to its element until the element leaves the heap. The greatest element by
/// Compare is on top (std::less, the default: a max-heap; std::greater: a min-heap), as in
/// MergeableHeap. Built as a 4-ary heap in one array, each element beside a pointer to a
/// small cell of its own that holds its place in the array: a handle is that cell's address.
/// push, pop, extract, update and erase cost O(log n) (amortised, for the array's growth),
/// top, get, size and empty O(1); merge moves the other heap's elements into the array.
///
/// Compare(a, b) is the only comparison made, and it must not throw: one that throws ends
/// the program through std::terminate instead of leaving the array half-ordered. Element's
/// moves (construction and assignment) must be noexcept (a static_assert says so). No order
/// among equal elements is promised.
///
/// A handle of an element that was popped, extracted, erased or cleared, or of another
/// heap's element (but for a heap merged into this one), must not be passed to get,
/// update or erase: the result is undefined. Builds without NDEBUG stop at an assertion
/// for a default-constructed handle, for one whose element was popped, extracted, erased or
/// cleared (while its cell has not been reused by a later push) and for one of another heap
/// that still exists.
/// Handle's layout is the same in every build.
///
/// Element may be move-only: everything but copying the heap works with it.
/// \headerfile MutableHeap.h <velkpp/dsa/MutableHeap.hpp>
/// \par Example
/// \snippet ExamplesTest.cpp MutableHeap
template <typename Element, typename Compare = std::less<Element>>
class MutableHeap : private detail::HeapCompare<Compare> {
    // Where an element sits in the array; while free, the address of the next free cell,
    // which _nextFree and _linkFree alone read and write.
    struct Cell {
        size_t place;
    };
    struct Entry {
        Element value;
        Cell *cell;

        template <typename... Args>
        inline explicit Entry(Cell *_cell, Args &&...args);
    };
    // Cells come in blocks, kept in a list and released with the heap; they never move,
    // so a handle stays valid while the heap grows, moves, swaps or takes in another.
    struct Block {
        Block *next;
        std::vector<Cell> cells;
    };

    static_assert(std::is_nothrow_move_constructible<Element>::value &&
                      std::is_nothrow_move_assignable<Element>::value,
                  "MutableHeap: Element's moves must not throw (the heap moves its elements "
                  "about the array as it reorders them)");

    detail::HeapArray<Entry> entries;  // entries[0] on top; children of i at 4i+1 .. 4i+4
    Block *blocks;
    Cell *free_cells;   // a list through Cell::place; null when empty
    size_t cell_count;  // cells in all blocks

public:
    /// Refers to one element of a heap: small, copyable, compared by the element it refers
    /// to. A default-constructed handle refers to nothing.
    /// \headerfile MutableHeap.h <velkpp/dsa/MutableHeap.hpp>
    /// \par Example
    /// \snippet ExamplesTest.cpp MutableHeap
    class Handle {
        friend class MutableHeap;
        Cell *cell;
        explicit Handle(Cell *_cell) noexcept : cell(_cell) {}

    public:
        /// A handle that refers to nothing.
        Handle() noexcept : cell(nullptr) {}
        /// Whether both refer to the same element (or both to nothing).
        friend bool operator==(Handle a, Handle b) noexcept { return a.cell == b.cell; }
        /// Whether they refer to different elements.
        friend bool operator!=(Handle a, Handle b) noexcept { return a.cell != b.cell; }
    };

private:
    /// The free cell after _cell on the free list, or null.
    inline static Cell *_nextFree(const Cell *_cell) noexcept;
    /// Links the free cell _cell to _next on the free list.
    inline static void _linkFree(Cell *_cell, Cell *_next) noexcept;
    /// Adds a block of at least _count cells to the free list.
    inline void _grow(size_t _count);
    /// Takes a cell off the free list; requires one there.
    inline Cell *_takeCell() noexcept;
    inline void _freeCell(Cell *_cell) noexcept;
    /// Releases every block; the entries must be gone.
    inline void _releaseBlocks() noexcept;
    /// Whether _handle refers to an element of this heap (the debug builds' check).
    inline bool _holds(Handle _handle) const noexcept;
    /// Moves _entry into place _place and records the place in its cell.
    inline void _put(size_t _place, Entry &&_entry) noexcept;
    /// Lifts _entry from the hole at _place towards the top, then puts it down.
    inline void _siftUp(size_t _place, Entry &&_entry) noexcept;
    /// The greatest of the children from _first on (up to four, below _count).
    inline size_t _bestChild(size_t _first, size_t _count) const noexcept;
    /// Lowers _entry from the hole at _place below every greater child, then puts it down.
    inline void _siftDown(size_t _place, Entry &&_entry) noexcept;
    /// Moves the entry at _place, just added at the bottom, up as far as it orders.
    inline void _rise(size_t _place) noexcept;
    /// Puts _entry into the hole at _place, wherever the order then takes it.
    inline void _settle(size_t _place, Entry &&_entry) noexcept;
    /// Removes the entry at _place; its value must have been moved out or be unwanted.
    inline void _removeAt(size_t _place) noexcept;
    /// Adds Element(args...) with a fresh cell; on a throw nothing changes.
    template <typename... Args>
    inline Handle _insert(Args &&...args);
    /// Gives _value to the element of _handle and moves it up or down as it now orders.
    inline void _replace(Handle _handle, Element &&_value) noexcept;
    /// Restores the order of the whole array, bottom-up.
    inline void _heapify() noexcept;
    /// Takes over every block of _other's cells, live and free.
    inline void _takeCells(MutableHeap &_other) noexcept;
    /// Restores the order after entries were appended from _first on: each rises, or the
    /// whole array is rebuilt when that costs less.
    inline void _restoreFrom(size_t _first) noexcept;
    /// Fills the empty heap from [first, last), a forward range, one block of cells in
    /// range order, and orders it so that the earliest of equal greatest elements is on
    /// top. On a throw nothing is left allocated.
    template <typename It>
    inline void _fill(It first, It last);
    /// Restores the order of the whole array, bottom-up, breaking ties by cell address:
    /// the lower cell counts as the greater. Requires every place recorded.
    inline void _heapifyByCell() noexcept;
    /// With VELKPP_CHECK_INVARIANTS, checks the 4-ary order (no entry above its parent),
    /// every live cell's place (the entry there names it) and the free list (free cells
    /// only, and no more than the blocks hold), and reports the first that breaks. O(n).
    inline void _verify() const noexcept;

public:
    /// An empty heap with a default-constructed comparison.
    inline MutableHeap();
    /// An empty heap ordered by a copy of _compare.
    inline explicit MutableHeap(const Compare &_compare);
    /// A heap of the elements of [first, last), ordered by a copy of _compare, built in
    /// O(n). Among equal greatest elements the earliest in the range is on top, as pushes
    /// in range order would leave it.
    /// Requires: It an input iterator whose values make an Element.
    /// Throws: std::bad_alloc, what reading the range or making an Element throws.
    template <typename It, typename = detail::IfHeapIterator<It>>
    inline MutableHeap(It first, It last, const Compare &_compare = Compare());
    /// As MutableHeap(first, last, _compare), and writes each element's handle to handles,
    /// in range order, once the heap is built.
    /// Requires: Out an output iterator of Handle.
    template <typename It, typename Out, typename = detail::IfHeapIterator<It>,
              typename = typename std::enable_if<!std::is_convertible<Out, Compare>::value>::type>
    inline MutableHeap(It first, It last, Out handles, const Compare &_compare = Compare());
    /// An independent copy of other, comparison included, with the same pop order. other's
    /// handles do not refer into the copy: forEach reaches the copy's elements.
    /// Requires: Element copy-constructible (a static_assert says so otherwise).
    inline MutableHeap(const MutableHeap &other);
    /// Takes over other's elements, handles and all, and a copy of its comparison; other is
    /// left empty and keeps its comparison.
    inline MutableHeap(MutableHeap &&other) noexcept(
        std::is_nothrow_copy_constructible<Compare>::value);
    /// Releases every element and cell.
    inline ~MutableHeap();
    /// Replaces the contents and the comparison by copies of other's. Strong guarantee;
    /// self-safe. This heap's former handles refer to nothing.
    inline MutableHeap &operator=(const MutableHeap &other);
    /// Releases this heap's elements and takes over other's, handles and all; the
    /// comparisons are exchanged, so other is left empty, ordered by this heap's former one.
    inline MutableHeap &
    operator=(MutableHeap &&other) noexcept(std::is_nothrow_swappable<Compare>::value);

    /// Adds a copy of _value and returns its handle.
    /// Throws: std::bad_alloc, or what copying Element throws; the heap is then unchanged.
    inline Handle push(const Element &_value);
    /// Adds _value, moved in; otherwise as push(const Element &).
    inline Handle push(Element &&_value);
    /// Adds Element(args...), constructed in place; otherwise as push.
    template <typename... Args>
    inline Handle emplace(Args &&...args);
    /// The element of _handle. Requires: _handle refers to an element of this heap.
    inline const Element &get(Handle _handle) const noexcept;
    /// Replaces the element of _handle by a copy of _value, greater or smaller, and moves
    /// it to where it now belongs; the handle keeps referring to it.
    /// Requires: _handle refers to an element of this heap.
    /// Throws: what copying Element throws, changing nothing.
    inline void update(Handle _handle, const Element &_value);
    /// Replaces the element of _handle by _value, moved in; otherwise as the copying form.
    inline void update(Handle _handle, Element &&_value) noexcept;
    /// Removes the element of _handle. Requires: _handle refers to an element of this heap.
    inline void erase(Handle _handle) noexcept;

    /// The greatest element; valid until the heap next changes.
    /// Throws: std::out_of_range on an empty heap.
    inline const Element &top() const;
    /// The handle of the greatest element.
    /// Throws: std::out_of_range on an empty heap.
    inline Handle topHandle() const;
    /// Removes the top element. Throws: std::out_of_range on an empty heap, changing nothing.
    inline void pop();
    /// Removes the top element and returns it, moved out: move-only elements come out whole.
    /// Throws: std::out_of_range on an empty heap, changing nothing.
    inline Element extract();
    /// \copydoc velk::MergeableHeap::size()
    inline size_t size() const noexcept;
    /// \copydoc velk::MergeableHeap::empty()
    inline size_t empty() const noexcept;
    /// Makes room for _count elements in all, so that pushes up to that many allocate
    /// nothing. Throws: std::length_error or std::bad_alloc, changing nothing.
    inline void reserve(size_t _count);
    /// Removes every element; their handles refer to nothing. The memory stays for reuse.
    inline void clear() noexcept;
    /// Moves every element of *_heap2 into this heap and leaves *_heap2 empty; the handles
    /// of *_heap2's elements now refer to them here. merge(nullptr) and merge(this) do
    /// nothing. For m elements taken into n: O(m log(n + m)), and never above O(n + m), when
    /// the array is rebuilt instead, plus a walk over *_heap2's free cells; into an empty
    /// heap the arrays are exchanged, and the walk is all. No element is copied, and no
    /// handle changes.
    /// Requires: both heaps order alike; this heap's comparison is the one used.
    /// Throws: std::bad_alloc, with both heaps unchanged.
    inline void merge(MutableHeap *_heap2);
    /// Removes every element for which _pred(element) is true and returns how many; their
    /// handles refer to nothing. _pred is called once per element before anything changes,
    /// so a _pred that throws leaves the heap unchanged. Cost: O(n), and std::bad_alloc for
    /// its marks, changing nothing.
    template <typename Pred>
    inline size_t eraseIf(Pred _pred);
    /// Exchanges the elements, handles following them, and the comparisons.
    inline void swap(MutableHeap &other) noexcept(std::is_nothrow_swappable<Compare>::value);
    /// Calls f(Handle, const Element &) for every element, in no promised order.
    /// Requires: f does not change the heap.
    template <typename F>
    inline void forEach(F f) const;
};

/// Exchanges the elements and the comparisons of a and b.
template <typename Element, typename Compare>
inline void swap(MutableHeap<Element, Compare> &a,
                 MutableHeap<Element, Compare> &b) noexcept(noexcept(a.swap(b)));

}  // namespace velk

#endif  // VELKPP_DSA_MUTABLEHEAP_H

// Included alone, this file brings in its definitions; the include guards end the cycle.
#include "MutableHeap.hpp"
