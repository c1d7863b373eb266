# SPDX-License-Identifier: MIT
# The harnesses, one a line: NAME for fuzz/NAMEFuzz.cpp, its corpus directory
# fuzz/corpus/DIR, and its share of fuzzing time in .ci/run (a multiple of the base time).
set(VELKPP_FUZZ_HARNESSES
  Replace replace 1
  Printf printf 1
  Format format 1
  Usage usage 2
  DisjointSet disjoint_set 1
  Heap heap 1
  IndexedHeap indexed_heap 1
  RadixHeap radix_heap 1
  KD_Tree kd_tree 2
  KD_TreeLoad kd_tree_load 2
)
