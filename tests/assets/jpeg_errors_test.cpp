// How the decoder fails: one table of small malformed files, each with the code it
// must give (0 where a file that looks odd must still decode), plus the protocol
// around a failure and the words each code is reported with.

#include "jpeg_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <unistd.h>

namespace {

// ---- making malformed files -----------------------------------------------------------

// Offset of the nth "0xFF code" pair (header markers never appear inside entropy data,
// where 0xFF is followed by 0x00 or a restart code).
size_t markerAt(const Bytes& j, uint8_t code, int nth = 0) {
    // nth is decremented only when both bytes match, because && stops earlier otherwise. With nth
    // = 1 the first match lowers it to 0 and the second is returned.
    for (size_t i = 0; i + 1 < j.size(); ++i)
        if (j[i] == 0xFF && j[i + 1] == code && nth-- == 0) return i;
    // ADD_FAILURE does not stop the test: the caller goes on with offset 0, but the run is already
    // marked as failed.
    ADD_FAILURE() << "no marker " << std::hex << int(code);
    return 0;
}

// Works on its own copy, so the caller's file stays as it was; at must not exceed the size.
Bytes insertAt(Bytes j, size_t at, const Bytes& bytes) {
    j.insert(j.begin() + at, bytes.begin(), bytes.end());
    return j;
}

// The start marker takes bytes 0 and 1, so offset 2 is just ahead of the first header segment.
Bytes afterSoi(const Bytes& j, const Bytes& bytes) {
    return insertAt(j, 2, bytes);
}

// Takes and returns the file by value, so calls can be nested to change several bytes while the
// shared base() stays intact.
Bytes patched(Bytes j, size_t at, uint8_t value) {
    j[at] = value;
    return j;
}

Bytes withJunk(const Bytes& j, size_t count, uint8_t fill = 0x20) {
    return insertAt(j, 0, Bytes(count, fill));
}

// The other options keep their defaults. The scan offsets used in the table below count on three
// components here.
EncodeOptions colour() {
    EncodeOptions o;
    o.width = 32;
    o.height = 24;
    return o;
}

EncodeOptions grey() {
    EncodeOptions o = colour();
    o.layout = Layout::Grey;
    return o;
}

EncodeOptions progressive() {
    EncodeOptions o = colour();
    o.process = Process::Progressive;
    return o;
}

// An interval of 1 puts a restart marker between any two neighbouring MCUs, so even this small
// picture holds the 0xD0 and 0xD1 that the cases search for.
EncodeOptions withRestarts() {
    EncodeOptions o = colour();
    o.restartInterval = 1;
    return o;
}

// A hand-made grey 8x8 file whose AC codes are four zero runs of 16: past position 63.
Bytes acRunPast63() {
    // The table segment's length 0x43 is 67: two length bytes, one table byte and the 64 entries
    // appended next, all 1.
    Bytes j = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    j.insert(j.end(), 64, 1);
    // The data opens with nine zero bits: one for the DC code and eight for four two-bit zero
    // runs. AC positions start at 1, so three runs lead to 49 and the fourth to 65, beyond the
    // last position, 63.
    const Bytes rest = {
        0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x08, 0x00, 0x08, 0x01, 0x01, 0x11, 0x00,  // SOF0 8x8 grey
        0xFF, 0xC4, 0x00, 0x14, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00,  // DC: "0" = size 0
        0xFF, 0xC4, 0x00, 0x15, 0x10, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x01,  // AC: "00" = ZRL
        0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00,
        0x00, 0x7F,  // DC "0", then ZRL four times, padded with 1-bits
        0xFF, 0xD9};
    j.insert(j.end(), rest.begin(), rest.end());
    return j;
}

// Offsets inside the first frame header (after its 0xFF 0xCn).
enum { kSofLength = 2, kSofPrecision = 4, kSofHeight = 5, kSofWidth = 7, kSofCount = 9, kSofFirst = 10 };
// Inside a scan header (after 0xFF 0xDA), for a scan of n components.
size_t sosSpectralStart(int n) { return 5 + 2 * n; }

// make is a function, so a file is built when its test runs and not while the table is
// initialised. code is what errorCode must return afterwards, 0 for a file that decodes.
struct ErrorCase {
    const char* name;
    std::function<Bytes()> make;
    int code;
};

// Takes the decoder through construction, begin and all rows, stopping at the first failure. The
// loop ends both on the last row and on an error, so the result comes from errorCode, which stays
// 0 after a normal end.
int decodeAllFrom(JpegStream& stream) {
    JpegDecoder decoder(&stream, true);
    if (decoder.errorCode() == 0 && decoder.begin() == 0) {
        unsigned char* row = nullptr;
        int length = 0;
        while (decoder.decodeRow(&row, &length) == 0) {
        }
    }
    return decoder.errorCode();
}

int decodeAll(const Bytes& jpeg) {
    MemoryStream stream(jpeg);
    return decodeAllFrom(stream);
}

// Encoded once, on first use, and shared by the cases; they modify copies.
const Bytes& base() {
    static const Bytes b = encodeJpeg(colour());
    return b;
}

// Offsets count from the marker's 0xFF: +1 is the marker code, +2 and +3 the segment length, +4
// the first byte after it. Wrong lengths are one off the right ones: a frame header of three
// components has 8 + 3 * 3 = 17, patched to 18, and a scan header 6 + 2 * 3 = 12, patched to 13. A
// scan with no components gets the matching length 6, so only its count is wrong. Height 8193 is
// 0x2001, written as 0x20 and 0x01.
const ErrorCase kCases[] = {
    {"junk_100_before_soi", [] { return withJunk(base(), 100); }, 0},
    {"junk_511_before_soi_last_in_window", [] { return withJunk(base(), 511); }, 0},
    {"junk_512_before_soi_outside_window", [] { return withJunk(base(), 512); }, kJpegNoStartOfImage},
    {"soi_found_by_search_not_followed_by_marker",
     [] { return Bytes{0x11, 0x22, 0xFF, 0xD8, 0x00, 0xFF, 0xD9}; }, kJpegNoStartOfImage},
    {"app_and_com_of_correct_length_skipped",
     [] { return afterSoi(base(), {0xFF, 0xE1, 0x00, 0x04, 0xAA, 0xBB, 0xFF, 0xFE, 0x00, 0x05, 'a', 'b', 'c'}); }, 0},
    {"app_length_1", [] { return afterSoi(base(), {0xFF, 0xE0, 0x00, 0x01}); }, kJpegSegmentLength},
    {"arithmetic_sof9", [] { return patched(base(), markerAt(base(), 0xC0) + 1, 0xC9); }, kJpegArithmetic},
    {"arithmetic_encoded_file",
     [] {
         EncodeOptions o = colour();
         o.arithmetic = true;
         return encodeJpeg(o);
     },
     kJpegArithmetic},
    {"dac_segment", [] { return afterSoi(base(), {0xFF, 0xCC, 0x00, 0x06, 0x00, 0x10, 0x10, 0x11}); }, kJpegArithmetic},
    {"precision_12", [] { return patched(base(), markerAt(base(), 0xC0) + kSofPrecision, 12); }, kJpegPrecision},
    {"height_0", [] { return patched(patched(base(), markerAt(base(), 0xC0) + kSofHeight, 0), markerAt(base(), 0xC0) + kSofHeight + 1, 0); }, kJpegHeight},
    {"height_8193", [] { return patched(patched(base(), markerAt(base(), 0xC0) + kSofHeight, 0x20), markerAt(base(), 0xC0) + kSofHeight + 1, 0x01); }, kJpegHeight},
    {"width_0", [] { return patched(patched(base(), markerAt(base(), 0xC0) + kSofWidth, 0), markerAt(base(), 0xC0) + kSofWidth + 1, 0); }, kJpegWidth},
    {"five_frame_components", [] { return patched(base(), markerAt(base(), 0xC0) + kSofCount, 5); }, kJpegFrameComponents},
    {"frame_length_wrong", [] { return patched(base(), markerAt(base(), 0xC0) + kSofLength + 1, 18); }, kJpegFrameLength},
    {"four_components_cmyk",
     [] {
         EncodeOptions o = colour();
         o.cmyk = true;
         return encodeJpeg(o);
     },
     kJpegComponentCount},
    {"lossless_sof3", [] { return patched(base(), markerAt(base(), 0xC0) + 1, 0xC3); }, kJpegFrameType},
    {"luma_sampled_3x1", [] { return patched(base(), markerAt(base(), 0xC0) + kSofFirst + 1, 0x31); }, kJpegSampling},
    {"chroma_sampled_2x1", [] { return patched(base(), markerAt(base(), 0xC0) + kSofFirst + 4, 0x21); }, kJpegSampling},
    {"undefined_quant_table", [] { return patched(base(), markerAt(base(), 0xC0) + kSofFirst + 2, 3); }, kJpegUndefinedQuant},
    {"dht_counts_sum_256",
     [] {
         // The 16 counts start at offset 5, after marker, length and slot. 255 codes of 16 bits
         // and one of 15 bits bring the sum to at least 256, whatever the other counts are.
         const size_t at = markerAt(base(), 0xC4);
         return patched(patched(base(), at + 5 + 15, 255), at + 5 + 14, 1);
     },
     kJpegHuffmanCounts},
    {"dht_slot_8", [] { return patched(base(), markerAt(base(), 0xC4) + 4, 0x14); }, kJpegHuffmanSlot},
    {"dht_length_short", [] { return patched(base(), markerAt(base(), 0xC4) + 3, 10); }, kJpegHuffmanLength},
    {"dqt_length_1", [] { return afterSoi(base(), {0xFF, 0xDB, 0x00, 0x01}); }, kJpegQuantLengthBelow2},
    {"dqt_table_4", [] { return patched(base(), markerAt(base(), 0xDB) + 4, 0x04); }, kJpegQuantNumber},
    {"dqt_length_short", [] { return afterSoi(base(), {0xFF, 0xDB, 0x00, 0x10, 0x00, 1, 2, 3}); }, kJpegQuantLength},
    {"dri_length_5", [] { return afterSoi(base(), {0xFF, 0xDD, 0x00, 0x05, 0x00, 0x01, 0x00}); }, kJpegRestartLength},
    {"tem_marker", [] { return afterSoi(base(), {0xFF, 0x01}); }, kJpegUnexpectedMarker},
    {"restart_marker_in_headers", [] { return afterSoi(base(), {0xFF, 0xD0}); }, kJpegUnexpectedMarker},
    {"eoi_before_first_scan",
     [] {
         Bytes j = base();
         // Cuts at the scan header and appends an end marker, so the tables and the frame are
         // whole but no scan follows.
         j.resize(markerAt(j, 0xDA));
         j.push_back(0xFF);
         j.push_back(0xD9);
         return j;
     },
     kJpegUnexpectedMarker},
    {"scan_length_wrong", [] { return patched(base(), markerAt(base(), 0xDA) + 3, 13); }, kJpegScanHeader},
    {"scan_with_no_components",
     [] { return patched(patched(base(), markerAt(base(), 0xDA) + 4, 0), markerAt(base(), 0xDA) + 3, 6); },
     kJpegScanHeader},
    {"scan_selects_unknown_component", [] { return patched(base(), markerAt(base(), 0xDA) + 5, 77); }, kJpegScanComponent},
    {"scan_uses_undefined_huffman_table", [] { return patched(base(), markerAt(base(), 0xDA) + 6, 0x33); }, kJpegUndefinedHuffman},
    {"progressive_dc_scan_with_se_1",
     [] {
         const Bytes p = encodeJpeg(progressive());
         // For three components the spectral start is at 5 + 2 * 3 = 11 and the end at 12. A
         // progressive DC scan must have 0 in both.
         return patched(p, markerAt(p, 0xDA) + sosSpectralStart(3) + 1, 1);
     },
     kJpegSpectralSelection},
    {"progressive_se_below_ss",
     [] {
         const Bytes p = encodeJpeg(progressive());
         const size_t at = markerAt(p, 0xDA, 1);  // the second scan: one component, AC 1..5
         // 6 and 5 are both valid positions, so only their order is wrong.
         return patched(patched(p, at + sosSpectralStart(1), 6), at + sosSpectralStart(1) + 1, 5);
     },
     kJpegSpectralSelection},
    {"progressive_se_64",
     [] {
         const Bytes p = encodeJpeg(progressive());
         // Positions run from 0 to 63, so 64 is the first value out of range.
         return patched(p, markerAt(p, 0xDA, 1) + sosSpectralStart(1) + 1, 64);
     },
     kJpegSpectralSelection},
    {"progressive_ac_scan_with_three_components",
     [] {
         const Bytes p = encodeJpeg(progressive());
         const size_t at = markerAt(p, 0xDA) + sosSpectralStart(3);
         // Turns the opening DC scan into AC 1..5. That range is valid, but a progressive AC scan
         // may hold just one component and this one has three.
         return patched(patched(p, at, 1), at + 1, 5);
     },
     kJpegSpectralSelection},
    {"progressive_refinement_ah_not_al_plus_1",
     [] {
         const Bytes p = encodeJpeg(progressive());
         // The byte holds Ah in its high half and Al in its low half. 0x31 means 3 and 1, where a
         // refinement to 1 needs Ah = 2.
         return patched(p, markerAt(p, 0xDA) + sosSpectralStart(3) + 2, 0x31);
     },
     kJpegSuccessiveApprox},
    {"restart_marker_missing",
     [] {
         Bytes j = encodeJpeg(withRestarts());
         const size_t at = markerAt(j, 0xD0);
         // Removes both marker bytes, so the next interval's data follows directly where a restart
         // is due.
         j.erase(j.begin() + at, j.begin() + at + 2);
         return j;
     },
     kJpegRestartMarker},
    {"restart_marker_out_of_sequence",
     [] {
         const Bytes j = encodeJpeg(withRestarts());
         // 0xD3 now follows 0xD0, where the cycle of restart numbers calls for 0xD1.
         return patched(j, markerAt(j, 0xD1) + 1, 0xD3);
     },
     kJpegRestartMarker},
    {"ac_run_past_63", acRunPast63, kJpegCorruptData},
    // Data that ends early: the file cut anywhere, or a scan holding less than the size
    // in the frame header needs. Grey filled in for the rest would pass for a picture.
    {"cut_in_the_frame_header",
     [] {
         Bytes j = base();
         // Six bytes keep the marker, the length, the precision and the first of the two height
         // bytes.
         j.resize(markerAt(j, 0xC0) + 6);
         return j;
     },
     kJpegDataEnds},
    {"headers_only_cut_before_the_scan",
     [] {
         Bytes j = base();
         // Same cut as in eoi_before_first_scan, but without an end marker, so the code is that of
         // missing data and not of an unexpected marker.
         j.resize(markerAt(j, 0xDA));
         return j;
     },
     kJpegDataEnds},
    {"cut_inside_the_entropy_data",
     [] {
         Bytes j = base();
         const size_t scan = markerAt(j, 0xDA);
         j.resize(scan + (j.size() - scan) / 2);  // headers whole, entropy data cut
         return j;
     },
     kJpegDataEnds},
    {"cut_inside_a_restart_interval",
     [] {
         Bytes j = encodeJpeg(withRestarts());
         // Keeps the second restart marker and a single byte of the interval after it.
         j.resize(markerAt(j, 0xD1) + 3);
         return j;
     },
     kJpegDataEnds},
    {"progressive_cut_at_two_thirds",
     [] {
         Bytes j = encodeJpeg(progressive());
         j.resize(j.size() * 2 / 3);
         return j;
     },
     kJpegDataEnds},
    {"progressive_cut_between_scans",
     [] {
         Bytes j = encodeJpeg(progressive());
         j.resize(markerAt(j, 0xDA, 2));  // two whole scans, the rest missing
         return j;
     },
     kJpegDataEnds},
    {"frame_taller_than_its_data",
     [] { return patched(base(), markerAt(base(), 0xC0) + kSofHeight + 1, 240); },
     kJpegScanShort},
    {"progressive_frame_taller_than_its_data",
     [] {
         const Bytes p = encodeJpeg(progressive());
         // Raises the height from 24 to 240 through its low byte. The file still has its end
         // marker, so the scan counts as too short and not the data as cut off.
         return patched(p, markerAt(p, 0xC2) + kSofHeight + 1, 240);
     },
     kJpegScanShort},
    {"sequential_lacking_only_its_end_marker_decodes",
     [] {
         Bytes j = base();
         j.resize(j.size() - 2);
         return j;
     },
     0},
    {"component_in_no_scan_decodes", unscannedComponentFile, 0},
    {"grey_sampled_2x2_is_one_block_mcu",
     [] {
         const Bytes g = encodeJpeg(grey());
         // A scan of one component has one block per MCU whatever its sampling factors, so the
         // 32x24 picture still needs 4 * 3 = 12 blocks and the data fits.
         return patched(g, markerAt(g, 0xC0) + kSofFirst + 1, 0x22);
     },
     0},
};

// GoogleTest finds this overload by argument type and prints the case name in place of the
// object's raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class DecoderErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(DecoderErrors, GiveTheirCode) {
    const ErrorCase& c = GetParam();
    EXPECT_EQ(decodeAll(c.make()), c.code) << c.name;
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, DecoderErrors, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// ---- the protocol around a failure -------------------------------------------------------

// Every code a failure can record has its own words, so a message never falls back
// to a bare number.
TEST(DecoderFailure, EveryCodeIsSaidInWords) {
    // Codes with the fallback text are skipped, and insert reports false for a text already seen.
    // The range covers 36 codes, of which three are unused, hence 33; a new code needs the count,
    // and perhaps the range, adjusted.
    std::set<std::string> seen;
    for (int code = -200; code >= -235; --code) {
        const std::string text = jpegErrorText(code);
        if (text == "unknown decoder error") continue;
        EXPECT_TRUE(seen.insert(text).second) << code << " says the same as another code: " << text;
    }
    EXPECT_EQ(seen.size(), 33u);  // -200 to -235 less the unused -214, -220, -224
    EXPECT_STREQ(jpegErrorText(kJpegDataEnds), "the data ends before the last scan");
    EXPECT_STREQ(jpegErrorText(-1), "unknown decoder error");
}

TEST(DecoderFailure, LaterCallsReturnMinusOneAndTheStreamIsDetached) {
    // 600 bytes of junk push the start marker out of the search window, so the constructor itself
    // fails and detaches the stream.
    const Bytes bad = withJunk(base(), 600);
    MemoryStream stream(bad);
    {
        // The inner scope destroys the decoder before the last two checks, which would otherwise
        // miss a second detach by the destructor.
        JpegDecoder decoder(&stream, true);
        EXPECT_EQ(decoder.errorCode(), kJpegNoStartOfImage);
        EXPECT_EQ(stream.detaches, 1);
        EXPECT_EQ(decoder.begin(), -1);
        unsigned char* row = nullptr;
        int length = 0;
        EXPECT_EQ(decoder.decodeRow(&row, &length), -1);
    }
    EXPECT_EQ(stream.attaches, 1);
    EXPECT_EQ(stream.detaches, 1);  // not again on destruction
}

// The headers of this file are valid, so begin succeeds and the first row meets the bad run. That
// call returns the code itself; later ones return -1 while errorCode keeps the first cause.
TEST(DecoderFailure, DecodeRowReportsCorruptDataAndKeepsTheCode) {
    const Bytes bad = acRunPast63();
    MemoryStream stream(bad);
    JpegDecoder decoder(&stream, true);
    ASSERT_EQ(decoder.begin(), 0);
    unsigned char* row = nullptr;
    int length = 0;
    EXPECT_EQ(decoder.decodeRow(&row, &length), kJpegCorruptData);
    EXPECT_EQ(decoder.errorCode(), kJpegCorruptData);
    EXPECT_EQ(decoder.decodeRow(&row, &length), -1);
    EXPECT_FALSE(decoder.ready());
}

TEST(DecoderFailure, StreamReadErrorIsMinus232) {
    const Bytes big = encodeJpeg([] {
        EncodeOptions o = colour();
        // The file has to need enough reads of 4096 bytes for the latest failure setting, 3, to
        // take effect; a 32x24 picture could be complete before that.
        o.width = o.height = 256;
        return o;
    }());
    for (int failing : {0, 1, 3}) {
        MemoryStream stream(big, 4096);
        stream.failAfterReads = failing;
        EXPECT_EQ(decodeAllFrom(stream), kJpegReadError) << "read " << failing;
    }
}

// decodeRow gives -1 before begin, 0 for each of the 24 rows and 1 on every call tried after them,
// which is not an error. A second begin returns 0 and costs no rows. Grey has one byte per pixel,
// so a row's length equals the width, 32.
TEST(DecoderCalls, RowsBeforeBeginAndAfterTheEnd) {
    const Bytes j = encodeJpeg(grey());
    MemoryStream stream(j);
    JpegDecoder decoder(&stream, false);
    unsigned char* row = nullptr;
    int length = 0;
    EXPECT_EQ(decoder.decodeRow(&row, &length), -1);  // not begun
    ASSERT_EQ(decoder.begin(), 0);
    EXPECT_EQ(decoder.begin(), 0);  // already begun
    EXPECT_EQ(decoder.bytesPerPixel(), 1);
    for (int r = 0; r < 24; ++r) {
        ASSERT_EQ(decoder.decodeRow(&row, &length), 0);
        EXPECT_EQ(length, 32);
    }
    EXPECT_EQ(decoder.decodeRow(&row, &length), 1);
    EXPECT_EQ(decoder.decodeRow(&row, &length), 1);
    EXPECT_EQ(decoder.errorCode(), 0);
}

// 4:2:0 with width 17: rows of 68 bytes, and every 2x2 square shares one chroma pair,
// which shows as equal colour differences (R - G, B - G are Y-free up to clamping).
TEST(DecoderOutput, ChromaIsRepeatedOverEachSquare) {
    EncodeOptions o;
    o.width = 17;
    o.height = 9;
    o.layout = Layout::S420;
    o.quality = 95;
    const Bytes j = encodeJpeg(o);
    MemoryStream stream(j);
    JpegDecoder decoder(&stream, true);
    ASSERT_EQ(decoder.begin(), 0);
    std::vector<Bytes> rows;
    unsigned char* row = nullptr;
    int length = 0;
    while (decoder.decodeRow(&row, &length) == 0) {
        EXPECT_EQ(length, 68);
        // Copies the row, so the comparison below does not depend on the pointer staying valid
        // after the next call.
        rows.emplace_back(row, row + length);
    }
    ASSERT_EQ(rows.size(), 9u);
    // Compare against the decoder's own conversion of a flat luma: the chroma offsets
    // R - Y and B - Y must agree within each square wherever nothing clamps.
    int squaresChecked = 0;
    // Visits whole squares only: 4 down and 8 across make 32. The odd last row and column have no
    // partner and are left out.
    for (int y = 0; y + 1 < 9; y += 2) {
        for (int x = 0; x + 1 < 17; x += 2) {
            auto px = [&](int dx, int dy, int c) { return int(rows[y + dy][(x + dx) * 4 + c]); };
            bool clamped = false;
            // d numbers the four pixels of a square: its low bit is the column, its high bit the
            // row, so d = 2 is the lower left one. A channel at 0 or 255 may have been clamped,
            // which breaks the equality tested below.
            for (int d = 0; d < 4; ++d)
                for (int c = 0; c < 3; ++c) clamped = clamped || px(d & 1, d >> 1, c) == 0 || px(d & 1, d >> 1, c) == 255;
            if (clamped) continue;
            ++squaresChecked;
            // Y cancels out of R - B. With offsets of +30 for red and -10 for blue, Y = 100 gives
            // 130 - 90 and Y = 120 gives 150 - 110, both 40, so the four pixels must agree
            // exactly.
            const int rb = px(0, 0, 0) - px(0, 0, 2);
            for (int d = 1; d < 4; ++d) EXPECT_EQ(px(d & 1, d >> 1, 0) - px(d & 1, d >> 1, 2), rb) << x << "," << y;
        }
    }
    // Fails if clamping ruled out so many of the 32 squares that the test would show little.
    EXPECT_GT(squaresChecked, 10);
}

}  // namespace

namespace {

TEST(FileStreamProtocol, ReadsFullThenShortThenReportsTheEnd) {
    // The process id keeps runs going on at the same time from sharing a file.
    const std::string path = "/tmp/assets_filestream_" + std::to_string(getpid());
    ASSERT_TRUE(writeFile(path, Bytes(5000, 0x5A)));
    FileStream stream;
    unsigned char buffer[4096];
    bool end = false;
    EXPECT_EQ(stream.read(buffer, 4096, end), -1);  // nothing open
    // open returns true on failure, so the ASSERT_FALSE calls below demand success. After a failed
    // open, read gives -1 as if nothing had been opened.
    EXPECT_TRUE(stream.open("/nonexistent/textures/none.jpg"));
    EXPECT_EQ(stream.read(buffer, 4096, end), -1);
    ASSERT_FALSE(stream.open(path.c_str()));
    EXPECT_EQ(stream.read(buffer, 4096, end), 4096);
    EXPECT_FALSE(end);
    // 5000 - 4096 leaves 904 bytes, and the read that comes up short is the one that sets end.
    EXPECT_EQ(stream.read(buffer, 4096, end), 904);
    EXPECT_TRUE(end);
    // Cleared by hand, so the next check proves that a read at the end of the file sets the flag
    // again and returns 0, not -1.
    end = false;
    EXPECT_EQ(stream.read(buffer, 4096, end), 0);
    EXPECT_TRUE(end);
    ASSERT_FALSE(stream.open(path.c_str()));  // reopening clears the end
    end = false;
    EXPECT_EQ(stream.read(buffer, 4096, end), 4096);
    EXPECT_FALSE(end);
    stream.close();
    EXPECT_EQ(stream.read(buffer, 4096, end), -1);
    std::remove(path.c_str());
}

}  // namespace
