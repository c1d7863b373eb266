#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the whole library as one self-contained header.

Usage: single_header.py ROOT OUT
  ROOT  the source tree (holding velkpp/velkpp.hpp and LICENSE)
  OUT   the header to write (build/default/single_include/velkpp.hpp, say); - for
        standard output

Starting from velkpp/velkpp.hpp, every `#include "..."` that names one of the library's own
headers is replaced by that header's text, recursively, so each header appears once, after
everything it includes. Standard headers stay where they are written. One licence line and
the licence's text head the file, after a line naming the version (from velkpp/version.h)
and its release tag; each header's own licence line is dropped. Every public
header (outside the detail/ directories) must be reached, or nothing is written.

A header first reached inside a conditional block (`#ifndef VELKPP_NO_THREADS`, say) is
written there, and again at its first unconditional include, where its include guard
makes it empty if the condition held: a header is never lost to a condition.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
OPENS = re.compile(r"^\s*#\s*if(n?def)?\b")
CLOSES = re.compile(r"^\s*#\s*endif\b")
GUARD = re.compile(r"^\s*#\s*ifndef\s+(\w+)\s*$")
LICENCE_LINE = "// SPDX-License-Identifier: MIT"


class Amalgamation:
    def __init__(self, root):
        self.root = os.path.realpath(root)
        self.unconditional = set()  # written where no condition could have removed it
        self.written = set()  # written anywhere
        self.out = []

    def _resolve(self, including, name):
        """The library header that `#include "name"` in the file `including` names."""
        path = os.path.realpath(os.path.join(os.path.dirname(including), name))
        if not os.path.isfile(path):
            raise SystemExit(f"{including}: {name} not found")
        if not path.startswith(os.path.join(self.root, "velkpp") + os.sep):
            raise SystemExit(f"{including}: {name} is outside velkpp/")
        return path

    def add(self, path, conditional):
        """Writes the header at path, and every library header it includes before it."""
        if path in self.unconditional or (conditional and path in self.written):
            return
        self.written.add(path)
        if not conditional:
            self.unconditional.add(path)
        relative = os.path.relpath(path, self.root)
        self.out.append(f"// ---- {relative}\n")
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
        # Depth of #if nesting; a file's include guard does not make it conditional.
        depth = 0
        guarded = next((GUARD.match(line) for line in lines if line.lstrip().startswith("#")), None)
        base = 1 if guarded else 0
        for line in lines:
            if line == LICENCE_LINE:
                continue
            include = INCLUDE.match(line)
            if include:
                self.add(self._resolve(path, include.group(1)), conditional or depth > base)
                continue
            if OPENS.match(line):
                depth += 1
            elif CLOSES.match(line):
                depth -= 1
            self.out.append(line + "\n")


def release_lines(root):
    """The head's lines on the version and its release, from velkpp/version.h; none for a
    tree without one."""
    path = os.path.join(root, "velkpp", "version.h")
    if not os.path.isfile(path):
        return []
    with open(path, encoding="utf-8") as f:
        text = f.read()
    parts = []
    for part in ("MAJOR", "MINOR", "PATCH"):
        found = re.search(r"^#define VELKPP_VERSION_%s (\d+)$" % part, text, re.M)
        if not found:
            raise SystemExit(f"{path}: no VELKPP_VERSION_{part}")
        parts.append(found.group(1))
    version = ".".join(parts)
    return [
        f"// Version {version}, released as the git tag v{version} with velkpp-{version}.hpp (this\n",
        f"// header) and velkpp-{version}.tar.gz (the source archive), both listed in the release's\n",
        "// SHA256SUMS: `sha256sum -c --ignore-missing SHA256SUMS` where they lie checks them.\n",
        "//\n",
    ]


def main(argv):
    if len(argv) != 3:
        raise SystemExit(__doc__.split("\n\n")[1])
    root, target = argv[1], argv[2]
    amalgamation = Amalgamation(root)
    amalgamation.add(os.path.realpath(os.path.join(root, "velkpp", "velkpp.hpp")), False)
    # Every public header must be reached: one that velkpp.hpp does not bring in would be
    # missing. A detail header that no public one includes is needed by nothing.
    missed = sorted(
        os.path.relpath(os.path.join(d, f), root)
        for d, _, files in os.walk(os.path.join(amalgamation.root, "velkpp"))
        for f in files
        if f.endswith((".h", ".hpp"))
        and os.path.basename(d) != "detail"
        and os.path.join(d, f) not in amalgamation.written
    )
    if missed:
        raise SystemExit("not reached from velkpp/velkpp.hpp: " + " ".join(missed))
    with open(os.path.join(root, "LICENSE"), encoding="utf-8") as f:
        licence = [("// " + line).rstrip() + "\n" for line in f.read().splitlines()]
    head = [
        LICENCE_LINE + "\n",
        "// velkpp.hpp - every component of velkpp in one self-contained header, written from\n",
        "// the library's headers by cmake/single_header.py: include it as <velkpp.hpp> or\n",
        '// "velkpp.hpp". The batch k-d queries use threads (link with -pthread) unless\n',
        "// VELKPP_NO_THREADS is defined before it.\n",
        "//\n",
    ] + release_lines(root) + licence
    text = "".join(head + ["\n"] + amalgamation.out)
    if target == "-":
        sys.stdout.write(text)
        return
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    # Written whole to a temporary file and renamed, so that no build sees half a header.
    partial = target + ".partial"
    with open(partial, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    os.replace(partial, target)


if __name__ == "__main__":
    main(sys.argv)
