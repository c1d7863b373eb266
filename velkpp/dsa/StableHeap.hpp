// SPDX-License-Identifier: MIT
// velkpp/dsa/StableHeap.hpp - definitions of velkpp/dsa/StableHeap.h.
#ifndef VELKPP_DSA_STABLEHEAP_HPP
#define VELKPP_DSA_STABLEHEAP_HPP

#include "StableHeap.h"

#include "../detail/Invariant.hpp"
#include "MergeableHeap.hpp"
#include "MutableHeap.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace velk {

// Two heaps that make equal elements leave in push order by storing each value with a 64-bit stamp
// in an inner heap ordered through HeapStampCompare. Pushes take their stamp from next_stamp and
// then advance it, while removals leave it alone. A merge first shifts the donor's stamps past
// this heap's, then joins the inner heaps and adds the two counters. Both classes depend on
// next_stamp being above every stored stamp, so whatever moves or clears elements has to adjust
// the counter with them.
template <typename Element, typename Compare>
inline void StableMutableHeap<Element, Compare>::_verify() const noexcept {
    heap.forEach([this](Handle, const Stamped &_entry) {
        // A stamp equal to next_stamp also fails, since the next push would be given the same
        // stamp and the two would have no order between them.
        if (_entry.stamp >= next_stamp)
            detail::invariantFailed("StableMutableHeap", "every stamp below the next",
                                    "stamp " + std::to_string(_entry.stamp) + ", next " +
                                        std::to_string(next_stamp));
    });
}

template <typename Element, typename Compare>
inline StableMutableHeap<Element, Compare>::StableMutableHeap() : heap(), next_stamp(0) {}

template <typename Element, typename Compare>
inline StableMutableHeap<Element, Compare>::StableMutableHeap(const Compare &_compare)
    : heap(detail::HeapStampCompare<Compare>(_compare)), next_stamp(0) {}

// The stamping iterator starts at 0, so three elements get 0, 1 and 2 and next_stamp becomes 3.
// heap is declared before next_stamp and therefore built first, which is what lets the initializer
// read heap.size().
template <typename Element, typename Compare>
template <typename It, typename>
inline StableMutableHeap<Element, Compare>::StableMutableHeap(It first, It last,
                                                              const Compare &_compare)
    : heap(detail::HeapStampIterator<It, Element>(first, 0),
           detail::HeapStampIterator<It, Element>(last, 0),
           detail::HeapStampCompare<Compare>(_compare)),
      next_stamp(heap.size()) {
    if (detail::checkInvariants)
        _verify();
}

// Stamps are given out as in the constructor without handles. Handle is the inner heap's own type,
// so the output iterator goes straight to the inner constructor, which writes the handles.
template <typename Element, typename Compare>
template <typename It, typename Out, typename, typename>
inline StableMutableHeap<Element, Compare>::StableMutableHeap(It first, It last, Out handles,
                                                              const Compare &_compare)
    : heap(detail::HeapStampIterator<It, Element>(first, 0),
           detail::HeapStampIterator<It, Element>(last, 0), handles,
           detail::HeapStampCompare<Compare>(_compare)),
      next_stamp(heap.size()) {
    if (detail::checkInvariants)
        _verify();
}

template <typename Element, typename Compare>
inline auto StableMutableHeap<Element, Compare>::push(const Element &_value) -> Handle {
    return emplace(_value);
}

template <typename Element, typename Compare>
inline auto StableMutableHeap<Element, Compare>::push(Element &&_value) -> Handle {
    return emplace(std::move(_value));
}

// Both push overloads end here. The stamp is passed as the first constructor argument of the
// stored entry, ahead of the element's own arguments. If construction throws, next_stamp has not
// moved, so the heap and its counter still agree.
template <typename Element, typename Compare>
template <typename... Args>
inline auto StableMutableHeap<Element, Compare>::emplace(Args &&...args) -> Handle {
    const Handle handle = heap.emplace(next_stamp, std::forward<Args>(args)...);
    ++next_stamp;  // only once the element is in
    if (detail::checkInvariants)
        _verify();
    return handle;
}

template <typename Element, typename Compare>
inline const Element &StableMutableHeap<Element, Compare>::get(Handle _handle) const noexcept {
    return heap.get(_handle).value;
}

template <typename Element, typename Compare>
inline void StableMutableHeap<Element, Compare>::update(Handle _handle, const Element &_value) {
    // Reusing the old stamp keeps the element's place among its equals; a fresh one would send it
    // behind them. The copy is finished before the inner heap is touched.
    Stamped entry(heap.get(_handle).stamp, _value);  // may throw: nothing changed
    heap.update(_handle, std::move(entry));
    if (detail::checkInvariants)
        _verify();
}

template <typename Element, typename Compare>
inline void StableMutableHeap<Element, Compare>::update(Handle _handle, Element &&_value) noexcept {
    // The temporary entry is complete, old stamp included, before the inner update starts to
    // overwrite the stored one.
    heap.update(_handle, Stamped(heap.get(_handle).stamp, std::move(_value)));
    if (detail::checkInvariants)
        _verify();
}

// The erased stamp leaves a gap that is not reused. Gaps do no harm, because stamps are only
// compared with each other and never used as positions.
template <typename Element, typename Compare>
inline void StableMutableHeap<Element, Compare>::erase(Handle _handle) noexcept {
    heap.erase(_handle);
}

template <typename Element, typename Compare>
inline const Element &StableMutableHeap<Element, Compare>::top() const {
    return heap.top().value;
}

template <typename Element, typename Compare>
inline auto StableMutableHeap<Element, Compare>::topHandle() const -> Handle {
    return heap.topHandle();
}

// next_stamp stays as it is even when the last element leaves; only clear, or being the donor of a
// merge, sets it back to 0.
template <typename Element, typename Compare>
inline void StableMutableHeap<Element, Compare>::pop() {
    heap.pop();
}

template <typename Element, typename Compare>
inline Element StableMutableHeap<Element, Compare>::extract() {
    return std::move(heap.extract().value);
}

template <typename Element, typename Compare>
inline size_t StableMutableHeap<Element, Compare>::size() const noexcept {
    return heap.size();
}

template <typename Element, typename Compare>
inline size_t StableMutableHeap<Element, Compare>::empty() const noexcept {
    return heap.empty();
}

template <typename Element, typename Compare>
inline void StableMutableHeap<Element, Compare>::reserve(size_t _count) {
    heap.reserve(_count);
}

template <typename Element, typename Compare>
inline void StableMutableHeap<Element, Compare>::clear() noexcept {
    heap.clear();
    // No stamps remain, so numbering can restart; this must go with the clearing, as lowering the
    // counter while elements remain would let new pushes overtake older equals.
    next_stamp = 0;
}

template <typename Element, typename Compare>
inline void StableMutableHeap<Element, Compare>::merge(StableMutableHeap *_heap2) {
    if (_heap2 == nullptr || _heap2 == this)
        return;
    // The same shift for every donor stamp keeps the donor's order and puts each of its
    // elements after every one of this heap's.
    const std::uint64_t shift = next_stamp;
    const auto restamp = [](const StableMutableHeap *_heap, std::uint64_t _add) {
        // The entry is const, so this write relies on stamp being a mutable member. Adding the
        // same amount to every stamp leaves each comparison within the donor unchanged, so its
        // heap order holds without any sifting.
        _heap->heap.forEach([_add](Handle, const Stamped &_entry) { _entry.stamp += _add; });
    };
    // Done before the inner merge, which compares elements of both heaps and needs the final
    // stamps. With next_stamp 5 here and donor stamps 0 and 2, the donor's become 5 and 7.
    restamp(_heap2, shift);
    try {
        heap.merge(&_heap2->heap);
    } catch (...) {
        // Undoing relies on the failed inner merge having left the donor's elements in place. With
        // shift 5, a stamp of 7 plus 2^64 - 5 wraps round to 2.
        restamp(_heap2, 0 - shift);  // back as it was: unsigned arithmetic wraps
        throw;
    }
    // Donor stamps were below the donor's counter, so after the shift they are below the sum: 5 +
    // 3 = 8 lies above the shifted 7.
    next_stamp += _heap2->next_stamp;
    _heap2->next_stamp = 0;
    if (detail::checkInvariants)
        _verify();
}

template <typename Element, typename Compare>
template <typename Pred>
inline size_t StableMutableHeap<Element, Compare>::eraseIf(Pred _pred) {
    // The wrapper shows the predicate only the value, and holds it by reference so that its state
    // is not copied again here. Surviving elements keep their stamps and so their order.
    return heap.eraseIf([&_pred](const Stamped &_entry) { return _pred(_entry.value); });
}

template <typename Element, typename Compare>
inline void StableMutableHeap<Element, Compare>::swap(StableMutableHeap &other) noexcept(
    noexcept(heap.swap(other.heap))) {
    heap.swap(other.heap);
    // The counters must travel with the elements. A heap left with counter 2 but holding stamps up
    // to 9 would place new pushes ahead of older equal elements.
    std::swap(next_stamp, other.next_stamp);
}

template <typename Element, typename Compare>
template <typename F>
inline void StableMutableHeap<Element, Compare>::forEach(F f) const {
    heap.forEach([&f](Handle _handle, const Stamped &_entry) { f(_handle, _entry.value); });
}

template <typename Element, typename Compare>
inline void swap(StableMutableHeap<Element, Compare> &a,
                 StableMutableHeap<Element, Compare> &b) noexcept(noexcept(a.swap(b))) {
    a.swap(b);
}

// The loop follows child[0] and only child[1] costs a stack frame. As a right subtree weighs at
// most half of its parent's, 1000 nodes need about ten nested calls. A null node ends at once,
// which covers an empty donor.
template <typename Element, typename Compare>
inline void StableMergeableHeap<Element, Compare>::_restamp(Node *_node,
                                                            std::uint64_t _shift) noexcept {
    for (; _node != nullptr; _node = _node->child[0]) {
        _node->value.stamp += _shift;
        _restamp(_node->child[1], _shift);
    }
}

template <typename Element, typename Compare>
inline void StableMergeableHeap<Element, Compare>::_verify() const noexcept {
    std::uint64_t worst = 0;
    size_t seen = 0;
    // The lambda receives itself as _self because it cannot name itself, and the return type is
    // written out because a recursive call cannot use one still being deduced. It descends as
    // _restamp does, keeping the stack shallow.
    const auto walk = [&worst, &seen](const Node *_node, const auto &_self) -> void {
        for (; _node != nullptr; _node = _node->child[0]) {
            // The parentheses around std::max stop a function-like macro named max from expanding
            // here.
            worst = (std::max)(worst, _node->value.stamp);
            ++seen;
            _self(_node->child[1], _self);
        }
    };
    walk(heap.root, walk);
    // An empty heap may have next_stamp 0, which the initial worst of 0 would wrongly fail, hence
    // the test on seen.
    if (seen != 0 && worst >= next_stamp)
        detail::invariantFailed("StableMergeableHeap", "every stamp below the next",
                                "stamp " + std::to_string(worst) + ", next " +
                                    std::to_string(next_stamp));
}

template <typename Element, typename Compare>
inline StableMergeableHeap<Element, Compare>::StableMergeableHeap() : heap(), next_stamp(0) {}

template <typename Element, typename Compare>
inline StableMergeableHeap<Element, Compare>::StableMergeableHeap(const Compare &_compare)
    : heap(detail::HeapStampCompare<Compare>(_compare)), next_stamp(0) {}

// The range is stamped from 0 upward, so the element count is the first unused stamp. heap must
// stay declared before next_stamp, whose initializer reads its size.
template <typename Element, typename Compare>
template <typename It, typename>
inline StableMergeableHeap<Element, Compare>::StableMergeableHeap(It first, It last,
                                                                  const Compare &_compare)
    : heap(detail::HeapStampIterator<It, Element>(first, 0),
           detail::HeapStampIterator<It, Element>(last, 0),
           detail::HeapStampCompare<Compare>(_compare)),
      next_stamp(heap.size()) {
    if (detail::checkInvariants)
        _verify();
}

template <typename Element, typename Compare>
inline void StableMergeableHeap<Element, Compare>::moveTo(StableMergeableHeap *other) noexcept {
    // Only null needs a test here; moving a heap into itself is caught by merge.
    if (other != nullptr)
        other->merge(this);
}

template <typename Element, typename Compare>
inline const Element &StableMergeableHeap<Element, Compare>::top() const {
    return heap.top().value;
}

template <typename Element, typename Compare>
inline size_t StableMergeableHeap<Element, Compare>::size() const noexcept {
    return heap.size();
}

template <typename Element, typename Compare>
inline size_t StableMergeableHeap<Element, Compare>::empty() const noexcept {
    return heap.empty();
}

template <typename Element, typename Compare>
inline void StableMergeableHeap<Element, Compare>::push(const Element &_value) {
    emplace(_value);
}

template <typename Element, typename Compare>
inline void StableMergeableHeap<Element, Compare>::push(Element &&_value) {
    emplace(std::move(_value));
}

// The stored entry is built from the stamp followed by the caller's arguments. The counter
// advances afterwards, so a failed allocation or constructor uses up no stamp.
template <typename Element, typename Compare>
template <typename... Args>
inline void StableMergeableHeap<Element, Compare>::emplace(Args &&...args) {
    heap.emplace(next_stamp, std::forward<Args>(args)...);
    ++next_stamp;  // only once the element is in
    if (detail::checkInvariants)
        _verify();
}

template <typename Element, typename Compare>
inline void StableMergeableHeap<Element, Compare>::pop() {
    heap.pop();
}

template <typename Element, typename Compare>
inline Element StableMergeableHeap<Element, Compare>::extract() {
    return std::move(heap.extract().value);
}

template <typename Element, typename Compare>
inline void StableMergeableHeap<Element, Compare>::clear() noexcept {
    heap.clear();
    // Safe to restart only because every stamped node has just been released.
    next_stamp = 0;
}

// The restamp has to come first, since the inner merge compares stamps across the two heaps, and
// it must read next_stamp before the donor's counter is added. With counters 4 and 3, donor stamps
// 0 to 2 become 4 to 6 and the new counter is 7. Nothing here is rolled back, as the whole
// operation is noexcept. A donor emptied by pops may still have a counter above 0; adding it only
// skips some stamps.
template <typename Element, typename Compare>
inline void StableMergeableHeap<Element, Compare>::merge(StableMergeableHeap *_heap2) noexcept {
    if (_heap2 == nullptr || _heap2 == this)
        return;
    // One shift for every donor stamp keeps the donor's order and puts each of its
    // elements after every one of this heap's.
    _restamp(_heap2->heap.root, next_stamp);
    heap.merge(&_heap2->heap);
    next_stamp += _heap2->next_stamp;
    _heap2->next_stamp = 0;
    if (detail::checkInvariants)
        _verify();
}

template <typename Element, typename Compare>
inline void StableMergeableHeap<Element, Compare>::swap(StableMergeableHeap &other) noexcept(
    noexcept(heap.swap(other.heap))) {
    heap.swap(other.heap);
    // Exchanged together with the nodes, so that each counter stays above the stamps its heap now
    // holds.
    std::swap(next_stamp, other.next_stamp);
}

template <typename Element, typename Compare>
inline void swap(StableMergeableHeap<Element, Compare> &a,
                 StableMergeableHeap<Element, Compare> &b) noexcept(noexcept(a.swap(b))) {
    a.swap(b);
}

}  // namespace velk

#endif  // VELKPP_DSA_STABLEHEAP_HPP
