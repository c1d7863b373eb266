// SPDX-License-Identifier: MIT
// velkpp/dsa/IndexedHeap.h - declarations; the definitions follow from IndexedHeap.hpp.
#ifndef VELKPP_DSA_INDEXEDHEAP_H
#define VELKPP_DSA_INDEXEDHEAP_H

#include "detail/HeapArray.hpp"
#include "detail/HeapCompare.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace velk {

/// A heap over the ids 0 .. n-1, each queued at most once with a key: graph code keys its
/// queue by vertex id. The greatest key by Compare is on top (std::less, the default: a
/// max-heap; std::greater: a min-heap), as in the other heaps. Built as a 4-ary heap in
/// one array of (key, id) entries, with one flat place per id: no handle objects. Ids and
/// places take 32 bits, so that the places stay in cache longer: fewer than 2^32 - 1 ids.
/// push, pop, extract, update, erase and set cost O(log n); contains, getKey, top, topId,
/// size and empty O(1); assign and eraseIf O(n).
///
/// Compare(a, b) is the only comparison made, and it must not throw: one that throws ends
/// the program through std::terminate instead of leaving the array half-ordered. Key's
/// moves must be noexcept (a static_assert says so). No order among equal keys is
/// promised, but the same calls give the same order on every platform.
/// \headerfile IndexedHeap.h <velkpp/dsa/IndexedHeap.hpp>
/// \par Example
/// \snippet ExamplesTest.cpp IndexedHeap
template <typename Key, typename Compare = std::less<Key>>
class IndexedHeap : private detail::HeapCompare<Compare> {
    // Ids and places are 32 bits: the places array is read or written at each level a
    // sift passes, at random, and half its size stays in cache longer (BM_Dijkstra*).
    typedef uint32_t Place;
    struct Entry {
        Key key;
        Place id;
    };

    static_assert(std::is_nothrow_move_constructible<Key>::value &&
                      std::is_nothrow_move_assignable<Key>::value,
                  "IndexedHeap: Key's moves must not throw (the heap moves its keys about "
                  "the array as it reorders them)");

    static constexpr Place kNotQueued = ~Place(0);

    detail::HeapArray<Entry> entries;  // entries[0] on top; children of i at 4i+1 .. 4i+4
    std::vector<Place> places;         // places[id]: id's entry, or kNotQueued

    /// Throws std::out_of_range, naming where, unless _id is below the id count.
    inline void _checkId(const char *_where, size_t _id) const;
    /// Throws std::out_of_range, naming where, unless _id is queued.
    inline void _checkQueued(const char *_where, size_t _id) const;
    /// Throws std::out_of_range, naming where, on an empty heap.
    inline void _checkNotEmpty(const char *_where) const;
    /// Moves _entry into place _place and records the place under its id.
    inline void _put(size_t _place, Entry &&_entry) noexcept;
    /// Lifts _entry from the hole at _place towards the top, then puts it down.
    inline void _siftUp(size_t _place, Entry &&_entry) noexcept;
    /// The greatest of the children from _first on (up to four, below _count).
    inline size_t _bestChild(size_t _first, size_t _count) const noexcept;
    /// Lowers _entry from the hole at _place below every greater child, then puts it down.
    inline void _siftDown(size_t _place, Entry &&_entry) noexcept;
    /// Gives the entry at _place the key _key and moves it to where it now belongs.
    inline void _rekey(size_t _place, Key &&_key) noexcept;
    /// Removes the entry at _place: the last entry fills the hole and settles.
    inline void _removeAt(size_t _place) noexcept;
    /// Records every entry's place, then restores the order of the whole array, bottom-up.
    inline void _heapify() noexcept;
    /// Ends the program with a dump unless the order and the places agree (the opt-in check).
    inline void _verify() const;

public:
    /// An empty heap over no ids, with a default-constructed comparison.
    inline IndexedHeap();
    /// An empty heap over the ids 0 .. _n-1.
    /// Throws: std::length_error for 2^32 - 1 ids or more, std::bad_alloc.
    inline explicit IndexedHeap(size_t _n);
    /// An empty heap over the ids 0 .. _n-1, ordered by a copy of _compare; otherwise as
    /// IndexedHeap(size_t).
    inline IndexedHeap(size_t _n, const Compare &_compare);
    /// An independent copy: ids, keys, comparison and pop order.
    /// Requires: Key copy-constructible.
    inline IndexedHeap(const IndexedHeap &other);
    /// Takes over other's ids and keys and a copy of its comparison; other is left empty,
    /// over no ids.
    inline IndexedHeap(IndexedHeap &&other) noexcept(
        std::is_nothrow_copy_constructible<Compare>::value);
    /// Replaces everything by a copy of other's. Strong guarantee; self-safe.
    inline IndexedHeap &operator=(const IndexedHeap &other);
    /// Exchanges everything with other, which then holds this heap's former contents.
    inline IndexedHeap &
    operator=(IndexedHeap &&other) noexcept(std::is_nothrow_swappable<Compare>::value);

    /// Empties the heap and makes its ids 0 .. _n-1.
    /// Throws: std::length_error for 2^32 - 1 ids or more, std::bad_alloc; the heap is then
    /// unchanged.
    inline void reset(size_t _n);
    /// The number of ids, n: every id below it may be queued.
    inline size_t getIdCount() const noexcept;

    /// Queues _id with a copy of _key.
    /// Throws: std::out_of_range for an id not below the id count, std::invalid_argument
    /// if _id is queued already, what copying Key throws; the heap is then unchanged.
    inline void push(size_t _id, const Key &_key);
    /// Gives the queued _id a copy of _key, greater or smaller, and moves it to where it now
    /// belongs.
    /// Throws: std::out_of_range for an id not below the id count or not queued, what
    /// copying Key throws; the heap is then unchanged.
    inline void update(size_t _id, const Key &_key);
    /// Queues _id with _key, or updates its key if it is queued already: Dijkstra's one call.
    /// Throws: std::out_of_range for an id not below the id count, what copying Key throws;
    /// the heap is then unchanged.
    inline void set(size_t _id, const Key &_key);
    /// Takes the queued _id out.
    /// Throws: std::out_of_range for an id not below the id count or not queued, changing
    /// nothing.
    inline void erase(size_t _id);

    /// Whether _id is queued. Throws: std::out_of_range for an id not below the id count.
    inline bool contains(size_t _id) const;
    /// The key of the queued _id; valid until the heap next changes.
    /// Throws: std::out_of_range for an id not below the id count or not queued.
    inline const Key &getKey(size_t _id) const;
    /// The greatest key; valid until the heap next changes.
    /// Throws: std::out_of_range on an empty heap.
    inline const Key &top() const;
    /// The id of the greatest key. Throws: std::out_of_range on an empty heap.
    inline size_t topId() const;
    /// Takes the top id out. Throws: std::out_of_range on an empty heap, changing nothing.
    inline void pop();
    /// Takes the top id out and returns it with its key, moved out.
    /// Throws: std::out_of_range on an empty heap, changing nothing.
    inline std::pair<size_t, Key> extract();
    /// The number of queued ids.
    inline size_t size() const noexcept;
    /// 1 when no id is queued, else 0, as MutableHeap's.
    inline size_t empty() const noexcept;
    /// Takes every id out; the id count stays.
    inline void clear() noexcept;

    /// Queues the ids 0, 1, ... with the keys of [first, last), in order, and no other id.
    /// Requires: It an input iterator whose values convert to Key.
    /// Throws: std::out_of_range if the range is longer than the id count, std::bad_alloc,
    /// what reading the range or making a Key throws; the heap is then unchanged.
    /// Cost: O(n) for n keys.
    template <typename It>
    inline void assign(It first, It last);
    /// Takes out every id for which _pred(id, key) is true and returns how many. _pred is
    /// called once per queued id before anything changes, so a _pred that throws leaves
    /// the heap unchanged. Cost: O(n), and std::bad_alloc for its marks.
    template <typename Pred>
    inline size_t eraseIf(Pred _pred);
    /// Exchanges ids, keys and comparisons with other.
    inline void swap(IndexedHeap &other) noexcept(std::is_nothrow_swappable<Compare>::value);
};

/// Exchanges the contents and the comparisons of a and b.
template <typename Key, typename Compare>
inline void swap(IndexedHeap<Key, Compare> &a,
                 IndexedHeap<Key, Compare> &b) noexcept(noexcept(a.swap(b)));

}  // namespace velk

#endif  // VELKPP_DSA_INDEXEDHEAP_H

#include "IndexedHeap.hpp"
