// SPDX-License-Identifier: MIT
// fuzz/ReplaceFuzz.cpp - stringReplace against the plain loop that searches again from
// the start after each replacement, on inputs where that loop ends within a bound; and
// the two mended cases where it never would (empty from, to containing from).
#include "FuzzInput.h"

#include <velkpp/utility.hpp>

#include <string>

namespace {

// The plain loop. False when it has not ended within the bound: then there is no model.
bool restartLoop(std::string &out, const std::string &from, const std::string &to) {
    for (int steps = 0;; ++steps) {
        const size_t pos = out.find(from);
        if (pos == std::string::npos)
            return true;
        if (steps == 2048 || out.size() > 16384)
            return false;
        out.replace(pos, from.size(), to);
    }
}

// The promised result when to contains from: one left-to-right pass.
std::string onePass(const std::string &str, const std::string &from, const std::string &to) {
    std::string out;
    size_t p = 0;
    for (size_t q = str.find(from); q != std::string::npos; q = str.find(from, p)) {
        out += str.substr(p, q - p) + to;
        p = q + from.size();
    }
    return out + str.substr(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    velkfuzz::FuzzInput in(data, size);
    // Small alphabets make occurrences, overlaps and cascades common; raw bytes cover NULs
    // and the rest.
    const unsigned alphabet = in.byte() % 5;
    auto text = [&](size_t maxLen) {
        return alphabet == 0 ? in.bytes(maxLen) : in.letters(maxLen, alphabet + 1);
    };
    const std::string from = text(12);
    const std::string to = text(16);
    const std::string str = text(in.flag() ? 4096 : 64);

    auto detail = [&](const std::string &got) {
        return "str=" + velkfuzz::show(str) + " from=" + velkfuzz::show(from) +
               " to=" + velkfuzz::show(to) + " got=" + velkfuzz::show(got);
    };
    if (from.empty()) {
        const std::string got = velk::stringReplace(str, from, to);
        FUZZ_CHECK(got == str, detail(got));
    } else if (to.find(from) != std::string::npos) {
        const std::string got = velk::stringReplace(str, from, to);
        FUZZ_CHECK(got == onePass(str, from, to), detail(got));
    } else {
        std::string want = str;
        if (restartLoop(want, from, to)) {
            const std::string got = velk::stringReplace(str, from, to);
            FUZZ_CHECK(got == want, detail(got) + " want=" + velkfuzz::show(want));
        }
        // Elsewhere the loop may still end later ('a'^k 'b' with 'ab' -> 'bba') or grow
        // forever ('aab' with 'ab' -> 'bbaa') until the growth limit throws; reaching that
        // limit takes far longer than one fuzz input should, so the unit tests cover it.
    }
    return 0;
}
