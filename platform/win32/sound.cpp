// The sound module on stb_vorbis (vorbis_sample.h) and winmm's waveOut.
//
// Sections:
//   state           the device and channel 0
//   device          the feeding thread and the silent fallback
//   the six calls, and closing
//
// - The device is opened in the file's own rate (channels mixed down to stereo by
//   the decoder), so nothing is resampled here; the system's mixer does that.
// - A thread keeps a few buffers queued, decoding each one as it comes back, so the
//   decode runs as the music plays and no decoded copy is kept.
// - The play position is what waveOut reports as played, in samples; it never goes
//   backwards and stops at the file's length. What cannot be decoded plays as
//   silence, so the position still runs to the end.
// - A feeder thread that cannot start, or a device that refuses a buffer or its
//   position mid-play, hands over to the silent clock at the position reached, with
//   one line saying so (play_clock.h): the show keeps its timing and its sync.
// - Depth: 4 buffers of 4096 frames, 0.37 s queued ahead. Measured under Wine with
//   its PulseAudio driver on a null sink and twice as many busy threads as cores,
//   the feeder never had fewer than 3 buffers queued, and 16 buffers left the same
//   gaps as 4: those come from Wine's own driver thread, which the load starves.

#include "platform/sound.h"

#include "platform/platform.h"
#include "platform/play_clock.h"
#include "platform/program_name.h"
#include "platform/vorbis_sample.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// The compressed file is held in memory (a few MB), so the feeder never waits on
// the disk.
struct FSOUND_SAMPLE {
    platform::VorbisSample source;
};

namespace {

// ---- state --------------------------------------------------------------------

constexpr int kBuffers = 4;
constexpr int kBufferFrames = 4096;  // a tenth of a second at 44100 Hz

bool initialised = false;
bool exitHookSet = false;
bool silent = false;
int mixRate = 44100;
HWAVEOUT device = nullptr;
int deviceRate = 0;
int deviceChannels = 0;
HANDLE bufferDone = nullptr;  // waveOut signals it whenever a buffer comes back
HANDLE feeder = nullptr;
volatile LONG stopFeeding = 0;
volatile LONG feedRefused = 0;  // the device's error code once it refused a buffer
WAVEHDR headers[kBuffers];
std::int16_t buffers[kBuffers][kBufferFrames * 2];
FSOUND_SAMPLE* slot = nullptr;  // one slot: the show loads one sound; freed by closeSound only
const char* loadFailure = nullptr;

FSOUND_SAMPLE* playing = nullptr;
std::uint64_t delivered = 0;  // frames handed to the device, touched by the feeder only
platform::PlayClock playClock;

// ---- device --------------------------------------------------------------------

bool openDevice(int rate, int channels) {
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(channels * 2);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    if (waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(bufferDone), 0, CALLBACK_EVENT) !=
        MMSYSERR_NOERROR) {
        device = nullptr;
        return false;
    }
    deviceRate = rate;
    deviceChannels = channels;
    return true;
}

void closeDevice() {
    if (!device) return;
    waveOutReset(device);
    for (WAVEHDR& header : headers) {
        if (header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(device, &header, sizeof header);
    }
    waveOutClose(device);
    device = nullptr;
}

// Fills one buffer with the next frames of the file; silence where the decoder has
// nothing more to give. Returns the frames it holds (0 once the file is all out).
DWORD fill(std::int16_t* into) {
    platform::VorbisSample& source = playing->source;
    std::uint64_t frames = source.frames - delivered;
    if (frames > kBufferFrames) frames = kBufferFrames;
    const std::uint64_t got = platform::decodeVorbis(&source, into, frames);
    const std::size_t frameBytes = static_cast<std::size_t>(source.channels) * sizeof(std::int16_t);
    std::memset(into + got * source.channels, 0, static_cast<std::size_t>(frames - got) * frameBytes);
    delivered += frames;
    return static_cast<DWORD>(frames);
}

// Queues a buffer; false once the file is all out or the device refused it (then
// feedRefused holds why, for the main thread to fall back on).
bool queue(int index) {
    WAVEHDR& header = headers[index];
    if (header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(device, &header, sizeof header);
    const DWORD frames = fill(buffers[index]);
    if (frames == 0) return false;
    header = WAVEHDR{};
    header.lpData = reinterpret_cast<LPSTR>(buffers[index]);
    header.dwBufferLength = frames * static_cast<DWORD>(playing->source.channels) * sizeof(std::int16_t);
    MMRESULT result = waveOutPrepareHeader(device, &header, sizeof header);
    if (result == MMSYSERR_NOERROR) result = waveOutWrite(device, &header, sizeof header);
    if (result == MMSYSERR_NOERROR) return true;
    InterlockedExchange(&feedRefused, static_cast<LONG>(result));
    return false;
}

DWORD WINAPI feed(void*) {
    for (int i = 0; i < kBuffers; ++i) {
        if (!queue(i)) return 0;
    }
    while (!InterlockedCompareExchange(&stopFeeding, 0, 0)) {
        WaitForSingleObject(bufferDone, INFINITE);
        for (int i = 0; i < kBuffers && !InterlockedCompareExchange(&stopFeeding, 0, 0); ++i) {
            if (!(headers[i].dwFlags & WHDR_DONE)) continue;
            if (!queue(i)) return 0;
        }
    }
    return 0;
}

void stopFeeder() {
    if (!feeder) return;
    InterlockedExchange(&stopFeeding, 1);
    SetEvent(bufferDone);
    WaitForSingleObject(feeder, INFINITE);
    CloseHandle(feeder);
    feeder = nullptr;
    InterlockedExchange(&stopFeeding, 0);
}

// What the device has played, in frames; false (and why) when it cannot tell.
bool devicePlayed(double* frames, MMRESULT* why) {
    MMTIME time = {};
    time.wType = TIME_SAMPLES;
    *why = waveOutGetPosition(device, &time, sizeof time);
    if (*why != MMSYSERR_NOERROR) return false;
    if (time.wType == TIME_BYTES) *frames = static_cast<double>(time.u.cb) / (deviceChannels * 2);
    else *frames = static_cast<double>(time.u.sample);
    return true;
}

// The device is given up mid-play: its sound stops, the clock goes on from where it
// had got to.
void goSilent(const char* what, MMRESULT why, double reached, double now) {
    char text[MAXERRORLENGTH] = "";
    if (waveOutGetErrorTextA(why, text, sizeof text) != MMSYSERR_NOERROR) std::snprintf(text, sizeof text, "%u", why);
    std::fprintf(stderr, "%s: the audio device %s (%s); the soundtrack goes on silently\n", platform::programName(),
                 what, text);
    stopFeeder();
    closeDevice();
    silent = true;
    platform::fallBackToSilence(&playClock, reached, now);
}

void closeAtExit() { platform::closeSound(); }

}  // namespace

namespace platform {

bool soundIsSilent() { return silent; }
bool soundIsPlaying() { return playing != nullptr; }
const char* soundLoadFailure() { return loadFailure; }

void closeSound() {
    // The feeder stops before the device goes, and both before the sample it reads.
    stopFeeder();
    closeDevice();
    if (bufferDone) CloseHandle(bufferDone);
    bufferDone = nullptr;
    playing = nullptr;
    delete slot;
    slot = nullptr;
    InterlockedExchange(&feedRefused, 0);
    silent = false;
    initialised = false;
}

}  // namespace platform

// ---- the six calls -------------------------------------------------------------

bool FSOUND_Init(int rate, int /*maxSoftwareChannels*/, unsigned /*flags*/) {
    // waveOut plays on whatever window has the focus, as the global-focus flag asks.
    if (initialised) return true;
    if (rate <= 0) return false;
    if (!exitHookSet) exitHookSet = std::atexit(closeAtExit) == 0;
    mixRate = rate;
    bufferDone = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!bufferDone) return false;
    silent = !openDevice(mixRate, 2);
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
    if (playing) {
        loadFailure = "a sound is playing";
        return nullptr;
    }
    delete slot;
    slot = new (std::nothrow) FSOUND_SAMPLE;
    if (!slot) {
        loadFailure = "out of memory";
        return nullptr;
    }
    loadFailure = platform::openVorbisSample(fileName, &slot->source);
    if (loadFailure) {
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
    stopFeeder();
    playing = sample;
    platform::rewindVorbis(&sample->source);
    delivered = 0;
    InterlockedExchange(&feedRefused, 0);
    const int rate = sample->source.rate;
    if (!silent && (deviceRate != rate || deviceChannels != sample->source.channels)) {
        closeDevice();
        if (!openDevice(rate, sample->source.channels)) {
            std::fprintf(stderr, "%s: the audio device does not take %d Hz, the soundtrack plays silently\n",
                         platform::programName(), rate);
            silent = true;
        }
    }
    if (!silent) {
        waveOutReset(device);  // the position counts from here
        feeder = CreateThread(nullptr, 0, feed, nullptr, 0, nullptr);
    }
    platform::startPlayClock(&playClock, rate, static_cast<double>(sample->source.frames), silent,
                             platform::readClock());
    if (!silent && !feeder) {
        char why[256] = "";
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0, why,
                       sizeof why, nullptr);
        why[std::strcspn(why, "\r\n")] = '\0';
        std::fprintf(stderr, "%s: the sound feeder cannot start (%s); the soundtrack plays silently\n",
                     platform::programName(), why);
        closeDevice();
        silent = true;
        platform::fallBackToSilence(&playClock, 0.0, platform::readClock());
    }
    return 0;
}

unsigned FSOUND_GetCurrentPosition(int channel) {
    if (channel != 0 || !playing) return 0;
    const double now = platform::readClock();
    double played = 0.0;
    if (!playClock.silent) {
        MMRESULT why = MMSYSERR_NOERROR;
        const bool told = devicePlayed(&played, &why);
        const auto refused = static_cast<MMRESULT>(InterlockedCompareExchange(&feedRefused, 0, 0));
        if (refused != MMSYSERR_NOERROR) goSilent("refused a buffer", refused, told ? played : 0.0, now);
        else if (!told) goSilent("cannot tell its position", why, 0.0, now);
    }
    return static_cast<unsigned>(platform::playClockPosition(&playClock, played, now));
}

int FSOUND_GetFrequency(int channel) {
    if (channel == 0 && playing && playing->source.rate > 0) return playing->source.rate;
    return mixRate;
}
