// SPDX-License-Identifier: MIT
// fuzz/PrintfFuzz.cpp - the formatting functions with fixed formats and fuzzed arguments,
// lengths on both sides of the 8191-byte edge and of stringAppendf's rooms, against
// vsnprintf into a buffer large enough for all, one named step each: stringPrintf (cut at
// 8191 bytes and at a NUL), stringVPrintf and stringAppendf (every byte).
#include "FuzzInput.h"
#include "PrintfReference.h"

#include <velkpp/utility.hpp>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using velkfuzz::cut;
using velkfuzz::reference;

std::string viaVPrintf(const char *fmt, ...) VELKPP_PRINTF_FORMAT(1, 2);
std::string viaVPrintf(const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string s = velk::stringVPrintf(fmt, args);
    va_end(args);
    return s;
}

// The three functions under test, and which one a step checks.
enum class Step { printf, vprintf, appendf };

// What stringAppendf added after the prefix, which must be left as it was.
std::string afterPrefix(const std::string &out, const std::string &prefix) {
    FUZZ_CHECK(out.compare(0, prefix.size(), prefix) == 0, "stringAppendf changed the prefix");
    return out.substr(prefix.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    velkfuzz::FuzzInput in(data, size);
    const size_t which = in.byte();
    // Widths and precisions reach past the buffer; strings may hold NULs, which end them.
    const int w = static_cast<int>(in.between(-10000, 10000));
    const int p = static_cast<int>(in.between(-1, 10000));
    const long long n = static_cast<long long>(in.bits(8));
    const double d = in.rawDouble();
    const unsigned char c = in.byte();
    const std::string s1 = in.bytes(in.flag() ? 9000 : 40);
    const std::string s2 = in.bytes(in.flag() ? 9000 : 40);
    const char *a = s1.c_str();
    const char *b = s2.c_str();
    const int i = static_cast<int>(n);
    const Step step = static_cast<Step>(in.below(3));
    // stringAppendf's string: a prefix and a capacity, so that each of its rooms is tried.
    const std::string prefix = in.bytes(40);
    const size_t reserve = in.below(20000);

    std::string got, want;
#define VELKFUZZ_CASE(k, ...)                                                                      \
    case k:                                                                                        \
        if (step == Step::printf) {                                                                \
            got = velk::stringPrintf(__VA_ARGS__);                                                 \
        } else if (step == Step::vprintf) {                                                        \
            got = viaVPrintf(__VA_ARGS__);                                                         \
        } else {                                                                                   \
            std::string out = prefix;                                                              \
            out.reserve(reserve);                                                                  \
            velk::stringAppendf(out, __VA_ARGS__);                                                 \
            got = afterPrefix(out, prefix);                                                        \
        }                                                                                          \
        want = reference(__VA_ARGS__);                                                             \
        break
    switch (which % 20) {
        VELKFUZZ_CASE(0, "%s", a);
        VELKFUZZ_CASE(1, "%s%s", a, b);
        VELKFUZZ_CASE(2, "%*s|", w, a);
        VELKFUZZ_CASE(3, "%.*s", p, a);
        VELKFUZZ_CASE(4, "%-*.*s:%s", w, p, a, b);
        VELKFUZZ_CASE(5, "%*d", w, i);
        VELKFUZZ_CASE(6, "%lld %llx %llo", n, static_cast<unsigned long long>(n),
                      static_cast<unsigned long long>(n));
        VELKFUZZ_CASE(7, "%+0*lld", w, n);
        VELKFUZZ_CASE(8, "%c%s%c", c, a, c);
        VELKFUZZ_CASE(9, "%*c", w, c);
        VELKFUZZ_CASE(10, "%.*f", p, d);
        VELKFUZZ_CASE(11, "%*.*e", w, p, d);
        VELKFUZZ_CASE(12, "%g %G %a", d, d, d);
        VELKFUZZ_CASE(13, "%#.*g", p, d);
        VELKFUZZ_CASE(14, "%zu %zx", static_cast<size_t>(n), static_cast<size_t>(n));
        VELKFUZZ_CASE(15, "%%%s%%%d%%", a, i);
        VELKFUZZ_CASE(16, "%*s%*s", w, a, w, b);
        VELKFUZZ_CASE(17, "%08.3f|%-8u|%+i", d, static_cast<unsigned>(i), i);
        VELKFUZZ_CASE(18, "%s\n%*s\n%.*s", a, w, b, p, a);
        VELKFUZZ_CASE(19, "%5.2s%-5c%05d", a, c, i);
    }
#undef VELKFUZZ_CASE
    if (step == Step::printf)
        want = cut(want);
    FUZZ_CHECK(got == want, "step " + std::to_string(static_cast<int>(step)) + ", format " +
                                std::to_string(which % 20) + ": got " + std::to_string(got.size()) +
                                " bytes, want " + std::to_string(want.size()));
    return 0;
}
