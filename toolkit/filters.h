// Byte filters for the RGB images the scenes read back from the offscreen target
// and upload again as textures. Images are tightly packed RGB, rows bottom-up,
// width * 3 bytes per row. No GL here; integer arithmetic only.
//
// starBlur256 / starBlur128: a grey "star" blur. For pixel k (k = 0 .. count - 1,
// count 63990 for 256x256 and 15350 for 128x128) the twelve samples around the
// pixel three rows further on (its row at +-1 and +-2 pixels, its column at +-1 and
// +-3 rows, the four corners 3 pixels and 3 rows away; weights total 16) are read at
// byte offsets from 3k + o in the source, summed, shifted right by 4 and written to
// all three bytes of destination pixel k at 3k + o. Offsets run through the flat
// buffer, so horizontal neighbours wrap into the adjacent row. The destination's
// tail (the last 1546, respectively 1034, pixels) is not written.
//
// Bounds: the image is exactly width * height * 3 bytes and the channel offset is
// clamped to 0..255. Samples that would fall before its start (the first pixels
// reach 9 bytes back) or past its end (an offset above 23 pushes the last ones out)
// read as 0; nothing outside the image is read or written.
//
// Cost: one pass to copy the channel into a padded plane, one vectorised pass for
// the sums, one to write; about 130 KB of stack scratch (256x256). Single thread.
//
// remapThroughTable: every byte b of a 256x256 image becomes table[b], in place.
#pragma once

#include <cstdint>

void starBlur256(const std::uint8_t* source, std::uint8_t* destination, int channelOffset);
void starBlur128(const std::uint8_t* source, std::uint8_t* destination, int channelOffset);
void remapThroughTable(std::uint8_t* image, const std::uint8_t* table);
