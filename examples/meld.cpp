// SPDX-License-Identifier: MIT
// meld: two heaps of jobs by priority melded into one, a min-heap of deadlines, and
// machines grouped by the cables between them. Prints what it did.
//   meld        the run on standard output, exit 0
//   meld -h     the usage text on standard output, exit 0
//   otherwise   the message and the summary line on standard error, exit 2
// A failed write to standard output is reported on standard error, exit 1.
#include "ExampleExit.h"

#include <velkpp/Usage.hpp>
#include <velkpp/dsa/DisjointSet.hpp>
#include <velkpp/dsa/MergeableHeap.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

void heaps() {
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
}

void machines() {
    // Eight machines and the cables between them: each cable joins two groups.
    velk::DisjointSet machines(8);
    const size_t cables[][2] = {{0, 1}, {2, 3}, {1, 3}, {5, 6}, {6, 5}};
    for (const auto &c : cables)
        std::printf("cable %zu-%zu: group root %zu\n", c[0], c[1], machines.merge(c[0], c[1]));
    std::map<size_t, std::vector<size_t>> groups;
    for (size_t m = 0; m < machines.size(); ++m)
        groups[machines.root(m)].push_back(m);
    std::printf("%zu groups:", machines.getSetsCount());
    for (const auto &g : groups) {
        std::printf(" {");
        for (size_t i = 0; i < g.second.size(); ++i)
            std::printf("%s%zu", i == 0 ? "" : " ", g.second[i]);
        std::printf("}");
    }
    std::printf("\n");
}

void deadlines() {
    // std::greater as the comparison makes a min-heap: the earliest deadline is on top.
    velk::MergeableHeap<double, std::greater<double>> soonest;
    for (double t : {4.5, 0.5, 3.0, 1.5})
        soonest.push(t);
    std::printf("deadlines, earliest first:");
    for (; !soonest.empty(); soonest.pop())
        std::printf(" %.1f", soonest.top());
    std::printf("\n");
}

}  // namespace

int main(int argc, char **argv) {
    velk::Usage usage("meld");
    usage.addUsageBegin("Melds two heaps of jobs, groups machines, drains deadlines.");
    if (!usage.addOption('h', "print help")) {
        std::fprintf(stderr, "meld: cannot describe option -h\n");
        return 2;
    }
    usage.addUsageEnd("Exit status: 0, 1 when the output fails, 2 for a bad command line.");

    std::string error;
    const bool ok = usage.setArguments(argc, argv, &error);
    if (usage.hasOptionSetup('h')) {
        std::fputs(usage.getUsage().c_str(), stdout);
        return flushed("meld") ? 0 : 1;
    }
    if (!ok)
        return refuse(usage, error);
    if (usage.getProcArgsCount() > 0)
        return refuse(usage, "meld: unexpected operand '" + usage.getProcArg(0) + "'");
    heaps();
    machines();
    deadlines();
    return flushed("meld") ? 0 : 1;
}
