// The command line as getopt_long reads it against a table: the spellings users
// expect to work, and one line plus the Try line for each kind of mistake.

#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns a line of text into an argv, hands it to parseCommandLine with a small table, and compares
// the status, the options found and the captured output with literals. The found options are
// flattened into one string of row numbers, so the order of the table's rows is part of what the
// tests expect. Mistakes must end with status 2 and help or version with 0, while a good line
// gives kCommandLineGoesAhead. The later tests print through a temporary file and read it back to
// check line breaks and widths.
const CommandOption kTable[] = {
    {"--from", 0, "SECONDS", "first moment"},
    {"--fps", 0, "N", "frames per second"},
    {"--fragments", 0, nullptr, "count fragments"},
    {"--out", 0, "DIR", "where the frames go"},
    {"--quiet", 'q', nullptr, "say nothing"},
};
// The zero counts go with the null arrays: no examples and no exit statuses. The name "tool" is
// what messages must start with, whatever path argv[0] holds.
const ProgramHelp kHelp = {"tool", "[OPTION]...", "Does a thing.", nullptr, 0, nullptr, 0, nullptr};

// Everything one call left behind, held as owned strings so that it outlives the argv it came
// from.
struct Result {
    int status;
    std::string found;  // "row=value;" per option, "row;" for a flag
    std::string out, err;
};

Result parse(const std::vector<std::string>& words) {
    std::vector<std::string> storage = {"./path/to/tool"};
    storage.insert(storage.end(), words.begin(), words.end());
    std::vector<char*> argv;
    // Pointers are taken only once storage is complete, since a later insert could move the
    // strings and leave argv dangling. The characters are writable because argv is an array of
    // char*, not const char*.
    for (std::string& word : storage) argv.push_back(&word[0]);
    // The closing null is part of argv's form but not of the count, which is why argc comes from
    // storage.size().
    argv.push_back(nullptr);
    std::vector<FoundOption> found;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The 5 is the number of rows in kTable and has to change with it.
    const int status = parseCommandLine(kHelp, kTable, 5, static_cast<int>(storage.size()), argv.data(), &found);
    // Both captures end here, before any expectation can print, and gtest allows only one capture
    // per stream at a time, so the next parse needs them closed.
    Result result{status, "", testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
    for (const FoundOption& option : found) {
        result.found += std::to_string(option.row);
        // The value's text is copied while storage is still alive. A null value marks a flag, so
        // "--fps=30 --fragments" becomes "1=30;2;".
        if (option.value) result.found += std::string("=") + option.value;
        result.found += ";";
    }
    return result;
}

// Splits on whitespace, so a case can hold neither an empty argument nor a value with a space in
// it. An empty line gives no words at all, leaving just the program's name in argv.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

// Options are expected in the order they were typed, not in table order: "-q --out frames" gives
// row 4 before row 3.
TEST(CommandLine, SpellingsThatWork) {
    struct Case {
        const char* line;
        const char* found;
    } cases[] = {
        {"", ""},
        {"--from 12", "0=12;"},
        {"--from=12", "0=12;"},
        {"--fro=12", "0=12;"},                 // an unambiguous prefix
        {"--fps=30 --fragments", "1=30;2;"},
        {"--from -5", "0=-5;"},                // a negative number is a value (checked by the caller)
        {"--from .5", "0=.5;"},
        {"--out=-odd", "3=-odd;"},             // a value that looks like an option, with '='
        {"-q --out frames", "4;3=frames;"},
        {"--quiet --", "4;"},
    };
    for (const Case& c : cases) {
        const Result r = parse(words(c.line));
        EXPECT_EQ(r.status, kCommandLineGoesAhead) << c.line << ": " << r.err;
        EXPECT_EQ(r.found, c.found) << c.line;
        EXPECT_EQ(r.err, "") << c.line;
    }
}

// Three names share "--f" and two share "--fr", so the candidates listed shrink as the prefix
// grows, in table order. A word starting with a dash and a letter is not taken as a value when it
// stands apart, though "--out=-odd" is accepted above.
TEST(CommandLine, EachMistakeIsOneLineAndTheTryLine) {
    struct Case {
        const char* line;
        const char* says;
    } cases[] = {
        {"--bogus", "tool: unknown option '--bogus'"},
        {"--bogus=3", "tool: unknown option '--bogus'"},
        {"-x", "tool: unknown option '-x'"},
        {"--f 3", "tool: option '--f' is ambiguous: --from, --fps, --fragments"},
        {"--fr", "tool: option '--fr' is ambiguous: --from, --fragments"},
        {"--fragments=2", "tool: --fragments takes no value"},
        {"--out", "tool: --out needs a value (DIR)"},
        {"--out --quiet", "tool: --out needs a value (DIR)"},
        {"--out -q", "tool: --out needs a value (DIR)"},
        {"stray", "tool: unexpected argument 'stray'"},
        {"--quiet -- stray", "tool: unexpected argument 'stray'"},
    };
    for (const Case& c : cases) {
        const Result r = parse(words(c.line));
        EXPECT_EQ(r.status, 2) << c.line;
        // The whole of stderr is compared, so a second complaint about the same line would fail
        // the case.
        EXPECT_EQ(r.err, std::string(c.says) + "\nTry 'tool --help' for more information.\n") << c.line;
        EXPECT_EQ(r.out, "") << c.line;
    }
}

// Help beats version even when it comes second, and either beats a mistake made earlier on the
// line.
TEST(CommandLine, HelpAndVersionWinWhereverTheyStand) {
    struct Case {
        const char* line;
        const char* firstLine;
    } cases[] = {
        {"--help", "Usage: tool [OPTION]..."},
        {"-h", "Usage: tool [OPTION]..."},
        {"--he", "Usage: tool [OPTION]..."},
        {"--bogus --help", "Usage: tool [OPTION]..."},
        {"--out --help", "Usage: tool [OPTION]..."},  // where a value was due
        {"--version --help", "Usage: tool [OPTION]..."},
        {"--version", "tool (Tidewater) "},
        {"-V", "tool (Tidewater) "},
        {"--fps=x -V", "tool (Tidewater) "},
    };
    for (const Case& c : cases) {
        const Result r = parse(words(c.line));
        EXPECT_EQ(r.status, 0) << c.line;
        // Only the start is compared, which leaves the text after "tool (Tidewater) " free to
        // change. Output shorter than the prefix compares unequal instead of throwing.
        EXPECT_EQ(r.out.compare(0, std::strlen(c.firstLine), c.firstLine), 0) << c.line << ": " << r.out;
        EXPECT_EQ(r.err, "") << c.line;
    }
    // After "--" they are words like any other.
    EXPECT_EQ(parse(words("-- --help")).status, 2);
}

// The returned 2 is the same status that parse errors give, so a caller can pass it straight on.
TEST(CommandLine, CallersMistakesEndTheSameWay) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(commandLineMistake("tool", "bad value for %s: '%s'", "--fps", "0"), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tool: bad value for --fps: '0'\nTry 'tool --help' for more information.\n");
}

// Returns exactly what printWrapped wrote, newlines included.
std::string wrapped(const char* text, int firstIndent, int indent, int width, int used) {
    std::FILE* file = std::tmpfile();
    printWrapped(file, text, firstIndent, indent, width, used);
    // A stream opened for update needs a reposition between writing and reading; this also goes
    // back to the first byte.
    std::rewind(file);
    std::string out;
    for (int c; (c = std::fgetc(file)) != EOF;) out += static_cast<char>(c);
    std::fclose(file);
    return out;
}

// In the fourth case 3 used columns, an indent of 2 and "aaa" make exactly 8, so "bbb" moves to
// the next line behind its own indent of 4.
TEST(CommandLine, WrapsAtTheWidthAndKeepsLongWordsWhole) {
    struct Case {
        const char* text;
        int firstIndent, indent, width, used;
        const char* out;
    } cases[] = {
        {"one two three", 0, 0, 79, 0, "one two three\n"},
        {"aaa bbb ccc", 0, 2, 7, 0, "aaa bbb\n  ccc\n"},         // a line may be exactly the width
        {"aaa bbb ccc", 0, 2, 6, 0, "aaa\n  bbb\n  ccc\n"},
        {"aaa bbb", 2, 4, 8, 3, "  aaa\n    bbb\n"},              // 3 columns already used on the first
        {"abcdefghij xy", 0, 0, 5, 0, "abcdefghij\nxy\n"},       // too long for any line
        {"  spaced   out  ", 1, 1, 79, 0, " spaced out\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrapped(c.text, c.firstIndent, c.indent, c.width, c.used), c.out) << c.text << " / " << c.width;
}

// Each part of the help gets text too long for one line, so every kind of entry has to wrap.
TEST(CommandLine, HelpFitsInto79Columns) {
    const CommandOption table[] = {
        {"--a-rather-long-option-name", 0, "SOME-VALUE", "its text, long enough to need a second line when it "
                                                         "stands beside an option of this width"},
        {"--x", 'x', nullptr, "short"},
    };
    const HelpExample examples[] = {{"tool --a-rather-long-option-name=SOME-VALUE --x --and-more-words-here "
                                     "to-wrap",
                                     "what it does, said at some length so that it wraps onto a second line"}};
    const HelpStatus statuses[] = {{"130, 143", "stopped by a signal, after the current frame, with everything "
                                                "that was written finished"}};
    const ProgramHelp help = {"tool", "[OPTION]...\n--other", "A summary. " "Long enough to wrap at least once "
                              "when it is printed at seventy-nine columns.", examples, 1, statuses, 1, "Notes."};
    std::FILE* file = std::tmpfile();
    printHelp(help, table, 2, file);
    std::rewind(file);
    char line[512];
    int lines = 0;
    while (std::fgets(line, sizeof line, file)) {
        ++lines;
        // The 1 taken off is the newline that fgets keeps. A line too long for the buffer would
        // arrive in pieces, but the first piece alone would already exceed 79.
        EXPECT_LE(std::strlen(line) - 1, 79u) << line;
    }
    std::fclose(file);
    // Without a least number of lines, empty output would pass the width check.
    EXPECT_GT(lines, 15);
}

}  // namespace
