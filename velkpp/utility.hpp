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

// How long the text may grow under the restart rule: max(16 MiB, 16 times what one pass
// of replacements could reach), saturating instead of wrapping. Only replacements longer
// than what they replace count; the text cannot cycle while it grows.
class ReplaceGrowth {
public:
    inline ReplaceGrowth(size_t _n, size_t _from, size_t _to);
    // One more replacement; throws std::length_error once the text passes the limit.
    inline void replaced();

private:
    size_t length;
    size_t limit;
    size_t step;  // bytes each replacement adds
};

inline ReplaceGrowth::ReplaceGrowth(size_t _n, size_t _from, size_t _to)
    : length(_n), limit((std::numeric_limits<size_t>::max)()), step(_to > _from ? _to - _from : 0) {
    const size_t occurrences = _n / _from + 1;
    if (_to != 0 && occurrences > (limit - _n) / _to)
        return;
    const size_t onePass = _n + occurrences * _to;
    if (onePass <= limit / 16)
        limit = (std::max)(size_t{1} << 24, 16 * onePass);
}

inline void ReplaceGrowth::replaced() {
    if (step == 0)
        return;
    length += step;
    if (length > limit)
        throw std::length_error("velk::stringReplace: the text grows past " +
                                std::to_string(limit) + " bytes; these replacements may never end");
}

// Every occurrence in one left-to-right pass, each search resuming after the inserted
// text: what the restart rule cannot give when `to` contains `from`.
inline std::string replaceOnePass(const std::string &str, const std::string &from,
                                  const std::string &to) {
    std::string out;
    size_t p = 0;
    for (size_t q; (q = str.find(from, p)) != std::string::npos; p = q + from.size()) {
        out.append(str, p, q - p);
        out += to;
    }
    out.append(str, p, std::string::npos);
    return out;
}

// Same result as searching again from the start after every replacement, in one sweep.
// `out` is the settled prefix and holds no occurrence of `from`; what is left to read is
// the unread part of each pending copy of `to` (innermost last), then str from p. The
// leftmost occurrence of the whole text is therefore the first one that ends in `out` as
// bytes are appended, and it is replaced by pushing `to` in front of the unread text.
// Once len - 1 bytes of str have been appended since the last replacement, no occurrence
// can start in older bytes of `out`, so the next one is found by a plain search of str.
// Requires: from is not empty and to does not contain it.
class ReplaceSweep {
public:
    inline ReplaceSweep(const std::string &_str, const std::string &_from, const std::string &_to);
    inline std::string run();

private:
    inline bool _append(char c);
    inline bool _searchText();
    inline void _replaced();

    const std::string &str, &from, &to;
    ReplaceGrowth growth;
    std::string out;
    std::vector<size_t> pending;  // read position in each pending copy of `to`
    size_t p = 0;                 // read position in str
    size_t clean = 0;             // bytes of str appended since the last replacement
};

inline ReplaceSweep::ReplaceSweep(const std::string &_str, const std::string &_from,
                                  const std::string &_to)
    : str(_str), from(_from), to(_to), growth(_str.size(), _from.size(), _to.size()) {
    out.reserve(str.size());
}

inline std::string ReplaceSweep::run() {
    for (;;) {
        if (!pending.empty()) {
            size_t &at = pending.back();
            const char c = to[at];
            if (++at == to.size())
                pending.pop_back();
            _append(c);
        } else if (clean + 1 < from.size()) {
            if (p == str.size())
                break;
            if (!_append(str[p++]))
                ++clean;
        } else if (!_searchText()) {
            break;
        }
    }
    return std::move(out);
}

// Appends one byte; true when an occurrence ended there and has been replaced.
inline bool ReplaceSweep::_append(char c) {
    const size_t len = from.size();
    out.push_back(c);
    if (c != from[len - 1] || out.size() < len ||
        std::memcmp(out.data() + out.size() - len, from.data(), len) != 0)
        return false;
    out.resize(out.size() - len);
    _replaced();
    return true;
}

// The last `clean` bytes of out are str[p - clean, p): the next occurrence is the first
// one in str from there. False when there is none and the rest of str has been appended.
inline bool ReplaceSweep::_searchText() {
    const size_t q = str.find(from, p - clean);
    if (q == std::string::npos) {
        out.append(str, p, std::string::npos);
        return false;
    }
    if (q < p)
        out.resize(out.size() - (p - q));
    else
        out.append(str, p, q - p);
    p = q + from.size();
    _replaced();
    return true;
}

inline void ReplaceSweep::_replaced() {
    growth.replaced();
    if (!to.empty())
        pending.push_back(0);
    clean = 0;
}

}  // namespace detail

inline std::string stringReplace(std::string str, const std::string &from, const std::string &to) {
    if (from.empty())
        return str;
    if (to.find(from) != std::string::npos)
        return detail::replaceOnePass(str, from, to);  // restarting would never end
    return detail::ReplaceSweep(str, from, to).run();
}

template <typename T>
inline T squ(const T &x) {
    return x * x;
}

}  // namespace velk

#endif  // VELKPP_UTILITY_HPP
