// SPDX-License-Identifier: MIT
// velkpp/dsa/IndexedHeap.hpp - definitions of velkpp/dsa/IndexedHeap.h.
#ifndef VELKPP_DSA_INDEXEDHEAP_HPP
#define VELKPP_DSA_INDEXEDHEAP_HPP

#include "IndexedHeap.h"

#include "../detail/Error.hpp"
#include "../detail/Invariant.hpp"
#include "detail/HeapChildren.hpp"
#include "detail/HeapErase.hpp"

#include <cassert>
#include <iterator>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace velk {

// Keeps a 4-ary heap of (key, id) entries in step with a table from id to place, so that a key can
// be read, changed or removed by its id. Calls that take an id check it first, make the key copy
// that may throw, and only then touch the order through _rekey, _removeAt or a sift. The sifts
// work on a hole in the array: entries slide into it through _put, which writes both arrays at
// once. Room for one entry per id is reserved up front, so pushes append without reallocating.
// When the invariant check is on, the calls that reorder finish with _verify.
template <typename Key, typename Compare>
inline void IndexedHeap<Key, Compare>::_checkId(const char *_where, size_t _id) const {
    if (_id >= places.size())
        detail::fail<std::out_of_range>(_where, "id " + std::to_string(_id) +
                                                    " is not below the id count " +
                                                    std::to_string(places.size()));
}

template <typename Key, typename Compare>
inline void IndexedHeap<Key, Compare>::_checkQueued(const char *_where, size_t _id) const {
    // Must come first: the table is indexed unchecked below, and an id past its end would read
    // outside it.
    _checkId(_where, _id);
    if (places[_id] == kNotQueued)
        detail::fail<std::out_of_range>(_where, "id " + std::to_string(_id) + " is not queued");
}

template <typename Key, typename Compare>
inline void IndexedHeap<Key, Compare>::_checkNotEmpty(const char *_where) const {
    if (entries.empty())
        detail::fail<std::out_of_range>(_where, "the heap is empty");
}

// Both arrays change together here, which keeps places[entries[p].id] == p while a sift runs. The
// place must be a hole, an entry already moved out or about to be replaced, because its content is
// overwritten.
template <typename Key, typename Compare>
inline void IndexedHeap<Key, Compare>::_put(size_t _place, Entry &&_entry) noexcept {
    places[_entry.id] = Place(_place);
    entries[_place] = std::move(_entry);
}

// Smaller parents slide down into the hole and _entry is written once, at the end, instead of
// being swapped at each level. From place 9 the climb visits (9-1)/4 = 2, then (2-1)/4 = 0. _entry
// must live outside the array, since the slides overwrite the places they pass; callers hand over
// a local.
template <typename Key, typename Compare>
inline void IndexedHeap<Key, Compare>::_siftUp(size_t _place, Entry &&_entry) noexcept {
    Compare &order = this->compare();
    while (_place > 0) {
        const size_t parent = (_place - 1) / 4;
        // The comparison is strict, so an equal parent stops the climb.
        if (!order(entries[parent].key, _entry.key))
            break;
        _put(_place, std::move(entries[parent]));
        _place = parent;
    }
    _put(_place, std::move(_entry));
}

template <typename Key, typename Compare>
inline size_t IndexedHeap<Key, Compare>::_bestChild(size_t _first, size_t _count) const noexcept {
    const Compare &order = this->compare();
    // Only keys are compared; the id takes no part in the order, not even to break ties.
    return detail::heapBestChild(
        entries.begin(), _first, _count,
        [&](const Entry &a, const Entry &b) { return order(a.key, b.key); });
}

// The mirror of _siftUp: the greatest child slides up into the hole until none is greater than
// _entry. The bound is the current entry count, so a caller that removes an entry must drop it
// from the array before calling.
template <typename Key, typename Compare>
inline void IndexedHeap<Key, Compare>::_siftDown(size_t _place, Entry &&_entry) noexcept {
    Compare &order = this->compare();
    const size_t count = entries.size();
    for (;;) {
        // Place 2 has its children at 9 .. 12; with 11 entries only 9 and 10 exist, and _bestChild
        // is told the count for that reason. A first child at or past the count means that the
        // hole is a leaf.
        const size_t first = 4 * _place + 1;
        if (first >= count)
            break;
        const size_t best = _bestChild(first, count);
        if (!order(_entry.key, entries[best].key))
            break;
        _put(_place, std::move(entries[best]));
        _place = best;
    }
    _put(_place, std::move(_entry));
}

template <typename Key, typename Compare>
inline void IndexedHeap<Key, Compare>::_rekey(size_t _place, Key &&_key) noexcept {
    // Compared before _key is moved from. An equal key takes the downward path, where it stops at
    // once because no child was greater than the old key.
    const bool up = this->compare()(entries[_place].key, _key);
    // The id is read from the entry being replaced; from here on its place serves as the hole.
    Entry entry{std::move(_key), entries[_place].id};  // NOLINT(performance-move-const-arg)
    if (up)
        _siftUp(_place, std::move(entry));
    else
        _siftDown(_place, std::move(entry));
}

template <typename Key, typename Compare>
inline void IndexedHeap<Key, Compare>::_removeAt(size_t _place) noexcept {
    // The id is unmarked while its entry is still in place; after the last entry has been moved
    // over it, the id could no longer be found.
    places[entries[_place].id] = kNotQueued;
    Entry last(std::move(entries.back()));
    entries.popBack();
    // The size is already reduced here: removing place 5 of 6 entries leaves 5, so the removed
    // entry was the last one and there is no hole to fill.
    if (_place == entries.size())
        return;
    // The last entry may come from another branch and be greater than the hole's parent. In a
    // max-heap with 100 on top, 10 at place 1, 90 at place 2 and 85 at place 9 as the last entry,
    // erasing place 5 puts 85 under 10, so it must climb to place 1. At place 0 there is no
    // parent, and the entry can only go down.
    if (_place > 0 && this->compare()(entries[(_place - 1) / 4].key, last.key))
        _siftUp(_place, std::move(last));
    else
        _siftDown(_place, std::move(last));
}

template <typename Key, typename Compare>
inline void IndexedHeap<Key, Compare>::_heapify() noexcept {
    const size_t count = entries.size();
    // A leaf that no sift moves is not recorded later, so every place is written here first.
    for (size_t place = 0; place < count; ++place)
        places[entries[place].id] = Place(place);
    // Also keeps count - 2 below from wrapping round for 0 or 1 entries.
    if (count < 2)
        return;
    // Starts at the parent of the last entry and runs back to the top, so that both sides of each
    // sift are ordered below it: for 10 entries, (10-2)/4 + 1 = 3, and the first place handled is
    // 2, the parent of place 9. The decrement inside the test lets the unsigned counter handle
    // place 0 and then stop.
    for (size_t place = (count - 2) / 4 + 1; place-- > 0;) {
        Entry entry(std::move(entries[place]));
        _siftDown(place, std::move(entry));
    }
}

template <typename Key, typename Compare>
inline void IndexedHeap<Key, Compare>::_verify() const {
    const Compare &order = this->compare();
    size_t queued = 0;
    for (size_t id = 0; id < places.size(); ++id) {
        if (places[id] == kNotQueued)
            continue;
        ++queued;
        // The bound is tested first, so a wrong place is reported rather than used as an index.
        if (places[id] >= entries.size() || entries[places[id]].id != id)
            detail::invariantFailed("IndexedHeap", "every queued id's place holds its entry",
                                    "id " + std::to_string(id) + " at place " +
                                        std::to_string(places[id]) + " of " +
                                        std::to_string(entries.size()));
    }
    // The loop above showed that each queued id has an entry of its own, so equal counts also rule
    // out an entry whose id is not marked as queued.
    if (queued != entries.size())
        detail::invariantFailed("IndexedHeap", "one queued id per entry",
                                std::to_string(queued) + " ids queued, " +
                                    std::to_string(entries.size()) + " entries");
    for (size_t place = 1; place < entries.size(); ++place)
        if (order(entries[(place - 1) / 4].key, entries[place].key))
            detail::invariantFailed("IndexedHeap", "no entry is greater than its parent",
                                    "place " + std::to_string(place) + ", id " +
                                        std::to_string(entries[place].id));
}

// With no ids, every push fails _checkId until reset gives the heap an id count.
template <typename Key, typename Compare>
inline IndexedHeap<Key, Compare>::IndexedHeap() = default;

template <typename Key, typename Compare>
inline IndexedHeap<Key, Compare>::IndexedHeap(size_t _n) {
    reset(_n);
}

template <typename Key, typename Compare>
inline IndexedHeap<Key, Compare>::IndexedHeap(size_t _n, const Compare &_compare)
    : detail::HeapCompare<Compare>(_compare) {
    reset(_n);
}

// The places can be copied as they stand because the entries are appended in the same order, each
// at its old index.
template <typename Key, typename Compare>
inline IndexedHeap<Key, Compare>::IndexedHeap(const IndexedHeap &other)
    : detail::HeapCompare<Compare>(other.compare()), places(other.places) {
    // Checked in the body, so a heap of move-only keys compiles as long as it is not copied.
    static_assert(std::is_copy_constructible<Key>::value,
                  "IndexedHeap: copying a heap copies its keys, and this Key cannot be "
                  "copied; move the heap, or swap it, instead");
    // Reserves for every id, not just the queued ones, so that later pushes into the copy stay
    // within the room too.
    entries.reserve(places.size(), "IndexedHeap::IndexedHeap");
    for (const Entry &entry : other.entries)
        entries.emplaceBack(entry);  // within the room reserved; a throw frees what was made
}

template <typename Key, typename Compare>
inline IndexedHeap<Key, Compare>::IndexedHeap(IndexedHeap &&other) noexcept(
    std::is_nothrow_copy_constructible<Compare>::value)
    : detail::HeapCompare<Compare>(other.compare()), entries(std::move(other.entries)),
      places(std::move(other.places)) {
    // Gives other an id count of zero, so that _checkId refuses any id passed to it afterwards.
    other.places.clear();
}

template <typename Key, typename Compare>
inline auto IndexedHeap<Key, Compare>::operator=(const IndexedHeap &other) -> IndexedHeap & {
    if (&other != this) {
        IndexedHeap copy(other);  // may throw: nothing has changed yet
        // The former contents leave with the local copy at the end of the block.
        swap(copy);
    }
    return *this;
}

template <typename Key, typename Compare>
inline auto IndexedHeap<Key, Compare>::operator=(IndexedHeap &&other) noexcept(
    std::is_nothrow_swappable<Compare>::value) -> IndexedHeap & {
    swap(other);
    return *this;
}

// Builds both arrays aside and swaps them in last, so a failed allocation leaves the heap as it
// was. The id count stays below kNotQueued, so no real id or place can equal that marker.
template <typename Key, typename Compare>
inline void IndexedHeap<Key, Compare>::reset(size_t _n) {
    // Both arrays together must be addressable; checked here so that the message names
    // this member.
    if (_n >= size_t(kNotQueued) || _n > ~size_t(0) / (sizeof(Entry) + sizeof(Place)) - 4)
        detail::fail<std::length_error>("IndexedHeap::reset",
                                        std::to_string(_n) + " ids are more than it holds");
    // The entries' room is taken whole, so that no push reallocates.
    detail::HeapArray<Entry> fresh;
    fresh.reserve(_n, "IndexedHeap::reset");
    std::vector<Place> freshPlaces(_n, kNotQueued);  // may throw: nothing has changed yet
    // Nothing is allocated from here on; the old arrays are released with the locals.
    entries.swap(fresh);
    places.swap(freshPlaces);
}

template <typename Key, typename Compare>
inline size_t IndexedHeap<Key, Compare>::getIdCount() const noexcept {
    return places.size();
}

template <typename Key, typename Compare>
inline void IndexedHeap<Key, Compare>::push(size_t _id, const Key &_key) {
    _checkId("IndexedHeap::push", _id);
    if (places[_id] != kNotQueued)
        detail::fail<std::invalid_argument>("IndexedHeap::push",
                                            "id " + std::to_string(_id) + " is queued already");
    const size_t place = entries.size();
    // The place is recorded only after this succeeds, so a throwing key copy leaves the id
    // unqueued.
    entries.emplaceBack(
        Entry{_key, Place(_id)});  // within the room reset took; may throw in the copy
    // With 6 entries present the new one lands at place 6, under (6-1)/4 = 1. If it must climb, it
    // is moved out to a local first and _siftUp records its place; otherwise the else branch has
    // to.
    if (place > 0 && this->compare()(entries[(place - 1) / 4].key, entries[place].key)) {
        Entry entry(std::move(entries[place]));
        _siftUp(place, std::move(entry));
    } else {
        places[_id] = Place(place);
    }
    if (detail::checkInvariants)
        _verify();
}

template <typename Key, typename Compare>
inline void IndexedHeap<Key, Compare>::update(size_t _id, const Key &_key) {
    _checkQueued("IndexedHeap::update", _id);
    // The copy also allows _key to refer to a key inside this heap, such as one from getKey, which
    // the reordering would otherwise move away.
    Key copy(_key);  // may throw: nothing has changed yet
    _rekey(places[_id], std::move(copy));
    if (detail::checkInvariants)
        _verify();
}

template <typename Key, typename Compare>
inline void IndexedHeap<Key, Compare>::set(size_t _id, const Key &_key) {
    _checkId("IndexedHeap::set", _id);
    const Place place = places[_id];
    if (place == kNotQueued) {
        // push does its own invariant check, hence the early return.
        push(_id, _key);
        return;
    }
    Key copy(_key);  // may throw: nothing has changed yet
    _rekey(place, std::move(copy));
    if (detail::checkInvariants)
        _verify();
}

template <typename Key, typename Compare>
inline void IndexedHeap<Key, Compare>::erase(size_t _id) {
    _checkQueued("IndexedHeap::erase", _id);
    _removeAt(places[_id]);
    if (detail::checkInvariants)
        _verify();
}

template <typename Key, typename Compare>
inline bool IndexedHeap<Key, Compare>::contains(size_t _id) const {
    _checkId("IndexedHeap::contains", _id);
    return places[_id] != kNotQueued;
}

template <typename Key, typename Compare>
inline auto IndexedHeap<Key, Compare>::getKey(size_t _id) const -> const Key & {
    _checkQueued("IndexedHeap::getKey", _id);
    return entries[places[_id]].key;
}

template <typename Key, typename Compare>
inline auto IndexedHeap<Key, Compare>::top() const -> const Key & {
    _checkNotEmpty("IndexedHeap::top");
    return entries[0].key;
}

template <typename Key, typename Compare>
inline size_t IndexedHeap<Key, Compare>::topId() const {
    _checkNotEmpty("IndexedHeap::topId");
    return entries[0].id;
}

template <typename Key, typename Compare>
inline void IndexedHeap<Key, Compare>::pop() {
    _checkNotEmpty("IndexedHeap::pop");
    _removeAt(0);
    if (detail::checkInvariants)
        _verify();
}

template <typename Key, typename Compare>
inline auto IndexedHeap<Key, Compare>::extract() -> std::pair<size_t, Key> {
    _checkNotEmpty("IndexedHeap::extract");
    // The key may be moved out before the removal because _removeAt(0) reads only the id at the
    // top and compares no key there.
    std::pair<size_t, Key> out(entries[0].id, std::move(entries[0].key));
    _removeAt(0);
    if (detail::checkInvariants)
        _verify();
    return out;
}

template <typename Key, typename Compare>
inline size_t IndexedHeap<Key, Compare>::size() const noexcept {
    return entries.size();
}

template <typename Key, typename Compare>
inline size_t IndexedHeap<Key, Compare>::empty() const noexcept {
    return entries.empty() ? 1 : 0;
}

template <typename Key, typename Compare>
inline void IndexedHeap<Key, Compare>::clear() noexcept {
    // Visits only the queued ids, so the cost follows the number of entries rather than the id
    // count. It must precede clearing the entries, which name the ids to unmark.
    for (const Entry &entry : entries)
        places[entry.id] = kNotQueued;
    entries.clear();
}

template <typename Key, typename Compare>
template <typename It>
inline void IndexedHeap<Key, Compare>::assign(It first, It last) {
    static_assert(std::is_base_of<std::input_iterator_tag,
                                  typename std::iterator_traits<It>::iterator_category>::value,
                  "IndexedHeap::assign: It must be an input iterator");
    const size_t n = places.size();
    detail::HeapArray<Entry> fresh;
    // Reserved for the whole id count even if the range is shorter, which keeps later pushes
    // within the room.
    fresh.reserve(n, "IndexedHeap::assign");
    for (size_t id = 0; first != last; ++first, ++id) {
        // Tested before the key is added: with 3 ids, a fourth key arrives as id 3 and throws
        // while the heap is still untouched.
        if (id == n)
            detail::fail<std::out_of_range>("IndexedHeap::assign",
                                            "the range holds more keys than the id count " +
                                                std::to_string(n));
        fresh.emplaceBack(Entry{Key(*first), Place(id)});  // may throw: nothing has changed yet
    }
    // Unmarks the old ids while their entries are still here; a shorter new range would otherwise
    // leave some marked as queued. _heapify then records the new places.
    clear();
    entries.swap(fresh);
    _heapify();
    if (detail::checkInvariants)
        _verify();
}

template <typename Key, typename Compare>
template <typename Pred>
inline size_t IndexedHeap<Key, Compare>::eraseIf(Pred _pred) {
    // The predicate sees the key as const, so it cannot change the order; the last callback
    // unmarks the id of an entry being dropped.
    const size_t erased = detail::heapEraseIf(
        entries,
        [&](const Entry &entry) {
            return _pred(size_t(entry.id), static_cast<const Key &>(entry.key));
        },
        [&](Entry &entry) { places[entry.id] = kNotQueued; });
    // Survivors may have changed places, so both the table and the order are rebuilt in one linear
    // pass.
    _heapify();
    if (detail::checkInvariants)
        _verify();
    return erased;
}

template <typename Key, typename Compare>
inline void IndexedHeap<Key, Compare>::swap(IndexedHeap &other) noexcept(
    std::is_nothrow_swappable<Compare>::value) {
    using std::swap;
    // Called unqualified so that a Compare's own swap is found before std::swap. It goes first
    // because it may throw, and both heaps' arrays are then still untouched.
    swap(this->compare(), other.compare());
    entries.swap(other.entries);
    places.swap(other.places);
}

template <typename Key, typename Compare>
inline void swap(IndexedHeap<Key, Compare> &a,
                 IndexedHeap<Key, Compare> &b) noexcept(noexcept(a.swap(b))) {
    a.swap(b);
}

}  // namespace velk

#endif  // VELKPP_DSA_INDEXEDHEAP_HPP
