// SPDX-License-Identifier: MIT
// An independent model of stringReplaceAll for the unit tests and the fuzzer: at every
// position, the longest non-empty first string that matches there, the first such pair;
// else the byte itself.
#ifndef VELKPP_TESTS_REPLACEALLMODEL_H
#define VELKPP_TESTS_REPLACEALLMODEL_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

inline std::string replaceAllModel(const std::string &in,
                                   const std::vector<std::pair<std::string, std::string>> &pairs) {
    std::string out;
    for (size_t i = 0; i < in.size();) {
        const std::pair<std::string, std::string> *best = nullptr;
        for (const auto &p : pairs)
            if (!p.first.empty() && in.compare(i, p.first.size(), p.first) == 0 &&
                (best == nullptr || p.first.size() > best->first.size()))
                best = &p;
        if (best == nullptr) {
            out += in[i++];
        } else {
            out += best->second;
            i += best->first.size();
        }
    }
    return out;
}

#endif  // VELKPP_TESTS_REPLACEALLMODEL_H
