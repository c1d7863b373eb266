// SPDX-License-Identifier: MIT
// A fixture: velkpp.hpp does not bring in orphan.hpp.
#ifndef FIXTURE_VELKPP_HPP
#define FIXTURE_VELKPP_HPP
#endif  // FIXTURE_VELKPP_HPP
