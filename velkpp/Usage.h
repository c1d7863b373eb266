// SPDX-License-Identifier: MIT
// velkpp/Usage.h - declarations only: #include <velkpp/Usage.hpp>, which defines them.
#ifndef VELKPP_USAGE_H
#define VELKPP_USAGE_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace velk {

namespace detail {
namespace usage {
struct CommandLineView;
struct OptionView;
}  // namespace usage
}  // namespace detail

/// A program's command line: options (flags, or options taking a value with a type name,
/// a default, a list of accepted values and a numeric type), each with a character, long
/// names or both, required or optional; named operands; free paragraphs. Rendered as a
/// usage text or a --help text, and used to parse argv as getopt_long does.
/// \headerfile Usage.h <velkpp/Usage.hpp>
/// \par Example
/// \snippet ExamplesTest.cpp Usage
class Usage {
    typedef std::string String;
    typedef std::vector<String> Strings;
    class Value;
    class Option;
    class Operand;
    typedef std::vector<Value> Values;
    typedef std::vector<Option> Options;
    typedef std::vector<Operand> Operands;

    /// One accepted value of an option and what it means.
    class Value {
        String value;
        String description;  // empty: listed, but no line of its own

    public:
        inline Value();
        inline explicit Value(const String &_value);
        inline Value(const String &_value, const String &_description);
        /// The value line: eight spaces, value, " : ", description, newline; "" when
        /// the description is empty.
        inline String getUsage() const;
        inline String getValue() const;
        inline const String &getDescription() const;
        /// Compares the value text only.
        inline bool operator==(const Value &other) const;
    };

    /// What an option's value must be besides an accepted one.
    enum class Kind { text, integer, number };

    /// One option; opt is its character, 0 for an option with long names only.
    class Option {
        Strings values;        // values recorded by the last parse
        Values values_accept;  // accepted values, in listing order
        String value_default;  // empty: no default
        String value_type;
        String description;  // "<type>" and "<values>" are filled on rendering
        bool has_value;
        bool has_setup;
        bool must_setup;
        unsigned char opt;
        bool value_optional;  // only an attached value counts; bare, the default
        Kind kind;
        long long integer_min, integer_max;
        double number_min, number_max;

    public:
        /// A value as the option's kind reads it: whether it reads as one, and whether
        /// it lies within the range.
        struct Reading {
            bool read = false;      ///< Whether the value reads as the kind.
            bool fits = true;       ///< Whether it lies within the range.
            long long integer = 0;  ///< The value read, for an integer kind.
            double number = 0;      ///< The value read, for a number kind.
        };

    private:
        std::vector<Reading> readings;  // values read by the kind; empty for text

    public:
        inline Option();
        /// An optional option without a value.
        inline Option(unsigned char _opt, const String &_description);
        /// An option that takes a value.
        inline Option(unsigned char _opt, const String &_description, const String &_value_type,
                      const String &_value_default, bool _must_setup);
        /// Records a value and marks the option as given; checks nothing.
        inline void setValue(const String &_value);
        /// The same, with the value's reading (reading(_value)), so that it is read once.
        inline void setValue(const String &_value, const Reading &_reading);
        /// value as the kind reads it; for text, read false and fits true.
        inline Reading reading(const String &value) const;
        /// The i-th recorded value as an integer or number into *out, or for i at or
        /// past the count the default; false when that does not read as one.
        inline bool getInteger(size_t i, long long *out) const;
        inline bool getNumber(size_t i, double *out) const;
        /// The i-th recorded value; the default ("" when none) for i at or past the count.
        inline String getValue(size_t i) const;
        /// How many values were recorded (for an option without a value, how many
        /// times it was given).
        inline size_t getValuesCount() const;
        /// Appends an accepted value. False for an option without a value or a value
        /// already accepted.
        inline bool addValueAccept(const String &_value, const String &_description);
        /// Whether value is accepted: the list is empty or holds it.
        inline bool accepts(const String &value) const;
        inline const Values &getValuesAccept() const;
        /// Whether value is of the option's kind and within its range.
        inline bool fitsKind(const String &value) const;
        /// What fitsKind wants, for messages: "an integer from 0 to 100".
        inline String getKindText() const;
        inline Kind getKind() const;
        /// Makes the option's values integers (or numbers) within [min, max]. False for
        /// a flag, a range whose min is above its max, or a default outside it.
        inline bool setInteger(long long min, long long max);
        inline bool setNumber(double min, double max);
        /// Whether the option was given in the last parse (a default never counts).
        inline bool hasSetup() const;
        /// Whether the option takes a value.
        inline bool hasValue() const;
        inline bool isValueOptional() const;
        /// False for a flag.
        inline bool setValueOptional();
        /// False only for a required option that was not given and has no default.
        inline bool chkSetup() const;
        inline unsigned char getOpt() const;
        inline const String &getDefault() const;
        inline const String &getType() const;
        inline bool isRequired() const;
        /// Forgets what the last parse recorded: no values, not given.
        inline void forgetParse();
        /// Takes definition's definition, keeping what the last parse recorded here.
        inline void redefine(const Option &definition);
        /// Reads every recorded value again, by the kind in force.
        inline void rereadValues();
        /// The accepted values as the usage text lists them: "'a', 'b' or 'c'"; "" for none.
        inline String getValueList() const;
        /// The description with "<type>" and "<values>" filled.
        inline String getFilledDescription() const;
        /// The summary form ("-x", "[-x TYPE]", "[--name[=TYPE]]", ...) or, with detail,
        /// the option's block, whose first line names every long name too
        /// ("    -x, --name TYPE ...").
        inline String getUsage(const Strings &long_names, bool detail) const;
        /// The two forms of getUsage: the summary form and the block.
        inline String getSummaryForm(const Strings &long_names) const;
        inline String getBlock(const Strings &long_names) const;
    };

    /// One named operand.
    class Operand {
        String name;
        String description;
        bool required;
        bool repeated;
        Strings values;  // given to it by the last parse

    public:
        inline Operand(const String &_name, const String &_description, bool _required,
                       bool _repeated);
        inline const String &getName() const;
        inline const String &getDescription() const;
        inline bool isRequired() const;
        inline bool isRepeated() const;
        /// "FILE", "[FILE]", "FILE..." or "[FILE]...".
        inline String getSummary() const;
        inline const Strings &getValues() const;
        inline void addValue(const String &value);
        inline void forgetParse();
        inline void redefine(const Operand &definition);
    };

    /// One long name and the option it selects (its index in options).
    struct Name {
        String text;
        size_t option;
    };
    typedef std::vector<Name> Names;

    static constexpr size_t npos = static_cast<size_t>(-1);

    String name;
    Options options;                       // in registration order
    std::map<unsigned char, size_t> opts;  // character to option, in rendering order
    Names names;  // every long name, in registration order: the lookup table
    Operands operands;
    Strings usage_begin;
    Strings usage_end;
    Strings proc_arguments;
    bool stop_at_first_operand;
    bool suggestions;
    bool response_files;
    std::vector<Usage> commands;  // in registration order; each named by its word
    size_t command_chosen;        // the last parse's command in commands; npos: none
    bool command_required;

    // Shared by the sections below.
    // text with every byte outside printable ASCII written as \xNN.
    inline static String _printable(const String &text);
    // c in apostrophes, as messages quote an option character.
    inline static String _quoted(unsigned char c);
    // opt as the caller spells it: "-x", "-\x80".
    inline static String _spelled(unsigned char opt);
    // Whether text may be a long name: printable ASCII without space or '=', not empty,
    // not starting with '-'.
    inline static bool _isLongName(const String &text);
    // The option of opt, or of the long name (typed whole), or npos.
    inline size_t _find(unsigned char opt) const;
    inline size_t _find(const String &long_name) const;
    // The long names of options[at], in registration order.
    inline Strings _namesOf(size_t at) const;
    // The long names of every option, in registration order, in one pass over the table.
    inline std::vector<Strings> _longNames() const;

public:
    // ------------------------------------------------------------------------------ Definition
    /// A description with an empty name.
    inline Usage();
    /// A description of the program _name, which the heading and the messages give.
    inline explicit Usage(const String &_name);

    /// Adds every option of other (long-only ones, long names and aliases, optional
    /// values and kinds with them) after this description's, in other's registration
    /// order, appends its operands, its commands and its beginning and closing
    /// paragraphs. False, and nothing changed, when one of other's characters, long
    /// names, operand names or command words is taken here, or when the operands together
    /// would break addOperand's rules (or there would be operands and commands). Copies
    /// definitions only: the added options and commands count as not given, and the
    /// operands of the last parse stay as they are.
    [[nodiscard]] inline bool import(const Usage &other);
    /// Replaces the definition of each option, its long names, optional value and kind
    /// included, by other's option of the same character (an option of other without a
    /// character: the long-only option here of its first long name), and each operand
    /// by other's of the same name; what the last parse recorded for them stays. An
    /// option's new long names take the place of its old ones in the lookup order (the
    /// end, when it had none). False, and nothing changed, when other has an option or
    /// operand that is not here, when two options would have one long name, or when the
    /// operands would break addOperand's rules. Each of other's commands updates the
    /// command of the same word here in the same way (refused as a whole when one is not
    /// here, at any depth).
    [[nodiscard]] inline bool update(const Usage &other);

    /// Adds an optional option without a value. False, and nothing changed, when opt
    /// already has an option or is 0 or '-'.
    [[nodiscard]] inline bool addOption(unsigned char opt, const String &description);
    /// Adds an option that takes a value (value_default "" means none). Same rule.
    [[nodiscard]] inline bool addOption(unsigned char opt, const String &description,
                                        const String &value_type, const String &value_default,
                                        bool must_setup);
    /// Adds an optional option without a character or a value, selected by
    /// "--long_name". False, and nothing changed, when long_name is refused as
    /// addOptionLong refuses a name.
    [[nodiscard]] inline bool addOptionLongOnly(const String &long_name, const String &description);
    /// Adds an option without a character that takes a value. Same rule.
    [[nodiscard]] inline bool addOptionLongOnly(const String &long_name, const String &description,
                                                const String &value_type,
                                                const String &value_default, bool must_setup);
    /// Appends an accepted value to opt. False, and nothing changed, when opt has no
    /// option, takes no value, or already accepts value.
    [[nodiscard]] inline bool addOptionValueAccept(unsigned char opt, const String &value,
                                                   const String &description);
    /// The same for the option named long_name (typed whole; an alias names it too).
    [[nodiscard]] inline bool addOptionValueAccept(const String &long_name, const String &value,
                                                   const String &description);
    /// Gives opt's option the long name long_name, written without the dashes: "--name"
    /// then selects it too. False, and nothing changed, when opt has no option or has a
    /// long name already, or when long_name is empty, starts with '-', holds '=', a space
    /// or a byte outside printable ASCII, or is a long name of any option.
    [[nodiscard]] inline bool addOptionLong(unsigned char opt, const String &long_name);
    /// Gives opt's option one more long name, listed after its others in its block
    /// ("-q, --quiet, --silent"; the first, when it has none). False, and nothing changed,
    /// when opt has no option or long_name is refused as addOptionLong refuses a name.
    [[nodiscard]] inline bool addOptionAlias(unsigned char opt, const String &long_name);
    /// The same for the option named long_name (typed whole; an alias names it too).
    [[nodiscard]] inline bool addOptionAlias(const String &long_name, const String &alias);
    /// Makes opt's value optional, as getopt's "c::": only "-cVALUE" and "--name=VALUE"
    /// give a value, a bare "-c" or "--name" records the default ("" when none), and the
    /// next argument is never taken. Shown as "-c, --name[=TYPE]" ("-c[TYPE]" without a
    /// long name). False, and nothing changed, when opt has no option or takes no value.
    [[nodiscard]] inline bool setOptionValueOptional(unsigned char opt);
    /// The same for the option named long_name (typed whole; an alias names it too).
    [[nodiscard]] inline bool setOptionValueOptional(const String &long_name);
    /// Makes opt's values integers from min to max: an optional '-' and decimal digits,
    /// the whole text, checked while parsing ("p: invalid argument '4x' for '-n': an
    /// integer from 0 to 100 is expected"). False, and nothing changed, when opt has no
    /// option, is a flag, min is above max, or the default is neither "" nor such an
    /// integer.
    [[nodiscard]] inline bool setOptionInteger(unsigned char opt, long long min, long long max);
    /// The same for the option named long_name (typed whole; an alias names it too).
    [[nodiscard]] inline bool setOptionInteger(const String &long_name, long long min,
                                               long long max);
    /// Makes opt's values numbers from min to max: the whole text as std::from_chars reads
    /// it in its general format (no blanks, '+', hexadecimal, inf or nan), checked while
    /// parsing ("... a number from 0.5 to 2 is expected", bounds in their shortest exact
    /// form). Same refusals, and a NaN bound.
    [[nodiscard]] inline bool setOptionNumber(unsigned char opt, double min, double max);
    /// The same for the option named long_name (typed whole; an alias names it too).
    [[nodiscard]] inline bool setOptionNumber(const String &long_name, double min, double max);

    /// Adds an operand: the next operand of a parse goes to it (a repeated one takes all
    /// that are left). Shown as "FILE", "[FILE]", "FILE..." or "[FILE]..." after the
    /// options in the summary. Once a description has operands, a parse refuses too few
    /// ("p: missing operand") and too many ("p: extra operand 'x'"). False, and nothing
    /// changed, when operand_name is empty or taken, an operand before is repeated, an
    /// operand before is optional and this one is required, or the description has
    /// commands.
    [[nodiscard]] inline bool addOperand(const String &operand_name, const String &description,
                                         bool required, bool repeated);

    /// Appends a paragraph written before the option blocks.
    inline void addUsageBegin(const String &paragraph);
    /// Appends a paragraph written after the option blocks.
    inline void addUsageEnd(const String &paragraph);

private:
    // The registration steps behind both forms of the calls taking an option.
    inline bool _addOption(const Option &option, const String &long_name);
    inline bool _addName(size_t at, const String &long_name, bool first);
    inline bool _accept(size_t at, const String &value, const String &description);
    inline bool _optional(size_t at);
    inline bool _integer(size_t at, long long min, long long max);
    inline bool _number(size_t at, double min, double max);
    // Whether other may be imported: none of its characters, long names or command words
    // taken here, and the operands joined (into *joined) fit, without commands beside.
    inline bool _importable(const Usage &other, Operands *joined) const;
    // Where each of other's options is here, by character or first long name, into
    // *target; false when one is not here.
    inline bool _targets(const Usage &other, std::vector<size_t> *target) const;
    // The lookup table once the options at target took other's names: each in the place
    // of its first old name, or at the end.
    inline Names _renamed(const Usage &other, const std::vector<size_t> &target) const;
    // The operands with other's definitions, into *redefined; false when other has an
    // operand that is not here.
    inline bool _redefinedOperands(const Usage &other, Operands *redefined) const;
    // Whether the operands' shape holds: no operand after a repeated one, no required
    // one after an optional one, names unique and not empty.
    inline static bool _operandsFit(const Operands &list);

public:
    // -------------------------------------------------------------------------------- Commands
    /// Adds command, whose name is its word ("commit"): the first operand of a parse then
    /// names a command, and the arguments after it are the command's own, parsed by its
    /// description ("vcs -v commit -m msg": -v is the tool's, -m the command's), whose
    /// messages name the path ("vcs commit: invalid option -- 'x'"). Commands nest.
    /// Copies the definition only, as import does. False, and nothing changed, when the
    /// name is empty, starts with '-' or is another command's word, or when this
    /// description has operands (the first operand is the command word).
    [[nodiscard]] inline bool addCommand(const Usage &command);
    /// With required true, a parse without a command word fails ("vcs: missing command").
    /// Off by default.
    inline void setCommandRequired(bool required);
    /// The word of the command the last parse chose; "" when it chose none.
    inline String getCommand() const;
    /// The description of the command the last parse chose, with what that parse recorded
    /// for it (its options, operands and own command).
    /// Throws: std::logic_error when the last parse chose no command.
    inline const Usage &getCommandUsage() const;

private:
    // The command whose word is word; npos when there is none.
    inline size_t _findCommand(const String &word) const;

public:
    // ----------------------------------------------------------------------------------- Parse
    /// With stop true, the first operand ends the options, as getopt's leading '+': all
    /// that follows it is an operand. Off by default. (No environment variable is read:
    /// mapping POSIXLY_CORRECT onto this is the caller's choice.)
    inline void setStopAtFirstOperand(bool stop);
    /// With on true, an unrecognised long option's message ends in "; did you mean
    /// '--color'?", and a refused accepted value's in "; did you mean 'full'?": the known
    /// name or value nearest by Damerau-Levenshtein distance, when that distance is at most
    /// 2 and below half the typed length; ties go to the first registered. Off by default,
    /// so that messages stay getopt_long's.
    inline void setSuggestions(bool on);
    /// With on true, each argument "@FILE" before "--" is replaced by the arguments in
    /// FILE (separated by blanks; single and double quotes and backslashes as GCC reads
    /// them; the text ends at a NUL), nested files followed; "@" alone stays an argument.
    /// A parse refuses an unreadable file ("p: cannot read response file 'x': REASON",
    /// the system's reason; the file that takes what one parse reads past 64 MiB, each
    /// reading of a file counted, is too large, and a 2001st reading is refused with "too
    /// many response files (2000 at most)") and a cycle ("p: response file 'x' includes
    /// itself"). Names are the process's, relative to its working directory. Off by
    /// default.
    inline void setResponseFiles(bool on);
    /// Parses argv[1] to argv[argc-1] afresh, forgetting the values and operands of any
    /// earlier call (with setResponseFiles, after replacing each "@FILE"). Options may come
    /// anywhere before "--" (which ends them) or, with setStopAtFirstOperand, before the first
    /// operand; "-abc" is a cluster read left to right; an option with a value takes the rest of
    /// its cluster or else the next argument as it is ("-o -x" gives "-x"), one with an optional
    /// value only the rest of its cluster; a lone "-" is an operand; repeats record every
    /// occurrence in order. When an option has a long name, "--name" selects it, and so does a
    /// prefix that getopt_long takes: a name typed whole wins; otherwise the names are matched in
    /// registration order, each match after the first counting when it selects another
    /// option than the first (aliases of one option never do), and a prefix with counted
    /// matches is an error listing the first and the counted ones in registration order.
    /// Its value follows '=' ("--name=" gives "") or else, unless optional, is the next
    /// argument as it is; a flag refuses '='. Without long names, "--x" is a cluster like
    /// any other. Values are checked against the accepted ones, then the kind. After the
    /// scan, every required option without a default must have been given, then the
    /// operands must fit the named operands. With commands, the first operand is the
    /// command word instead ("--" before it still ends the options): after the checks
    /// above, an unknown one is "p: unknown command 'x'" (with a suggestion when they are
    /// on), and the command's description parses all that follows it in the same way, its
    /// messages naming the path ("p commit: ..."; suggestions on here are on there too,
    /// and response files are this description's: the whole line is expanded first).
    /// Without a command word, a required command is "p: missing command".
    /// On the first error writes a one-line message naming the program (name, or
    /// argv[0] when name is empty) to *error when error is not null, and returns
    /// false; what was read before the error stays queryable. In the characters and
    /// values a message quotes, bytes outside printable ASCII are written as `\xNN`.
    /// An argc below 1 or a null entry in argv[0 .. argc-1] is refused the same way.
    /// True when there was no error. argv is not modified.
    [[nodiscard]] inline bool setArguments(int argc, char **argv, String *error);

private:
    // One parse as it is passed down to each command: the arguments, the name that
    // messages give (the path to the description parsing), whether suggestions are on
    // (here or above) and where the message of the first error goes. Each step returns
    // false with that message.
    struct Parse {
        const Strings &args;
        String prog;
        bool suggestions;
        String *message;
    };
    // argc and argv as the calling program must pass them (misuse, not the user's error).
    inline bool _checkArgv(int argc, char **argv, String *message) const;
    // The value of option (spelled as written, "-x" or "--name"): *attached when not null,
    // else its default when the value is optional, else the next argument, moving *i on
    // to it.
    inline bool _readValue(const Parse &p, Option &option, const String &spelled,
                           const String *attached, size_t *i) const;
    // The cluster args[*i] ("-abc", "-ovalue"); an option that takes the next argument as
    // its value moves *i on to it.
    inline bool _readCluster(const Parse &p, size_t *i);
    // The long option args[*i] ("--name", "--name=value", "--name value", or a prefix of
    // a name); one that takes the next argument as its value moves *i on to it.
    inline bool _readLong(const Parse &p, size_t *i);
    // The message for arg, a long option that selects none: unrecognized (typed has no
    // match) or ambiguous (between the names given).
    inline String _unknownLong(const Parse &p, const String &arg, const String &typed,
                               const Strings &ambiguous) const;
    // The name entry typed whole, or else the option glibc's rule finds for a prefix:
    // npos when there is none, or when it is ambiguous, its names then in *ambiguous.
    inline size_t _findLong(const String &typed, Strings *ambiguous) const;
    // Records value for option, spelled as the caller wrote it ("-m", "--mode"); false
    // with the message when option does not accept it.
    inline bool _take(const Parse &p, Option &option, const String &value,
                      const String &spelled) const;
    // After the scan: every required option without a default was given.
    inline bool _checkRequired(const Parse &p) const;
    // After that: the operands given to the named operands, none missing, none extra.
    inline bool _assignOperands(const Parse &p);
    // The scan of args[first ..] with this description's options and operands: with
    // commands, up to the command word, whose command then parses the rest.
    inline bool _parse(const Parse &p, size_t first);
    // The command word args[at] and the command's parse of what follows it.
    inline bool _parseCommand(const Parse &p, size_t at);
    // Forgets what the last parse recorded, in the commands too.
    inline void _forgetParse();

public:
    // --------------------------------------------------------------------------------- Results
    /// Whether opt was given in the last parse (a default never counts).
    /// Throws: std::invalid_argument when opt has no option.
    inline bool hasOptionSetup(unsigned char opt) const;
    /// Throws: std::invalid_argument when no option has long_name (typed whole).
    inline bool hasOptionSetup(const String &long_name) const;
    /// How many times opt was given in the last parse.
    /// Throws: std::invalid_argument when opt has no option.
    inline size_t getOptionValuesCount(unsigned char opt) const;
    /// The same for the option named long_name (typed whole; an alias names it too).
    inline size_t getOptionValuesCount(const String &long_name) const;
    /// The i-th value given for opt; for i at or past the count, the default ("" when
    /// there is none), so index 0 is the value in force.
    /// Throws: std::invalid_argument when opt has no option.
    inline String getOptionValue(unsigned char opt, size_t i) const;
    /// The same for the option named long_name (typed whole; an alias names it too).
    inline String getOptionValue(const String &long_name, size_t i) const;
    /// getOptionValue(opt, i) as an integer, for an option made one by setOptionInteger.
    /// Throws: std::invalid_argument when opt has no option or it is no integer option;
    /// std::out_of_range when i is at or past the count and there is no default.
    inline long long getOptionInteger(unsigned char opt, size_t i) const;
    /// The same for the option named long_name (typed whole; an alias names it too).
    inline long long getOptionInteger(const String &long_name, size_t i) const;
    /// The same for a number option (setOptionNumber).
    inline double getOptionNumber(unsigned char opt, size_t i) const;
    /// The same for the option named long_name (typed whole; an alias names it too).
    inline double getOptionNumber(const String &long_name, size_t i) const;

    /// The operands of the last parse, in order.
    inline size_t getProcArgsCount() const;
    /// Throws: std::out_of_range when i is not below getProcArgsCount().
    inline String getProcArg(size_t i) const;
    /// All operands of the last parse, in order.
    inline Strings getProcArgs() const;
    /// How many operands of the last parse went to the operand operand_name.
    /// Throws: std::invalid_argument when there is no such operand.
    inline size_t getOperandsCount(const String &operand_name) const;
    /// The i-th of them.
    /// Throws: std::invalid_argument when there is no such operand; std::out_of_range
    /// when i is not below getOperandsCount(operand_name).
    inline String getOperand(const String &operand_name, size_t i) const;

private:
    // The option at, for the query where (the option spelled as the caller wrote it).
    // Throws std::invalid_argument when at is npos.
    inline const Option &_option(const char *where, size_t at, const String &spelled) const;
    // The values of the option at as integers or numbers, for the reader where.
    inline long long _integerOf(const char *where, size_t at, const String &spelled,
                                size_t i) const;
    inline double _numberOf(const char *where, size_t at, const String &spelled, size_t i) const;

public:
    // ------------------------------------------------------------------------------- Rendering
    /// The usage text: heading with the summary forms, DESCRIPTION, the beginning
    /// paragraphs, each option's block (the options with a character in ascending order
    /// of its unsigned code, then those without one in registration order), a block for
    /// each operand, with commands a COMMANDS block (a line "    WORD  FIRST LINE" per
    /// command: the first line of its first beginning paragraph), the closing
    /// paragraphs. Each formatted piece (the heading with the
    /// name, each summary form, each block's first line, the default tag, each value
    /// line) is cut at 8191 bytes, so a cut line loses its newline, and an embedded NUL
    /// in the name, a type, a default or a value ends that text within its piece.
    /// Paragraphs and descriptions, with the value lists filled into them, are copied
    /// whole.
    /// Throws std::length_error, as stringReplace does, when filling a description's
    /// markers would never end.
    inline String getUsage() const;
    /// The summary line: the name, every option's summary form and every operand's, each
    /// after a space ("conv [-h] -i FILE [-m MODE] [FILE]..."), and with commands
    /// "COMMAND [ARG]..." (in brackets unless a command is required). It is what getUsage()
    /// writes after "USAGE\n    " and before the empty line, cut as it is there: the second
    /// line of the usage text, without its indent and newline, when the name and the types
    /// hold no newline.
    inline String getSummary() const;
    /// The same description as GNU programs print it for --help: "Usage: NAME
    /// [OPTION]... OPERANDS", the beginning paragraphs, one entry per option in
    /// registration order (its character and long names, its value, its description with
    /// the markers filled, "(required)", "(default: D)", a line per described accepted
    /// value), one per operand, the commands under "Commands:" (each word and the first
    /// line of its first beginning paragraph), the closing paragraphs. Words are wrapped
    /// so that every line is shorter than width bytes (a word of width bytes or more keeps a
    /// line of its own), blanks between words become one, newlines in a text start a new
    /// line, and no line ends in a blank.
    /// Throws std::length_error as getUsage() does.
    inline String getHelp(size_t width = 80) const;

    /// A script for shell ("bash", "zsh" or "fish") that completes this program's command
    /// line as setArguments reads it: short and long option names, command words and each
    /// command's options (the tool's only before the command word), the accepted values
    /// after an option that takes them ("--mode ", "--mode=", "-m"), and file names where
    /// a value or an operand is named FILE (directories where it is named DIR or
    /// DIRECTORY; a name ending in _FILE or _DIR counts too). A character that cannot be
    /// typed as a word (a blank, a control character, a byte above 127) is left out. The
    /// bash script needs no other package; the zsh one is a completion function for zsh's
    /// completion system (compinit); the fish one a file of completions.
    /// Throws: std::invalid_argument for another shell or an empty name.
    inline String getCompletion(const String &shell) const;
    /// The manual page in roff with the man macros: .TH with the name in capitals, the
    /// section and the date as given (YYYY-MM-DD is what the linters accept: mandoc -Tlint
    /// and groff -man -ww find nothing in the page then, for texts in printable ASCII,
    /// unless a word is wider than a line of the page, which groff cannot break), then NAME
    /// (with the first line of the first beginning paragraph), SYNOPSIS, DESCRIPTION (the
    /// beginning paragraphs, but a first one of one line, which NAME holds; left out when
    /// none remains), OPTIONS, OPERANDS and COMMANDS when there are any (each
    /// command a subsection with its synopsis, paragraphs and options), and the closing
    /// paragraphs. Text that roff would read as a request (a line starting with '.' or
    /// '\''), backslashes and the hyphens of option names are escaped, names (in bold or
    /// italics) are never hyphenated; every other byte
    /// passes through, and blanks that end a line are dropped, as roff would drop them.
    /// Throws: std::invalid_argument for an empty name or section, or a name, section
    /// or date holding a control character.
    inline String getManPage(const String &section, const String &date) const;

private:
    // This description as the renderers read it; with whole false, each command holds
    // only its word and paragraphs (what the help text shows of it).
    inline detail::usage::CommandLineView _view(bool whole = true) const;
    // One option of it, at position in the registration order, with its long names in
    // the lookup order.
    inline static detail::usage::OptionView _optionView(const Option &option, size_t position,
                                                        Strings long_names);
};

}  // namespace velk

#endif  // VELKPP_USAGE_H

// Included alone, this file brings in its definitions; the include guards end the cycle.
#include "Usage.hpp"
