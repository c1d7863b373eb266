// With LinkTest2.cpp: two translation units that include every header and call
// the same functions, linked into one program. A definition that is not inline
// is then defined twice and the link fails.
#include <velkpp/Usage.hpp>
#include <velkpp/utility.hpp>
#include <velkpp/velkpp.hpp>

#include <gtest/gtest.h>

#include <string>

std::string linkTestSecondUnit();

namespace {

std::string firstUnit() {
    velk::Usage usage("link");
    usage.addOption('h', "print help");
    return velk::stringPrintf("%s|%g", usage.getUsage().c_str(), velk::squ(velk::PI));
}

}  // namespace

TEST(LinkTest, BothUnitsAgree) {
    EXPECT_EQ(firstUnit(), linkTestSecondUnit());
}
