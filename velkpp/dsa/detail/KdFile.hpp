// SPDX-License-Identifier: MIT
// velkpp/dsa/detail/KdFile.hpp - the byte level of a saved k-d tree: a 64-bit checksum
// fed in pieces, a buffered writer and an exact reader that checksum what passes through
// them, and the one-byte kinds of the coordinate and value types. Included by KD_Tree.hpp.
#ifndef VELKPP_DSA_DETAIL_KDFILE_HPP
#define VELKPP_DSA_DETAIL_KDFILE_HPP

#include "../../detail/Error.hpp"
#include "../../utility.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace velk {
namespace detail {

/// A 64-bit checksum of a byte sequence, the same however the bytes are cut into pieces:
/// four lanes each take every fourth 8-byte word through a multiply and a rotation, and
/// the lanes, the length and the last partial stripe are mixed at the end. Any change of
/// the bytes passes unnoticed with probability about 2^-64.
class KdChecksum {
public:
    void add(const void *data, size_t n) {
        if (n == 0)
            return;  // data may be null then
        const unsigned char *p = static_cast<const unsigned char *>(data);
        total += n;
        if (pendingSize != 0) {
            const size_t take = (std::min)(n, Stripe - pendingSize);
            std::memcpy(pending + pendingSize, p, take);
            pendingSize += take;
            p += take;
            n -= take;
            if (pendingSize < Stripe)
                return;
            _stripe(pending);
            pendingSize = 0;
        }
        for (; n >= Stripe; p += Stripe, n -= Stripe)
            _stripe(p);
        std::memcpy(pending, p, n);
        pendingSize = n;
    }

    std::uint64_t value() const {
        KdChecksum last = *this;
        if (last.pendingSize != 0) {
            std::memset(last.pending + last.pendingSize, 0, Stripe - last.pendingSize);
            last._stripe(last.pending);
        }
        std::uint64_t h = total * Prime1;
        for (std::uint64_t l : last.lane)
            h = _rotateLeft(h ^ _round(0, l), 27) * Prime1 + Prime2;
        h ^= h >> 33;  // the final avalanche: every input bit reaches every output bit
        h *= Prime3;
        h ^= h >> 29;
        h *= Prime2;
        return h ^ (h >> 32);
    }

private:
    static constexpr size_t Stripe = 32;
    static constexpr std::uint64_t Prime1 = 0x9E3779B185EBCA87ull;
    static constexpr std::uint64_t Prime2 = 0xC2B2AE3D27D4EB4Full;
    static constexpr std::uint64_t Prime3 = 0x165667B19E3779F9ull;

    std::uint64_t lane[4] = {Prime1 + Prime2, Prime2, 0, 0 - Prime1};
    unsigned char pending[Stripe] = {};
    size_t pendingSize = 0;
    std::uint64_t total = 0;

    static std::uint64_t _rotateLeft(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }
    static std::uint64_t _round(std::uint64_t acc, std::uint64_t word) {
        return _rotateLeft(acc + word * Prime2, 31) * Prime1;
    }
    void _stripe(const unsigned char *p) {
        for (size_t i = 0; i < 4; ++i) {
            std::uint64_t word;
            std::memcpy(&word, p + 8 * i, 8);
            lane[i] = _round(lane[i], word);
        }
    }
};

/// Writes bytes to a stream through a buffer, checksumming them.
class KdWriter {
public:
    explicit KdWriter(std::ostream &_out) : out(_out), buffer(1 << 16) {}

    void put(const void *data, size_t n) {
        if (n == 0)
            return;  // data may be null then, as an empty array's is
        sum.add(data, n);
        const char *p = static_cast<const char *>(data);
        while (n != 0) {
            if (used == buffer.size())
                _flush();
            const size_t take = (std::min)(n, buffer.size() - used);
            std::memcpy(buffer.data() + used, p, take);
            used += take;
            p += take;
            n -= take;
        }
    }
    template <typename T>
    void put(const T &x) {
        put(&x, sizeof x);
    }
    /// Writes the checksum of everything put so far, then flushes.
    /// Throws: std::runtime_error when the stream refuses a write.
    void finish() {
        const std::uint64_t h = sum.value();
        put(h);
        _flush();
        out.flush();
        if (!out)
            fail<std::runtime_error>("KD_Tree::save", "the stream refused the write");
    }

private:
    void _flush() {
        out.write(buffer.data(), static_cast<std::streamsize>(used));
        used = 0;
    }

    std::ostream &out;
    std::vector<char> buffer;
    size_t used = 0;
    KdChecksum sum;
};

/// Reads exactly the bytes asked for from a stream, checksumming them; a stream that ends
/// early is refused, naming the part it ended in.
class KdReader {
public:
    explicit KdReader(std::istream &_in) : in(_in) {}

    void get(void *data, size_t n, const char *what) {
        in.read(static_cast<char *>(data), static_cast<std::streamsize>(n));
        const size_t got = static_cast<size_t>(in.gcount());
        if (got != n)
            fail<std::runtime_error>(
                "KD_Tree::load",
                stringPrintf("truncated: the stream ends %zu bytes into the %s, of %zu", got, what,
                             n));
        sum.add(data, n);
    }
    template <typename T>
    T get(const char *what) {
        T x;
        get(&x, sizeof x, what);
        return x;
    }
    /// count items of T into v. Memory is taken at once when the stream says it holds
    /// them all (a string or a file does), else as the bytes arrive: a count larger than
    /// the stream holds costs at most one piece of memory beyond what it held.
    template <typename Array>
    void getArray(Array &v, size_t count, const char *what) {
        typedef typename Array::value_type T;
        static_assert(std::is_trivially_copyable_v<T>, "read as bytes");
        const std::streamsize held = in.rdbuf() != nullptr ? in.rdbuf()->in_avail() : 0;
        const size_t piece = held > 0 && static_cast<size_t>(held) / sizeof(T) >= count
                                 ? count
                                 : (size_t{1} << 20) / sizeof(T) + 1;
        v.clear();
        for (size_t got = 0; got < count;) {
            const size_t take = (std::min)(piece, count - got);
            if constexpr (std::is_default_constructible_v<T>) {
                v.resize(got + take);
                _getPiece(v.data() + got, take, what);
            } else {
                alignas(T) unsigned char one[sizeof(T)];
                for (size_t i = 0; i < take; ++i) {
                    _getPiece(one, 1, what);
                    T x;
                    std::memcpy(&x, one, sizeof x);
                    v.push_back(x);
                }
            }
            got += take;
        }
    }
    /// The checksum of everything read so far.
    std::uint64_t checksum() const { return sum.value(); }

private:
    template <typename T>
    void _getPiece(T *to, size_t n, const char *what) {
        const size_t bytes = n * sizeof(T);
        in.read(reinterpret_cast<char *>(to), static_cast<std::streamsize>(bytes));
        const size_t got = static_cast<size_t>(in.gcount());
        if (got != bytes)
            fail<std::runtime_error>("KD_Tree::load",
                                     stringPrintf("truncated: the stream ends in the %s", what));
        sum.add(to, bytes);
    }

    std::istream &in;
    KdChecksum sum;
};

/// The kind of a coordinate or value type as saved: 'f' floating, 's' signed integral,
/// 'u' unsigned integral (bool included), 'o' any other trivially copyable type.
template <typename T>
constexpr char kdKind() {
    if constexpr (std::is_floating_point_v<T>)
        return 'f';
    else if constexpr (std::is_integral_v<T>)
        return std::is_signed_v<T> ? 's' : 'u';
    else
        return 'o';
}

}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DSA_DETAIL_KDFILE_HPP
