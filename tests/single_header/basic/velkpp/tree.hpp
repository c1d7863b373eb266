// SPDX-License-Identifier: MIT
#ifndef FIXTURE_TREE_HPP
#define FIXTURE_TREE_HPP

#include "detail/pool.hpp"

// Forwards to pool(), so this header depends on detail/pool.hpp.
inline int tree() { return pool(); }

#endif  // FIXTURE_TREE_HPP
