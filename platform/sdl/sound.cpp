// The sound module on stb_vorbis (vorbis_sample.h) and SDL audio.
//
// Sections:
//   the sample      the file's bytes, its decoder and the conversion for the device
//   state           the device and channel 0
//   decoding        what the device callback pulls, a buffer at a time
//   device          SDL's callback and the silent fallback
//   the six calls, and closing

#include "platform/sound.h"
#include "platform/program_name.h"

#include "platform/platform.h"
#include "platform/vorbis_sample.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// ---- the sample ------------------------------------------------------------------

// The compressed file is held in memory (a few MB), so the callback never waits
// on the disk; what it decodes goes straight to the device.
struct FSOUND_SAMPLE {
    platform::VorbisSample source;
    int fileRate = 0;
    int channels = 0;
    std::uint64_t fileFrames = 0;    // length at the file's rate
    std::uint64_t outputFrames = 0;  // what the device plays: stereo at the mixing rate
    SDL_AudioStream* convert = nullptr;  // null when the decoder's output suits the device

    // Playback, touched only by the callback (or under the device lock).
    std::uint64_t delivered = 0;  // output frames handed to the device
    bool flushed = false;
    std::int16_t staging[4096];

    FSOUND_SAMPLE() = default;
    FSOUND_SAMPLE(const FSOUND_SAMPLE&) = delete;
    FSOUND_SAMPLE& operator=(const FSOUND_SAMPLE&) = delete;
    ~FSOUND_SAMPLE() {
        if (convert) SDL_FreeAudioStream(convert);
    }
};

namespace {

// ---- state --------------------------------------------------------------------

bool initialised = false;
bool exitHookSet = false;
bool silent = false;
int mixRate = 44100;
bool audioStarted = false;  // SDL's audio subsystem, up from FSOUND_Init to closeSound
SDL_AudioDeviceID device = 0;
FSOUND_SAMPLE* slot = nullptr;  // one slot: the show loads one sound; freed by closeSound only
const char* loadFailure = nullptr;

// Channel 0. The callback writes the consumed count and the counter reading of its
// last call; the main thread reads them under the device lock.
FSOUND_SAMPLE* playing = nullptr;
std::uint64_t consumedBefore = 0;  // output frames handed out before the last callback
std::uint64_t lastBuffer = 0;      // output frames handed out by the last callback
double lastCallbackClock = 0.0;
double silentStartClock = 0.0;
std::uint64_t lastReported = 0;  // never report less than this

// ---- decoding ------------------------------------------------------------------

// Up to `frames` stereo frames at the mixing rate; returns how many the file gave.
std::uint64_t pull(FSOUND_SAMPLE* sample, std::int16_t* out, std::uint64_t frames) {
    const std::size_t bytes = static_cast<std::size_t>(frames) * 2 * sizeof(std::int16_t);
    if (!sample->convert) return platform::decodeVorbis(&sample->source, out, frames);
    const std::uint64_t stagingFrames = sizeof sample->staging / sizeof sample->staging[0] / 2;
    while (SDL_AudioStreamAvailable(sample->convert) < static_cast<int>(bytes) && !sample->flushed) {
        const std::uint64_t got = platform::decodeVorbis(&sample->source, sample->staging, stagingFrames);
        const int gotBytes = static_cast<int>(got) * sample->channels * static_cast<int>(sizeof(std::int16_t));
        if (got > 0) SDL_AudioStreamPut(sample->convert, sample->staging, gotBytes);
        if (sample->source.ended) {
            SDL_AudioStreamFlush(sample->convert);
            sample->flushed = true;
        }
    }
    const int got = SDL_AudioStreamGet(sample->convert, out, static_cast<int>(bytes));
    return got > 0 ? static_cast<std::uint64_t>(got) / (2 * sizeof(std::int16_t)) : 0;
}

void rewindSample(FSOUND_SAMPLE* sample) {
    if (sample->delivered > 0) platform::rewindVorbis(&sample->source);
    if (sample->convert) SDL_AudioStreamClear(sample->convert);
    sample->delivered = 0;
    sample->flushed = false;
}

// Reads the file and its headers; false with loadFailure set when it cannot play.
bool openSample(const char* fileName, FSOUND_SAMPLE* sample) {
    loadFailure = platform::openVorbisSample(fileName, &sample->source);
    if (loadFailure) return false;
    sample->fileRate = sample->source.rate;
    sample->channels = sample->source.channels;
    sample->fileFrames = sample->source.frames;
    const bool suitsDevice = sample->fileRate == mixRate && sample->channels == 2;
    sample->outputFrames = suitsDevice ? sample->fileFrames
                                       : (sample->fileFrames * static_cast<std::uint64_t>(mixRate) +
                                          static_cast<std::uint64_t>(sample->fileRate) / 2) /
                                             static_cast<std::uint64_t>(sample->fileRate);
    // The silent output never decodes: the file's length is all it needs.
    if (!suitsDevice && device) {
        sample->convert = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(sample->channels), sample->fileRate,
                                             AUDIO_S16SYS, 2, mixRate);
        if (!sample->convert) {
            loadFailure = "its format cannot be converted for the device";
            return false;
        }
    }
    return true;
}

// ---- device --------------------------------------------------------------------

void SDLCALL fillAudio(void*, Uint8* stream, int length) {
    const std::uint64_t frames = static_cast<std::uint64_t>(length) / (2 * sizeof(std::int16_t));
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    std::uint64_t written = 0;
    const std::uint64_t position = consumedBefore + lastBuffer;
    if (playing) {
        const std::uint64_t left = playing->outputFrames - playing->delivered;
        written = frames < left ? frames : left;
        // What the decoder cannot give (a damaged stretch, a resampler a few frames
        // short) plays as silence, so the position still runs to the file's end.
        const std::uint64_t got = pull(playing, out, written);
        std::memset(out + got * 2, 0, static_cast<std::size_t>(written - got) * 2 * sizeof(std::int16_t));
        playing->delivered += written;
    }
    std::memset(out + written * 2, 0, static_cast<std::size_t>(frames - written) * 2 * sizeof(std::int16_t));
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
    audioStarted = true;
    SDL_AudioSpec want = {};
    want.freq = mixRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = fillAudio;
    SDL_AudioSpec have = {};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    // Without a device the subsystem stays up until closeSound all the same: taking
    // it down waits for the back end's device-watching thread to wake (a tenth of a
    // second), time the show would otherwise lose before its first frame.
    if (device == 0) return false;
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

void closeAtExit() { platform::closeSound(); }

}  // namespace

namespace platform {

bool soundIsSilent() { return silent; }
bool soundIsPlaying() { return playing != nullptr; }
const char* soundLoadFailure() { return loadFailure; }

void closeSound() {
    // Closing the device waits for a running callback to return and stops it for
    // good; only then may the sample it reads go.
    if (device) SDL_CloseAudioDevice(device);
    device = 0;
    if (audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted = false;
    playing = nullptr;
    delete slot;
    slot = nullptr;
    consumedBefore = 0;
    lastBuffer = 0;
    lastReported = 0;
    silent = false;
    initialised = false;
}

}  // namespace platform

// ---- the six calls -------------------------------------------------------------

bool FSOUND_Init(int rate, int /*maxSoftwareChannels*/, unsigned /*flags*/) {
    // SDL keeps playing while the window is in the background, as the global-focus
    // flag asks; one channel is all the show uses.
    if (initialised) return true;
    if (rate <= 0) return false;
    // Whatever ends the process from here on (a fatal error anywhere, a return from
    // main) closes the device before the exit tears down what the callback reads.
    if (!exitHookSet) exitHookSet = std::atexit(closeAtExit) == 0;
    mixRate = rate;
    silent = !openDevice();
    if (silent) std::fprintf(stderr, "%s: no audio device, the soundtrack plays silently\n", platform::programName());
    initialised = true;
    return true;
}

FSOUND_SAMPLE* FSOUND_Sample_Load(int /*index*/, const char* fileName, unsigned /*mode*/, int /*offset*/) {
    // The file keeps its own channel layout; the mode's mono bit changes nothing
    // the show can hear or measure.
    loadFailure = nullptr;
    if (!initialised || !fileName) {
        loadFailure = "the sound output is not open";
        return nullptr;
    }
    if (device) SDL_LockAudioDevice(device);
    const bool inUse = playing != nullptr;
    if (device) SDL_UnlockAudioDevice(device);
    if (inUse) {
        loadFailure = "a sound is playing";
        return nullptr;
    }
    delete slot;
    slot = new (std::nothrow) FSOUND_SAMPLE;
    if (!slot) {
        loadFailure = "out of memory";
        return nullptr;
    }
    if (!openSample(fileName, slot)) {
        delete slot;
        slot = nullptr;
        return nullptr;
    }
    return slot;
}

bool FSOUND_Sample_SetMode(FSOUND_SAMPLE* sample, unsigned /*mode*/) {
    // Every sample plays once; looping is never asked for.
    return sample != nullptr;
}

int FSOUND_PlaySound(int /*channel*/, FSOUND_SAMPLE* sample) {
    if (!initialised || !sample) return -1;
    if (device) SDL_LockAudioDevice(device);
    rewindSample(sample);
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
    const double consumed = consumedOutputFrames();
    // Output frames back to file frames; map whole onto whole, so the end lands on the end.
    const double outputTotal = static_cast<double>(playing->outputFrames);
    const double length = static_cast<double>(playing->fileFrames);
    const double scale = outputTotal > 0.0 ? length / outputTotal : 0.0;
    double position = consumed * scale;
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
