/*
 * Drives the shell's frame step with a scripted clock, music position, cursor and window title,
 * then checks the shared frame state and the scenes it calls. The fake globals feed the shell
 * through frameSources; a test sets them, runs a frame with frameAfter and reads the results. The
 * shell keeps its state in globals, so SetUp must restore them before each test. Fake scenes put
 * into the scene table log their calls in order.
 */
#include "fake_scene.h"
#include "shell/frame.h"
#include "shell/registry.h"
#include "shell/timeline.h"
#include "shell/window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The frame step's world, under the test's control.
double fakeClock = 0.0;
// Counted in samples: 44100 * 94 is 94 s at the default frequency.
unsigned fakePosition = 0;
int fakeFrequency = 44100;
int fakeCursorX = 400;
int fakeCursorY = 300;
std::string lastTitle;

class FrameStep : public ::testing::Test {
protected:
    void SetUp() override {
        frameSources = FrameSources{
            [] {}, [] { return fakeClock; }, [](int) { return fakePosition; }, [](int) { return fakeFrequency; },
            [](int* x, int* y) {
                *x = fakeCursorX;
                *y = fakeCursorY;
            },
            [](const char* title) { lastTitle = title; }};
        fakeClock = 100.0;
        fakePosition = 0;
        fakeFrequency = 44100;
        fakeCursorX = 400;
        fakeCursorY = 300;
        musicEnabled = false;
        sceneSelector = -1;
        for (Scene*& scene : scenes) scene = nullptr;
        sceneCalls().clear();
        frameInfo = FrameInfo{};
        syncEnvelope = Envelope{};
        fpsTime = 0.0;
        fpsFrames = 0;
        timeline.buildTimeline();
        // Makes the first frame's delta exactly what the test passes to frameAfter, rather than
        // the distance from an earlier test's clock.
        lastClock = fakeClock;
        demoTime = 0.0;
    }
    void TearDown() override {
        // The fakes are locals of a test body, so their pointers must not stay in the shared table
        // for the next test.
        for (Scene*& scene : scenes) scene = nullptr;
    }

    // Runs one frame `delta` seconds after the previous one.
    bool frameAfter(double delta) {
        // The clock moves before the frame runs, and a negative delta sets it back. The result is
        // frameStep's own: false once the show is over.
        fakeClock += delta;
        return frameStep();
    }
};

TEST_F(FrameStep, BackwardsClockGivesZeroDeltaAndStillRenders) {
    FakeScene scene0(0);
    scenes[0] = &scene0;
    frameAfter(0.5);
    EXPECT_DOUBLE_EQ(demoTime, 0.5);
    frameAfter(-0.2);
    EXPECT_EQ(frameDelta, 0.0);
    EXPECT_DOUBLE_EQ(demoTime, 0.5);
    ASSERT_EQ(sceneCalls().size(), 2u);
    EXPECT_EQ(sceneCalls()[1].step, 0.0);
    // The next frame measures from the backwards reading, not from the earlier one.
    frameAfter(0.1);
    // The readings are 100.5, 100.3 and 100.4. Measured from 100.5, this frame would have had a
    // negative delta and been held at 0.
    EXPECT_NEAR(frameDelta, 0.1, 1e-12);
}

TEST_F(FrameStep, RateWindowResetsAfterTwoSeconds) {
    for (int i = 0; i < 4; ++i) frameAfter(0.5);
    EXPECT_EQ(fpsFrames, 4);  // exactly 2.0 s is not past the window
    EXPECT_NE(lastTitle.find("Fps:2."), std::string::npos) << lastTitle;
    // The fifth frame brings the window to 2.5 s, past the limit, so time and count are cleared
    // before that same frame's title is written.
    frameAfter(0.5);
    EXPECT_EQ(fpsFrames, 0);
    EXPECT_EQ(fpsTime, 0.0);
    EXPECT_NE(lastTitle.find("Fps:0."), std::string::npos) << lastTitle;
}

TEST_F(FrameStep, MouseOffsetsAreCentredOnTheScreenPoint) {
    fakeCursorX = 500;
    fakeCursorY = 100;
    frameAfter(0.01);
    EXPECT_DOUBLE_EQ(frameInfo.mouseX, 0.75);
    EXPECT_DOUBLE_EQ(frameInfo.mouseY, -2.0);
    EXPECT_EQ(frameInfo.masterLevel, 1.0);
    EXPECT_EQ(lastTitle.substr(0, 8), "X: 0.75 ");
}

TEST_F(FrameStep, AuxChangesOnlyOnEvents9_11_20) {
    frameInfo.aux = 0.25;
    struct Step {
        double time;
        int event;
        bool auxChanges;
    };
    // The rows also jump back in time, from 42 to 18 and from 216 to 59.5, so the event has to
    // follow from the time alone.
    const Step steps[] = {
        {10.0, 0, false},   // gap
        {34.5, 6, false},   // event 6
        {42.0, 1, false},   // event 1
        {18.0, 11, true},   {94.0, 9, true}, {216.0, 20, true},
        {59.5, 8, false},   // event 8
    };
    for (const Step& step : steps) {
        const double before = frameInfo.aux;
        // Jump demo time to the moment (music off: events follow demo time).
        demoTime = step.time - 0.01;
        frameAfter(0.01);
        EXPECT_EQ(frameInfo.eventNumber, step.event) << step.time;
        if (step.auxChanges) {
            // The entry is new, so the envelope is anchored now: both decays give 1.
            EXPECT_DOUBLE_EQ(frameInfo.aux, 1.0) << step.time;
        } else {
            EXPECT_EQ(frameInfo.aux, before) << step.time;
        }
        // Puts back a value no new event gives, so the next row can tell an untouched aux from a
        // freshly computed 1.
        frameInfo.aux = 0.25;
    }
}

TEST_F(FrameStep, EnvelopeAnchorsAtDemoTimeOnceAnEventStarts) {
    musicEnabled = true;
    // Demo time and music are kept far apart on purpose, to show which of them the anchor takes.
    demoTime = 50.0;
    fakePosition = 44100 * 94;  // music at 94 s: event 9
    frameAfter(0.1);
    EXPECT_TRUE(syncEnvelope.triggered);
    EXPECT_DOUBLE_EQ(syncEnvelope.anchor, 50.1);  // demo time, not the music's 94 s
    fakePosition = 44100 * 95;
    frameAfter(0.1);
    EXPECT_DOUBLE_EQ(syncEnvelope.anchor, 50.1);
    // Demo time is now 50.2, 0.1 s past the anchor: 1 / 1.77, about 0.565.
    EXPECT_NEAR(frameInfo.aux, 1.0 / (1.0 + 7.7 * 0.1), 1e-9);
}

TEST_F(FrameStep, SyncTimeFollowsMusicWhenOnAndDemoTimeWhenOff) {
    fakePosition = 44100 * 20;
    fakeFrequency = 44100;
    musicEnabled = true;
    frameAfter(1.0);
    // 882000 samples / 44100 = 20 s. The position stays the same below, so halving the rate
    // doubles the time to 40 s.
    EXPECT_DOUBLE_EQ(syncTime, 20.0);
    EXPECT_EQ(frameInfo.eventNumber, 11);

    fakeFrequency = 22050;  // the file's own rate counts
    frameAfter(1.0);
    EXPECT_DOUBLE_EQ(syncTime, 40.0);

    fakeFrequency = 0;  // never a division by zero
    frameAfter(1.0);
    EXPECT_EQ(syncTime, 0.0);

    musicEnabled = false;
    fakeFrequency = 44100;
    frameAfter(1.0);
    EXPECT_DOUBLE_EQ(syncTime, demoTime);
    // Four frames of one second each: demo time kept running while sync time followed the music.
    EXPECT_DOUBLE_EQ(syncTime, 4.0);
}

TEST_F(FrameStep, FirstFrameAbove314EndsTheShow) {
    // 313, 313.5 and 314 are exact in binary, so the test lands on the limit itself without
    // rounding.
    demoTime = 313.0;
    EXPECT_TRUE(frameAfter(0.5));
    EXPECT_TRUE(frameAfter(0.5));  // exactly 314 still plays
    EXPECT_DOUBLE_EQ(demoTime, 314.0);
    EXPECT_FALSE(frameAfter(0.001));
}

TEST_F(FrameStep, DispatchesTheTimelinesScenesWithScaledSteps) {
    FakeScene scene2(2), scene3(3), scene4(4);
    scenes[2] = &scene2;
    scenes[3] = &scene3;
    scenes[4] = &scene4;
    demoTime = 119.9;
    frameAfter(0.1);
    ASSERT_EQ(sceneCalls().size(), 3u);
    // Calls come in the timeline's order, 2, 4, 3, not in order of scene index.
    EXPECT_EQ(sceneCalls()[0].scene, 2);
    EXPECT_EQ(sceneCalls()[1].scene, 4);
    EXPECT_EQ(sceneCalls()[2].scene, 3);
    // The factor is a float widened to double, which differs from the double 1.08 by more than
    // EXPECT_DOUBLE_EQ accepts. Each scene's step is scaled from frameDelta, not from the previous
    // scene's step.
    EXPECT_DOUBLE_EQ(sceneCalls()[0].step, frameDelta * static_cast<double>(1.08f));
    EXPECT_DOUBLE_EQ(sceneCalls()[1].step, frameDelta * 0.922);
    EXPECT_DOUBLE_EQ(sceneCalls()[2].step, frameDelta * static_cast<double>(0.896f));
}

TEST_F(FrameStep, TitleShowsTimeAndAux) {
    demoTime = 89.0;  // 90 s lies between events
    frameAfter(1.0);
    // The title's fields sit at fixed columns, Time at 40 and Aux at 80. 80 + 6 = 86 is the whole
    // length, so nothing follows the point after Aux.
    EXPECT_EQ(lastTitle.substr(40, 8), "Time:90.");
    EXPECT_EQ(lastTitle.substr(80, 6), "Aux:0.");
    EXPECT_EQ(lastTitle.size(), 86u);  // blanks up to the zero tail
}

}  // namespace
