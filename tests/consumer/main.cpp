// SPDX-License-Identifier: MIT
// A program that takes velkpp in as a user would: one include, one use of each
// component, exit status 0 when every result is the one documented.
#ifdef VELKPP_CONSUMER_SINGLE_HEADER
#include <velkpp.hpp>  // the single header, alone on the include path
#else
#include <velkpp/velkpp.hpp>
#endif

#include <cstdio>
#include <string>
#include <thread>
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
    check(VELKPP_VERSION ==
              VELKPP_VERSION_MAJOR * 10000 + VELKPP_VERSION_MINOR * 100 + VELKPP_VERSION_PATCH,
          "VELKPP_VERSION");
#ifdef VELKPP_PACKAGE_VERSION
    check(velk::stringPrintf("%d.%d.%d", VELKPP_VERSION_MAJOR, VELKPP_VERSION_MINOR,
                             VELKPP_VERSION_PATCH) == VELKPP_PACKAGE_VERSION,
          "the CMake package's version is not velkpp/version.h's");
#endif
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

    // Threads: the program links with nothing beyond what velkpp's package files give.
    std::vector<double> found(2);
    std::vector<std::thread> workers;
    for (size_t t = 0; t < found.size(); ++t)
        workers.emplace_back([&found, t] {
            velk::KD_Tree<std::vector<double>, double, double> own(1);
            own.insert({static_cast<double>(t)}, static_cast<double>(t) + 10);
            found[t] = own.query({0}, 1);
        });
    for (std::thread &w : workers)
        w.join();
    check(found[0] == 10 && found[1] == 11, "KD_Tree on two threads");

    if (failures == 0)
        std::puts("consumer: ok");
    return failures == 0 ? 0 : 1;
}
