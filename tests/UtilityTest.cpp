// SPDX-License-Identifier: MIT
#include <velkpp/utility.hpp>

#include "ReplaceAllModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// The plain restart-from-the-start loop; false when it has not ended within a bound.
bool restartReplace(std::string &out, const std::string &from, const std::string &to) {
    int steps = 0;
    for (size_t pos; (pos = out.find(from)) != std::string::npos; out.replace(pos, from.size(), to))
        if (++steps > 1000)
            return false;
    return true;
}

std::string vprintf(const char *fmt, ...) VELKPP_PRINTF_FORMAT(1, 2);
std::string vprintf(const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string s = velk::stringVPrintf(fmt, args);
    va_end(args);
    return s;
}

std::string repeatAb(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += "ab";
    return s;
}

TEST(UtilityTest, PrintfFormatsAndKeepsLiteralArguments) {
    EXPECT_EQ(velk::stringPrintf("%d-%s-%.2f", 7, "x", 1.5), "7-x-1.50");
    EXPECT_EQ(velk::stringPrintf("%s", "100% %d"), "100% %d");
    EXPECT_EQ(velk::stringPrintf("%s", ""), "");
}

TEST(UtilityTest, PrintfBufferEdge) {
    struct Case {
        int width;
        size_t want;
    };
    const Case cases[] = {
        {8190, 8190},   // fits with room
        {8191, 8191},   // exactly the buffer less its NUL: whole
        {8192, 8191},   // one byte too many: cut
        {20000, 8191},  // far beyond
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        const std::string s = velk::stringPrintf("%*d", c.width, 5);
        ASSERT_EQ(s.size(), c.want);
        EXPECT_EQ(s.find_first_not_of(' '), c.width <= 8191 ? c.want - 1 : std::string::npos);
    }
}

TEST(UtilityTest, PrintfEndsAtNul) {
    EXPECT_EQ(velk::stringPrintf("ab%cde", 0), "ab");
    EXPECT_EQ(velk::stringPrintf("%c", 0), "");
}

TEST(UtilityTest, ReplaceCases) {
    struct Case {
        const char *in, *from, *to, *want;
    };
    const Case cases[] = {
        {"abc", "x", "y", "abc"},      // no occurrence
        {"aaa", "a", "b", "bbb"},      // every occurrence
        {"aab", "ab", "b", "b"},       // a replacement forms a new occurrence
        {"aabb", "ab", "", ""},        // deletion exposes the pattern again
        {"xax", "x", "yy", "yyayy"},   // longer replacement
        {"", "a", "b", ""},            // empty text
        {"abc", "", "z", "abc"},       // empty from: unchanged
        {"aaa", "a", "aa", "aaaaaa"},  // to contains from: one pass
        {"abab", "ab", "xaby", "xabyxaby"},
        {"aaab", "ab", "ba", "baaa"},  // the new occurrence starts before the last one
        {"abcabc", "abc", "ab", "abab"},
        {"ababcc", "abc", "", ""},  // nested: deletions cascade outwards
        {"aaaaabbbbb", "ab", "", ""},
        {"xabcx", "abc", "abc", "xabcx"},
        {"caab", "ab", "b", "cb"},
        {"aab", "aab", "a", "a"},
        {"aabcdd", "abcd", "bc", "bc"},    // the next starts before `to` and runs past it
        {"cdd", "cd", "ac", "aac"},        // the next starts inside `to` and runs on
        {"aababbb", "abab", "ba", "bab"},  // and again, two replacements deep
        {"dcdcdd", "cd", "dc", "ddddcc"},  // length kept: every swap forms the next
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.in) + " / " + c.from + " -> " + c.to);
        EXPECT_EQ(velk::stringReplace(c.in, c.from, c.to), c.want);
    }
}

// One left-to-right pass, each search resuming after the inserted text.
std::string onePass(const std::string &in, const std::string &from, const std::string &to) {
    std::string out;
    size_t p = 0;
    for (size_t q; (q = in.find(from, p)) != std::string::npos; p = q + from.size())
        out += in.substr(p, q - p) + to;
    return out + in.substr(p);
}

TEST(UtilityTest, ReplaceMatchesRestartLoopOnRandomTexts) {
    // Small alphabets make occurrences, overlaps and cascades frequent; long from and to
    // put occurrences across copies of `to`, partly read copies and the text after them.
    struct Shape {
        size_t from, to, text;
    };
    const Shape shapes[] = {{4, 3, 40}, {10, 14, 60}};
    std::mt19937 rng(12345);
    auto word = [&](size_t max_len, int letters) {
        std::string s(rng() % (max_len + 1), 'a');
        for (char &ch : s)
            ch = static_cast<char>('a' + static_cast<int>(rng() % static_cast<unsigned>(letters)));
        return s;
    };
    for (const Shape &shape : shapes) {
        for (int iter = 0; iter < 20000; ++iter) {
            const int letters = 1 + static_cast<int>(rng() % 3);
            const std::string from = word(shape.from, letters);
            if (from.empty())
                continue;
            const std::string to = word(shape.to, letters);
            const std::string in = word(shape.text, letters);
            std::string want = in;
            if (to.find(from) != std::string::npos)
                want = onePass(in, from, to);  // the restart loop would not end
            else if (!restartReplace(want, from, to))
                continue;
            SCOPED_TRACE(in + " / " + from + " -> " + to);
            ASSERT_EQ(velk::stringReplace(in, from, to), want);
        }
    }
}

TEST(UtilityTest, ReplaceIsLinearOnCascades) {
    // 'aaa...abbb...b' with 'ab' -> '' collapses from the middle; the restart loop
    // would take quadratic time here.
    const size_t half = 1 << 20;
    const std::string in = std::string(half, 'a') + std::string(half, 'b');
    EXPECT_EQ(velk::stringReplace(in, "ab", ""), "");
    EXPECT_EQ(velk::stringReplace(std::string(half, 'a') + "b", "ab", "b"), "b");
}

TEST(UtilityTest, ReplaceThatGrowsWithoutEndThrows) {
    struct Case {
        const char *in, *from, *to;
    };
    // Each replacement leaves a new occurrence further on and the text only grows.
    const Case cases[] = {
        {"aab", "ab", "bbaa"},
        {"abb", "ab", "bbaa"},
        {"baa", "ba", "aabb"},
        {"bba", "ba", "aabb"},
        {"<ty<type>", "<type>", "pe>pe><ty<ty"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.in) + " / " + c.from + " -> " + c.to);
        EXPECT_THROW(velk::stringReplace(c.in, c.from, c.to), std::length_error);
    }
}

TEST(UtilityTest, ReplaceThatGrowsAndEndsIsKept) {
    // 'a'^k 'b' with 'ab' -> 'bba' ends as 'b'^(2^k) 'a'^k: large but finite.
    const int k = 20;
    const std::string want = std::string(size_t{1} << k, 'b') + std::string(k, 'a');
    EXPECT_EQ(velk::stringReplace(std::string(k, 'a') + "b", "ab", "bba"), want);
    // Many plain replacements in a long text stay within the limit.
    const std::string many(1 << 20, 'x');
    EXPECT_EQ(velk::stringReplace(many, "x", "yyyyyyyyyyyyyyyy").size(), size_t{16} << 20);
}

// (ab)^n with 'ab' -> 'ba' takes n(n+1)/2 replacements: the bound lets exactly that many.
TEST(UtilityTest, ReplaceBoundedStopsPastTheBound) {
    struct Case {
        const char *in, *from, *to;
        size_t needs;  // replacements made
        const char *want;
    };
    const Case cases[] = {
        {"ababab", "ab", "ba", 6, "bbbaaa"},  // restart rule, swaps cascade
        {"aaab", "ab", "b", 3, "b"},          // restart rule, deletions cascade
        {"aaa", "a", "aa", 3, "aaaaaa"},      // to contains from: one pass
        {"xaxx", "x", "", 3, "a"},            // one pass in place
        {"xax", "x", "yy", 2, "yyayy"},       // one pass into a larger string
        {"abc", "x", "y", 0, "abc"},          // nothing to replace
        {"abc", "", "y", 0, "abc"},           // empty from
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.in) + " / " + c.from + " -> " + c.to);
        EXPECT_EQ(velk::stringReplace(c.in, c.from, c.to, c.needs), c.want);
        EXPECT_EQ(velk::stringReplace(c.in, c.from, c.to, c.needs + 100), c.want);
        if (c.needs == 0)
            continue;
        try {
            (void)velk::stringReplace(c.in, c.from, c.to, c.needs - 1);
            ADD_FAILURE() << "no throw";
        } catch (const std::length_error &e) {
            EXPECT_EQ(std::string(e.what()), "velk::stringReplace: more than " +
                                                 std::to_string(c.needs - 1) + " replacements");
        }
    }
    // 1 MiB of (ab)^n would take 1.4e11 swaps; the bound ends it after a million.
    EXPECT_THROW((void)velk::stringReplace(repeatAb(size_t{1} << 19), "ab", "ba", 1000000),
                 std::length_error);
}

TEST(UtilityTest, VPrintfAndAppendfKeepEverything) {
    // Past stringPrintf's cut, and with NULs inside: every byte vsnprintf counts.
    EXPECT_EQ(velk::stringPrintf("%*d", 20000, 5).size(), 8191u);
    EXPECT_EQ(vprintf("%*d", 20000, 5), std::string(19999, ' ') + "5");
    EXPECT_EQ(vprintf("ab%cde", 0), std::string("ab\0de", 5));
    EXPECT_EQ(vprintf("%s", ""), "");
    // Appends to what out holds, through each room: the stack buffer, the spare capacity,
    // and a second pass when neither holds the output.
    struct Case {
        size_t reserve, width;
    };
    const Case cases[] = {{0, 10}, {0, 300}, {0, 20000}, {4096, 10}, {4096, 3000}, {4096, 9000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.reserve) + " " + std::to_string(c.width));
        std::string out = "head:";
        out.reserve(c.reserve);
        velk::stringAppendf(out, "%*d%c|", static_cast<int>(c.width), 7, 0);
        EXPECT_EQ(out, "head:" + std::string(c.width - 1, ' ') + "7" + std::string(1, '\0') + "|");
    }
}

TEST(UtilityTest, FormatErrorAppendsNothing) {
    // A wide character that the C locale cannot convert: vsnprintf reports an error where the
    // C library follows C99 there (glibc); some C libraries format it instead.
    if (std::snprintf(nullptr, 0, "%lc", static_cast<wint_t>(0x1234)) >= 0)
        GTEST_SKIP() << "this C library formats the character, so no format error to test";
    for (size_t reserve : {size_t{0}, size_t{4096}}) {
        std::string out = "kept";
        out.reserve(reserve);
        const size_t capacity = out.capacity();
        velk::stringAppendf(out, "x%lcy", static_cast<wint_t>(0x1234));
        EXPECT_EQ(out, "kept");
        EXPECT_EQ(out.capacity(), capacity);
    }
    EXPECT_EQ(vprintf("x%lcy", static_cast<wint_t>(0x1234)), "");
    EXPECT_EQ(velk::stringPrintf("x%lcy", static_cast<wint_t>(0x1234)), "");
}

// The formats below are built at run time, so the compiler cannot check them; each call
// passes the argument types its conversion reads.
#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
#endif

// Checks the three formatting functions against vsnprintf for one format and its arguments.
template <typename... Args>
void expectAsVsnprintf(const std::string &fmt, Args... args) {
    SCOPED_TRACE(fmt);
    std::vector<char> buf(1 << 16);
    const int count = std::snprintf(buf.data(), buf.size(), fmt.c_str(), args...);
    ASSERT_LT(count, static_cast<int>(buf.size()));
    const std::string want = count < 0 ? std::string() : std::string(buf.data(), size_t(count));
    std::string cut(want.c_str());
    cut.resize((std::min)(cut.size(), size_t{8191}));
    EXPECT_EQ(velk::stringPrintf(fmt.c_str(), args...), cut);
    std::string out = "head:";
    velk::stringAppendf(out, fmt.c_str(), args...);
    EXPECT_EQ(out, "head:" + want);
}

TEST(UtilityTest, FormatsAsVsnprintf) {
    // Where a formatter of one's own most easily departs from the C library.
    expectAsVsnprintf("%d|%5d|%-5d|%05d|%+d|% d|%.3d|%.0d|%5.0d|%-+7.3d", 42, -42, 42, -42, 0, 7,
                      -7, 0, 0, 9);
    expectAsVsnprintf("%d %d %lld %lld", INT32_MIN, INT32_MAX, INT64_MIN, INT64_MAX);
    expectAsVsnprintf("%u %x %X %o %#x %#X %#o %#o %#.0o %#x %#08x %-#8o|", 3000000000u, 255u, 255u,
                      8u, 255u, 255u, 8u, 0u, 0u, 0u, 255u, 8u);
    expectAsVsnprintf("%hhd %hhu %hd %hu %hhx", 300, 300, 70000, 70000, 511);
    expectAsVsnprintf("%zu %zd %jd %td %zx", size_t{12}, ptrdiff_t{-3}, intmax_t{-9}, ptrdiff_t{5},
                      SIZE_MAX);
    expectAsVsnprintf("%c|%3c|%-3c|%s|%5s|%-5s|%.2s|%.0s|%*s|%-*.*s|", 'x', 'y', 'z', "abc", "ab",
                      "ab", "abc", "abc", -4, "a", 6, 2, "abc");
    expectAsVsnprintf("%*d|%-*d|%.*d|%.*d", -6, 1, 4, 2, -1, 3, 4, 5);
    expectAsVsnprintf("%f %F %e %E %g %G", 1.5, -2.25, 12345.678, -0.000123, 1e-5, 1e20);
    expectAsVsnprintf("%.0f %.0f %.0f %.0f %.1f %.2e %.0e", 0.5, 1.5, 2.5, -0.5, 0.25, 1.125, 5e0);
    expectAsVsnprintf("%#.0f %#.0e %#f %+.3f % .3e %010.2f %-10.2f| %+010.1e", 3.0, 3.0, 1.0, 0.0,
                      -0.0, -3.14159, 3.14159, 2.5);
    expectAsVsnprintf("%g %g %g %g %g %g %.0g %.1g %.3g %.10g %.17g", 0.0, -0.0, 100000.0,
                      1000000.0, 0.0001, 0.00001, 15.0, 0.95, 123456.0, 1.0 / 3, 0.1);
    expectAsVsnprintf("%f %e %g %.300f %.40e", 1e308, 4.9e-324, 2.2250738585072014e-308, 1e-300,
                      1.7976931348623157e308);
    expectAsVsnprintf("%lf %5.1lf", 2.5, -1.25);
    // Left to vsnprintf: non-finite values, '#' with %g, pointers, a null string, hex floats,
    // positional arguments, long double, '%' with flags, and a format that ends after '%'.
    expectAsVsnprintf("%f %e %g %F %5f %-6e| %010f", HUGE_VAL, -HUGE_VAL, NAN, NAN, HUGE_VAL, NAN,
                      -HUGE_VAL);
    expectAsVsnprintf("%#g %#.3g %a %p %s", 1.0, 2.5, 1.0, static_cast<void *>(nullptr),
                      static_cast<const char *>(nullptr));
#if !defined(_WIN32)  // numbered arguments are POSIX; Windows' vsnprintf misreads them
    expectAsVsnprintf("%2$d %1$d|", 1, 2);
#endif
    expectAsVsnprintf("%Lf %5%|", 1.5L);
    expectAsVsnprintf("tail %");
    // Past the cut and the buffer of stringAppendf, with a NUL from %c.
    const std::string big(20000, 'b');
    expectAsVsnprintf("%s%c%s", big.c_str(), 0, "tail");
    expectAsVsnprintf("%s|%.*s|%*s", big.c_str(), 9000, big.c_str(), 9000, "x");
}

TEST(UtilityTest, FormatsAsVsnprintfOnRandomSpecs) {
    std::mt19937_64 rng(4242);
    const char *const texts[] = {"", "a", "hello", "a longer string of text"};
    const double specials[] = {0.0,  -0.0,  0.5,     1.5,    2.5,       0.125,  1e15, 9.5e-5,
                               1e22, 1e-10, 123.456, 999.95, 0.9999995, 5e-324, 1e300};
    for (int iter = 0; iter < 20000; ++iter) {
        std::string conversion = "<%";
        for (const char flag : {'-', '+', ' ', '#', '0'})
            if (rng() % 4 == 0)
                conversion += flag;
        const bool starWidth = rng() % 6 == 0, starPrecision = rng() % 6 == 0;
        const int width = static_cast<int>(rng() % 41) - 20;
        const int precision = static_cast<int>(rng() % 30) - 4;
        if (starWidth)
            conversion += '*';
        else if (rng() % 2 == 0)
            conversion += std::to_string(rng() % 25);
        if (starPrecision)
            conversion += ".*";
        else if (rng() % 2 == 0)
            conversion += "." + std::to_string(rng() % 25);
        const std::string fmt = conversion;
        const uint64_t bits = rng();
        const int kind = static_cast<int>(rng() % 6);
        // Each kind passes the type its conversion reads; '*' arguments come first.
        auto check = [&](const std::string &f, auto value) {
            if (starWidth && starPrecision)
                expectAsVsnprintf(f, width, precision, value);
            else if (starWidth)
                expectAsVsnprintf(f, width, value);
            else if (starPrecision)
                expectAsVsnprintf(f, precision, value);
            else
                expectAsVsnprintf(f, value);
        };
        const char *const ints = "diuoxX";
        const char conv = ints[rng() % 6];
        switch (kind) {
        case 0:
            check(fmt + conv + ">", static_cast<int>(bits >> (bits % 32)));
            break;
        case 1:
            check(fmt + "ll" + conv + ">", static_cast<long long>(bits >> (bits % 64)));
            break;
        case 2:
            check(fmt + (rng() % 2 ? "hh" : "h") + conv + ">", static_cast<int>(bits));
            break;
        case 3:
            check(fmt + "c>", rng() % 2 ? static_cast<int>(bits % 256) : 0);
            break;
        case 4:
            check(fmt + "s>", texts[bits % 4]);
            break;
        default: {
            double d = 0;
            if (rng() % 3 == 0) {
                d = specials[bits % (sizeof specials / sizeof specials[0])];
            } else if (rng() % 2 == 0) {
                std::memcpy(&d, &bits, sizeof d);
            } else {
                d = static_cast<double>(bits % 2000000) / 1000.0 *
                    std::pow(10.0, int(rng() % 20) - 10);
            }
            check(fmt + "fFeEgG"[rng() % 6] + ">", rng() % 2 ? -d : d);
        }
        }
    }
}

#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic pop
#endif

TEST(UtilityTest, ReplaceAllRules) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        std::string in;
        Pairs pairs;
        std::string want;
    };
    const Case cases[] = {
        {"abc", {}, "abc"},                           // no pairs
        {"", {{"a", "b"}}, ""},                       // empty text
        {"abab", {{"ab", "x"}}, "xx"},                // one pair
        {"abcd", {{"bc", "1"}, {"ab", "2"}}, "2cd"},  // the earliest match wins
        {"abcd", {{"ab", "1"}, {"abc", "2"}}, "2d"},  // then the longest
        {"abcd", {{"ab", "1"}, {"ab", "2"}}, "1cd"},  // then the first pair given
        {"aaa", {{"a", "aa"}}, "aaaaaa"},             // replaced text is not searched
        {"ab", {{"a", "b"}, {"b", "a"}}, "ba"},       // nor searched by other pairs
        {"abc", {{"", "x"}, {"b", "y"}}, "ayc"},      // empty froms are ignored
        {std::string("a\0b", 3), {{std::string(1, '\0'), "0"}}, "a0b"},  // any byte
        {"xyzzy", {{"zz", ""}, {"xy", "<"}, {"y", ">"}}, "<>"},          // deletions
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(velk::stringReplaceAll(c.in, c.pairs), c.want);
    }
}

TEST(UtilityTest, ReplaceAllMatchesModelOnRandomTexts) {
    std::mt19937 rng(4321);
    auto word = [&](size_t maxLen, unsigned letters) {
        std::string w(rng() % (maxLen + 1), 'a');
        for (char &ch : w)
            ch = static_cast<char>('a' + rng() % letters);
        return w;
    };
    for (int iter = 0; iter < 20000; ++iter) {
        const unsigned letters = 1 + static_cast<unsigned>(rng() % 3);
        std::vector<std::pair<std::string, std::string>> pairs(rng() % 6);
        for (auto &p : pairs)
            p = {word(4, letters), word(4, letters + 1)};
        const std::string in = word(60, letters);
        SCOPED_TRACE(in);
        ASSERT_EQ(velk::stringReplaceAll(in, pairs), replaceAllModel(in, pairs));
    }
}

// Each engine of stringReplaceAll against the model, whichever one stringReplaceAll would
// choose: few and many pairs, short and long first strings, bytes above 127, and texts like
// those of the benchmarks (four letters, words).
TEST(UtilityTest, ReplaceAllEnginesMatchModel) {
    std::mt19937 rng(2718);
    auto word = [&](size_t minLen, size_t maxLen, unsigned letters, char base) {
        std::string w(minLen + rng() % (maxLen - minLen + 1), base);
        for (char &ch : w)
            ch = static_cast<char>(base + static_cast<int>(rng() % letters));
        return w;
    };
    for (int iter = 0; iter < 4000; ++iter) {
        const unsigned letters = 1 + static_cast<unsigned>(rng() % 4);
        const char base = iter % 3 == 0 ? static_cast<char>(-3) : 'a';  // wraps past 127
        const size_t minLen = rng() % 3;
        std::vector<std::pair<std::string, std::string>> pairs(rng() % 40);
        for (auto &p : pairs)
            p = {word(minLen, minLen + 5, letters, base), word(0, 4, letters + 1, base)};
        const std::string in = word(0, iter % 50 == 0 ? 5000 : 120, letters, base);
        SCOPED_TRACE(in);
        const std::string want = replaceAllModel(in, pairs);
        ASSERT_EQ(velk::detail::replaceAllQueued(in, pairs), want);
        ASSERT_EQ(velk::detail::ReplaceAllScan(pairs).run(in), want);
        ASSERT_EQ(velk::stringReplaceAll(in, pairs), want);
    }
}

TEST(UtilityTest, SquAndPi) {
    EXPECT_EQ(velk::squ(-3.0), 9.0);
    EXPECT_FALSE(std::signbit(velk::squ(-0.0)));
    EXPECT_EQ(velk::squ(7), 49);
    uint64_t bits;
    std::memcpy(&bits, &velk::PI, sizeof bits);
    EXPECT_EQ(bits, 0x400921FB54442D18u);
}

}  // namespace
