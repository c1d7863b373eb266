// SPDX-License-Identifier: MIT
// levels: a surveyor's measured height differences between stations, checked as they come
// with a WeightedDisjointSet: each measurement joins two groups of stations, agrees with
// what the earlier ones imply, or contradicts them and is set aside. Then the heights
// above the first station, and a walk of trial measurements taken back with a
// RollbackDisjointSet. Takes no arguments.
//   levels      the run on standard output, exit 0
//   otherwise   a message on standard error, exit 2
// A failed write to standard output is reported on standard error, exit 1.
#include "ExampleExit.h"

#include <velkpp/dsa/RollbackDisjointSet.hpp>
#include <velkpp/dsa/WeightedDisjointSet.hpp>

#include <cstdio>

namespace {

const char *const stations[] = {"quay", "church", "mill", "bridge", "tower", "well"};
constexpr size_t stationCount = sizeof stations / sizeof stations[0];

struct Measurement {
    size_t from, to;
    long millimetres;  // height(to) - height(from)
};

void survey() {
    const Measurement book[] = {
        {0, 1, 1250}, {1, 2, -340}, {3, 4, 2100}, {0, 2, 910},
        {2, 3, 505},  {0, 4, 3400}, {1, 4, 2265}, {5, 5, 0},
    };
    velk::WeightedDisjointSet<long> heights(stationCount);
    for (const Measurement &m : book) {
        const bool known = heights.connected(m.from, m.to);
        const long implied = known ? heights.diff(m.from, m.to) : 0;
        const bool accepted = heights.merge(m.from, m.to, m.millimetres);
        std::printf("%-6s -> %-6s %+6ld mm: %s", stations[m.from], stations[m.to], m.millimetres,
                    !known     ? "joins two groups"
                    : accepted ? "agrees"
                               : "contradicts");
        if (known && !accepted)
            std::printf(" (the others give %+ld mm), set aside", implied);
        std::printf("\n");
    }
    std::printf("%zu groups; heights above the quay:", heights.getSetsCount());
    for (size_t s = 1; s < stationCount; ++s) {
        if (heights.connected(0, s))
            std::printf(" %s %+ld", stations[s], heights.diff(0, s));
        else
            std::printf(" %s unknown", stations[s]);
    }
    std::printf("\n");
}

void trials() {
    // Links tried one by one and taken back when they close no new connection: a search
    // that backtracks.
    velk::RollbackDisjointSet links(stationCount);
    const size_t tries[][2] = {{0, 1}, {1, 2}, {0, 2}, {3, 5}, {2, 3}};
    for (const auto &t : tries) {
        const size_t before = links.getSetsCount();
        links.merge(t[0], t[1]);
        const bool useful = links.getSetsCount() < before;
        if (!useful)
            links.undo();
        std::printf("try %s-%s: %s, version %zu, %zu groups\n", stations[t[0]], stations[t[1]],
                    useful ? "kept" : "taken back", links.getVersion(), links.getSetsCount());
    }
    links.rollback(2);
    std::printf("back to version 2: %zu groups, %s with %zu stations\n", links.getSetsCount(),
                stations[links.root(0)], links.getSetSize(0));
}

}  // namespace

int main(int argc, char **argv) {
    if (argc > 1) {
        std::fprintf(stderr, "levels: takes no arguments, not '%s'\n", argv[1]);
        return 2;
    }
    survey();
    trials();
    return flushed("levels") ? 0 : 1;
}
