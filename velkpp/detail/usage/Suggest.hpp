// SPDX-License-Identifier: MIT
// velkpp/detail/usage/Suggest.hpp - the known name or value nearest to a mistyped one.
#ifndef VELKPP_DETAIL_USAGE_SUGGEST_HPP
#define VELKPP_DETAIL_USAGE_SUGGEST_HPP

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace velk {
namespace detail {
namespace usage {

/// Damerau-Levenshtein distance of a and b: the fewest insertions, deletions,
/// substitutions and swaps of adjacent bytes turning a into b (Lowrance and Wagner's
/// algorithm, so a swapped pair may be edited again). O(|a| |b|) time and memory.
inline size_t editDistance(const std::string &a, const std::string &b) {
    const size_t la = a.size(), lb = b.size(), beyond = la + lb, row = lb + 2;
    std::vector<size_t> h((la + 2) * row);
    auto at = [&](size_t i, size_t j) -> size_t & { return h[i * row + j]; };
    at(0, 0) = beyond;
    for (size_t i = 0; i <= la; ++i) {
        at(i + 1, 0) = beyond;
        at(i + 1, 1) = i;
    }
    for (size_t j = 0; j <= lb; ++j) {
        at(0, j + 1) = beyond;
        at(1, j + 1) = j;
    }
    size_t last_row[256] = {};  // the last row of a holding each byte
    for (size_t i = 1; i <= la; ++i) {
        size_t last_col = 0;  // the last column of this row whose bytes matched
        for (size_t j = 1; j <= lb; ++j) {
            const size_t i1 = last_row[static_cast<unsigned char>(b[j - 1])], j1 = last_col;
            const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            if (cost == 0)
                last_col = j;
            at(i + 1, j + 1) = (std::min)({at(i, j) + cost, at(i + 1, j) + 1, at(i, j + 1) + 1,
                                           at(i1, j1) + (i - i1 - 1) + 1 + (j - j1 - 1)});
        }
        last_row[static_cast<unsigned char>(a[i - 1])] = i;
    }
    return at(la + 1, lb + 1);
}

/// "; did you mean 'PREFIXx'?" for the x of known nearest to typed: at a distance of at
/// most 2 and below half the typed length, ties to the first; "" when none is that near.
inline std::string didYouMean(const std::string &typed, const std::vector<std::string> &known,
                              const std::string &prefix) {
    const size_t none = static_cast<size_t>(-1);
    size_t best = none, best_distance = 3;
    for (size_t k = 0; k < known.size(); ++k) {
        // The distance is at least the difference of the lengths: a word much longer or
        // shorter is never near, and its distance is never computed.
        const size_t longer = (std::max)(typed.size(), known[k].size());
        if (longer - (std::min)(typed.size(), known[k].size()) >= best_distance)
            continue;
        const size_t d = editDistance(typed, known[k]);
        if (d < best_distance && 2 * d < typed.size()) {
            best = k;
            best_distance = d;
        }
    }
    return best == none ? std::string() : "; did you mean '" + prefix + known[best] + "'?";
}

}  // namespace usage
}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DETAIL_USAGE_SUGGEST_HPP
