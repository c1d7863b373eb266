// SPDX-License-Identifier: MIT
// The usage text and summary: forms, value lists, markers, cuts, order; what registration refuses.
#include "UsageFixtures.h"

#include <velkpp/Usage.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

// Registers the conv options in all six orders and expects the same bytes back, so the output
// order comes from the option codes and not from the order of the calls.
TEST(UsageTextTest, RendersConvWhateverTheOrderOfAdding) {
    // Has to start sorted: std::next_permutation returns false once it wraps round to the sorted
    // order, so starting at "mih" would test one order instead of six.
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

TEST(UsageTextTest, RendersNameOnly) {
    const std::string text = velk::Usage("hi!").getUsage();
    EXPECT_EQ(text, "USAGE\n    hi!\n\nDESCRIPTION\n");
    // Counts the pieces by hand: 6 bytes for the USAGE line, 8 for the indented name, 1 for the
    // blank line and 12 for the DESCRIPTION line.
    EXPECT_EQ(text.size(), 27u);
    EXPECT_EQ(velk::Usage().getUsage(), "USAGE\n    \n\nDESCRIPTION\n");
    EXPECT_EQ(velk::Usage("hi!").getSummary(), "hi!");
    EXPECT_EQ(velk::Usage().getSummary(), "");
}

// Brackets in the summary and "optional" in the first line both follow from must being false. A
// flag is bracketed too, but its first line does not say optional. A default appears in the first
// line only, even when the option is required.
TEST(UsageTextTest, SummaryAndFirstLineForms) {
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
        // The two-argument overload registers a flag and the five-argument one an option with a
        // value. That is why the first row and the two empty-type rows differ: "-x" plus one space
        // for the flag, but "-x", a space, an empty type and another space for the option.
        if (c.flag)
            ASSERT_TRUE(u.addOption('x', "d"));
        else
            ASSERT_TRUE(u.addOption('x', "d", c.type, c.def, c.must));
        EXPECT_EQ(u.getUsage(), std::string("USAGE\n    p ") + c.summary + "\n\nDESCRIPTION\n" +
                                    c.first + "        d\n\n");
    }
}

// The list joins its last two values with " or " and earlier ones with ", ". A value with an empty
// description stays in the list but gets no line of its own, so 'a', 'b' or 'c' with a blank b is
// followed by lines for a and c only.
TEST(UsageTextTest, ValueListsAndValueLines) {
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
        // With the marker as the whole description, the text after the eight spaces is exactly the
        // generated list.
        ASSERT_TRUE(u.addOption('x', "<values>", "T", "", true));
        for (const auto &v : c.accept)
            ASSERT_TRUE(u.addOptionValueAccept('x', v.first, v.second));
        EXPECT_EQ(details(u), std::string("    -x T \n") + c.want + "\n");
    }
    velk::Usage u("p");
    ASSERT_TRUE(u.addOption('x', "", "T", "", true));
    EXPECT_EQ(details(u), "    -x T \n        \n\n");  // empty description: eight spaces
}

// The rows fix the order of filling: "<type>" first, then "<values>". A type of "<values>" is
// therefore expanded in turn and gives 'a', while an accepted value of "<type>" arrives after the
// type pass and stays as written.
TEST(UsageTextTest, FillsEveryMarker) {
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
        // An empty value in the table means that nothing is registered, which is how the second
        // row gets "... (anything)".
        if (*c.value != '\0') {
            ASSERT_TRUE(u.addOptionValueAccept('x', c.value, ""));
        }
        const std::string text = details(u);
        // Steps over the option's first line; the substr below then takes the description line
        // without its newline. For the first row that leaves eight spaces and T/T 'a'|'a'.
        const size_t line = text.find('\n') + 1;
        EXPECT_EQ(text.substr(line, text.find('\n', line) - line),
                  std::string("        ") + c.want);
    }
}

TEST(UsageTextTest, MarkerFillThatNeverEndsThrows) {
    // Each fill of "<type>" forms a new "<type>" further on, longer every time.
    velk::Usage u("p");
    // Registration accepts the pair, and the failure comes when the text is rendered. The first
    // fill gives "<type>pe><ty<ty", the second "pe>pe><ty<type><ty<ty", and so on. stringReplace
    // ends such growth with std::length_error, which getUsage lets through.
    ASSERT_TRUE(u.addOption('t', "<ty<type>", "pe>pe><ty<ty", "", false));
    EXPECT_THROW(u.getUsage(), std::length_error);
}

// Puts conversions such as %s and %n in the name, paragraphs, type, default, value and
// descriptions. Used as a format, any of them would read arguments that were not passed. The begin
// paragraph also shows that only its first line is indented: "next line" starts at column zero.
TEST(UsageTextTest, WritesPercentSignsAndParagraphsLiterally) {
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

TEST(UsageTextTest, CutsFormattedPiecesAt8191BytesAndTextsAtNul) {
    const std::string head = "USAGE\n    p ", tail = "\n\nDESCRIPTION\n";
    // The heading: ten bytes, then the name's first 8181.
    const velk::Usage longName(std::string(9000, 'n'));
    // The cut applies to one formatted piece, not to the whole text: 10 + 8181 = 8191 bytes fill
    // the heading, and the tail still follows complete.
    EXPECT_EQ(longName.getUsage(), "USAGE\n    " + std::string(8181, 'n') + tail);
    EXPECT_EQ(longName.getSummary(), std::string(8181, 'n'));
    EXPECT_EQ(velk::Usage(std::string("a\0b", 3)).getSummary(), "a");

    // A long type: the summary loses its bracket, the first line its newline.
    velk::Usage longType("p");
    ASSERT_TRUE(longType.addOption('x', "d", std::string(9000, 'T'), "", false));
    // The summary piece "[-x " takes 4 bytes and leaves 8187 for the type; the first line's "
    // -x " takes 7 and leaves 8184. The " (optional)" note is lost with the newline, so the
    // description runs on directly after the type.
    EXPECT_EQ(longType.getUsage(), head + "[-x " + std::string(8187, 'T') + tail + "    -x " +
                                       std::string(8184, 'T') + "        d\n\n");
    EXPECT_EQ(longType.getSummary(), "p [-x " + std::string(8187, 'T'));

    // A NUL ends the default and the value where they are formatted, not in the list.
    velk::Usage nul("p");
    // The explicit length keeps the NUL inside the string; built from the bare literal, it would
    // stop at "f".
    ASSERT_TRUE(nul.addOption('x', "<values>", "T", std::string("f\0g", 3), true));
    ASSERT_TRUE(nul.addOptionValueAccept('x', std::string("a\0b", 3), "d"));
    // The list is inserted as a string and keeps all three bytes of the value, while the default
    // and the value's own line stop at the NUL. The closing quote and bracket after f still
    // appear, because only the argument ends early.
    EXPECT_EQ(nul.getUsage(), head + "-x T" + tail + "    -x T (defuault='f')\n        '" +
                                  std::string("a\0b", 3) + "'\n        a : d\n\n");
}

// Where plain char is signed, \x80 and \xe9 are negative and would sort before 'A'; compared as
// unsigned codes they come last.
TEST(UsageTextTest, OrdersByUnsignedCode) {
    velk::Usage u("p");
    // The literal is split because a hex escape takes in every hex digit after it: "\xe9A" and
    // "\x80a" would each be read as one oversized escape.
    for (const char c : std::string("b\xe9"
                                    "A\x80"
                                    "aZ"))
        ASSERT_TRUE(u.addOption(static_cast<unsigned char>(c), "d"));
    EXPECT_EQ(u.getUsage(), "USAGE\n    p [-A] [-Z] [-a] [-b] [-\x80] [-\xe9]\n\nDESCRIPTION\n"
                            "    -A \n        d\n\n    -Z \n        d\n\n"
                            "    -a \n        d\n\n    -b \n        d\n\n"
                            "    -\x80 \n        d\n\n    -\xe9 \n        d\n\n");
}

TEST(UsageTextTest, RefusesBadRegistrations) {
    velk::Usage u = makeConv("him");
    EXPECT_FALSE(u.addOption('h', "again"));
    EXPECT_FALSE(u.addOption('i', "again", "T", "", false));
    EXPECT_FALSE(u.addOption(0, "nul"));
    EXPECT_FALSE(u.addOption('-', "dash", "T", "", false));
    EXPECT_FALSE(u.addOptionValueAccept('q', "v", ""));      // no such option
    EXPECT_FALSE(u.addOptionValueAccept('h', "v", ""));      // takes no value
    EXPECT_FALSE(u.addOptionValueAccept('m', "full", "x"));  // already accepted
    // A refused call must leave no trace, so the text still has to match the untouched conv.
    EXPECT_EQ(u.getUsage(), convText);
    EXPECT_TRUE(u.addOption(0xff, "high"));
}

TEST(UsageTextTest, LongNamesChangeOnlyTheFirstLine) {
    velk::Usage u = makeConv("him");
    ASSERT_TRUE(u.addOptionLong('m', "mode"));
    ASSERT_TRUE(u.addOptionLong('h', "help"));
    std::string want = convText;
    // The four leading spaces keep the search on the description lines, as the summary holds
    // "[-h]" and "[-m MODE]" without them. The counts 8 and 11 are the lengths of the strings
    // searched for and must change with them.
    want.replace(want.find("    -h \n"), 8, "    -h, --help \n");
    want.replace(want.find("    -m MODE"), 11, "    -m, --mode MODE");
    EXPECT_EQ(u.getUsage(), want);
    EXPECT_EQ(u.getSummary(), "conv [-h] -i FILE [-m MODE]");  // short only
}

TEST(UsageTextTest, RefusesBadLongNames) {
    velk::Usage u = makeConv("him");
    ASSERT_TRUE(u.addOptionLong('m', "mode"));
    // Taken after the good registration, so the comparison below shows only what the refused calls
    // did.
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
    // Also shows that none of the refused names was kept for h, since an option that has a long
    // name refuses a second one. A long name may equal the option's own letter.
    EXPECT_TRUE(u.addOptionLong('h', "h"));                 // as short as it gets
    EXPECT_TRUE(u.addOptionLong('i', "in-file_2.x~!'\""));  // any other printable byte
}

TEST(UsageTextTest, RendersOptionalValuesLongOnlyOptionsAndAliases) {
    const velk::Usage u = makeHead();
    // Options with a letter are summarised by the letter alone, and those without one follow under
    // their long names. An optional value is attached, as "-c[WHEN]", while the description lines
    // write it after the long name as "--color[=WHEN]".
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

TEST(UsageTextTest, RefusesBadLongOnlyAliasKindAndOperandRegistrations) {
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
    // A range is checked against the default already registered, with both ends included: 11 to 20
    // is refused here, and 10 to 10 is accepted below.
    EXPECT_FALSE(u.setOptionInteger('n', 11, 20));  // the default 10 is outside
    EXPECT_FALSE(u.setOptionInteger('n', 5, 4));    // min above max
    EXPECT_FALSE(u.setOptionInteger("nope", 0, 1));
    EXPECT_FALSE(u.setOptionNumber('c', 0, 1));  // the default "auto" is no number
    EXPECT_FALSE(u.setOptionNumber('o', 1, 0));
    // NaN needs its own refusal, because every ordered comparison with it is false and a test for
    // min above max would let it pass.
    EXPECT_FALSE(u.setOptionNumber('o', std::nan(""), 1));
    // The repeated FILE takes all remaining arguments, so no operand may follow it.
    EXPECT_FALSE(u.addOperand("MORE", "after a repeated one", false, false));
    EXPECT_FALSE(u.addOperand("FILE", "again", false, false));
    EXPECT_EQ(u.getUsage(), before);
    EXPECT_TRUE(u.addOptionAlias('o', "out"));  // the first long name may come as an alias
    EXPECT_TRUE(u.setOptionInteger('n', 10, 10));

    velk::Usage ops("p");
    EXPECT_FALSE(ops.addOperand("", "empty", true, false));
    EXPECT_TRUE(ops.addOperand("A", "", false, false));
    // With an optional A before it, a required B would leave a single argument ambiguous. The
    // refusal does not reserve the name: the optional, repeated B below is accepted.
    EXPECT_FALSE(ops.addOperand("B", "required after optional", true, false));
    EXPECT_TRUE(ops.addOperand("B", "", false, true));
}

}  // namespace
