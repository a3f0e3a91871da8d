// The sound module in a browser: Web Audio (see sound.h for the six calls).
//
// - The browser decodes the soundtrack itself (decodeAudioData on the file's bytes,
//   which stb_vorbis has read and checked first, so a bad file is refused with the
//   same reasons as natively). Decoding takes a moment and cannot be waited for, so
//   play starts on the audio clock at once and the decoded sound joins at the offset
//   reached: the position the show follows never waits and never jumps.
// - The play position is the audio context's clock since play started, at the
//   file's rate (play_clock.h keeps it from going back and stops it at the end).
// - Browsers start audio only after a user gesture: the page opens the context when
//   Run is pressed (openSoundOutput), and the soundtrack is decoded while the show
//   loads. Without one, or when it never runs, the show
//   plays in silence on the page's clock, as without an audio device.

#include "platform/sound.h"

#include "platform/platform.h"
#include "platform/play_clock.h"
#include "platform/program_name.h"
#include "platform/vorbis_sample.h"
#include "platform/web/page.h"

#include <emscripten.h>

#include <cstdio>
#include <new>
#include <string>

struct FSOUND_SAMPLE {
    platform::VorbisSample source;
    std::string fileName;
};

namespace {

bool initialised = false;
bool silent = false;
int mixRate = 44100;
FSOUND_SAMPLE* slot = nullptr;
FSOUND_SAMPLE* prepared = nullptr;  // read, and being decoded, since Run
FSOUND_SAMPLE* playing = nullptr;
const char* loadFailure = nullptr;
platform::PlayClock playClock;
double playStartedAt = 0.0;  // on the audio clock

// clang-format off
EM_JS(int, audioOpen, (), {
    try {
        if (!Module.audio) {
            var Context = window.AudioContext || window.webkitAudioContext;
            if (!Context) return 0;
            Module.audio = new Context();
        }
        if (Module.audio.state == "suspended") Module.audio.resume();
        return 1;
    } catch (e) {
        return 0;
    }
});
EM_JS(int, audioRunning, (), {
    return Module.audio && Module.audio.state == "running" ? 1 : 0;
});
EM_JS(double, audioClock, (), {
    return Module.audio ? Module.audio.currentTime : 0;
});
// The bytes are copied: the decoder takes its buffer over.
EM_JS(void, audioDecode, (const unsigned char* bytes, int length), {
    var copy = HEAPU8.slice(bytes, bytes + length).buffer;
    Module.audioBuffer = null;
    Module.audioDecoded = false;
    Module.audioDecoding = new Promise(function(resolve) {
        Module.audio.decodeAudioData(copy, function(buffer) {
            Module.audioBuffer = buffer;
            Module.audioDecoded = true;
            resolve(buffer);
        }, function() {
            console.warn("the browser cannot decode the soundtrack; the show plays in silence");
            Module.audioDecoded = true;
            resolve(null);
        });
    });
});
EM_JS(int, audioDecodePending, (), {
    return Module.audioDecoding && !Module.audioDecoded ? 1 : 0;
});
// Starts the decoded sound at the offset the clock has reached since `startedAt`.
EM_JS(void, audioPlay, (double startedAt), {
    var audio = Module.audio;
    var token = {};
    Module.audioPlaying = token;
    Module.audioDecoding.then(function(buffer) {
        if (!buffer || Module.audioPlaying !== token) return;
        var offset = Math.max(0, audio.currentTime - startedAt);
        if (offset >= buffer.duration) return;
        var source = audio.createBufferSource();
        source.buffer = buffer;
        source.connect(audio.destination);
        source.start(0, offset);
        Module.audioSource = source;
        if (window.showStats) showStats.soundJoinedAfter = offset;
    });
});
EM_JS(void, audioStop, (), {
    Module.audioPlaying = null;
    if (Module.audioSource) {
        try { Module.audioSource.stop(); } catch (e) {}
        Module.audioSource.disconnect();
        Module.audioSource = null;
    }
});
// clang-format on

// The clock the position follows: the audio context's, else the page's.
double soundClock() { return silent ? platform::readClock() : audioClock(); }

}  // namespace

namespace platform {

bool openSoundOutput(const char* soundtrack) {
    if (!audioOpen()) return false;
    if (!soundtrack || prepared) return true;
    prepared = new (std::nothrow) FSOUND_SAMPLE;
    if (!prepared) return true;
    prepared->fileName = soundtrack;
    // A file that cannot play is said when the show loads it, as natively.
    if (openVorbisSample(soundtrack, &prepared->source) != nullptr) {
        delete prepared;
        prepared = nullptr;
        return true;
    }
    audioDecode(prepared->source.bytes.data(), static_cast<int>(prepared->source.bytes.size()));
    return true;
}

bool soundtrackDecoding() { return audioDecodePending() != 0; }

bool soundIsSilent() { return silent; }
bool soundIsPlaying() { return playing != nullptr; }
const char* soundLoadFailure() { return loadFailure; }

void closeSound() {
    audioStop();
    playing = nullptr;
    delete slot;
    slot = nullptr;
    silent = false;
    initialised = false;
}

}  // namespace platform

bool FSOUND_Init(int rate, int, unsigned) {
    if (initialised) return true;
    if (rate <= 0) return false;
    mixRate = rate;
    silent = !audioOpen() || !audioRunning();
    if (silent)
        std::fprintf(stderr, "%s: no audio output in this page, the soundtrack plays silently\n", platform::programName());
    initialised = true;
    return true;
}

FSOUND_SAMPLE* FSOUND_Sample_Load(int, const char* fileName, unsigned, int) {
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
    slot = nullptr;
    if (prepared && prepared->fileName == fileName) {
        slot = prepared;
        prepared = nullptr;
        return slot;
    }
    slot = new (std::nothrow) FSOUND_SAMPLE;
    if (!slot) {
        loadFailure = "out of memory";
        return nullptr;
    }
    slot->fileName = fileName;
    loadFailure = platform::openVorbisSample(fileName, &slot->source);
    if (loadFailure) {
        delete slot;
        slot = nullptr;
        return nullptr;
    }
    if (!silent) audioDecode(slot->source.bytes.data(), static_cast<int>(slot->source.bytes.size()));
    return slot;
}

bool FSOUND_Sample_SetMode(FSOUND_SAMPLE* sample, unsigned) { return sample != nullptr; }

int FSOUND_PlaySound(int, FSOUND_SAMPLE* sample) {
    if (!initialised || !sample) return -1;
    audioStop();
    playing = sample;
    const double now = soundClock();
    playStartedAt = now;
    startPlayClock(&playClock, sample->source.rate, static_cast<double>(sample->source.frames), silent, now);
    if (!silent) audioPlay(now);
    return 0;
}

unsigned FSOUND_GetCurrentPosition(int channel) {
    if (channel != 0 || !playing) return 0;
    const double now = soundClock();
    const double played = (now - playStartedAt) * playClock.rate;  // not read while silent
    return static_cast<unsigned>(platform::playClockPosition(&playClock, played, now));
}

int FSOUND_GetFrequency(int channel) {
    if (channel == 0 && playing && playing->source.rate > 0) return playing->source.rate;
    return mixRate;
}
