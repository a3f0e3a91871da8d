// The soundtrack: the score of composition.h played on the synthesiser of
// synth.h, mixed, mastered and encoded as Ogg Vorbis (stereo 44.1 kHz), a little
// longer than the show.
//
// The mix: each instrument has a patch and a place (level, pan, delay and reverb
// sends); bass, pads and chords dip under every kick (the pump of the groove).
// The whole mix follows the score's dynamic arc, and falls by 10.5 dB in the
// 100 ms before each accent, back at full level as the accent strikes, so every
// sync event is heard clear of what was sounding.
// The master: a bus compressor, a gain that brings the track to -14 LUFS
// integrated (measured, then set again after the limiter), a true-peak limiter
// with its ceiling under -1 dBTP with room for the encoder's error, and a fade
// after the last chord so that the track is silent well before the show ends.
//
// Determinism: one thread, fixed seeds, no clock; the Ogg stream has a fixed
// serial number, so the file is the same bytes on every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "synth.h"

namespace datagen {

constexpr int kSampleRate = synth::kSampleRate;
constexpr double kSoundtrackSeconds = 318.0;
constexpr double kLoudnessTarget = -14.0;  // LUFS, integrated
constexpr double kPeakCeilingDb = -3.0;    // dBTP before encoding
// About 160 kbit/s: the hats and cymbals keep their air, the encoder's error
// stays small beside the ceiling's room, and the file stays under 8 MB.
constexpr float kVorbisQuality = 0.5f;

// The fade after the last chord: it starts 3.5 s after the chord and takes 4 s.
double silentFrom();

// Interleaved stereo floats in -1..1.
std::vector<float> synthesiseSoundtrack();
std::vector<uint8_t> encodeVorbis(const std::vector<float>& interleavedStereo, float quality);

std::vector<uint8_t> buildSoundtrack();

}  // namespace datagen
