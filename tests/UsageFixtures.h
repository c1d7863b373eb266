// SPDX-License-Identifier: MIT
// The descriptions and helpers the Usage suites share: conv, its parser variants, head, and
// an argument vector that owns its strings.
#ifndef VELKPP_TESTS_USAGEFIXTURES_H
#define VELKPP_TESTS_USAGEFIXTURES_H

#include <velkpp/Usage.hpp>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

// Adds conv's options h, i and m that order holds, in its order.
inline void addConvOptions(velk::Usage &u, const std::string &order) {
    for (const char c : order) {
        if (c == 'm') {
            EXPECT_TRUE(
                u.addOption('m', "conversion mode, one of <values>", "MODE", "fast", false));
            EXPECT_TRUE(u.addOptionValueAccept('m', "fast", "quick pass"));
            EXPECT_TRUE(u.addOptionValueAccept('m', "full", ""));
            EXPECT_TRUE(u.addOptionValueAccept('m', "exact", "slow, exact pass"));
        } else if (c == 'h') {
            EXPECT_TRUE(u.addOption('h', "print help"));
        } else if (c == 'i') {
            EXPECT_TRUE(u.addOption('i', "input <type> (<values>)", "FILE", "", true));
        }
    }
}

// The "conv" description, its options added in the given order.
inline velk::Usage makeConv(const std::string &order) {
    velk::Usage u("conv");
    u.addUsageBegin("Converts one file.");
    addConvOptions(u, order);
    u.addUsageEnd("Exit status is 0 on success.");
    return u;
}

const char *const convText = "USAGE\n"
                             "    conv [-h] -i FILE [-m MODE]\n"
                             "\n"
                             "DESCRIPTION\n"
                             "    Converts one file.\n"
                             "\n"
                             "    -h \n"
                             "        print help\n"
                             "\n"
                             "    -i FILE \n"
                             "        input FILE (... (anything))\n"
                             "\n"
                             "    -m MODE (optional, defuault='fast')\n"
                             "        conversion mode, one of 'fast', 'full' or 'exact'\n"
                             "        fast : quick pass\n"
                             "        exact : slow, exact pass\n"
                             "\n"
                             "    Exit status is 0 on success.\n"
                             "\n";

// The text after the "DESCRIPTION" line.
inline std::string details(const velk::Usage &u) {
    const std::string text = u.getUsage();
    const std::string mark = "\nDESCRIPTION\n";
    const size_t at = text.find(mark);
    return at == std::string::npos ? text : text.substr(at + mark.size());
}

// An argument vector that owns its strings; argv() is null-terminated like main's.
class Args {
public:
    explicit Args(std::vector<std::string> args) : store(std::move(args)) {
        for (std::string &s : store)
            ptrs.push_back(&s[0]);
        ptrs.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(store.size()); }
    char **argv() { return ptrs.data(); }
    std::string joined() const {
        std::string s;
        for (const std::string &a : store)
            s += "[" + a + "]";
        return s;
    }

private:
    std::vector<std::string> store;
    std::vector<char *> ptrs;
};

// conv plus a flag v, a repeatable o, and a required d with a default.
inline velk::Usage makeParser() {
    velk::Usage u = makeConv("him");
    EXPECT_TRUE(u.addOption('v', "verbose"));
    EXPECT_TRUE(u.addOption('o', "output", "FILE", "", false));
    EXPECT_TRUE(u.addOption('d', "depth", "N", "7", true));
    return u;
}

// makeParser with long names, plus a flag V "version" (--ver is ambiguous) and an option
// O "out" that takes a value (--out is exact, though a prefix of --output).
inline velk::Usage makeLongParser() {
    velk::Usage u = makeParser();
    EXPECT_TRUE(u.addOption('V', "version"));
    EXPECT_TRUE(u.addOption('O', "out", "FILE", "", false));
    for (const auto &name : std::map<unsigned char, std::string>{{'h', "help"},
                                                                 {'i', "input"},
                                                                 {'m', "mode"},
                                                                 {'v', "verbose"},
                                                                 {'o', "output"},
                                                                 {'d', "depth"},
                                                                 {'V', "version"},
                                                                 {'O', "out"}})
        EXPECT_TRUE(u.addOptionLong(name.first, name.second));
    return u;
}

// The value in force when an option was not given.
inline std::string defaultOf(char opt) { return opt == 'd' ? "7" : opt == 'm' ? "fast" : ""; }

// One parse: the arguments, the outcome, every option's values, the operands.
struct ParseCase {
    std::vector<std::string> args;  // after argv[0]
    const char *error;              // nullptr: success
    std::map<char, std::vector<std::string>> given;
    std::vector<std::string> operands;
};

// Parses args (after argv[0], prog) with u and checks the outcome: error's message, or
// success when error is null.
inline void expectOutcome(velk::Usage &u, const std::string &prog,
                          const std::vector<std::string> &args, const char *error) {
    std::vector<std::string> all = {prog};
    all.insert(all.end(), args.begin(), args.end());
    Args argv(all);
    SCOPED_TRACE(argv.joined());
    std::string message = "untouched";
    EXPECT_EQ(u.setArguments(argv.argc(), argv.argv(), &message), error == nullptr);
    EXPECT_EQ(message, error ? error : "untouched");
}

// Parses c.args with u and checks the outcome and what was read for each of opts.
inline void expectParse(velk::Usage u, const ParseCase &c, const std::string &opts) {
    expectOutcome(u, "prog", c.args, c.error);
    SCOPED_TRACE(::testing::PrintToString(c.args));
    for (const char opt : opts) {
        SCOPED_TRACE(opt);
        const unsigned char key = static_cast<unsigned char>(opt);
        const auto it = c.given.find(opt);
        const std::vector<std::string> want =
            it == c.given.end() ? std::vector<std::string>() : it->second;
        EXPECT_EQ(u.hasOptionSetup(key), !want.empty());
        ASSERT_EQ(u.getOptionValuesCount(key), want.size());
        for (size_t k = 0; k < want.size(); ++k)
            EXPECT_EQ(u.getOptionValue(key, k), want[k]);
        // Past the count: the default.
        EXPECT_EQ(u.getOptionValue(key, want.size()), defaultOf(opt));
    }
    EXPECT_EQ(u.getProcArgs(), c.operands);
    ASSERT_EQ(u.getProcArgsCount(), c.operands.size());
    for (size_t k = 0; k < c.operands.size(); ++k)
        EXPECT_EQ(u.getProcArg(k), c.operands[k]);
}

// A head-like description: an optional value, a long-only option, an alias, a number.
inline velk::Usage makeHead() {
    velk::Usage u("head");
    EXPECT_TRUE(u.addOption('n', "print the first NUM lines", "NUM", "10", false));
    EXPECT_TRUE(u.addOptionLong('n', "lines"));
    EXPECT_TRUE(u.setOptionInteger("lines", 0, 1000));
    EXPECT_TRUE(u.addOption('q', "never print headers"));
    EXPECT_TRUE(u.addOptionLong('q', "quiet"));
    EXPECT_TRUE(u.addOptionAlias("quiet", "silent"));
    EXPECT_TRUE(u.addOption('c', "colour: <values>", "WHEN", "auto", false));
    EXPECT_TRUE(u.addOptionLong('c', "color"));
    EXPECT_TRUE(u.setOptionValueOptional('c'));
    EXPECT_TRUE(u.addOptionValueAccept("color", "auto", "on a terminal"));
    EXPECT_TRUE(u.addOptionValueAccept('c', "never", ""));
    EXPECT_TRUE(u.addOptionLongOnly("help", "display this help and exit"));
    EXPECT_TRUE(u.addOptionLongOnly("width", "line width", "COLS", "", true));
    EXPECT_TRUE(u.setOptionNumber("width", 0.5, 200));
    EXPECT_TRUE(u.addOption('o', "output", "FILE", "", false));
    EXPECT_TRUE(u.setOptionValueOptional('o'));
    EXPECT_TRUE(u.addOperand("FILE", "the files to read", false, true));
    return u;
}

#endif  // VELKPP_TESTS_USAGEFIXTURES_H
