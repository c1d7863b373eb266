// velkpp/Usage.hpp - definitions of velkpp/Usage.h.
#ifndef VELKPP_USAGE_HPP
#define VELKPP_USAGE_HPP

#include "Usage.h"

#include "utility.hpp"

#include <algorithm>

namespace velk {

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

inline bool Usage::Value::operator==(const Value &other) const { return value == other.value; }

// Usage::Option

inline Usage::Option::Option() : has_value(false), has_setup(false), must_setup(false) {}

inline Usage::Option::Option(const String &_description)
    : description(_description), has_value(false), has_setup(false), must_setup(false) {}

inline Usage::Option::Option(const String &_description, const String &_value_type,
                             const String &_value_default, bool _must_setup)
    : value_default(_value_default), value_type(_value_type), description(_description),
      has_value(true), has_setup(false), must_setup(_must_setup) {}

inline bool Usage::Option::addValueAccept(const String &_value, const String &_description) {
    if (!has_value)
        return false;
    const Value v(_value, _description);
    if (std::find(values_accept.begin(), values_accept.end(), v) != values_accept.end())
        return false;
    values_accept.push_back(v);
    return true;
}

inline bool Usage::Option::hasValue() const { return has_value; }

inline auto Usage::Option::getUsage(unsigned char opt, bool detail) const -> String {
    if (!detail) {
        String s = has_value ? stringPrintf("-%c %s", opt, value_type.c_str())
                             : stringPrintf("-%c", opt);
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
        head = value_type + " " + bracket;
    }
    String out = stringPrintf("    -%c %s\n", opt, head.c_str());

    String text = stringReplace(description, "<type>", value_type);
    String list;
    for (size_t i = 0; i < values_accept.size(); ++i) {
        if (i > 0)
            list += i + 1 < values_accept.size() ? ", " : " or ";
        list += "'" + values_accept[i].getValue() + "'";
    }
    if (list.empty())
        list = "... (anything)";
    text = stringReplace(text, "<values>", list);

    out += "        " + text + "\n";
    for (const Value &v : values_accept)
        out += v.getUsage();
    out += "\n";
    return out;
}

// Usage

inline Usage::Usage() {}

inline Usage::Usage(const String &_name) : name(_name) {}

inline bool Usage::addOption(unsigned char opt, const String &description) {
    if (opt == 0 || opt == '-' || options.count(opt))
        return false;
    options.emplace(opt, Option(description));
    return true;
}

inline bool Usage::addOption(unsigned char opt, const String &description,
                             const String &value_type, const String &value_default,
                             bool must_setup) {
    if (opt == 0 || opt == '-' || options.count(opt))
        return false;
    options.emplace(opt, Option(description, value_type, value_default, must_setup));
    return true;
}

inline bool Usage::addOptionValueAccept(unsigned char opt, const String &value,
                                        const String &description) {
    const auto it = options.find(opt);
    if (it == options.end())
        return false;
    return it->second.addValueAccept(value, description);
}

inline void Usage::addUsageBegin(const String &paragraph) { usage_begin.push_back(paragraph); }

inline void Usage::addUsageEnd(const String &paragraph) { usage_end.push_back(paragraph); }

inline auto Usage::getUsage() const -> String {
    String out = stringPrintf("USAGE\n    %s", name.c_str());
    for (OptionsIterator it = options.begin(); it != options.end(); ++it)
        out += " " + it->second.getUsage(it->first, false);
    out += "\n\nDESCRIPTION\n";
    for (const String &paragraph : usage_begin)
        out += "    " + paragraph + "\n\n";
    for (OptionsIterator it = options.begin(); it != options.end(); ++it)
        out += it->second.getUsage(it->first, true);
    for (const String &paragraph : usage_end)
        out += "    " + paragraph + "\n\n";
    return out;
}

}  // namespace velk

#endif  // VELKPP_USAGE_HPP
