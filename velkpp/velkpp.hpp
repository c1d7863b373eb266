// SPDX-License-Identifier: MIT
// velkpp/velkpp.hpp - every component of the library in one include.
#ifndef VELKPP_VELKPP_HPP
#define VELKPP_VELKPP_HPP

#include "Usage.hpp"
#include "dsa/DisjointSet.hpp"
#include "dsa/KD_Tree.hpp"
#include "dsa/MergeableHeap.hpp"
#include "utility.hpp"
#include "version.h"

#endif  // VELKPP_VELKPP_HPP
