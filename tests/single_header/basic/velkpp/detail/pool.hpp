// SPDX-License-Identifier: MIT
#ifndef FIXTURE_DETAIL_POOL_HPP
#define FIXTURE_DETAIL_POOL_HPP

inline int pool() { return 1; }

#endif  // FIXTURE_DETAIL_POOL_HPP
