// SPDX-License-Identifier: MIT
#include "UsageModel.h"

#include <velkpp/Usage.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#if defined(__GLIBC__)  // the differential tests' oracle
#include <getopt.h>
#include <unistd.h>
#endif
#if defined(__unix__)  // the response files' fixtures
#include <sys/stat.h>
#include <unistd.h>
#endif
#if defined(__linux__)  // a bound on the memory of one test
#include <sys/resource.h>
#endif

namespace {

// Adds conv's options h, i and m that order holds, in its order.
void addConvOptions(velk::Usage &u, const std::string &order) {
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
velk::Usage makeConv(const std::string &order) {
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
std::string details(const velk::Usage &u) {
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

TEST(UsageTest, RendersConvWhateverTheOrderOfAdding) {
    std::string order = "him";
    do {
        SCOPED_TRACE(order);
        const velk::Usage u = makeConv(order);
        const std::string text = u.getUsage();
        EXPECT_EQ(text, convText);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 19);
        EXPECT_EQ(u.getSummary(), "conv [-h] -i FILE [-m MODE]");
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(UsageTest, RendersNameOnly) {
    const std::string text = velk::Usage("hi!").getUsage();
    EXPECT_EQ(text, "USAGE\n    hi!\n\nDESCRIPTION\n");
    EXPECT_EQ(text.size(), 27u);
    EXPECT_EQ(velk::Usage().getUsage(), "USAGE\n    \n\nDESCRIPTION\n");
    EXPECT_EQ(velk::Usage("hi!").getSummary(), "hi!");
    EXPECT_EQ(velk::Usage().getSummary(), "");
}

TEST(UsageTest, SummaryAndFirstLineForms) {
    struct Case {
        bool flag;
        const char *type, *def;
        bool must;
        const char *summary, *first;
    };
    const Case cases[] = {
        {true, "", "", false, "[-x]", "    -x \n"},
        {false, "T", "", true, "-x T", "    -x T \n"},
        {false, "T", "", false, "[-x T]", "    -x T (optional)\n"},
        {false, "T", "D", true, "-x T", "    -x T (defuault='D')\n"},
        {false, "T", "D", false, "[-x T]", "    -x T (optional, defuault='D')\n"},
        {false, "T", " ", true, "-x T", "    -x T (defuault=' ')\n"},  // a space is a default
        {false, "", "", true, "-x ", "    -x  \n"},                    // empty type
        {false, "", "", false, "[-x ]", "    -x  (optional)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first);
        velk::Usage u("p");
        if (c.flag)
            ASSERT_TRUE(u.addOption('x', "d"));
        else
            ASSERT_TRUE(u.addOption('x', "d", c.type, c.def, c.must));
        EXPECT_EQ(u.getUsage(), std::string("USAGE\n    p ") + c.summary + "\n\nDESCRIPTION\n" +
                                    c.first + "        d\n\n");
    }
}

TEST(UsageTest, ValueListsAndValueLines) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> accept;
        const char *want;
    };
    const Case cases[] = {
        {{}, "        ... (anything)\n"},
        {{{"a", "first"}}, "        'a'\n        a : first\n"},
        {{{"a", ""}, {"b", "second"}}, "        'a' or 'b'\n        b : second\n"},
        {{{"a", "first"}, {"b", ""}, {"c", "third"}},
         "        'a', 'b' or 'c'\n        a : first\n        c : third\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.want);
        velk::Usage u("p");
        ASSERT_TRUE(u.addOption('x', "<values>", "T", "", true));
        for (const auto &v : c.accept)
            ASSERT_TRUE(u.addOptionValueAccept('x', v.first, v.second));
        EXPECT_EQ(details(u), std::string("    -x T \n") + c.want + "\n");
    }
    velk::Usage u("p");
    ASSERT_TRUE(u.addOption('x', "", "T", "", true));
    EXPECT_EQ(details(u), "    -x T \n        \n\n");  // empty description: eight spaces
}

TEST(UsageTest, FillsEveryMarker) {
    struct Case {
        bool flag;
        const char *description, *type, *value, *want;
    };
    const Case cases[] = {
        {false, "<type>/<type> <values>|<values>", "T", "a", "T/T 'a'|'a'"},
        {true, "[<type>] <values>", "", "", "[] ... (anything)"},  // a flag too
        {false, "<type>", "<values>", "a", "'a'"},                 // through the type
        {false, "<values>", "T", "<type>", "'<type>'"},            // a value stays
        {false, "<typ<type>e>", "x", "", "<typxe>"},               // one pass each
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        velk::Usage u("p");
        if (c.flag)
            ASSERT_TRUE(u.addOption('x', c.description));
        else
            ASSERT_TRUE(u.addOption('x', c.description, c.type, "", true));
        if (*c.value != '\0') {
            ASSERT_TRUE(u.addOptionValueAccept('x', c.value, ""));
        }
        const std::string text = details(u);
        const size_t line = text.find('\n') + 1;
        EXPECT_EQ(text.substr(line, text.find('\n', line) - line),
                  std::string("        ") + c.want);
    }
}

TEST(UsageTest, MarkerFillThatNeverEndsThrows) {
    // Each fill of "<type>" forms a new "<type>" further on, longer every time.
    velk::Usage u("p");
    ASSERT_TRUE(u.addOption('t', "<ty<type>", "pe>pe><ty<ty", "", false));
    EXPECT_THROW(u.getUsage(), std::length_error);
}

TEST(UsageTest, WritesPercentSignsAndParagraphsLiterally) {
    velk::Usage u("a%sb%%");
    u.addUsageBegin("100% %d\nnext line");
    ASSERT_TRUE(u.addOption('x', "%s <type> %n", "%d", "%s", false));
    ASSERT_TRUE(u.addOptionValueAccept('x', "%n", "%x %%"));
    u.addUsageEnd("%%");
    EXPECT_EQ(u.getUsage(), "USAGE\n"
                            "    a%sb%% [-x %d]\n"
                            "\n"
                            "DESCRIPTION\n"
                            "    100% %d\nnext line\n"
                            "\n"
                            "    -x %d (optional, defuault='%s')\n"
                            "        %s %d %n\n"
                            "        %n : %x %%\n"
                            "\n"
                            "    %%\n"
                            "\n");
}

TEST(UsageTest, CutsFormattedPiecesAt8191BytesAndTextsAtNul) {
    const std::string head = "USAGE\n    p ", tail = "\n\nDESCRIPTION\n";
    // The heading: ten bytes, then the name's first 8181.
    const velk::Usage longName(std::string(9000, 'n'));
    EXPECT_EQ(longName.getUsage(), "USAGE\n    " + std::string(8181, 'n') + tail);
    EXPECT_EQ(longName.getSummary(), std::string(8181, 'n'));
    EXPECT_EQ(velk::Usage(std::string("a\0b", 3)).getSummary(), "a");

    // A long type: the summary loses its bracket, the first line its newline.
    velk::Usage longType("p");
    ASSERT_TRUE(longType.addOption('x', "d", std::string(9000, 'T'), "", false));
    EXPECT_EQ(longType.getUsage(), head + "[-x " + std::string(8187, 'T') + tail + "    -x " +
                                       std::string(8184, 'T') + "        d\n\n");
    EXPECT_EQ(longType.getSummary(), "p [-x " + std::string(8187, 'T'));

    // A NUL ends the default and the value where they are formatted, not in the list.
    velk::Usage nul("p");
    ASSERT_TRUE(nul.addOption('x', "<values>", "T", std::string("f\0g", 3), true));
    ASSERT_TRUE(nul.addOptionValueAccept('x', std::string("a\0b", 3), "d"));
    EXPECT_EQ(nul.getUsage(), head + "-x T" + tail + "    -x T (defuault='f')\n        '" +
                                  std::string("a\0b", 3) + "'\n        a : d\n\n");
}

TEST(UsageTest, OrdersByUnsignedCode) {
    velk::Usage u("p");
    for (const char c : std::string("b\xe9"
                                    "A\x80"
                                    "aZ"))
        ASSERT_TRUE(u.addOption(static_cast<unsigned char>(c), "d"));
    EXPECT_EQ(u.getUsage(), "USAGE\n    p [-A] [-Z] [-a] [-b] [-\x80] [-\xe9]\n\nDESCRIPTION\n"
                            "    -A \n        d\n\n    -Z \n        d\n\n"
                            "    -a \n        d\n\n    -b \n        d\n\n"
                            "    -\x80 \n        d\n\n    -\xe9 \n        d\n\n");
}

TEST(UsageTest, RefusesBadRegistrations) {
    velk::Usage u = makeConv("him");
    EXPECT_FALSE(u.addOption('h', "again"));
    EXPECT_FALSE(u.addOption('i', "again", "T", "", false));
    EXPECT_FALSE(u.addOption(0, "nul"));
    EXPECT_FALSE(u.addOption('-', "dash", "T", "", false));
    EXPECT_FALSE(u.addOptionValueAccept('q', "v", ""));      // no such option
    EXPECT_FALSE(u.addOptionValueAccept('h', "v", ""));      // takes no value
    EXPECT_FALSE(u.addOptionValueAccept('m', "full", "x"));  // already accepted
    EXPECT_EQ(u.getUsage(), convText);
    EXPECT_TRUE(u.addOption(0xff, "high"));
}

TEST(UsageTest, LongNamesChangeOnlyTheFirstLine) {
    velk::Usage u = makeConv("him");
    ASSERT_TRUE(u.addOptionLong('m', "mode"));
    ASSERT_TRUE(u.addOptionLong('h', "help"));
    std::string want = convText;
    want.replace(want.find("    -h \n"), 8, "    -h, --help \n");
    want.replace(want.find("    -m MODE"), 11, "    -m, --mode MODE");
    EXPECT_EQ(u.getUsage(), want);
    EXPECT_EQ(u.getSummary(), "conv [-h] -i FILE [-m MODE]");  // short only
}

TEST(UsageTest, RefusesBadLongNames) {
    velk::Usage u = makeConv("him");
    ASSERT_TRUE(u.addOptionLong('m', "mode"));
    const std::string before = u.getUsage();
    struct Case {
        unsigned char opt;
        std::string name;
    };
    const Case cases[] = {
        {'q', "quiet"},   // no option
        {'m', "other"},   // a long name already
        {'h', "mode"},    // another option's
        {'h', ""},        // empty
        {'h', "-help"},   // a leading '-'
        {'h', "he=lp"},   // '='
        {'h', "he lp"},   // a space
        {'h', "he\tlp"},  // outside printable ASCII
        {'h', "he\x7f"}, {'h', "he\x80"}, {'h', std::string("he\0lp", 5)},  // a NUL
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(u.addOptionLong(c.opt, c.name));
    }
    EXPECT_EQ(u.getUsage(), before);
    EXPECT_TRUE(u.addOptionLong('h', "h"));                 // as short as it gets
    EXPECT_TRUE(u.addOptionLong('i', "in-file_2.x~!'\""));  // any other printable byte
}

TEST(UsageTest, LongNamesTravelWithDefinitions) {
    velk::Usage base("b");
    ASSERT_TRUE(base.addOption('a', "a"));
    ASSERT_TRUE(base.addOptionLong('a', "alpha"));
    const std::string before = base.getUsage();

    // import: refused when a long name is taken here, whatever the character.
    velk::Usage clash("c");
    ASSERT_TRUE(clash.addOption('z', "z"));
    ASSERT_TRUE(clash.addOptionLong('z', "alpha"));
    EXPECT_FALSE(base.import(clash));
    EXPECT_EQ(base.getUsage(), before);
    velk::Usage extra("e");
    ASSERT_TRUE(extra.addOption('b', "b"));
    ASSERT_TRUE(extra.addOptionLong('b', "beta"));
    ASSERT_TRUE(base.import(extra));
    Args both({"b", "--alpha", "--beta", "--be"});
    ASSERT_TRUE(base.setArguments(both.argc(), both.argv(), nullptr));
    EXPECT_EQ(base.getOptionValuesCount('a'), 1u);
    EXPECT_EQ(base.getOptionValuesCount('b'), 2u);

    // update: the other's long names replace these, and must stay one per option.
    velk::Usage swapped("s");
    ASSERT_TRUE(swapped.addOption('a', "a"));
    ASSERT_TRUE(swapped.addOptionLong('a', "beta"));
    ASSERT_TRUE(swapped.addOption('b', "b"));
    ASSERT_TRUE(swapped.addOptionLong('b', "alpha"));
    ASSERT_TRUE(base.update(swapped));
    EXPECT_EQ(base.getOptionValuesCount('b'), 2u);  // the parse stays
    Args alpha({"b", "--alpha"});
    ASSERT_TRUE(base.setArguments(alpha.argc(), alpha.argv(), nullptr));
    EXPECT_TRUE(base.hasOptionSetup('b'));
    EXPECT_FALSE(base.hasOptionSetup('a'));
    const std::string after = base.getUsage();
    velk::Usage twice("t");
    ASSERT_TRUE(twice.addOption('a', "a"));
    ASSERT_TRUE(twice.addOptionLong('a', "alpha"));  // still b's here
    EXPECT_FALSE(base.update(twice));
    EXPECT_EQ(base.getUsage(), after);
    velk::Usage plain("p");
    ASSERT_TRUE(plain.addOption('a', "a"));
    ASSERT_TRUE(plain.addOption('b', "b"));
    ASSERT_TRUE(base.update(plain));  // no long names left: "--x" is a cluster again
    std::string error;
    EXPECT_FALSE(base.setArguments(alpha.argc(), alpha.argv(), &error));
    EXPECT_EQ(error, "b: invalid option -- '-'");
}

// conv plus a flag v, a repeatable o, and a required d with a default.
velk::Usage makeParser() {
    velk::Usage u = makeConv("him");
    EXPECT_TRUE(u.addOption('v', "verbose"));
    EXPECT_TRUE(u.addOption('o', "output", "FILE", "", false));
    EXPECT_TRUE(u.addOption('d', "depth", "N", "7", true));
    return u;
}

// makeParser with long names, plus a flag V "version" (--ver is ambiguous) and an option
// O "out" that takes a value (--out is exact, though a prefix of --output).
velk::Usage makeLongParser() {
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
std::string defaultOf(char opt) { return opt == 'd' ? "7" : opt == 'm' ? "fast" : ""; }

// One parse: the arguments, the outcome, every option's values, the operands.
struct ParseCase {
    std::vector<std::string> args;  // after argv[0]
    const char *error;              // nullptr: success
    std::map<char, std::vector<std::string>> given;
    std::vector<std::string> operands;
};

// Parses args (after argv[0], prog) with u and checks the outcome: error's message, or
// success when error is null.
void expectOutcome(velk::Usage &u, const std::string &prog, const std::vector<std::string> &args,
                   const char *error) {
    std::vector<std::string> all = {prog};
    all.insert(all.end(), args.begin(), args.end());
    Args argv(all);
    SCOPED_TRACE(argv.joined());
    std::string message = "untouched";
    EXPECT_EQ(u.setArguments(argv.argc(), argv.argv(), &message), error == nullptr);
    EXPECT_EQ(message, error ? error : "untouched");
}

// Parses c.args with u and checks the outcome and what was read for each of opts.
void expectParse(velk::Usage u, const ParseCase &c, const std::string &opts) {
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

TEST(UsageTest, ParsesArgumentVectors) {
    const ParseCase cases[] = {
        {{"-i", "in"}, nullptr, {{'i', {"in"}}}, {}},
        {{"-iin"}, nullptr, {{'i', {"in"}}}, {}},
        {{"-hvi", "in"}, nullptr, {{'h', {""}}, {'v', {""}}, {'i', {"in"}}}, {}},
        {{"-vix"}, nullptr, {{'v', {""}}, {'i', {"x"}}}, {}},
        {{"-vvv", "-i", "x"}, nullptr, {{'v', {"", "", ""}}, {'i', {"x"}}}, {}},
        {{"-i", "-x"}, nullptr, {{'i', {"-x"}}}, {}},  // a value may start with '-'
        {{"-i", "--"}, nullptr, {{'i', {"--"}}}, {}},
        {{"-i", ""}, nullptr, {{'i', {""}}}, {}},  // an empty value is still given
        {{"a", "-i", "x", "b", "-v"}, nullptr, {{'i', {"x"}}, {'v', {""}}}, {"a", "b"}},
        {{"-i", "x", "--", "-v", "-", "--"}, nullptr, {{'i', {"x"}}}, {"-v", "-", "--"}},
        {{"-", "-i", "x"}, nullptr, {{'i', {"x"}}}, {"-"}},
        {{"-m", "fast", "-mexact", "-ix"}, nullptr, {{'m', {"fast", "exact"}}, {'i', {"x"}}}, {}},
        {{"-o", "a", "-ix", "-ob", "-d", "3"},
         nullptr,
         {{'o', {"a", "b"}}, {'i', {"x"}}, {'d', {"3"}}},
         {}},
        {{"-q"}, "conv: invalid option -- 'q'", {}, {}},
        {{"-v", "a", "-q", "b", "-i", "x"}, "conv: invalid option -- 'q'", {{'v', {""}}}, {"a"}},
        {{"-vqi", "x"}, "conv: invalid option -- 'q'", {{'v', {""}}}, {}},
        {{"--i"}, "conv: invalid option -- '-'", {}, {}},
        {{"-\x80"}, "conv: invalid option -- '\\x80'", {}, {}},
        {{"-\t"}, "conv: invalid option -- '\\x09'", {}, {}},
        {{"-vi"}, "conv: option requires an argument -- 'i'", {{'v', {""}}}, {}},
        {{"a", "-i"}, "conv: option requires an argument -- 'i'", {}, {"a"}},
        {{"-i", "x", "-m", "slow"},
         "conv: invalid argument 'slow' for '-m'; valid arguments are 'fast', 'full' or 'exact'",
         {{'i', {"x"}}},
         {}},
        {{"-mfa\x01st", "-ix"},
         "conv: invalid argument 'fa\\x01st' for '-m'; valid arguments are 'fast', 'full' or "
         "'exact'",
         {},
         {}},
        {{}, "conv: missing required option -- 'i'", {}, {}},
        {{"-h"}, "conv: missing required option -- 'i'", {{'h', {""}}}, {}},
        {{"--", "-i", "x"}, "conv: missing required option -- 'i'", {}, {"-i", "x"}},
    };
    const velk::Usage u = makeParser();
    for (const ParseCase &c : cases)
        expectParse(u, c, "dhimov");
}

TEST(UsageTest, ParsesLongOptions) {
    // The long spelling names the long option; the short one keeps "for '-m'".
    const std::string modes = "'; valid arguments are 'fast', 'full' or 'exact'";
    const std::string slowLong = "conv: invalid argument 'slow' for '--mode" + modes;
    const std::string slowShort = "conv: invalid argument 'slow' for '-m" + modes;
    const ParseCase cases[] = {
        {{"--input", "x"}, nullptr, {{'i', {"x"}}}, {}},
        {{"--input=x"}, nullptr, {{'i', {"x"}}}, {}},
        {{"--inp", "x"}, nullptr, {{'i', {"x"}}}, {}},      // a unique prefix
        {{"--input="}, nullptr, {{'i', {""}}}, {}},         // the empty value
        {{"--input", "-v"}, nullptr, {{'i', {"-v"}}}, {}},  // the next argument as it is
        {{"--input", "--"}, nullptr, {{'i', {"--"}}}, {}},
        {{"--input=a=b"}, nullptr, {{'i', {"a=b"}}}, {}},
        {{"--verb", "a", "-ix", "--help", "-v"},
         nullptr,
         {{'v', {"", ""}}, {'i', {"x"}}, {'h', {""}}},
         {"a"}},
        {{"--mode=exact", "-mfull", "--mo", "fast", "-ix"},
         nullptr,
         {{'m', {"exact", "full", "fast"}}, {'i', {"x"}}},
         {}},
        {{"--out", "a", "--outp", "b", "-ix", "--output=c"},  // an exact name wins
         nullptr,
         {{'O', {"a"}}, {'o', {"b", "c"}}, {'i', {"x"}}},
         {}},
        {{"-ix", "--", "--help", "-"}, nullptr, {{'i', {"x"}}}, {"--help", "-"}},
        {{"--foo"}, "conv: unrecognized option '--foo'", {}, {}},
        {{"-v", "--foo=bar", "-ix"}, "conv: unrecognized option '--foo=bar'", {{'v', {""}}}, {}},
        {{"---help"}, "conv: unrecognized option '---help'", {}, {}},
        {{"--in\x80"}, "conv: unrecognized option '--in\\x80'", {}, {}},
        {{"--ou"}, "conv: option '--ou' is ambiguous; possibilities: '--out' '--output'", {}, {}},
        {{"--ver=1"},
         "conv: option '--ver=1' is ambiguous; possibilities: '--version' '--verbose'",
         {},
         {}},
        {{"--="},
         "conv: option '--=' is ambiguous; possibilities: '--out' '--version' '--depth' '--help' "
         "'--input' '--mode' '--output' '--verbose'",
         {},
         {}},
        {{"--help=1"}, "conv: option '--help' doesn't allow an argument", {}, {}},
        {{"--he="}, "conv: option '--help' doesn't allow an argument", {}, {}},
        {{"-ix", "--mode"}, "conv: option '--mode' requires an argument", {{'i', {"x"}}}, {}},
        {{"--i"}, "conv: option '--input' requires an argument", {}, {}},
        {{"-ix", "--mo=slow"}, slowLong.c_str(), {{'i', {"x"}}}, {}},
        {{"-ix", "-mslow"}, slowShort.c_str(), {{'i', {"x"}}}, {}},
        {{"--help"}, "conv: missing required option -- 'i'", {{'h', {""}}}, {}},
    };
    const velk::Usage u = makeLongParser();
    for (const ParseCase &c : cases)
        expectParse(u, c, "dhimovOV");
}

TEST(UsageTest, EachParseStartsAfresh) {
    velk::Usage u = makeParser();
    Args first({"prog", "-vv", "-i", "x", "-m", "full", "op"});
    ASSERT_TRUE(u.setArguments(first.argc(), first.argv(), nullptr));
    Args failing({"prog", "-o", "y", "-q"});
    std::string error;
    EXPECT_FALSE(u.setArguments(failing.argc(), failing.argv(), &error));
    EXPECT_FALSE(u.hasOptionSetup('v'));
    EXPECT_FALSE(u.hasOptionSetup('i'));
    EXPECT_EQ(u.getOptionValue('m', 0), "fast");
    EXPECT_EQ(u.getOptionValue('o', 0), "y");
    EXPECT_EQ(u.getProcArgsCount(), 0u);
    Args second({"prog", "-iz"});
    ASSERT_TRUE(u.setArguments(second.argc(), second.argv(), nullptr));
    EXPECT_FALSE(u.hasOptionSetup('o'));
    EXPECT_EQ(u.getOptionValue('i', 0), "z");
    EXPECT_EQ(u.getUsage(), makeParser().getUsage());  // parsing leaves the description alone
}

TEST(UsageTest, RefusesBadArgumentVectors) {
    velk::Usage u = makeParser();
    Args good({"prog", "-ix", "op"});
    ASSERT_TRUE(u.setArguments(good.argc(), good.argv(), nullptr));

    std::string error;
    EXPECT_FALSE(u.setArguments(0, good.argv(), &error));
    EXPECT_NE(error.find("conv: argument count 0 is below 1"), std::string::npos) << error;
    EXPECT_FALSE(u.setArguments(-3, nullptr, &error));
    EXPECT_NE(error.find("-3"), std::string::npos) << error;
    EXPECT_FALSE(u.setArguments(1, nullptr, &error));
    EXPECT_NE(error.find("argv is null"), std::string::npos) << error;
    char *holes[] = {good.argv()[0], nullptr, good.argv()[1], nullptr};
    EXPECT_FALSE(u.setArguments(3, holes, &error));
    EXPECT_NE(error.find("argv[1] is null"), std::string::npos) << error;
    EXPECT_FALSE(u.setArguments(3, holes, nullptr));  // no message wanted: no crash
    EXPECT_FALSE(u.hasOptionSetup('i'));              // still started afresh
    EXPECT_EQ(u.getProcArgsCount(), 0u);

    // Without a name, messages name argv[0].
    velk::Usage anon;
    ASSERT_TRUE(anon.addOption('a', "a"));
    Args unknown({"./tool", "-b"});
    EXPECT_FALSE(anon.setArguments(unknown.argc(), unknown.argv(), &error));
    EXPECT_EQ(error, "./tool: invalid option -- 'b'");
    EXPECT_FALSE(anon.setArguments(0, nullptr, &error));
    EXPECT_FALSE(error.empty());
}

TEST(UsageTest, QueriesRefuseUnknownOptionsAndOperands) {
    velk::Usage u = makeParser();
    Args args({"prog", "-ix", "a", "b"});
    ASSERT_TRUE(u.setArguments(args.argc(), args.argv(), nullptr));
    EXPECT_THROW(u.hasOptionSetup('q'), std::invalid_argument);
    EXPECT_THROW(u.getOptionValuesCount('-'), std::invalid_argument);
    EXPECT_THROW(u.getOptionValue(0x80, 0), std::invalid_argument);
    EXPECT_THROW(u.getProcArg(2), std::out_of_range);
    // The message names the member, the description and the option.
    try {
        u.getOptionValue('q', 0);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "velk::Usage::getOptionValue: 'conv' has no option '-q'");
    }
    try {
        u.getProcArg(2);
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range &e) {
        EXPECT_STREQ(e.what(), "velk::Usage::getProcArg: operand 2 is not below 2");
    }
    EXPECT_EQ(u.getProcArgs(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(u.getOptionValue('i', 0), "x");
}

// A head-like description: an optional value, a long-only option, an alias, a number.
velk::Usage makeHead() {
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

TEST(UsageTest, RendersTheNewFormsInTheUsageText) {
    const velk::Usage u = makeHead();
    EXPECT_EQ(u.getSummary(),
              "head [-c[WHEN]] [-n NUM] [-o[FILE]] [-q] [--help] --width COLS [FILE]...");
    EXPECT_EQ(details(u), "    -c, --color[=WHEN] (optional, defuault='auto')\n"
                          "        colour: 'auto' or 'never'\n"
                          "        auto : on a terminal\n"
                          "\n"
                          "    -n, --lines NUM (optional, defuault='10')\n"
                          "        print the first NUM lines\n"
                          "\n"
                          "    -o[FILE] (optional)\n"
                          "        output\n"
                          "\n"
                          "    -q, --quiet, --silent \n"
                          "        never print headers\n"
                          "\n"
                          "    --help \n"
                          "        display this help and exit\n"
                          "\n"
                          "    --width COLS \n"
                          "        line width\n"
                          "\n"
                          "    [FILE]...\n"
                          "        the files to read\n"
                          "\n");
}

TEST(UsageTest, ParsesTheNewForms) {
    struct Case {
        std::vector<std::string> args;
        const char *error;                                      // nullptr: success
        std::map<std::string, std::vector<std::string>> given;  // by long name or "o"
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {{"--width", "3"}, nullptr, {{"width", {"3"}}}, {}},
        {{"--wi=3", "-c", "x"}, nullptr, {{"width", {"3"}}, {"color", {"auto"}}}, {"x"}},
        {{"--width=3", "-cnever", "--color", "--col=auto"},
         nullptr,
         {{"width", {"3"}}, {"color", {"never", "auto", "auto"}}},
         {}},
        {{"--width=3", "--color="},
         "head: invalid argument '' for '--color'; valid arguments are 'auto' or 'never'",
         {{"width", {"3"}}},
         {}},
        {{"--width=3", "-o", "-ofile", "-q", "--silent", "--qu"},
         nullptr,
         {{"width", {"3"}}, {"o", {"", "file"}}, {"quiet", {"", "", ""}}},
         {}},
        {{"--width=3", "--silent=1"},
         "head: option '--silent' doesn't allow an argument",
         {{"width", {"3"}}},
         {}},
        {{"--width=3", "--si", "--sil=1"},
         "head: option '--silent' doesn't allow an argument",
         {{"width", {"3"}}, {"quiet", {""}}},
         {}},
        {{"--help"}, "head: missing required option '--width'", {{"help", {""}}}, {}},
        {{"--width"}, "head: option '--width' requires an argument", {}, {}},
        {{"--width=3", "-n", "4x"},
         "head: invalid argument '4x' for '-n': an integer from 0 to 1000 is expected",
         {{"width", {"3"}}},
         {}},
        {{"--width=0.25"},
         "head: invalid argument '0.25' for '--width': a number from 0.5 to 200 is expected",
         {},
         {}},
        {{"--width=2", "--lines", "-1"},
         "head: invalid argument '-1' for '--lines': an integer from 0 to 1000 is expected",
         {{"width", {"2"}}},
         {}},
        {{"--width=2", "a", "-", "--", "-q"}, nullptr, {{"width", {"2"}}}, {"a", "-", "-q"}},
    };
    for (const Case &c : cases) {
        velk::Usage u = makeHead();
        expectOutcome(u, "head", c.args, c.error);
        SCOPED_TRACE(::testing::PrintToString(c.args));
        for (const char *key : {"lines", "quiet", "color", "help", "width", "o"}) {
            SCOPED_TRACE(key);
            const auto it = c.given.find(key);
            const std::vector<std::string> want =
                it == c.given.end() ? std::vector<std::string>() : it->second;
            const bool isChar = std::string(key) == "o";
            ASSERT_EQ(isChar ? u.getOptionValuesCount('o') : u.getOptionValuesCount(key),
                      want.size());
            EXPECT_EQ(isChar ? u.hasOptionSetup('o') : u.hasOptionSetup(key), !want.empty());
            for (size_t k = 0; k < want.size(); ++k)
                EXPECT_EQ(isChar ? u.getOptionValue('o', k) : u.getOptionValue(key, k), want[k]);
        }
        if (c.error == nullptr) {
            EXPECT_EQ(u.getOperandsCount("FILE"), c.files.size());
            for (size_t k = 0; k < c.files.size(); ++k)
                EXPECT_EQ(u.getOperand("FILE", k), c.files[k]);
        }
    }
}

TEST(UsageTest, LongNameFormsReachTheSameOption) {
    velk::Usage u = makeHead();
    Args args({"head", "--width=7.5", "-n", "12", "-q"});
    ASSERT_TRUE(u.setArguments(args.argc(), args.argv(), nullptr));
    EXPECT_EQ(u.getOptionInteger('n', 0), 12);
    EXPECT_EQ(u.getOptionInteger("lines", 0), 12);
    EXPECT_EQ(u.getOptionInteger("lines", 1), 10);  // past the count: the default
    EXPECT_EQ(u.getOptionNumber("width", 0), 7.5);
    EXPECT_THROW(u.getOptionNumber("width", 1), std::out_of_range);  // no default
    EXPECT_THROW(u.getOptionInteger("width", 0), std::invalid_argument);
    EXPECT_THROW(u.getOptionNumber('n', 0), std::invalid_argument);
    EXPECT_TRUE(u.hasOptionSetup("silent"));  // an alias names the option too
    EXPECT_EQ(u.getOptionValuesCount("quiet"), 1u);
    EXPECT_THROW(u.hasOptionSetup("qui"), std::invalid_argument);  // whole names only
    EXPECT_THROW(u.getOptionValue("nope", 0), std::invalid_argument);
    try {
        u.getOptionValuesCount("nope");
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "velk::Usage::getOptionValuesCount: 'head' has no option '--nope'");
    }
    EXPECT_FALSE(u.addOptionValueAccept("nope", "v", ""));
    EXPECT_FALSE(u.setOptionValueOptional("help"));  // a flag
    EXPECT_FALSE(u.addOptionAlias("nope", "other"));
}

TEST(UsageTest, RefusesBadNewRegistrations) {
    velk::Usage u = makeHead();
    const std::string before = u.getUsage();
    EXPECT_FALSE(u.addOptionLongOnly("lines", "taken by -n"));
    EXPECT_FALSE(u.addOptionLongOnly("silent", "taken by an alias"));
    EXPECT_FALSE(u.addOptionLongOnly("help", "taken", "T", "", false));
    EXPECT_FALSE(u.addOptionLongOnly("", "empty"));
    EXPECT_FALSE(u.addOptionLongOnly("-x", "dash"));
    EXPECT_FALSE(u.addOptionLongOnly("a=b", "equals"));
    EXPECT_FALSE(u.addOptionAlias('q', "lines"));  // another option's
    EXPECT_FALSE(u.addOptionAlias('q', "quiet"));  // its own
    EXPECT_FALSE(u.addOptionAlias('z', "zed"));    // no option
    EXPECT_FALSE(u.addOptionAlias('q', "a b"));
    EXPECT_FALSE(u.addOptionLong('q', "again"));  // has a long name: aliases add more
    EXPECT_FALSE(u.setOptionValueOptional('q'));  // a flag
    EXPECT_FALSE(u.setOptionValueOptional('z'));
    EXPECT_FALSE(u.setOptionInteger('q', 0, 1));    // a flag
    EXPECT_FALSE(u.setOptionInteger('n', 11, 20));  // the default 10 is outside
    EXPECT_FALSE(u.setOptionInteger('n', 5, 4));    // min above max
    EXPECT_FALSE(u.setOptionInteger("nope", 0, 1));
    EXPECT_FALSE(u.setOptionNumber('c', 0, 1));  // the default "auto" is no number
    EXPECT_FALSE(u.setOptionNumber('o', 1, 0));
    EXPECT_FALSE(u.setOptionNumber('o', std::nan(""), 1));
    EXPECT_FALSE(u.addOperand("MORE", "after a repeated one", false, false));
    EXPECT_FALSE(u.addOperand("FILE", "again", false, false));
    EXPECT_EQ(u.getUsage(), before);
    EXPECT_TRUE(u.addOptionAlias('o', "out"));  // the first long name may come as an alias
    EXPECT_TRUE(u.setOptionInteger('n', 10, 10));

    velk::Usage ops("p");
    EXPECT_FALSE(ops.addOperand("", "empty", true, false));
    EXPECT_TRUE(ops.addOperand("A", "", false, false));
    EXPECT_FALSE(ops.addOperand("B", "required after optional", true, false));
    EXPECT_TRUE(ops.addOperand("B", "", false, true));
}

TEST(UsageTest, AmbiguityFollowsGlibcsRule) {
    struct Case {
        std::vector<std::pair<char, std::string>> names;  // in registration order
        const char *typed, *error;                        // nullptr: chooses the option
        char chosen;
    };
    const Case cases[] = {
        // An alias of the first match never counts.
        {{{'a', "color"}, {'a', "colour"}}, "--col", nullptr, 'a'},
        {{{'a', "color"}, {'b', "column"}, {'a', "colour"}},
         "--col",
         "p: option '--col' is ambiguous; possibilities: '--color' '--column'",
         0},
        // Each match is compared with the first only: both of b's names count.
        {{{'b', "column"}, {'a', "color"}, {'a', "colour"}},
         "--col=x",
         "p: option '--col=x' is ambiguous; possibilities: '--column' '--color' '--colour'",
         0},
        {{{'b', "verbose"}, {'a', "version"}},
         "--ver",
         "p: option '--ver' is ambiguous; possibilities: '--verbose' '--version'",
         0},
        {{{'b', "verbose"}, {'a', "ver"}}, "--ver", nullptr, 'a'},  // typed whole
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        velk::Usage u("p");
        ASSERT_TRUE(u.addOption('a', "a"));
        ASSERT_TRUE(u.addOption('b', "b"));
        for (const auto &n : c.names)
            ASSERT_TRUE(u.addOptionAlias(static_cast<unsigned char>(n.first), n.second));
        expectOutcome(u, "p", {c.typed}, c.error);
        if (c.chosen != 0) {
            EXPECT_TRUE(u.hasOptionSetup(static_cast<unsigned char>(c.chosen)));
        }
    }
}

TEST(UsageTest, StopsAtTheFirstOperandWhenAsked) {
    const ParseCase cases[] = {
        {{"-v", "-ix", "a", "-v"}, nullptr, {{'v', {""}}, {'i', {"x"}}}, {"a", "-v"}},
        {{"-ix", "a", "-v", "--", "b"}, nullptr, {{'i', {"x"}}}, {"a", "-v", "--", "b"}},
        {{"-ix", "--", "-v"}, nullptr, {{'i', {"x"}}}, {"-v"}},
        {{"-ix", "-", "-v"}, nullptr, {{'i', {"x"}}}, {"-", "-v"}},  // "-" is an operand
        {{"a", "-ix"}, "conv: missing required option -- 'i'", {}, {"a", "-ix"}},
    };
    velk::Usage u = makeParser();
    u.setStopAtFirstOperand(true);
    for (const ParseCase &c : cases)
        expectParse(u, c, "dhimov");
    u.setStopAtFirstOperand(false);
    expectParse(u, {{"a", "-ix"}, nullptr, {{'i', {"x"}}}, {"a"}}, "dhimov");
}

TEST(UsageTest, GivesOperandsTheirNames) {
    struct OperandDef {
        const char *name;
        bool required, repeated;
    };
    struct Case {
        std::vector<OperandDef> operands;
        std::vector<std::string> args;
        const char *error;                          // nullptr: success
        std::vector<std::vector<std::string>> got;  // per operand
        const char *summary;
    };
    const Case cases[] = {
        {{{"SRC", true, false}, {"DST", true, false}},
         {"a", "b"},
         nullptr,
         {{"a"}, {"b"}},
         "p [-v] SRC DST"},
        {{{"SRC", true, false}, {"DST", true, false}},
         {"a"},
         "p: missing operand",
         {{"a"}, {}},
         "p [-v] SRC DST"},
        {{{"SRC", true, false}},
         {"a", "-v", "b", "c"},
         "p: extra operand 'b'",
         {{"a"}},
         "p [-v] SRC"},
        {{{"X", false, false}}, {"\x01"}, nullptr, {{"\x01"}}, "p [-v] [X]"},
        {{{"X", false, false}}, {"a", "\x01"}, "p: extra operand '\\x01'", {{"a"}}, "p [-v] [X]"},
        {{{"DIR", true, false}, {"FILE", false, true}},
         {"d", "1", "2", "3"},
         nullptr,
         {{"d"}, {"1", "2", "3"}},
         "p [-v] DIR [FILE]..."},
        {{{"FILE", true, true}}, {}, "p: missing operand", {{}}, "p [-v] FILE..."},
        {{{"FILE", true, true}}, {"-v", "--", "-v"}, nullptr, {{"-v"}}, "p [-v] FILE..."},
    };
    for (const Case &c : cases) {
        velk::Usage u("p");
        ASSERT_TRUE(u.addOption('v', "verbose"));
        for (const OperandDef &s : c.operands)
            ASSERT_TRUE(u.addOperand(s.name, "d", s.required, s.repeated));
        EXPECT_EQ(u.getSummary(), c.summary);
        expectOutcome(u, "p", c.args, c.error);
        SCOPED_TRACE(::testing::PrintToString(c.args));
        for (size_t k = 0; k < c.operands.size(); ++k) {
            ASSERT_EQ(u.getOperandsCount(c.operands[k].name), c.got[k].size());
            for (size_t i = 0; i < c.got[k].size(); ++i)
                EXPECT_EQ(u.getOperand(c.operands[k].name, i), c.got[k][i]);
            EXPECT_THROW(u.getOperand(c.operands[k].name, c.got[k].size()), std::out_of_range);
        }
        EXPECT_THROW(u.getOperandsCount("NONE"), std::invalid_argument);
    }
    // The operand checks come after the option checks, and an option error first of all.
    velk::Usage u = makeConv("him");
    ASSERT_TRUE(u.addOperand("FILE", "", true, false));
    Args missing({"conv"});
    std::string error;
    EXPECT_FALSE(u.setArguments(missing.argc(), missing.argv(), &error));
    EXPECT_EQ(error, "conv: missing required option -- 'i'");
    Args unknown({"conv", "-ix", "a", "b", "-q"});
    EXPECT_FALSE(u.setArguments(unknown.argc(), unknown.argv(), &error));
    EXPECT_EQ(error, "conv: invalid option -- 'q'");
}

TEST(UsageTest, HelpTextInGnuForm) {
    velk::Usage u = makeHead();
    u.addUsageBegin("Print the first lines of each FILE.");
    u.addUsageEnd("Exit status is 0 on success.");
    EXPECT_EQ(u.getHelp(), "Usage: head [OPTION]... [FILE]...\n"
                           "Print the first lines of each FILE.\n"
                           "\n"
                           "  -n, --lines=NUM        print the first NUM lines (default: 10)\n"
                           "  -q, --quiet, --silent  never print headers\n"
                           "  -c, --color[=WHEN]     colour: 'auto' or 'never' (default: auto)\n"
                           "                           auto: on a terminal\n"
                           "      --help             display this help and exit\n"
                           "      --width=COLS       line width (required)\n"
                           "  -o[FILE]               output\n"
                           "\n"
                           "  [FILE]...              the files to read\n"
                           "\n"
                           "Exit status is 0 on success.\n");
    // Narrow: the column moves left, a head too long for it stands alone.
    EXPECT_EQ(u.getHelp(40), "Usage: head [OPTION]... [FILE]...\n"
                             "Print the first lines of each FILE.\n"
                             "\n"
                             "  -n, --lines=NUM   print the first NUM\n"
                             "                    lines (default: 10)\n"
                             "  -q, --quiet, --silent\n"
                             "                    never print headers\n"
                             "  -c, --color[=WHEN]\n"
                             "                    colour: 'auto' or\n"
                             "                    'never' (default:\n"
                             "                    auto)\n"
                             "                      auto: on a\n"
                             "                      terminal\n"
                             "      --help        display this help\n"
                             "                    and exit\n"
                             "      --width=COLS  line width\n"
                             "                    (required)\n"
                             "  -o[FILE]          output\n"
                             "\n"
                             "  [FILE]...         the files to read\n"
                             "\n"
                             "Exit status is 0 on success.\n");
    EXPECT_EQ(velk::Usage("p").getHelp(), "Usage: p\n");
}

TEST(UsageTest, HelpTextWrapsWithoutTrailingBlanks) {
    velk::Usage u("prog");
    u.addUsageBegin("A  paragraph with  doubled blanks, a trailing one \nand a second line.");
    u.addUsageBegin(std::string(50, 'w') + " unbreakable");
    ASSERT_TRUE(u.addOption('x', "", "T ", "", true));  // a head ending in a blank
    ASSERT_TRUE(u.addOption('y', "a description long enough to need several lines at most "
                                 "widths, with a\n\nblank line in it"));
    ASSERT_TRUE(u.addOperand("SOME-VERY-LONG-OPERAND-NAME", "described", true, false));
    for (size_t width = 0; width <= 90; ++width) {
        SCOPED_TRACE(width);
        const std::string help = u.getHelp(width);
        EXPECT_EQ(help.back(), '\n');
        size_t start = 0;
        for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = help.substr(start, end - start);
            EXPECT_TRUE(line.empty() || line.back() != ' ') << "[" << line << "]";
            // Longer than the width only as one word after its indent, or as a head.
            const size_t first = line.find_first_not_of(' ');
            if (line.size() > width && first != std::string::npos && line[first] != '-' &&
                line.find("SOME") == std::string::npos && line.compare(0, 7, "Usage: ") != 0) {
                EXPECT_EQ(line.find(' ', first), std::string::npos) << "[" << line << "]";
            }
        }
    }
}

#if defined(__GLIBC__)
// What the C library makes of an argument vector, in GNU order: getopt's reading when
// longopts is null, getopt_long's otherwise. The options and values in order, the first
// error as the library itself prints it, and the operands when there was no error.
struct LibcScan {
    struct Returned {
        int val;
        bool has_arg;     // optarg was set
        std::string arg;  // "" when it was not
    };
    std::vector<Returned> sequence;
    std::string error;
    std::vector<std::string> operands;
};

LibcScan libcScan(const std::vector<std::string> &all, const char *optstring,
                  const option *longopts) {
    Args args(all);  // permuted by the library
    LibcScan scan;
    std::fflush(stderr);
    std::FILE *sink = std::tmpfile();
    const int saved = dup(2);
    dup2(fileno(sink), 2);
    optind = 0;  // glibc: a full reset, including its permutation state
    opterr = 1;
    int c;
    while ((c = longopts == nullptr
                    ? getopt(args.argc(), args.argv(), optstring)
                    : getopt_long(args.argc(), args.argv(), optstring, longopts, nullptr)) != -1 &&
           c != '?') {
        scan.sequence.push_back({c, optarg != nullptr, optarg != nullptr ? optarg : ""});
    }
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::rewind(sink);
    for (int ch; (ch = std::fgetc(sink)) != EOF;)
        scan.error += static_cast<char>(ch);
    std::fclose(sink);
    if (!scan.error.empty() && scan.error.back() == '\n')
        scan.error.pop_back();
    if (c == -1)
        scan.operands.assign(args.argv() + optind, args.argv() + args.argc());
    return scan;
}

// Parses random argument vectors (pieces, clusters of clusterChars, and "--" words of
// longChars when it is not empty) with u and with the C library, and checks that both
// read the same options and values in the same order, the same operands and the same
// first error, message included. Returns how many vectors were refused.
int compareWithLibc(velk::Usage &u, const char *optstring, const option *longopts,
                    const std::vector<std::string> &pieces, const std::string &clusterChars,
                    const std::string &longChars) {
    unsetenv("POSIXLY_CORRECT");
    std::mt19937 rng(20240611);
    int errors = 0;
    for (int run = 0; run < 4000 && !::testing::Test::HasFailure(); ++run) {
        std::vector<std::string> all = {"t"};
        for (unsigned n = rng() % 8; n > 0; --n) {
            const unsigned shape = static_cast<unsigned>(rng() % (longChars.empty() ? 3 : 4));
            const std::string &chars = shape == 3 ? longChars : clusterChars;
            std::string word = shape == 3 ? "--" : "-";
            for (unsigned len = (shape == 3 ? 0 : 1) + rng() % 4; len > 0; --len)
                word += chars[rng() % chars.size()];
            all.push_back(shape == 1 || shape == 2 ? pieces[rng() % pieces.size()] : word);
        }
        Args ours(all);
        SCOPED_TRACE(ours.joined());
        const LibcScan want = libcScan(all, optstring, longopts);
        std::string error;
        const bool ok = u.setArguments(ours.argc(), ours.argv(), &error);
        EXPECT_EQ(ok, want.error.empty());
        EXPECT_EQ(ok ? std::string() : error, want.error);
        errors += !ok;
        for (const char *p = optstring; *p != '\0'; ++p) {
            if (*p == ':')
                continue;
            std::vector<std::string> values;
            for (const auto &s : want.sequence)
                if (s.val == *p)
                    values.push_back(s.arg);
            const unsigned char key = static_cast<unsigned char>(*p);
            EXPECT_EQ(u.getOptionValuesCount(key), values.size()) << *p;
            for (size_t k = 0; k < values.size() && k < u.getOptionValuesCount(key); ++k)
                EXPECT_EQ(u.getOptionValue(key, k), values[k]) << *p;
        }
        if (ok) {
            EXPECT_EQ(u.getProcArgs(), want.operands);
        }
    }
    return errors;
}

// The scanning rules against the C library's getopt.
TEST(UsageTest, ScansLikeGetopt) {
    velk::Usage u("t");
    ASSERT_TRUE(u.addOption('a', "flag"));
    ASSERT_TRUE(u.addOption('b', "flag"));
    ASSERT_TRUE(u.addOption('c', "flag"));
    ASSERT_TRUE(u.addOption('o', "value", "V", "", false));
    ASSERT_TRUE(u.addOption('m', "value", "V", "", false));
    const std::vector<std::string> pieces = {"-",   "--",  "-a",  "-bc", "-o",    "-ofile", "-m",
                                             "-mx", "-ao", "-bm", "-q",  "-aqb",  "--o",    "word",
                                             "x",   "-o-", "",    "-c-", "-abco", "---"};
    const int errors = compareWithLibc(u, "abco:m:", nullptr, pieces, "abcomq-x", "");
    // Both outcomes were exercised.
    EXPECT_GT(errors, 100);
    EXPECT_LT(errors, 3900);
}

// Short and long options mixed, against the C library's getopt_long: prefixes, exact
// names that are prefixes of others, ambiguities, '=', "--" and "-".
TEST(UsageTest, ScansLikeGetoptLong) {
    // Registered in the order of this table, the order in which both list an ambiguity's
    // possibilities.
    const option longopts[] = {
        {"alpha", no_argument, nullptr, 'a'},        {"alps", no_argument, nullptr, 'b'},
        {"debug", no_argument, nullptr, 'd'},        {"out", required_argument, nullptr, 'o'},
        {"output", required_argument, nullptr, 'm'}, {nullptr, 0, nullptr, 0}};
    velk::Usage u("t");
    for (const char flag : std::string("abcd"))
        ASSERT_TRUE(u.addOption(static_cast<unsigned char>(flag), "flag"));
    ASSERT_TRUE(u.addOption('o', "value", "V", "", false));
    ASSERT_TRUE(u.addOption('m', "value", "V", "", false));
    for (const option *o = longopts; o->name != nullptr; ++o)
        ASSERT_TRUE(u.addOptionLong(static_cast<unsigned char>(o->val), o->name));
    const std::vector<std::string> pieces = {
        "--alpha", "--al",  "--alp",  "--alps",  "--alpha=", "--alps=x", "--a",      "--d",
        "--debug", "--out", "--out=", "--out=v", "--ou",     "--outp",   "--output", "--output=-x",
        "--=",     "--=v",  "---",    "--c",     "--alphas", "--",       "-",        "-abc",
        "-ofile",  "-o",    "-m",     "-dq",     "word",     "",         "-a-"};
    const int errors =
        compareWithLibc(u, "abcdo:m:", longopts, pieces, "abcdomq-", "alpsdebugot=-");
    EXPECT_GT(errors, 100);
    EXPECT_LT(errors, 3900);
}
// A random description and the same table for getopt_long: flags, values and optional
// values, with characters, long names, aliases or long names only, names registered in
// a random order (the table's order), and now and then a leading '+'.
struct RandomTable {
    velk::Usage usage{"t"};
    std::string optstring;
    std::vector<std::string> names;  // the table's names, kept alive for longopts
    std::vector<option> longopts;
    struct Opt {
        int val;            // the character, or 256 and up without one
        std::string query;  // the long name to ask Usage about, when val is not a character
        int has_arg;
        std::string value_default;
    };
    std::vector<Opt> opts;

    explicit RandomTable(std::mt19937 &rng) {
        const bool stop = rng() % 3 == 0;
        usage.setStopAtFirstOperand(stop);
        optstring = stop ? "+" : "";
        std::vector<std::pair<std::string, size_t>> pending;  // long names to register
        const std::string chars = "abcxyz";
        for (size_t k = 0, n = 1 + rng() % 6; k < n; ++k) {
            const bool short_too = rng() % 3 != 0;
            const int has_arg = static_cast<int>(rng() % 3);
            Opt o{short_too ? chars[k] : 256 + static_cast<int>(k), "", has_arg,
                  rng() % 2 ? "D" : ""};
            const std::string first = word(rng);
            if (short_too) {
                optstring += static_cast<char>(o.val);
                optstring += has_arg == 0 ? "" : has_arg == 1 ? ":" : "::";
                EXPECT_TRUE(has_arg == 0 ? usage.addOption(static_cast<unsigned char>(o.val), "f")
                                         : usage.addOption(static_cast<unsigned char>(o.val), "v",
                                                           "V", o.value_default, false));
                if (rng() % 2)
                    pending.emplace_back(first, opts.size());
            } else {
                // A long-only option's first name is registered with it.
                if (std::find(names.begin(), names.end(), first) != names.end())
                    continue;
                EXPECT_TRUE(has_arg == 0
                                ? usage.addOptionLongOnly(first, "f")
                                : usage.addOptionLongOnly(first, "v", "V", o.value_default, false));
                names.push_back(first);
                longopts.push_back({nullptr, has_arg, nullptr, o.val});
                o.query = first;
            }
            if (has_arg == 2) {
                EXPECT_TRUE(o.query.empty()
                                ? usage.setOptionValueOptional(static_cast<unsigned char>(o.val))
                                : usage.setOptionValueOptional(o.query));
            }
            for (size_t a = rng() % 3; a > 0; --a)
                pending.emplace_back(word(rng), opts.size());
            opts.push_back(o);
        }
        std::shuffle(pending.begin(), pending.end(), rng);
        for (const auto &p : pending) {
            const Opt &o = opts[p.second];
            if (std::find(names.begin(), names.end(), p.first) != names.end())
                continue;
            const bool has_name =
                !o.query.empty() || std::any_of(longopts.begin(), longopts.end(),
                                                [&](const option &l) { return l.val == o.val; });
            bool ok = false;
            if (o.val >= 256)
                ok = usage.addOptionAlias(o.query, p.first);
            else if (has_name || rng() % 2)
                ok = usage.addOptionAlias(static_cast<unsigned char>(o.val), p.first);
            else
                ok = usage.addOptionLong(static_cast<unsigned char>(o.val), p.first);
            EXPECT_TRUE(ok) << p.first;
            names.push_back(p.first);
            longopts.push_back({nullptr, o.has_arg, nullptr, o.val});
        }
        for (size_t k = 0; k < longopts.size(); ++k)
            longopts[k].name = names[k].c_str();
        longopts.push_back({nullptr, 0, nullptr, 0});
    }

    // Dense names over three letters, so that prefixes and ambiguities are common.
    static std::string word(std::mt19937 &rng) {
        std::string w;
        for (size_t len = 1 + rng() % 4; len > 0; --len)
            w += "abc"[rng() % 3];
        return w;
    }
};

// Random descriptions and random argument vectors, against the C library's getopt_long:
// the same values for every option (a bare optional value giving the default), the same
// operands, the same first error byte for byte.
TEST(UsageTest, ScansLikeGetoptLongOnRandomTables) {
    unsetenv("POSIXLY_CORRECT");
    std::mt19937 rng(20261231);
    int errors = 0, runs = 0, ambiguous = 0, bare = 0;
    for (int table = 0; table < 400 && !::testing::Test::HasFailure(); ++table) {
        RandomTable t(rng);
        for (int run = 0; run < 40 && !::testing::Test::HasFailure(); ++run, ++runs) {
            std::vector<std::string> all = {"t"};
            for (size_t n = rng() % 7; n > 0; --n) {
                const unsigned shape = static_cast<unsigned>(rng() % 6);
                std::string a;
                if (shape < 2) {  // a long option: a name, a prefix of one, or none
                    a = "--" + (t.names.empty() || rng() % 4 == 0
                                    ? RandomTable::word(rng)
                                    : t.names[rng() % t.names.size()].substr(0, 1 + rng() % 4));
                    if (rng() % 3 == 0)
                        a += "=" + RandomTable::word(rng);
                } else if (shape < 4) {  // a cluster
                    a = "-";
                    for (size_t len = 1 + rng() % 3; len > 0; --len)
                        a += "abcxyzq"[rng() % 7];
                } else {
                    const char *const words[] = {"w", "-", "--", "", "-x", "@f"};
                    a = words[rng() % 6];
                }
                all.push_back(a);
            }
            Args ours(all);
            SCOPED_TRACE(t.optstring + " " + ours.joined());
            // Without long names Usage reads "--x" as getopt does.
            const LibcScan want =
                libcScan(all, t.optstring.c_str(), t.names.empty() ? nullptr : t.longopts.data());
            std::string error;
            const bool ok = t.usage.setArguments(ours.argc(), ours.argv(), &error);
            EXPECT_EQ(ok, want.error.empty());
            EXPECT_EQ(ok ? std::string() : error, want.error);
            errors += !ok;
            ambiguous += want.error.find("ambiguous") != std::string::npos;
            for (const RandomTable::Opt &o : t.opts) {
                std::vector<std::string> values;
                for (const auto &r : want.sequence)
                    if (r.val == o.val)
                        values.push_back(r.has_arg || o.has_arg == 0 ? r.arg : o.value_default);
                bare += std::any_of(want.sequence.begin(), want.sequence.end(), [&](const auto &r) {
                    return r.val == o.val && o.has_arg == 2 && !r.has_arg;
                });
                const size_t count =
                    o.query.empty()
                        ? t.usage.getOptionValuesCount(static_cast<unsigned char>(o.val))
                        : t.usage.getOptionValuesCount(o.query);
                ASSERT_EQ(count, values.size()) << o.val;
                for (size_t k = 0; k < values.size(); ++k)
                    EXPECT_EQ(o.query.empty()
                                  ? t.usage.getOptionValue(static_cast<unsigned char>(o.val), k)
                                  : t.usage.getOptionValue(o.query, k),
                              values[k])
                        << o.val;
            }
            if (ok) {
                EXPECT_EQ(t.usage.getProcArgs(), want.operands);
            }
        }
    }
    EXPECT_GT(errors, runs / 20);
    EXPECT_LT(errors, runs - runs / 20);
    EXPECT_GT(ambiguous, 100);  // possibilities listed, aliases among them
    EXPECT_GT(bare, 100);       // optional values left out
}
#else
// Elsewhere getopt, where there is one, reads and words some cases differently.
TEST(UsageTest, ScansLikeGetopt) { GTEST_SKIP() << "the oracle is the GNU C library's getopt"; }
TEST(UsageTest, ScansLikeGetoptLong) {
    GTEST_SKIP() << "the oracle is the GNU C library's getopt_long";
}
TEST(UsageTest, ScansLikeGetoptLongOnRandomTables) {
    GTEST_SKIP() << "the oracle is the GNU C library's getopt_long";
}
#endif

TEST(UsageTest, ImportAddsDefinitionsAndParagraphs) {
    velk::Usage base = makeConv("h");
    velk::Usage extra("other");
    addConvOptions(extra, "im");
    extra.addUsageBegin("More.");
    extra.addUsageEnd("Also.");
    Args parsed({"other", "-ix", "op"});
    ASSERT_TRUE(extra.setArguments(parsed.argc(), parsed.argv(), nullptr));

    ASSERT_TRUE(base.import(extra));
    std::string want = convText;
    want.replace(want.find("\n\n    -h"), 0, "\n\n    More.");
    want += "    Also.\n\n";
    EXPECT_EQ(base.getUsage(), want);
    // Definitions only: nothing parsed comes along.
    EXPECT_FALSE(base.hasOptionSetup('i'));
    EXPECT_EQ(base.getProcArgsCount(), 0u);
    EXPECT_EQ(extra.getOptionValue('i', 0), "x");  // the source keeps its own
    // The imported definitions parse.
    Args args({"conv", "-m", "full"});
    std::string error;
    EXPECT_FALSE(base.setArguments(args.argc(), args.argv(), &error));
    EXPECT_EQ(error, "conv: missing required option -- 'i'");
    EXPECT_EQ(base.getOptionValue('m', 0), "full");

    // Refused: a character taken here; nothing changes, parse results included.
    velk::Usage clash("clash");
    ASSERT_TRUE(clash.addOption('z', "new"));
    ASSERT_TRUE(clash.addOption('h', "taken"));
    clash.addUsageBegin("never");
    EXPECT_FALSE(base.import(clash));
    EXPECT_EQ(base.getUsage(), want);
    EXPECT_EQ(base.getOptionValue('m', 0), "full");
    EXPECT_THROW(base.hasOptionSetup('z'), std::invalid_argument);

    // Itself: refused when it has options; paragraphs double when it has none.
    EXPECT_FALSE(base.import(base));
    EXPECT_EQ(base.getUsage(), want);
    velk::Usage words("w");
    words.addUsageBegin("b");
    words.addUsageEnd("e");
    ASSERT_TRUE(words.import(words));
    EXPECT_EQ(words.getUsage(),
              "USAGE\n    w\n\nDESCRIPTION\n    b\n\n    b\n\n    e\n\n    e\n\n");
}

TEST(UsageTest, UpdateReplacesDefinitions) {
    velk::Usage u = makeConv("him");
    Args args({"conv", "-ix", "-m", "full"});
    ASSERT_TRUE(u.setArguments(args.argc(), args.argv(), nullptr));

    velk::Usage patch("patch");
    ASSERT_TRUE(patch.addOption('m', "mode <values>", "M", "", true));
    ASSERT_TRUE(patch.addOptionValueAccept('m', "a", ""));
    ASSERT_TRUE(patch.addOptionValueAccept('m', "b", ""));
    patch.addUsageBegin("not copied");
    ASSERT_TRUE(u.update(patch));
    const std::string want = "USAGE\n"
                             "    conv [-h] -i FILE -m M\n"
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
                             "    -m M \n"
                             "        mode 'a' or 'b'\n"
                             "\n"
                             "    Exit status is 0 on success.\n"
                             "\n";
    EXPECT_EQ(u.getUsage(), want);
    // What the last parse recorded stays until the next parse, which uses the new rules.
    EXPECT_EQ(u.getOptionValue('m', 0), "full");
    Args next({"conv", "-ix", "-m", "full"});
    std::string error;
    EXPECT_FALSE(u.setArguments(next.argc(), next.argv(), &error));
    EXPECT_EQ(error, "conv: invalid argument 'full' for '-m'; valid arguments are 'a' or 'b'");

    // Refused: a character that is not here; nothing changes.
    velk::Usage stranger("s");
    ASSERT_TRUE(stranger.addOption('h', "other help"));
    ASSERT_TRUE(stranger.addOption('q', "unknown"));
    EXPECT_FALSE(u.update(stranger));
    EXPECT_EQ(u.getUsage(), want);
    EXPECT_TRUE(u.update(u));
    EXPECT_EQ(u.getUsage(), want);
}

// import and update build their result aside and move it in: all or nothing needs a move
// that cannot throw.
static_assert(std::is_nothrow_move_assignable<velk::Usage>::value, "noexcept move");
static_assert(std::is_nothrow_move_constructible<velk::Usage>::value, "noexcept move");

TEST(UsageTest, ImportAndUpdateCarryTheNewDefinitions) {
    velk::Usage base("b");
    ASSERT_TRUE(base.addOption('a', "a"));
    ASSERT_TRUE(base.addOptionLong('a', "alpha"));
    ASSERT_TRUE(base.addOperand("IN", "input", true, false));
    velk::Usage extra("e");
    ASSERT_TRUE(extra.addOptionLongOnly("width", "w", "N", "", false));
    ASSERT_TRUE(extra.setOptionInteger("width", 1, 9));
    ASSERT_TRUE(extra.addOption('c', "c", "WHEN", "auto", false));
    ASSERT_TRUE(extra.setOptionValueOptional('c'));
    ASSERT_TRUE(extra.addOptionAlias('c', "colour"));
    ASSERT_TRUE(extra.addOperand("OUT", "output", false, true));
    ASSERT_TRUE(base.import(extra));
    EXPECT_EQ(base.getSummary(), "b [-a] [-c[WHEN]] [--width N] IN [OUT]...");
    Args args({"b", "--wid=3", "--al", "-c", "x", "y", "z"});
    ASSERT_TRUE(base.setArguments(args.argc(), args.argv(), nullptr));
    EXPECT_EQ(base.getOptionInteger("width", 0), 3);
    EXPECT_EQ(base.getOptionValue("colour", 0), "auto");
    EXPECT_EQ(base.getOperand("IN", 0), "x");
    EXPECT_EQ(base.getOperandsCount("OUT"), 2u);
    // Imported options follow this description's in the other's order: "--w" is not
    // ambiguous with "--colour", and the names keep their order in messages.
    velk::Usage more("m");
    ASSERT_TRUE(more.addOptionLongOnly("wide", "x"));
    ASSERT_TRUE(base.import(more));
    Args ambiguous({"b", "--wid"});
    std::string error;
    EXPECT_FALSE(base.setArguments(ambiguous.argc(), ambiguous.argv(), &error));
    EXPECT_EQ(error, "b: option '--wid' is ambiguous; possibilities: '--width' '--wide'");

    // Refused, nothing changed: a long name taken (an alias here), an operand name
    // taken, operands that would break the rules (after a repeated one).
    const std::string before = base.getUsage();
    velk::Usage clash("c");
    ASSERT_TRUE(clash.addOptionLongOnly("colour", "taken"));
    EXPECT_FALSE(base.import(clash));
    velk::Usage operand("o");
    ASSERT_TRUE(operand.addOperand("IN", "taken", false, false));
    EXPECT_FALSE(base.import(operand));
    velk::Usage late("l");
    ASSERT_TRUE(late.addOperand("LAST", "after OUT...", false, false));
    EXPECT_FALSE(base.import(late));
    EXPECT_EQ(base.getUsage(), before);

    // update: by character, by the long-only option's name, by operand name; the parse
    // stays.
    Args parsed({"b", "--width=3", "x", "y", "z"});
    ASSERT_TRUE(base.setArguments(parsed.argc(), parsed.argv(), nullptr));
    velk::Usage patch("p");
    ASSERT_TRUE(patch.addOptionLongOnly("width", "wider", "COLS", "5", false));
    ASSERT_TRUE(patch.setOptionNumber("width", 0.5, 5));
    ASSERT_TRUE(patch.addOption('a', "A"));
    ASSERT_TRUE(patch.addOptionLong('a', "all"));
    ASSERT_TRUE(patch.addOptionAlias('a', "every"));
    ASSERT_TRUE(patch.addOperand("OUT", "outputs", true, true));
    ASSERT_TRUE(base.update(patch));
    EXPECT_EQ(base.getSummary(), "b [-a] [-c[WHEN]] [--width COLS] [--wide] IN OUT...");
    EXPECT_EQ(base.getOperandsCount("OUT"), 2u);
    EXPECT_EQ(base.getOptionValue("width", 0), "3");
    EXPECT_THROW(base.hasOptionSetup("alpha"), std::invalid_argument);
    // a's new names took the place of "alpha", before "width".
    Args typed({"b", "--w=2", "x", "y"});
    EXPECT_FALSE(base.setArguments(typed.argc(), typed.argv(), &error));
    EXPECT_EQ(error, "b: option '--w=2' is ambiguous; possibilities: '--width' '--wide'");
    Args prefix({"b", "--e", "--width=2.5", "x", "y"});
    ASSERT_TRUE(base.setArguments(prefix.argc(), prefix.argv(), &error)) << error;
    EXPECT_TRUE(base.hasOptionSetup("every"));
    EXPECT_EQ(base.getOptionNumber("width", 0), 2.5);

    const std::string updated = base.getUsage();
    velk::Usage stranger("s");
    ASSERT_TRUE(stranger.addOptionLongOnly("colour", "a long-only one where -c has it"));
    EXPECT_FALSE(base.update(stranger));
    velk::Usage twice("t");
    ASSERT_TRUE(twice.addOption('c', "c"));
    ASSERT_TRUE(twice.addOptionLong('c', "wide"));  // still the long-only option's
    EXPECT_FALSE(base.update(twice));
    velk::Usage shape("h");
    ASSERT_TRUE(shape.addOperand("IN", "now optional", false, false));
    EXPECT_FALSE(base.update(shape));  // a required OUT... after an optional IN
    velk::Usage unknown("u");
    ASSERT_TRUE(unknown.addOperand("NEW", "", false, false));
    EXPECT_FALSE(base.update(unknown));
    EXPECT_EQ(base.getUsage(), updated);
}

TEST(UsageTest, ChecksIntegerAndNumberValues) {
    struct Case {
        const char *text;
        bool integer, number;  // whether each kind takes it (within a wide range)
    };
    const Case cases[] = {
        {"0", true, true},
        {"-12", true, true},
        {"007", true, true},
        {"", false, false},
        {"-", false, false},
        {"+1", false, false},
        {" 1", false, false},
        {"1 ", false, false},
        {"4x", false, false},
        {"0x10", false, false},
        {"1.5", false, true},
        {".5", false, true},
        {"5.", false, true},
        {"1e3", false, true},
        {"-2.5E-3", false, true},
        {"1e", false, false},
        {"inf", false, false},
        {"nan", false, false},
        {"-inf", false, false},
        {"1e999", false, false},
        {"9223372036854775807", true, true},
        {"9223372036854775808", false, true},  // past a long long, still a number
        {"-9223372036854775808", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        velk::Usage u("p");
        ASSERT_TRUE(u.addOption('i', "integer", "N", "", false));
        ASSERT_TRUE(u.setOptionInteger('i', (std::numeric_limits<long long>::min)(),
                                       (std::numeric_limits<long long>::max)()));
        ASSERT_TRUE(u.addOptionLongOnly("number", "number", "X", "", false));
        ASSERT_TRUE(u.setOptionNumber("number", -1e300, 1e300));
        std::string error;
        Args integer({"p", "-i", c.text});
        EXPECT_EQ(u.setArguments(integer.argc(), integer.argv(), &error), c.integer) << error;
        if (c.integer) {
            EXPECT_EQ(u.getOptionInteger('i', 0), std::strtoll(c.text, nullptr, 10));
        } else {
            EXPECT_EQ(error, std::string("p: invalid argument '") + c.text +
                                 "' for '-i': an integer from -9223372036854775808 to "
                                 "9223372036854775807 is expected");
        }
        Args number({"p", std::string("--number=") + c.text});
        EXPECT_EQ(u.setArguments(number.argc(), number.argv(), &error), c.number) << error;
        if (c.number) {
            EXPECT_EQ(u.getOptionNumber("number", 0), std::strtod(c.text, nullptr));
        } else {
            EXPECT_EQ(error, std::string("p: invalid argument '") + c.text +
                                 "' for '--number': a number from -1e+300 to 1e+300 is "
                                 "expected");
        }
    }
    // The range, its bounds included, in their shortest exact form.
    velk::Usage u("p");
    ASSERT_TRUE(u.addOption('x', "x", "X", "0.1", false));
    ASSERT_TRUE(u.setOptionNumber('x', 0.1, 0.3));
    ASSERT_TRUE(u.addOption('n', "n", "N", "", false));
    ASSERT_TRUE(u.setOptionInteger('n', -3, 3));
    expectOutcome(u, "p", {"-x0.3", "-n-3", "-n", "3"}, nullptr);
    EXPECT_EQ(u.getOptionNumber('x', 0), 0.3);
    EXPECT_EQ(u.getOptionNumber('x', 1), 0.1);  // the default
    EXPECT_EQ(u.getOptionInteger('n', 1), 3);
    EXPECT_THROW(u.getOptionInteger('n', 2), std::out_of_range);  // no default
    expectOutcome(u, "p", {"-x", "0.30000000000000004"},
                  "p: invalid argument '0.30000000000000004' for '-x': a number from 0.1 to 0.3 "
                  "is expected");
    expectOutcome(u, "p", {"-n4"},
                  "p: invalid argument '4' for '-n': an integer from -3 to 3 is expected");
    // Accepted values are checked first; a bare optional value without a default is none.
    ASSERT_TRUE(u.addOptionValueAccept('n', "1", ""));
    ASSERT_TRUE(u.addOptionValueAccept('n', "x", ""));
    expectOutcome(u, "p", {"-n2"},
                  "p: invalid argument '2' for '-n'; valid arguments are '1' or 'x'");
    expectOutcome(u, "p", {"-nx"},
                  "p: invalid argument 'x' for '-n': an integer from -3 to 3 is expected");
    ASSERT_TRUE(u.setOptionValueOptional('n'));
    expectOutcome(u, "p", {"-n"}, nullptr);
    EXPECT_EQ(u.getOptionValuesCount('n'), 1u);
    EXPECT_THROW(u.getOptionInteger('n', 0), std::out_of_range);
}

TEST(UsageTest, SuggestsTheNearestName) {
    struct Case {
        std::vector<std::string> args;
        const char *error;
    };
    const Case cases[] = {
        {{"--colr"}, "p: unrecognized option '--colr'; did you mean '--color'?"},
        {{"--clor=x"}, "p: unrecognized option '--clor=x'; did you mean '--color'?"},  // swap
        {{"--ocl"}, "p: unrecognized option '--ocl'"},        // 2 edits, not below half of 3
        {{"--vrsoin"}, "p: unrecognized option '--vrsoin'"},  // 3 edits
        {{"--verbos"}, nullptr},                              // a prefix: no error
        {{"--vebrose"}, "p: unrecognized option '--vebrose'; did you mean '--verbose'?"},
        {{"--silnt"}, "p: unrecognized option '--silnt'; did you mean '--silent'?"},  // alias
        {{"--colors"}, "p: unrecognized option '--colors'; did you mean '--color'?"},
        {{"--colou"}, nullptr},  // a prefix of an alias
        {{"--kilx"}, "p: unrecognized option '--kilx'; did you mean '--kilo'?"},  // a tie
        {{"-m", "fsat"},
         "p: invalid argument 'fsat' for '-m'; valid arguments are 'fast', 'full' or "
         "'exact'; did you mean 'fast'?"},
        {{"--mode=exactly"},
         "p: invalid argument 'exactly' for '--mode'; valid arguments are 'fast', 'full' or "
         "'exact'; did you mean 'exact'?"},
        {{"-mfal"},  // two edits from 'fast' and 'full', not below half of 3
         "p: invalid argument 'fal' for '-m'; valid arguments are 'fast', 'full' or 'exact'"},
        {{"-mfastt"},
         "p: invalid argument 'fastt' for '-m'; valid arguments are 'fast', 'full' or "
         "'exact'; did you mean 'fast'?"},
    };
    velk::Usage u("p");
    ASSERT_TRUE(u.addOption('c', "c"));
    ASSERT_TRUE(u.addOptionLong('c', "color"));
    ASSERT_TRUE(u.addOptionAlias('c', "colour"));
    ASSERT_TRUE(u.addOptionLongOnly("verbose", "v"));
    ASSERT_TRUE(u.addOptionLongOnly("silent", "s"));
    ASSERT_TRUE(u.addOptionLongOnly("kilo", "one edit from kilx"));
    ASSERT_TRUE(u.addOptionLongOnly("kile", "one edit from kilx too"));
    addConvOptions(u, "m");
    ASSERT_TRUE(u.addOptionLong('m', "mode"));
    u.setSuggestions(true);
    for (const Case &c : cases)
        expectOutcome(u, "p", c.args, c.error);
    // Off (the default), messages stay getopt_long's.
    u.setSuggestions(false);
    expectOutcome(u, "p", {"--colr"}, "p: unrecognized option '--colr'");

    // The distance against the search over edits, on every pair of short words.
    const std::vector<std::string> words = {"",   "a",    "ab",   "ba",  "abc", "acb", "bca",
                                            "ca", "abcd", "badc", "cab", "aab", "bba", "abab"};
    for (const std::string &a : words)
        for (const std::string &b : words) {
            SCOPED_TRACE(a + "|" + b);
            velk::Usage one("p");
            ASSERT_TRUE(one.addOptionLongOnly("x" + b, "b"));
            one.setSuggestions(true);
            std::vector<std::string> args = {"--y" + a};
            const size_t d = editsWithinTwo("x" + b, "y" + a);
            const bool near = d <= 2 && 2 * d < a.size() + 1;
            const std::string want = "p: unrecognized option '--y" + a + "'" +
                                     (near ? "; did you mean '--x" + b + "'?" : "");
            expectOutcome(one, "p", args, want.c_str());
        }
}

// The sanitizers map memory of their own, which a bound on the address space would hit.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELKPP_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
#define VELKPP_TEST_SANITIZED 1
#endif
#endif

#if defined(__linux__) && !defined(VELKPP_TEST_SANITIZED)
// In a child process that may grow by 512 MiB: a parse of a 32 MiB mistyped option with
// suggestions on, which ends the process with 0 when it gives the message without one.
void parseHugeMistypeWithin512MiB() {
    long pages = 0;
    if (std::FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) +
                        (rlim_t{512} << 20);
    const rlimit limit{room, room};
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
        std::_Exit(2);
    velk::Usage u("p");
    if (!u.addOptionLongOnly("ab", "a"))
        std::_Exit(3);
    u.setSuggestions(true);
    Args argv({"p", "--" + std::string(size_t{32} << 20, 'x')});
    std::string error;
    const bool ok = u.setArguments(argv.argc(), argv.argv(), &error);
    std::_Exit(!ok && error.size() == (size_t{32} << 20) + 27 ? 0 : 4);
}

// A suggestion is looked for only among names whose length is within two of the typed
// one: a mistyped option of 32 MiB builds no table of 32 MiB by a name's length (1 GiB
// for "--ab").
TEST(UsageTest, SuggestionsForHugeArgumentsStaySmall) {
    EXPECT_EXIT(parseHugeMistypeWithin512MiB(), ::testing::ExitedWithCode(0), "");
}
#endif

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
}

#else
TEST(UsageTest, ResponseFiles) { GTEST_SKIP() << "the fixtures use POSIX directories"; }
#endif

}  // namespace
