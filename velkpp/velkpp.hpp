// SPDX-License-Identifier: MIT
// velkpp/velkpp.hpp - every component of the library in one include.
#ifndef VELKPP_VELKPP_HPP
#define VELKPP_VELKPP_HPP

/// \mainpage velkpp
/// A header-only C++17 library of general-purpose components in namespace velk: string
/// formatting and replacement, command-line descriptions (velk::Usage), disjoint sets
/// (velk::DisjointSet, velk::MemberDisjointSet, velk::RollbackDisjointSet,
/// velk::WeightedDisjointSet, velk::ConcurrentDisjointSet), a mergeable heap
/// (velk::MergeableHeap), a heap whose elements change in place (velk::MutableHeap), a heap
/// keyed by id (velk::IndexedHeap), a monotone radix heap (velk::RadixHeap), heaps with a stable
/// order (velk::StableMutableHeap, velk::StableMergeableHeap) and a k-d tree (velk::KD_Tree).
/// Include velkpp/velkpp.hpp for all of them, or one component's .hpp (its .h, which ends by
/// including the .hpp, does as well). The README holds the tour and the reference table; these
/// pages hold every public member's comment.

/// \namespace velk
/// Every component of the library: the string utilities (velkpp/utility.hpp), command-line
/// descriptions (velkpp/Usage.hpp), the disjoint sets, the heaps and the k-d tree
/// (velkpp/dsa/). Each header stands alone; this one brings in all of them.

#include "Usage.hpp"
#include "dsa/ConcurrentDisjointSet.hpp"
#include "dsa/DisjointSet.hpp"
#include "dsa/IndexedHeap.hpp"
#include "dsa/KD_Tree.hpp"
#include "dsa/MergeableHeap.hpp"
#include "dsa/MutableHeap.hpp"
#include "dsa/RadixHeap.hpp"
#include "dsa/RollbackDisjointSet.hpp"
#include "dsa/StableHeap.hpp"
#include "dsa/WeightedDisjointSet.hpp"
#include "utility.hpp"
#include "version.h"

#endif  // VELKPP_VELKPP_HPP
