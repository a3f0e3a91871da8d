// YCbCr to RGB (see jpeg_colour.h).

#include "assets/jpeg_colour.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

struct Tables {
    int crToR[256], cbToB[256], crToG[256], cbToG[256];
    // The largest offsets come from blue: Cb 0 gives -227 and Cb 255 gives +225. With Y from 0 to
    // 255 the sums run from -227 to 480, hence indices 157 to 864, inside the table.
    uint8_t clamp[1024];  // value + 384
    Tables() {
        for (int i = 0; i < 256; ++i) {
            const int x = i - 128;
            crToR[i] = (91882 * x + 32768) >> 16;
            cbToB[i] = (116130 * x + 32768) >> 16;
            crToG[i] = -46802 * x;
            // The two green terms stay unshifted and the rounding half is added in this one only,
            // so their sum is rounded once. Shifting each by itself could differ by one from the
            // SSE2 result.
            cbToG[i] = -22554 * x + 32768;
        }
        for (int i = 0; i < 1024; ++i) clamp[i] = static_cast<uint8_t>(i < 384 ? 0 : (i > 384 + 255 ? 255 : i - 384));
    }
};

const Tables& tables() {
    // Built on the first call and kept; C++ guarantees that a local static is initialised once
    // even when threads race to it.
    static const Tables t;
    return t;
}

}  // namespace

void yccToRgbxPlain(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int hShift, uint8_t* out, int width) {
    const Tables& t = tables();
    // Moving the base by 384 lets negative sums index the table directly. With Y = 200 and Cr =
    // 255 the red sum is 378, which reads as 255.
    const uint8_t* clamp = t.clamp + 384;
    for (int x = 0; x < width; ++x, out += 4) {
        const int l = y[x], b = cb[x >> hShift], r = cr[x >> hShift];
        out[0] = clamp[l + t.crToR[r]];
        out[1] = clamp[l + ((t.cbToG[b] + t.crToG[r]) >> 16)];
        out[2] = clamp[l + t.cbToB[b]];
        out[3] = 0xFF;
    }
}

#if defined(__SSE2__)

namespace {

// (a * ma + b * mb + 32768) >> 16 for 8 lanes of 16-bit a and b, exact in 32 bits.
inline __m128i maddRound(__m128i a, __m128i b, __m128i multipliers) {
    // Interleaving a and b puts each pair side by side, so madd yields a * ma + b * mb as one
    // 32-bit sum per pixel. The final pack returns the 8 results to 16-bit lanes in their original
    // order.
    const __m128i round = _mm_set1_epi32(32768);
    const __m128i lo = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), multipliers), round);
    const __m128i hi = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, b), multipliers), round);
    return _mm_packs_epi32(_mm_srai_epi32(lo, 16), _mm_srai_epi32(hi, 16));
}

}  // namespace

void yccToRgbxSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int hShift, uint8_t* out, int width) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi16(128);
    const __m128i alpha = _mm_set1_epi8(static_cast<char>(0xFF));
    // The constants split into a whole part (added exactly) and a part that fits 16 bits:
    // 91882 = 65536 + 26346, 116130 = 131072 - 14942, -46802 = -65536 + 18734.
    const __m128i mulR = _mm_set_epi16(0, 26346, 0, 26346, 0, 26346, 0, 26346);
    // A multiple of 65536 passes through the rounding shift unchanged, so the whole parts can be
    // added outside it: red adds r once, blue adds b twice and green subtracts r once.
    const __m128i mulB = _mm_set_epi16(0, -14942, 0, -14942, 0, -14942, 0, -14942);
    // The intrinsic lists the highest lane first, so the lower lane of each pair holds -22554,
    // which meets b, and the upper one 18734, which meets r. Swapping the arguments of maddRound
    // would break this.
    const __m128i mulG = _mm_set_epi16(18734, -22554, 18734, -22554, 18734, -22554, 18734, -22554);
    int x = 0;
    for (; x + 8 <= width; x += 8, out += 32) {
        __m128i cb8, cr8;
        if (hShift) {
            // Eight pixels share 4 chroma samples here, so just 4 bytes are loaded and each is
            // doubled by unpacking it with itself. At x = 8 these are samples 4 to 7.
            const __m128i b4 = _mm_cvtsi32_si128(*reinterpret_cast<const int*>(cb + (x >> 1)));
            const __m128i r4 = _mm_cvtsi32_si128(*reinterpret_cast<const int*>(cr + (x >> 1)));
            cb8 = _mm_unpacklo_epi8(b4, b4);
            cr8 = _mm_unpacklo_epi8(r4, r4);
        } else {
            cb8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb + x));
            cr8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr + x));
        }
        const __m128i l = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(y + x)), zero);
        const __m128i b = _mm_sub_epi16(_mm_unpacklo_epi8(cb8, zero), bias);
        const __m128i r = _mm_sub_epi16(_mm_unpacklo_epi8(cr8, zero), bias);

        const __m128i red = _mm_add_epi16(_mm_add_epi16(l, r), maddRound(r, zero, mulR));
        const __m128i blue = _mm_add_epi16(_mm_add_epi16(l, _mm_add_epi16(b, b)), maddRound(b, zero, mulB));
        const __m128i green = _mm_sub_epi16(_mm_add_epi16(l, maddRound(b, r, mulG)), r);

        // The unsigned saturating pack does the work of the clamp table: sums below 0 become 0 and
        // sums above 255 become 255.
        const __m128i r8 = _mm_packus_epi16(red, red);
        const __m128i g8 = _mm_packus_epi16(green, green);
        const __m128i b8 = _mm_packus_epi16(blue, blue);
        // Bytes are paired as R G and B 255, then the pairs are interleaved as 16-bit units, which
        // gives R G B 255 per pixel: four pixels in each store.
        const __m128i rg = _mm_unpacklo_epi8(r8, g8);
        const __m128i ba = _mm_unpacklo_epi8(b8, alpha);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(rg, ba));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(rg, ba));
    }
    // For width 21 the loop stops at x = 16 and the plain version converts the last 5 pixels, with
    // halved chroma starting at sample 8.
    if (x < width) {
        // The tail: chroma index x >> hShift stays aligned because x is a multiple of 8.
        yccToRgbxPlain(y + x, cb + (x >> hShift), cr + (x >> hShift), hShift, out, width - x);
    }
}

void yccToRgbx(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int hShift, uint8_t* out, int width) {
    yccToRgbxSse2(y, cb, cr, hShift, out, width);
}

#else

void yccToRgbxSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int hShift, uint8_t* out, int width) {
    yccToRgbxPlain(y, cb, cr, hShift, out, width);
}

void yccToRgbx(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int hShift, uint8_t* out, int width) {
    yccToRgbxPlain(y, cb, cr, hShift, out, width);
}

#endif
