// SPDX-License-Identifier: MIT
// The body both link-test units compile (LinkTest1.cpp, LinkTest2.cpp): every header,
// and one call into each component, in a function private to the including unit.
#ifndef VELKPP_TESTS_LINKTESTUNIT_H
#define VELKPP_TESTS_LINKTESTUNIT_H

#include <velkpp/Usage.hpp>
#include <velkpp/dsa/ConcurrentDisjointSet.hpp>
#include <velkpp/dsa/DisjointSet.hpp>
#include <velkpp/dsa/IndexedHeap.hpp>
#include <velkpp/dsa/KD_Tree.hpp>
#include <velkpp/dsa/MergeableHeap.hpp>
#include <velkpp/dsa/MutableHeap.hpp>
#include <velkpp/dsa/RadixHeap.hpp>
#include <velkpp/dsa/RollbackDisjointSet.hpp>
#include <velkpp/dsa/WeightedDisjointSet.hpp>
#include <velkpp/utility.hpp>
#include <velkpp/velkpp.hpp>

#include <string>
#include <vector>

namespace {

// Builds one small instance of each component, changes it, and folds what can be read back into a
// single string, so the caller compares plain text. A step that reports failure returns its own
// message early instead.
std::string linkTestUnit() {
    velk::Usage usage("link");
    if (!usage.addOption('h', "print help"))
        return "addOption refused";
    velk::DisjointSet groups(4);
    groups.merge(0, 1);
    velk::MemberDisjointSet members(3);
    members.merge(0, 2);
    velk::ConcurrentDisjointSet shared(3);
    shared.mergeAll({{2, 1}}, 1);
    // The pair was given as {2, 1}, and the root must be 1 exactly; membership is then asked in
    // the opposite order.
    if (shared.root(2) != 1 || !shared.connected(1, 2))
        return "concurrent merge lost";
    velk::RollbackDisjointSet undoable(3);
    undoable.merge(0, 1);
    undoable.undo();
    velk::WeightedDisjointSet<long> weighted(3);
    if (!weighted.merge(0, 1, 5))
        return "weighted merge refused";
    // "ab" becomes "xb" here, and the append below makes it "xb1".
    std::string appended = velk::stringReplaceAll("ab", {{"a", "x"}});
    velk::stringAppendf(appended, "%d", 1);
    velk::MergeableHeap<double> heap;
    heap.push(1.5);
    heap.push(2.5);
    velk::MutableHeap<double> handles;
    const velk::MutableHeap<double>::Handle low = handles.push(0.5);
    handles.push(1.0);
    // The handle from the first push still names its element after the second; 0.5 becomes 4.0 and
    // so passes 1.0.
    handles.update(low, 4.0);
    velk::IndexedHeap<double> byId(3);
    byId.set(2, 1.5);
    byId.set(1, 0.5);
    velk::RadixHeap<unsigned, char> radix;
    radix.push(7, 'x');
    radix.push(3, 'y');
    velk::KD_Tree<std::vector<double>, double, double> tree(2);
    tree.insert({1, 0}, 5);
    tree.insert({-1, 0}, 3);
    // Arguments are evaluated in no fixed order, and both extract() calls change their heap, so
    // each heap may appear only once in this list. The conversions must match the argument types,
    // such as %ld for the long weights.
    return velk::stringPrintf("%s|%g|%zu|%zu|%zu|%ld|%s|%g|%g|%zu|%c|%g", usage.getUsage().c_str(),
                              velk::squ(velk::PI), groups.root(0), members.getSetSize(0),
                              undoable.getSetsCount(), weighted.diff(0, 1), appended.c_str(),
                              heap.top(), handles.extract(), byId.topId(), radix.extract().second,
                              tree.query({0.5, 0}, 1));
}

}  // namespace

#endif  // VELKPP_TESTS_LINKTESTUNIT_H
