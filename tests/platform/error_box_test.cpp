// The text of the box that shows a windowed program's failure: only for a failure
// status and a person watching, the lines as said (Windows line ends made plain), and
// a long text cut to its last lines, which hold the failure.

#include "platform/error_box.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct Case {
    const char* label;
    std::string said;
    int status;
    bool answeredAutomatically;
    std::size_t capacity;
    const char* box;  // null: no box
};

TEST(ErrorBox, ShowsWhatWasSaidWhenTheProgramFailsAndSomebodyWatches) {
    const std::string failure = "demo: texture textures/loading.jpg: cannot open\r\n";
    const Case cases[] = {
        {"a failure", failure, 1, false, 256, "demo: texture textures/loading.jpg: cannot open"},
        {"another failure status", failure, 3, false, 256, "demo: texture textures/loading.jpg: cannot open"},
        {"a normal end", failure, 0, false, 256, nullptr},
        {"boxes answered automatically", failure, 1, true, 256, nullptr},
        {"nothing said", "", 1, false, 256, nullptr},
        {"only line ends said", "\r\n\r\n \n", 1, false, 256, nullptr},
        {"several lines, Windows line ends",
         "demo: no audio device, the soundtrack plays silently\r\ndemo: mesh meshes/x.3dc: truncated\r\n", 1, false,
         256, "demo: no audio device, the soundtrack plays silently\ndemo: mesh meshes/x.3dc: truncated"},
        {"plain line ends, blank line kept, leading breaks dropped", "\n\nfirst\n\nsecond\n", 1, false, 256,
         "first\n\nsecond"},
        {"no line end at all", "demo: the GL driver has no glBlitFramebuffer", 1, false, 256,
         "demo: the GL driver has no glBlitFramebuffer"},
        {"exactly the room", "abcdefg\r\n", 1, false, 8, "abcdefg"},
        {"too long: the last lines that fit after the cut mark", "one\r\ntwo\r\nthree\r\nfour\r\n", 1, false, 16,
         "...\nthree\nfour"},
        {"too long: only the last line fits", "a long first line\nlast\n", 1, false, 12, "...\nlast"},
        {"too long: the last line alone is cut short", "start\nabcdefghijklmnopqrstuvwxyz\n", 1, false, 12,
         "abcdefgh..."},
        {"one long line", "abcdefghijklmnopqrstuvwxyz", 1, false, 10, "abcdef..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        char out[256];
        std::memset(out, 'x', sizeof out);
        const char* box =
            platform::errorBoxText(c.said.data(), c.said.size(), c.status, c.answeredAutomatically, out, c.capacity);
        if (!c.box) {
            EXPECT_EQ(box, nullptr);
            continue;
        }
        ASSERT_NE(box, nullptr);
        EXPECT_STREQ(box, c.box);
        EXPECT_LT(std::strlen(box), c.capacity);
    }
}

// What was held may be far longer than the box: the end survives whole.
TEST(ErrorBox, AFloodOfLinesKeepsTheFailureAtItsEnd) {
    std::string said;
    for (int i = 0; i < 2000; ++i) said += "demo: a note that repeats\r\n";
    said += "demo: no sound output could be opened\r\n";
    char out[512];
    const char* box = platform::errorBoxText(said.data(), said.size(), 1, false, out, sizeof out);
    ASSERT_NE(box, nullptr);
    const std::string text = box;
    EXPECT_EQ(text.rfind("...\n", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 37), "demo: no sound output could be opened");
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_LT(text.size(), sizeof out);
    EXPECT_GT(text.size(), sizeof out - 40);  // whole lines, as many as fit
}

}  // namespace
