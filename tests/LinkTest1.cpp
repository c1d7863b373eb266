// SPDX-License-Identifier: MIT
// With LinkTest2.cpp: two translation units that include every header and call
// the same functions, linked into one program. A definition that is not inline
// is then defined twice and the link fails.
#include <velkpp/Usage.hpp>
#include <velkpp/dsa/DisjointSet.hpp>
#include <velkpp/dsa/KD_Tree.hpp>
#include <velkpp/dsa/MergeableHeap.hpp>
#include <velkpp/utility.hpp>
#include <velkpp/velkpp.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

std::string linkTestSecondUnit();

namespace {

std::string firstUnit() {
    velk::Usage usage("link");
    if (!usage.addOption('h', "print help"))
        return "addOption refused";
    velk::DisjointSet groups(4);
    groups.merge(0, 1);
    velk::MergeableHeap<double> heap;
    heap.push(1.5);
    heap.push(2.5);
    velk::KD_Tree<std::vector<double>, double, double> tree(2);
    tree.insert({1, 0}, 5);
    tree.insert({-1, 0}, 3);
    return velk::stringPrintf("%s|%g|%zu|%g|%g", usage.getUsage().c_str(), velk::squ(velk::PI),
                              groups.root(0), heap.top(), tree.query({0.5, 0}, 1));
}

}  // namespace

TEST(LinkTest, BothUnitsAgree) { EXPECT_EQ(firstUnit(), linkTestSecondUnit()); }
