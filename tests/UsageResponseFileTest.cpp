// SPDX-License-Identifier: MIT
// Response files: "@FILE" read as GCC reads it, nested, bounded.
#include "UsageFixtures.h"

#include <velkpp/Usage.hpp>

#include <gtest/gtest.h>

#if defined(__unix__)  // the response files' fixtures
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <string>
#include <vector>

namespace {

#if defined(__unix__)
// A file in a fresh directory of the test's own, removed at the end.
class UsageResponseFileTest : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/velkpp-usage-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        for (const std::string &f : written)
            std::remove(f.c_str());
        rmdir((dir + "/sub").c_str());
        rmdir(dir.c_str());
    }
    std::string write(const std::string &name, const std::string &text) {
        const std::string path = dir + "/" + name;
        std::FILE *f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        written.push_back(path);
        return path;
    }

private:
    std::vector<std::string> written;
};

TEST_F(UsageResponseFileTest, ReadsArgumentsAsGccDoes) {
    struct Case {
        std::string text;
        std::vector<std::string> operands;
    };
    const Case cases[] = {
        {"a b", {"a", "b"}},
        {"  a\t\tb\r\n\vc\f", {"a", "b", "c"}},
        {"", {}},
        {" \n\t", {}},  // only blanks: no argument
        {"'a b' \"c d\"", {"a b", "c d"}},
        {"x'a b'y\"\"z", {"xa byz"}},
        {"'' \"\"", {"", ""}},  // empty quotes give empty arguments
        {"'it\"s' \"it's\"", {"it\"s", "it's"}},
        {"a\\ b \\'c\\\\", {"a b", "'c\\"}},  // a backslash takes the next byte
        {"'a\\'b'", {"a'b"}},                 // within quotes too
        {"'open quote", {"open quote"}},
        {"trailing\\", {"trailing"}},
        {"-v op", {"op"}},
        {std::string("a\0b c", 5), {"a"}},  // the text ends at a NUL
    };
    velk::Usage u("p");
    ASSERT_TRUE(u.addOption('v', "verbose"));
    u.setResponseFiles(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::string file = write("args", c.text);
        expectOutcome(u, "p", {"@" + file}, nullptr);
        EXPECT_EQ(u.getProcArgs(), c.operands);
    }
}

TEST_F(UsageResponseFileTest, FollowsNestedFilesUntilTheEndOfOptions) {
    velk::Usage u("p");
    ASSERT_TRUE(u.addOption('o', "output", "FILE", "", false));
    ASSERT_TRUE(u.addOptionLong('o', "output"));
    const std::string inner = write("inner", "-o 'in ner' --");
    const std::string outer = write("outer", "first @" + inner + " @" + inner + " last");
    const std::string after = write("after", "-- @" + inner);
    expectOutcome(u, "p", {"@" + outer, "x"}, nullptr);  // not set: "@FILE" is an operand
    EXPECT_EQ(u.getProcArgs(), (std::vector<std::string>{"@" + outer, "x"}));
    u.setResponseFiles(true);
    // The inner file's "--" ends the options, and with them the expansion.
    expectOutcome(u, "p", {"@" + outer, "-ox"}, nullptr);
    EXPECT_EQ(u.getProcArgs(), (std::vector<std::string>{"first", "@" + inner, "last", "-ox"}));
    EXPECT_EQ(u.getOptionValue('o', 0), "in ner");
    EXPECT_EQ(u.getOptionValuesCount('o'), 1u);
    expectOutcome(u, "p", {"@" + after}, nullptr);
    EXPECT_EQ(u.getProcArgs(), (std::vector<std::string>{"@" + inner}));
    expectOutcome(u, "p", {"--", "@" + inner}, nullptr);
    EXPECT_EQ(u.getProcArgs(), (std::vector<std::string>{"@" + inner}));
    expectOutcome(u, "p", {"@", "--output=@" + inner}, nullptr);  // "@" alone; not a whole
    EXPECT_EQ(u.getProcArgs(), (std::vector<std::string>{"@"}));  // argument: a value
    EXPECT_EQ(u.getOptionValue('o', 0), "@" + inner);
}

TEST_F(UsageResponseFileTest, RefusesCyclesAndUnreadableFiles) {
    velk::Usage u("p");
    ASSERT_TRUE(u.addOption('v', "verbose"));
    u.setResponseFiles(true);
    const std::string a = dir + "/a", b = dir + "/b";
    write("a", "-v @" + b);
    write("b", "@" + a);
    write("self", "@" + dir + "/self");
    expectOutcome(u, "p", {"@" + a}, ("p: response file '" + a + "' includes itself").c_str());
    expectOutcome(u, "p", {"@" + dir + "/self"},
                  ("p: response file '" + dir + "/self' includes itself").c_str());
    expectOutcome(
        u, "p", {"-v", "@" + dir + "/missing"},
        ("p: cannot read response file '" + dir + "/missing': No such file or directory").c_str());
    EXPECT_FALSE(u.hasOptionSetup('v'));  // the files are read before the options
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0700), 0);
    expectOutcome(u, "p", {"@" + dir + "/sub"},
                  ("p: cannot read response file '" + dir + "/sub': Is a directory").c_str());
    // A file named twice, not within itself, is no cycle.
    write("c", "-v");
    write("d", "@" + dir + "/c @" + dir + "/c");
    expectOutcome(u, "p", {"@" + dir + "/d", "@" + dir + "/c"}, nullptr);
    EXPECT_EQ(u.getOptionValuesCount('v'), 3u);
}

// A file that names another twice doubles the line with each level of nesting: what one
// parse reads is bounded, in readings of files and in bytes.
TEST_F(UsageResponseFileTest, BoundsWhatOneParseReads) {
    velk::Usage u("p");
    ASSERT_TRUE(u.addOption('v', "verbose"));
    u.setResponseFiles(true);
    // l0 names l1 twice, l1 names l2 twice, ..., l10 holds "-v": 2047 readings from l0.
    for (int k = 0; k <= 10; ++k) {
        const std::string next = dir + "/l" + std::to_string(k + 1);
        write("l" + std::to_string(k), k == 10 ? "-v" : "@" + next + " @" + next);
    }
    expectOutcome(u, "p", {"@" + dir + "/l1"}, nullptr);  // 1023 readings
    EXPECT_EQ(u.getOptionValuesCount('v'), 512u);
    expectOutcome(
        u, "p", {"@" + dir + "/l0"},
        ("p: cannot read response file '" + dir + "/l10': too many response files (2000 at most)")
            .c_str());
    // 64 MiB in all, each reading counted: one reading of 40 MiB is read, a second not.
    write("big", std::string(size_t{40} << 20, ' ') + "-v");
    write("twice", "@" + dir + "/big @" + dir + "/big");
    expectOutcome(u, "p", {"@" + dir + "/big"}, nullptr);
    EXPECT_EQ(u.getOptionValuesCount('v'), 1u);
    expectOutcome(u, "p", {"@" + dir + "/twice"},
                  ("p: cannot read response file '" + dir + "/big': File too large").c_str());
    // 1048576 arguments in all, counted across the files (the words "@FILE" too): one file
    // of them is read, and the file naming it is one argument too many.
    std::string many;
    for (size_t k = 0; k < (size_t{1} << 20); ++k)
        many += "a\n";
    write("full", many);
    write("over", "@" + dir + "/full");
    expectOutcome(u, "p", {"@" + dir + "/full"}, nullptr);
    EXPECT_EQ(u.getProcArgsCount(), size_t{1} << 20);
    expectOutcome(u, "p", {"@" + dir + "/over"},
                  "p: response files give more than 1048576 arguments");
}

#else
TEST(UsageResponseFileTest, ResponseFiles) { GTEST_SKIP() << "the fixtures use POSIX directories"; }
#endif

}  // namespace
