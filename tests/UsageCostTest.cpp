// SPDX-License-Identifier: MIT
// What Usage's calls cost as the long-name table grows, counted in the table entries a call
// visits: a program of its own, as it defines the counting hook before the include.
#include <cstddef>

// Entries of the long-name table visited so far.
size_t namesVisited = 0;
#define VELKPP_USAGE_NAME_VISITED() (++namesVisited)

#include <velkpp/Usage.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// A description with n long-only options, each with a second long name.
velk::Usage longOnly(size_t n) {
    velk::Usage u("p");
    for (size_t k = 0; k < n; ++k) {
        const std::string name = "option-" + std::to_string(k);
        EXPECT_TRUE(u.addOptionLongOnly(name, "an option"));
        EXPECT_TRUE(u.addOptionAlias(name, "alias-" + std::to_string(k)));
    }
    return u;
}

// Rendering and updating visit each long name a few times, whatever their number: with
// four times the names, at most about four times the visits (a scan per option would take
// sixteen).
TEST(UsageCostTest, LongNamesAreVisitedInProportionToTheirNumber) {
    const struct {
        const char *call;
        std::function<void(velk::Usage &)> run;
    } cases[] = {
        {"getUsage", [](velk::Usage &u) { (void)u.getUsage(); }},
        {"getSummary", [](velk::Usage &u) { (void)u.getSummary(); }},
        {"getHelp", [](velk::Usage &u) { (void)u.getHelp(); }},
        {"update", [](velk::Usage &u) { EXPECT_TRUE(u.update(velk::Usage(u))); }},
    };
    const size_t small = 500, large = 4 * small;
    velk::Usage few = longOnly(small), many = longOnly(large);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.call);
        auto visits = [&](velk::Usage &u) {
            const size_t before = namesVisited;
            c.run(u);
            return namesVisited - before;
        };
        const size_t v_few = visits(few), v_many = visits(many);
        EXPECT_LE(v_many, 4 * v_few + 16) << v_few << " visits for " << 2 * small << " names";
        EXPECT_LE(v_many, 8 * 2 * large);
    }
}

}  // namespace
