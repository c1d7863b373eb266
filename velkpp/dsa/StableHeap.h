// SPDX-License-Identifier: MIT
// velkpp/dsa/StableHeap.h - declarations only: #include <velkpp/dsa/StableHeap.hpp>.
#ifndef VELKPP_DSA_STABLEHEAP_H
#define VELKPP_DSA_STABLEHEAP_H

#include "Heaps.h"
#include "MutableHeap.h"
#include "detail/HeapRange.hpp"
#include "detail/HeapStamp.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

namespace velk {

/// MutableHeap with a stable order: among equal elements, the one pushed first leaves
/// first (the earliest in the range, after a range construction). update keeps an
/// element's place in that order, and after merge this heap's elements come before the
/// donor's, each side in its own order. Every member of MutableHeap is here, with the
/// same results, errors and costs, but that merge also walks the donor's elements once
/// (O(m)) to restamp them. Each element carries a 64-bit push stamp beside it.
/// The order holds for fewer than 2^64 pushes over the heap's life, merged heaps' included.
/// \headerfile StableHeap.h <velkpp/dsa/StableHeap.hpp>
template <typename Element, typename Compare = std::less<Element>>
class StableMutableHeap {
    using Stamped = detail::HeapStamped<Element>;
    using Inner = MutableHeap<Stamped, detail::HeapStampCompare<Compare>>;

    Inner heap;
    std::uint64_t next_stamp;  // above every stamp in the heap

    /// With VELKPP_CHECK_INVARIANTS, checks that every stamp is below next_stamp. O(n).
    inline void _verify() const noexcept;

public:
    /// Refers to one element, as MutableHeap::Handle does.
    using Handle = typename Inner::Handle;

    /// An empty heap with a default-constructed comparison.
    inline StableMutableHeap();
    /// An empty heap ordered by a copy of _compare.
    inline explicit StableMutableHeap(const Compare &_compare);
    /// A heap of the elements of [first, last) in O(n); equal elements leave in range order.
    /// Requires: It an input iterator whose values make an Element.
    /// Throws: std::bad_alloc, what reading the range or making an Element throws.
    template <typename It, typename = detail::IfHeapIterator<It>>
    inline StableMutableHeap(It first, It last, const Compare &_compare = Compare());
    /// As StableMutableHeap(first, last, _compare), and writes each element's handle to
    /// handles, in range order. Requires: Out an output iterator of Handle.
    template <typename It, typename Out, typename = detail::IfHeapIterator<It>,
              typename = typename std::enable_if<!std::is_convertible<Out, Compare>::value>::type>
    inline StableMutableHeap(It first, It last, Out handles, const Compare &_compare = Compare());

    /// Adds a copy of _value, after every equal element, and returns its handle.
    /// Throws: std::bad_alloc, or what copying Element throws; the heap is then unchanged.
    inline Handle push(const Element &_value);
    /// Adds _value, moved in; otherwise as push(const Element &).
    inline Handle push(Element &&_value);
    /// Adds Element(args...), constructed in place; otherwise as push.
    template <typename... Args>
    inline Handle emplace(Args &&...args);
    /// The element of _handle. Requires: _handle refers to an element of this heap.
    inline const Element &get(Handle _handle) const noexcept;
    /// Replaces the element of _handle by a copy of _value; it keeps its place among
    /// equal elements. Requires: _handle refers to an element of this heap.
    /// Throws: what copying Element throws, changing nothing.
    inline void update(Handle _handle, const Element &_value);
    /// Replaces the element of _handle by _value, moved in; otherwise as the copying form.
    inline void update(Handle _handle, Element &&_value) noexcept;
    /// Removes the element of _handle. Requires: _handle refers to an element of this heap.
    inline void erase(Handle _handle) noexcept;

    /// The greatest element, the earliest of equal ones; valid until the heap next changes.
    /// Throws: std::out_of_range on an empty heap.
    inline const Element &top() const;
    /// The handle of top(). Throws: std::out_of_range on an empty heap.
    inline Handle topHandle() const;
    /// Removes top(). Throws: std::out_of_range on an empty heap, changing nothing.
    inline void pop();
    /// Removes top() and returns it, moved out.
    /// Throws: std::out_of_range on an empty heap, changing nothing.
    inline Element extract();
    /// The number of elements.
    inline size_t size() const noexcept;
    /// 1 when the heap holds no element, else 0.
    inline size_t empty() const noexcept;
    /// Makes room for _count elements in all, as MutableHeap::reserve does.
    inline void reserve(size_t _count);
    /// Removes every element; their handles refer to nothing.
    inline void clear() noexcept;
    /// Moves every element of *_heap2 into this heap, after this heap's equal elements,
    /// and leaves *_heap2 empty; handles follow their elements. merge(nullptr) and
    /// merge(this) do nothing. Costs as MutableHeap::merge, plus O(m) for the stamps.
    /// Requires: both heaps order alike. Throws: std::bad_alloc, with both heaps unchanged.
    inline void merge(StableMutableHeap *_heap2);
    /// Removes every element for which _pred(element) is true and returns how many, as
    /// MutableHeap::eraseIf does: a _pred that throws leaves the heap unchanged.
    template <typename Pred>
    inline size_t eraseIf(Pred _pred);
    /// Exchanges the elements, handles following them, and the comparisons.
    inline void swap(StableMutableHeap &other) noexcept(noexcept(heap.swap(other.heap)));
    /// Calls f(Handle, const Element &) for every element, in no promised order.
    /// Requires: f does not change the heap.
    template <typename F>
    inline void forEach(F f) const;
};

/// Exchanges the elements and the comparisons of a and b.
template <typename Element, typename Compare>
inline void swap(StableMutableHeap<Element, Compare> &a,
                 StableMutableHeap<Element, Compare> &b) noexcept(noexcept(a.swap(b)));

/// MergeableHeap with a stable order: among equal elements, the one pushed first leaves
/// first (the earliest in the range, after a range construction), and after merge this
/// heap's elements come before the donor's, each side in its own order. Every member of
/// MergeableHeap is here, with the same results and costs, but that merge and moveTo
/// also walk the donor's elements once (O(m), in O(log m) stack) to restamp them. Each
/// element carries a 64-bit push stamp beside it. The order holds for fewer than 2^64
/// pushes over the heap's life, merged heaps' included.
/// \headerfile StableHeap.h <velkpp/dsa/StableHeap.hpp>
template <typename Element, typename Compare = std::less<Element>>
class StableMergeableHeap {
    using Stamped = detail::HeapStamped<Element>;
    using Inner = MergeableHeap<Stamped, detail::HeapStampCompare<Compare>>;
    using Node = typename Inner::Node;

    Inner heap;
    std::uint64_t next_stamp;  // above every stamp in the heap

    /// Adds _shift to every stamp below _node; recurses on right children only, whose
    /// subtrees weigh at most half their parent's.
    inline static void _restamp(Node *_node, std::uint64_t _shift) noexcept;
    /// With VELKPP_CHECK_INVARIANTS, checks that every stamp is below next_stamp. O(n).
    inline void _verify() const noexcept;

public:
    /// An empty heap with a default-constructed comparison.
    inline StableMergeableHeap();
    /// An empty heap ordered by a copy of _compare.
    inline explicit StableMergeableHeap(const Compare &_compare);
    /// A heap of the elements of [first, last) in O(n), one allocation per element; equal
    /// elements leave in range order.
    /// Requires: It an input iterator whose values make an Element.
    /// Throws: std::bad_alloc, what reading the range or making an Element throws.
    template <typename It, typename = detail::IfHeapIterator<It>>
    inline StableMergeableHeap(It first, It last, const Compare &_compare = Compare());

    /// Moves every element into *other, as other->merge(this) does, and leaves this heap
    /// empty. moveTo(this) and moveTo(nullptr) do nothing.
    inline void moveTo(StableMergeableHeap *other) noexcept;
    /// The greatest element, the earliest of equal ones.
    /// Throws: std::out_of_range on an empty heap.
    inline const Element &top() const;
    /// The number of elements.
    inline size_t size() const noexcept;
    /// 1 when the heap holds no element, else 0.
    inline size_t empty() const noexcept;
    /// Adds a copy of _value, after every equal element: one allocation.
    /// Throws: std::bad_alloc, or what copying Element throws; the heap is then unchanged.
    inline void push(const Element &_value);
    /// Adds _value, moved into its node; otherwise as push(const Element &).
    inline void push(Element &&_value);
    /// Adds Element(args...), constructed in its node; otherwise as push.
    template <typename... Args>
    inline void emplace(Args &&...args);
    /// Removes top(). Throws: std::out_of_range on an empty heap, changing nothing.
    inline void pop();
    /// Removes top() and returns it, moved out. Otherwise as pop().
    inline Element extract();
    /// Releases every node; the heap is empty and usable.
    inline void clear() noexcept;
    /// Moves every element of *_heap2 into this heap, after this heap's equal elements,
    /// and leaves *_heap2 empty. merge(nullptr) and merge(this) do nothing.
    /// Requires: both heaps order alike.
    inline void merge(StableMergeableHeap *_heap2) noexcept;
    /// Exchanges the elements and the comparisons of the two heaps.
    inline void swap(StableMergeableHeap &other) noexcept(noexcept(heap.swap(other.heap)));
};

/// Exchanges the elements and the comparisons of a and b.
template <typename Element, typename Compare>
inline void swap(StableMergeableHeap<Element, Compare> &a,
                 StableMergeableHeap<Element, Compare> &b) noexcept(noexcept(a.swap(b)));

}  // namespace velk

#endif  // VELKPP_DSA_STABLEHEAP_H

// Included alone, this file brings in its definitions; the include guards end the cycle.
#include "StableHeap.hpp"
