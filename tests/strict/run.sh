#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Compiles tests/strict/strict.cpp as a user's debug and optimised builds would, with every
# warning an error, under each compiler and level, and runs it. Any warning from a header fails.
# Usage: tests/strict/run.sh   (from anywhere)
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/velkpp-strict.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

warnings=(-Werror -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion)
# compiler:flags, one build each; -O0 and -Og are a debug build, whose inlining warns apart
# from -O2's; -flto lets g++ see the tree's dimension across calls.
builds=("g++:-O0" "g++:-Og" "g++:-O2" "g++:-O3" "g++:-O3 -flto" "clang++:-O0" "clang++:-O2" "clang++:-O3")
failed=0
for build in "${builds[@]}"; do
  cxx=${build%%:*}
  read -r -a flags <<< "${build#*:}"
  echo "-- strict: $cxx ${flags[*]}"
  if ! "$cxx" -std=c++17 "${flags[@]}" "${warnings[@]}" -I"$src" "$src/tests/strict/strict.cpp" \
      -o "$tmp/strict" || ! "$tmp/strict"; then
    failed=$((failed + 1))
  fi
done
echo "strict: $((${#builds[@]} - failed)) passed, $failed failed"
[ "$failed" = 0 ]
