// SPDX-License-Identifier: MIT
// An independent model of RollbackDisjointSet for the unit tests and the fuzzer: every
// element carries its group's label, each label its group's size, and a snapshot of both
// is kept after every merge call; taking a call back restores the snapshot before it.
#ifndef VELKPP_TESTS_ROLLBACKDISJOINTSETMODEL_H
#define VELKPP_TESTS_ROLLBACKDISJOINTSETMODEL_H

#include <cstddef>
#include <utility>
#include <vector>

struct RollbackModel {
    struct State {
        std::vector<size_t> label, size;
    };
    std::vector<State> snapshots;

    explicit RollbackModel(size_t n) {
        State s{std::vector<size_t>(n), std::vector<size_t>(n, 1)};
        for (size_t i = 0; i < n; ++i)
            s.label[i] = i;
        snapshots.push_back(s);
    }
    const State &now() const { return snapshots.back(); }
    size_t merge(size_t a, size_t b) {
        State s = now();
        size_t win = s.label[b], lose = s.label[a];
        if (win != lose) {
            if (s.size[lose] > s.size[win])
                std::swap(win, lose);
            s.size[win] += s.size[lose];
            for (size_t &l : s.label)
                if (l == lose)
                    l = win;
        }
        snapshots.push_back(s);
        return win;
    }
    size_t groups() const {
        size_t g = 0;
        for (size_t i = 0; i < now().label.size(); ++i)
            g += now().label[i] == i;
        return g;
    }
};

#endif  // VELKPP_TESTS_ROLLBACKDISJOINTSETMODEL_H
