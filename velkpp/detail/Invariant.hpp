// SPDX-License-Identifier: MIT
// velkpp/detail/Invariant.hpp - the opt-in invariant checks. With VELKPP_CHECK_INVARIANTS
// defined, every mutating member of a structure ends by verifying the structure whole;
// otherwise checkInvariants is false and the calls fold away.
#ifndef VELKPP_DETAIL_INVARIANT_HPP
#define VELKPP_DETAIL_INVARIANT_HPP

#include "Error.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace velk {
namespace detail {

#if defined(VELKPP_CHECK_INVARIANTS)
constexpr bool checkInvariants = true;
#else
constexpr bool checkInvariants = false;
#endif

/// Reports a broken invariant and ends the program, under NDEBUG too: prints
/// "velk::<structure>: invariant broken: <invariant>", then the structure's dump, to
/// stderr, and calls std::abort. A structure's verify calls it; nothing else does.
[[noreturn]] VELKPP_DETAIL_COLD inline void
invariantFailed(const char *structure, const char *invariant, const std::string &dump) {
    std::fprintf(stderr, "velk::%s: invariant broken: %s\n%s\n", structure, invariant,
                 dump.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DETAIL_INVARIANT_HPP
