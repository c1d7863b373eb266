// SPDX-License-Identifier: MIT
// Independent models of Usage's suggestions for the unit tests and the fuzzer.
#ifndef VELKPP_TESTS_USAGEMODEL_H
#define VELKPP_TESTS_USAGEMODEL_H

#include <cstddef>
#include <set>
#include <string>
#include <vector>

// The Damerau-Levenshtein distance by breadth-first search over the edits themselves
// (insert, delete or change a byte, swap two adjacent bytes), 3 standing for more than 2.
inline size_t editsWithinTwo(const std::string &from, const std::string &to) {
    const std::string alphabet = from + to;
    std::vector<std::string> level = {from};
    std::set<std::string> seen = {from};
    for (size_t d = 0; d < 2; ++d) {
        if (seen.count(to))
            return d;
        std::vector<std::string> next;
        for (const std::string &w : level) {
            std::vector<std::string> near;
            for (size_t i = 0; i <= w.size(); ++i) {
                if (i < w.size())
                    near.push_back(w.substr(0, i) + w.substr(i + 1));
                if (i + 1 < w.size())
                    near.push_back(w.substr(0, i) + w[i + 1] + w[i] + w.substr(i + 2));
                for (const char c : alphabet) {
                    near.push_back(w.substr(0, i) + c + w.substr(i));
                    if (i < w.size())
                        near.push_back(w.substr(0, i) + c + w.substr(i + 1));
                }
            }
            for (const std::string &n : near)
                if (seen.insert(n).second)
                    next.push_back(n);
        }
        level.swap(next);
    }
    return seen.count(to) ? 2 : 3;
}

#endif  // VELKPP_TESTS_USAGEMODEL_H
