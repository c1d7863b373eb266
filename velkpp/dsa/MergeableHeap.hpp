// velkpp/dsa/MergeableHeap.hpp - definitions of velkpp/dsa/Heaps.h.
#ifndef VELKPP_DSA_MERGEABLEHEAP_HPP
#define VELKPP_DSA_MERGEABLEHEAP_HPP

#include "Heaps.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace velk {

template <typename Element>
inline MergeableHeap<Element>::Node::Node(const Element &_value)
    : value(_value), l_child(nullptr), r_child(nullptr), weight(1) {}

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
    if (_left == nullptr)
        return _right;
    if (_right == nullptr)
        return _left;
    if (_left->value < _right->value)
        std::swap(_left, _right);
    // Descends right paths only: no deeper than log2 of the two sizes together.
    _left->r_child = _merge(_left->r_child, _right);
    const size_t lw = _left->l_child != nullptr ? _left->l_child->weight : 0;
    const size_t rw = _left->r_child != nullptr ? _left->r_child->weight : 0;
    if (lw < rw)
        std::swap(_left->l_child, _left->r_child);
    _left->weight = lw + rw + 1;
    return _left;
}

template <typename Element>
inline MergeableHeap<Element>::MergeableHeap() : root(nullptr) {}

template <typename Element>
inline MergeableHeap<Element>::MergeableHeap(const MergeableHeap &other)
    : root(_dup(other.root)) {}

template <typename Element>
inline MergeableHeap<Element>::MergeableHeap(MergeableHeap &&other) noexcept
    : root(other.root) {
    other.root = nullptr;
}

template <typename Element>
inline MergeableHeap<Element>::~MergeableHeap() {
    _clear(root);
}

template <typename Element>
inline auto MergeableHeap<Element>::operator=(const MergeableHeap &other) -> MergeableHeap & {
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
    Node *const l = root->l_child;
    Node *const r = root->r_child;
    delete root;
    root = _merge(l, r);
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
