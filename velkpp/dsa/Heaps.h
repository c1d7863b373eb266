// SPDX-License-Identifier: MIT
// velkpp/dsa/Heaps.h - declarations only: #include <velkpp/dsa/MergeableHeap.hpp>.
#ifndef VELKPP_DSA_HEAPS_H
#define VELKPP_DSA_HEAPS_H

#include "detail/HeapCompare.hpp"
#include "detail/HeapRange.hpp"

#include <cstddef>
#include <functional>
#include <type_traits>

namespace velk {

template <typename Element, typename Compare>
class StableMergeableHeap;

/// A heap that melds: a weight-biased leftist tree, one node per element. The greatest
/// element by Compare is on top: with std::less (the default) a max-heap, with
/// std::greater a min-heap. Compare(a, b) is the only comparison made, and it must not
/// throw: one that throws ends the program through std::terminate instead of leaving a
/// half-melded tree. Push, pop and meld cost O(log n); top, size and empty O(1).
///
/// Ties (Compare false both ways: equal elements, NaN): on push, an equal element
/// already on top stays on top; on a meld, the receiving heap's root wins. No order
/// among equal elements is promised after pops.
///
/// Element may be move-only: everything but copying the heap works with it.
/// \headerfile Heaps.h <velkpp/dsa/MergeableHeap.hpp>
/// \par Example
/// \snippet ExamplesTest.cpp MergeableHeap
template <typename Element, typename Compare = std::less<Element>>
class MergeableHeap : private detail::HeapCompare<Compare> {
    struct Node {
        // A meld step reads the value, the weight and the right child of each node it
        // passes and writes both children: every field is hot, none comes first for it.
        // The children are an array so that the slot a step fills next is an index.
        Element value;
        Node *child[2];  // left, right
        size_t weight;   // nodes in this subtree; the left child's is never below the right's

        template <typename... Args>
        inline explicit Node(Args &&...args);
    };

    Node *root;

    // The stable heap restamps a donor's nodes in place before a merge.
    template <typename, typename>
    friend class StableMergeableHeap;

    /// Releases the subtree at _node, in bounded stack.
    inline static void _clear(Node *_node) noexcept;
    /// A deep copy of the subtree at _node: same shape, weights and values.
    /// On failure nothing is left allocated.
    inline static Node *_dup(const Node *_node);
    /// The leftist exchange at _node, whose right subtree is being melded: when _exchange,
    /// the left child moves to the right and the left slot is returned for the melded
    /// side, else the right slot, which the caller must fill (it holds a copy of the left
    /// child until then).
    inline static Node **_exchangeSlot(Node *_node, bool _exchange) noexcept;
    /// Melds two trees and returns the new root; _left keeps the top on ties.
    inline Node *_merge(Node *_left, Node *_right) noexcept;
    /// Melds in a new node holding Element(args...); on a throw nothing changes.
    template <typename... Args>
    inline void _insert(Args &&...args);
    /// With VELKPP_CHECK_INVARIANTS, checks every node's weight (one more than its
    /// children's), the leftist rule (the left child weighs no less than the right) and the
    /// order (no child above its parent), and reports the first node that breaks one. O(n).
    inline void _verify() const;

public:
    /// An empty heap with a default-constructed comparison.
    inline MergeableHeap();
    /// An empty heap ordered by a copy of _compare.
    inline explicit MergeableHeap(const Compare &_compare);
    /// A heap of the elements of [first, last), ordered by a copy of _compare, in O(n):
    /// one allocation per element, as push makes, and a passing array of n pointers;
    /// neighbours are melded round by round. Among equal greatest elements the earliest in
    /// the range is on top, as pushes in range order would leave it.
    /// Requires: It an input iterator whose values make an Element.
    /// Throws: std::bad_alloc, what reading the range or making an Element throws; nothing
    /// is then left allocated.
    template <typename It, typename = detail::IfHeapIterator<It>>
    inline MergeableHeap(It first, It last, const Compare &_compare = Compare());
    /// An independent copy of other, comparison included, with the same pop order.
    /// Requires: Element copy-constructible (a static_assert says so otherwise).
    inline MergeableHeap(const MergeableHeap &other);
    /// Takes over other's elements and a copy of its comparison; other is left empty
    /// and keeps its comparison.
    inline MergeableHeap(MergeableHeap &&other) noexcept(
        std::is_nothrow_copy_constructible<Compare>::value);
    /// Releases every node.
    inline ~MergeableHeap();
    /// Replaces the contents and the comparison by copies of other's. Strong guarantee;
    /// self-safe.
    inline MergeableHeap &operator=(const MergeableHeap &other);
    /// Releases this heap's nodes and takes over other's; the comparisons are exchanged,
    /// so other is left empty, ordered by this heap's former comparison.
    inline MergeableHeap &
    operator=(MergeableHeap &&other) noexcept(std::is_nothrow_swappable<Compare>::value);

    /// Moves every element into *other, as other->merge(this) does (other's elements
    /// win ties), and leaves this heap empty. moveTo(this) and moveTo(nullptr) do nothing.
    inline void moveTo(MergeableHeap *other) noexcept;

    /// The greatest element; valid until it is popped or the heap is destroyed.
    /// Throws: std::out_of_range on an empty heap.
    inline const Element &top() const;
    /// The number of elements.
    inline size_t size() const noexcept;
    /// 1 when the heap holds no element, else 0.
    inline size_t empty() const noexcept;
    /// Adds a copy of _value: one allocation; an equal element already on top stays on top.
    /// Throws: std::bad_alloc, or what copying Element throws; the heap is then unchanged.
    inline void push(const Element &_value);
    /// Adds _value, moved into its node; otherwise as push(const Element &).
    inline void push(Element &&_value);
    /// Adds Element(args...), constructed in its node; otherwise as push.
    template <typename... Args>
    inline void emplace(Args &&...args);
    /// Removes the top element; the meld of its children cannot fail.
    /// Throws: std::out_of_range on an empty heap, changing nothing.
    inline void pop();
    /// Removes the top element and returns it, moved out of its node: move-only elements
    /// come out whole. Otherwise as pop().
    /// Throws: std::out_of_range on an empty heap, changing nothing; what moving Element
    /// throws, with the heap unchanged but for what that move did to the top.
    inline Element extract();
    /// Releases every node; the heap is empty and usable.
    inline void clear() noexcept;
    /// Moves every element of *_heap2 into this heap (this heap's elements win ties)
    /// and leaves *_heap2 empty; relinks only. merge(nullptr) and merge(this) do nothing.
    /// Requires: both heaps order alike; this heap's comparison is the one used, so
    /// melding heaps whose comparisons differ breaks the order of the result.
    inline void merge(MergeableHeap *_heap2) noexcept;
    /// Exchanges the elements and the comparisons of the two heaps.
    inline void swap(MergeableHeap &other) noexcept(std::is_nothrow_swappable<Compare>::value);
};

/// Exchanges the elements and the comparisons of a and b.
template <typename Element, typename Compare>
inline void swap(MergeableHeap<Element, Compare> &a,
                 MergeableHeap<Element, Compare> &b) noexcept(noexcept(a.swap(b)));

}  // namespace velk

#endif  // VELKPP_DSA_HEAPS_H

// Included alone, this file brings in its definitions; the include guards end the cycle.
#include "MergeableHeap.hpp"
