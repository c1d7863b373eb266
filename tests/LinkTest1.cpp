// SPDX-License-Identifier: MIT
// With LinkTest2.cpp: two translation units that include every header and call the
// same functions (LinkTestUnit.h), linked into one program. A definition that is not
// inline is then defined twice and the link fails.
#include "LinkTestUnit.h"

#include <gtest/gtest.h>

std::string linkTestSecondUnit();

TEST(LinkTest, BothUnitsAgree) { EXPECT_EQ(linkTestUnit(), linkTestSecondUnit()); }
