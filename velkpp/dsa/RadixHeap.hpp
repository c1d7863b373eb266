// SPDX-License-Identifier: MIT
// velkpp/dsa/RadixHeap.hpp - definitions of velkpp/dsa/RadixHeap.h.
#ifndef VELKPP_DSA_RADIXHEAP_HPP
#define VELKPP_DSA_RADIXHEAP_HPP

#include "RadixHeap.h"

#include "../detail/Error.hpp"
#include "../detail/Invariant.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace velk {

namespace detail {

/// A key as an error message shows it: integers exactly, floating keys to their last digit.
template <typename Key>
inline std::string radixKeyText(Key _key) {
    if constexpr (std::is_floating_point<Key>::value) {
        char text[32];
        // The longest text a double gives here, a sign, 17 digits, a point and an exponent such as
        // e-308, takes 24 characters and the terminating null, so 32 are enough.
        std::snprintf(text, sizeof text, "%.*g", std::numeric_limits<Key>::max_digits10,
                      double(_key));
        return text;
    } else {
        return std::to_string(static_cast<unsigned long long>(_key));
    }
}

/// The number of bits below and including the highest set one; 0 for 0.
inline size_t radixBitWidth(uint64_t _bits) noexcept {
#if defined(__GNUC__)
    // The builtin is undefined for 0, hence the separate case. For 5, binary 101, it counts 61
    // leading zeros and the width is 3.
    return _bits == 0 ? 0 : size_t(64 - __builtin_clzll(_bits));
#else
    size_t width = 0;
    for (; _bits != 0; _bits >>= 1)
        ++width;
    return width;
#endif
}

/// The index of the lowest set bit; requires one.
inline size_t radixLowestBit(uint64_t _bits) noexcept {
#if defined(__GNUC__)
    // With no bit set this builtin is undefined and the loop in the other branch would never end,
    // so callers must make sure that a bit is set.
    return size_t(__builtin_ctzll(_bits));
#else
    size_t index = 0;
    for (; (_bits & 1) == 0; _bits >>= 1)
        ++index;
    return index;
#endif
}

}  // namespace detail

template <typename Key, typename Value>
inline auto RadixHeap<Key, Value>::_toBits(const char *_where, const Key &_key) -> Bits {
    if constexpr (std::is_floating_point<Key>::value) {
        // NaN has to be caught first: it compares false with everything, so the sign test below
        // would let it through.
        if (std::isnan(_key))
            detail::fail<std::invalid_argument>(_where, "the key is NaN");
        if (_key < 0)
            detail::fail<std::invalid_argument>(_where, "the key " + detail::radixKeyText(_key) +
                                                            " is negative");
        // -0.0 passes the test above because it is not less than 0, yet its sign bit is set, so
        // its raw pattern would order above every positive key.
        const Key key = _key == 0 ? Key(0) : _key;  // -0.0 as +0.0
        Bits bits;
        std::memcpy(&bits, &key, sizeof bits);
        return bits;
    } else {
        (void)_where;
        return _key;
    }
}

template <typename Key, typename Value>
inline Key RadixHeap<Key, Value>::_toKey(Bits _bits) noexcept {
    if constexpr (std::is_floating_point<Key>::value) {
        Key key;
        std::memcpy(&key, &_bits, sizeof key);
        return key;
    } else {
        return _bits;
    }
}

template <typename Key, typename Value>
inline size_t RadixHeap<Key, Value>::_bucketOf(Bits _bits) const noexcept {
    // The highest differing bit is the highest set bit of the exclusive or. With last 8 (1000),
    // key 11 (1011) gives 0011 and goes to bucket 2, while key 8 gives 0 and goes to bucket 0. A
    // difference in the top bit of a 64-bit key gives 64, the last index of the array.
    return detail::radixBitWidth(uint64_t(_bits) ^ uint64_t(last));
}

template <typename Key, typename Value>
inline size_t RadixHeap<Key, Value>::_firstOccupied() const noexcept {
    // Bit b-1 stands for bucket b, hence the 1 added. As no key is below last, a key in bucket b
    // has a 1 where last has a 0 at bit b-1 and agrees with it above, so it is greater than every
    // key in a lower bucket. The lowest marked bucket therefore holds the smallest key once bucket
    // 0 is empty.
    return detail::radixLowestBit(occupied) + 1;
}

template <typename Key, typename Value>
inline size_t RadixHeap<Key, Value>::_findSmallest() const noexcept {
    // The position is kept as an index, so it survives a push that makes the bucket's vector
    // reallocate; push appends and never shifts the items already there.
    if (!smallest_known) {
        const std::vector<Item> &bucket = buckets[_firstOccupied()];
        smallest = 0;
        for (size_t i = 1; i < bucket.size(); ++i)
            if (bucket[i].bits < bucket[smallest].bits)
                smallest = i;
        smallest_known = true;
    }
    return smallest;
}

template <typename Key, typename Value>
inline void RadixHeap<Key, Value>::_makeRoom(size_t _from, Bits _smallest) {
    const std::vector<Item> &bucket = buckets[_from];
    // Each lower bucket takes at most the whole bucket: when every one has that room
    // spare, nothing need be counted (the usual case once the buckets have grown).
    bool roomy = true;
    // Bucket 0 is included, since the smallest key and its equals go there.
    for (size_t to = 0; to < _from && roomy; ++to)
        roomy = buckets[to].capacity() - buckets[to].size() >= bucket.size();
    if (roomy)
        return;
    std::array<size_t, kBuckets> incoming{};
    // last still has its old value here, so _bucketOf would give the wrong bucket; the target is
    // worked out against _smallest instead. The items share bit _from-1 and all bits above it, so
    // each index is below _from.
    for (const Item &item : bucket)
        ++incoming[detail::radixBitWidth(uint64_t(item.bits) ^ uint64_t(_smallest))];
    for (size_t to = 0; to < _from; ++to) {
        std::vector<Item> &lower = buckets[to];
        // For example, a bucket with capacity 4 that needs 5 places reserves 8. If a later reserve
        // throws, the earlier buckets merely keep their larger capacity.
        const size_t need = lower.size() + incoming[to];
        if (need > lower.capacity())  // geometric, as push_back grows: repeated spreads stay linear
            lower.reserve((std::max)(need, 2 * lower.capacity()));  // may throw: no change
    }
}

// Items only ever move to lower buckets here, so one item is moved at most once per bit of its
// key, however many refills it goes through.
template <typename Key, typename Value>
inline void RadixHeap<Key, Value>::_refill() {
    const size_t from = _firstOccupied();
    std::vector<Item> &bucket = buckets[from];
    const size_t smallestAt = _findSmallest();
    // A copy is taken because the item itself is moved away below.
    const Bits smallestBits = bucket[smallestAt].bits;
    _makeRoom(from, smallestBits);  // may throw: nothing has changed
    // Against the new last every item of the bucket differs in a lower bit than before,
    // so each moves to a lower bucket, and the smallest to bucket 0; the one top named
    // goes last, so that bucket 0's back is what pop takes out.
    last = smallestBits;
    for (size_t i = 0; i < bucket.size(); ++i) {
        if (i == smallestAt)
            continue;
        // This uses the new last. With 9, 12 and 10 in bucket 4 and last now 9, 12 (1100 against
        // 1001) goes to bucket 3, 10 (1010) to bucket 2 and 9 to bucket 0.
        const size_t to = _bucketOf(bucket[i].bits);
        buckets[to].push_back(std::move(bucket[i]));  // within the room made
        if (to > 0)
            occupied |= uint64_t(1) << (to - 1);
    }
    buckets[0].push_back(std::move(bucket[smallestAt]));
    bucket.clear();
    // The loop marks only buckets below from, so clearing this bit cannot undo any of its marks.
    occupied &= ~(uint64_t(1) << (from - 1));
    // The kept position referred to the bucket just emptied. It must stay unknown while bucket 0
    // holds items, because push relies on that.
    smallest_known = false;
}

template <typename Key, typename Value>
inline void RadixHeap<Key, Value>::_verify() const {
    size_t seen = 0;
    for (size_t b = 0; b < kBuckets; ++b) {
        // Bucket 0 has no bit in occupied, so it counts as marked and is left out of the
        // comparison below.
        const bool marked = b == 0 || (occupied >> (b - 1) & 1) != 0;
        if (b > 0 && marked == buckets[b].empty())
            detail::invariantFailed("RadixHeap", "a bucket is marked exactly when it holds an item",
                                    "bucket " + std::to_string(b));
        // Every queued item is read, so with the check switched on each push, pop and extract
        // takes time linear in the size of the heap.
        for (const Item &item : buckets[b])
            if (item.bits < last || _bucketOf(item.bits) != b)
                detail::invariantFailed("RadixHeap",
                                        "every key is at least the last taken out, in its bucket",
                                        "bucket " + std::to_string(b) + ", key bits " +
                                            std::to_string(uint64_t(item.bits)) + ", last " +
                                            std::to_string(uint64_t(last)));
        seen += buckets[b].size();
    }
    if (seen != count)
        detail::invariantFailed("RadixHeap", "the count is the items held",
                                std::to_string(count) + " counted, " + std::to_string(seen) +
                                    " held");
}

template <typename Key, typename Value>
inline RadixHeap<Key, Value>::RadixHeap() noexcept
    : occupied(0), last(0), count(0), smallest(0), smallest_known(false) {}

template <typename Key, typename Value>
inline RadixHeap<Key, Value>::RadixHeap(RadixHeap &&other) noexcept
    : buckets(std::move(other.buckets)), occupied(other.occupied), last(other.last),
      count(other.count), smallest(other.smallest), smallest_known(other.smallest_known) {
    // The moved vectors are empty, but other's count, marks and bound were only copied; clear
    // brings them back in line with its empty buckets.
    other.clear();
}

template <typename Key, typename Value>
inline auto RadixHeap<Key, Value>::operator=(RadixHeap &&other) noexcept -> RadixHeap & {
    // Without this test, assigning a heap to itself would end in clear and lose every item.
    if (&other != this) {
        buckets = std::move(other.buckets);
        occupied = other.occupied;
        last = other.last;
        count = other.count;
        smallest = other.smallest;
        smallest_known = other.smallest_known;
        other.clear();
    }
    return *this;
}

template <typename Key, typename Value>
inline void RadixHeap<Key, Value>::push(const Key &_key, Value _value) {
    // The key is checked and converted before any member is touched. The comparison with last is
    // then made on bits, and a key equal to last is accepted into bucket 0.
    const Bits bits = _toBits("RadixHeap::push", _key);
    if (bits < last)
        detail::fail<std::invalid_argument>(
            "RadixHeap::push", "the key " + detail::radixKeyText(_key) + " is below " +
                                   detail::radixKeyText(_toKey(last)) + ", the last key taken out");
    // While top's find is kept, bucket 0 is empty and the first occupied bucket is the one
    // it read; a key below the one found is the new smallest.
    if (smallest_known && bits < buckets[_firstOccupied()][smallest].bits)
        smallest_known = false;
    // If the push_back below throws, a forgotten position costs only another search in
    // _findSmallest.
    const size_t to = _bucketOf(bits);
    buckets[to].push_back(Item{bits, std::move(_value)});  // may throw: nothing has changed
    // The mark and the count follow the push_back, so a throw there cannot leave them claiming an
    // item that was not stored.
    if (to > 0)
        occupied |= uint64_t(1) << (to - 1);
    ++count;
    if (detail::checkInvariants)
        _verify();
}

template <typename Key, typename Value>
inline auto RadixHeap<Key, Value>::top() const -> std::pair<Key, Value> {
    if (count == 0)
        detail::fail<std::out_of_range>("RadixHeap::top", "the heap is empty");
    // Every key in bucket 0 equals last, so the key is read from there, and the back is the item
    // that pop removes.
    if (!buckets[0].empty())
        return {_toKey(last), buckets[0].back().value};
    // last is left alone, so looking does not raise the bound: with last 3 and smallest key 9, a
    // push of 5 is still accepted after top, but refused after pop.
    const Item &item = buckets[_firstOccupied()][_findSmallest()];
    return {_toKey(item.bits), item.value};
}

template <typename Key, typename Value>
inline void RadixHeap<Key, Value>::pop() {
    if (count == 0)
        detail::fail<std::out_of_range>("RadixHeap::pop", "the heap is empty");
    // Keys equal to the last one taken out are served from bucket 0 without another spread.
    if (buckets[0].empty())
        _refill();
    // last stays as it is even when this empties the heap, so the bound on later pushes remains
    // until clear or an assignment replaces it.
    buckets[0].pop_back();
    --count;
    if (detail::checkInvariants)
        _verify();
}

template <typename Key, typename Value>
inline auto RadixHeap<Key, Value>::extract() -> std::pair<Key, Value> {
    if (count == 0)
        detail::fail<std::out_of_range>("RadixHeap::extract", "the heap is empty");
    if (buckets[0].empty())
        _refill();
    // The value is moved out before pop_back destroys its item. _refill, the step that may throw,
    // is already over, so a failed allocation cannot lose the value.
    std::pair<Key, Value> out(_toKey(last), std::move(buckets[0].back().value));
    buckets[0].pop_back();
    --count;
    if (detail::checkInvariants)
        _verify();
    return out;
}

template <typename Key, typename Value>
inline size_t RadixHeap<Key, Value>::size() const noexcept {
    return count;
}

template <typename Key, typename Value>
inline size_t RadixHeap<Key, Value>::empty() const noexcept {
    return count == 0 ? 1 : 0;
}

template <typename Key, typename Value>
inline void RadixHeap<Key, Value>::clear() noexcept {
    for (std::vector<Item> &bucket : buckets)
        bucket.clear();
    occupied = 0;
    // With 0 as the bound no accepted key is too small, so a heap can be used for a new run that
    // starts from lower keys.
    last = 0;
    count = 0;
    // The index in smallest may stay stale, because _findSmallest sets it afresh while this flag
    // is false.
    smallest_known = false;
}

}  // namespace velk

#endif  // VELKPP_DSA_RADIXHEAP_HPP
