// SPDX-License-Identifier: MIT
// The completion scripts run in the real shells (bash by its registered function, fish by
// complete -C, zsh through zpty).
#include "UsageShell.h"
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
    // The tool's own options go before the command word only: after it, -C is no option
    // of commit's, and its value is no directory but one of commit's FILEs.
    {"vcs commit -C ", "", {"notes.txt", "sub"}},
    {"vcs commit -", "", {"-a", "--all", "-m", "--message"}},
};

TEST(UsageCompletionTest, CompletesCommandsAndTheirOptions) {
    for (const char *shell : {"bash", "fish", "zsh"})
        expectCompletions(makeVcs(), "vcs", shell, vcsCases);
}

// Installed as zsh loads completion functions: _vcs on $fpath, autoloaded by compinit.
TEST(UsageCompletionTest, ZshLoadsTheScriptFromFpath) {
    expectCompletions(makeVcs(), "vcs", "zsh", {vcsCases[0], vcsCases[6], vcsCases[10]}, "_vcs");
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

// An accepted value with a colon keeps it, described or not.
TEST(UsageCompletionTest, ValuesKeepTheirColons) {
    velk::Usage usage("t");
    ASSERT_TRUE(usage.addOption('p', "pick", "WHAT", "", false) &&
                usage.addOptionValueAccept('p', "x:y", "with a colon") &&
                usage.addOptionValueAccept('p', "z", "") &&
                usage.addOptionValueAccept('p', "a:b:", ""));
    for (const char *shell : {"bash", "fish", "zsh"})
        expectCompletions(usage, "t", shell, {{"t -p ", "", {"x:y", "z", "a:b:"}}});
}

// fish reads the name after `complete -c` as a token once more: the script of a program
// whose name ends in a backslash loads, and its completions are there under that name.
TEST(UsageCompletionTest, FishLoadsAProgramNamedWithABackslash) {
    if (!have("fish"))
        GTEST_SKIP() << "fish is not installed";
    velk::Usage usage("t\\");
    ASSERT_TRUE(usage.addOption('a', "all"));
    const Sandbox box;
    const std::string script = box.dir + "/script.fish";
    writeFile(script, usage.getCompletion("fish"));
    // `complete -c NAME` lists NAME's completions; its name again as a token, `t\\`.
    const std::string fish = "source " + shellWord(script) + "; complete -c 't\\\\\\\\'";
    const std::string out = run("fish --no-config -c " + shellWord(fish) + " 2>&1");
    EXPECT_NE(out.find("-s a -d all"), std::string::npos) << out;
    EXPECT_EQ(out.find("Invalid token"), std::string::npos) << out;
}

// fish shows each accepted value with its own description, and one without none, never the
// option's.
TEST(UsageCompletionTest, FishDescribesValuesByTheirOwn) {
    if (!have("fish"))
        GTEST_SKIP() << "fish is not installed";
    velk::Usage usage("t");
    ASSERT_TRUE(usage.addOption('p', "the pick", "WHAT", "", false) &&
                usage.addOptionLong('p', "pick") && usage.addOptionValueAccept('p', "x", "an x") &&
                usage.addOptionValueAccept('p', "y", ""));
    const Sandbox box;
    const std::string script = box.dir + "/script.fish";
    writeFile(script, usage.getCompletion("fish"));
    const std::string fish =
        "source " + shellWord(script) + "; complete -C 't -p '; complete -C 't --pick='";
    EXPECT_EQ(run("fish --no-config -c " + shellWord(fish) + " 2>&1"),
              "x\tan x\ny\n--pick=x\tan x\n--pick=y\n");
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

}  // namespace
