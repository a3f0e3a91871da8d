// Starting and stopping the sound while the device callback runs, built with
// AddressSanitizer: the callback must never read a sample that is gone, neither
// when the shell closes the sound nor when the process ends with it still playing.
//
// Runs on SDL's disk driver with no pause between buffers, so the callback is
// running at almost any moment the test picks.

#include "ogg_writer.h"
#include "platform/platform.h"
#include "platform/sound.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace {

struct SoundFile {
    const char* name;
    int rate;
    int channels;  // 44.1 kHz stereo goes to the device as decoded; the other is converted
};

// Stands in for the teardown that follows the program's own at exit (the GL
// driver's libraries take milliseconds): built first, it is destroyed last, and
// gives a callback that is still running all that time to touch what the exit has
// already freed.
struct SlowTeardown {
    ~SlowTeardown() { SDL_Delay(100); }
} slowTeardown;

constexpr SoundFile kFiles[] = {{"cycle-44100-2.ogg", 44100, 2}, {"cycle-22050-1.ogg", 22050, 1}};

std::string writeFile(const SoundFile& file) {
    const std::string path = ::testing::TempDir() + file.name;
    if (!writeTestOgg(path, file.rate, file.channels, 2.0)) return "";
    return path;
}

// Opens the output, loads and plays `path`, and waits until the callback has
// really consumed some of it.
void startPlaying(const std::string& path) {
    ASSERT_TRUE(FSOUND_Init(44100, 32, FSOUND_INIT_GLOBALFOCUS));
    ASSERT_FALSE(platform::soundIsSilent()) << "the disk driver should have opened";
    FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), FSOUND_NORMAL, 0);
    ASSERT_NE(sample, nullptr) << platform::soundLoadFailure();
    ASSERT_EQ(FSOUND_PlaySound(FSOUND_FREE, sample), 0);
    for (int waited = 0; FSOUND_GetCurrentPosition(0) == 0; ++waited) {
        ASSERT_LT(waited, 2000) << "the device never consumed anything";
        SDL_Delay(1);
    }
}

TEST(SoundLifecycle, StopAndStartAgainWhileTheCallbackRuns) {
    for (const SoundFile& file : kFiles) {
        const std::string path = writeFile(file);
        ASSERT_FALSE(path.empty());
        for (int cycle = 0; cycle < 20; ++cycle) {
            SCOPED_TRACE(std::string(file.name) + " cycle " + std::to_string(cycle));
            startPlaying(path);
            SDL_Delay(static_cast<Uint32>(cycle % 4));
            platform::closeSound();
            EXPECT_FALSE(platform::soundIsPlaying());
            EXPECT_EQ(FSOUND_GetCurrentPosition(0), 0u);
            EXPECT_GT(FSOUND_GetFrequency(0), 0);
        }
    }
}

TEST(SoundLifecycle, ClosingTwiceOrBeforeOpeningIsHarmless) {
    platform::closeSound();
    platform::closeSound();
    const std::string path = writeFile(kFiles[0]);
    startPlaying(path);
    platform::closeSound();
    platform::closeSound();
    EXPECT_EQ(FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), FSOUND_NORMAL, 0), nullptr)
        << "nothing loads once the output is closed";
}

// The ways out that never return to the shell: exit from anywhere (a fatal error
// after the music started) with the callback still running. A report of
// AddressSanitizer's from the callback's thread may not change the status of a
// process that is already exiting, so the test reads the child's stderr too.
TEST(SoundLifecycleDeathTest, ExitWhilePlayingEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const SoundFile& file : kFiles) {
        const std::string path = writeFile(file);
        ASSERT_FALSE(path.empty());
        for (int run = 0; run < 5; ++run) {
            SCOPED_TRACE(std::string(file.name) + " run " + std::to_string(run));
            EXPECT_EXIT(
                {
                    startPlaying(path);
                    std::exit(::testing::Test::HasFailure() ? 3 : 0);
                },
                ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("AddressSanitizer")));
        }
    }
}

}  // namespace
