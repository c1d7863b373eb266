// SPDX-License-Identifier: MIT
#ifndef FIXTURE_ORPHAN_HPP
#define FIXTURE_ORPHAN_HPP
#endif  // FIXTURE_ORPHAN_HPP
