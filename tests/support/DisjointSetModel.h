// SPDX-License-Identifier: MIT
// An independent model of DisjointSet for the unit tests and the fuzzer: every element
// carries its group's label, and a merge relabels the losing group, picking the survivor
// by the same depth rule (the deeper stays; at equal depths the second's stays and deepens).
#ifndef VELKPP_TESTS_DISJOINTSETMODEL_H
#define VELKPP_TESTS_DISJOINTSETMODEL_H

#include <cstddef>
#include <set>
#include <utility>
#include <vector>

struct DisjointSetModel {
    std::vector<size_t> label, depth;

    explicit DisjointSetModel(size_t n = 0) { reset(n); }
    void reset(size_t n) {
        label.resize(n);
        depth.assign(n, 1);
        for (size_t i = 0; i < n; ++i)
            label[i] = i;
    }
    size_t merge(size_t a, size_t b) {
        a = label[a];
        b = label[b];
        if (a == b)
            return a;
        size_t win = b, lose = a;
        if (depth[a] > depth[b])
            std::swap(win, lose);
        else if (depth[a] == depth[b])
            ++depth[b];
        for (size_t &l : label)
            if (l == lose)
                l = win;
        return win;
    }
    // Counted afresh from the labels, not kept alongside.
    size_t groups() const { return std::set<size_t>(label.begin(), label.end()).size(); }
};

#endif  // VELKPP_TESTS_DISJOINTSETMODEL_H
