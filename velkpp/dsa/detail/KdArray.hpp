// SPDX-License-Identifier: MIT
// velkpp/dsa/detail/KdArray.hpp - the growable arrays that hold the k-d tree's points.
// Included by KD_Tree.h.
#ifndef VELKPP_DSA_DETAIL_KDARRAY_HPP
#define VELKPP_DSA_DETAIL_KDARRAY_HPP

#include "../../detail/Error.hpp"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace velk {
namespace detail {

/// A growable array of a trivially copyable T, as much of std::vector's interface as the
/// k-d tree uses, that grows through std::realloc. A large block can then grow where it
/// lies (the C library remaps its pages) instead of being copied into a new one beside the
/// old, so the points inserted without reserve() peak at what they hold, not twice that
/// (kd_memory). Elements beyond the size are uninitialised.
template <typename T>
class KdArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    typedef T value_type;

    KdArray() noexcept = default;
    KdArray(const KdArray &_other) : KdArray() {
        reserve(_other.count);
        if (_other.count != 0)
            std::memcpy(static_cast<void *>(elements), _other.elements, _other.count * sizeof(T));
        count = _other.count;
    }
    KdArray(KdArray &&_other) noexcept
        : elements(std::exchange(_other.elements, nullptr)), count(std::exchange(_other.count, 0)),
          room(std::exchange(_other.room, 0)) {}
    KdArray &operator=(const KdArray &_other) {
        if (this != &_other) {
            KdArray copy(_other);
            swap(copy);
        }
        return *this;
    }
    KdArray &operator=(KdArray &&_other) noexcept {
        KdArray taken(std::move(_other));
        swap(taken);
        return *this;
    }
    ~KdArray() { std::free(elements); }

    void swap(KdArray &_other) noexcept {
        std::swap(elements, _other.elements);
        std::swap(count, _other.count);
        std::swap(room, _other.room);
    }

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    size_t capacity() const { return room; }
    // NOLINTNEXTLINE(readability-identifier-naming): std::vector's name
    size_t max_size() const { return (std::numeric_limits<size_t>::max)() / sizeof(T); }
    T *data() { return elements; }
    const T *data() const { return elements; }
    T *begin() { return elements; }
    T *end() { return elements + count; }
    const T *begin() const { return elements; }
    const T *end() const { return elements + count; }
    T &operator[](size_t i) { return elements[i]; }
    const T &operator[](size_t i) const { return elements[i]; }
    T &back() { return elements[count - 1]; }
    const T &back() const { return elements[count - 1]; }

    /// Room for n elements in all. Throws: std::length_error beyond max_size(),
    /// std::bad_alloc; the array is unchanged then.
    void reserve(size_t n) {
        if (n <= room)
            return;
        if (n > max_size())
            fail<std::length_error>("detail::KdArray", "too many elements");
        void *grown = std::realloc(static_cast<void *>(elements), n * sizeof(T));
        if (grown == nullptr)
            throw std::bad_alloc();
        elements = static_cast<T *>(grown);
        room = n;
    }
    // NOLINTNEXTLINE(readability-identifier-naming): std::vector's name
    void push_back(const T &x) {
        if (count == room)
            reserve(room < 8 ? 16 : 2 * room);
        elements[count++] = x;
    }
    /// Shrinks to n elements, or grows to n with new elements of T().
    void resize(size_t n) {
        reserve(n);
        for (size_t i = count; i < n; ++i)
            elements[i] = T();
        count = n;
    }
    // NOLINTNEXTLINE(readability-identifier-naming): std::vector's name
    void pop_back() { --count; }
    void clear() noexcept { count = 0; }
    /// Removes the elements from first to the end; first must lie in the array.
    void erase(T *first, T *last) {
        (void)last;  // the end: the only erase the tree makes
        count = static_cast<size_t>(first - elements);
    }
    /// Gives back the room beyond the size (all of it when empty), where the C library can.
    // NOLINTNEXTLINE(readability-identifier-naming): std::vector's name
    void shrink_to_fit() noexcept {
        if (count == 0) {
            std::free(elements);
            elements = nullptr;
            room = 0;
        } else if (void *fit = std::realloc(static_cast<void *>(elements), count * sizeof(T))) {
            elements = static_cast<T *>(fit);
            room = count;
        }
    }

private:
    T *elements = nullptr;
    size_t count = 0, room = 0;
};

/// The array that holds T: a KdArray where T allows it (trivially copyable, no stricter
/// alignment than malloc gives), else a std::vector.
template <typename T>
using KdStore =
    std::conditional_t<std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T> &&
                           alignof(T) <= alignof(std::max_align_t),
                       KdArray<T>, std::vector<T>>;

}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DSA_DETAIL_KDARRAY_HPP
