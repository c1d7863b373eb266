// SPDX-License-Identifier: MIT
// A program that takes velkpp in as a user would: one include, one use of each
// component, exit status 0 when every result is the one documented.
#include <velkpp/velkpp.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int failures = 0;

void check(bool ok, const char *what) {
    if (!ok) {
        std::fprintf(stderr, "consumer: %s\n", what);
        ++failures;
    }
}

}  // namespace

int main() {
    check(velk::stringPrintf("%d-%s", 7, "x") == "7-x", "stringPrintf");
    check(velk::stringReplace("aab", "ab", "b") == "b", "stringReplace");
    check(velk::squ(-3.0) == 9.0, "squ");

    velk::Usage usage("consumer");
    check(usage.addOption('h', "print help"), "Usage::addOption");
    check(usage.getUsage().rfind("USAGE\n    consumer [-h]\n", 0) == 0, "Usage::getUsage");

    velk::DisjointSet groups(10);
    groups.merge(1, 2);
    groups.merge(1, 5);
    check(groups.root(5) == 2 && groups.root(0) == 0, "DisjointSet");

    velk::MergeableHeap<double> a, b;
    a.push(5.2);
    b.push(6.7);
    a.merge(&b);
    check(a.size() == 2 && a.top() == 6.7 && b.size() == 0, "MergeableHeap");

    velk::KD_Tree<std::vector<double>, double, double> tree(2);
    tree.insert({1, 0}, 5);
    tree.insert({-1, 0}, 3);
    tree.insert({0, 1}, 4);
    check(tree.query({0, 0}, 1) == 3 && tree.rangeQuery({0, 0}, 9).size() == 3, "KD_Tree");

    if (failures == 0)
        std::puts("consumer: ok");
    return failures == 0 ? 0 : 1;
}
