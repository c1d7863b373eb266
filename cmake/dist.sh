#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes every file of a release of the commit checked out (HEAD) into OUT, replacing what
# was there (the dist target: OUT is build/<preset>/dist):
#   velkpp-VERSION.tar.gz          the source tree as `git archive` gives it, under
#                                  velkpp-VERSION/; nothing from build/ or the working tree
#   velkpp-VERSION.hpp             the single header, made from that archive
#   libvelkpp-dev_VERSION-N_all.deb  the Debian package, built from that archive (its unit
#                                  tests are left to CI's other steps)
#   SHA256SUMS                     the three files' checksums, for `sha256sum -c`
# Usage: cmake/dist.sh OUT
# The release is HEAD's, so the source tree must be a git checkout without uncommitted
# changes (to tracked files, or files git neither tracks nor ignores): otherwise nothing
# is written and the reason is given. VERSION is velkpp/version.h's, and meson.build and
# debian/changelog must say the same. Two runs on one commit give the same bytes: every
# time in the files is the commit's (SOURCE_DATE_EPOCH), owners are root, gzip stores no
# name or time.
set -euo pipefail
export LC_ALL=C
src=$(cd "$(dirname "$0")/.." && pwd)
fail() {
  echo "dist: $*" >&2
  exit 1
}
[ $# -eq 1 ] || fail "usage: cmake/dist.sh OUT"
out=$(mkdir -p "$1" && cd "$1" && pwd)

# Each tool and the Debian package that holds it.
for tool in git:git gzip:gzip python3:python3 sha256sum:coreutils \
            dpkg-parsechangelog:dpkg-dev dpkg-buildpackage:dpkg-dev dh:debhelper; do
  command -v "${tool%%:*}" >/dev/null ||
    fail "${tool%%:*} not found (on Debian: apt-get install ${tool#*:})"
done
top=$(git -C "$src" rev-parse --show-toplevel 2>/dev/null) ||
  fail "$src is not a git checkout: a release is made from a commit"
[ "$top" = "$src" ] || fail "$src is not the root of its git checkout ($top is)"
changes=$(git -C "$src" status --porcelain --untracked-files=all)
[ -z "$changes" ] || fail "uncommitted changes; commit or stash them, a release is made from HEAD alone:
$changes"

version=$(sed -n 's/^#define VELKPP_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9][0-9]*\)$/\2/p' \
  "$src/velkpp/version.h" | paste -sd.)
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "velkpp/version.h gives no version"
meson_version=$(sed -n "s/^  version: '\(.*\)',$/\1/p" "$src/meson.build")
[ "$meson_version" = "$version" ] ||
  fail "meson.build says '$meson_version', velkpp/version.h says '$version'"
deb_version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
[ "${deb_version%-*}" = "$version" ] ||
  fail "debian/changelog's top entry is $deb_version, velkpp/version.h says $version"

name=velkpp-$version
SOURCE_DATE_EPOCH=$(git -C "$src" log -1 --format=%ct HEAD)
export SOURCE_DATE_EPOCH
tmp=$(mktemp -d "${TMPDIR:-/tmp}/velkpp-dist.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/files"

# The archive: git archive stamps every entry with the commit's time and owner root.
git -C "$src" archive --format=tar --prefix="$name/" HEAD >"$tmp/$name.tar"
gzip -n -9 <"$tmp/$name.tar" >"$tmp/files/$name.tar.gz"
tar -C "$tmp" -xf "$tmp/$name.tar"

python3 "$tmp/$name/cmake/single_header.py" "$tmp/$name" "$tmp/files/$name.hpp"

(cd "$tmp/$name" && DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" \
  dpkg-buildpackage -us -uc -b >"$tmp/deb.log" 2>&1) ||
  { tail -n 40 "$tmp/deb.log" >&2; fail "dpkg-buildpackage failed"; }
cp "$tmp/libvelkpp-dev_${deb_version}_all.deb" "$tmp/files/"

(cd "$tmp/files" && sha256sum -- * >SHA256SUMS)
touch -d "@$SOURCE_DATE_EPOCH" "$tmp/files"/*

# Replaced whole, so that OUT never holds files of two releases.
find "$out" -mindepth 1 -delete
mv "$tmp/files"/* "$out/"
echo "dist: $out"
(cd "$out" && cat SHA256SUMS)
