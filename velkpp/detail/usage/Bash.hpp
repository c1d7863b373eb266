// SPDX-License-Identifier: MIT
// velkpp/detail/usage/Bash.hpp - the bash completion script.
#ifndef VELKPP_DETAIL_USAGE_BASH_HPP
#define VELKPP_DETAIL_USAGE_BASH_HPP

#include "Completion.hpp"

#include "../../utility.hpp"

#include <cstddef>
#include <string>

namespace velk {
namespace detail {
namespace usage {

// bash: one interpreter of the command line, the same for every program, over tables
// that _scope and _values fill for a scope. COMP_WORDS holds "--mode", "=", "fu" for
// "--mode=fu" (bash breaks words at the characters of COMP_WORDBREAKS too): _words joins
// the pieces that touch in COMP_LINE again, and the candidates lose what readline keeps
// of the word (lead). Candidates other than file names are quoted as bash would read
// them back (%q); file names are quoted by readline (-o filenames).
inline const char *bashDriver() {
    // The helpers share the main function's locals through bash's dynamic scoping: _find sets id,
    // _words fills words, _offer and _add append to cands. The loop over the words before the
    // cursor tracks the scope, an option still waiting for its value (expect), a "--" seen (ended)
    // and the operands passed; the last word then decides what to offer. Long options may be
    // shortened as long as the prefix fits one id. For "--mode=fu", cur is "--mode=fu", tail "fu"
    // and lead "--mode=", so the candidate "--mode=full" matches cur and is handed to readline as
    // "full".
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
    // _offer passes the first letter to compgen, as -f or -d, so these spellings matter. The "-"
    // matches neither case there, but it still fills a slot in _velk_operands, which keeps later
    // operands at their own positions.
    return kind == WordKind::file ? "file" : kind == WordKind::directory ? "dir" : "-";
}

/// The bash function _velk_ID_scope: the tables of every scope.
inline std::string bashScopes(const CompletionScopes &scopes, const std::string &id) {
    // The tables are emptied before the case because the driver calls this function again on
    // entering a command, and an arm assigns just the tables that have entries; otherwise the
    // parent's options would linger. Nothing is declared local here: the assignments must reach
    // the driver's variables.
    std::string out = "_velk_" + id + "_scope() {\n" +
                      "    _velk_words=() _velk_ids=() _velk_takes=() _velk_commands=()\n" +
                      "    _velk_scopes=() _velk_operands=() _velk_repeat=0\n" + "    case $1 in\n";
    // A scope's number is its index in views. The driver starts at scope 0 and moves on by the
    // numbers in _velk_scopes.
    for (size_t s = 0; s < scopes.views.size(); ++s) {
        const CommandLineView &view = *scopes.views[s];
        std::string words, ids, takes, commands, children, operands;
        for (size_t i = 0; i < view.options.size(); ++i) {
            // Words and ids run in parallel, one entry per spelling, while takes has one entry per
            // option and is indexed by id. If option 2 is spelled -m and --mode, ids gets "2 2"
            // and takes a single entry.
            for (const std::string &word : optionWords(view.options[i])) {
                words += " " + shellQuoted(word);
                ids += " " + std::to_string(i);
            }
            // The driver reads 0 as no value, 1 as a value that may be the next word, and another
            // code as a value that is only attached. It is appended even for an option without
            // words, since skipping one would shift the codes after it.
            takes += " " + std::to_string(takingCode(view.options[i]));
        }
        for (size_t c = 0; c < view.commands.size(); ++c) {
            commands += " " + shellQuoted(view.commands[c].name);
            // Same position as the name in _velk_commands: the driver finds the command at k and
            // continues in scope _velk_scopes[k].
            children += " " + std::to_string(scopes.children[s][c]);
        }
        for (const OperandView &operand : view.operands)
            operands += std::string(" ") + bashKind(wordKind(operand.name));
        // Each item was appended with a space before it, which substr(1) drops: " 2 2" becomes
        // "_velk_ids=(2 2)". An empty table yields no line and stays as cleared at the top of the
        // function.
        const auto array = [](const char *name, const std::string &items) {
            return items.empty() ? std::string()
                                 : "        " + std::string(name) + "=(" + items.substr(1) + ")\n";
        };
        out += "    " + std::to_string(s) + ")\n" + array("_velk_words", words) +
               array("_velk_ids", ids) + array("_velk_takes", takes) +
               array("_velk_commands", commands) + array("_velk_scopes", children) +
               array("_velk_operands", operands);
        // With this set, the driver uses the last operand's kind for positions past the end: given
        // two operands, position 5 is completed as position 1. Without it, nothing is offered
        // there.
        if (!view.operands.empty() && view.operands.back().repeated)
            out += "        _velk_repeat=1\n";
        out += "        ;;\n";
    }
    return out + "    esac\n}\n";
}

/// The bash function _velk_ID_values: the kind and the accepted values of each option.
inline std::string bashValues(const CompletionScopes &scopes, const std::string &id) {
    // The arguments are the scope and the option id, joined into one key such as 1.3. Both kind
    // and list are reset first, so an option without an arm offers nothing.
    std::string out = "_velk_" + id + "_values() {\n    kind= list=()\n    case $1.$2 in\n";
    for (size_t s = 0; s < scopes.views.size(); ++s) {
        const std::vector<OptionView> &options = scopes.views[s]->options;
        // The index i must count as it does in bashScopes, where it is the id. Options skipped
        // below therefore still use up their number.
        for (size_t i = 0; i < options.size(); ++i) {
            const OptionView &option = options[i];
            if (option.taking == ValueTaking::none)
                continue;
            std::string set;
            for (const auto &accepted : option.accepted)
                set += " " + shellQuoted(accepted.first);
            // Accepted values take precedence over the kind: with a list, kind stays empty and
            // _offer doesn't look for files. An option with neither gets no arm.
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

// Puts the script together: the two table functions, the driver under the program's own function
// names, and last the complete command that registers it.
inline std::string bashCompletion(const CommandLineView &view) {
    // Both table functions are built from this one object, so the scope numbers they use agree.
    const CompletionScopes scopes(view);
    const std::string id = functionId(view.name);
    // Replacing "_velk_@" renames the functions but leaves table variables such as _velk_words
    // alone, as they lack the "@"; the tables name them the same way, and they are local to the
    // driver. The complete line uses the real program name, not the id, because bash matches it
    // against the command typed; "--" keeps a name with a leading dash from being read as an
    // option.
    return "# bash completion for " + headLine(view.name) +
           ": source this file (from ~/.bashrc, say).\n"
           "# It needs no other package.\n\n" +
           bashScopes(scopes, id) + "\n" + bashValues(scopes, id) + "\n" +
           stringReplace(bashDriver(), "_velk_@", "_velk_" + id) + "\ncomplete -F _velk_" + id +
           " -- " + shellQuoted(view.name) + "\n";
}

}  // namespace usage
}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DETAIL_USAGE_BASH_HPP
