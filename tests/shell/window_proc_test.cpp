/*
 * Feeds messages straight to windowProc and checks the globals it changes: active, which tells
 * whether frames run, and keys, the state of each key. keysSeen plays the part of a frame that has
 * tested the keys, and releases are held back until then. Closing is checked through the
 * platform's message queue instead. These globals outlive a test, so each test sets or clears what
 * it depends on.
 */
#include "platform/platform.h"
#include "shell/window.h"

#include <gtest/gtest.h>

namespace {

using platform::Message;
using platform::MessageType;

TEST(WindowProc, MinimiseStopsFramesAndRestoreResumesThem) {
    active = true;
    // The high half of wParam carries the minimised flag, hence the shift by 16; the low half is 0
    // in each of these messages, so that flag alone decides.
    windowProc(Message{MessageType::Activate, std::uintptr_t{1} << 16, 0});  // minimised
    EXPECT_FALSE(active);
    windowProc(Message{MessageType::Activate, 0, 0});
    EXPECT_TRUE(active);
    windowProc(Message{MessageType::Activate, 0, 0});  // focus moves elsewhere, not minimised
    EXPECT_TRUE(active);
}

// Messages and frames in the order they reach the loop: D key down, U key up,
// F the loop tests the keys (keysSeen). A press stays visible until a frame has
// seen it, however soon its release follows.
TEST(WindowProc, KeysHoldATapUntilAFrameHasSeenIt) {
    // In "DUF" the release comes before any frame, so the key stays down until F and is then up;
    // in "DFU" the press was already seen, so U takes effect at once.
    const struct {
        const char* events;
        bool down;
    } cases[] = {
        {"D", true},     {"DU", true},    {"DUF", false}, {"DF", true},   {"DFU", false},
        {"DUD", true},   {"DUDUF", false}, {"DFUD", true}, {"DUFD", true}, {"DUFF", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.events);
        for (const char* e = c.events; *e; ++e) {
            if (*e == 'D') windowProc(Message{MessageType::KeyDown, kEscapeKey, 0});
            if (*e == 'U') windowProc(Message{MessageType::KeyUp, kEscapeKey, 0});
            if (*e == 'F') keysSeen();
        }
        EXPECT_EQ(keys[kEscapeKey], c.down);
        // Brings the key back up with nothing pending, whatever the case left behind, so that the
        // next one starts clean.
        windowProc(Message{MessageType::KeyUp, kEscapeKey, 0});
        keysSeen();
        ASSERT_FALSE(keys[kEscapeKey]);
    }
}

TEST(WindowProc, EachKeyKeepsItsOwnState) {
    windowProc(Message{MessageType::KeyDown, kEscapeKey, 0});
    windowProc(Message{MessageType::KeyDown, 'A', 0});
    keysSeen();
    windowProc(Message{MessageType::KeyUp, kEscapeKey, 0});
    EXPECT_FALSE(keys[kEscapeKey]);
    EXPECT_TRUE(keys['A']);
    windowProc(Message{MessageType::KeyDown, 'B', 0});
    windowProc(Message{MessageType::KeyUp, 'B', 0});
    windowProc(Message{MessageType::KeyUp, 'A', 0});
    EXPECT_FALSE(keys['A']) << "A's press was seen; its release applies at once";
    EXPECT_TRUE(keys['B']) << "B's tap waits for a frame";
    keysSeen();
    EXPECT_FALSE(keys['B']);
}

TEST(WindowProc, CloseBoxPostsQuitWithCodeZero) {
    // Empties the queue first, or an older message would be taken for the one that Close posts.
    Message drained;
    while (platform::peekMessage(&drained)) {
    }
    windowProc(Message{MessageType::Close, 0, 0});
    Message message;
    ASSERT_TRUE(platform::peekMessage(&message));
    EXPECT_EQ(message.type, MessageType::Quit);
    EXPECT_EQ(message.wParam, 0u);
    // Exactly one message may result from a single Close.
    EXPECT_FALSE(platform::peekMessage(&message));
}

}  // namespace
