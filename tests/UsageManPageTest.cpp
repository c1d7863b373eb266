// SPDX-License-Identifier: MIT
// The manual page through mandoc and groff: what the linters say, how it renders, what it
// escapes and refuses.
#include "UsageShell.h"
#include "UsageVcs.h"

#include <velkpp/Usage.hpp>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// The page through both linters: no line of output, exit status 0.
void expectLintClean(const std::string &page) {
    const Sandbox box;
    // mandoc checks the file's name against the section of .TH.
    const std::string section = page.substr(page.find("\" \"") + 3);
    const std::string file = box.dir + "/page." + section.substr(0, section.find('"'));
    writeFile(file, page);
    for (const std::string &lint :
         {std::string("mandoc -Tlint -Wstyle "), std::string("groff -man -ww -z ")}) {
        if (!have(lint.substr(0, lint.find(' ')).c_str())) {
            ADD_FAILURE() << lint << "is not installed";
            continue;
        }
        int status = 0;
        EXPECT_EQ(run(lint + shellWord(file) + " 2>&1", &status), "") << lint << "\n" << page;
        EXPECT_EQ(status, 0) << lint;
    }
}

// The page as mandoc shows it in plain text, without the overstriking of bold.
std::string rendered(const std::string &page) {
    const Sandbox box;
    writeFile(box.dir + "/page.1", page);
    const std::string text = run("mandoc -Tascii -Owidth=200 " + shellWord(box.dir + "/page.1"));
    std::string plain;  // "X\bX" is a bold X, "_\bX" an underlined one
    for (const char c : text) {
        if (c == '\b' && !plain.empty())
            plain.pop_back();
        else
            plain += c;
    }
    return plain;
}

bool startsWith(const std::string &text, const std::string &start) {
    return text.compare(0, start.size(), start) == 0;
}

TEST(UsageManPageTest, DescribesConv) {
    const std::string page = makeConv().getManPage("1", "2026-12-31");
    EXPECT_TRUE(startsWith(page, ".TH \"CONV\" \"1\" \"2026-12-31\"\n.SH NAME\n")) << page;
    expectLintClean(page);
    const std::string text = rendered(page);
    for (const char *want :
         {"conv - Converts one file.", "conv [-d DIR] [-h] -i FILE [-m MODE]", "-m, --mode MODE",
          "conversion mode, one of 'fast', 'full' or "
          "'exact' (default: fast)",
          "fast   quick pass", "Exit status is 0 on success."})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    for (const char *section : {"NAME", "SYNOPSIS", "OPTIONS"})
        EXPECT_NE(text.find(std::string("\n") + section + "\n"), std::string::npos) << section;
    // The one-line first paragraph is NAME's alone, and no other paragraph remains.
    EXPECT_EQ(text.find("\nDESCRIPTION\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Converts one file."), text.rfind("Converts one file.")) << text;
}

TEST(UsageManPageTest, DescribesCommands) {
    const std::string page = makeVcs().getManPage("1", "2026-12-31");
    expectLintClean(page);
    const std::string text = rendered(page);
    for (const char *want :
         {"\nCOMMANDS\n", "vcs [-C DIR] [-v] [COMMAND [ARG]...]", "vcs commit [-a] -m MSG",
          "Record changes.", "vcs remote add [-f]", "-f, --format FORMAT"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

TEST(UsageManPageTest, DescribesEveryForm) {
    const std::string page = makeHead().getManPage("1", "2026-12-31");
    expectLintClean(page);
    const std::string text = rendered(page);
    for (const char *want :
         {"head [-n NUM] [-q] [-z] [--color[=WHEN]] [--width COLS] DIR [FILE]...",
          "-q, --quiet, --silent", "--color[=WHEN]", "\nOPERANDS\n", "where to look"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

// Lines that roff would read as requests, backslashes, blank lines and blanks at the
// end of a line come out as the text said.
TEST(UsageManPageTest, EscapesWhatRoffWouldRead) {
    velk::Usage usage("dry-run");
    usage.addUsageBegin("First line.\n.SH not a heading\n'tm not a request\n"
                        "back\\slash and \\fBno bold\\fR\n\nafter a blank line   ");
    usage.addUsageEnd(".\n'");
    ASSERT_TRUE(usage.addOption('n', ".starts with a dot") && usage.addOptionLong('n', "dry-run") &&
                usage.addOption('x', "", "A\\B", "c:\\d", true));
    // Newlines inside a type, a default or an accepted value would end a macro's line.
    ASSERT_TRUE(usage.addOption('t', "typed", "T\n.SH T", "d\n.x", false) &&
                usage.addOptionValueAccept('t', "a\n'b", "c"));
    const std::string page = usage.getManPage("8", "2026-01-02");
    expectLintClean(page);
    for (const char *request : {"\n.SH T", "\n.x", "\n'b"})
        EXPECT_EQ(page.find(request), std::string::npos) << request << "\n" << page;
    EXPECT_NE(page.find("\\fB\\%\\-n\\fR, \\fB\\%\\-\\-dry\\-run\\fR"), std::string::npos) << page;
    EXPECT_NE(page.find("\n\\&.SH not a heading\n\\&'tm not a request\n"), std::string::npos);
    const std::string text = rendered(page);
    for (const char *want : {"dry-run - First line.", ".SH not a heading", "'tm not a request",
                             "back\\slash and \\fBno bold\\fR", ".starts with a dot", "-x A\\B",
                             "(default: c:\\d)", "--dry-run"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    EXPECT_EQ(text.find("after a blank line   "), std::string::npos);

    // Text lines longer than 80 bytes are filled at blanks, and a piece that would start
    // with a dot is shielded too.
    velk::Usage wide("wide");
    std::string words;
    for (int i = 0; i < 40; ++i)
        words += i == 16 ? ".dot " : "word ";  // the second line starts at the 17th
    wide.addUsageBegin("Wide text.");          // NAME's; the words go to DESCRIPTION
    wide.addUsageBegin(words + std::string(100, 'x') + " end");
    const std::string filled = wide.getManPage("1", "2026-12-31");
    // A word past 80 bytes keeps a line of its own, which mandoc accepts; groff warns that
    // it cannot break a word wider than its line, so the linted page stops before it.
    expectLintClean(filled.substr(0, filled.find(std::string(100, 'x'))) + "\n");
    EXPECT_NE(filled.find("\n\\&.dot word"), std::string::npos) << filled;
    EXPECT_NE(rendered(filled).find("word word .dot word"), std::string::npos) << filled;
}

// Paragraphs that start with empty lines, in the description, a command and the closing
// text, and tabs in filled text: the linters find nothing, and the text stays.
TEST(UsageManPageTest, BlankLinesAndTabsLintClean) {
    velk::Usage usage("p");
    usage.addUsageBegin("First line.\n\nAfter a blank.\tA tab.");
    usage.addUsageBegin("\n \nStarts blank.");
    ASSERT_TRUE(usage.addOption('a', "desc\n\nwith a blank\tand a tab"));
    usage.addUsageEnd("\nThe end.");
    velk::Usage command("cmd");
    command.addUsageBegin("\nStarts blank too.");
    ASSERT_TRUE(usage.addCommand(command));
    const std::string page = usage.getManPage("1", "2027-01-04");
    expectLintClean(page);
    const std::string text = rendered(page);
    for (const char *words : {"After a blank. A tab.", "Starts blank.", "with a blank and a tab",
                              "The end.", "Starts blank too."})
        EXPECT_NE(text.find(words), std::string::npos) << words << "\n" << text;
}

// NAME takes a one-line first paragraph, which DESCRIPTION then leaves out; a first paragraph
// of more lines stays DESCRIPTION's. Names are never hyphenated, however narrow the page.
TEST(UsageManPageTest, NameIsNotRepeatedAndNamesAreNotHyphenated) {
    velk::Usage usage("tool");
    usage.addUsageBegin("Does one thing.");
    usage.addUsageBegin("In detail.");
    ASSERT_TRUE(usage.addOptionLongOnly("extraordinarily-long-option-name", "a long name") &&
                usage.addCommand(velk::Usage("sub")));
    const std::string page = usage.getManPage("1", "2027-01-04");
    expectLintClean(page);
    const std::string text = rendered(page);
    EXPECT_EQ(text.find("Does one thing."), text.rfind("Does one thing.")) << text;
    EXPECT_NE(text.find("\nDESCRIPTION\n       In detail."), std::string::npos) << text;
    velk::Usage two_lines("tool");
    two_lines.addUsageBegin("Does one thing,\nin two lines.");
    EXPECT_NE(rendered(two_lines.getManPage("1", "2027-01-04")).find("DESCRIPTION"),
              std::string::npos);
    // groff at a line length of 20 ens: the name stays whole.
    const Sandbox box;
    writeFile(box.dir + "/tool.1", page);
    const std::string narrow = run("groff -man -Tascii -P-c -P-b -P-u -rLL=20n " +
                                   shellWord(box.dir + "/tool.1") + " 2>/dev/null");
    EXPECT_NE(narrow.find("--extraordinarily-long-option-name"), std::string::npos) << narrow;
    // At 23 ens a line of the vcs page ends within COMMAND, which roff hyphenated.
    writeFile(box.dir + "/vcs.1", makeVcs().getManPage("1", "2027-01-04"));
    const std::string synopsis = run("groff -man -Tascii -P-c -P-b -P-u -rLL=23n " +
                                     shellWord(box.dir + "/vcs.1") + " 2>/dev/null");
    EXPECT_EQ(synopsis.find("COM-"), std::string::npos) << synopsis;
}

TEST(UsageManPageTest, RefusesWhatWouldBreakItsHeading) {
    const velk::Usage conv = makeConv();
    EXPECT_THROW(conv.getManPage("", "2026-12-31"), std::invalid_argument);
    EXPECT_THROW(conv.getManPage("1\t", "2026-12-31"), std::invalid_argument);
    EXPECT_THROW(conv.getManPage("1", "2026-12-31\n.SH X"), std::invalid_argument);
    EXPECT_THROW(velk::Usage().getManPage("1", "2026-12-31"), std::invalid_argument);
    EXPECT_THROW(velk::Usage("a\nb").getManPage("1", "2026-12-31"), std::invalid_argument);
    // A section and a date are otherwise the caller's: they pass through.
    EXPECT_TRUE(startsWith(conv.getManPage("3p", "31 December 2026"),
                           ".TH \"CONV\" \"3p\" \"31 December 2026\"\n"));
    expectLintClean(velk::Usage("bare").getManPage("1", "2026-12-31"));
    const std::string quote = velk::Usage("say \"hi\"").getManPage("1", "2026-12-31");
    expectLintClean(quote);
    EXPECT_NE(rendered(quote).find("SAY \"HI\""), std::string::npos) << rendered(quote);
}

}  // namespace
