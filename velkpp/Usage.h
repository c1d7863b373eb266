// SPDX-License-Identifier: MIT
// velkpp/Usage.h - declarations; include Usage.hpp.
#ifndef VELKPP_USAGE_H
#define VELKPP_USAGE_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace velk {

namespace detail {
struct CommandLineView;
struct OptionView;
}  // namespace detail

/// A program's command line: single-character options (flags, or options taking a
/// value with a type name, a default and a list of accepted values), required or
/// optional, plus free paragraphs; rendered as a usage text and used to parse argv.
class Usage {
    typedef std::string String;
    typedef std::vector<String> Strings;
    class Value;
    class Option;
    typedef std::vector<Value> Values;
    typedef std::map<unsigned char, Option> Options;
    typedef Options::const_iterator OptionsIterator;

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

    /// One option; its character is the key it is stored under.
    class Option {
        Strings values;        // values recorded by the last parse
        Values values_accept;  // accepted values, in listing order
        String value_default;  // empty: no default
        String value_type;
        String description;  // "<type>" and "<values>" are filled on rendering
        bool has_value;
        bool has_setup;
        bool must_setup;
        String long_name;  // written without the dashes; empty: none

    public:
        inline Option();
        /// An optional option without a value.
        inline explicit Option(const String &_description);
        /// An option that takes a value.
        inline Option(const String &_description, const String &_value_type,
                      const String &_value_default, bool _must_setup);
        /// Records a value and marks the option as given. False, and nothing
        /// recorded, for a value outside a non-empty accepted list.
        inline bool setValue(const String &_value);
        /// The i-th recorded value; the default ("" when none) for i at or past the count.
        inline String getValue(size_t i) const;
        /// How many values were recorded (for an option without a value, how many
        /// times it was given).
        inline size_t getValuesCount() const;
        /// Appends an accepted value. False for an option without a value or a value
        /// already accepted.
        inline bool addValueAccept(const String &_value, const String &_description);
        /// Whether the option was given in the last parse (a default never counts).
        inline bool hasSetup() const;
        /// Whether the option takes a value.
        inline bool hasValue() const;
        /// False only for a required option that was not given and has no default.
        inline bool chkSetup() const;
        /// Forgets what the last parse recorded: no values, not given.
        inline void forgetParse();
        /// Takes definition's definition, keeping what the last parse recorded here.
        inline void redefine(const Option &definition);
        /// The accepted values as the usage text lists them: "'a', 'b' or 'c'"; "" for none.
        inline String getValueList() const;
        /// The long name, without the dashes; "" when there is none.
        inline const String &getLongName() const;
        inline void setLongName(const String &_long_name);
        /// The description with "<type>" and "<values>" filled in, as the block writes it.
        inline String getText() const;
        /// What the completion scripts and the manual page need of the option opt.
        inline detail::OptionView getView(unsigned char opt) const;
        /// The summary form ("-x", "[-x TYPE]", ...) or, with detail, the option's block,
        /// whose first line names the long name too ("    -x, --name TYPE ...").
        inline String getUsage(unsigned char opt, bool detail) const;
    };

    String name;
    Options options;
    Strings usage_begin;
    Strings usage_end;
    Strings proc_arguments;
    std::vector<Usage> commands;  // in registration order; each named by its word
    size_t command_chosen;        // the last parse's command in commands; npos: none
    bool command_required;

    // text with every byte outside printable ASCII written as \xNN.
    inline static String _printable(const String &text);
    // c in apostrophes, as messages quote an option character.
    inline static String _quoted(unsigned char c);
    // Whether text may be a long name: printable ASCII without space or '=', not empty,
    // not starting with '-'.
    inline static bool _isLongName(const String &text);
    // Whether an option of these has the long name long_name.
    inline static bool _hasLongName(const Options &in, const String &long_name);
    // The option of opt, for the queries. Throws std::invalid_argument when there is none.
    inline const Option &_option(unsigned char opt) const;

    // The steps of setArguments. Each returns false with the message of the first error
    // it finds in *message; prog is the name that messages give.
    // argc and argv as the calling program must pass them (misuse, not the user's error).
    inline bool _checkArgv(int argc, char **argv, String *message) const;
    // The cluster argv[*i] ("-abc", "-ovalue"); an option that takes the next argument as
    // its value moves *i on to it.
    inline bool _readCluster(const String &prog, int argc, char **argv, int *i, String *message);
    // The long option argv[*i] ("--name", "--name=value", "--name value", or a prefix of
    // a name); one that takes the next argument as its value moves *i on to it.
    inline bool _readLong(const String &prog, int argc, char **argv, int *i, String *message);
    // The option whose long name is typed, or else the only one it is a prefix of; null
    // when there is none, or when there are several, whose names then go to *ambiguous.
    inline Option *_findLong(const String &typed, Strings *ambiguous);
    // Records value for option, spelled as the caller wrote it ("-m", "--mode"); false
    // with the message when option does not accept it.
    inline static bool _take(const String &prog, Option &option, const String &value,
                             const String &spelled, String *message);
    // After the scan: every required option without a default was given.
    inline bool _checkRequired(const String &prog, String *message) const;
    // This description as the completion scripts and the manual page read it.
    inline detail::CommandLineView _view() const;
    // The command whose word is word; null when there is none.
    inline const Usage *_findCommand(const String &word) const;
    // Forgets what the last parse recorded, in the commands too.
    inline void _forgetParse();

public:
    /// A description with an empty name.
    inline Usage();
    /// A description of the program _name, which the heading and the messages give.
    inline explicit Usage(const String &_name);

    /// Adds every option and command of other and appends its beginning and closing
    /// paragraphs. False, and nothing changed, when one of other's characters, long names
    /// or command words is already taken here. Copies definitions only: the added options
    /// and commands count as not given, and the operands stay as they are.
    [[nodiscard]] inline bool import(const Usage &other);
    /// Replaces the definition of each option, its long name included, by other's
    /// option of the same character, and updates each command by other's command of the
    /// same word, in the same way; what the last parse recorded stays. False, and nothing
    /// changed, when other has a character or a command that is not here (at any depth),
    /// or when two options would have one long name.
    [[nodiscard]] inline bool update(const Usage &other);

    /// Adds command, whose name is its word ("commit"): the first operand of a parse
    /// then names a command, and the arguments after it are the command's own, parsed by
    /// its description ("vcs -v commit -m msg": -v is the tool's, -m the command's).
    /// Commands nest. Copies the definition only, as import does. False, and nothing
    /// changed, when the name is empty, starts with '-', or is another command's.
    [[nodiscard]] inline bool addCommand(const Usage &command);
    /// Whether a parse without a command word fails ("vcs: missing command"); off at first.
    inline void setCommandRequired(bool required);
    /// The word of the command the last parse chose; "" when it chose none.
    inline String getCommand() const;
    /// The description of the command the last parse chose, with what that parse
    /// recorded for it (its options, operands and own command).
    /// Throws: std::logic_error when the last parse chose no command.
    inline const Usage &getCommandUsage() const;

    /// Adds an optional option without a value. False, and nothing changed, when opt
    /// already has an option or is 0 or '-'.
    [[nodiscard]] inline bool addOption(unsigned char opt, const String &description);
    /// Adds an option that takes a value (value_default "" means none). Same rule.
    [[nodiscard]] inline bool addOption(unsigned char opt, const String &description,
                                        const String &value_type, const String &value_default,
                                        bool must_setup);
    /// Appends an accepted value to opt. False, and nothing changed, when opt has no
    /// option, takes no value, or already accepts value.
    [[nodiscard]] inline bool addOptionValueAccept(unsigned char opt, const String &value,
                                                   const String &description);
    /// Gives opt's option the long name long_name, written without the dashes: "--name"
    /// then selects it too. False, and nothing changed, when opt has no option or has a
    /// long name already, or when long_name is empty, starts with '-', holds '=', a space
    /// or a byte outside printable ASCII, or is another option's long name.
    [[nodiscard]] inline bool addOptionLong(unsigned char opt, const String &long_name);

    /// Whether opt was given in the last parse (a default never counts).
    /// Throws: std::invalid_argument when opt has no option.
    inline bool hasOptionSetup(unsigned char opt) const;
    /// How many times opt was given in the last parse.
    /// Throws: std::invalid_argument when opt has no option.
    inline size_t getOptionValuesCount(unsigned char opt) const;
    /// The i-th value given for opt; for i at or past the count, the default ("" when
    /// there is none), so index 0 is the value in force.
    /// Throws: std::invalid_argument when opt has no option.
    inline String getOptionValue(unsigned char opt, size_t i) const;

    /// The operands of the last parse, in order.
    inline size_t getProcArgsCount() const;
    /// Throws: std::out_of_range when i is not below getProcArgsCount().
    inline String getProcArg(size_t i) const;
    /// All operands of the last parse, in order.
    inline Strings getProcArgs() const;

    /// Appends a paragraph written before the option blocks.
    inline void addUsageBegin(const String &paragraph);
    /// Appends a paragraph written after the option blocks.
    inline void addUsageEnd(const String &paragraph);

    /// The usage text: heading with the summary forms, DESCRIPTION, the beginning
    /// paragraphs, each option's block in ascending order of its unsigned code, the
    /// closing paragraphs. Each formatted piece (the heading with the name, each
    /// summary form, each block's first line, the default tag, each value line) is cut
    /// at 8191 bytes, so a cut line loses its newline, and an embedded NUL in the name,
    /// a type, a default or a value ends that text within its piece. Paragraphs and
    /// descriptions, with the value lists filled into them, are copied whole.
    /// Throws std::length_error, as stringReplace does, when filling a description's
    /// markers would never end.
    inline String getUsage() const;
    /// The summary line: the name and every option's summary form, each after a space
    /// ("conv [-h] -i FILE [-m MODE]"). It is what getUsage() writes after "USAGE\n    "
    /// and before the empty line, cut as it is there: the second line of the usage text,
    /// without its indent and newline, when the name and the types hold no newline.
    inline String getSummary() const;

    /// A script for shell ("bash", "zsh" or "fish") that completes this program's command
    /// line as setArguments reads it: the options' short and long names (a long one by a
    /// unique prefix too), the accepted values after an option that takes them ("--mode ",
    /// "--mode=", "-m"), and file names where a value is named FILE (directories where it
    /// is named DIR or DIRECTORY; OUT_FILE and SOURCE_DIR count too). Characters that
    /// cannot be typed as a word (a blank, a control character, a byte above 127) are
    /// left out. The bash script needs no other package; the zsh one is a completion
    /// function for zsh's completion system (compinit); the fish one a file of completions.
    /// Throws: std::invalid_argument for another shell or an empty name.
    inline String getCompletion(const String &shell) const;
    /// The manual page in roff with the man macros: .TH with the name in capitals, the
    /// section and the date as given (YYYY-MM-DD is what the linters accept), then NAME
    /// (with the first line of the first beginning paragraph), SYNOPSIS, DESCRIPTION (the
    /// beginning paragraphs), OPTIONS and the closing paragraphs. Text that roff would
    /// read as a request (a line starting with '.' or '\''), backslashes and the hyphens
    /// of option names are escaped; every other byte passes through, and blanks that end a
    /// line are dropped, as roff would drop them.
    /// Throws: std::invalid_argument for an empty name or section, or a name, section
    /// or date holding a control character.
    inline String getManPage(const String &section, const String &date) const;

    /// Parses argv[1 .. argc-1] afresh, forgetting the values and operands of any
    /// earlier call. Options may come anywhere before "--" (which ends them); "-abc"
    /// is a cluster read left to right; an option with a value takes the rest of its
    /// cluster or else the next argument as it is ("-o -x" gives "-x"); a lone "-" is
    /// an operand; repeats record every occurrence in order. When an option has a long
    /// name, "--name" selects it, and so does a prefix of its name that is a prefix of no
    /// other ("--verb" for "--verbose"; a name typed whole wins over longer ones, and a
    /// prefix of several is an error whose message lists them in ascending order); its
    /// value follows '=' ("--name=" gives "") or else is the next argument as it is; a
    /// flag refuses '='. Without long names, "--x" is a cluster like any other.
    /// After the scan, every required option without a default must have been given.
    /// On the first error writes a one-line message naming the program (name, or
    /// argv[0] when name is empty) to *error when error is not null, and returns
    /// false; what was read before the error stays queryable. In the characters and
    /// values a message quotes, bytes outside printable ASCII are written as `\xNN`.
    /// An argc below 1 or a null entry in argv[0 .. argc-1] is refused the same way.
    /// True when there was no error. argv is not modified.
    [[nodiscard]] inline bool setArguments(int argc, char **argv, String *error);
};

}  // namespace velk

#endif  // VELKPP_USAGE_H
