// SPDX-License-Identifier: MIT
// velkpp/dsa/MutableHeap.hpp - definitions of velkpp/dsa/MutableHeap.h.
#ifndef VELKPP_DSA_MUTABLEHEAP_HPP
#define VELKPP_DSA_MUTABLEHEAP_HPP

#include "MutableHeap.h"

#include "../detail/Error.hpp"
#include "../detail/Invariant.hpp"
#include "detail/HeapChildren.hpp"
#include "detail/HeapErase.hpp"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace velk {

// Builds the Element in its array slot from the forwarded arguments and stores the cell pointer
// beside it. The cell itself is not written: it may still be the head of the free list here, so
// recording the place is left to the caller.
template <typename Element, typename Compare>
template <typename... Args>
inline MutableHeap<Element, Compare>::Entry::Entry(Cell *_cell, Args &&...args)
    : value(std::forward<Args>(args)...), cell(_cell) {}

// A free cell has no place to hold, so the same field carries the next free cell's address as an
// integer, which keeps a cell at one size_t. Calling this on a live cell would turn an array index
// into a pointer.
template <typename Element, typename Compare>
inline auto MutableHeap<Element, Compare>::_nextFree(const Cell *_cell) noexcept -> Cell * {
    return reinterpret_cast<Cell *>(static_cast<uintptr_t>(_cell->place));
}

template <typename Element, typename Compare>
inline void MutableHeap<Element, Compare>::_linkFree(Cell *_cell, Cell *_next) noexcept {
    _cell->place = static_cast<size_t>(reinterpret_cast<uintptr_t>(_next));
}

template <typename Element, typename Compare>
inline void MutableHeap<Element, Compare>::_grow(size_t _count) {
    // The vector gets its full size here and is not resized later, so the addresses that handles
    // carry stay fixed. The block is complete before any member changes.
    Block *const block = new Block{blocks, std::vector<Cell>(_count)};  // may throw: no change
    blocks = block;
    cell_count += _count;
    // Linked in address order, so that consecutive pushes take neighbouring cells.
    Cell *next = free_cells;
    // Walks from the last cell down to the first, so cells[0] ends up at the head and the last
    // cell links to whatever was free before. With _count = 3 the list reads cells[0], cells[1],
    // cells[2], then the former list.
    for (size_t i = _count; i-- > 0;) {
        _linkFree(&block->cells[i], next);
        next = &block->cells[i];
    }
    free_cells = next;
}

template <typename Element, typename Compare>
inline auto MutableHeap<Element, Compare>::_takeCell() noexcept -> Cell * {
    Cell *const cell = free_cells;
    // The link has to be read before the cell is put to use, because recording a place in the cell
    // overwrites it.
    free_cells = _nextFree(cell);
    return cell;
}

template <typename Element, typename Compare>
inline void MutableHeap<Element, Compare>::_freeCell(Cell *_cell) noexcept {
    _linkFree(_cell, free_cells);
    free_cells = _cell;
}

template <typename Element, typename Compare>
inline void MutableHeap<Element, Compare>::_releaseBlocks() noexcept {
    while (blocks != nullptr) {
        // The next pointer is saved first, since it lives in the block about to be deleted.
        Block *const next = blocks->next;
        delete blocks;
        blocks = next;
    }
    free_cells = nullptr;
    cell_count = 0;
}

template <typename Element, typename Compare>
inline bool MutableHeap<Element, Compare>::_holds(Handle _handle) const noexcept {
    // Every live cell is named by exactly one entry of one heap, the one at its place; a
    // free cell's place is a link, which names no entry that points back to it.
    const Cell *const cell = _handle.cell;
    // The tests run in this order for a reason: null is ruled out before the cell is read, and the
    // place is checked against the size before it indexes the array. The cell's memory must still
    // exist for the read.
    return cell != nullptr && cell->place < entries.size() && entries[cell->place].cell == cell;
}

// Writes array slot and cell together, which keeps entries[p].cell->place == p for the entry just
// stored. When the source is another slot of the array, that slot becomes the new hole and stays
// stale until the next _put fills it.
template <typename Element, typename Compare>
inline void MutableHeap<Element, Compare>::_put(size_t _place, Entry &&_entry) noexcept {
    Cell *const cell = _entry.cell;  // read before the store, which may alias it
    entries[_place] = std::move(_entry);
    cell->place = _place;
}

// Works with a hole instead of swaps: each smaller parent drops into the hole and the hole moves
// up, so an entry is stored once per level. _entry must live outside the array, because its old
// slot is overwritten on the way.
template <typename Element, typename Compare>
inline void MutableHeap<Element, Compare>::_siftUp(size_t _place, Entry &&_entry) noexcept {
    Compare &order = this->compare();
    while (_place > 0) {
        // The inverse of children at 4i+1 .. 4i+4: from place 9 the path is (9-1)/4 = 2, then
        // (2-1)/4 = 0.
        const size_t parent = (_place - 1) / 4;
        // An equal parent also stops the climb, so ties cost no further moves.
        if (!order(entries[parent].value, _entry.value))
            break;
        _put(_place, std::move(entries[parent]));
        _place = parent;
    }
    _put(_place, std::move(_entry));
}

// Compares the elements alone and ignores the cells. _heapifyByCell hands the same helper a
// comparison that does look at them.
template <typename Element, typename Compare>
inline size_t MutableHeap<Element, Compare>::_bestChild(size_t _first,
                                                        size_t _count) const noexcept {
    const Compare &order = this->compare();
    return detail::heapBestChild(
        entries.begin(), _first, _count,
        [&](const Entry &a, const Entry &b) { return order(a.value, b.value); });
}

// The hole moves down as the greatest child is pulled up into it. Choosing the greatest matters:
// it becomes the parent of its former siblings and must not be below any of them. Subtrees under
// the hole must already be in order.
template <typename Element, typename Compare>
inline void MutableHeap<Element, Compare>::_siftDown(size_t _place, Entry &&_entry) noexcept {
    Compare &order = this->compare();
    const size_t count = entries.size();
    for (;;) {
        const size_t first = 4 * _place + 1;
        // No child exists from here on. With 6 entries, place 1 has its first child at 5, while
        // place 5 would have it at 21 and so is a leaf.
        if (first >= count)
            break;
        const size_t best = _bestChild(first, count);
        if (!order(_entry.value, entries[best].value))
            break;
        _put(_place, std::move(entries[best]));
        _place = best;
    }
    _put(_place, std::move(_entry));
}

// Expects the entries before _place to form a heap already. An entry that has to move is first
// lifted into a local, because _siftUp overwrites its slot.
template <typename Element, typename Compare>
inline void MutableHeap<Element, Compare>::_rise(size_t _place) noexcept {
    if (_place > 0 && this->compare()(entries[(_place - 1) / 4].value, entries[_place].value)) {
        Entry entry(std::move(entries[_place]));
        _siftUp(_place, std::move(entry));
    } else {
        // The entry stays put, but its cell still holds a free-list link's successor or a place
        // from another heap, so the place must be recorded even without a move.
        entries[_place].cell->place = _place;
    }
}

// An entry taken from the bottom may come from another subtree and be greater than the hole's
// parent. With 10 entries, let 80 sit at place 9 under 90 at place 2, and 10 at place 1 be the
// parent of place 5: erasing place 5 puts 80 in the hole, and it must rise above 10. Otherwise
// only the children below can be out of order with it.
template <typename Element, typename Compare>
inline void MutableHeap<Element, Compare>::_settle(size_t _place, Entry &&_entry) noexcept {
    if (_place > 0 && this->compare()(entries[(_place - 1) / 4].value, _entry.value))
        _siftUp(_place, std::move(_entry));
    else
        _siftDown(_place, std::move(_entry));
}

template <typename Element, typename Compare>
inline void MutableHeap<Element, Compare>::_removeAt(size_t _place) noexcept {
    // The last entry fills the hole, from where it moves up or down.
    Entry last(std::move(entries.back()));
    entries.popBack();
    // When the removed entry was the last one, _place now equals the size and there is no hole to
    // fill. The caller has already freed the removed entry's cell, which is not touched here.
    if (_place < entries.size())
        _settle(_place, std::move(last));
}

// Common path of push and emplace. The new cell is used while still at the head of the free list
// and is taken off after the element exists, so a throwing constructor leaves the list as it was.
// The cells at least double when they run out: 16, then 32, then 64.
template <typename Element, typename Compare>
template <typename... Args>
inline auto MutableHeap<Element, Compare>::_insert(Args &&...args) -> Handle {
    if (free_cells == nullptr)
        _grow((std::max)(size_t(16), cell_count));  // may throw: only cells added
    Cell *const cell = free_cells;
    const size_t place = entries.size();
    entries.emplaceBack(cell, std::forward<Args>(args)...);  // may throw: nothing changed
    // Must come before _rise, which writes the place over the link that _takeCell reads.
    _takeCell();
    _rise(place);
    if (detail::checkInvariants)
        _verify();
    return Handle(cell);
}

template <typename Element, typename Compare>
inline void MutableHeap<Element, Compare>::_replace(Handle _handle, Element &&_value) noexcept {
    assert(_holds(_handle) && "MutableHeap: the handle refers to no element of this heap");
    const size_t place = _handle.cell->place;
    // Compared with the old value, a greater one can only be out of order with its parent, and any
    // other only with its children, so one direction is enough. This has to be decided while the
    // old value is still in the array.
    const bool up = this->compare()(entries[place].value, _value);
    // The new entry keeps the handle's cell, so the handle follows it. The old value stays in its
    // slot until the first _put assigns over it.
    Entry entry(_handle.cell, std::move(_value));
    if (up)
        _siftUp(place, std::move(entry));
    else
        _siftDown(place, std::move(entry));
    if (detail::checkInvariants)
        _verify();
}

// Sifting from the last parent to the root means both subtrees and their order are settled before
// the entry above them. Entries that no sift moves get no place written, so callers must have
// recorded every place beforehand.
template <typename Element, typename Compare>
inline void MutableHeap<Element, Compare>::_heapify() noexcept {
    const size_t count = entries.size();
    if (count < 2)
        return;
    // Starts at the parent of the last entry. With 10 entries that is (10-2)/4 = 2, whose first
    // child is 9, so places 2, 1 and 0 are sifted. The early return above also keeps count - 2
    // from wrapping.
    for (size_t place = (count - 2) / 4 + 1; place-- > 0;) {
        Entry entry(std::move(entries[place]));
        _siftDown(place, std::move(entry));
    }
}

template <typename Element, typename Compare>
inline void MutableHeap<Element, Compare>::_takeCells(MutableHeap &_other) noexcept {
    // The other heap's cells, live and free, come along in their blocks.
    Block *lastBlock = _other.blocks;
    // Dereferences the first block at once, so _other must own one. merge guarantees this by
    // returning early when the other heap has no elements.
    while (lastBlock->next != nullptr)
        lastBlock = lastBlock->next;
    // Splices the other lists in front of this heap's. No cell moves, and the live cells' places
    // are not altered; putting those right is left to merge.
    lastBlock->next = blocks;
    blocks = _other.blocks;
    if (_other.free_cells != nullptr) {
        Cell *lastFree = _other.free_cells;
        while (_nextFree(lastFree) != nullptr)
            lastFree = _nextFree(lastFree);
        _linkFree(lastFree, free_cells);
        free_cells = _other.free_cells;
    }
    cell_count += _other.cell_count;
    _other.blocks = nullptr;
    _other.free_cells = nullptr;
    _other.cell_count = 0;
}

template <typename Element, typename Compare>
inline void MutableHeap<Element, Compare>::_restoreFrom(size_t _first) noexcept {
    // Each new entry rises from the bottom at O(log n) or less, unless that would cost
    // more than rebuilding the whole array.
    const size_t count = entries.size(), added = count - _first;
    size_t levels = 1;
    // Counts the levels of the tree through the sizes of full 4-ary heaps: 1, 5, 21, 85, 341. For
    // 100 entries levels is 5, so adding 20 lets each one rise, while adding 21 gives 105 > 100
    // and rebuilds.
    for (size_t reach = 1; reach < count; reach = 4 * reach + 1)
        ++levels;
    if (added * levels > count) {
        // The added entries' cells still hold places from their former array, and _heapify does
        // not write those it leaves where they are.
        for (size_t place = _first; place < count; ++place)
            entries[place].cell->place = place;
        _heapify();
    } else {
        // Ascending order is needed: each _rise relies on everything before its place being a
        // heap.
        for (size_t place = _first; place < count; ++place)
            _rise(place);
    }
}

// Needs a heap without cells, so that reserve makes one block of exactly the range's length and
// the cells are handed out in address order. _heapifyByCell and the constructor that writes
// handles both depend on that. The range is walked twice, once to count and once to read.
template <typename Element, typename Compare>
template <typename It>
inline void MutableHeap<Element, Compare>::_fill(It first, It last) {
    try {
        reserve(size_t(std::distance(first, last)));  // one block: cells in range order
        for (; first != last; ++first) {
            Cell *const cell = free_cells;
            entries.emplaceBack(cell, *first);
            _takeCell()->place = entries.size() - 1;
        }
    } catch (...) {
        // This runs inside a constructor, and a constructor that throws does not get its
        // destructor run, so the blocks have to be released by hand.
        entries.clear();
        _releaseBlocks();
        throw;
    }
    _heapifyByCell();
    if (detail::checkInvariants)
        _verify();
}

template <typename Element, typename Compare>
inline void MutableHeap<Element, Compare>::_heapifyByCell() noexcept {
    // The plain order with ties going to the lower cell: a heap in it is a heap in the
    // plain order too, and its top is the earliest of the greatest.
    const Compare &order = this->compare();
    // For the values 5, 7, 7 in cells c0 < c1 < c2, the entry of c2 counts as below that of c1, so
    // the second element of the range reaches the top. The rule shapes this build alone; later
    // sifts use the plain order.
    auto below = [&](const Entry &a, const Entry &b) {
        return order(a.value, b.value) || (!order(b.value, a.value) && b.cell < a.cell);
    };
    const size_t count = entries.size();
    // The same bottom-up walk as _heapify, with the sift written out because _siftDown compares
    // without the cells.
    for (size_t place = count < 2 ? 0 : (count - 2) / 4 + 1; place-- > 0;) {
        Entry entry(std::move(entries[place]));
        size_t hole = place;
        for (size_t first = 4 * hole + 1; first < count; first = 4 * hole + 1) {
            const size_t best = detail::heapBestChild(entries.begin(), first, count, below);
            if (!below(entry, entries[best]))
                break;
            _put(hole, std::move(entries[best]));
            hole = best;
        }
        _put(hole, std::move(entry));
    }
}

template <typename Element, typename Compare>
inline void MutableHeap<Element, Compare>::_verify() const noexcept {
    const size_t count = entries.size();
    const Compare &order = this->compare();
    const auto broken = [&](const char *invariant, size_t at) {
        detail::invariantFailed("MutableHeap", invariant,
                                "size " + std::to_string(count) + ", cells " +
                                    std::to_string(cell_count) + "; at " + std::to_string(at));
    };
    if (count > cell_count)
        broken("every element has a cell of its own", count);
    for (size_t place = 0; place < count; ++place) {
        if (entries[place].cell == nullptr || entries[place].cell->place != place)
            broken("the cell of the entry at a place holds that place", place);
        if (place > 0 && order(entries[(place - 1) / 4].value, entries[place].value))
            broken("no entry is greater than its parent", place);
    }
    // A free cell that is live as well names an entry that names it back (_holds); a list
    // longer than the cells left over has a cycle or holds a live cell twice.
    size_t free = 0;
    for (const Cell *cell = free_cells; cell != nullptr; cell = _nextFree(cell), ++free) {
        // With 16 cells and 5 elements, 11 cells may be free, and meeting a twelfth on the list is
        // reported.
        if (free >= cell_count - count)
            broken("the free list holds the cells no element holds", free);
        if (cell->place < count && entries[cell->place].cell == cell)
            broken("no free cell is an element's", free);
    }
}

// Allocates no cells; the first push makes the first block.
template <typename Element, typename Compare>
inline MutableHeap<Element, Compare>::MutableHeap()
    : blocks(nullptr), free_cells(nullptr), cell_count(0) {}

template <typename Element, typename Compare>
inline MutableHeap<Element, Compare>::MutableHeap(const Compare &_compare)
    : detail::HeapCompare<Compare>(_compare), blocks(nullptr), free_cells(nullptr), cell_count(0) {}

template <typename Element, typename Compare>
template <typename It, typename>
inline MutableHeap<Element, Compare>::MutableHeap(It first, It last, const Compare &_compare)
    : detail::HeapCompare<Compare>(_compare), blocks(nullptr), free_cells(nullptr), cell_count(0) {
    // _fill reads its range twice, which a single-pass iterator cannot offer. Such a range is
    // first gathered in a vector, whose elements are then moved into the heap, so move-only
    // elements work too.
    if constexpr (detail::isForwardIterator<It>()) {
        _fill(first, last);
    } else {
        std::vector<Element> read(first, last);  // counted once read
        _fill(std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    }
}

template <typename Element, typename Compare>
template <typename It, typename Out, typename, typename>
inline MutableHeap<Element, Compare>::MutableHeap(It first, It last, Out handles,
                                                  const Compare &_compare)
    : MutableHeap(first, last, _compare) {
    // An empty range reserves nothing and leaves no block to walk.
    if (blocks == nullptr)
        return;
    // Ordering the heap moved entries but not cells, so cell i still belongs to the i-th element
    // of the range. The delegated constructor has finished by now, so a throw from the output
    // iterator runs the destructor.
    for (Cell &cell : blocks->cells)  // the one block, in range order
        *handles++ = Handle(&cell);
}

template <typename Element, typename Compare>
inline MutableHeap<Element, Compare>::MutableHeap(const MutableHeap &other)
    : detail::HeapCompare<Compare>(other.compare()), blocks(nullptr), free_cells(nullptr),
      cell_count(0) {
    static_assert(std::is_copy_constructible<Element>::value,
                  "MutableHeap: copying a heap copies its elements, and this Element "
                  "cannot be copied; move the heap, or swap it, instead");
    // The same array order, so the same pop order; new cells, so other's handles stay its.
    try {
        // Reserves array room and cells up front, so the head of the free list exists for each
        // element copied below.
        reserve(other.size());
        for (const Entry &entry : other.entries) {
            Cell *const cell = free_cells;
            entries.emplaceBack(cell, entry.value);
            _takeCell()->place = entries.size() - 1;
        }
    } catch (...) {
        entries.clear();
        _releaseBlocks();
        throw;
    }
    if (detail::checkInvariants)
        _verify();
}

template <typename Element, typename Compare>
inline MutableHeap<Element, Compare>::MutableHeap(MutableHeap &&other) noexcept(
    std::is_nothrow_copy_constructible<Compare>::value)
    : detail::HeapCompare<Compare>(other.compare()), entries(std::move(other.entries)),
      blocks(other.blocks), free_cells(other.free_cells), cell_count(other.cell_count) {
    // Empties the source whatever the array's move left in it. Its cells are not freed one by one,
    // because their blocks belong to this heap now.
    other.entries.clear();
    other.blocks = nullptr;
    other.free_cells = nullptr;
    other.cell_count = 0;
}

// The entries are destroyed after this body, as a member. That is in order because destroying an
// Entry does not follow its cell pointer.
template <typename Element, typename Compare>
inline MutableHeap<Element, Compare>::~MutableHeap() {
    _releaseBlocks();
}

template <typename Element, typename Compare>
inline auto MutableHeap<Element, Compare>::operator=(const MutableHeap &other) -> MutableHeap & {
    // Besides saving a copy, this keeps the heap's handles usable: copying itself and swapping
    // would give every element a new cell.
    if (&other == this)
        return *this;
    MutableHeap copy(other);  // may throw: nothing has changed yet
    swap(copy);
    return *this;
}

template <typename Element, typename Compare>
inline auto MutableHeap<Element, Compare>::operator=(MutableHeap &&other) noexcept(
    std::is_nothrow_swappable<Compare>::value) -> MutableHeap & {
    // Without this test, self-assignment would clear the heap's own elements. Otherwise other
    // receives this heap's emptied array and its cell blocks through the swap.
    if (&other != this) {
        clear();
        swap(other);
    }
    return *this;
}

template <typename Element, typename Compare>
inline auto MutableHeap<Element, Compare>::push(const Element &_value) -> Handle {
    return _insert(_value);
}

template <typename Element, typename Compare>
inline auto MutableHeap<Element, Compare>::push(Element &&_value) -> Handle {
    return _insert(std::move(_value));
}

template <typename Element, typename Compare>
template <typename... Args>
inline auto MutableHeap<Element, Compare>::emplace(Args &&...args) -> Handle {
    return _insert(std::forward<Args>(args)...);
}

// The place is looked up through the cell on each call. The reference names an array slot, so
// after a change to the heap it may show another element or a slot that has moved; call get again
// instead of keeping it.
template <typename Element, typename Compare>
inline auto MutableHeap<Element, Compare>::get(Handle _handle) const noexcept -> const Element & {
    assert(_holds(_handle) && "MutableHeap: the handle refers to no element of this heap");
    return entries[_handle.cell->place].value;
}

template <typename Element, typename Compare>
inline void MutableHeap<Element, Compare>::update(Handle _handle, const Element &_value) {
    // Copying first also lets _value refer to an element of this very heap, since nothing has
    // moved yet.
    Element copy(_value);  // may throw: nothing changed
    _replace(_handle, std::move(copy));
}

template <typename Element, typename Compare>
inline void MutableHeap<Element, Compare>::update(Handle _handle, Element &&_value) noexcept {
    _replace(_handle, std::move(_value));
}

template <typename Element, typename Compare>
inline void MutableHeap<Element, Compare>::erase(Handle _handle) noexcept {
    assert(_holds(_handle) && "MutableHeap: the handle refers to no element of this heap");
    // Read before _freeCell, which replaces the place with a free-list link.
    const size_t place = _handle.cell->place;
    _freeCell(_handle.cell);
    _removeAt(place);
    if (detail::checkInvariants)
        _verify();
}

template <typename Element, typename Compare>
inline auto MutableHeap<Element, Compare>::top() const -> const Element & {
    if (entries.empty())
        detail::fail<std::out_of_range>("MutableHeap::top", "the heap is empty");
    return entries[0].value;
}

template <typename Element, typename Compare>
inline auto MutableHeap<Element, Compare>::topHandle() const -> Handle {
    if (entries.empty())
        detail::fail<std::out_of_range>("MutableHeap::topHandle", "the heap is empty");
    return Handle(entries[0].cell);
}

template <typename Element, typename Compare>
inline void MutableHeap<Element, Compare>::pop() {
    if (entries.empty())
        detail::fail<std::out_of_range>("MutableHeap::pop", "the heap is empty");
    // The cell is freed while entries[0] still names it; _removeAt then overwrites or drops that
    // entry.
    _freeCell(entries[0].cell);
    _removeAt(0);
    if (detail::checkInvariants)
        _verify();
}

template <typename Element, typename Compare>
inline auto MutableHeap<Element, Compare>::extract() -> Element {
    if (entries.empty())
        detail::fail<std::out_of_range>("MutableHeap::extract", "the heap is empty");
    // Moves the value out before the slot is refilled. The moved-from element left behind is
    // assigned over by the entry that settles there, or destroyed if it was the last.
    Element value(std::move(entries[0].value));
    _freeCell(entries[0].cell);
    _removeAt(0);
    if (detail::checkInvariants)
        _verify();
    return value;
}

template <typename Element, typename Compare>
inline size_t MutableHeap<Element, Compare>::size() const noexcept {
    return entries.size();
}

template <typename Element, typename Compare>
inline size_t MutableHeap<Element, Compare>::empty() const noexcept {
    return entries.empty() ? 1 : 0;
}

template <typename Element, typename Compare>
inline void MutableHeap<Element, Compare>::reserve(size_t _count) {
    // A push needs both a slot and a cell, so both are provided. If adding cells throws, the array
    // has gained capacity and nothing else.
    entries.reserve(_count, "MutableHeap::reserve");
    // cell_count includes cells in use: with 16 cells, reserve(100) adds a block of 84.
    if (_count > cell_count)
        _grow(_count - cell_count);
    if (detail::checkInvariants)
        _verify();
}

template <typename Element, typename Compare>
inline void MutableHeap<Element, Compare>::clear() noexcept {
    // Every cell goes back on the free list and the blocks stay, so cell_count is unchanged. The
    // last entry's cell ends up at the head, so later pushes need not take cells in address order.
    for (Entry &entry : entries)
        _freeCell(entry.cell);
    entries.clear();
    if (detail::checkInvariants)
        _verify();
}

template <typename Element, typename Compare>
inline void MutableHeap<Element, Compare>::merge(MutableHeap *_heap2) {
    if (_heap2 == nullptr || _heap2 == this || _heap2->entries.empty())
        return;
    const size_t count = entries.size(), added = _heap2->entries.size();
    if (count == 0) {
        entries.swap(_heap2->entries);  // in heap order already, every place as it was
    } else {
        // With capacity 64 and 60 + 10 elements, the new capacity asked for is max(70, 128) = 128.
        // This is done before any element moves, so a failure finds both heaps intact.
        if (count + added > entries.capacity())  // geometric growth: repeated melds stay linear
            entries.reserve((std::max)(count + added, 2 * entries.capacity()),
                            "MutableHeap::merge");  // may throw
        for (Entry &entry : _heap2->entries)
            entries.emplaceBack(std::move(entry));  // within the room reserved: cannot fail
        _heap2->entries.clear();
    }
    // Needed in both branches: the entries now here point into the other heap's blocks, which must
    // not be released with that heap.
    _takeCells(*_heap2);
    if (count > 0)
        _restoreFrom(count);
    if (detail::checkInvariants)
        _verify();
}

// The helper frees the cells of matching entries and closes the gaps, so survivors may have
// changed slot without their cells knowing. _pred sees the element as const and cannot disturb the
// order.
template <typename Element, typename Compare>
template <typename Pred>
inline size_t MutableHeap<Element, Compare>::eraseIf(Pred _pred) {
    const size_t erased = detail::heapEraseIf(
        entries,
        [&](const Entry &entry) { return _pred(static_cast<const Element &>(entry.value)); },
        [&](Entry &entry) { _freeCell(entry.cell); });
    // Every place is rewritten before _heapify, which records only those it moves.
    for (size_t place = 0; place < entries.size(); ++place)
        entries[place].cell->place = place;
    _heapify();
    if (detail::checkInvariants)
        _verify();
    return erased;
}

template <typename Element, typename Compare>
inline void MutableHeap<Element, Compare>::swap(MutableHeap &other) noexcept(
    std::is_nothrow_swappable<Compare>::value) {
    using std::swap;
    swap(this->compare(), other.compare());
    // Whole arrays and whole cell lists change hands, so each recorded place stays right and no
    // cell is written.
    entries.swap(other.entries);
    swap(blocks, other.blocks);
    swap(free_cells, other.free_cells);
    swap(cell_count, other.cell_count);
}

// Walks the array from the top entry on, building each handle from the entry's cell. This is also
// how handles are obtained for a copied heap.
template <typename Element, typename Compare>
template <typename F>
inline void MutableHeap<Element, Compare>::forEach(F f) const {
    for (const Entry &entry : entries)
        f(Handle(entry.cell), static_cast<const Element &>(entry.value));
}

template <typename Element, typename Compare>
inline void swap(MutableHeap<Element, Compare> &a,
                 MutableHeap<Element, Compare> &b) noexcept(noexcept(a.swap(b))) {
    a.swap(b);
}

}  // namespace velk

#endif  // VELKPP_DSA_MUTABLEHEAP_HPP
