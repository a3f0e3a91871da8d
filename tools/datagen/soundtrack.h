// The soundtrack, synthesised: stereo 44.1 kHz, a little longer than the show,
// encoded as Ogg Vorbis with libvorbisenc.
//
// Form follows the timeline: a quiet opening pad, sections that build with the
// scene windows, a gentle fade at the end. Every sync event's start time gets an
// accent (a kick, a noise hit and a chord change), so the show's sync pulses land
// on what one hears; the steady beat between them is kept soft and is left out
// near accents so that the accents stand clear.
//
// Determinism: fixed seeds, no clock, one thread; the Ogg stream has a fixed
// serial number, so the file is the same bytes on every run.
#pragma once

#include "shell/score.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace datagen {

constexpr int kSampleRate = 44100;
constexpr double kSoundtrackSeconds = 318.0;

// One accent on the start of each of the show's sync events, in the score's order
// (the order also seeds each accent's noise).
constexpr size_t kAccentCount = kEventCount;
double accentTime(size_t a);

// Interleaved stereo floats in -1..1.
std::vector<float> synthesiseSoundtrack();
std::vector<uint8_t> encodeVorbis(const std::vector<float>& interleavedStereo, float quality);

std::vector<uint8_t> buildSoundtrack();

}  // namespace datagen
