// Conventional command lines for the show's programs.
//
// Each program describes its options in a table; getopt_long reads the command line
// against it, so --opt=value, --opt value, "--" and unambiguous prefixes (--fr for
// --from) work as users expect from other tools. Every program also takes -h/--help
// and -V/--version, which are found anywhere on the line (even where a value was
// due) and win over everything else.
//
// A mistake is one line naming it, then "Try 'PROGRAM --help' for more
// information.", and exit status 2. An option whose value is missing is not given
// the next option as its value (--out --bench): a value that starts with '-' and is
// no number must be written as --out=-name.
//
// The help is wrapped to 79 columns: usage, a summary, the options with their
// values, examples, the exit statuses, and closing notes, in the layout help2man
// turns into a manual page. Messages name the program (not its path).
#pragma once

#include <cstdio>
#include <vector>

struct CommandOption {
    const char* name;       // "--fps"
    char shortName;         // 'q', or 0 when it has none
    const char* valueName;  // "N", or null for a flag
    const char* help;       // one paragraph, wrapped as needed
};

struct HelpExample {
    const char* command;
    const char* what;
};

struct HelpStatus {
    const char* status;  // "0", "130, 143"
    const char* meaning;
};

struct ProgramHelp {
    const char* program;    // "demo-capture"
    const char* usage;      // what follows "Usage: PROGRAM "; lines split at '\n'
    const char* summary;    // paragraphs split at '\n'
    const HelpExample* examples;
    int exampleCount;
    const HelpStatus* statuses;
    int statusCount;
    const char* notes;      // closing paragraphs split at '\n', or null
};

// One option as found on the command line: its row in the table, and its value
// (null for a flag).
struct FoundOption {
    int row;
    const char* value;
};

// What parseCommandLine returns when the program goes ahead.
constexpr int kCommandLineGoesAhead = -1;

// Reads argv against the table. Returns kCommandLineGoesAhead with the options in the
// order given, or the exit status to end with: 0 after printing the help or the
// version on stdout, 1 when that cannot be written, 2 after a mistake (said on
// stderr). Words that are no option are mistakes: no program here takes operands.
int parseCommandLine(const ProgramHelp& help, const CommandOption* options, int count, int argc, char** argv,
                     std::vector<FoundOption>* found);

// A mistake found by the caller (a bad value, options that do not go together):
// "PROGRAM: MESSAGE" and the Try line on stderr; returns 2.
int commandLineMistake(const char* program, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// The help as --help prints it; `to` is stdout for --help.
void printHelp(const ProgramHelp& help, const CommandOption* options, int count, std::FILE* to);
// "PROGRAM (Tidewater) VERSION", the line help2man reads the version from.
void printVersion(const char* program, std::FILE* to);

// `text` wrapped to `width` columns, every line starting with `indent` blanks and the
// first with `firstIndent` after the `used` columns the caller already wrote on it
// (words longer than a line stay whole).
void printWrapped(std::FILE* to, const char* text, int firstIndent, int indent, int width = 79, int used = 0);
