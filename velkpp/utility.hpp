// SPDX-License-Identifier: MIT
// velkpp/utility.hpp - definitions of velkpp/utility.h.
#ifndef VELKPP_UTILITY_HPP
#define VELKPP_UTILITY_HPP

#include "utility.h"

#include "detail/strings/Format.hpp"
#include "detail/strings/Replace.hpp"
#include "detail/strings/ReplaceAll.hpp"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

namespace velk {

inline std::string stringPrintf(const char *fmt, ...) {
    char str[8192];
    va_list args;
    va_start(args, fmt);
    detail::FormatOut own(str, sizeof str - 1, nullptr);
    if (detail::formatOwnPath(own, fmt, args)) {
        va_end(args);
        if (own.count > INT_MAX)  // where vsnprintf fails
            return std::string();
        const size_t n = own.flush();
        // Cut at the first NUL, as the text vsnprintf leaves is read.
        const void *const nul = std::memchr(str, 0, n);
        return std::string(
            str, nul != nullptr ? static_cast<size_t>(static_cast<const char *>(nul) - str) : n);
    }
    const int count = std::vsnprintf(str, sizeof str, fmt, args);
    va_end(args);
    if (count < 0)
        return std::string();
    // Read as a NUL-terminated text: truncation and an embedded NUL both end it.
    return std::string(str);
}

namespace detail {

// Appends vsnprintf's whole output for fmt and args to out; nothing on a formatter failure.
// One pass when the output fits the room tried first: out's spare capacity when that is
// large (up to 16 KiB of it, since the room is cleared first), else a buffer on the stack.
// Otherwise out grows to the size the first pass counted, and a second pass writes into
// it. The one pass halves the work of the usual two calls: BM_Appendf.
inline void appendVsnprintf(std::string &out, const char *fmt, va_list args)
    VELKPP_PRINTF_FORMAT(2, 0);
inline void appendVsnprintf(std::string &out, const char *fmt, va_list args) {
    const size_t old = out.size(), spare = out.capacity() - old;
    char local[256];
    const bool inPlace = spare > sizeof local;
    char *room = local;
    size_t roomSize = sizeof local;
    if (inPlace) {
        const size_t n = (std::min)(spare, size_t{16384});
        out.resize(old + n);  // within the capacity: no allocation
        room = &out[old];
        roomSize = n + 1;  // the terminator's place may take a NUL
    }
    va_list again;
    va_copy(again, args);
    const int count = std::vsnprintf(room, roomSize, fmt, args);
    if (count < 0 || static_cast<size_t>(count) < roomSize) {
        const size_t n = count < 0 ? 0 : static_cast<size_t>(count);
        if (inPlace)
            out.resize(old + n);
        else
            out.append(local, n);
        va_end(again);
        return;
    }
    out.resize(old);
    try {
        out.resize(old + static_cast<size_t>(count));  // strong guarantee: out is as it was
    } catch (...) {
        va_end(again);
        throw;
    }
    std::vsnprintf(&out[old], static_cast<size_t>(count) + 1, fmt, again);
    va_end(again);
}

// Appends the output of fmt and args to out: written here in one pass where the formatter
// of our own writes every conversion (no second pass for a long result: BM_Appendf), else
// by appendVsnprintf.
inline void appendFormatted(std::string &out, const char *fmt, va_list args)
    VELKPP_PRINTF_FORMAT(2, 0);
inline void appendFormatted(std::string &out, const char *fmt, va_list args) {
    const size_t old = out.size();
    char local[512];
    FormatOut own(local, sizeof local, &out);
    bool done = false;
    try {
        done = formatOwnPath(own, fmt, args);
        if (done)
            own.flush();
    } catch (...) {
        out.resize(old);  // strong guarantee: out is as it was
        throw;
    }
    if (done && own.count <= INT_MAX)
        return;
    out.resize(old);  // beyond INT_MAX bytes vsnprintf fails, and then nothing is appended
    if (!done)
        appendVsnprintf(out, fmt, args);
}

}  // namespace detail

inline std::string stringVPrintf(const char *fmt, va_list args) {
    std::string out;
    detail::appendFormatted(out, fmt, args);
    return out;
}

inline void stringAppendf(std::string &out, const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    try {
        detail::appendFormatted(out, fmt, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

inline std::string stringReplace(std::string str, const std::string &from, const std::string &to) {
    return detail::replace(std::move(str), from, to, (std::numeric_limits<size_t>::max)());
}

inline std::string stringReplace(std::string str, const std::string &from, const std::string &to,
                                 size_t maxReplacements) {
    return detail::replace(std::move(str), from, to, maxReplacements);
}

inline std::string stringReplaceAll(const std::string &text,
                                    const std::vector<std::pair<std::string, std::string>> &pairs) {
    return detail::replaceAll(text, pairs);
}

template <typename T>
inline T squ(const T &x) {
    return x * x;
}

}  // namespace velk

#endif  // VELKPP_UTILITY_HPP
