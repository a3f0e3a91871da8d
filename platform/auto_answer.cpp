// DEMO_AUTO_ANSWER (see auto_answer.h).

#include "platform/auto_answer.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Maps an environment variable to a yes, a no or no answer. autoAnswer fetches it on the first
// call, parseAutoAnswer trims it and searches the table, and later calls return the stored result.
struct Spelling {
    const char* word;
    AutoAnswer answer;
};

constexpr Spelling kSpellings[] = {
    {"yes", AutoAnswer::Yes}, {"y", AutoAnswer::Yes},  {"true", AutoAnswer::Yes},  {"on", AutoAnswer::Yes},
    {"1", AutoAnswer::Yes},   {"no", AutoAnswer::No},  {"n", AutoAnswer::No},      {"false", AutoAnswer::No},
    {"off", AutoAnswer::No},  {"0", AutoAnswer::No},
};

}  // namespace

AutoAnswer parseAutoAnswer(const char* value, bool* recognised) {
    *recognised = true;
    // Null and blank values leave recognised true, so only a real misspelling is reported.
    if (!value) return AutoAnswer::None;
    while (std::isspace(static_cast<unsigned char>(*value))) ++value;
    std::size_t length = std::strlen(value);
    while (length > 0 && std::isspace(static_cast<unsigned char>(value[length - 1]))) --length;
    if (length == 0) return AutoAnswer::None;
    for (const Spelling& spelling : kSpellings) {
        // The length test must accompany strncasecmp, which looks at the first length characters
        // only: otherwise "o" would match "on" and mean yes.
        if (std::strlen(spelling.word) == length && strncasecmp(value, spelling.word, length) == 0)
            return spelling.answer;
    }
    *recognised = false;
    return AutoAnswer::None;
}

AutoAnswer autoAnswer() {
    static bool read = false;
    static AutoAnswer answer = AutoAnswer::None;
    if (read) return answer;
    read = true;
    const char* value = std::getenv("DEMO_AUTO_ANSWER");
    bool recognised = true;
    answer = parseAutoAnswer(value, &recognised);
    // Null never gets here, as it counts as recognised, so value can be printed.
    if (!recognised) {
        std::fprintf(stderr, "demo: DEMO_AUTO_ANSWER='%s' is neither yes nor no; questions are asked as usual\n",
                     value);
    }
    return answer;
}

}  // namespace platform
