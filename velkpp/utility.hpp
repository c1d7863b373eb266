// SPDX-License-Identifier: MIT
// velkpp/utility.hpp - definitions of velkpp/utility.h.
#ifndef VELKPP_UTILITY_HPP
#define VELKPP_UTILITY_HPP

#include "utility.h"

#include <algorithm>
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
    const int count = std::vsnprintf(str, sizeof str, fmt, args);
    va_end(args);
    if (count < 0)
        return std::string();
    // Read as a NUL-terminated text: truncation and an embedded NUL both end it.
    return std::string(str);
}

namespace detail {

// max(16 MiB, 16 * (n + (n / from + 1) * to)), saturating instead of wrapping.
inline size_t replaceLimit(size_t n, size_t from, size_t to) {
    const size_t most = std::numeric_limits<size_t>::max();
    const size_t occurrences = n / from + 1;
    if (to != 0 && occurrences > (most - n) / to)
        return most;
    const size_t onePass = n + occurrences * to;
    if (onePass > most / 16)
        return most;
    return std::max<size_t>(size_t{1} << 24, 16 * onePass);
}

}  // namespace detail

inline std::string stringReplace(std::string str, const std::string &from, const std::string &to) {
    const size_t len = from.size();
    if (len == 0)
        return str;
    if (to.find(from) != std::string::npos) {
        // Restarting would never end here: one pass, resuming after each insertion.
        std::string out;
        size_t p = 0;
        for (size_t q; (q = str.find(from, p)) != std::string::npos; p = q + len) {
            out.append(str, p, q - p);
            out += to;
        }
        out.append(str, p, std::string::npos);
        return out;
    }

    // The text's length under the restart rule, and the limit on it.
    size_t length = str.size();
    const size_t limit = detail::replaceLimit(str.size(), len, to.size());
    auto grow = [&] {
        if (to.size() > len) {
            length += to.size() - len;
            if (length > limit)
                throw std::length_error("velk::stringReplace: the text grows past " +
                                        std::to_string(limit) +
                                        " bytes; these replacements may never end");
        }
    };

    // Same result as searching again from the start after every replacement, in one
    // sweep. `out` is the settled prefix and holds no occurrence of `from`; what is left
    // to read is the unread part of each pending copy of `to` (innermost last), then
    // str from p. The leftmost occurrence of the whole text is therefore the first one
    // that ends in `out` as bytes are appended, and it is replaced by pushing `to` in
    // front of the unread text. Once len - 1 bytes of str have been appended since the
    // last replacement, no occurrence can start in older bytes of `out`, so the next one
    // is found by a plain search of str.
    std::string out;
    out.reserve(str.size());
    std::vector<size_t> pending;  // read position in each pending copy of `to`
    size_t p = 0;                 // read position in str
    size_t clean = 0;             // bytes of str appended since the last replacement
    const char last = from[len - 1];

    auto appendAndCheck = [&](char c) {
        out.push_back(c);
        if (c == last && out.size() >= len &&
            std::memcmp(out.data() + out.size() - len, from.data(), len) == 0) {
            out.resize(out.size() - len);
            grow();
            if (!to.empty())
                pending.push_back(0);
            clean = 0;
            return true;
        }
        return false;
    };

    for (;;) {
        if (!pending.empty()) {
            size_t &at = pending.back();
            const char c = to[at];
            if (++at == to.size())
                pending.pop_back();
            appendAndCheck(c);
            continue;
        }
        if (clean + 1 < len) {
            if (p == str.size())
                break;
            if (!appendAndCheck(str[p++]))
                ++clean;
            continue;
        }
        // Fast path: the last `clean` bytes of out are str[p - clean, p).
        const size_t q = str.find(from, p - clean);
        if (q == std::string::npos) {
            out.append(str, p, std::string::npos);
            break;
        }
        if (q < p)
            out.resize(out.size() - (p - q));
        else
            out.append(str, p, q - p);
        p = q + len;
        clean = 0;
        grow();
        if (!to.empty())
            pending.push_back(0);
    }
    return out;
}

template <typename T>
inline T squ(const T &x) {
    return x * x;
}

}  // namespace velk

#endif  // VELKPP_UTILITY_HPP
