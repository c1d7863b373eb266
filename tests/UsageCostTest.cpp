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
velk::Usage longOnly(size_t n, const std::string &prefix) {
    velk::Usage u("p");
    for (size_t k = 0; k < n; ++k) {
        const std::string name = prefix + "option-" + std::to_string(k);
        EXPECT_TRUE(u.addOptionLongOnly(name, "an option"));
        EXPECT_TRUE(u.addOptionAlias(name, prefix + "alias-" + std::to_string(k)));
    }
    return u;
}

// Rendering, updating and importing visit each long name a few times, whatever their number: with
// four times the names, at most about four times the visits (a scan per option would take
// sixteen).
TEST(UsageCostTest, LongNamesAreVisitedInProportionToTheirNumber) {
    const struct {
        const char *call;
        std::function<void(velk::Usage &, const velk::Usage &)> run;  // with a disjoint one
    } cases[] = {
        {"getUsage", [](velk::Usage &u, const velk::Usage &) { (void)u.getUsage(); }},
        {"getSummary", [](velk::Usage &u, const velk::Usage &) { (void)u.getSummary(); }},
        {"getHelp", [](velk::Usage &u, const velk::Usage &) { (void)u.getHelp(); }},
        {"update",
         [](velk::Usage &u, const velk::Usage &) { EXPECT_TRUE(u.update(velk::Usage(u))); }},
        {"import", [](velk::Usage &u,
                      const velk::Usage &other) { EXPECT_TRUE(velk::Usage(u).import(other)); }},
    };
    const size_t small = 500, large = 4 * small;
    velk::Usage few = longOnly(small, ""), many = longOnly(large, "");
    const velk::Usage few_other = longOnly(small, "x-"), many_other = longOnly(large, "x-");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.call);
        auto visits = [&](velk::Usage &u, const velk::Usage &other) {
            const size_t before = namesVisited;
            c.run(u, other);
            return namesVisited - before;
        };
        const size_t v_few = visits(few, few_other), v_many = visits(many, many_other);
        EXPECT_LE(v_many, 4 * v_few + 16) << v_few << " visits for " << 2 * small << " names";
        EXPECT_LE(v_many, 8 * 2 * large);
    }
}

}  // namespace
