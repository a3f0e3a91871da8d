// DEMO_AUTO_ANSWER and the stderr line of every box (see answers.h).

#include "platform/answers.h"
#include "platform/program_name.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Turns an environment variable into a yes, a no or no answer, and prints boxes as single stderr
// lines. autoAnswer reads the variable on its first call, has parseAutoAnswer trim it and look it
// up in the table below, and keeps the result for later calls. printBox shares no state with them.
struct Spelling {
    const char* word;
    AutoAnswer answer;
};

constexpr Spelling kSpellings[] = {
    {"yes", AutoAnswer::Yes}, {"y", AutoAnswer::Yes},  {"true", AutoAnswer::Yes},  {"on", AutoAnswer::Yes},
    {"1", AutoAnswer::Yes},   {"no", AutoAnswer::No},  {"n", AutoAnswer::No},      {"false", AutoAnswer::No},
    {"off", AutoAnswer::No},  {"0", AutoAnswer::No},
};

// The length is passed because `value` may have trailing blanks after it. Only `value` is lowered,
// so table words must be lower case.
bool sameWordIgnoringCase(const char* value, std::size_t length, const char* word) {
    if (std::strlen(word) != length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        // tolower is undefined for negative values, which a plain char may hold.
        if (std::tolower(static_cast<unsigned char>(value[i])) != word[i]) return false;
    }
    return true;
}

}  // namespace

AutoAnswer parseAutoAnswer(const char* value, bool* recognised) {
    *recognised = true;
    if (!value) return AutoAnswer::None;
    while (std::isspace(static_cast<unsigned char>(*value))) ++value;
    std::size_t length = std::strlen(value);
    while (length > 0 && std::isspace(static_cast<unsigned char>(value[length - 1]))) --length;
    // An empty or blank value leaves `recognised` true, so autoAnswer prints nothing for it.
    if (length == 0) return AutoAnswer::None;
    for (const Spelling& spelling : kSpellings) {
        if (sameWordIgnoringCase(value, length, spelling.word)) return spelling.answer;
    }
    *recognised = false;
    return AutoAnswer::None;
}

AutoAnswer autoAnswer() {
    static bool read = false;
    static AutoAnswer answer = AutoAnswer::None;
    if (read) return answer;
    // Set before parsing, so later calls return the kept answer and don't repeat the message.
    read = true;
    const char* value = std::getenv("DEMO_AUTO_ANSWER");
    bool recognised = true;
    answer = parseAutoAnswer(value, &recognised);
    if (!recognised) {
        // `value` can't be null here, since parseAutoAnswer counts null as recognised.
        std::fprintf(stderr, "%s: DEMO_AUTO_ANSWER='%s' is neither yes nor no; questions are asked as usual\n", platform::programName(),
                     value);
    }
    return answer;
}

void printBox(const char* text, const char* caption, const char* cause) {
    std::fprintf(stderr, "%s: ", caption);
    // `text` must not be null, while `cause` may be null or empty.
    for (const char* c = text; *c; ++c) std::fputc(*c == '\n' ? ' ' : *c, stderr);
    if (cause && *cause) std::fprintf(stderr, " (%s)", cause);
    std::fputc('\n', stderr);
}

}  // namespace platform
