// The decoder against libjpeg-turbo on a corpus encoded here: every process, sampling
// layout, restart setting, table choice and some awkward sizes. Both decoders use the
// same kind of transform and plain replication upsampling, so what remains is the
// transforms' rounding (and one unit of the colour tables' constants).

#include "jpeg_support.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// The largest difference per sample we accept, found over this corpus (and over
// photographs from other encoders with build/jpegdecode).
constexpr int kFastBound = 6;      // 16-bit AAN, ours rounded, libjpeg-turbo's truncated
constexpr int kPortableBound = 1;  // the same 32-bit LLM transform; only colour rounding

std::vector<EncodeOptions> corpus() {
    std::vector<EncodeOptions> cases;
    const int sizes[][2] = {{1, 1}, {17, 9}, {33, 65}, {64, 48}};
    for (const auto& size : sizes)
        for (Process process : {Process::Baseline, Process::Extended, Process::Progressive})
            for (Layout layout : {Layout::S444, Layout::S422, Layout::S440, Layout::S420, Layout::Grey})
                for (int restart : {0, 2})
                    for (bool optimise : {false, true}) {
                        EncodeOptions o;
                        o.width = size[0];
                        o.height = size[1];
                        o.process = process;
                        o.layout = layout;
                        o.restartInterval = restart;
                        o.optimise = optimise;
                        cases.push_back(o);
                    }
    return cases;
}

class Differential : public ::testing::TestWithParam<EncodeOptions> {};

TEST_P(Differential, MatchesLibjpegWithinTransformRounding) {
    const EncodeOptions& o = GetParam();
    SCOPED_TRACE(describe(o));
    const Bytes jpeg = encodeJpeg(o);

    const Decoded fast = decodeOurs(jpeg, true);
    const Decoded portable = decodeOurs(jpeg, false);
    ASSERT_EQ(fast.error, 0);
    ASSERT_EQ(portable.error, 0);
    ASSERT_EQ(fast.width, o.width);
    ASSERT_EQ(fast.height, o.height);
    ASSERT_EQ(fast.channels, o.layout == Layout::Grey ? 1 : 3);

    EXPECT_LE(maxDifference(fast, decodeReference(jpeg, true)), kFastBound);
    EXPECT_LE(maxDifference(portable, decodeReference(jpeg, false)), kPortableBound);

    if (o.process == Process::Progressive) {
        // Progressive scans rebuild exactly the coefficients of the baseline twin.
        EncodeOptions twin = o;
        twin.process = Process::Baseline;
        const Bytes baseline = encodeJpeg(twin);
        EXPECT_EQ(maxDifference(fast, decodeOurs(baseline, true)), 0);
        EXPECT_EQ(maxDifference(portable, decodeOurs(baseline, false)), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, Differential, ::testing::ValuesIn(corpus()));

// Sequential files with one scan per component are decoded whole, like progressive ones.
TEST(DifferentialScans, OneScanPerComponent) {
    for (Layout layout : {Layout::S444, Layout::S420, Layout::S440}) {
        EncodeOptions o;
        o.width = 40;
        o.height = 27;
        o.layout = layout;
        o.scanPerComponent = true;
        o.restartInterval = 3;
        const Bytes jpeg = encodeJpeg(o);
        SCOPED_TRACE(describe(o));
        const Decoded fast = decodeOurs(jpeg, true);
        ASSERT_EQ(fast.error, 0);
        EXPECT_LE(maxDifference(fast, decodeReference(jpeg, true)), kFastBound);
        EXPECT_LE(maxDifference(decodeOurs(jpeg, false), decodeReference(jpeg, false)), kPortableBound);
        o.scanPerComponent = false;
        EXPECT_EQ(maxDifference(fast, decodeOurs(encodeJpeg(o), true)), 0);  // same as interleaved
    }
}

// Input arriving in small pieces (reads shorter than asked) decodes the same.
TEST(DecoderInput, ShortReadsGiveTheSamePicture) {
    EncodeOptions o;
    o.width = 96;
    o.height = 80;
    o.restartInterval = 3;
    const Bytes jpeg = encodeJpeg(o);
    const Decoded whole = decodeOurs(jpeg, true);
    for (int chunk : {1, 7, 255}) {
        MemoryStream stream(jpeg, chunk);
        JpegDecoder decoder(&stream, true);
        ASSERT_EQ(decoder.begin(), 0) << chunk;
        for (int r = 0; r < o.height; ++r) {
            unsigned char* row = nullptr;
            int length = 0;
            ASSERT_EQ(decoder.decodeRow(&row, &length), 0);
            for (int x = 0; x < o.width; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(row[4 * x + c], whole.pixels[(static_cast<size_t>(r) * o.width + x) * 3 + c])
                        << "chunk " << chunk << " row " << r << " x " << x;
        }
    }
}

}  // namespace
