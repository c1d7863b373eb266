// SPDX-License-Identifier: MIT
#include "UsageVcs.h"

#include <velkpp/Usage.hpp>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(UsageCommandTest, UsageTextListsTheCommands) {
    const velk::Usage vcs = makeVcs();
    EXPECT_EQ(vcs.getSummary(), "vcs [-C DIR] [-v] [COMMAND [ARG]...]");
    EXPECT_EQ(vcs.getUsage(), "USAGE\n"
                              "    vcs [-C DIR] [-v] [COMMAND [ARG]...]\n"
                              "\n"
                              "DESCRIPTION\n"
                              "    A version control system.\n"
                              "\n"
                              "    -C, --chdir DIR (optional)\n"
                              "        run in DIR\n"
                              "\n"
                              "    -v, --verbose \n"
                              "        say more\n"
                              "\n"
                              "COMMANDS\n"
                              "    commit  Record changes.\n"
                              "    log  Show history.\n"
                              "    remote  Manage remotes.\n"
                              "\n"
                              "    Exit status is 0 on success.\n"
                              "\n");
    velk::Usage required = makeVcs();
    required.setCommandRequired(true);
    EXPECT_EQ(required.getSummary(), "vcs [-C DIR] [-v] COMMAND [ARG]...");
}

TEST(UsageCommandTest, RefusesBadCommands) {
    velk::Usage vcs = makeVcs();
    const std::string before = vcs.getUsage();
    EXPECT_FALSE(vcs.addCommand(velk::Usage("")));
    EXPECT_FALSE(vcs.addCommand(velk::Usage("-x")));
    EXPECT_FALSE(vcs.addCommand(velk::Usage("--x")));
    EXPECT_FALSE(vcs.addCommand(velk::Usage("log")));
    EXPECT_EQ(vcs.getUsage(), before);
    // Itself, copied: the tool's own description becomes a command of it; without a
    // beginning paragraph its line is the word alone, no blank after it.
    velk::Usage self("again");
    EXPECT_TRUE(self.addOption('x', "x") && self.addCommand(self));
    EXPECT_FALSE(self.addCommand(self));
    EXPECT_NE(self.getUsage().find("COMMANDS\n    again\n\n"), std::string::npos);
}

TEST(UsageCommandTest, NoCommandChosenIsALogicError) {
    const velk::Usage vcs = makeVcs();
    EXPECT_EQ(vcs.getCommand(), "");
    try {
        (void)vcs.getCommandUsage();
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "velk::Usage::getCommandUsage: the last parse chose no command");
    }
}

TEST(UsageCommandTest, ImportCarriesCommandsAllOrNothing) {
    velk::Usage tool("tool");
    velk::Usage build("build");
    build.addUsageBegin("Build it.");
    velk::Usage other("other");
    ASSERT_TRUE(other.addOption('q', "quiet") && other.addCommand(build));
    ASSERT_TRUE(tool.import(other));
    EXPECT_NE(tool.getUsage().find("COMMANDS\n    build  Build it.\n"), std::string::npos);
    // A command word taken: nothing of the other comes in, its option neither.
    velk::Usage clash("clash");
    ASSERT_TRUE(clash.addOption('z', "z") && clash.addCommand(velk::Usage("build")));
    const std::string before = tool.getUsage();
    EXPECT_FALSE(tool.import(clash));
    EXPECT_EQ(tool.getUsage(), before);
}

TEST(UsageCommandTest, UpdateReachesIntoCommands) {
    velk::Usage vcs = makeVcs();
    velk::Usage commit("commit");
    ASSERT_TRUE(commit.addOption('m', "the message, in one line", "TEXT", "", true));
    velk::Usage patch("vcs");
    ASSERT_TRUE(patch.addCommand(commit));
    ASSERT_TRUE(vcs.update(patch));
    EXPECT_NE(vcs.getManPage("1", "2026-12-31").find("the message, in one line"),
              std::string::npos);
    // A command that is not here, at any depth: refused, nothing changed.
    const std::string before = vcs.getManPage("1", "2026-12-31");
    velk::Usage remote("remote");
    ASSERT_TRUE(remote.addCommand(velk::Usage("rename")));
    velk::Usage unknown("vcs");
    ASSERT_TRUE(unknown.addCommand(commit) && unknown.addCommand(remote));
    EXPECT_FALSE(vcs.update(unknown));
    EXPECT_EQ(vcs.getManPage("1", "2026-12-31"), before);
    velk::Usage option("vcs");
    velk::Usage log("log");
    ASSERT_TRUE(log.addOption('z', "no such option in log"));
    ASSERT_TRUE(option.addCommand(log));
    EXPECT_FALSE(vcs.update(option));
    EXPECT_EQ(vcs.getManPage("1", "2026-12-31"), before);
}

}  // namespace
