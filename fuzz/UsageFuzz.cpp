// SPDX-License-Identifier: MIT
// fuzz/UsageFuzz.cpp - fuzzed registration calls, then a fuzzed argument vector. The
// usage text must come back the same when asked again and after a parse, and the --help
// text must end no line in a blank; the parse is checked against a plain reading of the
// rules (GNU order or '+', clusters, values and optional values, long names, aliases and
// long-only options with '=' and prefixes, "--", "-", accepted values, integers and
// numbers, required options, named operands, suggestions): the same outcome, the same
// message, the same values and operands, whether it succeeds or stops at an error.
#include "../tests/UsageModel.h"
#include "FuzzInput.h"

#include <velkpp/Usage.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The model's copy of one registered option. Its index in Model::options is its identity: names,
// Target and the parser refer to it by that index, so an option is appended only after its
// registration was expected to succeed, and none is removed or moved.
struct Opt {
    unsigned char c = 0;  // 0: long names only
    bool has_value = false;
    bool optional = false;  // the value
    bool must = false;
    // Empty means there is no default. A non-empty default lifts the requirement set by must, and
    // it is also what gets recorded when an optional value is left out.
    std::string value_default;
    std::vector<std::string> accept;
    int kind = 0;  // 0 text, 1 integer, 2 number
    // Both ranges are inclusive. setKind fills the two pairs together, but only the pair that kind
    // selects is compared.
    long long imin = 0, imax = 0;
    double nmin = 0, nmax = 0;
    // One entry per occurrence on the command line. A flag stores an empty string each time, so
    // the size of this vector is also the flag's count.
    std::vector<std::string> values;  // from the model's parse
};

// A named operand. Once the options are read, Model::assign hands out the collected words to these
// in registration order.
struct Operand {
    std::string name;
    bool required, repeated;
    std::vector<std::string> values;
};

// Bytes outside printable ASCII as \xNN, as messages write them.
std::string escaped(const std::string &s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // The test runs on the unsigned value, since a plain char may be negative for bytes from
        // 0x80 up. A newline becomes \x0a and 0xff becomes \xff; a backslash is printable and
        // stays as it is.
        if (c >= 0x20 && c < 0x7f)
            out += ch;
        else
            out += std::string("\\x") + digits[c >> 4] + digits[c & 15];
    }
    return out;
}

// An integer: '-'? digits, read by strtoll without overflow.
bool modelInteger(const std::string &s, long long *v) {
    // The number of characters after an optional minus: "-5" gives 1, so the search for a
    // non-digit starts at index 1. "" and "-" both give 0 and are refused, and "+5" is refused
    // because the plus is no digit.
    const size_t digits = s.size() - (s.empty() || s[0] != '-' ? 0 : 1);
    if (digits == 0 || s.find_first_not_of("0123456789", s.size() - digits) != std::string::npos)
        return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise look like a new one. 9223372036854775808 is all digits yet is refused here, one
    // past the largest 64-bit value. *v is written even then, so callers must look at the result
    // first.
    errno = 0;
    *v = std::strtoll(s.c_str(), nullptr, 10);
    return errno == 0;
}

// A number: '-'? (digits ['.' digits*] | '.' digits) [('e'|'E') ['+'|'-'] digits], by strtod.
bool modelNumber(const std::string &s, double *v) {
    size_t p = s.empty() || s[0] != '-' ? 0 : 1;
    // Moves p past a run of digits and returns its length, so a length of 0 tells that a needed
    // run is absent.
    auto digits = [&]() {
        const size_t from = p;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9')
            ++p;
        return p - from;
    };
    // Digits on both sides of the point are added up, so "1." and ".5" each count 1 and pass,
    // while "." and "-" count 0 and fail.
    size_t mantissa = digits();
    if (p < s.size() && s[p] == '.') {
        ++p;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    // Once an exponent letter is seen, digits must follow: "1e" and "1e+" fail, "1e+3" passes.
    if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
        ++p;
        if (p < s.size() && (s[p] == '+' || s[p] == '-'))
            ++p;
        if (digits() == 0)
            return false;
    }
    // Without this, strtod would read the leading part of "1.5x" and ignore the rest. The grammar
    // above also keeps out forms that strtod accepts by itself, such as "inf", hexadecimal or
    // leading blanks.
    if (p != s.size())
        return false;
    errno = 0;
    *v = std::strtod(s.c_str(), nullptr);
    return errno == 0;
}

// A direct reading of the rules that serves as the expected answer. The registration steps in Run
// fill options, names and operands; parse() then fills the values, proc and error. What was
// collected before an error stays, because the real parser is held to the same.
struct Model {
    std::vector<Opt> options;                           // registration order
    std::vector<std::pair<std::string, size_t>> names;  // long names, registration order
    std::vector<Operand> operands;
    bool stop = false, suggest = false;
    std::vector<std::string> proc;
    std::string error;  // after the program's name; "" on success

    // Returns options.size() when nothing matches, which callers test before they index. The c !=
    // 0 test matters because long-only options carry 0, and a lookup of 0 would otherwise land on
    // one of them.
    size_t byChar(unsigned char c) const {
        for (size_t k = 0; k < options.size(); ++k)
            if (options[k].c == c && c != 0)
                return k;
        return options.size();
    }
    // Exact names only; prefixes are resolved in parseLong. Registration refuses a name already in
    // use, so at most one entry can match.
    size_t byName(const std::string &n) const {
        for (const auto &entry : names)
            if (entry.first == n)
                return entry.second;
        return options.size();
    }
    // The earliest registered name stands for the option in the message about a missing long-only
    // option and in the queries by name. Empty when the option has only a character.
    std::string firstName(size_t k) const {
        for (const auto &entry : names)
            if (entry.second == k)
                return entry.first;
        return std::string();
    }
    // An equals sign would be taken as the start of the value, and a leading dash or a blank would
    // blur the spelling. Bytes from 0x80 up are refused whether char is signed (they are below '
    // ') or unsigned (they are above 0x7f).
    static bool nameShape(const std::string &name) {
        if (name.empty() || name[0] == '-')
            return false;
        for (const char ch : name)
            if (ch <= ' ' || ch >= 0x7f || ch == '=')
                return false;
        return true;
    }

    // Errors come in a fixed order: first the ones met while reading left to right, then a missing
    // required character option, then a missing long-only one, then the operands. Only the first
    // is reported, so moving a check changes the expected message. Old results are cleared first.
    bool parse(const std::vector<std::string> &args) {
        for (auto &o : options)
            o.values.clear();
        for (auto &o : operands)
            o.values.clear();
        proc.clear();
        error.clear();
        bool ended = false;
        // args[0] is the program's name. The index is passed by pointer to the option readers,
        // which move it on when they take the next argument as a value.
        for (size_t i = 1; i < args.size(); ++i) {
            const std::string &arg = args[i];
            // "" and "-" are shorter than 2 and count as operands. With stop set, the first
            // operand ends option reading, so "a -- -b" yields the three operands "a", "--" and
            // "-b": a "--" after that point is no longer special.
            if (ended || arg.size() < 2 || arg[0] != '-') {
                proc.push_back(arg);
                ended = ended || stop;
            } else if (arg == "--") {
                // The marker itself is dropped, and all that follows goes to proc.
                ended = true;
            } else if (!(!names.empty() && arg[1] == '-' ? parseLong(args, &i)
                                                         : parseCluster(args, &i))) {
                return false;
            }
        }
        // The outer loop finds that some option is missing, the inner one picks the smallest such
        // character. With required 'z' registered before 'b' and both absent, the message names
        // 'b'.
        for (const Opt &o : options)
            if (o.c != 0 && o.must && o.value_default.empty() && o.values.empty()) {
                // The characters in ascending order come first.
                unsigned char first = o.c;
                for (const Opt &p : options)
                    if (p.c != 0 && p.c < first && p.must && p.value_default.empty() &&
                        p.values.empty())
                        first = p.c;
                return fail(": missing required option -- '" +
                            escaped(std::string(1, static_cast<char>(first))) + "'");
            }
        // Long-only options have no character to sort by, so the first missing one in registration
        // order is reported, after the character options.
        for (size_t k = 0; k < options.size(); ++k)
            if (options[k].c == 0 && options[k].must && options[k].value_default.empty() &&
                options[k].values.empty())
                return fail(": missing required option '--" + firstName(k) + "'");
        return assign();
    }

    // With no named operands any number of words is accepted. Otherwise each operand takes one
    // word and a repeated one takes the rest: for A and a repeated B, the words x y z give A = x
    // and B = y, z. This greedy pass suffices because addOperand lets nothing follow a repeated
    // operand.
    bool assign() {
        if (operands.empty())
            return true;
        size_t next = 0;
        for (Operand &o : operands) {
            if (next < proc.size())
                o.values.push_back(proc[next++]);
            while (o.repeated && next < proc.size())
                o.values.push_back(proc[next++]);
        }
        // Words can be left over only after each operand has received one, so this error and the
        // missing operand below exclude each other.
        if (next < proc.size())
            return fail(": extra operand '" + escaped(proc[next]) + "'");
        for (const Operand &o : operands)
            if (o.required && o.values.empty())
                return fail(": missing operand");
        return true;
    }

    // Reads "-abc" one character at a time. It also gets arguments that begin with "--" while no
    // long name is registered; '-' is refused as an option character, so "--x" then fails as an
    // invalid option '-'.
    bool parseCluster(const std::vector<std::string> &args, size_t *i) {
        const std::string &arg = args[*i];
        for (size_t p = 1; p < arg.size(); ++p) {
            const std::string c = escaped(arg.substr(p, 1));
            const size_t k = byChar(static_cast<unsigned char>(arg[p]));
            if (k == options.size())
                return fail(": invalid option -- '" + c + "'");
            Opt &o = options[k];
            // A flag takes no value, so the next character is another option: "-aab" stores two
            // entries for 'a' before it reaches 'b'.
            if (!o.has_value) {
                o.values.emplace_back();
                continue;
            }
            // The rest of the argument is the value, whatever it holds: "-ofile" gives 'o' the
            // value "file", and none of those letters is looked up as an option.
            if (p + 1 < arg.size())
                return give(o, arg.substr(p + 1), "-" + c);
            // An optional value counts only when attached. The next argument is left for the main
            // loop, and the default, possibly empty, is recorded so that the option still counts
            // as given.
            if (o.optional) {
                o.values.push_back(o.value_default);
                return true;
            }
            // The next argument is taken even when it looks like an option or is "--". The
            // increment goes through to parse(), which would otherwise read the value a second
            // time.
            if (*i + 1 < args.size())
                return give(o, args[++*i], "-" + c);
            return fail(": option requires an argument -- '" + c + "'");
        }
        return true;
    }

    bool parseLong(const std::vector<std::string> &args, size_t *i) {
        const std::string &arg = args[*i];
        const size_t equals = arg.find('=');
        // The count is the distance from index 2 to the equals sign, or npos for the whole rest.
        // "--ab=c" has the sign at 4, so two characters are typed; "--=c" gives an empty text,
        // which is a prefix of each name.
        const std::string typed = arg.substr(2, equals == std::string::npos ? equals : equals - 2);
        size_t chosen = names.size();
        // An exact name beats longer names that begin with it: with "ab" and "abc" registered,
        // "--ab" is not ambiguous.
        for (size_t k = 0; k < names.size() && chosen == names.size(); ++k)
            if (names[k].first == typed)
                chosen = k;
        if (chosen == names.size()) {
            std::vector<size_t> matches;
            // A name shorter than the typed text compares unequal, so it does not count as a
            // match.
            for (size_t k = 0; k < names.size(); ++k)
                if (names[k].first.compare(0, typed.size(), typed) == 0)
                    matches.push_back(k);
            // Only names that lead to a different option than the first match make the text
            // ambiguous. With "aa" and "ac" for one option and "ab" for another, "--a" lists
            // '--aa' and '--ab'; with "aa" and "ac" alone it picks "aa". When nothing matches the
            // loop does not run, so matches[0] is not touched.
            std::string list;
            for (const size_t k : matches)
                if (names[k].second != names[matches[0]].second)
                    list += " '--" + names[k].first + "'";
            if (!list.empty())
                return fail(": option '" + escaped(arg) + "' is ambiguous; possibilities: '--" +
                            names[matches[0]].first + "'" + list);
            if (matches.empty()) {
                std::vector<std::string> known;
                for (const auto &n : names)
                    known.push_back(n.first);
                return fail(": unrecognized option '" + escaped(arg) + "'" +
                            suggestion(typed, known, "--"));
            }
            // The remaining matches all name one option, so the first registered one is used.
            chosen = matches[0];
        }
        Opt &o = options[names[chosen].second];
        // The full registered name, not the typed prefix, goes into the messages below and into
        // those of give().
        const std::string spelled = "--" + names[chosen].first;
        // The sign alone is enough to fail: "--flag=" is refused although its value is empty.
        if (!o.has_value && equals != std::string::npos)
            return fail(": option '" + spelled + "' doesn't allow an argument");
        if (!o.has_value) {
            o.values.emplace_back();
            return true;
        }
        // An equals sign supplies a value even when nothing follows it: "--out=" passes on an
        // empty text and does not reach for the next argument.
        if (equals != std::string::npos)
            return give(o, arg.substr(equals + 1), spelled);
        if (o.optional) {
            o.values.push_back(o.value_default);
            return true;
        }
        if (*i + 1 < args.size())
            return give(o, args[++*i], spelled);
        return fail(": option '" + spelled + "' requires an argument");
    }

    std::string suggestion(const std::string &typed, const std::vector<std::string> &known,
                           const std::string &prefix) const {
        if (!suggest)
            return std::string();
        // Starting at 3 admits distances up to 2, and the strict comparison keeps the earlier
        // candidate on a tie. Twice the distance must also be below the typed length: five typed
        // characters allow 2 edits, three or four allow 1, and one or two allow none but an exact
        // match.
        size_t best = known.size(), bestEdits = 3;
        for (size_t k = 0; k < known.size(); ++k) {
            const size_t d = editsWithinTwo(typed, known[k]);
            if (d < bestEdits && 2 * d < typed.size()) {
                best = k;
                bestEdits = d;
            }
        }
        return best == known.size() ? std::string()
                                    : "; did you mean '" + prefix + known[best] + "'?";
    }

    // The single path for a value read from the arguments. It is stored only after passing each
    // check, so a refused value leaves the option's earlier values as they were.
    bool give(Opt &o, const std::string &value, const std::string &spelled) {
        // An empty list accepts anything. This check comes before the range checks, so a value
        // that breaks both rules gets the message about valid arguments.
        if (!o.accept.empty() &&
            std::find(o.accept.begin(), o.accept.end(), value) == o.accept.end()) {
            // The separator depends on the position: one value reads 'a', two read 'a' or 'b',
            // three read 'a', 'b' or 'c'.
            std::string list;
            for (size_t k = 0; k < o.accept.size(); ++k)
                list += (k == 0                    ? ""
                         : k + 1 < o.accept.size() ? ", "
                                                   : " or ") +
                        ("'" + o.accept[k] + "'");
            return fail(": invalid argument '" + escaped(value) + "' for '" + spelled +
                        "'; valid arguments are " + escaped(list) +
                        suggestion(value, o.accept, ""));
        }
        // These are read only after the model's reader has succeeded, which the short-circuit in
        // the conditions below ensures.
        long long iv = 0;
        double nv = 0;
        if (o.kind == 1 && !(modelInteger(value, &iv) && o.imin <= iv && iv <= o.imax))
            return fail(": invalid argument '" + escaped(value) + "' for '" + spelled +
                        "': an integer from " + std::to_string(o.imin) + " to " +
                        std::to_string(o.imax) + " is expected");
        if (o.kind == 2 && !(modelNumber(value, &nv) && o.nmin <= nv && nv <= o.nmax))
            return fail(": invalid argument '" + escaped(value) + "' for '" + spelled +
                        "': a number from " + numberText(o.nmin) + " to " + numberText(o.nmax) +
                        " is expected");
        o.values.push_back(value);
        return true;
    }

    // The fuzzer's bounds are small integers and halves, which print plainly.
    static std::string numberText(double x) {
        // to_string writes six decimals, so 2.5 comes as "2.500000" and is cut to "2.5". 10 comes
        // as "10.000000" and is cut to "10." and then "10": the point shields the zeros before it.
        std::string s = std::to_string(x);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.')
            s.pop_back();
        return s == "-0" ? "-0" : s;
    }

    // Returns false so that callers can set the message and leave in one statement.
    bool fail(const std::string &message) {
        error = message;
        return false;
    }
};

using velkfuzz::throws;

// One fuzz run: the description under test, the model beside it, and one named step per
// operation, each doing the call on both and checking the answer.
class Run {
    // Shared by all steps and consumed as it is read. Adding, dropping or reordering a read
    // changes what a saved input does from that point on.
    velkfuzz::FuzzInput &in;
    const std::string name;
    velk::Usage usage;
    Model model;
    // Set by render() before any parse, then used by checkTextUnchanged() to show that parsing
    // left the text alone.
    std::string rendered;
    std::vector<std::string> parsed;  // the last parse: its arguments, outcome and message
    bool parsed_ok = false;
    std::string parsed_error;

public:
    Run(velkfuzz::FuzzInput &_in, const std::string &_name) : in(_in), name(_name), usage(_name) {}

    // Option characters come mostly from a few letters, so that the arguments hit them.
    static const std::string &common() {
        // The dash is there to be refused as an option character, and the two high bytes exercise
        // the \xNN form in messages.
        static const std::string letters = "abcxyz-\x80\xff";
        return letters;
    }
    unsigned char character() {
        // Values from 200 up are used as they are, the rest pick from common(). Neither way gives
        // 0, the model's mark for a long-only option.
        const uint8_t b = in.byte();
        return b < 200 ? static_cast<unsigned char>(common()[b % common().size()]) : b;
    }
    // Texts that hold the markers now and then.
    std::string text() {
        // Each bit adds its own piece, so both markers can occur in one text. Bit 8 replaces
        // whatever was built before it.
        const uint8_t b = in.byte();
        std::string s = in.letters(6, 4);
        if (b & 1)
            s += "<type>";
        if (b & 2)
            s += "<values>";
        if (b & 4)
            s += in.bytes(8);
        if (b & 8)
            s = in.bytes(b & 16 ? 9000 : 20);  // past the formatting buffer
        return s;
    }
    // Dense names, so that prefixes and clashes are common; now and then a bad one.
    std::string longName() {
        const uint8_t shape = in.byte();
        // The letters may come out empty, which is a bad name too, so refusal is also reached
        // without the special shapes below.
        std::string n = in.letters(4, 3);
        if (shape % 8 == 1)
            n = "-" + n;
        else if (shape % 8 == 2)
            n += shape & 8 ? "=" : " ";
        else if (shape % 8 == 3)
            n = in.bytes(3);
        return n;
    }
    // An option named by its character or by one of its long names (or neither).
    struct Target {
        bool byName;
        unsigned char c;
        std::string name;
        size_t k;  // the model's option, or its size when there is none
    };
    Target target() {
        Target t{in.flag(), 0, std::string(), 0};
        if (t.byName) {
            // The empty test guards the draw from names. Freshly drawn letters may still hit a
            // registered name or miss them all.
            t.name = in.flag() || model.names.empty()
                         ? in.letters(4, 3)
                         : model.names[in.below(model.names.size())].first;
            t.k = model.byName(t.name);
        } else {
            t.c = character();
            t.k = model.byChar(t.c);
        }
        return t;
    }
    bool found(const Target &t) const { return t.k < model.options.size(); }

    void addOption() {
        const bool flag = in.flag(), longOnly = in.flag();
        const std::string description = text();
        Opt o;
        o.has_value = !flag;
        if (!flag) {
            o.value_default = in.flag() ? std::string() : in.letters(3, 3);
            o.must = in.flag();
        }
        const std::string type = flag ? std::string() : text();
        bool ok = false, want = false;
        if (longOnly) {
            const std::string n = longName();
            // The expected answer is taken from the model before anything is added to it;
            // afterwards the new name would count as a clash with itself.
            want = Model::nameShape(n) && model.byName(n) == model.options.size();
            ok = flag ? usage.addOptionLongOnly(n, description)
                      : usage.addOptionLongOnly(n, description, type, o.value_default, o.must);
            // The index is that of the option appended at the end of this function under the same
            // condition. The two must stay together, or the name would point past the end.
            if (want)
                model.names.emplace_back(n, model.options.size());
        } else {
            o.c = character();
            want = o.c != 0 && o.c != '-' && model.byChar(o.c) == model.options.size();
            ok = flag ? usage.addOption(o.c, description)
                      : usage.addOption(o.c, description, type, o.value_default, o.must);
        }
        FUZZ_CHECK(ok == want, "addOption");
        if (want)
            model.options.push_back(o);
    }

    void addAccept() {
        const Target t = target();
        const std::string value = in.letters(3, 3);
        // found() comes first because t.k is one past the last option when nothing matched. Flags
        // and values already in the list are refused.
        const bool ok =
            found(t) && model.options[t.k].has_value &&
            std::find(model.options[t.k].accept.begin(), model.options[t.k].accept.end(), value) ==
                model.options[t.k].accept.end();
        const std::string description = text();
        FUZZ_CHECK((t.byName ? usage.addOptionValueAccept(t.name, value, description)
                             : usage.addOptionValueAccept(t.c, value, description)) == ok,
                   "addOptionValueAccept");
        if (ok)
            model.options[t.k].accept.push_back(value);
    }

    void addParagraph() {
        if (in.flag())
            usage.addUsageBegin(text());
        else
            usage.addUsageEnd(text());
    }

    void addLongName() {
        const bool alias = in.flag();
        // addOptionLong is called by character only, so that case builds its target by hand and
        // looks up the index on the next line instead of using k.
        const Target t = alias ? target() : Target{false, character(), std::string(), 0};
        const size_t k = alias ? t.k : model.byChar(t.c);
        const std::string n = longName();
        bool ok = k < model.options.size() && Model::nameShape(n) &&
                  model.byName(n) == model.options.size();
        // addOptionLong gives an option its first long name and is refused when there is one
        // already. An alias has no such limit, and on an option without a long name it becomes the
        // first.
        if (!alias)
            ok = ok && model.firstName(k).empty();
        const bool got = !alias     ? usage.addOptionLong(t.c, n)
                         : t.byName ? usage.addOptionAlias(t.name, n)
                                    : usage.addOptionAlias(t.c, n);
        FUZZ_CHECK(got == ok, (alias ? "addOptionAlias " : "addOptionLong ") + velkfuzz::show(n));
        if (ok)
            model.names.emplace_back(n, k);
    }

    void setOptional() {
        const Target t = target();
        const bool ok = found(t) && model.options[t.k].has_value;
        FUZZ_CHECK((t.byName ? usage.setOptionValueOptional(t.name)
                             : usage.setOptionValueOptional(t.c)) == ok,
                   "setOptionValueOptional");
        if (ok)
            model.options[t.k].optional = true;
    }

    void setKind() {
        const Target t = target();
        const bool integer = in.flag();
        const long long lo = in.between(-20, 20), hi = in.between(-20, 20);
        // Converted before the division, so odd bounds keep their half: -5 becomes -2.5. Halves
        // are exact in binary, so the comparisons at the bounds are exact too.
        const double nlo = static_cast<double>(lo) / 2, nhi = static_cast<double>(hi) / 2;
        // The bounds are drawn independently, so a range with lo above hi occurs and must be
        // refused.
        bool ok = found(t) && model.options[t.k].has_value && lo <= hi;
        // A default must itself be readable and within the range, or the call is refused. With the
        // range 1 to 5, a default "abc" fails, and an empty default passes since it means none.
        if (ok && !model.options[t.k].value_default.empty()) {
            long long iv = 0;
            double nv = 0;
            const std::string &d = model.options[t.k].value_default;
            ok = integer ? modelInteger(d, &iv) && lo <= iv && iv <= hi
                         : modelNumber(d, &nv) && nlo <= nv && nv <= nhi;
        }
        const bool got = integer ? (t.byName ? usage.setOptionInteger(t.name, lo, hi)
                                             : usage.setOptionInteger(t.c, lo, hi))
                                 : (t.byName ? usage.setOptionNumber(t.name, nlo, nhi)
                                             : usage.setOptionNumber(t.c, nlo, nhi));
        FUZZ_CHECK(got == ok, integer ? "setOptionInteger" : "setOptionNumber");
        if (!ok)
            return;
        // Reached only for an accepted call. A later accepted call replaces both the kind and the
        // range; a refused one leaves them.
        Opt &o = model.options[t.k];
        o.kind = integer ? 1 : 2;
        o.imin = lo;
        o.imax = hi;
        o.nmin = nlo;
        o.nmax = nhi;
    }

    void addOperand() {
        // A braced list is evaluated left to right, so the name and the two flags are read from
        // the input in a fixed order.
        Operand o{in.letters(2, 3), in.flag(), in.flag(), {}};
        bool ok = !o.name.empty();
        for (const Operand &p : model.operands)
            ok = ok && p.name != o.name;
        // Nothing may follow a repeated operand, and a required one may not follow an optional
        // one. Comparing with the last operand is enough, because the earlier ones passed the same
        // test.
        if (!model.operands.empty())
            ok = ok && !model.operands.back().repeated &&
                 !(o.required && !model.operands.back().required);
        FUZZ_CHECK(usage.addOperand(o.name, text(), o.required, o.repeated) == ok, "addOperand");
        if (ok)
            model.operands.push_back(o);
    }

    void setSwitches() {
        // The last call wins. Until this step runs, the model holds both switches to be off.
        model.stop = in.flag();
        model.suggest = in.flag();
        usage.setStopAtFirstOperand(model.stop);
        usage.setSuggestions(model.suggest);
    }

    // The registration calls, as many as the input chooses.
    void describe() {
        const size_t calls = in.below(24);
        for (size_t i = 0; i < calls && !in.empty(); ++i) {
            switch (in.byte() % 8) {
            case 0:
                addOption();
                break;
            case 1:
                addAccept();
                break;
            case 2:
                addParagraph();
                break;
            case 3:
                addLongName();
                break;
            case 4:
                setOptional();
                break;
            case 5:
                setKind();
                break;
            case 6:
                addOperand();
                break;
            case 7:
                setSwitches();
                break;
            }
        }
    }

    // The usage text comes back the same when asked again and from a copy, and its
    // heading holds the summary; the --help text ends no line in a blank. False when the
    // markers never end (reported, no hang).
    bool render() {
        // Expanding the markers may pass a length limit. A copy and the help must then fail the
        // same way, and the caller ends the run, as there is no text to compare later.
        if (throws<std::length_error>([&] { rendered = usage.getUsage(); })) {
            FUZZ_CHECK(throws<std::length_error>([&] { velk::Usage(usage).getUsage(); }),
                       "a copy renders where the original could not");
            FUZZ_CHECK(throws<std::length_error>([&] { usage.getHelp(); }),
                       "the help renders where the usage text could not");
            return false;
        }
        FUZZ_CHECK(usage.getUsage() == rendered, "rendering changed when repeated");
        FUZZ_CHECK(velk::Usage(usage).getUsage() == rendered, "a copy renders differently");
        const std::string summary = usage.getSummary();
        // The fixed parts have 10 and 14 characters. The summary must sit exactly between them, so
        // its length sets where the second part is expected.
        FUZZ_CHECK(rendered.compare(0, 10, "USAGE\n    ") == 0 &&
                       rendered.compare(10, summary.size(), summary) == 0 &&
                       rendered.compare(10 + summary.size(), 14, "\n\nDESCRIPTION\n") == 0,
                   "the summary is not the heading's: " + velkfuzz::show(summary));
        const std::string help = usage.getHelp(in.below(100));
        FUZZ_CHECK(!help.empty() && help.back() == '\n', "the help ends in a newline");
        FUZZ_CHECK(help.find(" \n") == std::string::npos && help.find("\t\n") == std::string::npos,
                   "a help line ends in a blank: " + velkfuzz::show(help));
        return true;
    }

    // The completion scripts and the manual page: refused only without a name, the same
    // when asked again, and every page line that roff reads as a request is one of the
    // page's own (no text became a request).
    void renderOthers() {
        if (name.empty()) {
            // Both need the program's name, so without one they must throw rather than return a
            // text.
            FUZZ_CHECK(throws<std::invalid_argument>([&] { usage.getCompletion("bash"); }) &&
                           throws<std::invalid_argument>([&] { usage.getManPage("1", "x"); }),
                       "a program without a name rendered");
            return;
        }
        for (const char *shell : {"bash", "zsh", "fish"})
            FUZZ_CHECK(usage.getCompletion(shell) == velk::Usage(usage).getCompletion(shell),
                       std::string("the ") + shell + " script differs from a copy's");
        const std::string page = usage.getManPage("1", "2026-12-31");
        static const std::set<std::string> requests = {".TH", ".SH", ".SS", ".TP",
                                                       ".RS", ".RE", ".PP", ".sp"};
        size_t start = 0;
        while (start < page.size()) {
            const size_t stop = page.find('\n', start);
            // On a last line without a newline, stop is npos and the oversized count is clipped to
            // the end of the page.
            const std::string line = page.substr(start, stop - start);
            FUZZ_CHECK(line.empty() || line[0] != '\'', "a line starts with ': " + line);
            // Each request in the set has two letters, so the first three characters identify it
            // and a space or the line's end must follow. ".SH NAME" passes, while ".SHX" and
            // ".foo" are reported.
            if (!line.empty() && line[0] == '.')
                FUZZ_CHECK(requests.count(line.substr(0, 3)) == 1 &&
                               (line.size() == 3 || line[3] == ' '),
                           "a text line became a request: " + velkfuzz::show(line));
            start = stop == std::string::npos ? page.size() : stop + 1;
        }
    }

    // The argument vector: dashes, registered letters, long names and the odd raw byte.
    std::vector<std::string> arguments() {
        std::vector<std::string> args;
        // An empty first argument also occurs; parse() then expects messages of a nameless program
        // to begin with nothing before the colon.
        args.push_back(in.flag() ? "prog" : "");
        const size_t argc = in.below(12);
        for (size_t i = 0; i < argc; ++i) {
            const uint8_t shape = in.byte();
            std::string a;
            if (shape < 32) {
                a = shape < 8 ? "-" : shape < 16 ? "--" : "";
            } else if (shape < 80) {
                // A long option, a prefix of one or none, with a value now and then.
                a = "--" + in.letters(4, 3);
                if (shape & 1)
                    a += "=" + in.letters(3, 3);
            } else if (shape < 100) {
                a = in.bytes(4);  // digits, signs, dots and exponents for the numbers
                // The cast keeps the remainder from going negative, which would index before the
                // 13 characters.
                for (char &ch : a)
                    ch = "0123456789-.e"[static_cast<unsigned char>(ch) % 13];
            } else {
                const size_t len = in.below(6);
                for (size_t j = 0; j < len; ++j) {
                    const uint8_t b = in.byte();
                    a += b < 64    ? '-'
                         : b < 240 ? common()[b % common().size()]
                                   : static_cast<char>(b);
                }
                // An embedded NUL ends the C string: the model sees what the parser sees.
                a = a.c_str();
            }
            args.push_back(a);
        }
        return args;
    }

    // setArguments against the model: the same outcome and message.
    void parse(std::vector<std::string> args) {
        // The pointers lead into args, which is a copy owned by this call, so its strings must not
        // be resized while argv is in use. For an empty string &a[0] is its terminating NUL.
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(&a[0]);
        // A marker that must survive a successful call, which shows that the message is written
        // only on failure.
        std::string error = "untouched";
        const bool ok = usage.setArguments(static_cast<int>(argv.size()), argv.data(), &error);
        // The model reads the strings in args, so their order holds even if the pointers in argv
        // are rearranged.
        const bool want = model.parse(args);
        const std::string prog = name.empty() ? args[0] : name;
        FUZZ_CHECK(ok == want,
                   "setArguments returned " + std::to_string(ok) + ": " + velkfuzz::show(error));
        FUZZ_CHECK(error == (ok ? "untouched" : prog + model.error),
                   "message " + velkfuzz::show(error) + ", want " +
                       velkfuzz::show(ok ? "untouched" : prog + model.error));
        parsed = args;
        parsed_ok = ok;
        parsed_error = error;
    }

    // The same description as the command of a tool, given the same arguments after its
    // word: the same outcome, the message naming the path ("tool NAME: ..."), the same
    // operands.
    void parseAsCommand() {
        if (name.empty())
            return;
        velk::Usage tool("tool");
        FUZZ_CHECK(tool.addCommand(usage), "addCommand refused " + velkfuzz::show(name));
        std::vector<std::string> args = {"tool", name};
        // The old first argument is dropped, since "tool" and the command's word take its place.
        args.insert(args.end(), parsed.begin() + 1, parsed.end());
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(&a[0]);
        std::string error = "untouched";
        const bool ok = tool.setArguments(static_cast<int>(argv.size()), argv.data(), &error);
        // On success both messages are still the marker text. On failure the one from the tool
        // must be the earlier message with "tool " in front.
        FUZZ_CHECK(ok == parsed_ok && error == (ok ? parsed_error : "tool " + parsed_error),
                   "as a command: " + velkfuzz::show(error) + ", alone " +
                       velkfuzz::show(parsed_error));
        FUZZ_CHECK(tool.getCommand() == name &&
                       tool.getCommandUsage().getProcArgs() == usage.getProcArgs(),
                   "as a command, the operands differ");
    }

    // What was read stays queryable, also after an error, by character and by name.
    void checkOptions() {
        for (size_t k = 0; k < model.options.size(); ++k) {
            const Opt &o = model.options[k];
            const std::string n = model.firstName(k);
            // A long-only option can only be asked for by name and one without a name only by its
            // character. Where both exist, the input chooses, so each overload is reached.
            const bool byName = o.c == 0 || (!n.empty() && in.flag());
            auto count = [&] {
                return byName ? usage.getOptionValuesCount(n) : usage.getOptionValuesCount(o.c);
            };
            auto value = [&](size_t i) {
                return byName ? usage.getOptionValue(n, i) : usage.getOptionValue(o.c, i);
            };
            FUZZ_CHECK(count() == o.values.size(), "count of option " + std::to_string(k));
            FUZZ_CHECK((byName ? usage.hasOptionSetup(n) : usage.hasOptionSetup(o.c)) ==
                           !o.values.empty(),
                       "setup of option " + std::to_string(k));
            // For a flag only the count is compared, since it has no value to read.
            for (size_t i = 0; i < o.values.size(); ++i)
                FUZZ_CHECK(!o.has_value || value(i) == o.values[i],
                           "value " + std::to_string(i) + " of option " + std::to_string(k));
            // The index one past the last value must answer with the default: after two values,
            // index 2 gives value_default, which may be empty.
            if (o.has_value)
                FUZZ_CHECK(value(o.values.size()) == o.value_default,
                           "default of option " + std::to_string(k));
            checkKind(o, n, byName);
        }
        // The drawn character may be registered; the queries are expected to throw only when it is
        // not.
        const unsigned char unknown = character();
        if (model.byChar(unknown) == model.options.size())
            FUZZ_CHECK(throws<std::invalid_argument>([&] { usage.hasOptionSetup(unknown); }) &&
                           throws<std::invalid_argument>([&] { usage.getOptionValue(unknown, 0); }),
                       "a query on a character without an option");
    }

    // The typed readers agree with the texts.
    void checkKind(const Opt &o, const std::string &n, bool byName) {
        auto integer = [&](size_t i) {
            return byName ? usage.getOptionInteger(n, i) : usage.getOptionInteger(o.c, i);
        };
        auto number = [&](size_t i) {
            return byName ? usage.getOptionNumber(n, i) : usage.getOptionNumber(o.c, i);
        };
        // Runs one step past the last value on purpose, so that the typed readers are also tried
        // on the default.
        for (size_t i = 0; i <= o.values.size(); ++i) {
            const std::string text = i < o.values.size() ? o.values[i] : o.value_default;
            long long iv = 0;
            double nv = 0;
            // An accepted value of an integer option is readable by now, so the exception is
            // expected only for an empty text: an absent default, or one recorded when an optional
            // value was left out.
            if (o.kind == 1 && modelInteger(text, &iv))
                FUZZ_CHECK(integer(i) == iv, "integer " + std::to_string(i));
            else if (o.kind == 1)
                FUZZ_CHECK(throws<std::out_of_range>([&] { integer(i); }),
                           "an integer option without a value");
            else if (o.kind == 2 && modelNumber(text, &nv))
                FUZZ_CHECK(number(i) == nv, "number " + std::to_string(i));
            else if (o.kind == 0)
                FUZZ_CHECK(throws<std::invalid_argument>([&] { integer(i); }),
                           "an integer read from a text option");
        }
    }

    void checkOperands() {
        // Also compared after a failed parse, when proc holds the operands met before the error.
        FUZZ_CHECK(usage.getProcArgs() == model.proc, "operands");
        FUZZ_CHECK(usage.getProcArgsCount() == model.proc.size(), "operand count");
        for (size_t i = 0; i < model.proc.size(); ++i)
            FUZZ_CHECK(usage.getProcArg(i) == model.proc[i], "operand " + std::to_string(i));
        FUZZ_CHECK(throws<std::out_of_range>([&] { usage.getProcArg(model.proc.size()); }),
                   "getProcArg past the end");
        // With a failed parse the values may be empty or partly assigned, and the same counts are
        // expected from the parser.
        for (const Operand &o : model.operands) {
            FUZZ_CHECK(usage.getOperandsCount(o.name) == o.values.size(), "count of " + o.name);
            for (size_t i = 0; i < o.values.size(); ++i)
                FUZZ_CHECK(usage.getOperand(o.name, i) == o.values[i], "operand of " + o.name);
            FUZZ_CHECK(
                throws<std::out_of_range>([&] { usage.getOperand(o.name, o.values.size()); }),
                "getOperand past the end");
        }
    }

    void checkTextUnchanged() {
        FUZZ_CHECK(usage.getUsage() == rendered, "a parse changed the usage text");
    }
};

}  // namespace

// The order matters: registration ends before rendering, render() stores the text that is compared
// after the parse, the checks read what parse() left behind, and parseAsCommand() repeats the
// arguments saved there. The result is 0 on each path, as libFuzzer gives other values a meaning
// of their own.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    velkfuzz::FuzzInput in(data, size);
    Run run(in, in.flag() ? std::string() : in.letters(5, 3));
    run.describe();
    if (!run.render())
        return 0;
    run.renderOthers();
    run.parse(run.arguments());
    run.checkOptions();
    run.checkOperands();
    run.checkTextUnchanged();
    run.parseAsCommand();
    return 0;
}
