// SPDX-License-Identifier: MIT
// The completion scripts run in the real shells (bash by its registered function, fish by
// complete -C, zsh through zpty), and the manual page goes through mandoc and groff.
#include "UsageVcs.h"

#include <velkpp/Usage.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Words = std::vector<std::string>;

// The test's own quoting, for the shell lines it writes: single quotes, ' as '\''.
std::string shellWord(const std::string &text) {
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Standard output of a shell command, and its exit status in *status.
std::string run(const std::string &command, int *status = nullptr) {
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

bool have(const char *program) {
    return run(std::string("command -v ") + program + " >/dev/null 2>&1 && echo yes") == "yes\n";
}

void writeFile(const std::string &path, const std::string &text) {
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

// One line typed up to the cursor, what precedes the value in the word being completed
// (each shell keeps it or not; it is cut off before comparing), and what must be offered.
struct Case {
    const char *line;
    const char *lead;
    Words want;
};

// The blocks "== N" then one candidate a line, as the drivers below print them; each
// candidate loses a fish description, the lead of its case and a directory's '/'.
std::vector<std::set<std::string>> parseBlocks(const std::string &out,
                                               const std::vector<Case> &cases, bool unquote) {
    std::vector<std::set<std::string>> blocks;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 3, "== ") == 0) {
            blocks.emplace_back();
            continue;
        }
        if (blocks.empty() || blocks.size() > cases.size())
            continue;
        line = line.substr(0, line.find('\t'));
        if (unquote)  // bash's candidates are quoted for its command line, a \ before a byte
            for (size_t k = 0; k < line.size(); ++k)
                if (line[k] == '\\')
                    line.erase(k, 1);
        const std::string lead = cases[blocks.size() - 1].lead;
        if (!lead.empty() && line.compare(0, lead.size(), lead) == 0)
            line.erase(0, lead.size());
        if (line.size() > 1 && line.back() == '/')
            line.pop_back();
        blocks.back().insert(line);
    }
    return blocks;
}

// The words bash gives the completion function for line: split at blanks and, with
// breaks (bash's default COMP_WORDBREAKS), at '=' and ':' too, a run of them a word of its
// own ("--mode=fu" is "--mode", "=", "fu").
Words bashWords(const std::string &line, bool breaks) {
    Words words;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        size_t start = 0;
        while (start < word.size()) {
            const bool at_break = word[start] == '=' || word[start] == ':';
            size_t stop = start;
            while (stop < word.size() && breaks &&
                   (word[stop] == '=' || word[stop] == ':') == at_break)
                ++stop;
            if (!breaks)
                stop = word.size();
            words.push_back(word.substr(start, stop - start));
            start = stop;
        }
    }
    if (line.empty() || line.back() == ' ')
        words.emplace_back();
    return words;
}

// bash --norc --noprofile (so no bash-completion package is loaded) sources the script
// and calls the function `complete -p` names for the program with each case's words, and
// COMP_LINE and COMP_POINT as bash sets them; without breaks, COMP_WORDBREAKS holds
// neither '=' nor ':'.
std::string bashRun(const Sandbox &box, const std::string &script, const std::string &prog,
                    const std::vector<Case> &cases, bool breaks) {
    std::string driver = "cd " + shellWord(box.files) + " || exit 1\nsource " + shellWord(script) +
                         "\nf=$(complete -p " + shellWord(prog) +
                         ") || exit 1\nf=${f#*-F }\nf=${f%% *}\n";
    if (!breaks)
        driver += "COMP_WORDBREAKS=$' \\t\\n\"\\'><;|&('\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        const Words words = bashWords(cases[i].line, breaks);
        driver += "echo '== " + std::to_string(i) + "'\nCOMP_WORDS=(";
        for (const std::string &word : words)
            driver += " " + shellWord(word);
        driver +=
            ")\nCOMP_CWORD=" + std::to_string(words.size() - 1) +
            "\nCOMP_LINE=" + shellWord(cases[i].line) +
            "\nCOMP_POINT=" + std::to_string(std::string(cases[i].line).size()) +
            "\nCOMPREPLY=()\n\"$f\"\n((${#COMPREPLY[@]})) && printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    }
    writeFile(box.dir + "/driver.bash", driver);
    return run("bash --norc --noprofile " + shellWord(box.dir + "/driver.bash") + " 2>&1");
}

std::string fishRun(const Sandbox &box, const std::string &script, const std::vector<Case> &cases) {
    std::string driver =
        "cd " + shellWord(box.files) + "; or exit 1\nsource " + shellWord(script) + "\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string line;  // fish's single quotes take \' and \\ inside
        for (const char c : std::string(cases[i].line))
            line += c == '\'' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        driver += "echo '== " + std::to_string(i) + "'\ncomplete -C '" + line + "'\n";
    }
    writeFile(box.dir + "/driver.fish", driver);
    return run("fish --no-config " + shellWord(box.dir + "/driver.fish") + " 2>&1");
}

std::string zshRun(const Sandbox &box, const std::string &script, const std::vector<Case> &cases) {
    std::string command = "cd " + shellWord(box.files) + " && zsh -f " +
                          shellWord(VELKPP_SOURCE_DIR "/tests/completion/zsh-complete.zsh") + " " +
                          shellWord(script);
    for (const Case &c : cases)
        command += " " + shellWord(c.line);
    return run(command + " 2>&1");
}

// Every case of cases through the script of usage in shell; what each offers must be
// exactly its want.
// The script goes to the file named file in the sandbox ("script.SHELL" when empty).
void expectCompletions(const velk::Usage &usage, const std::string &prog, const std::string &shell,
                       const std::vector<Case> &cases, const std::string &file = "") {
    if (!have(shell.c_str()))
        GTEST_SKIP() << shell << " is not installed";
    const Sandbox box;
    ASSERT_FALSE(box.dir.empty());
    const std::string script = box.dir + "/" + (file.empty() ? "script." + shell : file);
    writeFile(script, usage.getCompletion(shell));
    int status = 0;
    run(shell + (shell == "fish" ? " --no-execute " : " -n ") + shellWord(script), &status);
    EXPECT_EQ(status, 0) << shell << " -n refuses the script";

    std::vector<std::string> outputs;
    if (shell == "bash") {
        outputs.push_back(bashRun(box, script, prog, cases, true));
        outputs.push_back(bashRun(box, script, prog, cases, false));
    } else if (shell == "fish") {
        outputs.push_back(fishRun(box, script, cases));
    } else {
        outputs.push_back(zshRun(box, script, cases));
    }
    for (const std::string &out : outputs) {
        std::vector<std::set<std::string>> got = parseBlocks(out, cases, shell == "bash");
        ASSERT_EQ(got.size(), cases.size()) << out;
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(shell + ": " + cases[i].line);
            const std::set<std::string> want(cases[i].want.begin(), cases[i].want.end());
            // fish offers "--color=" beside "--color" for a value that follows '=' only.
            for (const std::string &word : want)
                if (shell == "fish")
                    got[i].erase(word + "=");
            EXPECT_EQ(got[i], want);
        }
    }
}

// conv of the README, with a directory option: flags, a FILE, a DIR and accepted values.
velk::Usage makeConv() {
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

const Words convOptions = {"-d", "--directory", "-h", "--help", "-i", "--input", "-m", "--mode"};
const Words modes = {"fast", "full", "exact"};

// What every shell offers for conv.
const std::vector<Case> convCases = {
    {"conv -", "", convOptions},
    {"conv --m", "", {"--mode"}},
    {"conv -h -", "", convOptions},      // after a flag
    {"conv --mode ", "", modes},         // the value as the next word
    {"conv --mode=", "--mode=", modes},  // the value after '='
    {"conv --mode=f", "--mode=", {"fast", "full"}},
    {"conv -m e", "", {"exact"}},
    {"conv -mf", "-m", {"fast", "full"}},    // the value in the same word
    {"conv -hm ", "", modes},                // a cluster ending in the option
    {"conv -i ", "", {"notes.txt", "sub"}},  // FILE: files and directories
    {"conv -i n", "", {"notes.txt"}},
    {"conv --input=n", "--input=", {"notes.txt"}},
    {"conv -d ", "", {"sub"}},  // DIR: directories only
    {"conv --directory=", "--directory=", {"sub"}},
    {"conv -m fast ", "", {}},  // the value was taken: an operand, and conv names none
    {"conv -- -", "", {}},      // "--" ends the options
};

TEST(UsageCompletionTest, BashCompletesOptionsAndValues) {
    expectCompletions(makeConv(), "conv", "bash", convCases);
}

TEST(UsageCompletionTest, FishCompletesOptionsAndValues) {
    expectCompletions(makeConv(), "conv", "fish", convCases);
}

TEST(UsageCompletionTest, ZshCompletesOptionsAndValues) {
    expectCompletions(makeConv(), "conv", "zsh", convCases);
}

// A long name typed as a unique prefix is read as setArguments reads it: bash and fish
// walk the words before the cursor themselves.
TEST(UsageCompletionTest, PrefixesOfLongNamesTakeTheirValues) {
    const std::vector<Case> cases = {
        {"conv --mo ", "", modes},
        {"conv --dir ", "", {"sub"}},
        {"conv --i x -", "", convOptions},
    };
    expectCompletions(makeConv(), "conv", "bash", cases);
    expectCompletions(makeConv(), "conv", "fish", cases);
}

// The tool's options before the command word, the command's after it.
const std::vector<Case> vcsCases = {
    {"vcs ", "", {"commit", "log", "remote"}},
    {"vcs c", "", {"commit"}},
    {"vcs -", "", {"-C", "--chdir", "-v", "--verbose"}},
    {"vcs -C ", "", {"sub"}},
    {"vcs -C sub ", "", {"commit", "log", "remote"}},
    {"vcs -- ", "", {"commit", "log", "remote"}},
    {"vcs -v commit -", "", {"-a", "--all", "-m", "--message"}},
    {"vcs log --format=", "--format=", {"oneline", "full"}},
    {"vcs log -f ", "", {"oneline", "full"}},
    {"vcs remote ", "", {"add", "remove"}},
    {"vcs remote add -", "", {"-f", "--fetch"}},
    {"vcs commit -m x ", "", {"notes.txt", "sub"}},  // commit's FILE operands
    {"vcs remote add ", "", {}},                     // NAME: anything
    {"vcs nosuch -", "", {}},
};

TEST(UsageCompletionTest, CompletesCommandsAndTheirOptions) {
    for (const char *shell : {"bash", "fish", "zsh"})
        expectCompletions(makeVcs(), "vcs", shell, vcsCases);
}

// Installed as zsh loads completion functions: _vcs on $fpath, autoloaded by compinit.
TEST(UsageCompletionTest, ZshLoadsTheScriptFromFpath) {
    expectCompletions(makeVcs(), "vcs", "zsh", {vcsCases[0], vcsCases[6], vcsCases[10]}, "_vcs");
}

// Every form of option and operand: a long-only option with a value, one with an optional
// value, an alias, a DIR operand and then FILEs.
velk::Usage makeHead() {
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

const std::vector<Case> headCases = {
    {"head -", "", {"-n", "--lines", "-q", "--quiet", "--silent", "-z", "--color", "--width"}},
    {"head --s", "", {"--silent"}},
    {"head --color=", "--color=", {"always", "never", "auto"}},
    {"head --color ", "", {"sub"}},  // an optional value is never the next word
    {"head --width ", "", {}},       // COLS: anything
    {"head --width 5 ", "", {"sub"}},
    {"head ", "", {"sub"}},  // the first operand is a DIR
    {"head sub ", "", {"notes.txt", "sub"}},
    {"head -q sub notes.txt n", "", {"notes.txt"}},  // FILE repeats
};

TEST(UsageCompletionTest, CompletesEveryFormOfOptionAndOperand) {
    for (const char *shell : {"bash", "fish", "zsh"})
        expectCompletions(makeHead(), "head", shell, headCases);
}

// Names and values that every shell reads as syntax reach the candidates as they are.
velk::Usage makeAwkward() {
    velk::Usage usage("my-tool.v2");
    EXPECT_TRUE(usage.addOption('p', "pick [one]: <values>", "WHAT", "", false) &&
                usage.addOptionLong('p', "pick:it") &&
                usage.addOptionValueAccept('p', "a b", "two words") &&
                usage.addOptionValueAccept('p', "it's", "") &&
                usage.addOptionValueAccept('p', "$HOME", "not expanded") &&
                usage.addOptionValueAccept('p', "x*y", "") &&
                usage.addOptionValueAccept('p', "semi;colon", "$(date)") &&
                usage.addOption('\'', "a quote") && usage.addOption('$', "a dollar") &&
                usage.addOption(' ', "a blank cannot be typed as a word") &&
                usage.addOption(0xe9, "neither can a byte above 127"));
    return usage;
}

TEST(UsageCompletionTest, QuotesEverythingItWrites) {
    const Words picks = {"a b", "it's", "$HOME", "x*y", "semi;colon"};
    const std::vector<Case> cases = {
        {"my-tool.v2 -", "", {"-$", "-'", "-p", "--pick:it"}},
        {"my-tool.v2 -p ", "", picks},
        {"my-tool.v2 -$ --pick:it ", "", picks},
    };
    for (const char *shell : {"bash", "fish"})
        expectCompletions(makeAwkward(), "my-tool.v2", shell, cases);
    // zsh offers the values quoted for its own command line; the words it is given are
    // what matters, and compadd -O shows them unquoted.
    expectCompletions(makeAwkward(), "my-tool.v2", "zsh", {cases[1]});

    // bash inserts its candidates as they are: they come quoted for its command line, and
    // a typed prefix in that quoting narrows them.
    const Sandbox box;
    const std::string script = box.dir + "/script.bash";
    writeFile(script, makeAwkward().getCompletion("bash"));
    const std::vector<Case> typed = {{"my-tool.v2 -p ", "", {}}, {"my-tool.v2 -p a\\", "", {}}};
    const std::string out = bashRun(box, script, "my-tool.v2", typed, true);
    EXPECT_EQ(out, "== 0\na\\ b\nit\\'s\n\\$HOME\nx\\*y\nsemi\\;colon\n== 1\na\\ b\n");
}

// A NUL byte in a text, which fish stops reading a script at: every shell loads the
// script whole and completes as without it.
TEST(UsageCompletionTest, TextsHoldingNulBytes) {
    velk::Usage sub("sub");
    sub.addUsageBegin(std::string("a\0command", 10));
    velk::Usage usage("nul");
    EXPECT_TRUE(usage.addOption('p', std::string("pick\0one", 8), "WHAT", "", false) &&
                usage.addOptionValueAccept('p', "one", std::string("the\0first", 9)) &&
                usage.addOptionValueAccept('p', "two", "") &&
                usage.addOption('q', std::string("'\0'", 3)) && usage.addCommand(sub));
    const std::vector<Case> cases = {
        {"nul -", "", {"-p", "-q"}},
        {"nul -p ", "", {"one", "two"}},
        {"nul ", "", {"sub"}},
    };
    for (const char *shell : {"bash", "fish", "zsh"})
        expectCompletions(usage, "nul", shell, cases);
}

TEST(UsageCompletionTest, RefusesOtherShellsAndNamelessPrograms) {
    const velk::Usage conv = makeConv();
    for (const char *shell : {"", "sh", "Bash", "tcsh", "bash "})
        EXPECT_THROW(conv.getCompletion(shell), std::invalid_argument) << shell;
    try {
        conv.getCompletion("csh");
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "velk::Usage::getCompletion: no completion for the shell 'csh' "
                               "(bash, zsh or fish)");
    }
    EXPECT_THROW(velk::Usage().getCompletion("bash"), std::invalid_argument);
}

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

TEST(UsageCompletionTest, ManPageOfConv) {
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
    for (const char *section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS"})
        EXPECT_NE(text.find(std::string("\n") + section + "\n"), std::string::npos) << section;
}

TEST(UsageCompletionTest, ManPageOfCommands) {
    const std::string page = makeVcs().getManPage("1", "2026-12-31");
    expectLintClean(page);
    const std::string text = rendered(page);
    for (const char *want :
         {"\nCOMMANDS\n", "vcs [-C DIR] [-v] [COMMAND [ARG]...]", "vcs commit [-a] -m MSG",
          "Record changes.", "vcs remote add [-f]", "-f, --format FORMAT"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

TEST(UsageCompletionTest, ManPageOfEveryForm) {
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
TEST(UsageCompletionTest, ManPageEscapesWhatRoffWouldRead) {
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
    EXPECT_NE(page.find("\\fB\\-n\\fR, \\fB\\-\\-dry\\-run\\fR"), std::string::npos) << page;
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
    wide.addUsageBegin(words + std::string(100, 'x') + " end");
    const std::string filled = wide.getManPage("1", "2026-12-31");
    // A word past 80 bytes keeps a line of its own, which mandoc accepts; groff warns that
    // it cannot break a word wider than its line, so the linted page stops before it.
    expectLintClean(filled.substr(0, filled.find(std::string(100, 'x'))) + "\n");
    EXPECT_NE(filled.find("\n\\&.dot word"), std::string::npos) << filled;
    EXPECT_NE(rendered(filled).find("word word .dot word"), std::string::npos) << filled;
}

TEST(UsageCompletionTest, ManPageRefusesWhatWouldBreakItsHeading) {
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
