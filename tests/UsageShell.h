// SPDX-License-Identifier: MIT
// What the completion and manual-page suites share: shell commands run and their output,
// a sandbox directory, and the conv and head descriptions they render.
#ifndef VELKPP_TESTS_USAGESHELL_H
#define VELKPP_TESTS_USAGESHELL_H

#include <velkpp/Usage.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Words = std::vector<std::string>;

// The test's own quoting, for the shell lines it writes: single quotes, ' as '\''.
inline std::string shellWord(const std::string &text) {
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Standard output of a shell command, and its exit status in *status.
inline std::string run(const std::string &command, int *status = nullptr) {
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    const int rc = pclose(pipe);
    if (status != nullptr)
        *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

inline bool have(const char *program) {
    return run(std::string("command -v ") + program + " >/dev/null 2>&1 && echo yes") == "yes\n";
}

inline void writeFile(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A directory for the scripts, with files/ holding notes.txt and sub/, where the shells
// run and complete file names.
class Sandbox {
public:
    Sandbox() {
        char name[] = "/tmp/velkpp-completion-XXXXXX";
        dir = mkdtemp(name) != nullptr ? name : "";
        files = dir + "/files";
        mkdir(files.c_str(), 0700);
        writeFile(files + "/notes.txt", "");
        mkdir((files + "/sub").c_str(), 0700);
    }
    ~Sandbox() {
        if (!dir.empty())
            run("rm -rf " + shellWord(dir));
    }
    Sandbox(const Sandbox &) = delete;
    Sandbox &operator=(const Sandbox &) = delete;
    std::string dir;
    std::string files;
};

// conv of the README, with a directory option: flags, a FILE, a DIR and accepted values.
inline velk::Usage makeConv() {
    velk::Usage usage("conv");
    usage.addUsageBegin("Converts one file.");
    usage.addUsageEnd("Exit status is 0 on success.");
    EXPECT_TRUE(usage.addOption('h', "print help") && usage.addOptionLong('h', "help") &&
                usage.addOption('i', "input <type>", "FILE", "", true) &&
                usage.addOptionLong('i', "input") &&
                usage.addOption('d', "work in <type>", "DIR", "", false) &&
                usage.addOptionLong('d', "directory") &&
                usage.addOption('m', "conversion mode, one of <values>", "MODE", "fast", false) &&
                usage.addOptionLong('m', "mode") &&
                usage.addOptionValueAccept('m', "fast", "quick pass") &&
                usage.addOptionValueAccept('m', "full", "") &&
                usage.addOptionValueAccept('m', "exact", "slow, exact pass"));
    return usage;
}

// Every form of option and operand: a long-only option with a value, one with an optional
// value, an alias, a DIR operand and then FILEs.
inline velk::Usage makeHead() {
    velk::Usage head("head");
    EXPECT_TRUE(head.addOption('n', "print the first <type> lines", "NUM", "10", false) &&
                head.addOptionLong('n', "lines") && head.setOptionInteger('n', 0, 1000) &&
                head.addOption('q', "never print headers") && head.addOptionLong('q', "quiet") &&
                head.addOptionAlias('q', "silent") && head.addOption('z', "end lines with NUL") &&
                head.addOptionLongOnly("color", "colour the headers", "WHEN", "auto", false) &&
                head.setOptionValueOptional("color") &&
                head.addOptionValueAccept("color", "always", "") &&
                head.addOptionValueAccept("color", "never", "") &&
                head.addOptionValueAccept("color", "auto", "when on a terminal") &&
                head.addOptionLongOnly("width", "wrap at <type>", "COLS", "", false) &&
                head.addOperand("DIR", "where to look", true, false) &&
                head.addOperand("FILE", "what to read", false, true));
    return head;
}

#endif  // VELKPP_TESTS_USAGESHELL_H
