// SPDX-License-Identifier: MIT
// meld: two heaps of jobs by priority melded into one, and machines grouped by the
// cables between them. Takes no arguments; prints what it did.
#include <velkpp/dsa/DisjointSet.hpp>
#include <velkpp/dsa/MergeableHeap.hpp>

#include <cstdio>
#include <map>
#include <vector>

int main() {
    // Two queues of priorities; the second is melded into the first by relinking
    // its nodes, and the first then drains in descending order.
    velk::MergeableHeap<double> first;
    velk::MergeableHeap<double> second;
    for (double p : {5.7, 5.3, 5.2, 5.1})
        first.push(p);
    for (double p : {6.7, 4.3, 2.2, 8.1})
        second.push(p);
    std::printf("first: %zu jobs, top %.1f; second: %zu jobs, top %.1f\n", first.size(),
                first.top(), second.size(), second.top());
    first.merge(&second);
    std::printf("melded: %zu jobs, second left with %zu\n", first.size(), second.size());
    std::printf("drained:");
    while (!first.empty()) {
        std::printf(" %.1f", first.top());
        first.pop();
    }
    std::printf("\n");

    // Eight machines and the cables between them: each cable joins two groups.
    velk::DisjointSet machines(8);
    const size_t cables[][2] = {{0, 1}, {2, 3}, {1, 3}, {5, 6}, {6, 5}};
    for (const auto &c : cables)
        std::printf("cable %zu-%zu: group root %zu\n", c[0], c[1], machines.merge(c[0], c[1]));
    std::map<size_t, std::vector<size_t>> groups;
    for (size_t m = 0; m < machines.size(); ++m)
        groups[machines.root(m)].push_back(m);
    std::printf("%zu groups:", groups.size());
    for (const auto &g : groups) {
        std::printf(" {");
        for (size_t i = 0; i < g.second.size(); ++i)
            std::printf("%s%zu", i == 0 ? "" : " ", g.second[i]);
        std::printf("}");
    }
    std::printf("\n");
    return 0;
}
