// SPDX-License-Identifier: MIT
// velkpp/detail/usage/Completion.hpp - completion scripts for bash, zsh and fish.
#ifndef VELKPP_DETAIL_USAGE_COMPLETION_HPP
#define VELKPP_DETAIL_USAGE_COMPLETION_HPP

#include "View.hpp"

#include "../../utility.hpp"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace velk {
namespace detail {
namespace usage {

/// The program and its commands, numbered depth first from 0 (the program): the scripts
/// name a command's place by its number, so that no command word is ever a shell name.
struct CompletionScopes {
    std::vector<const CommandLineView *> views;
    std::vector<std::vector<size_t>> children;  // the scope of each command of a scope

    inline explicit CompletionScopes(const CommandLineView &root) { add(root); }

    inline size_t add(const CommandLineView &view) {
        const size_t at = views.size();
        views.push_back(&view);
        children.emplace_back();
        for (const CommandLineView &command : view.commands) {
            const size_t child = add(command);
            children[at].push_back(child);
        }
        return at;
    }
};

/// The words that select an option ("-m", "--mode", "--alias"). A character that is a
/// blank, a control character or a byte above 127 cannot be typed as a word of its own
/// and is left out.
inline std::vector<std::string> optionWords(const OptionView &option) {
    std::vector<std::string> words;
    if (option.short_name > ' ' && option.short_name < 0x7f)
        words.push_back(std::string("-") + static_cast<char>(option.short_name));
    for (const std::string &long_name : option.long_names)
        words.push_back("--" + long_name);
    return words;
}

/// What a shell offers for an option's value: its accepted values, or else files or
/// directories when the value is named so.
inline WordKind valueKind(const OptionView &option) {
    return option.accepted.empty() ? wordKind(option.value_name) : WordKind::any;
}

/// text in single quotes for a POSIX shell (bash, zsh): every byte stays as it is.
inline std::string shellQuoted(const std::string &text) {
    return "'" + stringReplace(text, "'", "'\\''") + "'";
}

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

/// A name for the script's functions: letters and digits stay, every other byte ('_' as
/// well) becomes '_' and its two hexadecimal digits, so two names never share functions.
inline std::string functionId(const std::string &name) {
    std::string out;
    for (const char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            out += ch;
        else
            out += stringPrintf("_%02x", c);
    }
    return out;
}

/// The first line of text: what a one-line description shows.
inline std::string headLine(const std::string &text) { return text.substr(0, text.find('\n')); }

/// How an option takes its value, as the scripts' tables write it: 0 for a flag, 1 for a
/// value (in the same word or the next), 2 for an optional one (in the same word only).
inline int takingCode(const OptionView &option) {
    return option.taking == ValueTaking::none ? 0 : option.taking == ValueTaking::required ? 1 : 2;
}

// bash: one interpreter of the command line, the same for every program, over tables
// that _scope and _values fill for a scope. COMP_WORDS holds "--mode", "=", "fu" for
// "--mode=fu" (bash breaks words at the characters of COMP_WORDBREAKS too): _words joins
// the pieces that touch in COMP_LINE again, and the candidates lose what readline keeps
// of the word (lead). Candidates other than file names are quoted as bash would read
// them back (%q); file names are quoted by readline (-o filenames).
inline const char *bashDriver() {
    return R"(_velk_@_find() {
    local j found=
    for ((j = 0; j < ${#_velk_words[@]}; j++)); do
        if [[ ${_velk_words[j]} == "$1" ]]; then
            id=${_velk_ids[j]}
            return 0
        fi
    done
    [[ $1 == --* ]] || return 1
    for ((j = 0; j < ${#_velk_words[@]}; j++)); do
        [[ ${_velk_words[j]} == "$1"* ]] || continue
        [[ -z $found || $found == "${_velk_ids[j]}" ]] || return 1
        found=${_velk_ids[j]}
    done
    [[ -n $found ]] && id=$found
}

_velk_@_add() {
    local lead=$1 c
    shift
    for c; do
        printf -v c %q "$c"
        cands+=("$lead$c")
    done
}

_velk_@_offer() {
    local c
    case $kind in
    file | dir)
        compopt -o filenames 2>/dev/null
        while IFS= read -r c; do cands+=("$1$c"); done < <(compgen -"${kind:0:1}" -- "$2") ;;
    esac
    _velk_@_add "$1" "${list[@]}"
}

_velk_@_words() {
    local line=${COMP_LINE:0:COMP_POINT} pos=0 i gap
    for ((i = 0; i <= COMP_CWORD; i++)); do
        gap=$((i == 0 || ${#line} == 0))
        while [[ ${line:pos:1} == [[:space:]] ]]; do
            ((++pos))
            gap=1
        done
        ((pos += ${#COMP_WORDS[i]}))
        if ((gap)); then
            words+=("${COMP_WORDS[i]}")
        else
            words[-1]+=${COMP_WORDS[i]}
        fi
    done
    words=("${words[@]:1}")
}

_velk_@() {
    local -a words=() cands=() list=() _velk_words _velk_ids _velk_takes _velk_commands
    local -a _velk_scopes _velk_operands
    local _velk_repeat kind= w c k id scope=0 expect= ended=0 operand=0
    _velk_@_words
    ((${#words[@]})) || return 0
    # Readline replaces the text after the last break character: none of the last piece
    # when that piece is made of break characters ("--mode=").
    local cur=${words[-1]} tail=${COMP_WORDS[COMP_CWORD]} rest
    rest=$tail
    for ((k = 0; k < ${#COMP_WORDBREAKS}; k++)); do
        rest=${rest//"${COMP_WORDBREAKS:k:1}"/}
    done
    [[ -n $rest ]] || tail=
    local lead=${cur:0:${#cur}-${#tail}}
    unset 'words[-1]'
    _velk_@_scope 0
    for w in "${words[@]}"; do
        if [[ -n $expect ]]; then
            expect=
        elif ((!ended)) && [[ $w == -- ]]; then
            ended=1
        elif ((!ended)) && [[ $w == --?* ]]; then
            if [[ $w != *=* ]] && _velk_@_find "$w" && ((_velk_takes[id] == 1)); then
                expect=$id
            fi
        elif ((!ended)) && [[ $w == -?* ]]; then
            for ((k = 1; k < ${#w}; k++)); do
                _velk_@_find "-${w:k:1}" || break
                ((_velk_takes[id] == 0)) && continue
                ((_velk_takes[id] == 1 && k + 1 == ${#w})) && expect=$id
                break
            done
        elif ((${#_velk_commands[@]})); then
            for ((k = 0; k < ${#_velk_commands[@]}; k++)); do
                [[ ${_velk_commands[k]} == "$w" ]] && break
            done
            ((k < ${#_velk_commands[@]})) || return 0
            scope=${_velk_scopes[k]}
            _velk_@_scope "$scope"
            ended=0 operand=0
        else
            ((++operand))
        fi
    done
    if [[ -n $expect ]]; then
        _velk_@_values "$scope" "$expect"
        _velk_@_offer "" "$cur"
    elif ((!ended)) && [[ $cur == --*=* ]]; then
        if _velk_@_find "${cur%%=*}" && ((_velk_takes[id])); then
            _velk_@_values "$scope" "$id"
            _velk_@_offer "${cur%%=*}=" "${cur#*=}"
        fi
    elif ((!ended)) && [[ $cur == -* ]]; then
        if [[ $cur != --* ]]; then
            for ((k = 1; k + 1 < ${#cur}; k++)); do
                _velk_@_find "-${cur:k:1}" || break
                ((_velk_takes[id] == 0)) && continue
                _velk_@_values "$scope" "$id"
                _velk_@_offer "${cur:0:k+1}" "${cur:k+1}"
                break
            done
        fi
        ((${#cands[@]})) || _velk_@_add "" "${_velk_words[@]}"
    elif ((${#_velk_commands[@]})); then
        _velk_@_add "" "${_velk_commands[@]}"
    else
        k=$operand
        ((k >= ${#_velk_operands[@]} && _velk_repeat)) && k=$((${#_velk_operands[@]} - 1))
        ((k < ${#_velk_operands[@]})) && kind=${_velk_operands[k]}
        _velk_@_offer "" "$cur"
    fi
    COMPREPLY=()
    for c in "${cands[@]}"; do
        [[ $c == "$cur"* ]] && COMPREPLY+=("${c:${#lead}}")
    done
    return 0
}
)";
}

/// The name of a kind as the bash tables write it.
inline const char *bashKind(WordKind kind) {
    return kind == WordKind::file ? "file" : kind == WordKind::directory ? "dir" : "-";
}

/// The bash function _velk_ID_scope: the tables of every scope.
inline std::string bashScopes(const CompletionScopes &scopes, const std::string &id) {
    std::string out = "_velk_" + id + "_scope() {\n" +
                      "    _velk_words=() _velk_ids=() _velk_takes=() _velk_commands=()\n" +
                      "    _velk_scopes=() _velk_operands=() _velk_repeat=0\n" + "    case $1 in\n";
    for (size_t s = 0; s < scopes.views.size(); ++s) {
        const CommandLineView &view = *scopes.views[s];
        std::string words, ids, takes, commands, children, operands;
        for (size_t i = 0; i < view.options.size(); ++i) {
            for (const std::string &word : optionWords(view.options[i])) {
                words += " " + shellQuoted(word);
                ids += " " + std::to_string(i);
            }
            takes += " " + std::to_string(takingCode(view.options[i]));
        }
        for (size_t c = 0; c < view.commands.size(); ++c) {
            commands += " " + shellQuoted(view.commands[c].name);
            children += " " + std::to_string(scopes.children[s][c]);
        }
        for (const OperandView &operand : view.operands)
            operands += std::string(" ") + bashKind(wordKind(operand.name));
        const auto array = [](const char *name, const std::string &items) {
            return items.empty() ? std::string()
                                 : "        " + std::string(name) + "=(" + items.substr(1) + ")\n";
        };
        out += "    " + std::to_string(s) + ")\n" + array("_velk_words", words) +
               array("_velk_ids", ids) + array("_velk_takes", takes) +
               array("_velk_commands", commands) + array("_velk_scopes", children) +
               array("_velk_operands", operands);
        if (!view.operands.empty() && view.operands.back().repeated)
            out += "        _velk_repeat=1\n";
        out += "        ;;\n";
    }
    return out + "    esac\n}\n";
}

/// The bash function _velk_ID_values: the kind and the accepted values of each option.
inline std::string bashValues(const CompletionScopes &scopes, const std::string &id) {
    std::string out = "_velk_" + id + "_values() {\n    kind= list=()\n    case $1.$2 in\n";
    for (size_t s = 0; s < scopes.views.size(); ++s) {
        const std::vector<OptionView> &options = scopes.views[s]->options;
        for (size_t i = 0; i < options.size(); ++i) {
            const OptionView &option = options[i];
            if (option.taking == ValueTaking::none)
                continue;
            std::string set;
            for (const auto &accepted : option.accepted)
                set += " " + shellQuoted(accepted.first);
            if (!set.empty())
                set = "list=(" + set.substr(1) + ")";
            else if (valueKind(option) != WordKind::any)
                set = std::string("kind=") + bashKind(valueKind(option));
            if (!set.empty())
                out += "    " + std::to_string(s) + "." + std::to_string(i) + ") " + set + " ;;\n";
        }
    }
    return out + "    esac\n}\n";
}

inline std::string bashCompletion(const CommandLineView &view) {
    const CompletionScopes scopes(view);
    const std::string id = functionId(view.name);
    return "# bash completion for " + headLine(view.name) +
           ": source this file (from ~/.bashrc, say).\n"
           "# It needs no other package.\n\n" +
           bashScopes(scopes, id) + "\n" + bashValues(scopes, id) + "\n" +
           stringReplace(bashDriver(), "_velk_@", "_velk_" + id) + "\ncomplete -F _velk_" + id +
           " -- " + shellQuoted(view.name) + "\n";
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
    std::string words;
    for (const auto &accepted : option.accepted)
        words += " " + fishWord(accepted.first) +
                 (accepted.second.empty() ? "" : "\\t" + fishWord(headLine(accepted.second)));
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

inline std::string fishCompletion(const CommandLineView &view) {
    const CompletionScopes scopes(view);
    const std::string id = functionId(view.name);
    std::string out = "# fish completion for " + headLine(view.name) +
                      ": save it as ~/.config/fish/completions/" + headLine(view.name) +
                      ".fish,\n# or source it.\n\n" + fishTable(scopes, id) + "\n" +
                      stringReplace(fishDriver(), "__velk_@", "__velk_" + id) + "\n";
    for (size_t s = 0; s < scopes.views.size(); ++s)
        out += fishScope(scopes, s, id, fishQuoted(view.name));
    return out;
}

/// text with a backslash before every byte of special and before every backslash: how
/// zsh's _arguments takes those bytes literally.
inline std::string zshEscaped(const std::string &text, const char *special) {
    std::string out;
    for (const char c : text) {
        if (c == '\\' || (c != '\0' && std::strchr(special, c) != nullptr))
            out += '\\';
        out += c;
    }
    return out;
}

/// text as one word of a zsh action list, every byte but letters and digits escaped.
inline std::string zshWord(const std::string &text) {
    std::string out;
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c >= 0x80))
            out += '\\';
        out += ch;
    }
    return out;
}

/// An option word as _arguments names it: the bytes it reads as syntax escaped.
inline std::string zshOptionName(const std::string &word) {
    const size_t dashes = word.compare(0, 2, "--") == 0 ? 2 : 1;
    std::string out = word.substr(0, dashes) + zshEscaped(word.substr(dashes), "[]:+=()*- ");
    return out;
}

/// The message and action that complete a value or an operand: ":NAME:ACTION".
inline std::string zshValue(const std::string &name, WordKind kind,
                            const std::vector<std::pair<std::string, std::string>> &accepted) {
    std::string action;
    if (!accepted.empty()) {
        bool described = false;
        for (const auto &value : accepted)
            described = described || !value.second.empty();
        for (const auto &value : accepted)
            action += " " + zshWord(value.first) +
                      (described ? "\\:" + zshWord(headLine(value.second)) : "");
        action = described ? "((" + action.substr(1) + "))" : "(" + action.substr(1) + ")";
    } else if (kind == WordKind::file) {
        action = "_files";
    } else if (kind == WordKind::directory) {
        action = "_path_files -/";
    } else {
        action = " ";
    }
    return ":" + (name.empty() ? std::string(" ") : zshEscaped(name, ":")) + ":" + action;
}

/// The _arguments specifications of one option, one for each of its words; each may
/// repeat ('*'), as setArguments records every occurrence.
inline std::string zshOption(const OptionView &option) {
    std::string out;
    for (const std::string &word : optionWords(option)) {
        std::string argument = "*" + zshOptionName(word);
        const bool is_long = word.compare(0, 2, "--") == 0;
        if (option.taking == ValueTaking::required)
            argument += is_long ? "=" : "+";
        else if (option.taking == ValueTaking::optional)
            argument += is_long ? "=-" : "-";
        argument += "[" + zshEscaped(headLine(option.description), "[]") + "]";
        if (option.taking != ValueTaking::none)
            argument += (option.taking == ValueTaking::optional ? ":" : "") +
                        zshValue(option.value_name, valueKind(option), option.accepted);
        out += " \\\n        " + shellQuoted(argument);
    }
    return out;
}

/// The end of a scope's _arguments for its commands: the command word (offered with the
/// first line of each command) and a dispatch of the words after it to the command's
/// scope, whose words then start at the command word.
inline std::string zshCommands(const CompletionScopes &scopes, size_t s, const std::string &id) {
    const CommandLineView &view = *scopes.views[s];
    std::string out = " \\\n        ':command:->command' \\\n        '*:: :->argument' && ret=0\n"
                      "    case $state in\n    command)\n        local -a commands=(";
    for (const CommandLineView &command : view.commands) {
        const std::string line = firstLine(command.begin);
        out += "\n            " +
               shellQuoted(zshEscaped(command.name, ":") + (line.empty() ? "" : ":" + line));
    }
    out += "\n        )\n        _describe -t commands command commands && ret=0\n"
           "        ;;\n    argument)\n"
           "        curcontext=${curcontext%:*:*}:$service-$words[1]:\n"
           "        case $words[1] in\n";
    for (size_t c = 0; c < view.commands.size(); ++c)
        out += "        " + shellQuoted(view.commands[c].name) + ") _velk_" + id + "_" +
               std::to_string(scopes.children[s][c]) + " && ret=0 ;;\n";
    return out + "        esac\n        ;;\n    esac\n";
}

/// The end of a scope's _arguments for its operands, each by its place (a repeated one
/// for every place from its own); without named operands, any word, with nothing offered.
inline std::string zshOperands(const CommandLineView &view) {
    if (view.operands.empty())
        return " \\\n        '*: : ' && ret=0\n";
    std::string out;
    for (size_t k = 0; k < view.operands.size(); ++k) {
        const OperandView &operand = view.operands[k];
        const std::string value = zshValue(operand.name, wordKind(operand.name), {});
        out += " \\\n        " +
               shellQuoted(std::to_string(k + 1) + (operand.required ? "" : ":") + value);
        if (operand.repeated)
            out += " \\\n        " + shellQuoted("*" + value);
    }
    return out + " && ret=0\n";
}

/// The zsh function of scope s: _arguments over its options, then its commands or its
/// operands.
inline std::string zshScope(const CompletionScopes &scopes, size_t s, const std::string &id) {
    const CommandLineView &view = *scopes.views[s];
    std::string out = "_velk_" + id + "_" + std::to_string(s) +
                      "() {\n    local curcontext=$curcontext state state_descr line ret=1\n"
                      "    typeset -A opt_args\n    _arguments -s -S -C :";
    for (const OptionView &option : view.options)
        out += zshOption(option);
    out += view.commands.empty() ? zshOperands(view) : zshCommands(scopes, s, id);
    return out + "    return ret\n}\n";
}

inline std::string zshCompletion(const CommandLineView &view) {
    const CompletionScopes scopes(view);
    const std::string id = functionId(view.name);
    std::string out = "#compdef " + headLine(view.name) + "\n# zsh completion for " +
                      headLine(view.name) + ": save it as _" + headLine(view.name) +
                      " in a directory of $fpath before compinit runs,\n"
                      "# or source it after compinit.\n\n";
    for (size_t s = 0; s < scopes.views.size(); ++s)
        out += zshScope(scopes, s, id) + "\n";
    return out + "if [[ $funcstack[1] == " + shellQuoted("_" + view.name) + " ]]; then\n" +
           "    _velk_" + id + "_0 \"$@\"\nelse\n    compdef _velk_" + id + "_0 " +
           shellQuoted(view.name) + "\nfi\n";
}

}  // namespace usage
}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DETAIL_USAGE_COMPLETION_HPP
