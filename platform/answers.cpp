// DEMO_AUTO_ANSWER and the stderr line of every box (see answers.h).

#include "platform/answers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

AutoAnswer autoAnswer() {
    const char* value = std::getenv("DEMO_AUTO_ANSWER");
    if (!value) return AutoAnswer::None;
    if (std::strcmp(value, "yes") == 0) return AutoAnswer::Yes;
    if (std::strcmp(value, "no") == 0) return AutoAnswer::No;
    return AutoAnswer::None;
}

void printBox(const char* text, const char* caption) {
    std::fprintf(stderr, "%s: ", caption);
    for (const char* c = text; *c; ++c) std::fputc(*c == '\n' ? ' ' : *c, stderr);
    std::fputc('\n', stderr);
}

}  // namespace platform
