// SPDX-License-Identifier: MIT
// A user's program built with every warning an error at -O2 and -O3 (tests/strict/run.sh):
// each header, and the k-d tree with 2-coordinate keys, whose fixed-dimension search the
// optimiser unrolls. It must compile without a single warning; running it checks nothing
// beyond a few answers.
#include <velkpp/velkpp.hpp>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

template <typename Keys>
double nearestValue() {
    velk::KD_Tree<Keys, double, double> tree(2);
    for (int i = 0; i < 64; ++i) {
        const double x = (i * 37) % 64, y = (i * 11) % 64;
        tree.insert(Keys{x, y}, i);
    }
    const std::vector<double> values = tree.rangeQuery(Keys{10.2, 20.1}, 5);
    return tree.query(Keys{0, 0}, 1) + values.front();
}

}  // namespace

int main(int argc, char **argv) {
    velk::Usage usage("strict");
    std::string error;
    const bool parsed =
        usage.addOption('h', "print help") && usage.setArguments(argc, argv, &error);

    velk::DisjointSet groups(8);
    groups.merge(1, 2);
    velk::MemberDisjointSet members(4);
    members.merge(1, 3);
    velk::RollbackDisjointSet undoable(4);
    undoable.merge(0, 3);
    undoable.rollback(0);
    velk::WeightedDisjointSet<long long> weighted(4);
    const bool agreed = weighted.merge(0, 1, 3) && weighted.merge(1, 2, 4);
    velk::MergeableHeap<double> heap;
    heap.push(2.5);
    heap.push(1.5);
    velk::MutableHeap<double, std::greater<double>> soonest;
    const auto late = soonest.push(9.0);
    soonest.push(4.0);
    soonest.update(late, 1.0);

    const double fromVector = nearestValue<std::vector<double>>();
    const double fromArray = nearestValue<std::array<double, 2>>();
    std::string line =
        velk::stringPrintf("%d %zu %g %g %g %g %d", parsed ? 1 : 0, groups.root(1), heap.top(),
                           soonest.extract(), fromVector, fromArray, VELKPP_VERSION);
    velk::stringAppendf(line, " %zu %zu %lld", members.getSetMembers(1).size(),
                        undoable.getSetsCount(), agreed ? weighted.diff(0, 2) : -1);
    std::puts(velk::stringReplaceAll(velk::stringReplace(line, " ", ","), {{",", ";"}}).c_str());
    return fromVector == fromArray ? 0 : 1;
}
