// SPDX-License-Identifier: MIT
// velkpp/utility.h - declarations only: #include <velkpp/utility.hpp>, which defines them.
#ifndef VELKPP_UTILITY_H
#define VELKPP_UTILITY_H

#include <cstdarg>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

/// Marks a printf-style function for the compiler's format checks where it has them (GCC,
/// Clang, clang-cl); on MinGW the archetype follows the C library that vsnprintf calls.
#if defined(__MINGW32__) && defined(__MINGW_PRINTF_FORMAT)
#define VELKPP_PRINTF_FORMAT(fmt, args) __attribute__((format(__MINGW_PRINTF_FORMAT, fmt, args)))
#elif defined(__GNUC__) || defined(__clang__)
#define VELKPP_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define VELKPP_PRINTF_FORMAT(fmt, args)
#endif

namespace velk {

/// The double nearest to pi (bit pattern 0x400921FB54442D18).
inline constexpr double PI = 3.141592653589793;

/// printf-style formatting into a new string through a fixed 8192-byte buffer.
/// The result holds at most 8191 bytes: longer output is cut without notice, and
/// output that holds a NUL byte ends just before it. A formatter failure gives "".
/// Requires: fmt and the arguments match, as for printf.
inline std::string stringPrintf(const char *fmt, ...) VELKPP_PRINTF_FORMAT(1, 2);

/// printf-style formatting of a va_list into a new string of any length, embedded NUL bytes
/// kept. A formatter failure (output beyond INT_MAX bytes among them) gives "".
/// Requires: fmt and args match, as for vprintf. args is used up, as by vsnprintf: va_copy
/// it first to use it again.
/// Throws: std::bad_alloc.
inline std::string stringVPrintf(const char *fmt, va_list args) VELKPP_PRINTF_FORMAT(1, 0);

/// Appends printf-style output of any length to out, embedded NUL bytes kept, reusing the
/// memory out holds. The output is vsnprintf's, byte for byte; where velkpp can be sure of
/// that (glibc, '.' as the decimal point, rounding to nearest, no ' flag, conversions
/// d i u o x X c s and f F e E g G of finite doubles), velkpp writes it in one pass of its
/// own, at any length. Otherwise vsnprintf writes it: one pass for a short result or one
/// that fits the capacity out has to spare, two for a longer one. A formatter failure
/// appends nothing.
/// Requires: fmt and the arguments match, as for printf, and neither fmt nor any argument
/// points into out (out's bytes are written while they are read).
/// Throws: std::bad_alloc or std::length_error, leaving out as it was.
inline void stringAppendf(std::string &out, const char *fmt, ...) VELKPP_PRINTF_FORMAT(2, 3);

/// A copy of str in which every occurrence of from is replaced by to, searching
/// again from the start after each replacement, so that a replacement which forms
/// a new occurrence is replaced too ('aab' with 'ab' -> 'b' gives 'b').
/// An empty from returns str unchanged. When to contains from, the occurrences are
/// replaced in one left-to-right pass, each search resuming after the inserted text.
/// Some arguments make the text grow without end ('aab' with 'ab' -> 'bbaa'). So the
/// text being rewritten may not pass 16 MiB or 16 times the size that one pass of
/// replacements could reach (|str| + (|str| / |from| + 1) * |to|), whichever is more:
/// a replacement that would pass that limit throws std::length_error.
/// Cost: linear in the text and the result for a fixed from and to, plus work for every
/// replacement made under the restart rule that grows with |from| and |to| only. A
/// replacement may form the next one, so their count is not bounded by the length of the
/// text or of the result: (ab)^n with 'ab' -> 'ba' makes n(n+1)/2 replacements, O(|str|^2).
/// For text from outside, bound the work with the overload below.
inline std::string stringReplace(std::string str, const std::string &from, const std::string &to);

/// stringReplace(str, from, to), making at most maxReplacements replacements.
/// Throws: std::length_error when more are needed (the message names the bound), or
/// when the text grows past the limit above; std::bad_alloc.
/// Cost: that of stringReplace, with the replacements capped: O(|str| + result +
/// maxReplacements * (|from| + |to|)).
inline std::string stringReplace(std::string str, const std::string &from, const std::string &to,
                                 size_t maxReplacements);

/// A copy of text with every pair's first string replaced by its second, in one pass from
/// left to right: at each position the earliest match wins, and among matches at one
/// position the longest; among equal first strings the pair given first. Replaced text is
/// never searched again, and empty first strings are ignored.
/// Throws: std::bad_alloc.
/// Cost: O(|text| + |result|) plus, for up to 16 pairs, each pair's search, which runs over
/// the text once and compares the whole first string where its first and last bytes match;
/// with k pairs, each occurrence found costs O(log k) more. At worst O(|text| * (sum of
/// |first| + k log k)). For more pairs, one scan of the text tries at each position the
/// pairs whose first strings begin with the bytes there: at worst O(|text| * sum of |first|).
inline std::string stringReplaceAll(const std::string &text,
                                    const std::vector<std::pair<std::string, std::string>> &pairs);

/// x * x, in T's own arithmetic.
template <typename T>
inline T squ(const T &x);

}  // namespace velk

#endif  // VELKPP_UTILITY_H

// Included alone, this file brings in its definitions; the include guards end the cycle.
#include "utility.hpp"
