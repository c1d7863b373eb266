// SPDX-License-Identifier: MIT
// velkpp/dsa/MergeableHeap.hpp - definitions of velkpp/dsa/Heaps.h.
#ifndef VELKPP_DSA_MERGEABLEHEAP_HPP
#define VELKPP_DSA_MERGEABLEHEAP_HPP

#include "Heaps.h"

#include "../detail/Error.hpp"
#include "../detail/Invariant.hpp"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace velk {

template <typename Element, typename Compare>
template <typename... Args>
inline MergeableHeap<Element, Compare>::Node::Node(Args &&...args)
    : value(std::forward<Args>(args)...), child{nullptr, nullptr}, weight(1) {}

template <typename Element, typename Compare>
inline void MergeableHeap<Element, Compare>::_clear(Node *_node) noexcept {
    // Rotate each left child up until the node has none, then release it and go
    // right: every node is visited a bounded number of times, with no stack at all
    // (ascending pushes build a left chain as long as the heap).
    while (_node != nullptr) {
        Node *const left = _node->child[0];
        if (left != nullptr) {
            _node->child[0] = left->child[1];
            left->child[1] = _node;
            _node = left;
        } else {
            Node *const right = _node->child[1];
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
                if (src->child[1] != nullptr)
                    work.emplace_back(src->child[1], &made->child[1]);
                src = src->child[0];
                slot = &made->child[0];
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
    //         _node->child[1] = _node->child[0];
    //         return &_node->child[0];
    //     }
    //     return &_node->child[1];
    // computed without a branch instead: on random data the exchange is close to a coin
    // flip, and a mispredicted branch costs more (BM_PushRandomPopAll and BM_MeldThenDrain
    // while the heap fits in cache, BM_PushDescendingPopAll at every size). The left child
    // is copied right either way: without an exchange the right slot is the one returned,
    // and the meld fills it next.
    _node->child[1] = _node->child[0];
    return &_node->child[1 - size_t(_exchange)];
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
    if (_left == nullptr)
        return _right;
    if (_right == nullptr)
        return _left;
    Compare &order = this->compare();
    Node *result = nullptr;
    Node **slot = &result;
    size_t wl = _left->weight, wr = _right->weight;  // the weights of _left and _right
    for (;;) {
        // A branch, not a computed select: a predicted branch lets the next node's load
        // start early (BM_PushRandomPopAll, BM_MeldThenDrain). The two weights ride along
        // in locals, so a step reads one weight, the next node's.
        if (order(_left->value, _right->value)) {
            std::swap(_left, _right);
            std::swap(wl, wr);
        }
        Node *const rest = _left->child[1];
        _left->weight = wl + wr;
        *slot = _left;
        // One test per step besides the comparison: the meld ends where the winner's right
        // side is empty (BM_MeldThenDrain, BM_PushRandomPopAll). Its left side weighs
        // wl - 1 - restw, the melded right side restw + wr; no memory holds nodes enough
        // for 2 * restw + wr to overflow.
        if (rest == nullptr) {
            *_exchangeSlot(_left, wl - 1 < wr) = _right;
            return result;
        }
        const size_t restw = rest->weight;
        slot = _exchangeSlot(_left, wl - 1 < 2 * restw + wr);
        _left = rest;
        wl = restw;
    }
}

template <typename Element, typename Compare>
template <typename... Args>
inline void MergeableHeap<Element, Compare>::_insert(Args &&...args) {
    Node *const new_node = new Node(std::forward<Args>(args)...);  // may throw: nothing changed
    root = _merge(root, new_node);
    if (detail::checkInvariants)
        _verify();
}

template <typename Element, typename Compare>
inline void MergeableHeap<Element, Compare>::_verify() const {
    // Node by node, in preorder: each one's weight from its children's stored weights, so
    // that a walk of at most size() nodes checks every weight; a walk that would pass more
    // has met a cycle or a shared child.
    const size_t total = size();
    const Compare &order = this->compare();
    std::vector<const Node *> work;
    if (root != nullptr)
        work.push_back(root);
    for (size_t seen = 0; !work.empty(); ++seen) {
        const Node *const node = work.back();
        work.pop_back();
        const Node *const left = node->child[0], *const right = node->child[1];
        const size_t wl = left != nullptr ? left->weight : 0;
        const size_t wr = right != nullptr ? right->weight : 0;
        const char *broken = nullptr;
        if (seen >= total)
            broken = "more nodes than the root's weight";
        else if (node->weight != 1 + wl + wr)
            broken = "a weight is one more than its children's";
        else if (wl < wr)
            broken = "a left child weighs no less than the right";
        else if ((left != nullptr && order(node->value, left->value)) ||
                 (right != nullptr && order(node->value, right->value)))
            broken = "no child is greater than its parent";
        if (broken != nullptr)
            detail::invariantFailed("MergeableHeap", broken,
                                    "size " + std::to_string(total) + "; node " +
                                        std::to_string(seen) + " in preorder: weight " +
                                        std::to_string(node->weight) + ", children " +
                                        std::to_string(wl) + " and " + std::to_string(wr));
        if (right != nullptr)
            work.push_back(right);
        if (left != nullptr)
            work.push_back(left);
    }
}

template <typename Element, typename Compare>
inline MergeableHeap<Element, Compare>::MergeableHeap() : root(nullptr) {}

template <typename Element, typename Compare>
inline MergeableHeap<Element, Compare>::MergeableHeap(const Compare &_compare)
    : detail::HeapCompare<Compare>(_compare), root(nullptr) {}

template <typename Element, typename Compare>
template <typename It, typename>
inline MergeableHeap<Element, Compare>::MergeableHeap(It first, It last, const Compare &_compare)
    : detail::HeapCompare<Compare>(_compare), root(nullptr) {
    std::vector<Node *> trees;
    try {
        for (; first != last; ++first) {
            trees.push_back(nullptr);  // the room first: a node made is never lost
            trees.back() = new Node(*first);
        }
    } catch (...) {
        for (Node *node : trees)
            delete node;
        throw;
    }
    // Neighbours meld, round by round, the earlier on the left, which keeps the top on
    // ties: the earliest of the greatest ends on top. Each round halves the trees, and a
    // meld costs the log of its trees' sizes, so the rounds sum to O(n).
    for (size_t count = trees.size(); count > 1;) {
        size_t melded = 0;
        for (size_t i = 0; i + 1 < count; i += 2)
            trees[melded++] = _merge(trees[i], trees[i + 1]);
        if (count % 2 != 0)
            trees[melded++] = trees[count - 1];
        count = melded;
    }
    if (!trees.empty())
        root = trees[0];
    if (detail::checkInvariants)
        _verify();
}

template <typename Element, typename Compare>
inline MergeableHeap<Element, Compare>::MergeableHeap(const MergeableHeap &other)
    : detail::HeapCompare<Compare>(other.compare()), root(_dup(other.root)) {
    if (detail::checkInvariants)
        _verify();
}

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
    root = _merge(old->child[0], old->child[1]);
    delete old;  // after the meld: its loads need not wait for the release
    if (detail::checkInvariants)
        _verify();
}

template <typename Element, typename Compare>
inline auto MergeableHeap<Element, Compare>::extract() -> Element {
    if (root == nullptr)
        detail::fail<std::out_of_range>("MergeableHeap::extract", "the heap is empty");
    Node *const old = root;
    Element value(std::move(old->value));  // may throw: the tree is untouched
    root = _merge(old->child[0], old->child[1]);
    delete old;
    if (detail::checkInvariants)
        _verify();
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
    if (detail::checkInvariants)
        _verify();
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
