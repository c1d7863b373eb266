// SPDX-License-Identifier: MIT
// velkpp/Usage.hpp - definitions of velkpp/Usage.h.
#ifndef VELKPP_USAGE_HPP
#define VELKPP_USAGE_HPP

#include "Usage.h"

#include "detail/Error.hpp"
#include "detail/usage/Completion.hpp"
#include "detail/usage/ManPage.hpp"
#include "detail/usage/View.hpp"
#include "utility.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace velk {

namespace detail {
namespace usage {  // helpers of Usage only

/// The shortest text that reads back as x ("0.5", "1e+100").
inline std::string shortestText(double x) {
    char buffer[32];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, x);
    return std::string(buffer, r.ptr);
}

/// Whether text is an integer (an optional '-' and decimal digits, nothing else) that
/// fits a long long; its value in *out.
inline bool readInteger(const std::string &text, long long *out) {
    const char *first = text.data(), *last = text.data() + text.size();
    if (first == last || (*first != '-' && (*first < '0' || *first > '9')))
        return false;
    const std::from_chars_result r = std::from_chars(first, last, *out);
    return r.ec == std::errc() && r.ptr == last;
}

/// Whether text is a finite number as std::from_chars reads it in its general format,
/// the whole text (no blanks, '+', hexadecimal, inf or nan); its value in *out.
inline bool readNumber(const std::string &text, double *out) {
    const char *first = text.data(), *last = text.data() + text.size();
    if (first == last)
        return false;
    const std::from_chars_result r = std::from_chars(first, last, *out);
    return r.ec == std::errc() && r.ptr == last && std::isfinite(*out);
}

/// Damerau-Levenshtein distance of a and b: the fewest insertions, deletions,
/// substitutions and swaps of adjacent bytes turning a into b (Lowrance and Wagner's
/// algorithm, so a swapped pair may be edited again). O(|a| |b|) time and memory.
inline size_t editDistance(const std::string &a, const std::string &b) {
    const size_t la = a.size(), lb = b.size(), beyond = la + lb, row = lb + 2;
    std::vector<size_t> h((la + 2) * row);
    auto at = [&](size_t i, size_t j) -> size_t & { return h[i * row + j]; };
    at(0, 0) = beyond;
    for (size_t i = 0; i <= la; ++i) {
        at(i + 1, 0) = beyond;
        at(i + 1, 1) = i;
    }
    for (size_t j = 0; j <= lb; ++j) {
        at(0, j + 1) = beyond;
        at(1, j + 1) = j;
    }
    size_t last_row[256] = {};  // the last row of a holding each byte
    for (size_t i = 1; i <= la; ++i) {
        size_t last_col = 0;  // the last column of this row whose bytes matched
        for (size_t j = 1; j <= lb; ++j) {
            const size_t i1 = last_row[static_cast<unsigned char>(b[j - 1])], j1 = last_col;
            const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            if (cost == 0)
                last_col = j;
            at(i + 1, j + 1) = (std::min)({at(i, j) + cost, at(i + 1, j) + 1, at(i, j + 1) + 1,
                                           at(i1, j1) + (i - i1 - 1) + 1 + (j - j1 - 1)});
        }
        last_row[static_cast<unsigned char>(a[i - 1])] = i;
    }
    return at(la + 1, lb + 1);
}

/// text split into lines of at most width bytes (the first of at most first), words
/// joined by one blank; a word longer than a line has a line of its own, and each
/// newline in text starts a new line ("" for an empty one).
inline std::vector<std::string> wrapLines(const std::string &text, size_t first, size_t width) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line;
        bool any = false;
        for (size_t p = start; p < end;) {
            const size_t stop = (std::min)(text.find(' ', p), end);
            if (stop > p) {
                const size_t room = lines.empty() ? first : width;
                if (any && line.size() + 1 + (stop - p) > room) {
                    lines.push_back(line);
                    line.clear();
                    any = false;
                }
                line += (any ? " " : "") + text.substr(p, stop - p);
                any = true;
            }
            p = stop + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

/// The arguments of a response file's text as GCC reads them: blanks separate them,
/// a backslash takes the next byte as it is (within quotes too), single and double
/// quotes group until their match; the text ends at a NUL. Only blanks: no argument.
inline std::vector<std::string> responseArguments(const std::string &text) {
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    std::vector<std::string> out;
    const size_t end = (std::min)(text.find('\0'), text.size());
    size_t p = 0;
    while (p < end && blank(text[p]))
        ++p;
    while (p < end) {
        std::string arg;
        char quote = 0;
        for (; p < end && (quote != 0 || !blank(text[p])); ++p) {
            const char c = text[p];
            if (c == '\\') {
                if (++p < end)
                    arg += text[p];
            } else if (quote != 0 && c == quote) {
                quote = 0;
            } else if (quote == 0 && (c == '\'' || c == '"')) {
                quote = c;
            } else {
                arg += c;
            }
        }
        out.push_back(arg);
        while (p < end && blank(text[p]))
            ++p;
    }
    return out;
}

/// The whole of file name in *text, at most limit bytes; false with the system's reason
/// in *reason (EFBIG's past the limit).
inline bool readFile(const std::string &name, size_t limit, std::string *text,
                     std::string *reason) {
    std::FILE *f = std::fopen(name.c_str(), "rb");
    if (f == nullptr) {
        *reason = std::strerror(errno);
        return false;
    }
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text->size() <= limit)
        text->append(buffer, got);
    const int fault = std::ferror(f) ? errno : text->size() > limit ? EFBIG : 0;
    std::fclose(f);
    if (fault != 0)
        *reason = std::strerror(fault);
    return fault == 0;
}

}  // namespace usage
}  // namespace detail

// Usage::Value

inline Usage::Value::Value() {}

inline Usage::Value::Value(const String &_value) : value(_value) {}

inline Usage::Value::Value(const String &_value, const String &_description)
    : value(_value), description(_description) {}

inline auto Usage::Value::getUsage() const -> String {
    if (description.empty())
        return String();
    return stringPrintf("%8s%s : %s\n", " ", value.c_str(), description.c_str());
}

inline auto Usage::Value::getValue() const -> String { return value; }

inline auto Usage::Value::getDescription() const -> const String & { return description; }

inline bool Usage::Value::operator==(const Value &other) const { return value == other.value; }

// Usage::Option

inline Usage::Option::Option()
    : has_value(false), has_setup(false), must_setup(false), opt(0), value_optional(false),
      kind(Kind::text), integer_min(0), integer_max(0), number_min(0), number_max(0) {}

inline Usage::Option::Option(unsigned char _opt, const String &_description) : Option() {
    opt = _opt;
    description = _description;
}

inline Usage::Option::Option(unsigned char _opt, const String &_description,
                             const String &_value_type, const String &_value_default,
                             bool _must_setup)
    : Option(_opt, _description) {
    value_default = _value_default;
    value_type = _value_type;
    has_value = true;
    must_setup = _must_setup;
}

inline void Usage::Option::setValue(const String &_value) {
    values.push_back(_value);
    has_setup = true;
}

inline auto Usage::Option::getValue(size_t i) const -> String {
    return i < values.size() ? values[i] : value_default;
}

inline size_t Usage::Option::getValuesCount() const { return values.size(); }

inline bool Usage::Option::addValueAccept(const String &_value, const String &_description) {
    if (!has_value)
        return false;
    const Value v(_value, _description);
    if (std::find(values_accept.begin(), values_accept.end(), v) != values_accept.end())
        return false;
    values_accept.push_back(v);
    return true;
}

inline bool Usage::Option::accepts(const String &value) const {
    return values_accept.empty() || std::find(values_accept.begin(), values_accept.end(),
                                              Value(value)) != values_accept.end();
}

inline auto Usage::Option::getValuesAccept() const -> const Values & { return values_accept; }

inline bool Usage::Option::fitsKind(const String &value) const {
    long long integer = 0;
    double number = 0;
    switch (kind) {
    case Kind::integer:
        return detail::usage::readInteger(value, &integer) && integer_min <= integer &&
               integer <= integer_max;
    case Kind::number:
        return detail::usage::readNumber(value, &number) && number_min <= number &&
               number <= number_max;
    case Kind::text:
        break;
    }
    return true;
}

inline auto Usage::Option::getKindText() const -> String {
    if (kind == Kind::integer)
        return "an integer from " + std::to_string(integer_min) + " to " +
               std::to_string(integer_max);
    return "a number from " + detail::usage::shortestText(number_min) + " to " +
           detail::usage::shortestText(number_max);
}

inline auto Usage::Option::getKind() const -> Kind { return kind; }

inline bool Usage::Option::setInteger(long long min, long long max) {
    long long v = 0;
    if (!has_value || min > max ||
        (!value_default.empty() &&
         !(detail::usage::readInteger(value_default, &v) && min <= v && v <= max)))
        return false;
    kind = Kind::integer;
    integer_min = min;
    integer_max = max;
    return true;
}

inline bool Usage::Option::setNumber(double min, double max) {
    double v = 0;
    if (!has_value || !(min <= max) ||
        (!value_default.empty() &&
         !(detail::usage::readNumber(value_default, &v) && min <= v && v <= max)))
        return false;
    kind = Kind::number;
    number_min = min;
    number_max = max;
    return true;
}

inline bool Usage::Option::hasSetup() const { return has_setup; }

inline bool Usage::Option::hasValue() const { return has_value; }

inline bool Usage::Option::isValueOptional() const { return value_optional; }

inline bool Usage::Option::setValueOptional() {
    if (!has_value)
        return false;
    value_optional = true;
    return true;
}

inline bool Usage::Option::chkSetup() const {
    return !must_setup || has_setup || !value_default.empty();
}

inline unsigned char Usage::Option::getOpt() const { return opt; }

inline auto Usage::Option::getDefault() const -> const String & { return value_default; }

inline auto Usage::Option::getType() const -> const String & { return value_type; }

inline bool Usage::Option::isRequired() const { return must_setup; }

inline void Usage::Option::forgetParse() {
    values.clear();
    has_setup = false;
}

inline void Usage::Option::redefine(const Option &definition) {
    Option next = definition;
    next.values.swap(values);
    next.has_setup = has_setup;
    *this = std::move(next);
}

inline auto Usage::Option::getValueList() const -> String {
    String list;
    for (size_t i = 0; i < values_accept.size(); ++i) {
        if (i > 0)
            list += i + 1 < values_accept.size() ? ", " : " or ";
        list += "'" + values_accept[i].getValue() + "'";
    }
    return list;
}

inline auto Usage::Option::getFilledDescription() const -> String {
    const String text = stringReplace(description, "<type>", value_type);
    const String list = getValueList();
    return stringReplace(text, "<values>", list.empty() ? String("... (anything)") : list);
}

inline auto Usage::Option::getUsage(const Strings &long_names, bool detail) const -> String {
    // The option's names: "-x", "-x, --name, --alias", "--name, --alias".
    String spelled = opt == 0 ? String() : stringPrintf("-%c", opt);
    for (const String &long_name : long_names)
        spelled += (spelled.empty() ? "--" : ", --") + long_name;
    const bool attached = value_optional && has_value;
    // An optional value sticks to the last name: "-x[TYPE]", "--name[=TYPE]".
    const String sticky = !attached                        ? String()
                          : opt != 0 && long_names.empty() ? "[" + value_type + "]"
                                                           : "[=" + value_type + "]";
    if (!detail) {
        const String first = opt == 0 ? "--" + long_names.front() : stringPrintf("-%c", opt);
        String s = !has_value ? first
                   : attached
                       ? first + (opt == 0 ? "[=" + value_type + "]" : "[" + value_type + "]")
                       : stringPrintf("%s %s", first.c_str(), value_type.c_str());
        if (!must_setup)
            s = stringPrintf("[%s]", s.c_str());
        return s;
    }

    String head;
    if (has_value) {
        const String tag_default =
            value_default.empty() ? String() : stringPrintf("defuault='%s'", value_default.c_str());
        const String tag_optional = must_setup ? String() : String("optional");
        String bracket;
        if (!tag_optional.empty() && !tag_default.empty())
            bracket = "(" + tag_optional + ", " + tag_default + ")";
        else if (!tag_optional.empty() || !tag_default.empty())
            bracket = "(" + tag_optional + tag_default + ")";
        head = attached ? bracket : value_type + " " + bracket;
    }
    String out = stringPrintf("    %s%s %s\n", spelled.c_str(), sticky.c_str(), head.c_str());
    out += "        " + getFilledDescription() + "\n";
    for (const Value &v : values_accept)
        out += v.getUsage();
    out += "\n";
    return out;
}

inline auto Usage::Option::getHelpHead(const Strings &long_names) const -> String {
    String head = opt == 0 ? String("    ") : "-" + String(1, static_cast<char>(opt));
    for (size_t i = 0; i < long_names.size(); ++i)
        head += (i == 0 && opt == 0 ? "--" : ", --") + long_names[i];
    const String type = value_type.empty() ? String("VALUE") : value_type;
    if (!has_value)
        return "  " + head;
    if (long_names.empty())
        return "  " + head + (value_optional ? "[" + type + "]" : " " + type);
    return "  " + head + (value_optional ? "[=" + type + "]" : "=" + type);
}

// Usage::Operand

inline Usage::Operand::Operand(const String &_name, const String &_description, bool _required,
                               bool _repeated)
    : name(_name), description(_description), required(_required), repeated(_repeated) {}

inline auto Usage::Operand::getName() const -> const String & { return name; }

inline auto Usage::Operand::getDescription() const -> const String & { return description; }

inline bool Usage::Operand::isRequired() const { return required; }

inline bool Usage::Operand::isRepeated() const { return repeated; }

inline auto Usage::Operand::getSummary() const -> String {
    return (required ? name : "[" + name + "]") + (repeated ? "..." : "");
}

inline auto Usage::Operand::getValues() const -> const Strings & { return values; }

inline void Usage::Operand::addValue(const String &value) { values.push_back(value); }

inline void Usage::Operand::forgetParse() { values.clear(); }

inline void Usage::Operand::redefine(const Operand &definition) {
    Operand next = definition;
    next.values.swap(values);
    *this = std::move(next);
}

// Usage

inline auto Usage::_printable(const String &text) -> String {
    String out;
    out.reserve(text.size());
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7f)
            out += ch;
        else
            out += stringPrintf("\\x%02x", c);
    }
    return out;
}

inline auto Usage::_quoted(unsigned char c) -> String {
    return "'" + _printable(String(1, static_cast<char>(c))) + "'";
}

inline auto Usage::_spelled(unsigned char opt) -> String {
    return "-" + _printable(String(1, static_cast<char>(opt)));
}

inline bool Usage::_isLongName(const String &text) {
    if (text.empty() || text[0] == '-')
        return false;
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c <= ' ' || c >= 0x7f || c == '=')
            return false;
    }
    return true;
}

inline size_t Usage::_find(unsigned char opt) const {
    const auto it = opts.find(opt);
    return it == opts.end() ? npos : it->second;
}

inline size_t Usage::_find(const String &long_name) const {
    for (const Name &n : names)
        if (n.text == long_name)
            return n.option;
    return npos;
}

inline auto Usage::_namesOf(size_t at) const -> Strings {
    Strings out;
    for (const Name &n : names)
        if (n.option == at)
            out.push_back(n.text);
    return out;
}

inline auto Usage::_option(const char *where, size_t at, const String &spelled) const
    -> const Option & {
    if (at == npos)
        detail::fail<std::invalid_argument>(where, "'" + _printable(name) + "' has no option '" +
                                                       spelled + "'");
    return options[at];
}

inline bool Usage::_addOption(const Option &option, const String &long_name) {
    const unsigned char opt = option.getOpt();
    if (opt != 0 ? opt == '-' || opts.count(opt) != 0
                 : !_isLongName(long_name) || _find(long_name) != npos)
        return false;
    options.push_back(option);
    if (opt != 0)
        opts.emplace(opt, options.size() - 1);
    else
        names.push_back(Name{long_name, options.size() - 1});
    return true;
}

inline bool Usage::_addName(size_t at, const String &long_name, bool first) {
    if (at == npos || !_isLongName(long_name) || _find(long_name) != npos)
        return false;
    if (first)
        for (const Name &n : names)
            if (n.option == at)
                return false;
    names.push_back(Name{long_name, at});
    return true;
}

inline bool Usage::_accept(size_t at, const String &value, const String &description) {
    return at != npos && options[at].addValueAccept(value, description);
}

inline bool Usage::_optional(size_t at) { return at != npos && options[at].setValueOptional(); }

inline bool Usage::_integer(size_t at, long long min, long long max) {
    return at != npos && options[at].setInteger(min, max);
}

inline bool Usage::_number(size_t at, double min, double max) {
    return at != npos && options[at].setNumber(min, max);
}

inline long long Usage::_integerOf(const char *where, size_t at, const String &spelled,
                                   size_t i) const {
    const Option &option = _option(where, at, spelled);
    if (option.getKind() != Kind::integer)
        detail::fail<std::invalid_argument>(where, "'" + spelled + "' is not an integer option");
    long long v = 0;
    if (!detail::usage::readInteger(option.getValue(i), &v))
        detail::fail<std::out_of_range>(where, "'" + spelled + "' has no value " +
                                                   std::to_string(i) + " and no default");
    return v;
}

inline double Usage::_numberOf(const char *where, size_t at, const String &spelled,
                               size_t i) const {
    const Option &option = _option(where, at, spelled);
    if (option.getKind() != Kind::number)
        detail::fail<std::invalid_argument>(where, "'" + spelled + "' is not a number option");
    double v = 0;
    if (!detail::usage::readNumber(option.getValue(i), &v))
        detail::fail<std::out_of_range>(where, "'" + spelled + "' has no value " +
                                                   std::to_string(i) + " and no default");
    return v;
}

inline bool Usage::_operandsFit(const Operands &list) {
    std::set<String> seen;
    for (size_t k = 0; k < list.size(); ++k) {
        const Operand &o = list[k];
        if (o.getName().empty() || !seen.insert(o.getName()).second)
            return false;
        if (k > 0 && (list[k - 1].isRepeated() || (o.isRequired() && !list[k - 1].isRequired())))
            return false;
    }
    return true;
}

inline bool Usage::_checkArgv(int argc, char **argv, String *message) const {
    String fault;
    if (argc < 1)
        fault = stringPrintf(": argument count %d is below 1 (argv[0] is the program's own name)",
                             argc);
    else if (argv == nullptr)
        fault = stringPrintf(": argv is null with argument count %d", argc);
    else
        for (int i = 0; i < argc && fault.empty(); ++i)
            if (argv[i] == nullptr)
                fault = stringPrintf(": argv[%d] is null, within argument count %d", i, argc);
    if (fault.empty())
        return true;
    *message = (name.empty() ? String("Usage") : name) + fault;
    return false;
}

inline bool Usage::_expand(const String &prog, Strings *args, String *message) const {
    Strings out(1, (*args)[0]);
    Expansion state;
    if (!_expandInto(prog, *args, 1, &state, &out, message))
        return false;
    args->swap(out);
    return true;
}

inline bool Usage::_expandInto(const String &prog, const Strings &in, size_t from, Expansion *state,
                               Strings *out, String *message) const {
    // The bounds of one command line's files, as compilers bound theirs: the bytes keep
    // the line's memory in check, the count the time and the depth of nesting.
    const size_t max_bytes = size_t{64} << 20, max_files = 2000;
    for (size_t i = from; i < in.size(); ++i) {
        const String &arg = in[i];
        if (state->ended || arg.size() < 2 || arg[0] != '@') {
            state->ended = state->ended || arg == "--";
            out->push_back(arg);
            continue;
        }
        const String file = arg.substr(1);
        if (std::find(state->chain.begin(), state->chain.end(), file) != state->chain.end()) {
            *message = prog + ": response file '" + _printable(file) + "' includes itself";
            return false;
        }
        String text, reason = "too many response files (2000 at most)";
        if (++state->files > max_files ||
            !detail::usage::readFile(file, max_bytes - state->bytes, &text, &reason)) {
            *message = prog + ": cannot read response file '" + _printable(file) + "': ";
            *message += reason;
            return false;
        }
        state->bytes += text.size();
        state->chain.push_back(file);
        if (!_expandInto(prog, detail::usage::responseArguments(text), 0, state, out, message))
            return false;
        state->chain.pop_back();
    }
    return true;
}

inline bool Usage::_readValue(const String &prog, Option &option, const String &spelled,
                              const String *attached, const Strings &args, size_t *i,
                              String *message) {
    if (attached != nullptr)
        return _take(prog, option, *attached, spelled, message);
    if (option.isValueOptional()) {
        option.setValue(option.getDefault());
        return true;
    }
    if (*i + 1 < args.size())
        return _take(prog, option, args[++*i], spelled, message);
    // getopt's two wordings: "-x" (spelled "-" and the character) or "--name".
    *message = spelled.compare(0, 2, "--") == 0
                   ? prog + ": option '" + spelled + "' requires an argument"
                   : prog + ": option requires an argument -- '" + spelled.substr(1) + "'";
    return false;
}

inline bool Usage::_readCluster(const String &prog, const Strings &args, size_t *i,
                                String *message) {
    const String &arg = args[*i];
    for (size_t p = 1; p < arg.size(); ++p) {
        const unsigned char c = static_cast<unsigned char>(arg[p]);
        const size_t at = _find(c);
        if (at == npos) {
            *message = prog + ": invalid option -- " + _quoted(c);
            return false;
        }
        Option &option = options[at];
        if (!option.hasValue()) {
            option.setValue(String());
            continue;
        }
        const String rest = arg.substr(p + 1);
        return _readValue(prog, option, _spelled(c), rest.empty() ? nullptr : &rest, args, i,
                          message);
    }
    return true;
}

inline bool Usage::_readLong(const String &prog, const Strings &args, size_t *i, String *message) {
    const String &arg = args[*i];
    const size_t equals = arg.find('=');
    const String typed = arg.substr(2, equals == String::npos ? String::npos : equals - 2);
    Strings ambiguous;
    const size_t entry = _findLong(typed, &ambiguous);
    if (entry == npos) {
        *message = _unknownLong(prog, arg, typed, ambiguous);
        return false;
    }
    Option &option = options[names[entry].option];
    // Messages name the long name that was chosen, as getopt_long's do.
    const String spelled = "--" + names[entry].text;
    if (!option.hasValue()) {
        if (equals != String::npos) {
            *message = prog + ": option '" + spelled + "' doesn't allow an argument";
            return false;
        }
        option.setValue(String());
        return true;
    }
    const String value = equals == String::npos ? String() : arg.substr(equals + 1);
    return _readValue(prog, option, spelled, equals == String::npos ? nullptr : &value, args, i,
                      message);
}

inline auto Usage::_unknownLong(const String &prog, const String &arg, const String &typed,
                                const Strings &ambiguous) const -> String {
    if (ambiguous.empty()) {
        Strings known;
        for (const Name &n : names)
            known.push_back(n.text);
        return prog + ": unrecognized option '" + _printable(arg) + "'" +
               _suggest(typed, known, "--");
    }
    String message = prog + ": option '" + _printable(arg) + "' is ambiguous; possibilities:";
    for (const String &long_name : ambiguous)
        message += " '--" + long_name + "'";
    return message;
}

inline size_t Usage::_findLong(const String &typed, Strings *ambiguous) const {
    for (size_t k = 0; k < names.size(); ++k)
        if (names[k].text == typed)
            return k;
    // glibc's rule: each further match is compared with the first only, and counts
    // when it selects another option.
    size_t first = npos;
    for (size_t k = 0; k < names.size(); ++k) {
        if (names[k].text.compare(0, typed.size(), typed) != 0)
            continue;
        if (first == npos)
            first = k;
        else if (names[k].option != names[first].option) {
            if (ambiguous->empty())
                ambiguous->push_back(names[first].text);
            ambiguous->push_back(names[k].text);
        }
    }
    return ambiguous->empty() ? first : npos;
}

inline auto Usage::_suggest(const String &typed, const Strings &known, const String &prefix) const
    -> String {
    if (!suggestions)
        return String();
    size_t best = npos, best_distance = 3;
    for (size_t k = 0; k < known.size(); ++k) {
        // The distance is at least the difference of the lengths: a word much longer or
        // shorter is never near, and its table, O(|typed| |known|), is never built.
        const size_t longer = (std::max)(typed.size(), known[k].size());
        if (longer - (std::min)(typed.size(), known[k].size()) >= best_distance)
            continue;
        const size_t d = detail::usage::editDistance(typed, known[k]);
        if (d < best_distance && 2 * d < typed.size()) {
            best = k;
            best_distance = d;
        }
    }
    return best == npos ? String() : "; did you mean '" + prefix + known[best] + "'?";
}

inline bool Usage::_take(const String &prog, Option &option, const String &value,
                         const String &spelled, String *message) const {
    if (!option.accepts(value)) {
        Strings known;
        for (const Value &v : option.getValuesAccept())
            known.push_back(v.getValue());
        *message = prog + ": invalid argument '" + _printable(value) + "' for '" + spelled +
                   "'; valid arguments are " + _printable(option.getValueList()) +
                   _suggest(value, known, "");
        return false;
    }
    if (!option.fitsKind(value)) {
        *message = prog + ": invalid argument '" + _printable(value) + "' for '" + spelled +
                   "': " + option.getKindText() + " is expected";
        return false;
    }
    option.setValue(value);
    return true;
}

inline bool Usage::_checkRequired(const String &prog, String *message) const {
    // Those with a character in its order, then the others in registration order.
    for (const auto &entry : opts)
        if (!options[entry.second].chkSetup()) {
            *message = prog + ": missing required option -- " + _quoted(entry.first);
            return false;
        }
    for (size_t at = 0; at < options.size(); ++at)
        if (options[at].getOpt() == 0 && !options[at].chkSetup()) {
            *message = prog + ": missing required option '--" + _namesOf(at).front() + "'";
            return false;
        }
    return true;
}

inline bool Usage::_assignOperands(const String &prog, String *message) {
    if (operands.empty())
        return true;
    size_t next = 0;
    for (Operand &operand : operands)
        while (next < proc_arguments.size() &&
               (operand.getValues().empty() || operand.isRepeated()))
            operand.addValue(proc_arguments[next++]);
    if (next < proc_arguments.size()) {
        *message = prog + ": extra operand '" + _printable(proc_arguments[next]) + "'";
        return false;
    }
    for (const Operand &operand : operands)
        if (operand.isRequired() && operand.getValues().empty()) {
            *message = prog + ": missing operand";
            return false;
        }
    return true;
}

inline bool Usage::_parse(const String &prog, const Strings &args, size_t first, String *message) {
    // Without long names "--x" stays a cluster, as getopt reads it.
    const bool long_names = !names.empty();
    bool options_ended = false;
    size_t i = first;
    for (; i < args.size(); ++i) {
        const String &arg = args[i];
        bool ok = true;
        if (options_ended || arg.size() < 2 || arg[0] != '-') {
            if (!commands.empty())
                break;  // the command word: what follows is the command's
            proc_arguments.push_back(arg);
            options_ended = options_ended || stop_at_first_operand;
        } else if (arg == "--") {
            options_ended = true;
        } else if (arg[1] == '-' && long_names) {
            ok = _readLong(prog, args, &i, message);
        } else {
            ok = _readCluster(prog, args, &i, message);
        }
        if (!ok)
            return false;
    }
    if (!_checkRequired(prog, message) || !_assignOperands(prog, message))
        return false;
    if (i < args.size())
        return _parseCommand(prog, args, i, message);
    if (commands.empty() || !command_required)
        return true;
    *message = prog + ": missing command";
    return false;
}

inline bool Usage::_parseCommand(const String &prog, const Strings &args, size_t at,
                                 String *message) {
    command_chosen = _findCommand(args[at]);
    if (command_chosen == npos) {
        Strings known;
        for (const Usage &command : commands)
            known.push_back(command.name);
        *message = prog + ": unknown command '" + _printable(args[at]) + "'" +
                   _suggest(args[at], known, "");
        return false;
    }
    // The whole command line is one parse: suggestions on here are on for the command.
    Usage &command = commands[command_chosen];
    const bool own = command.suggestions;
    command.suggestions = own || suggestions;
    const bool ok = command._parse(prog + " " + args[at], args, at + 1, message);
    command.suggestions = own;
    return ok;
}

inline size_t Usage::_findCommand(const String &word) const {
    for (size_t k = 0; k < commands.size(); ++k)
        if (commands[k].name == word)
            return k;
    return npos;
}

inline void Usage::_forgetParse() {
    for (Option &option : options)
        option.forgetParse();
    for (Operand &operand : operands)
        operand.forgetParse();
    proc_arguments.clear();
    command_chosen = npos;
    for (Usage &command : commands)
        command._forgetParse();
}

inline auto Usage::_optionView(const Option &option, Strings long_names)
    -> detail::usage::OptionView {
    detail::usage::OptionView o;
    o.short_name = option.getOpt();
    o.long_names.swap(long_names);
    o.taking = !option.hasValue()         ? detail::usage::ValueTaking::none
               : option.isValueOptional() ? detail::usage::ValueTaking::optional
                                          : detail::usage::ValueTaking::required;
    o.required = option.isRequired();
    if (option.hasValue()) {
        o.value_name = option.getType();
        o.value_default = option.getDefault();
    }
    o.description = option.getFilledDescription();
    for (const Value &v : option.getValuesAccept())
        o.accepted.emplace_back(v.getValue(), v.getDescription());
    return o;
}

inline auto Usage::_view() const -> detail::usage::CommandLineView {
    detail::usage::CommandLineView view;
    view.name = name;
    view.begin = usage_begin;
    view.end = usage_end;
    // Every option's long names in one pass over the table, in its order; the options in
    // the usage text's order: those with a character by it, then the long-only ones.
    std::vector<Strings> long_names(options.size());
    for (const Name &n : names)
        long_names[n.option].push_back(n.text);
    for (const auto &entry : opts)
        view.options.push_back(_optionView(options[entry.second], long_names[entry.second]));
    for (size_t at = 0; at < options.size(); ++at)
        if (options[at].getOpt() == 0)
            view.options.push_back(_optionView(options[at], long_names[at]));
    for (const Operand &operand : operands)
        view.operands.push_back(
            detail::usage::OperandView{operand.getName(), operand.getDescription(),
                                       operand.isRequired(), operand.isRepeated()});
    for (const Usage &command : commands)
        view.commands.push_back(command._view());
    view.command_required = command_required;
    return view;
}

inline Usage::Usage()
    : stop_at_first_operand(false), suggestions(false), response_files(false), command_chosen(npos),
      command_required(false) {}

inline Usage::Usage(const String &_name) : Usage() { name = _name; }

inline bool Usage::import(const Usage &other) {
    for (const Option &option : other.options)
        if (option.getOpt() != 0 && opts.count(option.getOpt()) != 0)
            return false;
    for (const Name &n : other.names)
        if (_find(n.text) != npos)
            return false;
    for (const Usage &command : other.commands)
        if (_findCommand(command.name) != npos)
            return false;
    Operands joined = operands;
    joined.insert(joined.end(), other.operands.begin(), other.operands.end());
    if (!_operandsFit(joined) || (!joined.empty() && !(commands.empty() && other.commands.empty())))
        return false;
    // Build the whole result aside (other may be *this), then swap it in.
    Usage merged = *this;
    for (const Usage &command : other.commands) {
        merged.commands.push_back(command);
        merged.commands.back()._forgetParse();
    }
    const size_t base = options.size();
    for (const Option &option : other.options) {
        merged.options.push_back(option);
        merged.options.back().forgetParse();
        if (option.getOpt() != 0)
            merged.opts.emplace(option.getOpt(), merged.options.size() - 1);
    }
    for (const Name &n : other.names)
        merged.names.push_back(Name{n.text, base + n.option});
    for (size_t k = operands.size(); k < joined.size(); ++k)
        joined[k].forgetParse();
    merged.operands.swap(joined);
    merged.usage_begin.insert(merged.usage_begin.end(), other.usage_begin.begin(),
                              other.usage_begin.end());
    merged.usage_end.insert(merged.usage_end.end(), other.usage_end.begin(), other.usage_end.end());
    *this = std::move(merged);
    return true;
}

inline bool Usage::_targets(const Usage &other, std::vector<size_t> *target) const {
    for (size_t k = 0; k < other.options.size(); ++k) {
        const Option &option = other.options[k];
        const size_t at =
            option.getOpt() != 0 ? _find(option.getOpt()) : _find(other._namesOf(k).front());
        if (at == npos || (option.getOpt() == 0 && options[at].getOpt() != 0))
            return false;
        target->push_back(at);
    }
    return true;
}

inline auto Usage::_renamed(const Usage &other, const std::vector<size_t> &target) const -> Names {
    std::vector<char> replaced(options.size(), 0), placed(options.size(), 0);
    for (const size_t at : target)
        replaced[at] = 1;
    Names out;
    auto place = [&](size_t at) {
        for (size_t k = 0; k < target.size(); ++k)
            if (target[k] == at)
                for (const String &text : other._namesOf(k))
                    out.push_back(Name{text, at});
        placed[at] = 1;
    };
    for (const Name &n : names)
        if (!replaced[n.option])
            out.push_back(n);
        else if (!placed[n.option])
            place(n.option);
    for (size_t at = 0; at < options.size(); ++at)
        if (replaced[at] && !placed[at])
            place(at);
    return out;
}

inline bool Usage::update(const Usage &other) {
    std::vector<size_t> target;
    if (!_targets(other, &target))
        return false;
    Operands redefined = operands;
    for (const Operand &operand : other.operands) {
        auto it = std::find_if(redefined.begin(), redefined.end(),
                               [&](const Operand &o) { return o.getName() == operand.getName(); });
        if (it == redefined.end())
            return false;
        it->redefine(operand);
    }
    Names renamed = _renamed(other, target);
    std::set<String> unique;
    for (const Name &n : renamed)
        if (!unique.insert(n.text).second)
            return false;
    if (!_operandsFit(redefined))
        return false;
    // Build the whole result aside (other may be *this), then move it in.
    Usage updated = *this;
    for (size_t k = 0; k < target.size(); ++k)
        updated.options[target[k]].redefine(other.options[k]);
    for (const Usage &command : other.commands) {
        const size_t k = _findCommand(command.name);
        if (k == npos || !updated.commands[k].update(command))
            return false;
    }
    updated.names.swap(renamed);
    updated.operands.swap(redefined);
    *this = std::move(updated);
    return true;
}

inline bool Usage::addOption(unsigned char opt, const String &description) {
    return opt != 0 && _addOption(Option(opt, description), String());
}

inline bool Usage::addOption(unsigned char opt, const String &description, const String &value_type,
                             const String &value_default, bool must_setup) {
    return opt != 0 &&
           _addOption(Option(opt, description, value_type, value_default, must_setup), String());
}

inline bool Usage::addOptionLongOnly(const String &long_name, const String &description) {
    return _addOption(Option(0, description), long_name);
}

inline bool Usage::addOptionLongOnly(const String &long_name, const String &description,
                                     const String &value_type, const String &value_default,
                                     bool must_setup) {
    return _addOption(Option(0, description, value_type, value_default, must_setup), long_name);
}

inline bool Usage::addOptionValueAccept(unsigned char opt, const String &value,
                                        const String &description) {
    return _accept(_find(opt), value, description);
}

inline bool Usage::addOptionValueAccept(const String &long_name, const String &value,
                                        const String &description) {
    return _accept(_find(long_name), value, description);
}

inline bool Usage::addOptionLong(unsigned char opt, const String &long_name) {
    return _addName(_find(opt), long_name, true);
}

inline bool Usage::addOptionAlias(unsigned char opt, const String &long_name) {
    return _addName(_find(opt), long_name, false);
}

inline bool Usage::addOptionAlias(const String &long_name, const String &alias) {
    return _addName(_find(long_name), alias, false);
}

inline bool Usage::setOptionValueOptional(unsigned char opt) { return _optional(_find(opt)); }

inline bool Usage::setOptionValueOptional(const String &long_name) {
    return _optional(_find(long_name));
}

inline bool Usage::setOptionInteger(unsigned char opt, long long min, long long max) {
    return _integer(_find(opt), min, max);
}

inline bool Usage::setOptionInteger(const String &long_name, long long min, long long max) {
    return _integer(_find(long_name), min, max);
}

inline bool Usage::setOptionNumber(unsigned char opt, double min, double max) {
    return _number(_find(opt), min, max);
}

inline bool Usage::setOptionNumber(const String &long_name, double min, double max) {
    return _number(_find(long_name), min, max);
}

inline bool Usage::addOperand(const String &operand_name, const String &description, bool required,
                              bool repeated) {
    if (!commands.empty())
        return false;
    Operands next = operands;
    next.emplace_back(operand_name, description, required, repeated);
    if (!_operandsFit(next))
        return false;
    operands.swap(next);
    return true;
}

inline bool Usage::addCommand(const Usage &command) {
    if (command.name.empty() || command.name[0] == '-' || _findCommand(command.name) != npos ||
        !operands.empty())
        return false;
    Usage definition = command;  // a copy first: command may be *this
    definition._forgetParse();
    commands.push_back(std::move(definition));
    return true;
}

inline void Usage::setCommandRequired(bool required) { command_required = required; }

inline auto Usage::getCommand() const -> String {
    return command_chosen == npos ? String() : commands[command_chosen].name;
}

inline auto Usage::getCommandUsage() const -> const Usage & {
    if (command_chosen == npos)
        detail::fail<std::logic_error>("Usage::getCommandUsage", "the last parse chose no command");
    return commands[command_chosen];
}

inline void Usage::setStopAtFirstOperand(bool stop) { stop_at_first_operand = stop; }

inline void Usage::setSuggestions(bool on) { suggestions = on; }

inline void Usage::setResponseFiles(bool on) { response_files = on; }

inline bool Usage::hasOptionSetup(unsigned char opt) const {
    return _option("Usage::hasOptionSetup", _find(opt), _spelled(opt)).hasSetup();
}

inline bool Usage::hasOptionSetup(const String &long_name) const {
    return _option("Usage::hasOptionSetup", _find(long_name), "--" + _printable(long_name))
        .hasSetup();
}

inline size_t Usage::getOptionValuesCount(unsigned char opt) const {
    return _option("Usage::getOptionValuesCount", _find(opt), _spelled(opt)).getValuesCount();
}

inline size_t Usage::getOptionValuesCount(const String &long_name) const {
    return _option("Usage::getOptionValuesCount", _find(long_name), "--" + _printable(long_name))
        .getValuesCount();
}

inline auto Usage::getOptionValue(unsigned char opt, size_t i) const -> String {
    return _option("Usage::getOptionValue", _find(opt), _spelled(opt)).getValue(i);
}

inline auto Usage::getOptionValue(const String &long_name, size_t i) const -> String {
    return _option("Usage::getOptionValue", _find(long_name), "--" + _printable(long_name))
        .getValue(i);
}

inline long long Usage::getOptionInteger(unsigned char opt, size_t i) const {
    return _integerOf("Usage::getOptionInteger", _find(opt), _spelled(opt), i);
}

inline long long Usage::getOptionInteger(const String &long_name, size_t i) const {
    return _integerOf("Usage::getOptionInteger", _find(long_name), "--" + _printable(long_name), i);
}

inline double Usage::getOptionNumber(unsigned char opt, size_t i) const {
    return _numberOf("Usage::getOptionNumber", _find(opt), _spelled(opt), i);
}

inline double Usage::getOptionNumber(const String &long_name, size_t i) const {
    return _numberOf("Usage::getOptionNumber", _find(long_name), "--" + _printable(long_name), i);
}

inline size_t Usage::getProcArgsCount() const { return proc_arguments.size(); }

inline auto Usage::getProcArg(size_t i) const -> String {
    if (i >= proc_arguments.size())
        detail::fail<std::out_of_range>("Usage::getProcArg",
                                        "operand " + std::to_string(i) + " is not below " +
                                            std::to_string(proc_arguments.size()));
    return proc_arguments[i];
}

inline auto Usage::getProcArgs() const -> Strings { return proc_arguments; }

inline size_t Usage::getOperandsCount(const String &operand_name) const {
    for (const Operand &o : operands)
        if (o.getName() == operand_name)
            return o.getValues().size();
    detail::fail<std::invalid_argument>("Usage::getOperandsCount",
                                        "'" + _printable(name) + "' has no operand '" +
                                            _printable(operand_name) + "'");
}

inline auto Usage::getOperand(const String &operand_name, size_t i) const -> String {
    for (const Operand &o : operands)
        if (o.getName() == operand_name) {
            if (i >= o.getValues().size())
                detail::fail<std::out_of_range>("Usage::getOperand",
                                                "operand " + std::to_string(i) + " of '" +
                                                    _printable(operand_name) + "' is not below " +
                                                    std::to_string(o.getValues().size()));
            return o.getValues()[i];
        }
    detail::fail<std::invalid_argument>("Usage::getOperand", "'" + _printable(name) +
                                                                 "' has no operand '" +
                                                                 _printable(operand_name) + "'");
}

inline void Usage::addUsageBegin(const String &paragraph) { usage_begin.push_back(paragraph); }

inline void Usage::addUsageEnd(const String &paragraph) { usage_end.push_back(paragraph); }

inline auto Usage::getUsage() const -> String {
    String out = "USAGE\n    " + getSummary() + "\n\nDESCRIPTION\n";
    for (const String &paragraph : usage_begin)
        out += "    " + paragraph + "\n\n";
    for (const auto &entry : opts)
        out += options[entry.second].getUsage(_namesOf(entry.second), true);
    for (size_t at = 0; at < options.size(); ++at)
        if (options[at].getOpt() == 0)
            out += options[at].getUsage(_namesOf(at), true);
    for (const Operand &operand : operands)
        out += "    " + operand.getSummary() + "\n        " + operand.getDescription() + "\n\n";
    if (!commands.empty()) {
        out += "COMMANDS\n";
        for (const Usage &command : commands) {
            const String line = detail::usage::firstLine(command.usage_begin);
            out += "    " + command.name + (line.empty() ? "" : "  " + line) + "\n";
        }
        out += "\n";
    }
    for (const String &paragraph : usage_end)
        out += "    " + paragraph + "\n\n";
    return out;
}

inline auto Usage::getSummary() const -> String {
    // The name as the heading "USAGE\n    %s" formats it: 8191 bytes less the ten before it.
    String out = stringPrintf("%.8181s", name.c_str());
    for (const auto &entry : opts)
        out += " " + options[entry.second].getUsage(_namesOf(entry.second), false);
    for (size_t at = 0; at < options.size(); ++at)
        if (options[at].getOpt() == 0)
            out += " " + options[at].getUsage(_namesOf(at), false);
    for (const Operand &operand : operands)
        out += " " + operand.getSummary();
    if (!commands.empty())
        out += command_required ? " COMMAND [ARG]..." : " [COMMAND [ARG]...]";
    return out;
}

inline auto Usage::_helpUsageLine(size_t width) const -> String {
    String words = name;
    if (!options.empty())
        words += " [OPTION]...";
    for (const Operand &operand : operands)
        words += " " + operand.getSummary();
    if (!commands.empty())
        words += command_required ? " COMMAND [ARG]..." : " [COMMAND [ARG]...]";
    const String lead = "Usage: ";
    const size_t room = width > lead.size() ? width - lead.size() : 1;
    String out;
    for (const String &line : detail::usage::wrapLines(words, room, room))
        out += (out.empty() ? lead : String(lead.size(), ' ')) + line + "\n";
    return out;
}

inline auto Usage::_helpEntries() const -> std::vector<HelpEntry> {
    std::vector<HelpEntry> entries;
    for (size_t at = 0; at < options.size(); ++at) {
        const Option &option = options[at];
        String text = option.getFilledDescription();
        if (option.isRequired())
            text += text.empty() ? "(required)" : " (required)";
        if (option.hasValue() && !option.getDefault().empty())
            text += (text.empty() ? "(default: " : " (default: ") + option.getDefault() + ")";
        HelpEntry entry{option.getHelpHead(_namesOf(at)), Strings(1, text)};
        for (const Value &v : option.getValuesAccept())
            if (!v.getDescription().empty())
                entry.text.push_back(v.getValue() + ": " + v.getDescription());
        entries.push_back(entry);
    }
    for (const Operand &operand : operands)
        entries.push_back(
            HelpEntry{"  " + operand.getSummary(), Strings(1, operand.getDescription())});
    for (const Usage &command : commands)
        entries.push_back(HelpEntry{"  " + command.name,
                                    Strings(1, detail::usage::firstLine(command.usage_begin))});
    return entries;
}

inline auto Usage::_helpEntry(const HelpEntry &entry, size_t column, size_t width) -> String {
    std::vector<std::pair<size_t, String>> lines;  // indent past the column, words
    for (size_t p = 0; p < entry.text.size(); ++p) {
        const size_t indent = p == 0 ? 0 : 2;
        const size_t room = width > column + indent ? width - column - indent : 1;
        if (!entry.text[p].empty())
            for (String &words : detail::usage::wrapLines(entry.text[p], room, room))
                lines.emplace_back(indent, std::move(words));
    }
    String out;
    size_t from = 0;
    if (!lines.empty() && !lines[0].second.empty() && entry.head.size() + 2 <= column) {
        out += entry.head + String(column - entry.head.size(), ' ') + lines[0].second + "\n";
        from = 1;
    } else {
        out += entry.head + "\n";
    }
    for (size_t l = from; l < lines.size(); ++l)
        out += lines[l].second.empty()
                   ? String("\n")
                   : String(column + lines[l].first, ' ') + lines[l].second + "\n";
    return out;
}

inline auto Usage::_helpList(size_t width) const -> String {
    const std::vector<HelpEntry> entries = _helpEntries();
    // One column for every description, far enough for the heads that fit.
    size_t column = 0;
    for (const HelpEntry &entry : entries)
        column = (std::max)(column, entry.head.size() + 2);
    column = (std::min)(column, (std::min)(size_t{30}, width / 2));
    String out;
    for (size_t k = 0; k < entries.size(); ++k) {
        if (k == options.size() && k > 0)
            out += "\n";  // the operands after an empty line
        if (k == options.size() + operands.size() && !commands.empty())
            out += "Commands:\n";  // and the commands after a heading of their own
        out += _helpEntry(entries[k], column, width);
    }
    return out;
}

inline auto Usage::getHelp(size_t width) const -> String {
    auto paragraph = [width](const String &text) {
        String out;
        for (const String &line : detail::usage::wrapLines(text, width, width))
            out += line + "\n";
        return out;
    };
    String out = _helpUsageLine(width);
    for (size_t k = 0; k < usage_begin.size(); ++k)
        out += (k > 0 ? "\n" : "") + paragraph(usage_begin[k]);
    const String list = _helpList(width);
    if (!list.empty())
        out += "\n" + list;
    for (const String &text : usage_end)
        out += "\n" + paragraph(text);
    // No line ends in a blank, whatever the texts end in.
    String trimmed;
    trimmed.reserve(out.size());
    for (const char c : out) {
        if (c == '\n')
            while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t'))
                trimmed.pop_back();
        trimmed += c;
    }
    return trimmed;
}

inline auto Usage::getCompletion(const String &shell) const -> String {
    if (name.empty())
        detail::fail<std::invalid_argument>("Usage::getCompletion",
                                            "a program without a name cannot be completed");
    if (shell == "bash")
        return detail::usage::bashCompletion(_view());
    if (shell == "zsh")
        return detail::usage::zshCompletion(_view());
    if (shell == "fish")
        return detail::usage::fishCompletion(_view());
    detail::fail<std::invalid_argument>("Usage::getCompletion", "no completion for the shell '" +
                                                                    _printable(shell) +
                                                                    "' (bash, zsh or fish)");
}

inline auto Usage::getManPage(const String &section, const String &date) const -> String {
    return detail::usage::manPage(_view(), section, date);
}

inline bool Usage::setArguments(int argc, char **argv, String *error) {
    _forgetParse();
    String message;
    bool ok = _checkArgv(argc, argv, &message);
    if (ok) {
        const String prog = name.empty() ? String(argv[0]) : name;
        Strings args(argv, argv + argc);
        ok = (!response_files || _expand(prog, &args, &message)) && _parse(prog, args, 1, &message);
    }
    if (!ok && error != nullptr)
        *error = message;
    return ok;
}

}  // namespace velk

#endif  // VELKPP_USAGE_HPP
