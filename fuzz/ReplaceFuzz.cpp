// SPDX-License-Identifier: MIT
// fuzz/ReplaceFuzz.cpp - the replacements, one named step each: stringReplace against the
// plain loop that searches again from the start after each replacement, on inputs where
// that loop ends within a bound, and the two mended cases where it never would (empty
// from, to containing from); the bounded stringReplace against the loop's count; and
// stringReplaceAll, and each of its two engines, against a model that tries every pair at
// every position.
#include "FuzzInput.h"
#include "ReplaceAllModel.h"

#include <velkpp/utility.hpp>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using velkfuzz::FuzzInput;

// The plain loop, counting its replacements in *count. False when it has not ended within
// the bound: then there is no model.
bool restartLoop(std::string &out, const std::string &from, const std::string &to, size_t *count) {
    for (*count = 0;; ++*count) {
        const size_t pos = out.find(from);
        if (pos == std::string::npos)
            return true;
        if (*count == 2048 || out.size() > 16384)
            return false;
        out.replace(pos, from.size(), to);
    }
}

// The promised result when to contains from: one left-to-right pass.
std::string onePass(const std::string &str, const std::string &from, const std::string &to,
                    size_t *count) {
    std::string out;
    size_t p = 0;
    *count = 0;
    for (size_t q = str.find(from); q != std::string::npos; q = str.find(from, p)) {
        out += str.substr(p, q - p) + to;
        p = q + from.size();
        ++*count;
    }
    return out + str.substr(p);
}

struct Replace {
    FuzzInput &in;
    unsigned alphabet;

    // Small alphabets make occurrences, overlaps and cascades common; raw bytes cover NULs
    // and the rest.
    std::string text(size_t maxLen) {
        return alphabet == 0 ? in.bytes(maxLen) : in.letters(maxLen, alphabet + 1);
    }

    // What stringReplace must return and how many replacements it makes; false when the
    // restart loop does not end within its bound (it may end later, 'a'^k 'b' with 'ab' ->
    // 'bba', or grow until the growth limit throws, which takes longer than one input
    // should: the unit tests cover it).
    static bool model(const std::string &str, const std::string &from, const std::string &to,
                      std::string *want, size_t *count) {
        *count = 0;
        *want = str;
        if (from.empty())
            return true;
        if (to.find(from) != std::string::npos) {
            *want = onePass(str, from, to, count);
            return true;
        }
        return restartLoop(*want, from, to, count);
    }

    void stepReplace() {
        const std::string from = text(12), to = text(16), str = text(in.flag() ? 4096 : 64);
        std::string want;
        size_t count = 0;
        if (!model(str, from, to, &want, &count))
            return;
        const std::string got = velk::stringReplace(str, from, to);
        FUZZ_CHECK(got == want, "str=" + velkfuzz::show(str) + " from=" + velkfuzz::show(from) +
                                    " to=" + velkfuzz::show(to) + " got=" + velkfuzz::show(got) +
                                    " want=" + velkfuzz::show(want));
    }

    void stepBounded() {
        const std::string from = text(6), to = text(8), str = text(64);
        const size_t bound = in.below(40);
        std::string want;
        size_t count = 0;
        if (!model(str, from, to, &want, &count))
            return;
        const std::string what = "bound " + std::to_string(bound) + " of " + std::to_string(count) +
                                 ": str=" + velkfuzz::show(str) + " from=" + velkfuzz::show(from) +
                                 " to=" + velkfuzz::show(to);
        if (count <= bound)
            FUZZ_CHECK(velk::stringReplace(str, from, to, bound) == want, what);
        else
            FUZZ_CHECK(velkfuzz::throws<std::length_error>(
                           [&] { (void)velk::stringReplace(str, from, to, bound); }),
                       what);
    }

    void stepReplaceAll() {
        // Up to 11 pairs: both engines, and the choice between them, are reached.
        std::vector<std::pair<std::string, std::string>> pairs(in.below(12));
        for (auto &p : pairs) {
            p.first = text(5);
            p.second = text(6);
        }
        const std::string str = text(in.flag() ? 2048 : 64);
        const std::string want = replaceAllModel(str, pairs);
        const std::string got = velk::stringReplaceAll(str, pairs);
        FUZZ_CHECK(got == want,
                   "stringReplaceAll: str=" + velkfuzz::show(str) + " got=" + velkfuzz::show(got));
        FUZZ_CHECK(velk::detail::replaceAllQueued(str, pairs) == want,
                   "stringReplaceAll's queue: str=" + velkfuzz::show(str));
        FUZZ_CHECK(velk::detail::ReplaceAllScan(pairs).run(str) == want,
                   "stringReplaceAll's scan: str=" + velkfuzz::show(str));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t step = in.byte();
    Replace r{in, in.byte() % 5u};
    switch (step % 4) {
    case 0:
    case 1:
        r.stepReplace();
        break;
    case 2:
        r.stepBounded();
        break;
    default:
        r.stepReplaceAll();
    }
    return 0;
}
