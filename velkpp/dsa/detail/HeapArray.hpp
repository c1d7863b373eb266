// SPDX-License-Identifier: MIT
// velkpp/dsa/detail/HeapArray.hpp - the array under a 4-ary heap, laid out for its sift-downs.
#ifndef VELKPP_DSA_DETAIL_HEAPARRAY_HPP
#define VELKPP_DSA_DETAIL_HEAPARRAY_HPP

#include "../../detail/Error.hpp"

#include <cstddef>
#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace velk {
namespace detail {

/// A growable array for a 4-ary heap whose children of k are 4k+1 .. 4k+4. The storage
/// starts on a cache line and element i sits in slot i + 3, so every group of four
/// children starts on a multiple of four slots: one line holds it for 16-byte elements,
/// two for 24- or 32-byte ones, where an unaligned group often straddles one more line
/// (a sift-down reads a whole group per level: BM_UpdateMix, BM_EraseMix at 1e6).
/// Requires: T's moves do not throw.
template <typename T>
class HeapArray {
    static constexpr size_t kLead = 3;  // slots before element 0
    static constexpr size_t kAlign = alignof(T) > 64 ? alignof(T) : 64;

    T *items;  // element 0; null while nothing is allocated
    size_t count;
    size_t room;

    static T *_allocate(size_t _room) {
        void *const raw = ::operator new((_room + kLead) * sizeof(T), std::align_val_t(kAlign));
        return static_cast<T *>(raw) + kLead;
    }
    static void _release(T *_items) noexcept {
        if (_items != nullptr)
            ::operator delete(static_cast<void *>(_items - kLead), std::align_val_t(kAlign));
    }
    // Moves the elements into new storage of _room slots, where one more may already be built.
    void _moveTo(T *_fresh, size_t _room) noexcept {
        for (size_t i = 0; i < count; ++i) {
            ::new (static_cast<void *>(_fresh + i)) T(std::move(items[i]));
            items[i].~T();
        }
        _release(items);
        items = _fresh;
        room = _room;
    }

public:
    HeapArray() noexcept : items(nullptr), count(0), room(0) {}
    HeapArray(HeapArray &&other) noexcept
        : items(other.items), count(other.count), room(other.room) {
        other.items = nullptr;
        other.count = other.room = 0;
    }
    HeapArray(const HeapArray &) = delete;
    HeapArray &operator=(const HeapArray &) = delete;
    HeapArray &operator=(HeapArray &&) = delete;
    ~HeapArray() {
        clear();
        _release(items);
    }

    size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    size_t capacity() const noexcept { return room; }
    T &operator[](size_t i) noexcept { return items[i]; }
    const T &operator[](size_t i) const noexcept { return items[i]; }
    T &back() noexcept { return items[count - 1]; }
    T *begin() noexcept { return items; }
    T *end() noexcept { return items + count; }
    const T *begin() const noexcept { return items; }
    const T *end() const noexcept { return items + count; }

    /// Room for _room elements. Throws: std::length_error past what memory can address,
    /// through detail::fail with _where, the member of the heap that asked (as
    /// "MutableHeap::reserve"); std::bad_alloc; the array is then unchanged.
    void reserve(size_t _room, const char *_where) {
        if (_room <= room)
            return;
        if (_room > (std::numeric_limits<size_t>::max)() / sizeof(T) - kLead)
            fail<std::length_error>(_where, "more elements than memory holds");
        _moveTo(_allocate(_room), _room);
    }

    /// Appends T(args...), growing by doubling. Throws what allocating or making the element
    /// throws; the array is then unchanged.
    template <typename... Args>
    void emplaceBack(Args &&...args) {
        if (count < room) {
            ::new (static_cast<void *>(items + count)) T(std::forward<Args>(args)...);
            ++count;
            return;
        }
        // Twice the room cannot overflow: the room's bytes are allocated, so it is below
        // half of what a size_t counts.
        const size_t grown = room < 8 ? 16 : 2 * room;
        T *const fresh = _allocate(grown);
        try {
            ::new (static_cast<void *>(fresh + count)) T(std::forward<Args>(args)...);
        } catch (...) {
            _release(fresh);
            throw;
        }
        _moveTo(fresh, grown);
        ++count;
    }

    void popBack() noexcept { items[--count].~T(); }

    void clear() noexcept {
        while (count > 0)
            popBack();
    }

    void swap(HeapArray &other) noexcept {
        std::swap(items, other.items);
        std::swap(count, other.count);
        std::swap(room, other.room);
    }
};

}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DSA_DETAIL_HEAPARRAY_HPP
