// SPDX-License-Identifier: MIT
// velkpp/dsa/RadixHeap.h - declarations; the definitions follow from RadixHeap.hpp.
#ifndef VELKPP_DSA_RADIXHEAP_H
#define VELKPP_DSA_RADIXHEAP_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

namespace velk {

namespace detail {

/// The unsigned integer a radix heap orders a Key by: the key itself for an unsigned
/// integer type, the bit pattern for float and double (for keys not below +0.0 the
/// patterns order as the numbers do).
template <typename Key, typename = void>
struct RadixBits;
template <typename Key>
struct RadixBits<
    Key, typename std::enable_if<std::is_integral<Key>::value && std::is_unsigned<Key>::value &&
                                 !std::is_same<Key, bool>::value>::type> {
    typedef Key type;
};
template <>
struct RadixBits<float> {
    typedef uint32_t type;
};
template <>
struct RadixBits<double> {
    typedef uint64_t type;
};

}  // namespace detail

/// A monotone queue with the smallest key first, for Dijkstra's method and A* with lazy
/// deletion: once a key is taken out, no smaller key may come in. Keys are kept in buckets
/// by the highest bit in which they differ from the last key taken out; taking a key out
/// of an empty first bucket spreads the first bucket that holds any over the ones below.
/// push costs amortised O(1) and pop and extract amortised O(log C) for keys in a range
/// of C; top, size and empty O(1) but for the first top after a pop, which reads the
/// bucket holding the smallest key.
///
/// Key: an unsigned integer type, float or double. Floating keys go through their bit
/// patterns, which order as the numbers do once NaN and negative keys are refused;
/// -0.0 is ordered as +0.0 and comes out as +0.0, and +infinity is accepted. Value may be
/// any type whose moves do not throw; top needs it copyable. No order among equal keys is
/// promised, but the same calls give the same order on every platform.
/// \headerfile RadixHeap.h <velkpp/dsa/RadixHeap.hpp>
/// \par Example
/// \snippet ExamplesTest.cpp RadixHeap
template <typename Key, typename Value>
class RadixHeap {
    typedef typename detail::RadixBits<Key>::type Bits;
    static constexpr size_t kBuckets = size_t(std::numeric_limits<Bits>::digits) + 1;

    static_assert(std::numeric_limits<Bits>::digits <= 64,
                  "RadixHeap: keys of more than 64 bits are not supported");
    static_assert(std::is_nothrow_move_constructible<Value>::value &&
                      std::is_nothrow_move_assignable<Value>::value,
                  "RadixHeap: Value's moves must not throw (the heap moves values between "
                  "its buckets)");

    struct Item {
        Bits bits;
        Value value;
    };

    // Bucket 0 holds keys equal to last; bucket b > 0 those whose highest bit that differs
    // from last is bit b-1. Every key queued is at least last.
    std::array<std::vector<Item>, kBuckets> buckets;
    uint64_t occupied;  // bit b-1 set when bucket b > 0 holds an item
    Bits last;          // the last key taken out, 0 before any
    size_t count;
    // Where the smallest key sits in the first occupied bucket while bucket 0 is empty, as
    // top found it, so that the pop after a top reads that bucket once.
    mutable size_t smallest;
    mutable bool smallest_known;

    /// The bits of _key. Throws: std::invalid_argument, naming where, for NaN or a
    /// negative key.
    inline static Bits _toBits(const char *_where, const Key &_key);
    /// The key of _bits.
    inline static Key _toKey(Bits _bits) noexcept;
    /// The bucket _bits belongs in, against last.
    inline size_t _bucketOf(Bits _bits) const noexcept;
    /// The first occupied bucket above 0; requires one.
    inline size_t _firstOccupied() const noexcept;
    /// Where the smallest key sits in the first occupied bucket; requires bucket 0 empty
    /// and a key queued.
    inline size_t _findSmallest() const noexcept;
    /// Makes sure that spreading bucket _from against _smallest needs no allocation.
    /// Throws: std::bad_alloc, with every item where it was.
    inline void _makeRoom(size_t _from, Bits _smallest);
    /// Makes the smallest key last and spreads its bucket over the buckets below, so that
    /// bucket 0 holds it; requires a key queued and bucket 0 empty.
    /// Throws: std::bad_alloc, changing nothing.
    inline void _refill();
    /// Ends the program with a dump unless every item is in its bucket (the opt-in check).
    inline void _verify() const;

public:
    /// An empty heap; any key may come in.
    inline RadixHeap() noexcept;
    /// An independent copy, the bound on keys included.
    RadixHeap(const RadixHeap &other) = default;
    /// Takes over other's keys and bound; other is left empty, taking any key.
    inline RadixHeap(RadixHeap &&other) noexcept;
    /// Replaces everything by a copy of other's.
    RadixHeap &operator=(const RadixHeap &other) = default;
    /// Takes over other's keys and bound; other is left empty, taking any key.
    inline RadixHeap &operator=(RadixHeap &&other) noexcept;

    /// Queues _value under _key.
    /// Throws: std::invalid_argument for a NaN or negative key or one below the last key
    /// taken out by pop or extract, std::bad_alloc; the heap is then unchanged.
    inline void push(const Key &_key, Value _value);
    /// A smallest key and its value, copied. Throws: std::out_of_range on an empty heap.
    inline std::pair<Key, Value> top() const;
    /// Takes out the key top names; later pushes must not be below it.
    /// Throws: std::out_of_range on an empty heap, std::bad_alloc when the buckets below
    /// need room for the smallest key's bucket; the heap is then unchanged.
    inline void pop();
    /// Takes out the key top names and returns it with its value, moved out; otherwise as
    /// pop.
    inline std::pair<Key, Value> extract();
    /// The number of keys queued.
    inline size_t size() const noexcept;
    /// 1 when no key is queued, else 0, as the other heaps' empty.
    inline size_t empty() const noexcept;
    /// Takes every key out, and lets any key in again. The buckets' memory stays for reuse.
    inline void clear() noexcept;
};

}  // namespace velk

#endif  // VELKPP_DSA_RADIXHEAP_H

#include "RadixHeap.hpp"
