// SPDX-License-Identifier: MIT
/// \file
/// The library's version, for checks at compile time: `#if VELKPP_VERSION >= 10100` holds
/// for 1.1.0 and later. The CMake project and the package files take their version from here.
#ifndef VELKPP_VERSION_H
#define VELKPP_VERSION_H

/// Major version: raised by changes that can break a user's code.
#define VELKPP_VERSION_MAJOR 1
/// Minor version: raised by additions that keep every existing use working.
#define VELKPP_VERSION_MINOR 3
/// Patch version: raised by fixes alone.
#define VELKPP_VERSION_PATCH 0
/// The three as one number, MAJOR * 10000 + MINOR * 100 + PATCH (10100 for 1.1.0).
#define VELKPP_VERSION                                                                             \
    (VELKPP_VERSION_MAJOR * 10000 + VELKPP_VERSION_MINOR * 100 + VELKPP_VERSION_PATCH)

#endif  // VELKPP_VERSION_H
