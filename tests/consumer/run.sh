#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds and runs the consumer program (tests/consumer/main.cpp) the ways a user takes
# velkpp in. Usage: tests/consumer/run.sh [cmake | meson | debian]...   (from anywhere;
# CXX picks the compiler; no argument: cmake)
#   cmake   installs velkpp (with the single header) into a temporary prefix and moves
#           the prefix elsewhere, then builds the consumer through find_package, the
#           single header alone, add_subdirectory, FetchContent (from a git repository
#           holding this tree, as the README's snippet reads, the tag replaced by the
#           commit's hash) and pkg-config; then installs velkpp configured with
#           VELKPP_NO_THREADS and builds nothreads.cpp through velkpp.pc there and
#           velkpp-nothreads.pc of the first install
#   meson   builds it with velkpp as a Meson subproject, then installs velkpp with
#           Meson and builds it through the installed velkpp.pc, and nothreads.cpp
#           through velkpp-nothreads.pc and an install with -Dno_threads=true
#   debian  builds the libvelkpp-dev package from a copy of this tree (dpkg-buildpackage,
#           tests left to the other steps), unpacks it into a scratch directory (dpkg -x)
#           and builds the consumer through the package's CMake package and its velkpp.pc
# Nothing is written into the source tree: every build is under a temporary directory.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
here=$src/tests/consumer
tmp=$(mktemp -d "${TMPDIR:-/tmp}/velkpp-consumer.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
warnings=(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wformat=2 -Werror)

step() { echo "-- consumer: $*"; }
fail() { echo "$*" >&2; exit 1; }

# Copies the source tree as git sees it (tracked files and new ones not ignored, as they
# stand in the working tree) into $1.
copy_source() {
  mkdir -p "$1"
  git -C "$src" ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$src/$f" ] && printf '%s\0' "$f"; done |
    tar -C "$src" --null -T - -cf - | tar -C "$1" -xf -
}

# The headers installed under $1/include are exactly the source headers.
check_headers() {
  (cd "$src" && find velkpp -name '*.h' -o -name '*.hpp' | sort) >"$tmp/want"
  (cd "$1/include" && find velkpp -type f | sort) >"$tmp/got"
  diff -u "$tmp/want" "$tmp/got" || fail "installed headers differ from the sources"
}

# velkpp/version.h's version, MAJOR.MINOR.PATCH.
version_h() {
  sed -n 's/^#define VELKPP_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\)$/\2/p' \
    "$src/velkpp/version.h" | paste -sd.
}

# Builds and runs the consumer with pkg-config, PKG_CONFIG_PATH=$1; the flags must point
# into the prefix $2 in normal form and name each flag once.
pkg_config_consumer() {
  local pc=(pkg-config --define-prefix) out=$tmp/pkg-config-consumer flags
  export PKG_CONFIG_PATH=$1
  local want_version version
  want_version=$(version_h)
  version=$("${pc[@]}" --modversion velkpp)
  [ "$version" = "$want_version" ] ||
    fail "pkg-config reports version '$version', velkpp/version.h says '$want_version'"
  flags=$("${pc[@]}" --cflags --libs velkpp)
  [ "$(echo $flags)" = "-I$2/include -pthread" ] ||
    fail "pkg-config --cflags --libs gives '$flags', want '-I$2/include -pthread'"
  rm -f "$out"
  make -s -f "$here/pkg-config/Makefile" OUT="$out" PKG_CONFIG="${pc[*]}" ${CXX:+CXX="$CXX"}
  "$out"
  unset PKG_CONFIG_PATH
}

# Builds and runs nothreads.cpp with pkg-config module $3, PKG_CONFIG_PATH=$1: the flags
# must be the include directory of the prefix $2 and -DVELKPP_NO_THREADS, no thread library.
nothreads_consumer() {
  local pc=(pkg-config --define-prefix) flags
  flags=$(PKG_CONFIG_PATH=$1 "${pc[@]}" --cflags --libs "$3")
  [ "$(echo $flags)" = "-I$2/include -DVELKPP_NO_THREADS" ] ||
    fail "pkg-config --cflags --libs $3 gives '$flags', want '-I$2/include -DVELKPP_NO_THREADS'"
  # shellcheck disable=SC2086
  "${CXX:-c++}" -std=c++17 -O2 "${warnings[@]}" $flags "$here/nothreads.cpp" \
    -o "$tmp/nothreads-consumer"
  "$tmp/nothreads-consumer" >/dev/null
}

# find_package against the prefix $1.
find_package_consumer() {
  rm -rf "$tmp/find_package"
  cmake -S "$here/find_package" -B "$tmp/find_package" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$1" >/dev/null
  cmake --build "$tmp/find_package" >/dev/null
  "$tmp/find_package/consumer"
}

cmake_ways() {
  step "install"
  cmake -S "$src" -B "$tmp/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVELKPP_BUILD_TESTS=OFF -DVELKPP_BUILD_DRIVER=OFF -DVELKPP_BUILD_EXAMPLES=OFF \
    -DVELKPP_INSTALL_SINGLE_HEADER=ON >/dev/null
  cmake --build "$tmp/build" >/dev/null
  cmake --install "$tmp/build" --prefix "$tmp/staged" >/dev/null
  # The headers as in the sources, the single header beside them; only velkpp::velkpp is
  # exported.
  check_headers "$tmp/staged"
  for f in include/velkpp.hpp share/cmake/velkpp/velkppConfig.cmake \
           share/cmake/velkpp/velkppConfigVersion.cmake share/cmake/velkpp/velkppTargets.cmake \
           share/pkgconfig/velkpp.pc share/doc/velkpp/LICENSE share/doc/velkpp/CHANGELOG.md; do
    [ -f "$tmp/staged/$f" ] || fail "not installed: $f"
  done
  if grep -q velkpp_warnings "$tmp/staged/share/cmake/velkpp/velkppTargets.cmake"; then
    fail "velkpp_warnings leaked into the exported targets"
  fi

  mv "$tmp/staged" "$tmp/prefix"
  local prefix=$tmp/prefix

  step "find_package"
  find_package_consumer "$prefix"

  step "single header"
  # velkpp.hpp copied alone into a directory of its own, as a user drops it into a project.
  mkdir -p "$tmp/single"
  cp "$prefix/include/velkpp.hpp" "$tmp/single/"
  "${CXX:-c++}" -std=c++17 -O2 "${warnings[@]}" -DVELKPP_CONSUMER_SINGLE_HEADER \
    -I"$tmp/single" "$here/main.cpp" -o "$tmp/single/consumer" -pthread
  "$tmp/single/consumer"

  step "add_subdirectory"
  cmake -S "$here/add_subdirectory" -B "$tmp/add_subdirectory" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DVELKPP_SOURCE_DIR="$src" >/dev/null
  cmake --build "$tmp/add_subdirectory" >/dev/null
  "$tmp/add_subdirectory/consumer"

  step "FetchContent"
  # The README's snippet names this version's release tag; here a repository holding this
  # tree is fetched as the snippet does, its commit's hash in place of the tag.
  local snippet
  snippet=$(grep '^FetchContent_Declare(velkpp ' "$src/README.md")
  [[ "$snippet" == *" GIT_TAG v$(version_h))"* ]] ||
    fail "the README's FetchContent snippet does not name GIT_TAG v$(version_h): $snippet"
  copy_source "$tmp/repo"
  git -C "$tmp/repo" init -q -b main
  git -C "$tmp/repo" add -A
  git -C "$tmp/repo" -c user.name=consumer -c user.email=consumer@localhost \
    commit -q -m "velkpp as it stands"
  cmake -S "$here/fetch_content" -B "$tmp/fetch_content" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVELKPP_GIT_REPOSITORY="file://$tmp/repo" \
    -DVELKPP_GIT_TAG="$(git -C "$tmp/repo" rev-parse HEAD)" >/dev/null
  cmake --build "$tmp/fetch_content" >/dev/null
  "$tmp/fetch_content/consumer"

  step "pkg-config"
  pkg_config_consumer "$prefix/share/pkgconfig" "$prefix"

  step "no threads"
  nothreads_consumer "$prefix/share/pkgconfig" "$prefix" velkpp-nothreads
  cmake -S "$src" -B "$tmp/build-nothreads" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVELKPP_BUILD_TESTS=OFF -DVELKPP_BUILD_DRIVER=OFF -DVELKPP_BUILD_EXAMPLES=OFF \
    -DVELKPP_NO_THREADS=ON >/dev/null
  cmake --install "$tmp/build-nothreads" --prefix "$tmp/nothreads" >/dev/null
  local targets=$tmp/nothreads/share/cmake/velkpp/velkppTargets.cmake
  grep -q 'INTERFACE_COMPILE_DEFINITIONS "VELKPP_NO_THREADS"' "$targets" ||
    fail "velkpp::velkpp built with VELKPP_NO_THREADS does not define it"
  if grep -q Threads::Threads "$targets"; then
    fail "velkpp::velkpp built with VELKPP_NO_THREADS still links Threads::Threads"
  fi
  nothreads_consumer "$tmp/nothreads/share/pkgconfig" "$tmp/nothreads" velkpp
}

meson_ways() {
  step "meson subproject"
  mkdir -p "$tmp/meson/project/subprojects"
  cp "$here/main.cpp" "$tmp/meson/"
  cp "$here/meson/meson.build" "$tmp/meson/project/"
  ln -s "$src" "$tmp/meson/project/subprojects/velkpp"
  meson setup --force-fallback-for=velkpp "$tmp/meson/build" "$tmp/meson/project" >/dev/null
  meson compile -C "$tmp/meson/build" >/dev/null
  "$tmp/meson/build/consumer"

  step "meson install"
  meson setup --prefix "$tmp/meson/prefix" "$tmp/meson/velkpp" "$src" >/dev/null
  meson install -C "$tmp/meson/velkpp" >/dev/null
  check_headers "$tmp/meson/prefix"
  pkg_config_consumer "$tmp/meson/prefix/share/pkgconfig" "$tmp/meson/prefix"
  nothreads_consumer "$tmp/meson/prefix/share/pkgconfig" "$tmp/meson/prefix" velkpp-nothreads

  step "meson install, no threads"
  meson setup -Dno_threads=true --prefix "$tmp/meson/nothreads" "$tmp/meson/velkpp-nothreads" \
    "$src" >/dev/null
  meson install -C "$tmp/meson/velkpp-nothreads" >/dev/null
  nothreads_consumer "$tmp/meson/nothreads/share/pkgconfig" "$tmp/meson/nothreads" velkpp
}

debian_ways() {
  step "debian package"
  copy_source "$tmp/deb/src"
  (cd "$tmp/deb/src" &&
    DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc -b \
      >"$tmp/deb/build.log" 2>&1) || { tail -n 40 "$tmp/deb/build.log"; fail "dpkg-buildpackage failed"; }
  local deb
  deb=$(ls "$tmp"/deb/libvelkpp-dev_*_all.deb)
  if command -v lintian >/dev/null; then
    lintian --fail-on warning,error "$tmp"/deb/*.changes
  fi
  dpkg -x "$deb" "$tmp/deb/root"
  local prefix=$tmp/deb/root/usr
  check_headers "$prefix"
  step "debian package: find_package"
  find_package_consumer "$prefix"
  step "debian package: pkg-config"
  pkg_config_consumer "$prefix/share/pkgconfig" "$prefix"
}

[ $# -gt 0 ] || set -- cmake
for way in "$@"; do
  case "$way" in
    cmake | meson | debian) "${way}_ways" ;;
    *) fail "usage: tests/consumer/run.sh [cmake | meson | debian]..." ;;
  esac
done
