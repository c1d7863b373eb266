// SPDX-License-Identifier: MIT
// velkpp/detail/usage/Completion.hpp - what the completion scripts of every shell share.
#ifndef VELKPP_DETAIL_USAGE_COMPLETION_HPP
#define VELKPP_DETAIL_USAGE_COMPLETION_HPP

#include "View.hpp"

#include "../../utility.hpp"

#include <cstddef>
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

}  // namespace usage
}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DETAIL_USAGE_COMPLETION_HPP
