// The decoder's inner kernels: the vectorised fast transform and colour conversion
// must give exactly the bytes of their plain references, the DC shortcuts must equal
// the full transforms, and both transforms must stay close to the exact inverse DCT.

#include "assets/jpeg_colour.h"
#include "assets/jpeg_idct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

// The exact inverse DCT (T.81 A.3.3), level-shifted and rounded, for comparison.
void referenceIdct(const int16_t* coef, const uint16_t* quant, uint8_t* out) {
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            double sum = 0;
            for (int v = 0; v < 8; ++v) {
                for (int u = 0; u < 8; ++u) {
                    const double cu = u ? 1.0 : std::sqrt(0.5), cv = v ? 1.0 : std::sqrt(0.5);
                    sum += cu * cv * coef[v * 8 + u] * quant[v * 8 + u] * std::cos((2 * x + 1) * u * M_PI / 16) *
                           std::cos((2 * y + 1) * v * M_PI / 16);
                }
            }
            const long v = std::lround(sum / 4 + 128);
            out[y * 8 + x] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
        }
    }
}

enum class Spread { Small, Large, Anything };

// Coefficients as a quantised photograph block has them (falling off with frequency),
// or large, or any 16-bit value with any 16-bit quantiser (what corrupt files give).
void randomBlock(std::mt19937& rng, Spread spread, int16_t* coef, uint16_t* quant) {
    std::uniform_int_distribution<int> any16(-32768, 32767);
    for (int i = 0; i < 64; ++i) {
        const int u = i % 8, v = i / 8;
        if (spread == Spread::Anything) {
            coef[i] = static_cast<int16_t>(any16(rng));
            quant[i] = static_cast<uint16_t>(any16(rng) + 32768);
            continue;
        }
        quant[i] = static_cast<uint16_t>(1 + (u + v) * (spread == Spread::Small ? 3 : 1));
        const int range = spread == Spread::Small ? 600 / (1 + 2 * (u + v)) : 1000 / quant[i];
        coef[i] = static_cast<int16_t>(std::uniform_int_distribution<int>(-range, range)(rng) / (i ? 1 : 1));
        if (spread == Spread::Small && rng() % 3 == 0) coef[i] = 0;
    }
}

TEST(FastTransform, VectorAndPlainGiveIdenticalBytes) {
    std::mt19937 rng(7);
    for (Spread spread : {Spread::Small, Spread::Large, Spread::Anything}) {
        for (int n = 0; n < 30000; ++n) {
            int16_t coef[64];
            uint16_t quant[64];
            int16_t scaled[64];
            randomBlock(rng, spread, coef, quant);
            scaleQuantForFast(quant, scaled);
            uint8_t plain[8 * 12], vector[8 * 12];
            std::memset(plain, 0xAA, sizeof plain);
            std::memset(vector, 0xAA, sizeof vector);
            idctFastPlain(coef, scaled, plain, 12);
            idctFastSse2(coef, scaled, vector, 12);
            ASSERT_EQ(std::memcmp(plain, vector, sizeof plain), 0) << "spread " << static_cast<int>(spread) << " n " << n;
        }
    }
}

TEST(Transforms, DcShortcutsEqualTheFullTransforms) {
    for (int dc = -2048; dc <= 2047; dc += 3) {
        for (uint16_t q : {1, 2, 7, 16, 99, 255, 1000, 65535}) {
            int16_t coef[64] = {};
            coef[0] = static_cast<int16_t>(dc);
            uint16_t quant[64];
            for (auto& e : quant) e = q;
            int16_t scaled[64];
            scaleQuantForFast(quant, scaled);
            uint8_t fast[64], portable[64];
            idctFastPlain(coef, scaled, fast, 8);
            idctPortable(coef, quant, portable, 8);
            ASSERT_EQ(fast[37], idctFastDc(coef[0], scaled[0])) << dc << " q " << q;
            ASSERT_EQ(portable[37], idctPortableDc(coef[0], q)) << dc << " q " << q;
        }
    }
}

// Coefficients of a real 8x8 picture block (exact forward DCT, quantised), so the
// transforms are measured on what files hold: noise, gradients, hard edges.
void blockFromPixels(std::mt19937& rng, int kind, const uint16_t* quant, int16_t* coef) {
    double p[64];
    for (int i = 0; i < 64; ++i) {
        const int x = i % 8, y = i / 8;
        switch (kind) {
            case 0: p[i] = static_cast<double>(rng() % 256); break;                      // noise
            case 1: p[i] = 20 + 25 * x + 3 * y + static_cast<double>(rng() % 9); break;  // gradient
            default: p[i] = (x + y < 7) ? 10 : 245; break;                               // edge
        }
    }
    for (int v = 0; v < 8; ++v) {
        for (int u = 0; u < 8; ++u) {
            double sum = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    sum += (p[y * 8 + x] - 128) * std::cos((2 * x + 1) * u * M_PI / 16) * std::cos((2 * y + 1) * v * M_PI / 16);
            const double cu = u ? 1.0 : std::sqrt(0.5), cv = v ? 1.0 : std::sqrt(0.5);
            coef[v * 8 + u] = static_cast<int16_t>(std::lround(cu * cv * sum / 4 / quant[v * 8 + u]));
        }
    }
}

// How far each transform strays from the exact one on picture blocks. The portable
// transform is measured at the finest quantisation too; the 16-bit fast one only at
// ordinary quantisation, since at all-ones tables extreme blocks overflow 16 bits (as
// in any 16-bit AAN transform).
TEST(Transforms, StayCloseToTheExactInverse) {
    std::mt19937 rng(11);
    int worstPortable = 0, worstFast = 0;
    for (int n = 0; n < 3000; ++n) {
        const bool finest = n % 2 == 1;
        uint16_t quant[64];
        for (int i = 0; i < 64; ++i) quant[i] = static_cast<uint16_t>(finest ? 1 : 2 + (i % 8 + i / 8) * 3);
        int16_t coef[64], scaled[64];
        blockFromPixels(rng, n % 3, quant, coef);
        scaleQuantForFast(quant, scaled);
        uint8_t exact[64], portable[64], fast[64];
        referenceIdct(coef, quant, exact);
        idctPortable(coef, quant, portable, 8);
        idctFast(coef, scaled, fast, 8);
        for (int i = 0; i < 64; ++i) {
            worstPortable = std::max(worstPortable, std::abs(exact[i] - portable[i]));
            if (!finest) worstFast = std::max(worstFast, std::abs(exact[i] - fast[i]));
        }
    }
    EXPECT_LE(worstPortable, 1);
    EXPECT_LE(worstFast, 3);
}

TEST(ColourConversion, VectorAndPlainAgreeOnEveryInput) {
    uint8_t y[256], cb[256], cr[256];
    for (int i = 0; i < 256; ++i) y[i] = static_cast<uint8_t>(i);
    uint8_t plain[256 * 4], vector[256 * 4];
    for (int b = 0; b < 256; ++b) {
        for (int r = 0; r < 256; ++r) {
            std::memset(cb, b, sizeof cb);
            std::memset(cr, r, sizeof cr);
            yccToRgbxPlain(y, cb, cr, 0, plain, 256);
            yccToRgbxSse2(y, cb, cr, 0, vector, 256);
            ASSERT_EQ(std::memcmp(plain, vector, sizeof plain), 0) << "cb " << b << " cr " << r;
        }
    }
    // Horizontal repetition with a width that leaves a tail for the plain code.
    std::mt19937 rng(3);
    for (int n = 0; n < 2000; ++n) {
        for (int i = 0; i < 256; ++i) {
            y[i] = static_cast<uint8_t>(rng());
            cb[i] = static_cast<uint8_t>(rng());
            cr[i] = static_cast<uint8_t>(rng());
        }
        const int width = 1 + static_cast<int>(rng() % 255);
        yccToRgbxPlain(y, cb, cr, 1, plain, width);
        yccToRgbxSse2(y, cb, cr, 1, vector, width);
        ASSERT_EQ(std::memcmp(plain, vector, static_cast<size_t>(width) * 4), 0) << "width " << width;
    }
}

TEST(ColourConversion, FollowsTheJfifEquations) {
    std::mt19937 rng(5);
    for (int n = 0; n < 20000; ++n) {
        const uint8_t y = static_cast<uint8_t>(rng()), cb = static_cast<uint8_t>(rng()), cr = static_cast<uint8_t>(rng());
        uint8_t out[4];
        yccToRgbxPlain(&y, &cb, &cr, 0, out, 1);
        const double r = y + 1.402 * (cr - 128), g = y - 0.344136 * (cb - 128) - 0.714136 * (cr - 128),
                     b = y + 1.772 * (cb - 128);
        auto clamp = [](double v) { return v < 0 ? 0.0 : (v > 255 ? 255.0 : v); };
        ASSERT_NEAR(out[0], clamp(r), 1.0);
        ASSERT_NEAR(out[1], clamp(g), 1.0);
        ASSERT_NEAR(out[2], clamp(b), 1.0);
        ASSERT_EQ(out[3], 255);
    }
}

}  // namespace
