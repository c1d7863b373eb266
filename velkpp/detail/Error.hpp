// SPDX-License-Identifier: MIT
// velkpp/detail/Error.hpp - the one way the library throws.
#ifndef VELKPP_DETAIL_ERROR_HPP
#define VELKPP_DETAIL_ERROR_HPP

#include <string>

namespace velk {
namespace detail {

/// Throws Exception with the message "velk::<where>: <what>", where names the member
/// ("KD_Tree::insert", "stringReplace"): every message of the library has this form.
/// Out of line and marked cold, so that the checks at the door stay one compare and a
/// not-taken branch.
#if defined(__GNUC__)
#define VELKPP_DETAIL_COLD __attribute__((noinline, cold))
#else
#define VELKPP_DETAIL_COLD
#endif

template <typename Exception>
[[noreturn]] VELKPP_DETAIL_COLD inline void fail(const char *where, const std::string &what) {
    std::string message = "velk::";
    message += where;
    message += ": ";
    message += what;
    throw Exception(message);
}

}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DETAIL_ERROR_HPP
