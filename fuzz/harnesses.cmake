# SPDX-License-Identifier: MIT
# The harnesses: NAME for fuzz/NAMEFuzz.cpp, then its corpus directory fuzz/corpus/DIR.
set(VELKPP_FUZZ_HARNESSES
  Replace replace
  Printf printf
  Usage usage
  DisjointSet disjoint_set
  Heap heap
  KD_Tree kd_tree
)
