// SPDX-License-Identifier: MIT
// fuzz/PrintfReference.h - what the formatting harnesses compare with: vsnprintf's whole
// output, and the part of it that stringPrintf promises.
#ifndef VELKPP_FUZZ_PRINTFREFERENCE_H
#define VELKPP_FUZZ_PRINTFREFERENCE_H

#include "FuzzInput.h"

#include <velkpp/utility.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace velkfuzz {

/// vsnprintf's whole output, NULs included; "" when it fails.
inline std::string reference(const char *fmt, ...) VELKPP_PRINTF_FORMAT(1, 2);
inline std::string reference(const char *fmt, ...) {
    static std::vector<char> buf(1 << 17);
    va_list args;
    va_start(args, fmt);
    const int count = std::vsnprintf(buf.data(), buf.size(), fmt, args);
    va_end(args);
    if (count < 0)
        return std::string();
    FUZZ_CHECK(static_cast<size_t>(count) < buf.size(), "reference buffer too small");
    return std::string(buf.data(), static_cast<size_t>(count));
}

/// What stringPrintf promises: the output up to its first NUL, cut to 8191 bytes.
inline std::string cut(const std::string &whole) {
    std::string s(whole.c_str());
    if (s.size() > 8191)
        s.resize(8191);
    return s;
}

}  // namespace velkfuzz

#endif  // VELKPP_FUZZ_PRINTFREFERENCE_H
