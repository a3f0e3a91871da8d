// What the shell needs to know about the soundtrack file (see soundtrack_file.h).

#include "shell/soundtrack_file.h"

#include "platform/data_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// An Ogg page: "OggS", version 0, flags, granule (64-bit), serial, sequence, CRC,
// segment count, segment table, body.
constexpr int kPageHeader = 27;
constexpr unsigned kEndOfStream = 0x04;
// The last page is never longer than this (header, 255 segments of 255 bytes).
constexpr long kLongestPage = kPageHeader + 255 + 255 * 255;

uint32_t little32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Length of the page starting at p, or 0 when its header does not fit in `size` bytes.
long pageLength(const unsigned char* p, long size) {
    if (size < kPageHeader || std::memcmp(p, "OggS", 4) != 0 || p[4] != 0) return 0;
    const int segments = p[26];
    if (size < kPageHeader + segments) return 0;
    long body = 0;
    for (int i = 0; i < segments; ++i) body += p[kPageHeader + i];
    return kPageHeader + segments + body;
}

}  // namespace

SoundtrackFile inspectOggBytes(const unsigned char* head, long headSize, const unsigned char* tail, long tailSize,
                               long fileSize) {
    SoundtrackFile file;
    if (fileSize == 0) {
        file.problem = "the file is empty";
        return file;
    }
    // The first page holds the identification header: packet type 1, "vorbis",
    // version, channels, then the sample rate.
    const long first = pageLength(head, headSize);
    const unsigned char* packet = head + kPageHeader + (first ? head[26] : 0);
    if (first == 0 || headSize < kPageHeader + head[26] + 16 || std::memcmp(packet, "\x01vorbis", 7) != 0) {
        file.problem = "not an Ogg Vorbis file";
        return file;
    }
    const uint32_t rate = little32(packet + 12);
    if (rate == 0) {
        file.problem = "it holds no sound";
        return file;
    }
    // The last whole page, searched back from the end; a page that runs past the end
    // of the file means the file was cut inside it.
    bool cutInsideAPage = false;
    for (long at = tailSize - kPageHeader; at >= 0; --at) {
        const unsigned char* page = tail + at;
        const long length = pageLength(page, tailSize - at);
        if (length == 0) continue;
        if (at + length > tailSize) {
            cutInsideAPage = true;
            continue;
        }
        uint64_t granule = 0;
        for (int i = 7; i >= 0; --i) granule = granule << 8 | page[6 + i];
        // No packet ends on this page (all ones), or only the headers do (zero).
        if (granule == ~uint64_t{0} || granule == 0) continue;
        file.seconds = static_cast<double>(granule) / rate;
        file.complete = !cutInsideAPage && (page[5] & kEndOfStream) != 0;
        return file;
    }
    file.problem = "it holds no sound";
    return file;
}

SoundtrackFile inspectSoundtrack(const char* path) {
    SoundtrackFile file;
    const char* why = nullptr;
    std::FILE* stream = platform::openDataFile(path, &why);
    if (!stream) {
        file.problem = why;
        return file;
    }
    long size = -1;
    if (std::fseek(stream, 0, SEEK_END) == 0) size = std::ftell(stream);
    const long headSize = size < 4096 ? size : 4096;
    const long tailSize = size < kLongestPage ? size : kLongestPage;
    std::vector<unsigned char> head(headSize > 0 ? headSize : 1), tail(tailSize > 0 ? tailSize : 1);
    const bool read = size >= 0 && std::fseek(stream, 0, SEEK_SET) == 0 &&
                      std::fread(head.data(), 1, headSize, stream) == static_cast<size_t>(headSize) &&
                      std::fseek(stream, size - tailSize, SEEK_SET) == 0 &&
                      std::fread(tail.data(), 1, tailSize, stream) == static_cast<size_t>(tailSize);
    std::fclose(stream);
    if (!read) {
        file.problem = "cannot read it";
        return file;
    }
    return inspectOggBytes(head.data(), headSize, tail.data(), tailSize, size);
}
