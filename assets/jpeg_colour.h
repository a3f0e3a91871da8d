// YCbCr to RGB for the JPEG decoder: JFIF conversion in 16-bit fixed point with the
// 256-entry tables below (i = 0..255, arithmetic shifts), clamped to 0..255:
//   R = Y + crToR[Cr]                        crToR = (91882 (i-128) + 32768) >> 16
//   G = Y + ((cbToG[Cb] + crToG[Cr]) >> 16)  cbToG = -22554 (i-128) + 32768
//                                            crToG = -46802 (i-128)
//   B = Y + cbToB[Cb]                        cbToB = (116130 (i-128) + 32768) >> 16
// One output row of `width` pixels, 4 bytes each (R, G, B, 255). Chroma is read at
// x >> hShift (hShift 1 repeats each chroma sample for two pixels).
// The SSE2 version computes the same integers without tables and gives identical
// bytes; the plain one is its reference and the fallback.
#pragma once

#include <cstdint>

void yccToRgbxPlain(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int hShift, uint8_t* out, int width);
void yccToRgbxSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int hShift, uint8_t* out, int width);
// The one this build uses.
void yccToRgbx(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int hShift, uint8_t* out, int width);
