// SPDX-License-Identifier: MIT
// velkpp/dsa/MergeableHeap.hpp - definitions of velkpp/dsa/Heaps.h.
#ifndef VELKPP_DSA_MERGEABLEHEAP_HPP
#define VELKPP_DSA_MERGEABLEHEAP_HPP

#include "Heaps.h"

#include "../detail/error.hpp"

#include <cstdint>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace velk {

template <typename Element, typename Compare>
template <typename... Args>
inline MergeableHeap<Element, Compare>::Node::Node(Args &&...args)
    : value(std::forward<Args>(args)...), l_child(nullptr), r_child(nullptr), weight(1) {}

template <typename Element, typename Compare>
inline void MergeableHeap<Element, Compare>::_clear(Node *_node) noexcept {
    // Rotate each left child up until the node has none, then release it and go
    // right: every node is visited a bounded number of times, with no stack at all
    // (ascending pushes build a left chain as long as the heap).
    while (_node != nullptr) {
        Node *const left = _node->l_child;
        if (left != nullptr) {
            _node->l_child = left->r_child;
            left->r_child = _node;
            _node = left;
        } else {
            Node *const right = _node->r_child;
            delete _node;
            _node = right;
        }
    }
}

template <typename Element, typename Compare>
inline auto MergeableHeap<Element, Compare>::_dup(const Node *_node) -> Node * {
    static_assert(std::is_copy_constructible<Element>::value,
                  "MergeableHeap: copying a heap copies its elements, and this Element "
                  "cannot be copied; move the heap, or swap it, instead");
    if (_node == nullptr)
        return nullptr;
    // An explicit work list of (source, slot to fill) instead of recursion. Every
    // slot is null until filled, so a partial copy is a valid tree to release.
    Node *copy = nullptr;
    try {
        std::vector<std::pair<const Node *, Node **>> work;
        const Node *src = _node;
        Node **slot = &copy;
        for (;;) {
            // Walk down the left side; right subtrees wait in the list.
            while (src != nullptr) {
                Node *const made = new Node(src->value);
                made->weight = src->weight;
                *slot = made;
                if (src->r_child != nullptr)
                    work.emplace_back(src->r_child, &made->r_child);
                src = src->l_child;
                slot = &made->l_child;
            }
            if (work.empty())
                break;
            src = work.back().first;
            slot = work.back().second;
            work.pop_back();
        }
    } catch (...) {
        _clear(copy);
        throw;
    }
    return copy;
}

template <typename Element, typename Compare>
inline auto MergeableHeap<Element, Compare>::_exchangeSlot(Node *_node, bool _exchange) noexcept
    -> Node ** {
    // The plain form:
    //     if (_exchange) {
    //         _node->r_child = _node->l_child;
    //         return &_node->l_child;
    //     }
    //     return &_node->r_child;
    // computed with masks instead: on random data the exchange is close to a coin flip, and
    // a mispredicted branch costs more than the masks (BM_PushRandomPopAll and
    // BM_MeldThenDrain while the heap fits in cache, BM_PushDescendingPopAll at every size).
    // Without an exchange r_child is cleared, but it is the slot filled next.
    const uintptr_t mask = uintptr_t(0) - uintptr_t(_exchange);
    const uintptr_t lc = reinterpret_cast<uintptr_t>(_node->l_child);
    const uintptr_t ls = reinterpret_cast<uintptr_t>(&_node->l_child);
    const uintptr_t rs = reinterpret_cast<uintptr_t>(&_node->r_child);
    _node->r_child = reinterpret_cast<Node *>(lc & mask);
    return reinterpret_cast<Node **>((ls & mask) | (rs & ~mask));
}

template <typename Element, typename Compare>
inline auto MergeableHeap<Element, Compare>::_merge(Node *_left, Node *_right) noexcept -> Node * {
    // The textbook meld, run top-down in one pass with no recursion: the weight of a meld is
    // the sum of its inputs' weights, so at each winner both its new weight and the weight
    // of its melded right side are known before descending, and the leftist exchange is
    // decided on the way down, as the recursive meld decides it on the way back up. The
    // winner's old right subtree stays the first argument of the next step, so ties are
    // kept the same way. A comparison that threw part-way would leave weights already
    // raised and the current slot unfilled (a subtree lost, or a child linked twice):
    // hence noexcept.
    Compare &order = this->compare();
    Node *result = nullptr;
    Node **slot = &result;
    while (_left != nullptr && _right != nullptr) {
        // A branch, not a computed select: a predicted branch lets the next node's load
        // start early (BM_PushRandomPopAll, BM_MeldThenDrain).
        if (order(_left->value, _right->value))
            std::swap(_left, _right);
        Node *const rest = _left->r_child;
        const size_t restw = rest != nullptr ? rest->weight : 0;
        // The left weight follows from the node's own: no visit to the left child.
        const size_t lw = _left->weight - 1 - restw;
        const size_t rw = restw + _right->weight;
        _left->weight = lw + rw + 1;
        *slot = _left;
        slot = _exchangeSlot(_left, lw < rw);  // the melded side goes into the slot returned
        _left = rest;
    }
    *slot = _left != nullptr ? _left : _right;
    return result;
}

template <typename Element, typename Compare>
template <typename... Args>
inline void MergeableHeap<Element, Compare>::_insert(Args &&...args) {
    Node *const new_node = new Node(std::forward<Args>(args)...);  // may throw: nothing changed
    root = _merge(root, new_node);
}

template <typename Element, typename Compare>
inline MergeableHeap<Element, Compare>::MergeableHeap() : root(nullptr) {}

template <typename Element, typename Compare>
inline MergeableHeap<Element, Compare>::MergeableHeap(const Compare &_compare)
    : detail::HeapCompare<Compare>(_compare), root(nullptr) {}

template <typename Element, typename Compare>
inline MergeableHeap<Element, Compare>::MergeableHeap(const MergeableHeap &other)
    : detail::HeapCompare<Compare>(other.compare()), root(_dup(other.root)) {}

template <typename Element, typename Compare>
inline MergeableHeap<Element, Compare>::MergeableHeap(MergeableHeap &&other) noexcept(
    std::is_nothrow_copy_constructible<Compare>::value)
    : detail::HeapCompare<Compare>(other.compare()), root(other.root) {
    other.root = nullptr;
}

template <typename Element, typename Compare>
inline MergeableHeap<Element, Compare>::~MergeableHeap() {
    _clear(root);
}

template <typename Element, typename Compare>
inline auto MergeableHeap<Element, Compare>::operator=(const MergeableHeap &other)
    -> MergeableHeap & {
    if (&other == this)
        return *this;
    MergeableHeap copy(other);  // may throw: nothing has changed yet
    swap(copy);
    return *this;
}

template <typename Element, typename Compare>
inline auto MergeableHeap<Element, Compare>::operator=(MergeableHeap &&other) noexcept(
    std::is_nothrow_swappable<Compare>::value) -> MergeableHeap & {
    if (&other != this) {
        clear();
        swap(other);
    }
    return *this;
}

template <typename Element, typename Compare>
inline void MergeableHeap<Element, Compare>::moveTo(MergeableHeap *other) noexcept {
    if (other != nullptr)
        other->merge(this);
}

template <typename Element, typename Compare>
inline auto MergeableHeap<Element, Compare>::top() const -> const Element & {
    if (root == nullptr)
        detail::fail<std::out_of_range>("MergeableHeap::top", "the heap is empty");
    return root->value;
}

template <typename Element, typename Compare>
inline size_t MergeableHeap<Element, Compare>::size() const noexcept {
    return root != nullptr ? root->weight : 0;
}

template <typename Element, typename Compare>
inline size_t MergeableHeap<Element, Compare>::empty() const noexcept {
    return size() == 0 ? 1 : 0;
}

template <typename Element, typename Compare>
inline void MergeableHeap<Element, Compare>::push(const Element &_value) {
    _insert(_value);
}

template <typename Element, typename Compare>
inline void MergeableHeap<Element, Compare>::push(Element &&_value) {
    _insert(std::move(_value));
}

template <typename Element, typename Compare>
template <typename... Args>
inline void MergeableHeap<Element, Compare>::emplace(Args &&...args) {
    _insert(std::forward<Args>(args)...);
}

template <typename Element, typename Compare>
inline void MergeableHeap<Element, Compare>::pop() {
    if (root == nullptr)
        detail::fail<std::out_of_range>("MergeableHeap::pop", "the heap is empty");
    Node *const old = root;
    root = _merge(old->l_child, old->r_child);
    delete old;  // after the meld: its loads need not wait for the release
}

template <typename Element, typename Compare>
inline auto MergeableHeap<Element, Compare>::extract() -> Element {
    if (root == nullptr)
        detail::fail<std::out_of_range>("MergeableHeap::extract", "the heap is empty");
    Node *const old = root;
    Element value(std::move(old->value));  // may throw: the tree is untouched
    root = _merge(old->l_child, old->r_child);
    delete old;
    return value;
}

template <typename Element, typename Compare>
inline void MergeableHeap<Element, Compare>::clear() noexcept {
    _clear(root);
    root = nullptr;
}

template <typename Element, typename Compare>
inline void MergeableHeap<Element, Compare>::merge(MergeableHeap *_heap2) noexcept {
    if (_heap2 == nullptr || _heap2 == this)
        return;
    root = _merge(root, _heap2->root);
    _heap2->root = nullptr;
}

template <typename Element, typename Compare>
inline void MergeableHeap<Element, Compare>::swap(MergeableHeap &other) noexcept(
    std::is_nothrow_swappable<Compare>::value) {
    using std::swap;
    swap(this->compare(), other.compare());
    swap(root, other.root);
}

template <typename Element, typename Compare>
inline void swap(MergeableHeap<Element, Compare> &a,
                 MergeableHeap<Element, Compare> &b) noexcept(noexcept(a.swap(b))) {
    a.swap(b);
}

}  // namespace velk

#endif  // VELKPP_DSA_MERGEABLEHEAP_HPP
