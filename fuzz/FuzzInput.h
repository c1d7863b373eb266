// SPDX-License-Identifier: MIT
// fuzz/FuzzInput.h - typed values read from a fuzzer's bytes, and the check that stops
// a harness on a wrong result (an abort, which libFuzzer and the replay both report).
#ifndef VELKPP_FUZZ_FUZZINPUT_H
#define VELKPP_FUZZ_FUZZINPUT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace velkfuzz {

/// Reads the input front to back. Past the end every read gives zeros, so a harness
/// never needs to check how much is left before it reads.
class FuzzInput {
    const uint8_t *data;
    size_t size;

public:
    FuzzInput(const uint8_t *_data, size_t _size) : data(_data), size(_size) {}

    bool empty() const { return size == 0; }

    uint8_t byte() {
        if (size == 0)
            return 0;
        --size;
        return *data++;
    }

    bool flag() { return (byte() & 1) != 0; }

    /// Little-endian, from as many bytes as T has.
    uint64_t bits(size_t nbytes) {
        uint64_t v = 0;
        for (size_t i = 0; i < nbytes; ++i)
            v |= static_cast<uint64_t>(byte()) << (8 * i);
        return v;
    }

    /// A number in [0, n); n must not be 0. Reads as few bytes as n needs.
    size_t below(size_t n) {
        size_t nbytes = 1;
        while (nbytes < 8 && (n >> (8 * nbytes)) != 0)
            ++nbytes;
        return static_cast<size_t>(bits(nbytes) % n);
    }

    /// A number in [lo, hi].
    long long between(long long lo, long long hi) {
        const unsigned long long span = static_cast<unsigned long long>(hi - lo) + 1;
        return lo + static_cast<long long>(below(static_cast<size_t>(span)));
    }

    /// Any bit pattern: NaNs, infinities, denormals and signed zeros included.
    double rawDouble() {
        const uint64_t b = bits(8);
        double d;
        std::memcpy(&d, &b, sizeof d);
        return d;
    }

    /// A length in [0, maxLen], then that many bytes (fewer if the input runs out).
    std::string bytes(size_t maxLen) {
        size_t n = below(maxLen + 1);
        if (n > size)
            n = size;
        std::string s(reinterpret_cast<const char *>(data), n);
        data += n;
        size -= n;
        return s;
    }

    /// Like bytes(), but each byte is mapped into the first `letters` of "abcd...":
    /// dense alphabets make matches and ties likely.
    std::string letters(size_t maxLen, unsigned letters) {
        std::string s = bytes(maxLen);
        for (char &c : s)
            c = static_cast<char>('a' + static_cast<unsigned char>(c) % letters);
        return s;
    }
};

[[noreturn]] inline void fail(const char *file, int line, const char *cond,
                              const std::string &detail) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n%s\n", file, line, cond, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

/// Prints escaped bytes, for failure messages.
inline std::string show(const std::string &s) {
    std::string out = "\"";
    for (char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    return out + "\"";
}

/// Whether f throws Exception (and not some other error).
template <typename Exception, typename F>
bool throws(F &&f) {
    try {
        f();
    } catch (const Exception &) {
        return true;
    } catch (const std::exception &) {
        return false;  // another error than the one named
    }
    return false;
}

}  // namespace velkfuzz

#define FUZZ_CHECK(cond, detail)                                                                   \
    do {                                                                                           \
        if (!(cond))                                                                               \
            ::velkfuzz::fail(__FILE__, __LINE__, #cond, (detail));                                 \
    } while (0)

#endif  // VELKPP_FUZZ_FUZZINPUT_H
