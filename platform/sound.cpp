// The sound module on libvorbisfile and SDL audio.
//
// Sections:
//   state        the one channel and its sample
//   device       SDL's callback and the silent fallback
//   the six calls

#include "platform/sound.h"

#include "platform/platform.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

struct FSOUND_SAMPLE {
    int fileRate = 0;
    std::uint64_t fileFrames = 0;      // length at the file's rate
    std::vector<std::int16_t> output;  // stereo frames at the mixing rate
};

namespace {

// ---- state --------------------------------------------------------------------

bool initialised = false;
bool silent = false;
int mixRate = 44100;
SDL_AudioDeviceID device = 0;
FSOUND_SAMPLE sampleSlot;  // one slot: the show loads one sound

// Channel 0. The callback writes the consumed count and the counter reading of its
// last call; the main thread reads them under the device lock.
FSOUND_SAMPLE* playing = nullptr;
std::uint64_t consumedBefore = 0;  // output frames handed out before the last callback
std::uint64_t lastBuffer = 0;      // output frames handed out by the last callback
double lastCallbackClock = 0.0;
double silentStartClock = 0.0;
std::uint64_t lastReported = 0;  // never report less than this

// ---- device --------------------------------------------------------------------

void SDLCALL fillAudio(void*, Uint8* stream, int length) {
    const std::uint64_t frames = static_cast<std::uint64_t>(length) / (2 * sizeof(std::int16_t));
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    std::uint64_t written = 0;
    const std::uint64_t position = consumedBefore + lastBuffer;
    if (playing) {
        const std::uint64_t total = playing->output.size() / 2;
        const std::uint64_t left = position < total ? total - position : 0;
        written = frames < left ? frames : left;
        for (std::uint64_t i = 0; i < written * 2; ++i) out[i] = playing->output[position * 2 + i];
    }
    for (std::uint64_t i = written * 2; i < frames * 2; ++i) out[i] = 0;
    consumedBefore = position;
    lastBuffer = written;
    lastCallbackClock = platform::readClock();
}

// Audio back ends print pages of diagnostics while they look for a device that is
// not there; the show says it in one line instead.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(2);
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, 2);
            close(devNull);
        }
    }
    ~QuietStderr() {
        if (saved_ >= 0) {
            dup2(saved_, 2);
            close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};

bool openDevice() {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want = {};
    want.freq = mixRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = fillAudio;
    SDL_AudioSpec have = {};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
}

// Output frames the device has consumed, carried forward by the clock since the
// last callback but never past what that callback handed out.
double consumedOutputFrames() {
    const double now = platform::readClock();
    if (silent) {
        if (!playing) return 0.0;
        return (now - silentStartClock) * mixRate;
    }
    SDL_LockAudioDevice(device);
    const double before = static_cast<double>(consumedBefore);
    const double buffer = static_cast<double>(lastBuffer);
    const double since = now - lastCallbackClock;
    SDL_UnlockAudioDevice(device);
    double ahead = since * mixRate;
    if (ahead < 0.0) ahead = 0.0;
    if (ahead > buffer) ahead = buffer;
    return before + ahead;
}

bool decodeFile(const char* fileName, FSOUND_SAMPLE* sample) {
    OggVorbis_File file;
    if (ov_fopen(fileName, &file) != 0) return false;
    const vorbis_info* info = ov_info(&file, -1);
    if (!info || info->rate <= 0 || info->channels < 1) {
        ov_clear(&file);
        return false;
    }
    const int channels = info->channels;
    sample->fileRate = static_cast<int>(info->rate);

    std::vector<std::int16_t> pcm;
    char buffer[16384];
    int section = 0;
    for (;;) {
        const long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
        if (got == OV_HOLE) continue;  // a gap in the stream; keep what follows
        if (got <= 0) break;
        const auto* samples = reinterpret_cast<const std::int16_t*>(buffer);
        pcm.insert(pcm.end(), samples, samples + got / 2);
    }
    ov_clear(&file);
    sample->fileFrames = pcm.size() / channels;

    // Convert once to the device's layout: stereo at the mixing rate.
    sample->output.clear();
    SDL_AudioStream* stream =
        SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels), sample->fileRate, AUDIO_S16SYS, 2, mixRate);
    if (!stream) return false;
    if (!pcm.empty()) SDL_AudioStreamPut(stream, pcm.data(), static_cast<int>(pcm.size() * sizeof(std::int16_t)));
    SDL_AudioStreamFlush(stream);
    const int available = SDL_AudioStreamAvailable(stream);
    sample->output.resize(static_cast<std::size_t>(available) / sizeof(std::int16_t));
    if (available > 0) SDL_AudioStreamGet(stream, sample->output.data(), available);
    SDL_FreeAudioStream(stream);
    sample->output.resize(sample->output.size() / 2 * 2);
    return true;
}

}  // namespace

namespace platform {
bool soundIsSilent() { return silent; }
bool soundIsPlaying() { return playing != nullptr; }
}  // namespace platform

// ---- the six calls -------------------------------------------------------------

bool FSOUND_Init(int rate, int /*maxSoftwareChannels*/, unsigned /*flags*/) {
    // SDL keeps playing while the window is in the background, as the global-focus
    // flag asks; one channel is all the show uses.
    if (initialised) return true;
    if (rate <= 0) return false;
    mixRate = rate;
    silent = !openDevice();
    if (silent) std::fprintf(stderr, "demo: no audio device, the soundtrack plays silently\n");
    initialised = true;
    return true;
}

FSOUND_SAMPLE* FSOUND_Sample_Load(int /*index*/, const char* fileName, unsigned /*mode*/, int /*offset*/) {
    // The file keeps its own channel layout; the mode's mono bit changes nothing
    // the show can hear or measure.
    if (!initialised || !fileName) return nullptr;
    if (device) SDL_LockAudioDevice(device);
    const bool inUse = playing == &sampleSlot;
    if (device) SDL_UnlockAudioDevice(device);
    if (inUse) return nullptr;
    if (!decodeFile(fileName, &sampleSlot)) return nullptr;
    return &sampleSlot;
}

bool FSOUND_Sample_SetMode(FSOUND_SAMPLE* sample, unsigned /*mode*/) {
    // Every sample plays once; looping is never asked for.
    return sample != nullptr;
}

int FSOUND_PlaySound(int /*channel*/, FSOUND_SAMPLE* sample) {
    if (!initialised || !sample) return -1;
    if (device) SDL_LockAudioDevice(device);
    playing = sample;
    consumedBefore = 0;
    lastBuffer = 0;
    lastCallbackClock = platform::readClock();
    if (device) SDL_UnlockAudioDevice(device);
    silentStartClock = platform::readClock();
    lastReported = 0;
    return 0;
}

unsigned FSOUND_GetCurrentPosition(int channel) {
    if (channel != 0 || !playing) return 0;
    // Output frames back to file frames; the resampler's output need not be exactly
    // rate-proportional in length, so map whole onto whole and the end lands on the end.
    const double outputTotal = static_cast<double>(playing->output.size() / 2);
    const double length = static_cast<double>(playing->fileFrames);
    const double scale = outputTotal > 0.0 ? length / outputTotal : 0.0;
    double position = consumedOutputFrames() * scale;
    if (position > length) position = length;
    if (position < 0.0) position = 0.0;
    auto result = static_cast<std::uint64_t>(position);
    if (result < lastReported) result = lastReported;
    lastReported = result;
    return static_cast<unsigned>(result);
}

int FSOUND_GetFrequency(int channel) {
    if (channel == 0 && playing && playing->fileRate > 0) return playing->fileRate;
    return mixRate;
}
