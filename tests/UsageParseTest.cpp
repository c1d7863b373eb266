// SPDX-License-Identifier: MIT
// Parsing argument vectors: short and long options, values, operands, kinds, suggestions,
// and the scans against the C library's getopt and getopt_long.
#include "UsageFixtures.h"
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
#if defined(__linux__)  // a bound on the memory of one test
#include <sys/resource.h>
#endif

namespace {

// Parses argument vectors with Usage and compares the values, operands and error text with what is
// expected. The first tests take their expectations from tables. On glibc, libcScan then runs
// getopt or getopt_long on random vectors, and compareWithLibc and RandomTable hold Usage to the
// same reading, message included. The last tests cover number ranges, suggestions, which are
// checked against editsWithinTwo, and memory use in a child process. The library scans share the
// process's optind, opterr and stderr, so they can't run in parallel threads.
TEST(UsageParseTest, ParsesArgumentVectors) {
    // A refused vector keeps what was read before the first error. "-v a -q b -i x" stops at 'q'
    // with v given and "a" as an operand, and neither b nor -i is looked at. The check for the
    // required i comes after the scan, so "-h" alone is refused but still reports h as given. This
    // description has no long names, so "--i" is read as a cluster whose first letter is '-'.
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
    // One const description serves the whole table, so a case can't leave values in it for the
    // next one.
    const velk::Usage u = makeParser();
    for (const ParseCase &c : cases)
        expectParse(u, c, "dhimov");
}

// Covers how a typed long name finds its option: a whole name wins over a longer one it begins, a
// prefix works if it fits one option, and anything else is refused as unknown or ambiguous.
TEST(UsageParseTest, ParsesLongOptions) {
    // The long spelling names the long option; the short one keeps "for '-m'".
    const std::string modes = "'; valid arguments are 'fast', 'full' or 'exact'";
    // The shared tail opens with the quote that closes the option's name, so the two messages
    // differ only in the spelling that was typed.
    const std::string slowLong = "conv: invalid argument 'slow' for '--mode" + modes;
    const std::string slowShort = "conv: invalid argument 'slow' for '-m" + modes;
    // The table keeps c_str() pointers into slowLong and slowShort, so both strings have to
    // outlive it. Unknown and ambiguous names are quoted as typed, value included, while a prefix
    // that was resolved is reported by its full name: "--he=" complains about '--help'. In "--="
    // the name is empty, which is a prefix of all eight names, so all eight are listed.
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

// Parses three vectors with one Usage and checks that nothing of an earlier parse shows through a
// later one, even when the later one fails.
TEST(UsageParseTest, EachParseStartsAfresh) {
    velk::Usage u = makeParser();
    Args first({"prog", "-vv", "-i", "x", "-m", "full", "op"});
    ASSERT_TRUE(u.setArguments(first.argc(), first.argv(), nullptr));
    // This vector reads o and then fails at q. Afterwards o must hold "y", while v, i and the
    // operand of the first parse must be gone. With no m given, index 0 yields the default "fast"
    // and not the earlier "full".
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

TEST(UsageParseTest, RefusesBadArgumentVectors) {
    velk::Usage u = makeParser();
    Args good({"prog", "-ix", "op"});
    // A good parse comes first so that the refused calls below have an option and an operand to
    // clear.
    ASSERT_TRUE(u.setArguments(good.argc(), good.argv(), nullptr));

    std::string error;
    EXPECT_FALSE(u.setArguments(0, good.argv(), &error));
    EXPECT_NE(error.find("conv: argument count 0 is below 1"), std::string::npos) << error;
    // The count is judged before argv is read, so a null argv with a count of -3 is reported as a
    // bad count.
    EXPECT_FALSE(u.setArguments(-3, nullptr, &error));
    EXPECT_NE(error.find("-3"), std::string::npos) << error;
    EXPECT_FALSE(u.setArguments(1, nullptr, &error));
    EXPECT_NE(error.find("argv is null"), std::string::npos) << error;
    // The null at index 1 lies inside the count of 3, followed by a real argument. The message
    // must name that index, and the last null is the usual end of an argv.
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
    // With neither a name nor an argv[0] there is nothing to put in front of the message, so the
    // test asks only that there is one.
    EXPECT_FALSE(anon.setArguments(0, nullptr, &error));
    EXPECT_FALSE(error.empty());
}

// Asking about an option the description doesn't have is a mistake of the calling program, so it
// throws invalid_argument, while an operand index past the end throws out_of_range.
TEST(UsageParseTest, QueriesRefuseUnknownOptionsAndOperands) {
    velk::Usage u = makeParser();
    Args args({"prog", "-ix", "a", "b"});
    ASSERT_TRUE(u.setArguments(args.argc(), args.argv(), nullptr));
    EXPECT_THROW(u.hasOptionSetup('q'), std::invalid_argument);
    EXPECT_THROW(u.getOptionValuesCount('-'), std::invalid_argument);
    // 0x80 lies above ASCII; such a value has to be refused as an unknown option and not used as
    // an index.
    EXPECT_THROW(u.getOptionValue(0x80, 0), std::invalid_argument);
    EXPECT_THROW(u.getProcArg(2), std::out_of_range);
    // The message names the member, the description and the option.
    try {
        // The try block is used in place of EXPECT_THROW because the text of the exception is
        // compared too. Without ADD_FAILURE a call that returned normally would pass unnoticed.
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
    // The refused queries must leave the results of the parse as they were.
    EXPECT_EQ(u.getProcArgs(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(u.getOptionValue('i', 0), "x");
}

// Uses the head description, where an option may have a character, a long name, an alias or only
// some of these, and where a value can be left out.
TEST(UsageParseTest, ParsesOptionalValuesLongOnlyOptionsAndAliases) {
    struct Case {
        std::vector<std::string> args;
        const char *error;                                      // nullptr: success
        std::map<std::string, std::vector<std::string>> given;  // by long name or "o"
        std::vector<std::string> files;
    };
    // An optional value counts only when it is attached: in "-c x" the option c takes its default
    // "auto" and x becomes an operand. "--color=" does give a value, the empty one, and it is
    // refused because it isn't among the accepted ones. The option o has no default, so a bare
    // "-o" yields an empty string. An alias is reported under its own name: "--sil=1" complains
    // about '--silent', not '--quiet'.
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
        // All six keys are asked in each case, so an option that the table doesn't list is checked
        // to have no value.
        for (const char *key : {"lines", "quiet", "color", "help", "width", "o"}) {
            SCOPED_TRACE(key);
            const auto it = c.given.find(key);
            const std::vector<std::string> want =
                it == c.given.end() ? std::vector<std::string>() : it->second;
            // The option o has no long name and needs the overloads that take a character. The key
            // is made a std::string because comparing the pointer with a literal would compare
            // addresses.
            const bool isChar = std::string(key) == "o";
            // A wrong count ends the test here, before the loop below asks for values that may not
            // exist.
            ASSERT_EQ(isChar ? u.getOptionValuesCount('o') : u.getOptionValuesCount(key),
                      want.size());
            EXPECT_EQ(isChar ? u.hasOptionSetup('o') : u.hasOptionSetup(key), !want.empty());
            for (size_t k = 0; k < want.size(); ++k)
                EXPECT_EQ(isChar ? u.getOptionValue('o', k) : u.getOptionValue(key, k), want[k]);
        }
        // The table gives operands only for vectors that parse, so they are compared only then.
        if (c.error == nullptr) {
            EXPECT_EQ(u.getOperandsCount("FILE"), c.files.size());
            for (size_t k = 0; k < c.files.size(); ++k)
                EXPECT_EQ(u.getOperand("FILE", k), c.files[k]);
        }
    }
}

// Reads the same values through the character, the long name and the alias, and checks which kind
// of value each typed query accepts.
TEST(UsageParseTest, LongNameFormsReachTheSameOption) {
    velk::Usage u = makeHead();
    Args args({"head", "--width=7.5", "-n", "12", "-q"});
    ASSERT_TRUE(u.setArguments(args.argc(), args.argv(), nullptr));
    EXPECT_EQ(u.getOptionInteger('n', 0), 12);
    EXPECT_EQ(u.getOptionInteger("lines", 0), 12);
    EXPECT_EQ(u.getOptionInteger("lines", 1), 10);  // past the count: the default
    // 7.5 has an exact binary form, so comparing doubles for equality is sound here.
    EXPECT_EQ(u.getOptionNumber("width", 0), 7.5);
    EXPECT_THROW(u.getOptionNumber("width", 1), std::out_of_range);  // no default
    // The getter has to fit the kind of the option: width holds a number and n an integer, and
    // asking for the other kind throws even though "12" would also read as a number.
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
    // Calls that build the description report an unknown or unsuitable option by returning false,
    // where the queries above throw.
    EXPECT_FALSE(u.addOptionValueAccept("nope", "v", ""));
    EXPECT_FALSE(u.setOptionValueOptional("help"));  // a flag
    EXPECT_FALSE(u.addOptionAlias("nope", "other"));
}

TEST(UsageParseTest, AmbiguityFollowsGlibcsRule) {
    struct Case {
        std::vector<std::pair<char, std::string>> names;  // in registration order
        const char *typed, *error;                        // nullptr: chooses the option
        char chosen;
    };
    // Registration order decides which match is the first. With color (a), column (b), colour (a),
    // "--col" first meets a; column belongs to b and is listed, colour belongs to a again and is
    // not. With column (b) in front, color and colour both differ from the first match, and both
    // are listed.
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
        // Both options start without long names, so the aliases added below are the only ones and
        // keep the order of the table.
        ASSERT_TRUE(u.addOption('a', "a"));
        ASSERT_TRUE(u.addOption('b', "b"));
        for (const auto &n : c.names)
            ASSERT_TRUE(u.addOptionAlias(static_cast<unsigned char>(n.first), n.second));
        expectOutcome(u, "p", {c.typed}, c.error);
        // A chosen of 0 marks the ambiguous cases, where no option may be asked for.
        if (c.chosen != 0) {
            EXPECT_TRUE(u.hasOptionSetup(static_cast<unsigned char>(c.chosen)));
        }
    }
}

// Once an operand has been met, the rest is operands too, whatever it looks like. A "--" that
// comes first still ends the options and is dropped, but after an operand it is kept as one, as in
// "a -v -- b".
TEST(UsageParseTest, StopsAtTheFirstOperandWhenAsked) {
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
    // The setting can be taken back: "a -ix" lacked the required i above and parses now, with "a"
    // as its operand.
    u.setStopAtFirstOperand(false);
    expectParse(u, {{"a", "-ix"}, nullptr, {{'i', {"x"}}}, {"a"}}, "dhimov");
}

TEST(UsageParseTest, GivesOperandsTheirNames) {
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
    // Operands are handed out from left to right, and a repeated one takes the rest: for DIR
    // [FILE]... the words d 1 2 3 give DIR d and FILE the other three. Too few or too many words
    // are refused, yet the ones that found a place stay readable: "a -v b c" with a single SRC
    // names 'b' as extra and keeps "a". The byte \x01 is escaped in the message and left as it is
    // in the value.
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
            // An index equal to the count throws, because an operand has no default to fall back
            // on as an option has.
            EXPECT_THROW(u.getOperand(c.operands[k].name, c.got[k].size()), std::out_of_range);
        }
        EXPECT_THROW(u.getOperandsCount("NONE"), std::invalid_argument);
    }
    // The operand checks come after the option checks, and an option error first of all.
    velk::Usage u = makeConv("him");
    ASSERT_TRUE(u.addOperand("FILE", "", true, false));
    // Both the option i and the operand FILE are missing, and the message has to name the option.
    Args missing({"conv"});
    std::string error;
    EXPECT_FALSE(u.setArguments(missing.argc(), missing.argv(), &error));
    EXPECT_EQ(error, "conv: missing required option -- 'i'");
    // This vector has an extra operand "b" before the unknown -q. The operands are counted only
    // after the whole scan, so the option error is the one reported.
    Args unknown({"conv", "-ix", "a", "b", "-q"});
    EXPECT_FALSE(u.setArguments(unknown.argc(), unknown.argv(), &error));
    EXPECT_EQ(error, "conv: invalid option -- 'q'");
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

// Runs one scan with file descriptor 2 pointed at a temporary file, because the library prints its
// errors and doesn't return them. The scan stops at the first error. The order matters: redirect,
// scan, flush, restore, then read the file.
LibcScan libcScan(const std::vector<std::string> &all, const char *optstring,
                  const option *longopts) {
    Args args(all);  // permuted by the library
    LibcScan scan;
    // Flushes what the test itself may have written to stderr, so that it doesn't end up in the
    // sink and pass for an error of the library.
    std::fflush(stderr);
    std::FILE *sink = std::tmpfile();
    const int saved = dup(2);
    dup2(fileno(sink), 2);
    optind = 0;  // glibc: a full reset, including its permutation state
    opterr = 1;
    int c;
    // The library returns '?' both for an unknown option and for a missing argument, as the option
    // string doesn't start with ':'. Ending there keeps just the first error, which is all that
    // Usage reports.
    while ((c = longopts == nullptr
                    ? getopt(args.argc(), args.argv(), optstring)
                    : getopt_long(args.argc(), args.argv(), optstring, longopts, nullptr)) != -1 &&
           c != '?') {
        // Copies the value at once: optarg is a global that the next call changes, and it points
        // into args, which is gone when this function returns.
        scan.sequence.push_back({c, optarg != nullptr, optarg != nullptr ? optarg : ""});
    }
    // The message has to reach the sink before descriptor 2 is switched back, or it would appear
    // on the real stderr and the scan would look free of errors.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::rewind(sink);
    for (int ch; (ch = std::fgetc(sink)) != EOF;)
        scan.error += static_cast<char>(ch);
    std::fclose(sink);
    // Messages from Usage have no newline at the end, so the library's is dropped before the two
    // are compared.
    if (!scan.error.empty() && scan.error.back() == '\n')
        scan.error.pop_back();
    // After a complete scan the library has moved the operands to the end, and optind is the index
    // of the first. After an error the permutation may be unfinished, so the operands stay empty.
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
    // With this variable set the C library would stop at the first operand, while the comparison
    // is about the GNU order that mixes options and operands.
    unsetenv("POSIXLY_CORRECT");
    // The fixed seed gives the same vectors on each run, so a failure can be repeated.
    std::mt19937 rng(20240611);
    int errors = 0;
    // Stops at the first vector that fails, as thousands of further mismatches would bury it.
    for (int run = 0; run < 4000 && !::testing::Test::HasFailure(); ++run) {
        std::vector<std::string> all = {"t"};
        for (unsigned n = rng() % 8; n > 0; --n) {
            // Shape 0 builds a cluster, 1 and 2 take a ready piece, and 3, possible only with
            // longChars, builds a "--" word. Fixed pieces thus make up about half of the words or
            // more.
            const unsigned shape = static_cast<unsigned>(rng() % (longChars.empty() ? 3 : 4));
            const std::string &chars = shape == 3 ? longChars : clusterChars;
            std::string word = shape == 3 ? "--" : "-";
            // A cluster gets one to four characters after its '-'. A long word gets none to three,
            // so a bare "--" turns up as well.
            for (unsigned len = (shape == 3 ? 0 : 1) + rng() % 4; len > 0; --len)
                word += chars[rng() % chars.size()];
            all.push_back(shape == 1 || shape == 2 ? pieces[rng() % pieces.size()] : word);
        }
        Args ours(all);
        SCOPED_TRACE(ours.joined());
        const LibcScan want = libcScan(all, optstring, longopts);
        std::string error;
        const bool ok = u.setArguments(ours.argc(), ours.argv(), &error);
        // The library counts as having refused the vector exactly when it printed something.
        EXPECT_EQ(ok, want.error.empty());
        EXPECT_EQ(ok ? std::string() : error, want.error);
        errors += !ok;
        // Walks the characters of the option string and skips the colons, so that options which
        // were not given are compared too, with a count of 0. This also runs for refused vectors:
        // the values read before the error have to agree.
        for (const char *p = optstring; *p != '\0'; ++p) {
            if (*p == ':')
                continue;
            std::vector<std::string> values;
            for (const auto &s : want.sequence)
                if (s.val == *p)
                    values.push_back(s.arg);
            const unsigned char key = static_cast<unsigned char>(*p);
            EXPECT_EQ(u.getOptionValuesCount(key), values.size()) << *p;
            // The count check above doesn't end the test when it fails, so the second bound keeps
            // getOptionValue within what was parsed.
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
TEST(UsageParseTest, ScansLikeGetopt) {
    velk::Usage u("t");
    ASSERT_TRUE(u.addOption('a', "flag"));
    ASSERT_TRUE(u.addOption('b', "flag"));
    ASSERT_TRUE(u.addOption('c', "flag"));
    ASSERT_TRUE(u.addOption('o', "value", "V", "", false));
    ASSERT_TRUE(u.addOption('m', "value", "V", "", false));
    const std::vector<std::string> pieces = {"-",   "--",  "-a",  "-bc", "-o",    "-ofile", "-m",
                                             "-mx", "-ao", "-bm", "-q",  "-aqb",  "--o",    "word",
                                             "x",   "-o-", "",    "-c-", "-abco", "---"};
    // The clusters draw on 'q', 'x' and '-' besides the five options, and these three make the
    // errors.
    const int errors = compareWithLibc(u, "abco:m:", nullptr, pieces, "abcomq-x", "");
    // Both outcomes were exercised.
    EXPECT_GT(errors, 100);
    // Of 4000 vectors more than 100 must be refused and more than 100 accepted; otherwise the
    // comparison would have tested little but one outcome.
    EXPECT_LT(errors, 3900);
}

// Short and long options mixed, against the C library's getopt_long: prefixes, exact
// names that are prefixes of others, ambiguities, '=', "--" and "-".
TEST(UsageParseTest, ScansLikeGetoptLong) {
    // Registered in the order of this table, the order in which both list an ambiguity's
    // possibilities.
    const option longopts[] = {
        {"alpha", no_argument, nullptr, 'a'},        {"alps", no_argument, nullptr, 'b'},
        {"debug", no_argument, nullptr, 'd'},        {"out", required_argument, nullptr, 'o'},
        {"output", required_argument, nullptr, 'm'}, {nullptr, 0, nullptr, 0}};
    velk::Usage u("t");
    // 'c' gets no long name, so "--c" has to be refused as unrecognized although -c exists.
    for (const char flag : std::string("abcd"))
        ASSERT_TRUE(u.addOption(static_cast<unsigned char>(flag), "flag"));
    ASSERT_TRUE(u.addOption('o', "value", "V", "", false));
    ASSERT_TRUE(u.addOption('m', "value", "V", "", false));
    for (const option *o = longopts; o->name != nullptr; ++o)
        ASSERT_TRUE(u.addOptionLong(static_cast<unsigned char>(o->val), o->name));
    // The pieces meet the table's overlaps: "--al" fits alpha and alps, "--ou" fits out and
    // output, "--out" is a whole name and wins over output, and "--outp" fits output alone.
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

    // Builds both descriptions side by side. Options are made first, the long names of the
    // character options and the aliases are only collected in pending, then shuffled and
    // registered, and the name pointers of longopts are set at the very end.
    explicit RandomTable(std::mt19937 &rng) {
        // About a third of the tables stop at the first operand, which getopt_long is told by a
        // '+' at the start of its option string.
        const bool stop = rng() % 3 == 0;
        usage.setStopAtFirstOperand(stop);
        optstring = stop ? "+" : "";
        std::vector<std::pair<std::string, size_t>> pending;  // long names to register
        const std::string chars = "abcxyz";
        // At most six options are made, one for each letter of chars, so chars[k] stays in range
        // and no letter is used twice.
        for (size_t k = 0, n = 1 + rng() % 6; k < n; ++k) {
            const bool short_too = rng() % 3 != 0;
            // 0, 1 and 2 are the values of no_argument, required_argument and optional_argument,
            // so the number goes into the table unchanged.
            const int has_arg = static_cast<int>(rng() % 3);
            // Values from 256 up don't fit a byte, so an option without a character can't be
            // mistaken for one that has it.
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
                // Reached only with a name that is still free. On a duplicate nothing has been
                // registered yet for this option, so leaving it out keeps the two descriptions
                // equal.
                EXPECT_TRUE(has_arg == 0
                                ? usage.addOptionLongOnly(first, "f")
                                : usage.addOptionLongOnly(first, "v", "V", o.value_default, false));
                names.push_back(first);
                // The name stays null for now: names is still growing, and when the vector
                // reallocates, pointers taken from its strings could dangle.
                longopts.push_back({nullptr, has_arg, nullptr, o.val});
                o.query = first;
            }
            if (has_arg == 2) {
                EXPECT_TRUE(o.query.empty()
                                ? usage.setOptionValueOptional(static_cast<unsigned char>(o.val))
                                : usage.setOptionValueOptional(o.query));
            }
            // Adds up to two more names. opts.size() is the index this option gets when it is
            // pushed below, so the pairs in pending find it again after the shuffle.
            for (size_t a = rng() % 3; a > 0; --a)
                pending.emplace_back(word(rng), opts.size());
            opts.push_back(o);
        }
        // Shuffling mixes the names of different options, which brings out the cases where an
        // alias follows or precedes a rival match. Both sides receive the names in this same
        // order.
        std::shuffle(pending.begin(), pending.end(), rng);
        for (const auto &p : pending) {
            const Opt &o = opts[p.second];
            if (std::find(names.begin(), names.end(), p.first) != names.end())
                continue;
            // A long-only option already has the name it was made with. For a character option the
            // table built so far is searched for an entry with its value.
            const bool has_name =
                !o.query.empty() || std::any_of(longopts.begin(), longopts.end(),
                                                [&](const option &l) { return l.val == o.val; });
            bool ok = false;
            // An option with a name can only gain aliases. A character option without one gets its
            // first name through addOptionAlias or addOptionLong at random, as both must lead to
            // the same parse.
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
        // From here on names no longer changes, so the pointers stay valid as long as this object
        // does. A copy of a RandomTable would still point into the names of the first one.
        for (size_t k = 0; k < longopts.size(); ++k)
            longopts[k].name = names[k].c_str();
        // getopt_long finds the end of the table by an entry of zeros.
        longopts.push_back({nullptr, 0, nullptr, 0});
    }

    // Dense names over three letters, so that prefixes and ambiguities are common.
    static std::string word(std::mt19937 &rng) {
        std::string w;
        // One to four letters out of three allow 3 + 9 + 27 + 81 = 120 different names, so repeats
        // do occur and the constructor has to skip them.
        for (size_t len = 1 + rng() % 4; len > 0; --len)
            w += "abc"[rng() % 3];
        return w;
    }
};

// Random descriptions and random argument vectors, against the C library's getopt_long:
// the same values for every option (a bare optional value giving the default), the same
// operands, the same first error byte for byte.
TEST(UsageParseTest, ScansLikeGetoptLongOnRandomTables) {
    unsetenv("POSIXLY_CORRECT");
    std::mt19937 rng(20261231);
    int errors = 0, runs = 0, ambiguous = 0, bare = 0;
    for (int table = 0; table < 400 && !::testing::Test::HasFailure(); ++table) {
        RandomTable t(rng);
        // The 400 tables get 40 vectors each, 16000 in all when nothing fails, and runs counts
        // them for the bounds at the end.
        for (int run = 0; run < 40 && !::testing::Test::HasFailure(); ++run, ++runs) {
            std::vector<std::string> all = {"t"};
            for (size_t n = rng() % 7; n > 0; --n) {
                const unsigned shape = static_cast<unsigned>(rng() % 6);
                std::string a;
                if (shape < 2) {  // a long option: a name, a prefix of one, or none
                    // The names are at most four letters long, so a prefix of one to four letters
                    // is sometimes the whole name. A quarter of these words are random instead, as
                    // they are for a table without long names.
                    a = "--" + (t.names.empty() || rng() % 4 == 0
                                    ? RandomTable::word(rng)
                                    : t.names[rng() % t.names.size()].substr(0, 1 + rng() % 4));
                    if (rng() % 3 == 0)
                        a += "=" + RandomTable::word(rng);
                } else if (shape < 4) {  // a cluster
                    a = "-";
                    // 'q' is never an option in these tables, and the other letters are options
                    // only in some of them, so clusters fail at varying places.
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
            // Counts the ambiguity errors so that the check at the end can tell that the tables
            // really produced them.
            ambiguous += want.error.find("ambiguous") != std::string::npos;
            for (const RandomTable::Opt &o : t.opts) {
                std::vector<std::string> values;
                // For an optional value that was left out the library sets no optarg, where Usage
                // gives the default. With default "D" a bare "-a" is therefore expected as "D". A
                // flag has no optarg either, and keeps the empty string.
                for (const auto &r : want.sequence)
                    if (r.val == o.val)
                        values.push_back(r.has_arg || o.has_arg == 0 ? r.arg : o.value_default);
                // Adds at most one for each option and vector, however often the option was given
                // bare.
                bare += std::any_of(want.sequence.begin(), want.sequence.end(), [&](const auto &r) {
                    return r.val == o.val && o.has_arg == 2 && !r.has_arg;
                });
                // A long-only option has no character to ask by; its val of 256 or more would be
                // cut to a byte by the cast, so it is queried by name.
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
    // With all 16000 vectors run, the refused ones must number more than 800 and fewer than 15200,
    // so neither outcome is rare.
    EXPECT_GT(errors, runs / 20);
    EXPECT_LT(errors, runs - runs / 20);
    EXPECT_GT(ambiguous, 100);  // possibilities listed, aliases among them
    EXPECT_GT(bare, 100);       // optional values left out
}
#else
// Elsewhere getopt, where there is one, reads and words some cases differently.
TEST(UsageParseTest, ScansLikeGetopt) {
    // The tests keep their names on other C libraries, so a run there shows them as skipped and
    // they don't vanish from the list.
    GTEST_SKIP() << "the oracle is the GNU C library's getopt";
}
TEST(UsageParseTest, ScansLikeGetoptLong) {
    GTEST_SKIP() << "the oracle is the GNU C library's getopt_long";
}
TEST(UsageParseTest, ScansLikeGetoptLongOnRandomTables) {
    GTEST_SKIP() << "the oracle is the GNU C library's getopt_long";
}
#endif

// Gives each text to an integer option and to a number option, and compares the result with
// strtoll or strtod where the text is accepted.
TEST(UsageParseTest, ChecksIntegerAndNumberValues) {
    struct Case {
        const char *text;
        bool integer, number;  // whether each kind takes it (within a wide range)
    };
    // The accepted forms are narrower than those of the C functions, which would skip a leading
    // blank and take '+', "inf" or "nan". 9223372036854775807 is the largest long long, and one
    // more is refused as an integer, not cut down to the limit. "1e999" is refused as a number
    // because it overflows a double.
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
        // The parentheses around min and max keep function-like macros of these names, which some
        // platform headers define, from being expanded.
        ASSERT_TRUE(u.setOptionInteger('i', (std::numeric_limits<long long>::min)(),
                                       (std::numeric_limits<long long>::max)()));
        ASSERT_TRUE(u.addOptionLongOnly("number", "number", "X", "", false));
        ASSERT_TRUE(u.setOptionNumber("number", -1e300, 1e300));
        std::string error;
        // The text is an argument of its own here and attached with '=' below, so the empty text
        // and those starting with '-' are tested as values in both forms.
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
            // Equality is meant exactly: the parse has to arrive at the same double as strtod,
            // without a last-digit difference.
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
    // Each value sits on a bound, 0.3 for x and both -3 and 3 for n, so the range must include its
    // ends.
    expectOutcome(u, "p", {"-x0.3", "-n-3", "-n", "3"}, nullptr);
    EXPECT_EQ(u.getOptionNumber('x', 0), 0.3);
    EXPECT_EQ(u.getOptionNumber('x', 1), 0.1);  // the default
    EXPECT_EQ(u.getOptionInteger('n', 1), 3);
    EXPECT_THROW(u.getOptionInteger('n', 2), std::out_of_range);  // no default
    // 0.30000000000000004 is the next double above 0.3, so even the smallest step past the bound
    // is refused. The message shows the bounds as 0.1 and 0.3, not with all the digits of their
    // binary values.
    expectOutcome(u, "p", {"-x", "0.30000000000000004"},
                  "p: invalid argument '0.30000000000000004' for '-x': a number from 0.1 to 0.3 "
                  "is expected");
    expectOutcome(u, "p", {"-n4"},
                  "p: invalid argument '4' for '-n': an integer from -3 to 3 is expected");
    // Accepted values are checked first; a bare optional value without a default is none.
    ASSERT_TRUE(u.addOptionValueAccept('n', "1", ""));
    ASSERT_TRUE(u.addOptionValueAccept('n', "x", ""));
    // 2 lies within -3 to 3 but isn't an accepted value, so the message lists the accepted ones.
    // The "x" of the next call passes that list and then fails as an integer.
    expectOutcome(u, "p", {"-n2"},
                  "p: invalid argument '2' for '-n'; valid arguments are '1' or 'x'");
    expectOutcome(u, "p", {"-nx"},
                  "p: invalid argument 'x' for '-n': an integer from -3 to 3 is expected");
    ASSERT_TRUE(u.setOptionValueOptional('n'));
    expectOutcome(u, "p", {"-n"}, nullptr);
    // A bare -n counts as given once, yet there is no text and no default to convert, so asking
    // for its integer throws.
    EXPECT_EQ(u.getOptionValuesCount('n'), 1u);
    EXPECT_THROW(u.getOptionInteger('n', 0), std::out_of_range);
}

TEST(UsageParseTest, SuggestsTheNearestName) {
    struct Case {
        std::vector<std::string> args;
        const char *error;
    };
    // A name is suggested when it is at most two edits away and twice the edits stay below the
    // typed length. "colr" needs one edit and 2 < 4 holds; "ocl" would need two and 4 < 3 fails.
    // "exactly" is two from "exact" and 4 < 7 holds. The part from '=' on doesn't count, as
    // "--clor=x" shows. A unique prefix is a match already and never gets as far as a suggestion.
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
    // "kilo" and "kile" are both one edit from "kilx", and the one registered first is the one
    // suggested.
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
            // The registered name starts with 'x' and the typed one with 'y', so the typed word is
            // neither the name nor a prefix of it, and each of the 196 pairs ends in an error. It
            // also keeps the name from being empty when b is.
            ASSERT_TRUE(one.addOptionLongOnly("x" + b, "b"));
            one.setSuggestions(true);
            std::vector<std::string> args = {"--y" + a};
            const size_t d = editsWithinTwo("x" + b, "y" + a);
            // a.size() + 1 is the typed length with its 'y'. For "ab" against "ab" the distance is
            // 1 and 2 < 3, so the name is suggested. For two empty words it is also 1, but 2 < 1
            // fails.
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
// Clang announces its sanitizers through __has_feature. The test for it is nested because a
// preprocessor without it couldn't read the call in the same condition.
#define VELKPP_TEST_SANITIZED 1
#endif
#endif

#if defined(__linux__) && !defined(VELKPP_TEST_SANITIZED)
// In a child process that may grow by 512 MiB: a parse of a 32 MiB mistyped option with
// suggestions on, which ends the process with 0 when it gives the message without one.
void parseHugeMistypeWithin512MiB() {
    // The first field of statm is the size of the process's address space in pages. It stays 0
    // when it can't be read, and the function then gives up with code 2.
    long pages = 0;
    if (std::FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    // RLIMIT_AS bounds the whole address space, so what is mapped already has to be added to the
    // 512 MiB of growth.
    const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) +
                        (rlim_t{512} << 20);
    const rlimit limit{room, room};
    // Each way out has its own code: 2 when the limit can't be set, 3 when the option can't be
    // added, 4 for a wrong result. _Exit ends the child without running exit handlers or
    // destructors.
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
        std::_Exit(2);
    velk::Usage u("p");
    if (!u.addOptionLongOnly("ab", "a"))
        std::_Exit(3);
    u.setSuggestions(true);
    Args argv({"p", "--" + std::string(size_t{32} << 20, 'x')});
    std::string error;
    const bool ok = u.setArguments(argv.argc(), argv.argv(), &error);
    // The message is the 32 MiB of typed letters plus 27 characters: 26 for "p: unrecognized
    // option '--" and one for the closing quote. A suggestion would make it longer and end in code
    // 4.
    std::_Exit(!ok && error.size() == (size_t{32} << 20) + 27 ? 0 : 4);
}

// A suggestion is looked for only among names whose length is within two of the typed
// one: a mistyped option of 32 MiB builds no table of 32 MiB by a name's length (1 GiB
// for "--ab").
TEST(UsageParseTest, SuggestionsForHugeArgumentsStaySmall) {
    // The death test runs the function in a child process, so the limit doesn't stay on the test
    // program. Running out of memory would end the child with another status than 0.
    EXPECT_EXIT(parseHugeMistypeWithin512MiB(), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
