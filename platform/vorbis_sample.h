// An Ogg Vorbis file held in memory and decoded a buffer at a time (stb_vorbis),
// for both sound back ends.
//
// - Opening reads the file's bytes and headers and no more; a file that cannot be
//   played is refused with the reason the show prints ("not an Ogg Vorbis file").
// - Decoding gives 16-bit frames in the file's layout, mixed down to stereo when
//   the file has more channels. A stretch that cannot be decoded ends the stream;
//   the back ends play the rest of the file's length as silence.
#pragma once

#include <cstdint>
#include <vector>

struct stb_vorbis;

namespace platform {

struct VorbisSample {
    std::vector<unsigned char> bytes;
    stb_vorbis* decoder = nullptr;
    int rate = 0;
    int channels = 0;  // 1 or 2: what decodeVorbis writes per frame
    std::uint64_t frames = 0;
    bool ended = false;

    VorbisSample() = default;
    VorbisSample(const VorbisSample&) = delete;
    VorbisSample& operator=(const VorbisSample&) = delete;
    ~VorbisSample();
};

// Reads the file; null when it can play, else why not.
const char* openVorbisSample(const char* fileName, VorbisSample* sample);
// Up to `frames` interleaved frames; fewer only once the stream has ended.
std::uint64_t decodeVorbis(VorbisSample* sample, std::int16_t* into, std::uint64_t frames);
// Back to the first frame.
void rewindVorbis(VorbisSample* sample);

}  // namespace platform
