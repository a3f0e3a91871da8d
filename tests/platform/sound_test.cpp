#include "ogg_writer.h"
#include "platform/platform.h"
#include "platform/sound.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>

#include <cstdlib>

#include <fstream>
#include <string>
#include <vector>

namespace {

std::string tempPath(const char* name) {
    return ::testing::TempDir() + name;
}

// Plays `file` and samples the position until it stops moving at the end;
// checks it never goes backwards, never runs ahead of the wall clock, and stops
// at the file's length (played once).
void playsOnceAtItsRate(const std::string& file, int rate, double seconds) {
    FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, file.c_str(), FSOUND_NORMAL, 0);
    ASSERT_NE(sample, nullptr);
    ASSERT_TRUE(FSOUND_Sample_SetMode(sample, FSOUND_LOOP_OFF));
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, sample), 0);
    EXPECT_EQ(FSOUND_GetFrequency(0), rate);

    const double start = platform::readClock();
    const unsigned length = static_cast<unsigned>(seconds * rate);
    unsigned previous = 0;
    int distinct = 0;
    while (platform::readClock() - start < seconds + 5.0) {
        const unsigned position = FSOUND_GetCurrentPosition(0);
        const double elapsed = platform::readClock() - start;
        ASSERT_GE(position, previous);
        // A device buffer of slack, never more.
        ASSERT_LE(position, (elapsed + 0.1) * rate);
        if (position != previous) ++distinct;
        previous = position;
        if (position >= length) break;
        SDL_Delay(5);
    }
    EXPECT_EQ(previous, length);
    EXPECT_GT(distinct, 20) << "the position should move smoothly, not in a few jumps";
    SDL_Delay(100);
    EXPECT_EQ(FSOUND_GetCurrentPosition(0), length);  // stays at the end
}

TEST(SoundDevice, PlaysThroughTheDeviceAtTheFilesRate) {
    ASSERT_TRUE(FSOUND_Init(44100, 32, FSOUND_INIT_GLOBALFOCUS));
    ASSERT_FALSE(platform::soundIsSilent()) << "the disk driver should have opened";
    const std::string file = tempPath("device-22050.ogg");
    ASSERT_TRUE(writeTestOgg(file, 22050, 1, 0.6));
    playsOnceAtItsRate(file, 22050, 0.6);

    // The device really received the tone: the disk driver's output is not silent.
    const char* raw = std::getenv("SDL_DISKAUDIOFILE");
    ASSERT_NE(raw, nullptr);
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int loud = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const int v = static_cast<short>((bytes[i] & 0xFF) | (bytes[i + 1] << 8));
        if (v > 8000 || v < -8000) ++loud;
    }
    EXPECT_GT(loud, 1000);
}

TEST(SoundFallback, SilentOutputStillAdvancesInRealTime) {
    ASSERT_TRUE(FSOUND_Init(44100, 32, FSOUND_INIT_GLOBALFOCUS));
    EXPECT_TRUE(platform::soundIsSilent());
    const std::string file = tempPath("silent-44100.ogg");
    ASSERT_TRUE(writeTestOgg(file, 44100, 2, 0.5));
    playsOnceAtItsRate(file, 44100, 0.5);
}

// Each file the soundtrack's name can stand for and cannot be played: the load
// says why (the show prints it), returns at once (a FIFO must not block it), and
// leaves channel 0 with a positive rate.
TEST(SoundFallback, UnplayableFilesAreRefusedWithAReason) {
    platform::closeSound();  // nothing playing from an earlier test
    ASSERT_TRUE(FSOUND_Init(44100, 32, FSOUND_INIT_GLOBALFOCUS));
    const std::string folder = tempPath("unplayable");
    ASSERT_EQ(system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "/folder.ogg'").c_str()), 0);
    ASSERT_EQ(mkfifo((folder + "/fifo.ogg").c_str(), 0600), 0);
    std::ofstream(folder + "/empty.ogg");
    std::ofstream(folder + "/text.ogg") << "this is not an ogg stream";
    ASSERT_TRUE(writeTestOgg(folder + "/silence.ogg", 44100, 2, 0.0));

    const struct {
        const char* name;
        const char* failure;
    } cases[] = {
        {"missing.ogg", "cannot open"},
        {"folder.ogg", "not a regular file"},
        {"fifo.ogg", "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {"empty.ogg", "the file is empty"},
        {"text.ogg", "not an Ogg Vorbis file"},
        {"silence.ogg", "it holds no sound"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.name[0] == '/' ? c.name : folder + "/" + c.name;
        FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), FSOUND_NORMAL, 0);
        EXPECT_EQ(sample, nullptr);
        ASSERT_NE(platform::soundLoadFailure(), nullptr);
        EXPECT_STREQ(platform::soundLoadFailure(), c.failure);
        EXPECT_FALSE(FSOUND_Sample_SetMode(sample, FSOUND_LOOP_OFF));
        EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, sample), -1);
        EXPECT_EQ(FSOUND_GetCurrentPosition(0), 0u);
        EXPECT_GT(FSOUND_GetFrequency(0), 0);
    }
    const std::string good = folder + "/good.ogg";
    ASSERT_TRUE(writeTestOgg(good, 44100, 2, 0.1));
    EXPECT_NE(FSOUND_Sample_Load(FSOUND_FREE, good.c_str(), FSOUND_NORMAL, 0), nullptr);
    EXPECT_EQ(platform::soundLoadFailure(), nullptr) << "a load that works leaves no reason behind";
}

}  // namespace
