// SPDX-License-Identifier: MIT
// velkpp/Usage.hpp - definitions of velkpp/Usage.h: the values, options and operands, the
// definition, the commands, the results and the rendering here; the parse in
// detail/usage/Parse.hpp; what needs nothing of the class in the rooms beside it.
#ifndef VELKPP_USAGE_HPP
#define VELKPP_USAGE_HPP

#include "Usage.h"

#include "detail/Error.hpp"
#include "detail/usage/Bash.hpp"
#include "detail/usage/Fish.hpp"
#include "detail/usage/Help.hpp"
#include "detail/usage/ManPage.hpp"
#include "detail/usage/Parse.hpp"
#include "detail/usage/Values.hpp"
#include "detail/usage/View.hpp"
#include "detail/usage/Zsh.hpp"
#include "utility.hpp"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <utility>

namespace velk {

// Usage::Value

inline Usage::Value::Value() {}

inline Usage::Value::Value(const String &_value) : value(_value) {}

// The description decides whether getUsage prints a line for this value. The one-argument
// constructor leaves it empty, which makes a value that is accepted but gets no line of its own.
inline Usage::Value::Value(const String &_value, const String &_description)
    : value(_value), description(_description) {}

// A value without a description yields an empty string, so getBlock can append the result for each
// accepted value without testing it. The "%8s" of a single blank pads to eight columns, level with
// the description line getBlock prints.
inline auto Usage::Value::getUsage() const -> String {
    if (description.empty())
        return String();
    return stringPrintf("%8s%s : %s\n", " ", value.c_str(), description.c_str());
}

inline auto Usage::Value::getValue() const -> String { return value; }

inline auto Usage::Value::getDescription() const -> const String & { return description; }

// Equality looks at the value alone and ignores the description. addValueAccept relies on this to
// refuse the same value under a different description, and accepts relies on it to search with a
// bare Value(value).
inline bool Usage::Value::operator==(const Value &other) const { return value == other.value; }

// Usage::Option

inline Usage::Option::Option()
    : has_value(false), has_setup(false), must_setup(false), opt(0), value_optional(false),
      kind(Kind::text), integer_min(0), integer_max(0), number_min(0), number_max(0) {}

// Makes an option without a value: has_value stays false from the default constructor, and
// addValueAccept, setValueOptional, setInteger and setNumber all refuse such an option. An opt of
// 0 marks a long-only option, whose name is kept in Usage::names rather than here.
inline Usage::Option::Option(unsigned char _opt, const String &_description) : Option() {
    opt = _opt;
    description = _description;
}

// Makes an option that takes a value. It starts with kind text and a mandatory value; setInteger,
// setNumber and setValueOptional change that afterwards.
inline Usage::Option::Option(unsigned char _opt, const String &_description,
                             const String &_value_type, const String &_value_default,
                             bool _must_setup)
    : Option(_opt, _description) {
    value_default = _value_default;
    value_type = _value_type;
    has_value = true;
    must_setup = _must_setup;
}

inline void Usage::Option::setValue(const String &_value) { setValue(_value, reading(_value)); }

// Takes a reading that has already been made, so a caller that checked the value need not convert
// it twice. For the numeric kinds values and readings grow together, and readings[i] must belong
// to values[i], because getInteger and getNumber index readings by the value's position. A text
// option keeps readings empty.
inline void Usage::Option::setValue(const String &_value, const Reading &_reading) {
    values.push_back(_value);
    if (kind != Kind::text)
        readings.push_back(_reading);
    has_setup = true;
}

// Converts the text by the option's kind and keeps two answers apart: read says that it is a
// number at all, fits that it also lies within the inclusive bounds. With bounds 1 to 10, a text
// read as 12 gives read true and fits false. Kind text converts nothing and returns the Reading as
// constructed.
inline auto Usage::Option::reading(const String &value) const -> Reading {
    Reading r;
    switch (kind) {
    case Kind::integer:
        r.read = detail::usage::readInteger(value, &r.integer);
        r.fits = r.read && integer_min <= r.integer && r.integer <= integer_max;
        break;
    case Kind::number:
        r.read = detail::usage::readNumber(value, &r.number);
        r.fits = r.read && number_min <= r.number && r.number <= number_max;
        break;
    case Kind::text:
        break;
    }
    return r;
}

// Past the last stored value the default is converted instead, so with one value given, i = 0
// gives that value and i = 1 the default. The result is false if the text in question does not
// read as an integer. Callers check the kind first, as _integerOf does, since a text option has no
// readings and would fall through to its default.
inline bool Usage::Option::getInteger(size_t i, long long *out) const {
    if (i >= readings.size())
        return detail::usage::readInteger(value_default, out);
    *out = readings[i].integer;
    return readings[i].read;
}

inline bool Usage::Option::getNumber(size_t i, double *out) const {
    if (i >= readings.size())
        return detail::usage::readNumber(value_default, out);
    *out = readings[i].number;
    return readings[i].read;
}

// An index past the given values is not an error: it yields the default, which may be empty. Use
// getValuesCount or hasSetup to tell a value that was given from the default.
inline auto Usage::Option::getValue(size_t i) const -> String {
    return i < values.size() ? values[i] : value_default;
}

inline size_t Usage::Option::getValuesCount() const { return values.size(); }

// Refuses an option that takes no value, and a value already listed. The order of the calls is
// kept and is the order in which getValueList and getBlock show the values.
inline bool Usage::Option::addValueAccept(const String &_value, const String &_description) {
    if (!has_value)
        return false;
    const Value v(_value, _description);
    if (std::find(values_accept.begin(), values_accept.end(), v) != values_accept.end())
        return false;
    values_accept.push_back(v);
    return true;
}

// An empty list means no restriction, so any text is accepted until the first addValueAccept. The
// comparison is exact, case included.
inline bool Usage::Option::accepts(const String &value) const {
    return values_accept.empty() || std::find(values_accept.begin(), values_accept.end(),
                                              Value(value)) != values_accept.end();
}

inline auto Usage::Option::getValuesAccept() const -> const Values & { return values_accept; }

inline bool Usage::Option::fitsKind(const String &value) const { return reading(value).fits; }

// Words the bounds for a message, such as "an integer from 1 to 10". It tells just two cases
// apart, integer and everything else, so it is meant for an option whose kind is not text.
inline auto Usage::Option::getKindText() const -> String {
    if (kind == Kind::integer)
        return "an integer from " + std::to_string(integer_min) + " to " +
               std::to_string(integer_max);
    return "a number from " + detail::usage::shortestText(number_min) + " to " +
           detail::usage::shortestText(number_max);
}

inline auto Usage::Option::getKind() const -> Kind { return kind; }

// Checks everything before it changes anything, so a refusal leaves the option as it was. A
// default that is not empty must itself read as an integer within the bounds: with default "5",
// the range 1 to 10 is taken and 6 to 10 refused. An empty default passes, since it stands for
// having none.
inline bool Usage::Option::setInteger(long long min, long long max) {
    long long v = 0;
    if (!has_value || min > max ||
        (!value_default.empty() &&
         !(detail::usage::readInteger(value_default, &v) && min <= v && v <= max)))
        return false;
    kind = Kind::integer;
    integer_min = min;
    integer_max = max;
    // Values may already be stored when the kind changes, and their readings were made by the old
    // kind or not at all. Without this step getInteger would find readings that are missing or
    // hold the wrong member.
    rereadValues();
    return true;
}

inline bool Usage::Option::setNumber(double min, double max) {
    double v = 0;
    // Written as !(min <= max) rather than min > max so that a NaN bound is refused too, because
    // every ordered comparison with NaN is false.
    if (!has_value || !(min <= max) ||
        (!value_default.empty() &&
         !(detail::usage::readNumber(value_default, &v) && min <= v && v <= max)))
        return false;
    kind = Kind::number;
    number_min = min;
    number_max = max;
    rereadValues();
    return true;
}

inline bool Usage::Option::hasSetup() const { return has_setup; }

inline bool Usage::Option::hasValue() const { return has_value; }

inline bool Usage::Option::isValueOptional() const { return value_optional; }

// Optional here concerns the value, not the option: the option may then stand without one. Whether
// the option itself must appear is must_setup. In the usage text such a value is shown stuck to
// the name, as in "-x[TYPE]".
inline bool Usage::Option::setValueOptional() {
    if (!has_value)
        return false;
    value_optional = true;
    return true;
}

// A required option is satisfied either by being given or by having a default that is not empty,
// so must_setup has an effect just for options without a default.
inline bool Usage::Option::chkSetup() const {
    return !must_setup || has_setup || !value_default.empty();
}

inline unsigned char Usage::Option::getOpt() const { return opt; }

inline auto Usage::Option::getDefault() const -> const String & { return value_default; }

inline auto Usage::Option::getType() const -> const String & { return value_type; }

inline bool Usage::Option::isRequired() const { return must_setup; }

// Drops what a parse stored and keeps the definition. The three members go together: a stale
// has_setup would satisfy chkSetup, and stale readings would no longer match the values.
inline void Usage::Option::forgetParse() {
    values.clear();
    readings.clear();
    has_setup = false;
}

// Takes over the whole definition but keeps this option's own parse result. The values are swapped
// into a copy first, so the definition's own values are discarded and definition may be *this. The
// option character is replaced as well, which is why _targets pairs options whose characters
// agree.
inline void Usage::Option::redefine(const Option &definition) {
    Option next = definition;
    next.values.swap(values);
    next.has_setup = has_setup;
    next.rereadValues();  // the values kept, read by the new definition's kind
    *this = std::move(next);
}

// Rebuilds readings from values by the present kind. Clearing comes first and applies to text as
// well, so an option turned back to text keeps no old numbers.
inline void Usage::Option::rereadValues() {
    readings.clear();
    if (kind != Kind::text)
        for (const String &value : values)
            readings.push_back(reading(value));
}

// Joins the accepted values with commas and puts "or" before the last: three values give 'a', 'b'
// or 'c', and two give 'a' or 'b'. An empty list gives an empty string, which getFilledDescription
// replaces by its own wording.
inline auto Usage::Option::getValueList() const -> String {
    String list;
    for (size_t i = 0; i < values_accept.size(); ++i) {
        if (i > 0)
            list += i + 1 < values_accept.size() ? ", " : " or ";
        list += "'" + values_accept[i].getValue() + "'";
    }
    return list;
}

// A description may contain the placeholders <type> and <values>. The first becomes the value
// type, the second the list of accepted values, or "... (anything)" when there is no restriction.
inline auto Usage::Option::getFilledDescription() const -> String {
    const String text = stringReplace(description, "<type>", value_type);
    const String list = getValueList();
    return stringReplace(text, "<values>", list.empty() ? String("... (anything)") : list);
}

inline auto Usage::Option::getUsage(const Strings &long_names, bool detail) const -> String {
    return detail ? getBlock(long_names) : getSummaryForm(long_names);
}

// Builds the short form for the summary line. With character o and type FILE a required option
// gives "-o FILE" and one that may be left out "[-o FILE]"; if its value is optional as well it
// gives "[-o[FILE]]", and a long-only option named out "[--out[=FILE]]". A long-only option must
// have at least one name here, because front() is taken without a test.
inline auto Usage::Option::getSummaryForm(const Strings &long_names) const -> String {
    const bool attached = value_optional && has_value;
    const String first = opt == 0 ? "--" + long_names.front() : stringPrintf("-%c", opt);
    String s = !has_value ? first
               : attached ? first + (opt == 0 ? "[=" + value_type + "]" : "[" + value_type + "]")
                          : stringPrintf("%s %s", first.c_str(), value_type.c_str());
    if (!must_setup)
        s = stringPrintf("[%s]", s.c_str());
    return s;
}

inline auto Usage::Option::getBlock(const Strings &long_names) const -> String {
    // The option's names: "-x", "-x, --name, --alias", "--name, --alias".
    String spelled = opt == 0 ? String() : stringPrintf("-%c", opt);
    // The first name printed gets no comma. For a long-only option spelled is still empty at that
    // point, so the line starts with "--name" instead of ", --name".
    for (const String &long_name : long_names)
        spelled += (spelled.empty() ? "--" : ", --") + long_name;
    const bool attached = value_optional && has_value;
    // An optional value sticks to the last name: "-x[TYPE]", "--name[=TYPE]".
    const String sticky = !attached                        ? String()
                          : opt != 0 && long_names.empty() ? "[" + value_type + "]"
                                                           : "[=" + value_type + "]";
    // What follows the names: the type and a bracket of notes, or the bracket alone when the type
    // was already printed in sticky. An option without a value leaves this empty.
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

// Usage::Operand

inline Usage::Operand::Operand(const String &_name, const String &_description, bool _required,
                               bool _repeated)
    : name(_name), description(_description), required(_required), repeated(_repeated) {}

inline auto Usage::Operand::getName() const -> const String & { return name; }

inline auto Usage::Operand::getDescription() const -> const String & { return description; }

inline bool Usage::Operand::isRequired() const { return required; }

inline bool Usage::Operand::isRepeated() const { return repeated; }

// Rendering is shared with the other usage helpers: the name and the two flags are all that shape
// an operand in the summary line.
inline auto Usage::Operand::getSummary() const -> String {
    return detail::usage::operandSummary(name, required, repeated);
}

inline auto Usage::Operand::getValues() const -> const Strings & { return values; }

inline void Usage::Operand::addValue(const String &value) { values.push_back(value); }

inline void Usage::Operand::forgetParse() { values.clear(); }

// Same pattern as Option::redefine: the new definition replaces name, description and flags, while
// the values of the last parse stay. Working on a copy lets definition refer to this very operand.
inline void Usage::Operand::redefine(const Operand &definition) {
    Operand next = definition;
    next.values.swap(values);
    *this = std::move(next);
}

// Usage

inline auto Usage::_printable(const String &text) -> String {
    return detail::usage::printable(text);
}

inline auto Usage::_quoted(unsigned char c) -> String {
    return "'" + _printable(String(1, static_cast<char>(c))) + "'";
}

// Gives the option as the user would type it, in printable form, for the messages of the result
// getters. _option inserts this text as it stands, so it has to be made printable here.
inline auto Usage::_spelled(unsigned char opt) -> String {
    return "-" + _printable(String(1, static_cast<char>(opt)));
}

// A long name is printable ASCII without blanks. A leading '-' is refused because the dashes are
// not part of the name, and '=' because it separates name and value in "--name=value". So
// "dry-run" passes, while "-x", "a b" and "a=b" do not.
inline bool Usage::_isLongName(const String &text) {
    if (text.empty() || text[0] == '-')
        return false;
    for (const char ch : text) {
        // char may be signed, in which case bytes above 0x7f are negative. The conversion gives
        // them their values from 128 up, so the test against 0x7f refuses them.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c <= ' ' || c >= 0x7f || c == '=')
            return false;
    }
    return true;
}

// Returns a position in options, or npos. Character 0 is not found, since long-only options are
// not entered in opts; look those up by name.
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

// Keeps the order of names, so the first element is the option's leading name. _targets identifies
// a long-only option by it.
inline auto Usage::_namesOf(size_t at) const -> Strings {
    Strings out;
    for (const Name &n : names)
        if (n.option == at)
            out.push_back(n.text);
    return out;
}

// Groups the names of all options in one pass, indexed by position in options, so that rendering
// need not search names once per option. Every Name::option must be a valid position, as the index
// is used unchecked.
inline auto Usage::_longNames() const -> std::vector<Strings> {
    std::vector<Strings> long_names(options.size());
    for (const Name &n : names)
        long_names[n.option].push_back(n.text);
    return long_names;
}

// Usage: definition

inline Usage::Usage()
    : stop_at_first_operand(false), suggestions(false), response_files(false), command_chosen(npos),
      command_required(false) {}

inline Usage::Usage(const String &_name) : Usage() { name = _name; }

// Adds the options, names, commands, operands and paragraphs of other behind the present ones, or
// changes nothing and returns false on a clash. The name and the settings of other, such as
// command_required, are not taken over. Parse results already held here stay; those that come with
// other are dropped.
inline bool Usage::import(const Usage &other) {
    Operands joined;
    if (!_importable(other, &joined))
        return false;
    // Build the whole result aside (other may be *this), then swap it in.
    Usage merged = *this;
    for (const Usage &command : other.commands) {
        merged.commands.push_back(command);
        merged.commands.back()._forgetParse();
    }
    // Positions in other start at 0, while its options land behind the ones already here. With 3
    // options present, a name of other's option 1 must point to position 4. The base is read from
    // this object, whose size does not change while merged grows.
    const size_t base = options.size();
    for (const Option &option : other.options) {
        merged.options.push_back(option);
        merged.options.back().forgetParse();
        if (option.getOpt() != 0)
            merged.opts.emplace(option.getOpt(), merged.options.size() - 1);
    }
    for (const Name &n : other.names)
        merged.names.push_back(Name{n.text, base + n.option});
    // joined starts with this object's operands, whose values are kept; just the ones appended
    // from other are cleared.
    for (size_t k = operands.size(); k < joined.size(); ++k)
        joined[k].forgetParse();
    merged.operands.swap(joined);
    merged.usage_begin.insert(merged.usage_begin.end(), other.usage_begin.begin(),
                              other.usage_begin.end());
    merged.usage_end.insert(merged.usage_end.end(), other.usage_end.begin(), other.usage_end.end());
    *this = std::move(merged);
    return true;
}

// Redefines options, operands and commands that exist already and adds none: anything in other
// without a counterpart here makes the whole call fail. Results of the last parse are kept, as are
// positions, so opts stays valid. The paragraphs of this object are left as they are.
inline bool Usage::update(const Usage &other) {
    std::vector<size_t> target;
    Operands redefined;
    if (!_targets(other, &target) || !_redefinedOperands(other, &redefined))
        return false;
    Names renamed = _renamed(other, target);
    // Uniqueness is tested on the finished list, not name by name, because a new name may equal
    // one that this same update removes. What must not happen is a clash with an option that is
    // not redefined.
    std::set<String> unique;
    for (const Name &n : renamed)
        if (!unique.insert(n.text).second)
            return false;
    // Each operand was matched by name, but a redefinition can change its flags, for instance make
    // one repeated that is not the last. The order rules therefore have to be checked again on the
    // whole list.
    if (!_operandsFit(redefined))
        return false;
    // Build the whole result aside (other may be *this), then move it in.
    Usage updated = *this;
    for (size_t k = 0; k < target.size(); ++k)
        updated.options[target[k]].redefine(other.options[k]);
    for (const Usage &command : other.commands) {
        // The position is looked up here and used in updated, which works because updated is a
        // copy with its commands in the same order. The call recurses into nested commands; if one
        // fails, the half-changed copy is dropped and this object is untouched.
        const size_t k = _findCommand(command.name);
        if (k == npos || !updated.commands[k].update(command))
            return false;
    }
    updated.names.swap(renamed);
    updated.operands.swap(redefined);
    *this = std::move(updated);
    return true;
}

// Character 0 is refused because it is the internal mark of a long-only option; those go through
// addOptionLongOnly.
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

// Gives an option its first long name and fails if it already has one; further names go through
// addOptionAlias. The order matters where the leading name is used, as _namesOf returns names in
// the order they were added.
inline bool Usage::addOptionLong(unsigned char opt, const String &long_name) {
    return _addName(_find(opt), long_name, true);
}

inline bool Usage::addOptionAlias(unsigned char opt, const String &long_name) {
    return _addName(_find(opt), long_name, false);
}

inline bool Usage::addOptionAlias(const String &long_name, const String &alias) {
    return _addName(_find(long_name), alias, false);
}

// The setters by character or by name share one pattern: _find turns the key into a position, and
// the helper returns false for npos. An unknown option is thus reported by the return value,
// whereas the result getters throw.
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

// Operands and commands exclude each other: a definition with commands refuses operands here, and
// addCommand refuses a definition with operands. The new list is tried on a copy, so a refused
// operand leaves the old list intact.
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

inline void Usage::addUsageBegin(const String &paragraph) { usage_begin.push_back(paragraph); }

inline void Usage::addUsageEnd(const String &paragraph) { usage_end.push_back(paragraph); }

// Registers an option under exactly one key: in opts if it has a character, in names if it is
// long-only. That second case ensures that each long-only option has a name, which _targets and
// getSummaryForm need. The character '-' is refused because it would be spelled "--", the start of
// a long name.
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
    // For a first name, any name the option already has is a reason to refuse. Aliases skip this
    // test, so an alias may also be the first long name of an option with a character.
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

// Checks for clashes before import builds anything, and leaves the joined operand list in joined
// for it. The operands are judged as one list, this object's first: an optional operand here
// followed by a required one from other is refused, though each list is valid alone.
inline bool Usage::_importable(const Usage &other, Operands *joined) const {
    for (const Option &option : other.options)
        if (option.getOpt() != 0 && opts.count(option.getOpt()) != 0)
            return false;
    for (const Name &n : other.names)
        if (_find(n.text) != npos)
            return false;
    for (const Usage &command : other.commands)
        if (_findCommand(command.name) != npos)
            return false;
    *joined = operands;
    joined->insert(joined->end(), other.operands.begin(), other.operands.end());
    // An empty joined list goes with commands on either side. If there are operands, neither side
    // may have commands.
    return _operandsFit(*joined) &&
           (joined->empty() || (commands.empty() && other.commands.empty()));
}

// Finds for each option of other the option here that it redefines; target[k] is the position for
// other.options[k]. Options with a character are matched by it, long-only ones by their first
// name.
inline bool Usage::_targets(const Usage &other, std::vector<size_t> *target) const {
    for (size_t k = 0; k < other.options.size(); ++k) {
        const Option &option = other.options[k];
        const size_t at =
            option.getOpt() != 0 ? _find(option.getOpt()) : _find(other._namesOf(k).front());
        // A long-only definition may not land on an option that has a character. Redefining would
        // set its character to 0 while opts still pointed to it, and rendering would then list it
        // twice.
        if (at == npos || (option.getOpt() == 0 && options[at].getOpt() != 0))
            return false;
        target->push_back(at);
    }
    return true;
}

// Builds the new list of names: a redefined option loses its old names and gets those of other,
// placed where its first old name stood. With names verbose(0), quiet(1), loud(0) and option 0
// redefined with the name chatty, the result is chatty(0), quiet(1).
inline auto Usage::_renamed(const Usage &other, const std::vector<size_t> &target) const -> Names {
    std::vector<char> replaced(options.size(), 0), placed(options.size(), 0);
    for (const size_t at : target)
        replaced[at] = 1;
    Names out;
    auto place = [&](size_t at) {
        // The loop does not stop at the first match, since two long-only options of other can
        // point to the same option here through two of its names. The names of both are then kept.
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
    // Options that had no long name were not met in the loop above. They get their new names at
    // the end, in order of position.
    for (size_t at = 0; at < options.size(); ++at)
        if (replaced[at] && !placed[at])
            place(at);
    return out;
}

inline bool Usage::_redefinedOperands(const Usage &other, Operands *redefined) const {
    *redefined = operands;
    for (const Operand &operand : other.operands) {
        // Matching is by name, and the position in the list stays the same. An operand that does
        // not exist here makes the update fail, as update adds nothing.
        auto it = std::find_if(redefined->begin(), redefined->end(),
                               [&](const Operand &o) { return o.getName() == operand.getName(); });
        if (it == redefined->end())
            return false;
        it->redefine(operand);
    }
    return true;
}

// Rules for an operand list: names are unique and not empty, nothing follows a repeated operand,
// and no required operand follows an optional one. Without them it would be unclear which operand
// a word belongs to.
inline bool Usage::_operandsFit(const Operands &list) {
    std::set<String> seen;
    for (size_t k = 0; k < list.size(); ++k) {
        const Operand &o = list[k];
        if (o.getName().empty() || !seen.insert(o.getName()).second)
            return false;
        // Comparing neighbours is enough. If no required operand directly follows an optional one,
        // the required ones form the front of the list; and a repeated operand with any successor
        // is caught when that successor is examined.
        if (k > 0 && (list[k - 1].isRepeated() || (o.isRequired() && !list[k - 1].isRequired())))
            return false;
    }
    return true;
}

// Usage: commands

inline bool Usage::addCommand(const Usage &command) {
    // A name that starts with '-' is refused because it would look like an option on the command
    // line. The operands test is the counterpart of the commands test in addOperand.
    if (command.name.empty() || command.name[0] == '-' || _findCommand(command.name) != npos ||
        !operands.empty())
        return false;
    Usage definition = command;  // a copy first: command may be *this
    // The results of a parse made on the given object do not belong to the definition, so the
    // stored command starts without any.
    definition._forgetParse();
    commands.push_back(std::move(definition));
    return true;
}

inline void Usage::setCommandRequired(bool required) { command_required = required; }

inline auto Usage::getCommand() const -> String {
    return command_chosen == npos ? String() : commands[command_chosen].name;
}

// The reference points into commands, so it does not outlive a later addCommand, import or update.
// Test getCommand first if choosing a command is not required: it returns an empty string where
// this throws std::logic_error.
inline auto Usage::getCommandUsage() const -> const Usage & {
    if (command_chosen == npos)
        detail::fail<std::logic_error>("Usage::getCommandUsage", "the last parse chose no command");
    return commands[command_chosen];
}

inline size_t Usage::_findCommand(const String &word) const {
    for (size_t k = 0; k < commands.size(); ++k)
        if (commands[k].name == word)
            return k;
    return npos;
}

// Usage: results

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

// Unlike getOptionValue, which falls back to a default, an index past the end throws
// std::out_of_range. The code relies on fail not returning, as the next statement indexes without
// a check.
inline auto Usage::getProcArg(size_t i) const -> String {
    if (i >= proc_arguments.size())
        detail::fail<std::out_of_range>("Usage::getProcArg",
                                        "operand " + std::to_string(i) + " is not below " +
                                            std::to_string(proc_arguments.size()));
    return proc_arguments[i];
}

inline auto Usage::getProcArgs() const -> Strings { return proc_arguments; }

// An operand that is defined but got no words gives 0; a name that is not defined throws. A typing
// error in the name is thus not mistaken for an absent operand.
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

// Common check of the result getters: turns npos into std::invalid_argument and otherwise hands
// out the option. The argument where names the public method, so the message points to the call
// the user made, not to this helper.
inline auto Usage::_option(const char *where, size_t at, const String &spelled) const
    -> const Option & {
    if (at == npos)
        detail::fail<std::invalid_argument>(where, "'" + _printable(name) + "' has no option '" +
                                                       spelled + "'");
    return options[at];
}

inline long long Usage::_integerOf(const char *where, size_t at, const String &spelled,
                                   size_t i) const {
    const Option &option = _option(where, at, spelled);
    // The kind has to be tested before the value: getInteger on a text option would try its
    // default and could return a number for an option that was not declared as an integer.
    if (option.getKind() != Kind::integer)
        detail::fail<std::invalid_argument>(where, "'" + spelled + "' is not an integer option");
    long long v = 0;
    // Reached when neither a given value nor the default can be read. With an empty default and
    // one value given, i = 0 works and i = 1 throws.
    if (!option.getInteger(i, &v))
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
    if (!option.getNumber(i, &v))
        detail::fail<std::out_of_range>(where, "'" + spelled + "' has no value " +
                                                   std::to_string(i) + " and no default");
    return v;
}

// Usage: rendering

inline auto Usage::getUsage() const -> String {
    String out = "USAGE\n    " + getSummary() + "\n\nDESCRIPTION\n";
    for (const String &paragraph : usage_begin)
        out += "    " + paragraph + "\n\n";
    const std::vector<Strings> long_names = _longNames();
    // Options with a character come first, in the order of opts, and the long-only ones follow in
    // the order they were added. getSummary and _view go through them the same way, so all
    // renderings agree.
    for (const auto &entry : opts)
        out += options[entry.second].getUsage(long_names[entry.second], true);
    for (size_t at = 0; at < options.size(); ++at)
        if (options[at].getOpt() == 0)
            out += options[at].getUsage(long_names[at], true);
    for (const Operand &operand : operands)
        out += "    " + operand.getSummary() + "\n        " + operand.getDescription() + "\n\n";
    if (!commands.empty()) {
        out += "COMMANDS\n";
        for (const Usage &command : commands) {
            // A command is listed with one line taken from its opening paragraphs. Its own options
            // do not appear here; they are in the usage text of the command itself.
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
    const std::vector<Strings> long_names = _longNames();
    for (const auto &entry : opts)
        out += " " + options[entry.second].getUsage(long_names[entry.second], false);
    for (size_t at = 0; at < options.size(); ++at)
        if (options[at].getOpt() == 0)
            out += " " + options[at].getUsage(long_names[at], false);
    for (const Operand &operand : operands)
        out += " " + operand.getSummary();
    if (!commands.empty())
        out += detail::usage::commandTail(command_required);
    return out;
}

// Help needs just the names and opening paragraphs of the commands, so it asks for the shallow
// view and the command tree is not copied.
inline auto Usage::getHelp(size_t width) const -> String {
    return detail::usage::helpText(_view(false), width);
}

// A completion is tied to the program's name, hence the failure for an empty one before the shell
// is looked at. The shell names are compared exactly, so "Bash" is refused.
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

// Copies the definition into plain structures, so that the renderers need nothing of this class.
// With whole set each command is converted by a recursive call; otherwise a command carries its
// name and opening paragraphs and nothing else.
inline auto Usage::_view(bool whole) const -> detail::usage::CommandLineView {
    detail::usage::CommandLineView view;
    view.name = name;
    view.begin = usage_begin;
    view.end = usage_end;
    // The options in the usage text's order: those with a character by it, then the
    // long-only ones.
    std::vector<Strings> long_names = _longNames();
    for (const auto &entry : opts)
        view.options.push_back(
            _optionView(options[entry.second], entry.second, long_names[entry.second]));
    for (size_t at = 0; at < options.size(); ++at)
        if (options[at].getOpt() == 0)
            view.options.push_back(_optionView(options[at], at, long_names[at]));
    for (const Operand &operand : operands)
        view.operands.push_back(
            detail::usage::OperandView{operand.getName(), operand.getDescription(),
                                       operand.isRequired(), operand.isRepeated()});
    for (const Usage &command : commands) {
        if (whole) {
            view.commands.push_back(command._view());
        } else {
            view.commands.emplace_back();
            view.commands.back().name = command.name;
            view.commands.back().begin = command.usage_begin;
        }
    }
    view.command_required = command_required;
    return view;
}

// Position is the option's index in options, kept because the view lists options in another order.
// The names come by value and are swapped in, which spares a second copy.
inline auto Usage::_optionView(const Option &option, size_t position, Strings long_names)
    -> detail::usage::OptionView {
    detail::usage::OptionView o;
    o.position = position;
    o.short_name = option.getOpt();
    o.long_names.swap(long_names);
    o.taking = !option.hasValue()         ? detail::usage::ValueTaking::none
               : option.isValueOptional() ? detail::usage::ValueTaking::optional
                                          : detail::usage::ValueTaking::required;
    o.required = option.isRequired();
    // Type and default are copied just for an option that takes a value, so a flag leaves both
    // fields as OptionView sets them up.
    if (option.hasValue()) {
        o.value_name = option.getType();
        o.value_default = option.getDefault();
    }
    o.description = option.getFilledDescription();
    for (const Value &v : option.getValuesAccept())
        o.accepted.emplace_back(v.getValue(), v.getDescription());
    return o;
}

}  // namespace velk

#endif  // VELKPP_USAGE_HPP
