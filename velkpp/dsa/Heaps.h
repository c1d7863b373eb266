// SPDX-License-Identifier: MIT
// velkpp/dsa/Heaps.h - declarations; include MergeableHeap.hpp.
#ifndef VELKPP_DSA_HEAPS_H
#define VELKPP_DSA_HEAPS_H

#include <cstddef>

namespace velk {

/// A max-heap that melds: a weight-biased leftist tree, one node per element.
/// Element needs a copy constructor and operator<, the only comparison made; when
/// `<` is false both ways (equal values, NaN), the element that was there first
/// stays above. Push, pop and meld cost O(log n); top, size and empty O(1).
template <typename Element>
class MergeableHeap {
    struct Node {
        // The fields a meld reads at every step come first, so that they share a
        // cache line more often.
        Element value;
        Node *r_child;
        size_t weight;  // nodes in this subtree; l_child's is never below r_child's
        Node *l_child;

        inline explicit Node(const Element &_value);
    };

    Node *root;

    /// Releases the subtree at _node, in bounded stack.
    inline static void _clear(Node *_node) noexcept;
    /// A deep copy of the subtree at _node: same shape, weights and values.
    /// On failure nothing is left allocated.
    inline static Node *_dup(const Node *_node);
    /// Melds two trees and returns the new root; _left keeps the top on ties.
    inline static Node *_merge(Node *_left, Node *_right);

public:
    /// An empty heap.
    inline MergeableHeap();
    /// An independent copy of other, with the same pop order.
    inline MergeableHeap(const MergeableHeap &other);
    /// Takes over other's elements; other is left empty.
    inline MergeableHeap(MergeableHeap &&other) noexcept;
    /// Releases every node.
    inline ~MergeableHeap();
    /// Replaces the contents by a copy of other's. Strong guarantee; self-safe.
    inline MergeableHeap &operator=(const MergeableHeap &other);
    /// Releases this heap's nodes and takes over other's; other is left empty.
    inline MergeableHeap &operator=(MergeableHeap &&other) noexcept;

    /// Moves every element into *other, melded with other's tree as the first
    /// argument (other's elements win ties), and leaves this heap empty.
    /// moveTo(this) and moveTo(nullptr) do nothing.
    inline void moveTo(MergeableHeap *other);

    /// The greatest element; valid until it is popped or the heap is destroyed.
    /// Throws: std::out_of_range on an empty heap.
    inline const Element &top() const;
    /// The number of elements.
    inline size_t size() const;
    /// 1 when the heap holds no element, else 0.
    inline size_t empty() const;
    /// Adds a copy of _value: one allocation; on failure the heap is unchanged.
    inline void push(const Element &_value);
    /// Removes the top element.
    /// Throws: std::out_of_range on an empty heap, changing nothing.
    inline void pop();
    /// Releases every node; the heap is empty and usable.
    inline void clear();
    /// Moves every element of *_heap2 into this heap (this heap's elements win ties)
    /// and leaves *_heap2 empty; relinks only. merge(nullptr) and merge(this) do nothing.
    inline void merge(MergeableHeap *_heap2);
};

}  // namespace velk

#endif  // VELKPP_DSA_HEAPS_H
