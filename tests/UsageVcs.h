// SPDX-License-Identifier: MIT
// vcs, a tool with commands, as the Usage tests describe it.
#ifndef VELKPP_TESTS_USAGEVCS_H
#define VELKPP_TESTS_USAGEVCS_H

#include <velkpp/Usage.hpp>

#include <gtest/gtest.h>

// vcs: -v and -C DIR of its own; commit (-m MSG required, -a, [FILE]...), log (-f
// FORMAT with accepted values, -n COUNT) and remote, which must have one of its own
// commands: add (-f, NAME URL) or remove.
inline velk::Usage makeVcs() {
    velk::Usage commit("commit");
    commit.addUsageBegin("Record changes.\nEvery staged file goes in.");
    EXPECT_TRUE(commit.addOption('m', "the message", "MSG", "", true) &&
                commit.addOptionLong('m', "message") && commit.addOption('a', "stage all") &&
                commit.addOptionLong('a', "all") &&
                commit.addOperand("FILE", "the files", false, true));
    velk::Usage log("log");
    log.addUsageBegin("Show history.");
    EXPECT_TRUE(log.addOption('f', "the format", "FORMAT", "full", false) &&
                log.addOptionLong('f', "format") &&
                log.addOptionValueAccept('f', "oneline", "a line each") &&
                log.addOptionValueAccept('f', "full", "") &&
                log.addOption('n', "at most <type> entries", "COUNT", "10", false));
    velk::Usage add("add");
    add.addUsageBegin("Add a remote.");
    EXPECT_TRUE(add.addOption('f', "fetch it") && add.addOptionLong('f', "fetch") &&
                add.addOperand("NAME", "", true, false) && add.addOperand("URL", "", true, false));
    velk::Usage remote("remote");
    remote.addUsageBegin("Manage remotes.");
    remote.setCommandRequired(true);
    EXPECT_TRUE(remote.addCommand(add) && remote.addCommand(velk::Usage("remove")));

    velk::Usage vcs("vcs");
    vcs.addUsageBegin("A version control system.");
    vcs.addUsageEnd("Exit status is 0 on success.");
    EXPECT_TRUE(vcs.addOption('v', "say more") && vcs.addOptionLong('v', "verbose") &&
                vcs.addOption('C', "run in <type>", "DIR", "", false) &&
                vcs.addOptionLong('C', "chdir") && vcs.addCommand(commit) && vcs.addCommand(log) &&
                vcs.addCommand(remote));
    return vcs;
}

#endif  // VELKPP_TESTS_USAGEVCS_H
