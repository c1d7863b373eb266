// SPDX-License-Identifier: MIT
// The consumer of single-threaded velkpp: the macro comes with the flags, every header
// still compiles and works, and none of them brings in a thread header.
#ifndef VELKPP_NO_THREADS
#error "the flags did not define VELKPP_NO_THREADS"
#endif

#include <velkpp/velkpp.hpp>

#if defined(_GLIBCXX_THREAD) || defined(_GLIBCXX_MUTEX) || defined(_GLIBCXX_ATOMIC)
#error "a velkpp header included <thread>, <mutex> or <atomic>"
#endif

#include <cstdio>
#include <vector>

int main() {
    velk::KD_Tree<std::vector<double>, double, int> tree(1);
    for (int i = 0; i < 8; ++i)
        tree.insert(std::vector<double>{double(i)}, i);
    const auto answers = tree.nearest(std::vector<std::vector<double>>{{2.2}, {6.9}}, 1, 4);
    if (answers.size() != 2 || answers[0].size() != 1 || answers[1].size() != 1) {
        std::fputs("nothreads: the batch query gave the wrong number of answers\n", stderr);
        return 1;
    }
    velk::ConcurrentDisjointSet groups(3);
    groups.mergeAll({{2, 1}}, 0);
    if (groups.root(2) != 1 || groups.getSetsCount() != 2) {
        std::fputs("nothreads: mergeAll on the caller's thread lost a merge\n", stderr);
        return 1;
    }
    std::puts("nothreads: ok");
    return 0;
}
