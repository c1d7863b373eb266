// SPDX-License-Identifier: MIT
// A fixture: a header first reached inside a condition, then outside it, then again.
#ifndef FIXTURE_VELKPP_HPP
#define FIXTURE_VELKPP_HPP

#ifndef FIXTURE_NO_POOL
#include "detail/pool.hpp"
#endif

#include "tree.hpp"

#include "detail/pool.hpp"

#include <vector>

#endif  // FIXTURE_VELKPP_HPP
