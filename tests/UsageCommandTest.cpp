// SPDX-License-Identifier: MIT
#include "UsageVcs.h"

#include <velkpp/Usage.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// Parses args (argv[0] first) with usage; the message, or "" for a parse without error.
std::string parse(velk::Usage &usage, const Words &args) {
    // The pointers lead into the strings of args, which therefore have to live until setArguments
    // returns. The const_cast only fits main's argv type. No null pointer ends the array; the
    // count alone marks its end.
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    std::string error;
    const bool ok = usage.setArguments(static_cast<int>(argv.size()), argv.data(), &error);
    // A parse must fail exactly when it gives a message. This is what lets the tests take an empty
    // result as success.
    EXPECT_EQ(ok, error.empty()) << error;
    return error;
}

// The words of the commands the last parse chose, joined by blanks ("remote add").
std::string chosenPath(const velk::Usage &usage) {
    // An empty word has to be caught first, since getCommandUsage throws when no command was
    // chosen. It also ends the recursion.
    const std::string word = usage.getCommand();
    if (word.empty())
        return "";
    // Each command's description holds its own part of the parse. For "vcs remote add" the tool
    // gives "remote", that command gives "add", and add gives "", which makes "remote add".
    const std::string rest = chosenPath(usage.getCommandUsage());
    return rest.empty() ? word : word + " " + rest;
}

// The path is checked after failed parses too. A command that was found stays chosen when its own
// arguments are wrong, while an unknown word or an error in the tool's own options leaves the path
// empty.
TEST(UsageCommandTest, ParsesTheToolsOptionsThenTheCommands) {
    struct Case {
        Words args;
        const char *error;  // "" for none
        const char *path;   // the chosen commands
    };
    // The command word divides the line: options before it are the tool's, options after it the
    // command's. So -v is accepted before commit and refused after it. The program named in a
    // message shows which description found the error.
    const Case cases[] = {
        {{"vcs", "commit", "-m", "msg"}, "", "commit"},
        {{"vcs", "-v", "-C", "d", "commit", "-am", "msg", "a", "b"}, "", "commit"},
        {{"vcs", "commit", "a", "-m", "msg", "--", "-b"}, "", "commit"},  // GNU order
        {{"vcs", "-C", "commit", "log"}, "", "log"},  // -C takes "commit" as its value
        {{"vcs", "--", "log"}, "", "log"},
        {{"vcs", "log", "--", "-x"}, "", "log"},
        {{"vcs"}, "", ""},  // a command is optional here
        {{"vcs", "remote", "add", "-f", "origin", "url"}, "", "remote add"},
        {{"vcs", "commit", "-v"}, "vcs commit: invalid option -- 'v'", "commit"},
        {{"vcs", "log", "--verbose"}, "vcs log: unrecognized option '--verbose'", "log"},
        {{"vcs", "commit"}, "vcs commit: missing required option -- 'm'", "commit"},
        {{"vcs", "comit"}, "vcs: unknown command 'comit'", ""},
        {{"vcs", "-"}, "vcs: unknown command '-'", ""},
        {{"vcs", "-v", "-x", "commit"}, "vcs: invalid option -- 'x'", ""},
        {{"vcs", "-C"}, "vcs: option requires an argument -- 'C'", ""},
        {{"vcs", "remote"}, "vcs remote: missing command", "remote"},
        {{"vcs", "remote", "add", "origin"}, "vcs remote add: missing operand", "remote add"},
        {{"vcs", "remote", "remove", "-f"},
         "vcs remote remove: invalid option -- 'f'",
         "remote remove"},
        {{"vcs", "log", "-n", "5", "-f", "short"},
         "vcs log: invalid argument 'short' for '-f'; valid arguments are 'oneline' or 'full'",
         "log"},
    };
    for (const Case &c : cases) {
        // The label is the second word and the number of words, such as "commit 4". A lone "vcs"
        // has no second word to read, so it gets "-".
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] + " " + std::to_string(c.args.size()) : "-");
        // A new description for each case, so that no result of an earlier parse can show up in a
        // later one.
        velk::Usage vcs = makeVcs();
        EXPECT_EQ(parse(vcs, c.args), c.error);
        EXPECT_EQ(chosenPath(vcs), c.path);
    }
}

TEST(UsageCommandTest, ValuesGoToTheToolAndToEachCommand) {
    velk::Usage vcs = makeVcs();
    // In -am the a is a flag and m takes the next word, "msg". That leaves three operands for
    // FILE: a, the single dash and b.
    ASSERT_EQ(parse(vcs, {"vcs", "-v", "-C", "d", "commit", "-am", "msg", "a", "-", "b"}), "");
    EXPECT_TRUE(vcs.hasOptionSetup('v'));
    EXPECT_EQ(vcs.getOptionValue('C', 0), "d");
    EXPECT_EQ(vcs.getProcArgsCount(), 0u);  // the command word is no operand of the tool
    // These checks come before the next parse, which chooses another command; later ones ask
    // getCommandUsage again.
    const velk::Usage &commit = vcs.getCommandUsage();
    EXPECT_EQ(commit.getOptionValue('m', 0), "msg");
    EXPECT_TRUE(commit.hasOptionSetup('a'));
    ASSERT_EQ(commit.getOperandsCount("FILE"), 3u);
    EXPECT_EQ(commit.getOperand("FILE", 1), "-");

    // What was read before an error stays, in the tool and in the command.
    ASSERT_EQ(parse(vcs, {"vcs", "-v", "remote", "add", "-f", "x", "y", "z"}),
              "vcs remote add: extra operand 'z'");
    EXPECT_TRUE(vcs.hasOptionSetup('v'));
    // Two steps down, to remote and then to add, where -f was read before the extra operand
    // stopped the parse.
    EXPECT_TRUE(vcs.getCommandUsage().getCommandUsage().hasOptionSetup('f'));

    // A new parse forgets the old one's command and the values given to it.
    ASSERT_EQ(parse(vcs, {"vcs", "log"}), "");
    EXPECT_FALSE(vcs.hasOptionSetup('v'));
    // No -n is given here, so this is the option's default.
    EXPECT_EQ(vcs.getCommandUsage().getOptionValue('n', 0), "10");
    // A line without a command must also clear the "log" chosen by the parse before.
    ASSERT_EQ(parse(vcs, {"vcs", "-v"}), "");
    EXPECT_EQ(vcs.getCommand(), "");
    EXPECT_THROW((void)vcs.getCommandUsage(), std::logic_error);
}

TEST(UsageCommandTest, RequiredCommandsAndSuggestions) {
    velk::Usage vcs = makeVcs();
    // makeVcs leaves the command optional, so only this call turns a line without one into an
    // error.
    vcs.setCommandRequired(true);
    EXPECT_EQ(parse(vcs, {"vcs", "-v"}), "vcs: missing command");
    // The tool's own errors come first.
    EXPECT_EQ(parse(vcs, {"vcs", "-x"}), "vcs: invalid option -- 'x'");
    vcs.setSuggestions(true);
    // "comit" is one letter short of a known command and gets a suggestion; "xyzzy" below
    // resembles none, so its message stays plain.
    EXPECT_EQ(parse(vcs, {"vcs", "comit"}), "vcs: unknown command 'comit'; did you mean 'commit'?");
    EXPECT_EQ(parse(vcs, {"vcs", "xyzzy"}), "vcs: unknown command 'xyzzy'");
    // One command line, one setting: the tool's suggestions reach into its commands.
    EXPECT_EQ(parse(vcs, {"vcs", "commit", "--mesage=x"}),
              "vcs commit: unrecognized option '--mesage=x'; did you mean '--message'?");
    // The setting must reach a further level down: remote looks among its own commands for the
    // word meant.
    EXPECT_EQ(parse(vcs, {"vcs", "remote", "remve"}),
              "vcs remote: unknown command 'remve'; did you mean 'remove'?");
    // A description without commands parses its operands as before.
    velk::Usage plain("plain");
    // With no commands defined, "commit" is an ordinary word, and both words count as operands.
    EXPECT_EQ(parse(plain, {"plain", "commit", "x"}), "");
    EXPECT_EQ(plain.getProcArgsCount(), 2u);
    EXPECT_EQ(plain.getCommand(), "");
}

// Response files are the tool's: the whole line is expanded before the command word is
// looked for, so a file may hold the command and its arguments.
TEST(UsageCommandTest, ResponseFilesHoldCommandsToo) {
    const char *const file = "usage-command-test.rsp";
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // written and closed before the parse opens it. The quotes keep "a message" together as one
    // argument.
    std::ofstream(file) << "-v commit -m 'a message'\n";
    velk::Usage vcs = makeVcs();
    vcs.setResponseFiles(true);
    // The file's words take the place of the @ argument, so -a comes after commit and belongs to
    // it.
    EXPECT_EQ(parse(vcs, {"vcs", std::string("@") + file, "-a"}), "");
    // Removed before the first ASSERT below that could leave the test early. The values checked
    // from here on must not need the file any more.
    std::remove(file);
    EXPECT_TRUE(vcs.hasOptionSetup('v'));
    // Fatal on purpose: without a chosen command the calls below would throw.
    ASSERT_EQ(vcs.getCommand(), "commit");
    EXPECT_EQ(vcs.getCommandUsage().getOptionValue('m', 0), "a message");
    EXPECT_TRUE(vcs.getCommandUsage().hasOptionSetup('a'));
}

// Operands and commands would compete for the first operand: one or the other.
TEST(UsageCommandTest, OperandsOrCommands) {
    velk::Usage tool("tool");
    ASSERT_TRUE(tool.addOperand("FILE", "", false, true));
    EXPECT_FALSE(tool.addCommand(velk::Usage("build")));
    velk::Usage other("other");
    ASSERT_TRUE(other.addCommand(velk::Usage("build")));
    EXPECT_FALSE(other.addOperand("FILE", "", false, true));
    // import has to keep the same rule in both directions, commands into a tool with operands and
    // operands into one with commands.
    EXPECT_FALSE(tool.import(other));
    EXPECT_FALSE(other.import(tool));
}

TEST(UsageCommandTest, UsageTextListsTheCommands) {
    const velk::Usage vcs = makeVcs();
    EXPECT_EQ(vcs.getSummary(), "vcs [-C DIR] [-v] [COMMAND [ARG]...]");
    // The commands stand between the options and the closing paragraph, each with its beginning
    // paragraph after two blanks. The options are in a different order from getHelp's: -C comes
    // first here, -v there.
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
    // A required command loses the outer brackets, while its arguments stay optional.
    velk::Usage required = makeVcs();
    required.setCommandRequired(true);
    EXPECT_EQ(required.getSummary(), "vcs [-C DIR] [-v] COMMAND [ARG]...");
}

TEST(UsageCommandTest, HelpListsTheCommands) {
    // Options and commands share one column: the longest entry, "-C, --chdir=DIR", has 15
    // characters, so all descriptions start 17 characters after the indent.
    EXPECT_EQ(makeVcs().getHelp(), "Usage: vcs [OPTION]... [COMMAND [ARG]...]\n"
                                   "A version control system.\n"
                                   "\n"
                                   "  -v, --verbose    say more\n"
                                   "  -C, --chdir=DIR  run in DIR\n"
                                   "\n"
                                   "Commands:\n"
                                   "  commit           Record changes.\n"
                                   "  log              Show history.\n"
                                   "  remote           Manage remotes.\n"
                                   "\n"
                                   "Exit status is 0 on success.\n");
    // Without options the usage line has no "[OPTION]...", and a command without a paragraph is
    // listed with no blanks after its word.
    velk::Usage bare("bare");
    ASSERT_TRUE(bare.addCommand(velk::Usage("only")));
    bare.setCommandRequired(true);
    EXPECT_EQ(bare.getHelp(), "Usage: bare COMMAND [ARG]...\n\nCommands:\n  only\n");
}

TEST(UsageCommandTest, RefusesBadCommands) {
    velk::Usage vcs = makeVcs();
    const std::string before = vcs.getUsage();
    // A command word must not be empty, start with a dash, which would make it look like an
    // option, or be taken already, as "log" is.
    EXPECT_FALSE(vcs.addCommand(velk::Usage("")));
    EXPECT_FALSE(vcs.addCommand(velk::Usage("-x")));
    EXPECT_FALSE(vcs.addCommand(velk::Usage("--x")));
    EXPECT_FALSE(vcs.addCommand(velk::Usage("log")));
    EXPECT_EQ(vcs.getUsage(), before);
    // Itself, copied: the tool's own description becomes a command of it; without a
    // beginning paragraph its line is the word alone, no blank after it.
    velk::Usage self("again");
    EXPECT_TRUE(self.addOption('x', "x") && self.addCommand(self));
    // The first call made "again" a command, so the same word is now refused.
    EXPECT_FALSE(self.addCommand(self));
    EXPECT_NE(self.getUsage().find("COMMANDS\n    again\n\n"), std::string::npos);
}

TEST(UsageCommandTest, NoCommandChosenIsALogicError) {
    // Nothing has been parsed yet, which must count as no command chosen.
    const velk::Usage vcs = makeVcs();
    EXPECT_EQ(vcs.getCommand(), "");
    // A try block instead of EXPECT_THROW, because the message is checked as well.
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
    // The command arrives with its paragraph, not just its word.
    EXPECT_NE(tool.getUsage().find("COMMANDS\n    build  Build it.\n"), std::string::npos);
    // A command word taken: nothing of the other comes in, its option neither.
    velk::Usage clash("clash");
    // z is free in tool, so the word "build" is the only reason to refuse. The unchanged text then
    // shows that z was not added on the way.
    ASSERT_TRUE(clash.addOption('z', "z") && clash.addCommand(velk::Usage("build")));
    const std::string before = tool.getUsage();
    EXPECT_FALSE(tool.import(clash));
    EXPECT_EQ(tool.getUsage(), before);
}

TEST(UsageCommandTest, UpdateReachesIntoCommands) {
    velk::Usage vcs = makeVcs();
    velk::Usage commit("commit");
    // commit already has -m, so the update replaces that definition.
    ASSERT_TRUE(commit.addOption('m', "the message, in one line", "TEXT", "", true));
    velk::Usage patch("vcs");
    ASSERT_TRUE(patch.addCommand(commit));
    ASSERT_TRUE(vcs.update(patch));
    // The man page is searched because getUsage shows only a command's word and paragraph, not its
    // options.
    EXPECT_NE(vcs.getManPage("1", "2026-12-31").find("the message, in one line"),
              std::string::npos);
    // A command that is not here, at any depth: refused, nothing changed.
    const std::string before = vcs.getManPage("1", "2026-12-31");
    // remote itself is known; only "rename" inside it is not, so the refusal has to come from the
    // second level.
    velk::Usage remote("remote");
    ASSERT_TRUE(remote.addCommand(velk::Usage("rename")));
    velk::Usage unknown("vcs");
    ASSERT_TRUE(unknown.addCommand(commit) && unknown.addCommand(remote));
    EXPECT_FALSE(vcs.update(unknown));
    EXPECT_EQ(vcs.getManPage("1", "2026-12-31"), before);
    velk::Usage option("vcs");
    velk::Usage log("log");
    // Here the command is known and the option is not, which must be refused in the same way.
    ASSERT_TRUE(log.addOption('z', "no such option in log"));
    ASSERT_TRUE(option.addCommand(log));
    EXPECT_FALSE(vcs.update(option));
    EXPECT_EQ(vcs.getManPage("1", "2026-12-31"), before);
}

}  // namespace
