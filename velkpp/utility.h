// SPDX-License-Identifier: MIT
// velkpp/utility.h - declarations only: #include <velkpp/utility.hpp>, which defines them.
#ifndef VELKPP_UTILITY_H
#define VELKPP_UTILITY_H

#include <cstddef>
#include <string>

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
/// text or of the result: (ab)^n with 'ab' -> 'ba' makes n(n+1)/2 replacements (64 KiB of
/// text: 5.4e8 of them, about 7 s in BM_SwapCascade).
inline std::string stringReplace(std::string str, const std::string &from, const std::string &to);

/// x * x, in T's own arithmetic.
template <typename T>
inline T squ(const T &x);

}  // namespace velk

#endif  // VELKPP_UTILITY_H
