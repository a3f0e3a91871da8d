// Inverse transforms of the JPEG decoder (see jpeg_idct.h).
//
// Sections: portable transform | fast transform, written once over a lane type |
// plain lanes | SSE2 lanes

#include "assets/jpeg_idct.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Two ways of turning an 8x8 block of coefficients into samples, each running a 1-D transform over
// the columns and then over the rows. The portable path multiplies by the raw table in 64-bit
// integers and runs llm1d. The fast path needs a table that scaleQuantForFast has prepared and
// runs aan1d, a template whose lane type supplies the arithmetic: Lane holds one value, Vec8 holds
// eight. Both lane types wrap and truncate alike, which keeps the plain and SSE2 results
// identical. idctFast is bound to one of them at compile time.
inline uint8_t clampSample(long long v) {
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

}  // namespace

// ---- portable transform ------------------------------------------------------------

namespace {

// 13-bit fixed-point constants of the Loeffler-Ligtenberg-Moschytz flow graph.
enum : long long {
    // Each constant is a factor times 8192, rounded: 4433 / 8192 is about 0.541.
    F0298 = 2446, F0390 = 3196, F0541 = 4433, F0765 = 6270, F0899 = 7373, F1175 = 9633,
    F1501 = 12299, F1847 = 15137, F1961 = 16069, F2053 = 16819, F2562 = 20995, F3072 = 25172,
};
constexpr int kConstBits = 13;
constexpr int kPass1Bits = 2;

// Rounded shift; 64-bit so that any 16-bit coefficient times any 16-bit table entry
// stays defined (corrupt files reach those corners).
inline long long descale(long long x, int n) {
    // Adding half the divisor first rounds to nearest, with halves going up: descale(3, 1) is 2
    // and descale(-3, 1) is -1. n must be at least 1.
    return (x + (1LL << (n - 1))) >> n;
}

// One 1-D transform; `in` and `out` are 8 values with the given step.
template <typename In>
void llm1d(const In* in, int inStep, long long* out, int outStep, int shift) {
    // Even half: inputs 2 and 6 share one product, so this rotation takes three multiplications
    // instead of four.
    long long z2 = in[2 * inStep], z3 = in[6 * inStep];
    long long z1 = (z2 + z3) * F0541;
    long long tmp2 = z1 - z3 * F1847;
    long long tmp3 = z1 + z2 * F0765;
    z2 = in[0];
    z3 = in[4 * inStep];
    // Inputs 0 and 4 have no factor of their own but must carry the same 13 fraction bits as the
    // products they are added to. Multiplying avoids left-shifting a negative value.
    long long tmp0 = (z2 + z3) * (1LL << kConstBits);
    long long tmp1 = (z2 - z3) * (1LL << kConstBits);
    const long long tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3;
    const long long tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;

    tmp0 = in[7 * inStep];
    tmp1 = in[5 * inStep];
    tmp2 = in[3 * inStep];
    tmp3 = in[1 * inStep];
    // Odd half: these four sums need the unscaled inputs, so they have to be taken before tmp0 to
    // tmp3 are multiplied below.
    z1 = tmp0 + tmp3;
    z2 = tmp1 + tmp2;
    z3 = tmp0 + tmp2;
    long long z4 = tmp1 + tmp3;
    const long long z5 = (z3 + z4) * F1175;
    tmp0 *= F0298;
    tmp1 *= F2053;
    tmp2 *= F3072;
    tmp3 *= F1501;
    z1 *= -F0899;
    z2 *= -F2562;
    z3 = z3 * -F1961 + z5;
    z4 = z4 * -F0390 + z5;
    tmp0 += z1 + z3;
    tmp1 += z2 + z4;
    tmp2 += z2 + z3;
    tmp3 += z1 + z4;

    // Outputs k and 7 - k are the sum and difference of the same even and odd parts. Rounding
    // happens only here, once per output.
    out[0] = descale(tmp10 + tmp3, shift);
    out[7 * outStep] = descale(tmp10 - tmp3, shift);
    out[1 * outStep] = descale(tmp11 + tmp2, shift);
    out[6 * outStep] = descale(tmp11 - tmp2, shift);
    out[2 * outStep] = descale(tmp12 + tmp1, shift);
    out[5 * outStep] = descale(tmp12 - tmp1, shift);
    out[3 * outStep] = descale(tmp13 + tmp0, shift);
    out[4 * outStep] = descale(tmp13 - tmp0, shift);
}

}  // namespace

void idctPortable(const int16_t* coef, const uint16_t* quant, uint8_t* out, int stride) {
    long long deq[64];
    for (int i = 0; i < 64; ++i) deq[i] = static_cast<long long>(coef[i]) * quant[i];

    long long ws[64];
    for (int c = 0; c < 8; ++c) {
        const long long* col = deq + c;
        bool acZero = true;
        for (int r = 1; r < 8; ++r) acZero = acZero && col[r * 8] == 0;
        if (acZero) {  // a flat column: the full transform gives the same values
            // Equal to the full pass without any rounding loss: for 10, (10 * 8192 + 1024) >> 11
            // is 40, which is 10 * 4.
            for (int r = 0; r < 8; ++r) ws[r * 8 + c] = col[0] * (1 << kPass1Bits);
            continue;
        }
        // Shifting by 11 rather than 13 leaves two fraction bits in ws for the row pass.
        llm1d(col, 8, ws + c, 8, kConstBits - kPass1Bits);
    }
    for (int r = 0; r < 8; ++r) {
        long long row[8];
        // Removes the 13 constant bits and the two kept by the column pass; the other 3 divide by
        // 8, the combined gain of the two unnormalised passes.
        llm1d(ws + r * 8, 1, row, 1, kConstBits + kPass1Bits + 3);
        for (int c = 0; c < 8; ++c) out[r * stride + c] = clampSample(row[c] + 128);
    }
}

// With dc 10 and quant0 16, ws is 640, the shift by 18 gives 20 and the sample is 148.
uint8_t idctPortableDc(int16_t dc, uint16_t quant0) {
    const long long ws = static_cast<long long>(dc) * quant0 * (1 << kPass1Bits);
    // The row pass of a row with zero AC terms: constants cancel to a rounded shift.
    return clampSample(descale(ws * (1LL << kConstBits), kConstBits + kPass1Bits + 3) + 128);
}

// ---- fast transform, written once over a lane type -----------------------------------

void scaleQuantForFast(const uint16_t* quant, int16_t* scaled) {
    static int aan[64];
    if (aan[0] == 0) {
        double f[8];
        for (int k = 0; k < 8; ++k) f[k] = k == 0 ? 1.0 : std::cos(k * M_PI / 16.0) * std::sqrt(2.0);
        // The row and column factors are multiplied into one entry per coefficient, so aan1d can
        // leave them out. Entry 0 is 16384, which also marks the table as built.
        for (int u = 0; u < 8; ++u)
            for (int v = 0; v < 8; ++v) aan[u * 8 + v] = static_cast<int>(std::lround(16384.0 * f[u] * f[v]));
    }
    // 2048 is half of 1 << 12, for rounding. An entry of 16 at position 0 becomes 64, that is 16
    // with two fraction bits.
    for (int i = 0; i < 64; ++i)
        scaled[i] = static_cast<int16_t>((static_cast<long long>(quant[i]) * aan[i] + 2048) >> 12);
}

namespace {

// Multipliers as integer + 16-bit fraction, so no operand has to be pre-shifted (which
// would overflow 16 bits for large values). Wrapping adds make the integer parts exact
// whenever the true product fits in 16 bits.
constexpr int16_t kFrac1414 = 27146;  // 1.414213562 = 1 + 27146 / 65536
// A fraction above one half would not fit a signed 16-bit operand, so this factor and 2.613 are
// written as the next integer minus a smaller fraction.
constexpr int16_t kFrac1847 = 9977;   // 1.847759065 = 2 - 9977 / 65536
constexpr int16_t kFrac1082 = 5400;   // 1.082392200 = 1 + 5400 / 65536
constexpr int16_t kFrac2613 = 25354;  // 2.613125930 = 3 - 25354 / 65536
// +128 level shift and rounding of the final >> 5, added to every row's DC term.
constexpr int16_t kOutputBias = (128 << 5) + 16;

// Transforms eight values in place with five multiplications. The operators and mulhi are looked
// up when the template is instantiated, so the lane types may be defined further down.
template <typename V>
inline void aan1d(V* d) {
    V tmp10 = d[0] + d[4];
    V tmp11 = d[0] - d[4];
    V tmp13 = d[2] + d[6];
    // x + mulhi(x, kFrac1414) is x times 1.414, rounded down: 100 gives 100 + 41 = 141.
    V tmp12 = (d[2] - d[6]) + mulhi(d[2] - d[6], kFrac1414) - tmp13;
    const V e0 = tmp10 + tmp13, e3 = tmp10 - tmp13;
    const V e1 = tmp11 + tmp12, e2 = tmp11 - tmp12;

    const V z13 = d[5] + d[3], z10 = d[5] - d[3];
    const V z11 = d[1] + d[7], z12 = d[1] - d[7];
    const V o7 = z11 + z13;
    const V diff = z11 - z13;
    tmp11 = diff + mulhi(diff, kFrac1414);
    const V sum = z10 + z12;
    const V z5 = sum + sum - mulhi(sum, kFrac1847);
    tmp10 = z12 + mulhi(z12, kFrac1082) - z5;
    tmp12 = z5 - (z10 + z10 + z10 - mulhi(z10, kFrac2613));
    // Each of these odd terms builds on the one before it, so the order is fixed.
    const V o6 = tmp12 - o7;
    const V o5 = tmp11 - o6;
    const V o4 = tmp10 + o5;

    d[0] = e0 + o7;
    d[7] = e0 - o7;
    d[1] = e1 + o6;
    d[6] = e1 - o6;
    d[2] = e2 + o5;
    d[5] = e2 - o5;
    // The signs are swapped compared with the other pairs, because o4 comes out of the chain above
    // negated.
    d[4] = e3 + o4;
    d[3] = e3 - o4;
}

// ---- plain lanes ----------------------------------------------------------------------

struct Lane {
    int16_t v;
};
inline Lane operator+(Lane a, Lane b) { return {static_cast<int16_t>(a.v + b.v)}; }
inline Lane operator-(Lane a, Lane b) { return {static_cast<int16_t>(a.v - b.v)}; }
// The product fits in an int, and the right shift rounds towards minus infinity as _mm_mulhi_epi16
// does: a.v of -1 gives -1, not 0.
inline Lane mulhi(Lane a, int16_t c) { return {static_cast<int16_t>((a.v * c) >> 16)}; }

}  // namespace

// With zero AC terms every mulhi in aan1d yields 0 and the DC value passes through both passes
// unchanged. For dc 10 and scaledQuant0 64: (640 + 4112) >> 5 is 148.
uint8_t idctFastDc(int16_t dc, int16_t scaledQuant0) {
    const Lane deq{static_cast<int16_t>(dc * scaledQuant0)};
    return clampSample((deq + Lane{kOutputBias}).v >> 5);
}

void idctFastPlain(const int16_t* coef, const int16_t* scaledQuant, uint8_t* out, int stride) {
    Lane ws[64];
    for (int c = 0; c < 8; ++c) {
        Lane col[8];
        // Keeps the low 16 bits of the product, matching _mm_mullo_epi16.
        for (int r = 0; r < 8; ++r) col[r].v = static_cast<int16_t>(coef[r * 8 + c] * scaledQuant[r * 8 + c]);
        aan1d(col);
        for (int r = 0; r < 8; ++r) ws[r * 8 + c] = col[r];
    }
    for (int r = 0; r < 8; ++r) {
        Lane* row = ws + r * 8;
        // The DC term reaches all eight outputs with weight 1, so one addition before the pass
        // biases the whole row.
        row[0] = row[0] + Lane{kOutputBias};
        aan1d(row);
        for (int c = 0; c < 8; ++c) out[r * stride + c] = clampSample(row[c].v >> 5);
    }
}

// ---- SSE2 lanes -----------------------------------------------------------------------

#if defined(__SSE2__)

namespace {

struct Vec8 {
    __m128i v;
};
inline Vec8 operator+(Vec8 a, Vec8 b) { return {_mm_add_epi16(a.v, b.v)}; }
inline Vec8 operator-(Vec8 a, Vec8 b) { return {_mm_sub_epi16(a.v, b.v)}; }
inline Vec8 mulhi(Vec8 a, int16_t c) { return {_mm_mulhi_epi16(a.v, _mm_set1_epi16(c))}; }

// Interleaves 16-, then 32-, then 64-bit units. After the second round b0 holds columns 0 and 1 of
// rows 0 to 3 and b4 those of rows 4 to 7; joining their low halves gives column 0.
inline void transpose(Vec8* r) {
    const __m128i a0 = _mm_unpacklo_epi16(r[0].v, r[1].v), a1 = _mm_unpackhi_epi16(r[0].v, r[1].v);
    const __m128i a2 = _mm_unpacklo_epi16(r[2].v, r[3].v), a3 = _mm_unpackhi_epi16(r[2].v, r[3].v);
    const __m128i a4 = _mm_unpacklo_epi16(r[4].v, r[5].v), a5 = _mm_unpackhi_epi16(r[4].v, r[5].v);
    const __m128i a6 = _mm_unpacklo_epi16(r[6].v, r[7].v), a7 = _mm_unpackhi_epi16(r[6].v, r[7].v);
    const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
    const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
    const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
    const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
    r[0].v = _mm_unpacklo_epi64(b0, b4);
    r[1].v = _mm_unpackhi_epi64(b0, b4);
    r[2].v = _mm_unpacklo_epi64(b1, b5);
    r[3].v = _mm_unpackhi_epi64(b1, b5);
    r[4].v = _mm_unpacklo_epi64(b2, b6);
    r[5].v = _mm_unpackhi_epi64(b2, b6);
    r[6].v = _mm_unpacklo_epi64(b3, b7);
    r[7].v = _mm_unpackhi_epi64(b3, b7);
}

}  // namespace

void idctFastSse2(const int16_t* coef, const int16_t* scaledQuant, uint8_t* out, int stride) {
    Vec8 r[8];
    for (int i = 0; i < 8; ++i) {
        // Unaligned loads, so neither array needs 16-byte alignment.
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coef + i * 8));
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(scaledQuant + i * 8));
        r[i].v = _mm_mullo_epi16(c, q);
    }
    aan1d(r);  // lanes are columns: the column pass
    transpose(r);
    // Must follow the transpose: only then does r[0] hold the DC terms of all eight rows.
    r[0].v = _mm_add_epi16(r[0].v, _mm_set1_epi16(kOutputBias));
    aan1d(r);  // lanes are rows now: the row pass
    transpose(r);
    for (int i = 0; i < 8; i += 2) {
        const __m128i lo = _mm_srai_epi16(r[i].v, 5), hi = _mm_srai_epi16(r[i + 1].v, 5);
        // Unsigned saturation does the work of clampSample, for two rows at once.
        const __m128i packed = _mm_packus_epi16(lo, hi);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i * stride), packed);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (i + 1) * stride), _mm_srli_si128(packed, 8));
    }
}

void idctFast(const int16_t* coef, const int16_t* scaledQuant, uint8_t* out, int stride) {
    idctFastSse2(coef, scaledQuant, out, stride);
}

#else

// Keeps this name callable in builds without SSE2.
void idctFastSse2(const int16_t* coef, const int16_t* scaledQuant, uint8_t* out, int stride) {
    idctFastPlain(coef, scaledQuant, out, stride);
}

void idctFast(const int16_t* coef, const int16_t* scaledQuant, uint8_t* out, int stride) {
    idctFastPlain(coef, scaledQuant, out, stride);
}

#endif
