// A fixture for cmake/doxygen_filter.py: each comment line is a case.
class Fixture {
    typedef std::string String;
    typedef std::vector<String> Strings;
    typedef std::vector<Fixture> Fixtures;

public:
    /// A name of the interface, documented: kept.
    typedef std::string Name;

    /// Bare names: --help, -m and --name=VALUE; -inf, a read-only x, 2-3 and a -- b stay.
    /// Quoted: "--name=VALUE" and "-q, --quiet" become code; "vcs -v" and "[-x]" stay.
    /// In code already: `--mode`, `lines --help` and \c --keep stay as written.
    /// A quoted text that runs on "to the next line, where --these
    /// stay quoted" and "--that" is code again.
    /// \code
    /// tool --verbose
    /// \endcode
    String get(const Strings &names) const;  // a // comment: String stays
    Fixtures all() const;                    ///< Returns --all, Strings kept in here.
};
