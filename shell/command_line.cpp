// Conventional command lines (see command_line.h).
//
// Sections:
//   wrapping      paragraphs to 79 columns
//   help          usage, options, examples, exit statuses
//   parsing       getopt_long against the table, one line per mistake

#include "shell/command_line.h"

#include "version.h"

#include <getopt.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>

namespace {

// getopt_long's value for row k of the caller's table; help and version have
// their short letters.
constexpr int kRowBase = 1000;
constexpr int kHelpValue = 'h';
constexpr int kVersionValue = 'V';
// Option names start at this column in the help, their texts at kTextColumn.
constexpr int kTextColumn = 24;

}  // namespace

// ---- wrapping ---------------------------------------------------------------------

void printWrapped(std::FILE* to, const char* text, int firstIndent, int indent, int width, int used) {
    int column = 0;
    auto startLine = [&](int at) {
        std::fprintf(to, "%*s", at, "");
        column = at;
    };
    startLine(firstIndent);
    column += used;
    bool lineEmpty = true;
    const char* c = text;
    while (*c) {
        while (*c == ' ') ++c;
        if (!*c) break;
        const char* end = c;
        while (*end && *end != ' ') ++end;
        const int length = static_cast<int>(end - c);
        if (!lineEmpty && column + 1 + length > width) {
            std::fputc('\n', to);
            startLine(indent);
            lineEmpty = true;
        }
        if (!lineEmpty) {
            std::fputc(' ', to);
            ++column;
        }
        std::fwrite(c, 1, static_cast<std::size_t>(length), to);
        column += length;
        lineEmpty = false;
        c = end;
    }
    std::fputc('\n', to);
}

namespace {

// Each '\n'-separated paragraph of `text`, wrapped.
void printParagraphs(std::FILE* to, const char* text, int indent) {
    std::string paragraph;
    for (const char* c = text;; ++c) {
        if (*c && *c != '\n') {
            paragraph += *c;
            continue;
        }
        printWrapped(to, paragraph.c_str(), indent, indent);
        paragraph.clear();
        if (!*c) return;
    }
}

// "  -q, --quiet" or "      --fps=N", then the text from kTextColumn on (on a line
// of its own when the left side is too wide).
void printOptionLine(std::FILE* to, char shortName, const char* name, const char* valueName, const char* text) {
    std::string left = shortName ? std::string("  -") + shortName + ", " : std::string("      ");
    left += name;
    if (valueName) left += std::string("=") + valueName;
    std::fputs(left.c_str(), to);
    const int used = static_cast<int>(left.size());
    if (used + 2 > kTextColumn) {
        std::fputc('\n', to);
        printWrapped(to, text, kTextColumn, kTextColumn);
    } else {
        printWrapped(to, text, kTextColumn - used, kTextColumn, 79, used);
    }
}

}  // namespace

// ---- help -------------------------------------------------------------------------

void printHelp(const ProgramHelp& help, const CommandOption* options, int count, std::FILE* to) {
    // Usage lines: the first after "Usage:", the others under it.
    const std::string lead = std::string("Usage: ") + help.program + " ";
    std::string line;
    bool first = true;
    for (const char* c = help.usage;; ++c) {
        if (*c && *c != '\n') {
            line += *c;
            continue;
        }
        std::fprintf(to, "%s%s\n", first ? lead.c_str() : ("  or:  " + std::string(help.program) + " ").c_str(),
                     line.c_str());
        first = false;
        line.clear();
        if (!*c) break;
    }
    printParagraphs(to, help.summary, 0);

    std::fputs("\nOptions:\n", to);
    for (int i = 0; i < count; ++i)
        printOptionLine(to, options[i].shortName, options[i].name, options[i].valueName, options[i].help);
    printOptionLine(to, 'h', "--help", nullptr, "print this help and do nothing else");
    printOptionLine(to, 'V', "--version", nullptr, "print the version and do nothing else");

    if (help.exampleCount > 0) {
        std::fputs("\nExamples:\n", to);
        for (int i = 0; i < help.exampleCount; ++i) {
            printWrapped(to, help.examples[i].command, 2, 6);
            printWrapped(to, help.examples[i].what, 6, 6);
        }
    }
    if (help.statusCount > 0) {
        std::fputs("\nExit status:\n", to);
        for (int i = 0; i < help.statusCount; ++i) {
            std::fprintf(to, "  %-9s", help.statuses[i].status);
            printWrapped(to, help.statuses[i].meaning, 1, 12, 79, 11);
        }
    }
    if (help.notes) {
        std::fputc('\n', to);
        printParagraphs(to, help.notes, 0);
    }
}

void printVersion(const char* program, std::FILE* to) {
    std::fprintf(to, "%s (Tidewater) %s\n", program, DEMO_VERSION);
}

// ---- parsing ----------------------------------------------------------------------

int commandLineMistake(const char* program, const char* format, ...) {
    std::fprintf(stderr, "%s: ", program);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fprintf(stderr, "\nTry '%s --help' for more information.\n", program);
    return 2;
}

namespace {

// "--bench" or "-h" where a value was due is the next option, not a value; a
// negative number is a value (a bad one, said as such).
bool looksLikeOption(const char* text) {
    return text[0] == '-' && text[1] != '\0' && !std::isdigit(static_cast<unsigned char>(text[1])) && text[1] != '.';
}

bool isHelp(const char* word) { return std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0; }
bool isVersion(const char* word) { return std::strcmp(word, "--version") == 0 || std::strcmp(word, "-V") == 0; }

int writtenOrFailed(const char* program, const char* what) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: cannot write the %s: %s\n", program, what, std::strerror(errno));
        return 1;
    }
    return 0;
}

int showHelp(const ProgramHelp& help, const CommandOption* options, int count) {
    printHelp(help, options, count, stdout);
    return writtenOrFailed(help.program, "help");
}

int showVersion(const char* program) {
    printVersion(program, stdout);
    return writtenOrFailed(program, "version");
}

// The names in the table (and --help, --version) that `word` (after "--", without
// "=value") is a prefix of.
std::string namesStartingWith(const std::string& word, const std::vector<option>& longs, int* matches) {
    std::string names;
    *matches = 0;
    for (const option& row : longs) {
        if (!row.name || std::strncmp(row.name, word.c_str(), word.size()) != 0) continue;
        names += (*matches ? ", --" : "--") + std::string(row.name);
        ++*matches;
    }
    return names;
}

}  // namespace

int parseCommandLine(const ProgramHelp& help, const CommandOption* options, int count, int argc, char** argv,
                     std::vector<FoundOption>* found) {
    found->clear();
    // Help, then version, win wherever they stand before "--", even in the place of
    // a value: asking for help is never a mistake.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (isHelp(argv[i])) return showHelp(help, options, count);
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (isVersion(argv[i])) return showVersion(help.program);

    std::vector<option> longs;
    std::string shorts = ":hV";  // ':' first: a missing value is told apart from an unknown option
    for (int i = 0; i < count; ++i) {
        longs.push_back(option{options[i].name + 2, options[i].valueName ? required_argument : no_argument, nullptr,
                               kRowBase + i});
        if (options[i].shortName) {
            shorts += options[i].shortName;
            if (options[i].valueName) shorts += ':';
        }
    }
    longs.push_back(option{"help", no_argument, nullptr, kHelpValue});
    longs.push_back(option{"version", no_argument, nullptr, kVersionValue});
    longs.push_back(option{nullptr, 0, nullptr, 0});

    auto rowOfShort = [&](int letter) {
        for (int i = 0; i < count; ++i)
            if (options[i].shortName == letter) return i;
        return -1;
    };
    const char* program = help.program;
    opterr = 0;
    optind = 0;  // a fresh scan (glibc and mingw-w64 both start over at 0)
    for (;;) {
        const int got = getopt_long(argc, argv, shorts.c_str(), longs.data(), nullptr);
        if (got == -1) break;
        // The word getopt just read; for a short option inside a cluster it is the cluster.
        const char* word = argv[optind > 0 ? optind - 1 : 0];
        if (got == '?' || got == ':') {
            int row = optopt >= kRowBase ? optopt - kRowBase : rowOfShort(optopt);
            if (optopt == kHelpValue || optopt == kVersionValue)
                return commandLineMistake(program, "--%s takes no value", optopt == kHelpValue ? "help" : "version");
            if (got == ':') {
                if (row < 0 && optopt) return commandLineMistake(program, "-%c needs a value", optopt);
                // mingw-w64's getopt_long says a flag given "=value" this way.
                if (row >= 0 && !options[row].valueName)
                    return commandLineMistake(program, "%s takes no value", options[row].name);
                if (row >= 0)
                    return commandLineMistake(program, "%s needs a value (%s)", options[row].name,
                                              options[row].valueName);
            }
            if (optopt >= kRowBase) return commandLineMistake(program, "%s takes no value", options[row].name);
            if (optopt) return commandLineMistake(program, "unknown option '-%c'", optopt);
            std::string name = word;
            if (name.compare(0, 2, "--") == 0) {
                const std::string bare = name.substr(2, name.find('=') == std::string::npos ? std::string::npos
                                                                                           : name.find('=') - 2);
                int matches = 0;
                const std::string names = namesStartingWith(bare, longs, &matches);
                if (matches > 1 && !bare.empty())
                    return commandLineMistake(program, "option '--%s' is ambiguous: %s", bare.c_str(), names.c_str());
                name = "--" + bare;
            }
            return commandLineMistake(program, "unknown option '%s'", name.c_str());
        }
        if (got == kHelpValue) return showHelp(help, options, count);  // a prefix such as --he
        if (got == kVersionValue) return showVersion(program);
        int row = got >= kRowBase ? got - kRowBase : rowOfShort(got);
        if (row < 0 || row >= count) return commandLineMistake(program, "unknown option '%s'", word);
        const char* value = options[row].valueName ? optarg : nullptr;
        // A value of its own word that looks like an option: the value is missing.
        if (value && value == argv[optind - 1] && looksLikeOption(value))
            return commandLineMistake(program, "%s needs a value (%s)", options[row].name, options[row].valueName);
        found->push_back(FoundOption{row, value});
    }
    if (optind < argc) return commandLineMistake(program, "unexpected argument '%s'", argv[optind]);
    return kCommandLineGoesAhead;
}
