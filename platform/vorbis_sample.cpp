// An Ogg Vorbis file decoded a buffer at a time (see vorbis_sample.h).

#include "platform/vorbis_sample.h"

#include "platform/data_file.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include <cstdio>

namespace platform {

// Loads a whole file into bytes and lets stb_vorbis decode it on demand: openVorbisSample comes
// first, then decodeVorbis as often as wanted, with rewindVorbis to start over. The decoder reads
// straight from bytes without copying them, so that vector must stay unchanged while the decoder
// lives; the destructor closes the decoder before bytes is freed.
VorbisSample::~VorbisSample() {
    if (decoder) stb_vorbis_close(decoder);
}

const char* openVorbisSample(const char* fileName, VorbisSample* sample) {
    const char* why = nullptr;
    std::FILE* file = openDataFile(fileName, &why);
    if (!file) return why;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    std::rewind(file);
    bool read = size >= 0;
    if (read) {
        sample->bytes.resize(static_cast<std::size_t>(size));
        read = std::fread(sample->bytes.data(), 1, sample->bytes.size(), file) == sample->bytes.size();
    }
    std::fclose(file);
    if (!read) return "cannot read it";
    if (sample->bytes.empty()) return "the file is empty";
    int error = 0;
    sample->decoder =
        stb_vorbis_open_memory(sample->bytes.data(), static_cast<int>(sample->bytes.size()), &error, nullptr);
    if (!sample->decoder) return "not an Ogg Vorbis file";
    const stb_vorbis_info info = stb_vorbis_get_info(sample->decoder);
    const unsigned frames = stb_vorbis_stream_length_in_samples(sample->decoder);
    // The decoder stays in the sample on this refusal, and the destructor closes it.
    if (info.sample_rate == 0 || info.channels < 1 || frames == 0) return "it holds no sound";
    sample->rate = static_cast<int>(info.sample_rate);
    sample->channels = info.channels < 2 ? 1 : 2;
    sample->frames = frames;
    sample->ended = false;
    return nullptr;
}

std::uint64_t decodeVorbis(VorbisSample* sample, std::int16_t* into, std::uint64_t frames) {
    std::uint64_t got = 0;
    while (got < frames && !sample->ended) {
        // The library takes a count of shorts but returns frames: 1024 stereo frames are asked for
        // as 2048 and come back as at most 1024.
        const int want = static_cast<int>(frames - got) * sample->channels;
        const int n = stb_vorbis_get_samples_short_interleaved(sample->decoder, sample->channels,
                                                               into + got * sample->channels, want);
        // Once set, later calls return 0 without touching the decoder until rewindVorbis clears
        // it.
        if (n <= 0) sample->ended = true;
        else got += static_cast<std::uint64_t>(n);
    }
    return got;
}

void rewindVorbis(VorbisSample* sample) {
    stb_vorbis_seek_start(sample->decoder);
    sample->ended = false;
}

}  // namespace platform
