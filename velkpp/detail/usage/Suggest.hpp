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

/// The Damerau-Levenshtein distance of a and b when it is at most 2, else 3: the fewest
/// insertions, deletions, substitutions and swaps of adjacent bytes turning a into b, by
/// Lowrance and Wagner's recurrence (a swapped pair may be edited again). The distance is at
/// least |i - j| at row i and column j, and a swap across more than one row or column costs
/// 3 or more, so the entries, capped at 3, are computed only within two of the diagonal, and
/// four rows are kept: O(|a| + |b|) time, O(|b|) memory.
inline size_t editDistanceUpTo2(const std::string &a, const std::string &b) {
    const size_t la = a.size(), lb = b.size(), cap = 3;
    if ((la > lb ? la - lb : lb - la) >= cap)
        return cap;
    // rows[i % 4][j]: the capped distance of a's first i bytes and b's first j.
    std::vector<unsigned char> rows(4 * (lb + 1), static_cast<unsigned char>(cap));
    auto at = [&](size_t i, size_t j) -> unsigned char & { return rows[(i % 4) * (lb + 1) + j]; };
    for (size_t j = 0; j <= lb && j < cap; ++j)
        at(0, j) = static_cast<unsigned char>(j);
    for (size_t i = 1; i <= la; ++i) {
        const size_t from = i > cap ? i - cap : 0, to = (std::min)(lb, i + cap);
        for (size_t j = from > 0 ? from - 1 : 0; j <= to; ++j)
            at(i, j) = static_cast<unsigned char>(cap);  // what row i - 4 left, as far as read
        if (i < cap)
            at(i, 0) = static_cast<unsigned char>(i);
        for (size_t j = (std::max)(from, size_t{1}); j <= to; ++j) {
            size_t d = (std::min)({at(i - 1, j - 1) + (a[i - 1] == b[j - 1] ? 0u : 1u),
                                   at(i, j - 1) + 1u, at(i - 1, j) + 1u});
            // The swap: the last row before i whose byte is b[j - 1] and the last column
            // before j whose byte is a[i - 1], within two of them (farther costs 3 or more).
            const size_t i1 = i >= 2 && a[i - 2] == b[j - 1]   ? i - 1
                              : i >= 3 && a[i - 3] == b[j - 1] ? i - 2
                                                               : 0;
            const size_t j1 = j >= 2 && b[j - 2] == a[i - 1]   ? j - 1
                              : j >= 3 && b[j - 3] == a[i - 1] ? j - 2
                                                               : 0;
            if (i1 != 0 && j1 != 0)
                d = (std::min)(d, at(i1 - 1, j1 - 1) + (i - i1 - 1) + 1 + (j - j1 - 1));
            at(i, j) = static_cast<unsigned char>((std::min)(d, cap));
        }
    }
    return at(la, lb);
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
        const size_t d = editDistanceUpTo2(typed, known[k]);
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
