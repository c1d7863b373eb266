// SPDX-License-Identifier: MIT
// velkpp/detail/usage/Values.hpp - option values as text: integers and numbers read from it,
// numbers and bytes written back for messages.
#ifndef VELKPP_DETAIL_USAGE_VALUES_HPP
#define VELKPP_DETAIL_USAGE_VALUES_HPP

#include "../../utility.hpp"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace velk {
namespace detail {
namespace usage {

/// The shortest text that reads back as x ("0.5", "1e+100").
inline std::string shortestText(double x) {
    char buffer[32];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, x);
    return std::string(buffer, r.ptr);
}

/// Whether text is an integer (an optional '-' and decimal digits, nothing else) that
/// fits a long long; its value in *out.
inline bool readInteger(const std::string &text, long long *out) {
    const char *first = text.data(), *last = text.data() + text.size();
    if (first == last || (*first != '-' && (*first < '0' || *first > '9')))
        return false;
    const std::from_chars_result r = std::from_chars(first, last, *out);
    return r.ec == std::errc() && r.ptr == last;
}

/// Whether text is a finite number as std::from_chars reads it in its general format,
/// the whole text (no blanks, '+', hexadecimal, inf or nan); its value in *out.
inline bool readNumber(const std::string &text, double *out) {
    const char *first = text.data(), *last = text.data() + text.size();
    if (first == last)
        return false;
    const std::from_chars_result r = std::from_chars(first, last, *out);
    return r.ec == std::errc() && r.ptr == last && std::isfinite(*out);
}

/// text with every byte outside printable ASCII written as \xNN, as messages quote it.
inline std::string printable(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7f)
            out += ch;
        else
            out += stringPrintf("\\x%02x", c);
    }
    return out;
}

}  // namespace usage
}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DETAIL_USAGE_VALUES_HPP
