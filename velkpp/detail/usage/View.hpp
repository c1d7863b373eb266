// SPDX-License-Identifier: MIT
// velkpp/detail/usage/View.hpp - a command-line description as its renderers read it.
#ifndef VELKPP_DETAIL_USAGE_VIEW_HPP
#define VELKPP_DETAIL_USAGE_VIEW_HPP

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace velk {
namespace detail {
namespace usage {

/// How an option takes its value.
enum class ValueTaking { none, required, optional };

/// What a shell should offer for a value or an operand.
enum class WordKind { any, file, directory };

/// One option: what the completion scripts and the manual page need of it.
struct OptionView {
    size_t position = 0;                  // its place in the registration order
    unsigned char short_name = 0;         // 0: long names only
    std::vector<std::string> long_names;  // without the dashes; the first is the main one
    ValueTaking taking = ValueTaking::none;
    bool required = false;
    std::string value_name;     // "FILE", "MODE"; empty for a flag
    std::string value_default;  // empty: none
    std::string description;    // with "<type>" and "<values>" filled in
    std::vector<std::pair<std::string, std::string>> accepted;  // value, description
};

/// One operand by its name ("FILE"), as the summary shows it.
struct OperandView {
    std::string name;
    std::string description;
    bool required = false;
    bool repeated = false;
};

/// A program or one of its commands.
struct CommandLineView {
    std::string name;  // the program's name, or the command's word
    std::vector<std::string> begin;
    std::vector<std::string> end;
    std::vector<OptionView> options;  // in the order the usage text lists them
    std::vector<OperandView> operands;
    std::vector<CommandLineView> commands;  // in registration order
    bool command_required = false;
};

/// FILE, DIR and DIRECTORY (alone or ending a name after '_' or '-', as in OUT_FILE) are
/// the names GNU help gives a file and a directory; every other name is any word.
inline WordKind wordKind(const std::string &name) {
    const auto ends = [&name](const std::string &word) {
        if (name.size() < word.size() ||
            name.compare(name.size() - word.size(), word.size(), word) != 0)
            return false;
        if (name.size() == word.size())
            return true;
        const char before = name[name.size() - word.size() - 1];
        return before == '_' || before == '-';
    };
    if (ends("FILE"))
        return WordKind::file;
    if (ends("DIR") || ends("DIRECTORY"))
        return WordKind::directory;
    return WordKind::any;
}

/// The first line of the first of these beginning paragraphs: what a list of commands
/// shows of one.
inline std::string firstLine(const std::vector<std::string> &begin) {
    return begin.empty() ? std::string() : begin.front().substr(0, begin.front().find('\n'));
}

/// An operand as a summary shows it: "FILE", "[FILE]", "FILE..." or "[FILE]...".
inline std::string operandSummary(const std::string &name, bool required, bool repeated) {
    return (required ? name : "[" + name + "]") + (repeated ? "..." : "");
}

inline std::string operandSummary(const OperandView &operand) {
    return operandSummary(operand.name, operand.required, operand.repeated);
}

/// What a summary writes for the commands after the operands.
inline const char *commandTail(bool required) {
    return required ? " COMMAND [ARG]..." : " [COMMAND [ARG]...]";
}

}  // namespace usage
}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DETAIL_USAGE_VIEW_HPP
