// SPDX-License-Identifier: MIT
// Combining descriptions: import and update.
#include "UsageFixtures.h"

#include <velkpp/Usage.hpp>

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace {

TEST(UsageCombineTest, LongNamesTravelWithDefinitions) {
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

TEST(UsageCombineTest, ImportAddsDefinitionsAndParagraphs) {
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

TEST(UsageCombineTest, UpdateReplacesDefinitions) {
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

TEST(UsageCombineTest, ImportAndUpdateCarryLongOnlyOptionsAliasesAndKinds) {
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

}  // namespace
