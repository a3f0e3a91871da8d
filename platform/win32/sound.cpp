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

#include "platform/sound.h"

#include "platform/platform.h"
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
WAVEHDR headers[kBuffers];
std::int16_t buffers[kBuffers][kBufferFrames * 2];
FSOUND_SAMPLE* slot = nullptr;  // one slot: the show loads one sound; freed by closeSound only
const char* loadFailure = nullptr;

FSOUND_SAMPLE* playing = nullptr;
std::uint64_t delivered = 0;  // frames handed to the device, touched by the feeder only
double silentStartClock = 0.0;
std::uint64_t lastReported = 0;  // never report less than this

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

// Queues a buffer; false once the file is all out.
bool queue(int index) {
    WAVEHDR& header = headers[index];
    if (header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(device, &header, sizeof header);
    const DWORD frames = fill(buffers[index]);
    if (frames == 0) return false;
    header = WAVEHDR{};
    header.lpData = reinterpret_cast<LPSTR>(buffers[index]);
    header.dwBufferLength = frames * static_cast<DWORD>(playing->source.channels) * sizeof(std::int16_t);
    return waveOutPrepareHeader(device, &header, sizeof header) == MMSYSERR_NOERROR &&
           waveOutWrite(device, &header, sizeof header) == MMSYSERR_NOERROR;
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

double playedFrames() {
    const double now = platform::readClock();
    if (silent || !device) return (now - silentStartClock) * (playing ? playing->source.rate : mixRate);
    MMTIME time = {};
    time.wType = TIME_SAMPLES;
    if (waveOutGetPosition(device, &time, sizeof time) != MMSYSERR_NOERROR) return 0.0;
    if (time.wType == TIME_BYTES) return static_cast<double>(time.u.cb) / (deviceChannels * 2);
    return static_cast<double>(time.u.sample);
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
    lastReported = 0;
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
    if (silent) std::fprintf(stderr, "demo: no audio device, the soundtrack plays silently\n");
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
    lastReported = 0;
    silentStartClock = platform::readClock();
    const int rate = sample->source.rate;
    if (!silent && (deviceRate != rate || deviceChannels != sample->source.channels)) {
        closeDevice();
        if (!openDevice(rate, sample->source.channels)) {
            std::fprintf(stderr, "demo: the audio device does not take %d Hz, the soundtrack plays silently\n", rate);
            silent = true;
        }
    }
    if (!silent) {
        waveOutReset(device);  // the position counts from here
        feeder = CreateThread(nullptr, 0, feed, nullptr, 0, nullptr);
        if (!feeder) return -1;
    }
    return 0;
}

unsigned FSOUND_GetCurrentPosition(int channel) {
    if (channel != 0 || !playing) return 0;
    double position = playedFrames();
    const double length = static_cast<double>(playing->source.frames);
    if (position > length) position = length;
    if (position < 0.0) position = 0.0;
    auto result = static_cast<std::uint64_t>(position);
    if (result < lastReported) result = lastReported;
    lastReported = result;
    return static_cast<unsigned>(result);
}

int FSOUND_GetFrequency(int channel) {
    if (channel == 0 && playing && playing->source.rate > 0) return playing->source.rate;
    return mixRate;
}
