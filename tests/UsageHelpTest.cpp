// SPDX-License-Identifier: MIT
// The --help text in GNU form: entries, columns, wrapping.
#include "UsageFixtures.h"

#include <velkpp/Usage.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

// Compares the text of getHelp with whole expected strings, then checks rules that have to hold at
// many widths. The first test pins the layout of one description at the default width and at 40.
// The other two feed in paragraphs, heads and words that are awkward to wrap, split the result at
// its newlines and judge each line alone, so they need no expected text. Descriptions are built
// first and getHelp is called last, and each test has its own Usage.
TEST(UsageHelpTest, HelpTextInGnuForm) {
    velk::Usage u = makeHead();
    u.addUsageBegin("Print the first lines of each FILE.");
    u.addUsageEnd("Exit status is 0 on success.");
    // The longest head, "  -q, --quiet, --silent", takes 23 columns, so with two blanks after it
    // the descriptions start at column 25. Notes on accepted values go two columns deeper, at 27.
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
    // With no options, operands or paragraphs only the usage line remains: no [OPTION]... and no
    // blank line after it.
    EXPECT_EQ(velk::Usage("p").getHelp(), "Usage: p\n");
}

TEST(UsageHelpTest, HelpTextWrapsWithoutTrailingBlanks) {
    velk::Usage u("prog");
    u.addUsageBegin("A  paragraph with  doubled blanks, a trailing one \nand a second line.");
    // Fifty letters without a blank can't be wrapped, so at widths below 50 this word makes a line
    // longer than the width.
    u.addUsageBegin(std::string(50, 'w') + " unbreakable");
    // The empty description puts nothing after the head, so the blank of "T " would end the line
    // if it weren't trimmed.
    ASSERT_TRUE(u.addOption('x', "", "T ", "", true));  // a head ending in a blank
    // The blank line inside the description has to come out empty, not as an indent of blanks
    // alone.
    ASSERT_TRUE(u.addOption('y', "a description long enough to need several lines at most "
                                 "widths, with a\n\nblank line in it"));
    ASSERT_TRUE(u.addOperand("SOME-VERY-LONG-OPERAND-NAME", "described", true, false));
    // Starting at 0 covers widths that leave no room for the column or even for one letter;
    // getHelp must still return.
    for (size_t width = 0; width <= 90; ++width) {
        SCOPED_TRACE(width);
        const std::string help = u.getHelp(width);
        EXPECT_EQ(help.back(), '\n');
        size_t start = 0;
        // The loop sees a line only when a newline ends it, so the check of help.back() above also
        // makes sure the last line is looked at.
        for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = help.substr(start, end - start);
            EXPECT_TRUE(line.empty() || line.back() != ' ') << "[" << line << "]";
            // Longer than the width only as one word after its indent, or as a head.
            const size_t first = line.find_first_not_of(' ');
            // Three kinds of line may exceed the width here: option heads, known by their '-', the
            // long operand's head, known by "SOME", and the usage line.
            if (line.size() > width && first != std::string::npos && line[first] != '-' &&
                line.find("SOME") == std::string::npos && line.compare(0, 7, "Usage: ") != 0) {
                EXPECT_EQ(line.find(' ', first), std::string::npos) << "[" << line << "]";
            }
        }
    }
}

// Every line is shorter than the width, as GNU's tools keep theirs at 80, but a line that
// holds one word of the width or more.
TEST(UsageHelpTest, EveryLineIsShorterThanTheWidth) {
    velk::Usage u = makeHead();
    const std::string words = "a paragraph of words that wrap at many places, some long";
    // The word of 40 letters is wider than or as wide as the widths 20, 39 and 40, and needs a
    // line to itself there. At 41 it is just short enough to count as an ordinary line.
    u.addUsageBegin(words + " " + std::string(40, 'w') + " " + words);
    u.addUsageEnd(words + " " + words);
    for (const size_t width : {size_t{20}, size_t{39}, size_t{40}, size_t{41}, size_t{80}}) {
        SCOPED_TRACE(width);
        const std::string help = u.getHelp(width);
        size_t start = 0;
        for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = help.substr(start, end - start);
            const size_t text = line.find_first_not_of(' ');
            // An empty line gives npos and so isn't one word, but its size of 0 passes the width
            // check. Heads and the usage line have no exemption here, unlike in the test above.
            const bool one_word =
                text != std::string::npos && line.find(' ', text) == std::string::npos;
            EXPECT_TRUE(line.size() < width || one_word) << "'" << line << "'";
        }
    }
}

}  // namespace
