// SPDX-License-Identifier: MIT
// stringReplaceAll against abseil's StrReplaceAll on random texts and pairs. abseil leaves
// the winner among equal first strings to its sort, so the pairs here have distinct ones.
#include <velkpp/utility.hpp>

#include <absl/strings/str_replace.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(ReplaceAllAbseilTest, MatchesAbseil) {
    std::mt19937 rng(8080);
    auto word = [&](size_t maxLen, unsigned letters) {
        std::string w(rng() % (maxLen + 1), 'a');
        for (char &ch : w)
            ch = static_cast<char>('a' + rng() % letters);
        return w;
    };
    for (int iter = 0; iter < 30000; ++iter) {
        const unsigned letters = 1 + static_cast<unsigned>(rng() % 4);
        std::vector<std::pair<std::string, std::string>> pairs;
        for (size_t k = rng() % 8; k > 0; --k) {
            std::string from = word(5, letters);
            const bool taken = std::any_of(pairs.begin(), pairs.end(),
                                           [&](const auto &p) { return p.first == from; });
            if (!taken)
                pairs.emplace_back(from, word(5, letters + 1));
        }
        const std::string in = word(iter % 10 == 0 ? 2000 : 80, letters);
        SCOPED_TRACE(in);
        ASSERT_EQ(velk::stringReplaceAll(in, pairs), absl::StrReplaceAll(in, pairs));
    }
}

}  // namespace
