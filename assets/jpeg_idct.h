// The decoder's inverse transforms: one dequantised 8x8 block in, 8x8 samples out
// (level-shifted by +128 and clamped to 0..255), written with a row stride.
//
// - idctPortable: Loeffler-Ligtenberg-Moschytz with 13-bit constants and 2 extra
//   bits between the passes, rounded. Takes the raw quantisation table.
// - idctFast*: Arai-Agui-Nakajima in 16-bit fixed point. Takes the table made by
//   scaleQuantForFast (entries times the AAN factors, 14-bit, shifted down by 12, so
//   the values carry 2 fraction bits). All arithmetic wraps at 16 bits, exactly as
//   the vector unit does, so idctFastSse2 and idctFastPlain give identical bytes for
//   every input; the plain one is the reference and the fallback without SSE2.
//
// The *Dc helpers give the one sample value of a block whose AC terms are all zero;
// they equal what the full transform computes for such a block.
#pragma once

#include <cstdint>

void scaleQuantForFast(const uint16_t* quant, int16_t* scaled);

void idctPortable(const int16_t* coef, const uint16_t* quant, uint8_t* out, int stride);
uint8_t idctPortableDc(int16_t dc, uint16_t quant0);

void idctFastPlain(const int16_t* coef, const int16_t* scaledQuant, uint8_t* out, int stride);
void idctFastSse2(const int16_t* coef, const int16_t* scaledQuant, uint8_t* out, int stride);
uint8_t idctFastDc(int16_t dc, int16_t scaledQuant0);

// The fast transform this build uses (the vector one where the compiler targets SSE2).
void idctFast(const int16_t* coef, const int16_t* scaledQuant, uint8_t* out, int stride);
