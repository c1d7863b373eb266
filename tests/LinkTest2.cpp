// SPDX-License-Identifier: MIT
// The second translation unit of the link test (see LinkTest1.cpp).
#include "LinkTestUnit.h"

std::string linkTestSecondUnit();

std::string linkTestSecondUnit() { return linkTestUnit(); }
