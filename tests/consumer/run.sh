#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs velkpp into a temporary prefix, moves the prefix elsewhere (the package
# must not depend on where it was installed), then builds and runs the three
# consumer projects: find_package, add_subdirectory, FetchContent and pkg-config.
# Usage: tests/consumer/run.sh   (from anywhere; CXX picks the compiler)
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
here=$src/tests/consumer
tmp=$(mktemp -d "${TMPDIR:-/tmp}/velkpp-consumer.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

step() { echo "-- consumer: $*"; }

step "install"
cmake -S "$src" -B "$tmp/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELKPP_BUILD_TESTS=OFF -DVELKPP_BUILD_DRIVER=OFF -DVELKPP_BUILD_EXAMPLES=OFF >/dev/null
cmake --install "$tmp/build" --prefix "$tmp/staged" >/dev/null

# The installed headers are exactly the source headers; only velkpp::velkpp is exported.
(cd "$src" && find velkpp -name '*.h' -o -name '*.hpp' | sort) >"$tmp/want"
(cd "$tmp/staged/include" && find velkpp -type f | sort) >"$tmp/got"
diff -u "$tmp/want" "$tmp/got" || { echo "installed headers differ from the sources" >&2; exit 1; }
for f in share/cmake/velkpp/velkppConfig.cmake share/cmake/velkpp/velkppConfigVersion.cmake \
         share/cmake/velkpp/velkppTargets.cmake share/pkgconfig/velkpp.pc \
         share/doc/velkpp/LICENSE share/doc/velkpp/CHANGELOG.md; do
  [ -f "$tmp/staged/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
if grep -q velkpp_warnings "$tmp/staged/share/cmake/velkpp/velkppTargets.cmake"; then
  echo "velkpp_warnings leaked into the exported targets" >&2; exit 1
fi

mv "$tmp/staged" "$tmp/prefix"
prefix=$tmp/prefix

step "find_package"
cmake -S "$here/find_package" -B "$tmp/find_package" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$tmp/find_package" >/dev/null
"$tmp/find_package/consumer"

for way in add_subdirectory fetch_content; do
  step "$way"
  cmake -S "$here/$way" -B "$tmp/$way" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVELKPP_SOURCE_DIR="$src" >/dev/null
  cmake --build "$tmp/$way" >/dev/null
  "$tmp/$way/consumer"
done

step "pkg-config"
export PKG_CONFIG_PATH=$prefix/share/pkgconfig
want_version=$(sed -n 's/^#define VELKPP_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\)$/\2/p' \
  "$src/velkpp/version.h" | paste -sd.)
version=$(pkg-config --modversion velkpp)
[ "$version" = "$want_version" ] ||
  { echo "pkg-config reports version '$version', velkpp/version.h says '$want_version'" >&2; exit 1; }
case "$(pkg-config --cflags velkpp)" in
  *"$prefix"*) ;;
  *) echo "pkg-config --cflags does not point into the moved prefix" >&2; exit 1 ;;
esac
case "$(pkg-config --libs velkpp)" in
  *-pthread*) ;;
  *) echo "pkg-config --libs does not give the thread library" >&2; exit 1 ;;
esac
make -s -f "$here/pkg-config/Makefile" OUT="$tmp/pkg-config-consumer" ${CXX:+CXX="$CXX"}
"$tmp/pkg-config-consumer"
