// SPDX-License-Identifier: MIT
// velkpp/dsa/MergeableHeap.hpp - definitions of velkpp/dsa/Heaps.h.
#ifndef VELKPP_DSA_MERGEABLEHEAP_HPP
#define VELKPP_DSA_MERGEABLEHEAP_HPP

#include "Heaps.h"

#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace velk {

template <typename Element>
inline MergeableHeap<Element>::Node::Node(const Element &_value)
    : value(_value), r_child(nullptr), weight(1), l_child(nullptr) {}

template <typename Element>
inline void MergeableHeap<Element>::_clear(Node *_node) noexcept {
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

template <typename Element>
inline auto MergeableHeap<Element>::_dup(const Node *_node) -> Node * {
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

template <typename Element>
inline auto MergeableHeap<Element>::_merge(Node *_left, Node *_right) -> Node * {
    // One pass down the right paths, with no recursion and no stack. The weight of a
    // meld is the sum of its inputs' weights, so at each winner both its new weight
    // and the weight of its melded right side are known before descending: the
    // leftist exchange is decided on the way down, exactly as the recursive meld
    // decides it on the way back up. The winner's old right subtree stays the first
    // argument of the next step, so ties are kept the same way. The comparison stays
    // a branch: a predicted branch lets the next node's load start early.
    Node *result = nullptr;
    Node **slot = &result;
    while (_left != nullptr && _right != nullptr) {
        if (_left->value < _right->value)
            std::swap(_left, _right);
        Node *const rest = _left->r_child;
        const size_t restw = rest != nullptr ? rest->weight : 0;
        // The left weight follows from the node's own: no visit to the left child.
        const size_t lw = _left->weight - 1 - restw;
        const size_t rw = restw + _right->weight;
        _left->weight = lw + rw + 1;
        *slot = _left;
        // The exchange is computed, not branched on: no load waits for it, and on
        // random data it is close to a coin flip. The melded side goes to the left
        // slot on an exchange, the old left child to the right; without one, the
        // right slot is filled below, so its value in between does not matter.
        const uintptr_t mask = uintptr_t(0) - uintptr_t(lw < rw);
        const uintptr_t lc = reinterpret_cast<uintptr_t>(_left->l_child);
        const uintptr_t ls = reinterpret_cast<uintptr_t>(&_left->l_child);
        const uintptr_t rs = reinterpret_cast<uintptr_t>(&_left->r_child);
        _left->r_child = reinterpret_cast<Node *>(lc & mask);
        slot = reinterpret_cast<Node **>((ls & mask) | (rs & ~mask));
        _left = rest;
    }
    *slot = _left != nullptr ? _left : _right;
    return result;
}

template <typename Element>
inline MergeableHeap<Element>::MergeableHeap() : root(nullptr) {}

template <typename Element>
inline MergeableHeap<Element>::MergeableHeap(const MergeableHeap &other) : root(_dup(other.root)) {}

template <typename Element>
inline MergeableHeap<Element>::MergeableHeap(MergeableHeap &&other) noexcept : root(other.root) {
    other.root = nullptr;
}

template <typename Element>
inline MergeableHeap<Element>::~MergeableHeap() {
    _clear(root);
}

template <typename Element>
inline auto MergeableHeap<Element>::operator=(const MergeableHeap &other) -> MergeableHeap & {
    if (&other == this)
        return *this;
    Node *const copy = _dup(other.root);  // may throw: nothing has changed yet
    _clear(root);
    root = copy;
    return *this;
}

template <typename Element>
inline auto MergeableHeap<Element>::operator=(MergeableHeap &&other) noexcept -> MergeableHeap & {
    if (&other != this) {
        _clear(root);
        root = other.root;
        other.root = nullptr;
    }
    return *this;
}

template <typename Element>
inline void MergeableHeap<Element>::moveTo(MergeableHeap *other) {
    if (other == nullptr || other == this)
        return;
    other->root = _merge(other->root, root);
    root = nullptr;
}

template <typename Element>
inline auto MergeableHeap<Element>::top() const -> const Element & {
    if (root == nullptr)
        throw std::out_of_range("MergeableHeap: top of an empty heap");
    return root->value;
}

template <typename Element>
inline size_t MergeableHeap<Element>::size() const {
    return root != nullptr ? root->weight : 0;
}

template <typename Element>
inline size_t MergeableHeap<Element>::empty() const {
    return size() == 0 ? 1 : 0;
}

template <typename Element>
inline void MergeableHeap<Element>::push(const Element &_value) {
    Node *const new_node = new Node(_value);
    root = _merge(root, new_node);
}

template <typename Element>
inline void MergeableHeap<Element>::pop() {
    if (root == nullptr)
        throw std::out_of_range("MergeableHeap: pop of an empty heap");
    Node *const old = root;
    root = _merge(old->l_child, old->r_child);
    delete old;  // after the meld: its loads need not wait for the release
}

template <typename Element>
inline void MergeableHeap<Element>::clear() {
    _clear(root);
    root = nullptr;
}

template <typename Element>
inline void MergeableHeap<Element>::merge(MergeableHeap *_heap2) {
    if (_heap2 == nullptr || _heap2 == this)
        return;
    root = _merge(root, _heap2->root);
    _heap2->root = nullptr;
}

}  // namespace velk

#endif  // VELKPP_DSA_MERGEABLEHEAP_HPP
