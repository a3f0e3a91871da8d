// JPEG files through the system's libjpeg-turbo encoder.
//
// Every picture names its encoding so that the pack, as a whole, carries baseline
// and progressive files, all three chroma samplings the show's decoder handles
// (4:2:0, 4:2:2, 4:4:4) and restart intervals. The input is always RGB and the
// file always three-component YCbCr: the texture loaders read colour files only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

enum class Sampling { S420, S422, S440, S444 };

struct JpegEncoding {
    bool progressive;
    Sampling sampling;
    int restartRows;  // restart marker every this many MCU rows; 0 = none
    int quality;      // 1..100
};

// Encodes width x height RGB bytes (top row first) into a JPEG file image.
std::vector<uint8_t> encodeJpeg(const uint8_t* rgb, int width, int height, const JpegEncoding& enc);

// Decodes a JPEG file image into RGB bytes (top row first); false when libjpeg
// refuses it. Used by the contact sheet and by the tests.
bool decodeJpeg(const std::vector<uint8_t>& file, int* width, int* height,
                std::vector<uint8_t>* rgb);

}  // namespace datagen
