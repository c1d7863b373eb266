// SPDX-License-Identifier: MIT
// vcs: a tool with commands, described, parsed and checked with velk::Usage, which also
// prints its own completion scripts and manual page.
//   vcs -h | --help                    the --help text on standard output, exit 0
//   vcs --completion bash|zsh|fish     the completion script for that shell, exit 0
//   vcs --man                          the manual page, exit 0
//   vcs [-v] [-C DIR] commit -m MSG [-a] [FILE]...
//   vcs [-v] [-C DIR] log [-n COUNT] [--format=FORMAT]
//   vcs [-v] [-C DIR] remote add [-f] NAME URL | vcs remote remove NAME
//                                      what was parsed on standard output, exit 0
//   anything wrong                     the message and the summary line of the command
//                                      on standard error, exit 2
//   a failed write to standard output  a message on standard error, exit 1
#include <velkpp/Usage.hpp>

#include <cstdio>
#include <string>

namespace {

// The commands of vcs. False when a registration is refused: a fault in this program.
bool describeCommands(velk::Usage &vcs) {
    velk::Usage commit("commit");
    commit.addUsageBegin("Record changes to the repository.");
    velk::Usage log("log");
    log.addUsageBegin("Show the history.");
    velk::Usage add("add");
    add.addUsageBegin("Add a remote named NAME for the repository at URL.");
    velk::Usage remove("remove");
    remove.addUsageBegin("Remove the remote named NAME.");
    velk::Usage remote("remote");
    remote.addUsageBegin("Manage the remotes.");
    remote.setCommandRequired(true);
    return commit.addOption('m', "the message", "MSG", "", true) &&
           commit.addOptionLong('m', "message") &&
           commit.addOption('a', "record every changed file") && commit.addOptionLong('a', "all") &&
           commit.addOperand("FILE", "the files to record", false, true) &&
           log.addOption('n', "show at most <type> entries", "COUNT", "10", false) &&
           log.addOptionLong('n', "max-count") && log.setOptionInteger('n', 1, 1000000) &&
           log.addOptionLongOnly("format", "one of <values>", "FORMAT", "full", false) &&
           log.addOptionValueAccept("format", "oneline", "the hash and the subject") &&
           log.addOptionValueAccept("format", "full", "every field") &&
           add.addOption('f', "fetch from it at once") && add.addOptionLong('f', "fetch") &&
           add.addOperand("NAME", "", true, false) && add.addOperand("URL", "", true, false) &&
           remove.addOperand("NAME", "", true, false) && remote.addCommand(add) &&
           remote.addCommand(remove) && vcs.addCommand(commit) && vcs.addCommand(log) &&
           vcs.addCommand(remote);
}

// vcs's command line. False when a registration is refused.
bool describe(velk::Usage &vcs) {
    vcs.addUsageBegin("A version control system, in outline: it parses its command line and "
                      "prints what it read.");
    vcs.addUsageEnd("Exit status is 0 on success, 2 for a bad command line.");
    vcs.setCommandRequired(true);
    vcs.setSuggestions(true);  // "vcs: unknown command 'comit'; did you mean 'commit'?"
    return vcs.addOption('h', "print this help") && vcs.addOptionLong('h', "help") &&
           vcs.addOption('v', "say more") && vcs.addOptionLong('v', "verbose") &&
           vcs.addOption('C', "run as if started in <type>", "DIR", "", false) &&
           vcs.addOptionLongOnly("completion", "print the completion script for <values>", "SHELL",
                                 "", false) &&
           vcs.addOptionValueAccept("completion", "bash", "") &&
           vcs.addOptionValueAccept("completion", "zsh", "") &&
           vcs.addOptionValueAccept("completion", "fish", "") &&
           vcs.addOptionLongOnly("man", "print the manual page") && describeCommands(vcs);
}

// Everything written has reached standard output: STATUS, or 1 with a message if not.
int finish(int status) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return status;
    std::perror("vcs: cannot write to standard output");
    return 1;
}

// The options and operands the chosen command (and its own command) were given.
void printCommand(const velk::Usage &command, const std::string &path) {
    const std::string word = command.getCommand();
    if (!word.empty()) {
        printCommand(command.getCommandUsage(), path + " " + word);
        return;
    }
    std::printf("command:%s\n", path.c_str());
    if (path == " commit") {
        std::printf("message: %s\n", command.getOptionValue('m', 0).c_str());
        std::printf("all: %s\n", command.hasOptionSetup('a') ? "yes" : "no");
        for (size_t i = 0; i < command.getOperandsCount("FILE"); ++i)
            std::printf("file: %s\n", command.getOperand("FILE", i).c_str());
    } else if (path == " log") {
        std::printf("count: %lld\n", command.getOptionInteger('n', 0));
        std::printf("format: %s\n", command.getOptionValue("format", 0).c_str());
    } else if (path == " remote add") {
        std::printf("name: %s\nurl: %s\nfetch: %s\n", command.getOperand("NAME", 0).c_str(),
                    command.getOperand("URL", 0).c_str(),
                    command.hasOptionSetup('f') ? "yes" : "no");
    } else if (path == " remote remove") {
        std::printf("name: %s\n", command.getOperand("NAME", 0).c_str());
    }
}

// The summary line of the deepest command the parse reached, after the words that lead
// to it ("vcs remote add [-f] NAME URL"): what a message points at. path holds the words
// before usage's own, name.
std::string summaryOf(const velk::Usage &usage, const std::string &path, const std::string &name) {
    const std::string word = usage.getCommand();
    return word.empty() ? path + usage.getSummary()
                        : summaryOf(usage.getCommandUsage(), path + name + " ", word);
}

}  // namespace

int main(int argc, char **argv) {
    velk::Usage vcs("vcs");
    if (!describe(vcs)) {
        std::fputs("vcs: the command-line description was refused\n", stderr);
        return 1;
    }

    std::string error;
    const bool ok = vcs.setArguments(argc, argv, &error);
    // What was read before an error stays: --help, --man and --completion work without a
    // command.
    if (vcs.hasOptionSetup('h')) {
        std::fputs(vcs.getHelp().c_str(), stdout);
        return finish(0);
    }
    if (vcs.hasOptionSetup("man")) {
        std::fputs(vcs.getManPage("1", "2026-12-31").c_str(), stdout);
        return finish(0);
    }
    if (vcs.hasOptionSetup("completion")) {
        std::fputs(vcs.getCompletion(vcs.getOptionValue("completion", 0)).c_str(), stdout);
        return finish(0);
    }
    if (!ok) {
        std::fprintf(stderr, "%s\n    %s\n", error.c_str(), summaryOf(vcs, "", "vcs").c_str());
        return 2;
    }

    if (vcs.hasOptionSetup('v'))
        std::printf("directory: %s\n",
                    vcs.hasOptionSetup('C') ? vcs.getOptionValue('C', 0).c_str() : ".");
    printCommand(vcs, "");
    return finish(0);
}
