// DEMO_AUTO_ANSWER: the usual spellings of yes and no in any case, blanks ignored;
// anything else, an empty value too, is not taken for either (a real box is shown,
// after a warning).

#include "platform/answers.h"

#include <gtest/gtest.h>

namespace {

using platform::AutoAnswer;

struct Spelling {
    const char* value;
    AutoAnswer answer;
    bool recognised;
};

TEST(AutoAnswer, UsualSpellingsOfYesAndNoCountAndNothingElse) {
    const Spelling cases[] = {
        {"yes", AutoAnswer::Yes, true},  {"YES", AutoAnswer::Yes, true},   {"Yes", AutoAnswer::Yes, true},
        {"yes ", AutoAnswer::Yes, true}, {" y\t", AutoAnswer::Yes, true},  {"1", AutoAnswer::Yes, true},
        {"true", AutoAnswer::Yes, true}, {"ON", AutoAnswer::Yes, true},    {"no", AutoAnswer::No, true},
        {"NO", AutoAnswer::No, true},    {"n", AutoAnswer::No, true},      {"0", AutoAnswer::No, true},
        {"False", AutoAnswer::No, true}, {"off\n", AutoAnswer::No, true},  {nullptr, AutoAnswer::None, true},
        {"", AutoAnswer::None, false},   {"  ", AutoAnswer::None, false},  {"maybe", AutoAnswer::None, false},
        {"yess", AutoAnswer::None, false}, {"ye", AutoAnswer::None, false}, {"y e s", AutoAnswer::None, false},
        {"2", AutoAnswer::None, false},
    };
    for (const Spelling& c : cases) {
        SCOPED_TRACE(c.value ? std::string("'") + c.value + "'" : std::string("unset"));
        bool recognised = !c.recognised;
        EXPECT_EQ(platform::parseAutoAnswer(c.value, &recognised), c.answer);
        EXPECT_EQ(recognised, c.recognised);
    }
}

}  // namespace
