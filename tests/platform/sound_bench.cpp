// The soundtrack's cost against a bare decode of the same file in the same run.
//
// - BareDecode: libvorbisfile alone, the whole file into a small scratch buffer:
//   the least any whole decode can cost.
// - StbDecode: the same with stb_vorbis, the decoder the show plays with on both
//   systems; it was chosen over libvorbisfile on this ratio (and on decoding the
//   soundtrack to within one step of 16 bits of libvorbisfile's output).
// - Load: what the show spends on the soundtrack before its first frame.
// - PlayThrough: load, play and wait until the position reaches the end, with SDL's
//   disk driver writing as fast as it can: every sample of the file passes through
//   the device callback, so this is the whole decode as playback does it.
//
// Prints both as ratios to BareDecode in processor time of the whole process: the
// callback runs on SDL's thread, and the driver's pauses between buffers cost nothing.
// Run with SDL_AUDIODRIVER=disk and SDL_DISKAUDIOFILE=/dev/null; the play-through
// lifts the driver's real-time pacing itself, and nothing else runs meanwhile.

#include "../support/ratio_reporter.h"
#include "platform/platform.h"
#include "platform/sound.h"

#include <benchmark/benchmark.h>
#include <stb/stb_vorbis.h>
#include <vorbis/vorbisfile.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const std::string kSoundtrack = std::string(DEMO_DATA_DIR) + "/meshes/Brennic-Tidewater.ogg";

void BM_BareDecode(benchmark::State& state) {
    static char scratch[16384];
    for (auto _ : state) {
        OggVorbis_File file;
        if (ov_fopen(kSoundtrack.c_str(), &file) != 0) {
            state.SkipWithError("cannot open the soundtrack");
            return;
        }
        int section = 0;
        long frames = 0;
        for (;;) {
            const long got = ov_read(&file, scratch, sizeof scratch, 0, 2, 1, &section);
            if (got == OV_HOLE) continue;
            if (got <= 0) break;
            frames += got;
        }
        benchmark::DoNotOptimize(frames);
        ov_clear(&file);
    }
}
BENCHMARK(BM_BareDecode)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->MinTime(3.0);

void BM_StbDecode(benchmark::State& state) {
    static short scratch[8192];
    for (auto _ : state) {
        int error = 0;
        stb_vorbis* file = stb_vorbis_open_filename(kSoundtrack.c_str(), &error, nullptr);
        if (!file) {
            state.SkipWithError("cannot open the soundtrack");
            return;
        }
        const int channels = stb_vorbis_get_info(file).channels < 2 ? 1 : 2;
        long frames = 0;
        for (;;) {
            const int got = stb_vorbis_get_samples_short_interleaved(file, channels, scratch, 8192);
            if (got <= 0) break;
            frames += got;
        }
        benchmark::DoNotOptimize(frames);
        stb_vorbis_close(file);
    }
}
BENCHMARK(BM_StbDecode)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->MinTime(3.0);

void BM_Load(benchmark::State& state) {
    FSOUND_Init(44100, 32, FSOUND_INIT_GLOBALFOCUS);
    for (auto _ : state) {
        FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, kSoundtrack.c_str(), FSOUND_NORMAL, 0);
        if (!sample) {
            state.SkipWithError("the soundtrack did not load");
            break;
        }
        benchmark::DoNotOptimize(sample);
    }
    platform::closeSound();
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->MinTime(3.0);

void BM_PlayThrough(benchmark::State& state) {
    OggVorbis_File file;
    if (ov_fopen(kSoundtrack.c_str(), &file) != 0) {
        state.SkipWithError("cannot open the soundtrack");
        return;
    }
    const auto length = static_cast<unsigned>(ov_pcm_total(&file, -1));
    ov_clear(&file);
    setenv("SDL_DISKAUDIODELAY", "0", 1);  // buffers back to back
    for (auto _ : state) {
        FSOUND_Init(44100, 32, FSOUND_INIT_GLOBALFOCUS);
        if (platform::soundIsSilent()) {
            state.SkipWithError("no device callback (set SDL_AUDIODRIVER=disk)");
            break;
        }
        FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, kSoundtrack.c_str(), FSOUND_NORMAL, 0);
        if (!sample || FSOUND_PlaySound(FSOUND_FREE, sample) != 0) {
            state.SkipWithError("the soundtrack did not play");
            break;
        }
        while (FSOUND_GetCurrentPosition(0) < length) SDL_Delay(2);
        platform::closeSound();
    }
    platform::closeSound();
    unsetenv("SDL_DISKAUDIODELAY");
}
BENCHMARK(BM_PlayThrough)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // Playing costs the decode plus the driver's and SDL's work per buffer: the load
    // should be a small fraction of a bare decode, playing through the same order as one.
    return runWithRatios(argc, argv, "the soundtrack, against a bare decode of the same file",
                         {{"stb_vorbis decode", "BM_StbDecode", "BM_BareDecode"},
                          {"load", "BM_Load", "BM_BareDecode"},
                          {"play through", "BM_PlayThrough", "BM_BareDecode"}});
}
