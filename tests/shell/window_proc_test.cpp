#include "platform/platform.h"
#include "shell/window.h"

#include <gtest/gtest.h>

namespace {

using platform::Message;
using platform::MessageType;

TEST(WindowProc, MinimiseStopsFramesAndRestoreResumesThem) {
    active = true;
    windowProc(Message{MessageType::Activate, std::uintptr_t{1} << 16, 0});  // minimised
    EXPECT_FALSE(active);
    windowProc(Message{MessageType::Activate, 0, 0});
    EXPECT_TRUE(active);
    windowProc(Message{MessageType::Activate, 0, 0});  // focus moves elsewhere, not minimised
    EXPECT_TRUE(active);
}

TEST(WindowProc, KeysFollowDownAndUp) {
    windowProc(Message{MessageType::KeyDown, kEscapeKey, 0});
    EXPECT_TRUE(keys[kEscapeKey]);
    windowProc(Message{MessageType::KeyDown, 'A', 0});
    windowProc(Message{MessageType::KeyUp, kEscapeKey, 0});
    EXPECT_FALSE(keys[kEscapeKey]);
    EXPECT_TRUE(keys['A']);
    windowProc(Message{MessageType::KeyUp, 'A', 0});
}

TEST(WindowProc, CloseBoxPostsQuitWithCodeZero) {
    Message drained;
    while (platform::peekMessage(&drained)) {
    }
    windowProc(Message{MessageType::Close, 0, 0});
    Message message;
    ASSERT_TRUE(platform::peekMessage(&message));
    EXPECT_EQ(message.type, MessageType::Quit);
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_FALSE(platform::peekMessage(&message));
}

}  // namespace
