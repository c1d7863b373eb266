// SPDX-License-Identifier: MIT
// velkpp/detail/usage/Fish.hpp - the fish completion script.
#ifndef VELKPP_DETAIL_USAGE_FISH_HPP
#define VELKPP_DETAIL_USAGE_FISH_HPP

#include "Completion.hpp"

#include "../../utility.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace velk {
namespace detail {
namespace usage {

/// text in single quotes for fish, where a backslash and a quote inside are escaped. fish
/// stops reading a script at a NUL byte, so a NUL is written outside the quotes as \x00,
/// which ends the word there: the text is cut at its first NUL.
inline std::string fishQuoted(const std::string &text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\0')
            return out + "'\\x00";
        if (c == '\\' || c == '\'')
            out += '\\';
        out += c;
    }
    return out + "'";
}

// fish: _state walks the words before the cursor as setArguments reads them, over the
// table of each scope; every completion is offered under a condition on where it ends.
inline const char *fishDriver() {
    return R"(function __velk_@_find --argument-names scope word --description 'Prints the number and the value code of the option word selects in scope'
    set -l found
    for line in (__velk_@_table $scope)
        set -l f (string split -m3 ' ' -- $line)
        if test "$f[1]" = o -a "x$f[4]" = "x$word"
            printf '%s\n' $f[2] $f[3]
            return 0
        end
    end
    string match -q -- '--*' "$word"; or return 1
    set -l n (string length -- "$word")
    for line in (__velk_@_table $scope)
        set -l f (string split -m3 ' ' -- $line)
        test "$f[1]" = o; or continue
        test "x"(string sub -l $n -- "$f[4]") = "x$word"; or continue
        if set -q found[1]; and test $found[1] != $f[2]
            return 1
        end
        set found $f[2] $f[3]
    end
    set -q found[1]; and printf '%s\n' $found
end

function __velk_@_command --description 'With a word, prints the scope of the command it names in scope $argv[1]; without, whether that scope has commands'
    for line in (__velk_@_table $argv[1])
        set -l f (string split -m2 ' ' -- $line)
        test "$f[1]" = c; or continue
        if not set -q argv[2]
            return 0
        else if test "x$f[3]" = "x$argv[2]"
            echo $f[2]
            return 0
        end
    end
    return 1
end

function __velk_@_state --description 'Prints the scope the words before the cursor reach, the operands given there and the option whose value is due (- for none)'
    # Every condition asks for it: walk the words once for each line typed so far.
    set -l words (commandline -opc)
    set -l key (string join \x1e -- $words)
    if set -q __velk_@_walked; and test "x$__velk_@_walked[1]" = "x$key"
        echo $__velk_@_walked[2]
        return
    end
    set -g __velk_@_walked $key (__velk_@_walk $words[2..-1])
    echo $__velk_@_walked[2]
end

function __velk_@_walk --description 'Prints the scope the words given reach, the operands given there and the option whose value is due (- for none)'
    set -l words $argv
    set -l scope 0
    set -l operand 0
    set -l expect -
    set -l ended 0
    for w in $words
        if test "$expect" != -
            set expect -
        else if test $ended = 0 -a "x$w" = x--
            set ended 1
        else if test $ended = 0; and string match -q -- '--?*' "$w"
            set -l hit (__velk_@_find $scope (string split -m1 = -- "$w")[1])
            if set -q hit[2]; and not string match -q -- '*=*' "$w"; and test $hit[2] = 1
                set expect $hit[1]
            end
        else if test $ended = 0; and string match -q -- '-?*' "$w"
            set -l n (string length -- "$w")
            for k in (seq 2 $n)
                set -l hit (__velk_@_find $scope -(string sub -s $k -l 1 -- "$w"))
                set -q hit[2]; or break
                test $hit[2] = 0; and continue
                test $hit[2] = 1 -a $k = $n; and set expect $hit[1]
                break
            end
        else if __velk_@_command $scope
            set -l next (__velk_@_command $scope "$w")
            if not set -q next[1]
                echo none 0 -
                return
            end
            set scope $next
            set operand 0
            set ended 0
        else
            set operand (math $operand + 1)
        end
    end
    echo $scope $operand $expect
end

function __velk_@_due --description 'Whether the value of option $argv[2] of scope $argv[1] is due'
    set -l state (string split ' ' -- (__velk_@_state))
    test "$state[1]" = $argv[1] -a "$state[3]" = $argv[2]
end

function __velk_@_dirs --description 'Directories that complete the value in the word at the cursor'
    set -l word (commandline -ct)
    if string match -q -- '--*=*' "$word"
        set word (string split -m1 = -- "$word")[2]
    else if string match -q -- '-?*' "$word"
        set -l state (string split ' ' -- (__velk_@_state))
        for k in (seq 2 (string length -- "$word"))
            set -l hit (__velk_@_find $state[1] -(string sub -s $k -l 1 -- "$word"))
            if set -q hit[2]; and test $hit[2] != 0
                set word (string sub -s (math $k + 1) -- "$word")
                break
            end
        end
    end
    __fish_complete_directories "$word"
end

function __velk_@_at --description 'Whether the cursor is in scope $argv[1]; with $argv[2] (N, or N+ for N or more) also at operand N there, no value being due'
    set -l state (string split ' ' -- (__velk_@_state))
    test "$state[1]" = $argv[1]; or return 1
    set -q argv[2]; or return 0
    test "$state[3]" = -; or return 1
    set -l n (string trim -r -c + -- $argv[2])
    if string match -q -- '*+' $argv[2]
        test $state[2] -ge $n
    else
        test $state[2] = $n
    end
end
)";
}

/// The fish function __velk_ID_table: one line per option word ("o NUMBER CODE WORD")
/// and per command ("c SCOPE WORD") of each scope.
inline std::string fishTable(const CompletionScopes &scopes, const std::string &id) {
    std::string out = "function __velk_" + id +
                      "_table --description 'Prints the option words and the commands of "
                      "scope $argv[1]'\n    switch $argv[1]\n";
    for (size_t s = 0; s < scopes.views.size(); ++s) {
        const CommandLineView &view = *scopes.views[s];
        std::string lines;
        for (size_t i = 0; i < view.options.size(); ++i)
            for (const std::string &word : optionWords(view.options[i]))
                lines += " " + fishQuoted("o " + std::to_string(i) + " " +
                                          std::to_string(takingCode(view.options[i])) + " " + word);
        for (size_t c = 0; c < view.commands.size(); ++c)
            lines += " " + fishQuoted("c " + std::to_string(scopes.children[s][c]) + " " +
                                      view.commands[c].name);
        out += "        case " + std::to_string(s) + "\n";
        if (!lines.empty())
            out += "            printf '%s\\n'" + lines + "\n";
    }
    return out + "    end\nend\n";
}

/// text as one word of a fish command line: letters, digits and bytes above 127 (not
/// special to fish, which reads its scripts as UTF-8) stay, every other byte is escaped.
inline std::string fishWord(const std::string &text) {
    std::string out;
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80)
            out += ch;
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c < ' ' || c == 0x7f)
            out += stringPrintf("\\x%02x", c);
        else
            out += std::string("\\") + ch;
    }
    return out;
}

/// What fish offers for a word of this kind: files, directories, or nothing.
inline std::string fishOffer(WordKind kind, const std::string &id) {
    switch (kind) {
    case WordKind::file:
        return " -F";
    case WordKind::directory:
        return " -f -a '(__velk_" + id + "_dirs)'";
    case WordKind::any:
        break;
    }
    return " -f";
}

/// The fish arguments that offer option's value (after -r, when it takes the next word).
inline std::string fishValue(const OptionView &option, const std::string &id) {
    if (option.accepted.empty())
        return fishOffer(valueKind(option), id);
    // fish gives a value without a description of its own the option's (-d on the same
    // line); an empty one after a tab keeps it without.
    const bool bare = !option.description.empty();
    std::string words;
    for (const auto &accepted : option.accepted)
        words += " " + fishWord(accepted.first) +
                 (!accepted.second.empty() ? "\\t" + fishWord(headLine(accepted.second))
                  : bare                   ? "\\t"
                                           : "");
    return " -f -a " + fishQuoted(words.substr(1));
}

/// One completion of prog, offered where condition holds.
inline std::string fishLine(const std::string &prog, const std::string &condition,
                            const std::string &rest) {
    return "complete -c " + prog + " -n " + fishQuoted(condition) + rest + "\n";
}

/// " -d TEXT" for the first line of text; nothing for an empty text.
inline std::string fishDescribed(const std::string &text) {
    return text.empty() ? std::string() : " -d " + fishQuoted(headLine(text));
}

/// The fish completions of option i of scope s: its names with what its value offers and,
/// for a value in the next word, the same offer wherever the walk finds that value due
/// (after a word fish does not know as this option's: a prefix, "--mo").
inline std::string fishOption(const OptionView &option, size_t s, size_t i, const std::string &id,
                              const std::string &prog) {
    std::string names;
    if (option.short_name > ' ' && option.short_name < 0x7f)
        names += " -s " + fishQuoted(std::string(1, static_cast<char>(option.short_name)));
    for (const std::string &long_name : option.long_names)
        names += " -l " + fishQuoted(long_name);
    if (names.empty())
        return names;
    if (option.taking == ValueTaking::required)
        names += " -r";
    if (option.taking != ValueTaking::none)
        names += fishValue(option, id);
    std::string out = fishLine(prog, "__velk_" + id + "_at " + std::to_string(s),
                               names + fishDescribed(option.description));
    if (option.taking == ValueTaking::required)
        out +=
            fishLine(prog, "__velk_" + id + "_due " + std::to_string(s) + " " + std::to_string(i),
                     fishValue(option, id));
    return out;
}

/// The fish completions of scope s: its options, then its commands or its operands.
inline std::string fishScope(const CompletionScopes &scopes, size_t s, const std::string &id,
                             const std::string &prog) {
    const CommandLineView &view = *scopes.views[s];
    const std::string at = "__velk_" + id + "_at " + std::to_string(s);
    std::string out;
    for (size_t i = 0; i < view.options.size(); ++i)
        out += fishOption(view.options[i], s, i, id, prog);
    if (!view.commands.empty()) {
        for (const CommandLineView &command : view.commands)
            out += fishLine(prog, at + " 0",
                            " -f -a " + fishQuoted(fishWord(command.name)) +
                                fishDescribed(firstLine(command.begin)));
        return out;
    }
    const std::vector<OperandView> &operands = view.operands;
    for (size_t k = 0; k < operands.size(); ++k) {
        const bool rest = k + 1 == operands.size() && operands[k].repeated;
        out += fishLine(prog, at + " " + std::to_string(k) + (rest ? "+" : ""),
                        fishOffer(wordKind(operands[k].name), id));
    }
    if (operands.empty() || !operands.back().repeated)
        out += fishLine(prog, at + " " + std::to_string(operands.size()) + "+", " -f");
    return out;
}

/// name as `complete -c` takes it: fish reads that argument as a token once more, so its
/// backslashes and quotes are escaped.
inline std::string fishCommandName(const std::string &name) {
    std::string out;
    for (const char c : name) {
        if (c == '\\' || c == '\'' || c == '"')
            out += '\\';
        out += c;
    }
    return out;
}

inline std::string fishCompletion(const CommandLineView &view) {
    const CompletionScopes scopes(view);
    const std::string id = functionId(view.name);
    std::string out = "# fish completion for " + headLine(view.name) +
                      ": save it as ~/.config/fish/completions/" + headLine(view.name) +
                      ".fish,\n# or source it.\n\n" + fishTable(scopes, id) + "\n" +
                      stringReplace(fishDriver(), "__velk_@", "__velk_" + id) + "\n";
    for (size_t s = 0; s < scopes.views.size(); ++s)
        out += fishScope(scopes, s, id, fishQuoted(fishCommandName(view.name)));
    return out;
}

}  // namespace usage
}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DETAIL_USAGE_FISH_HPP
