#include "toolkit/filters.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// An image placed between two inaccessible pages: any read before its first byte
// or after its last one ends the test with a crash instead of passing silently.
// The images here are whole numbers of pages (196608 and 49152 bytes).
class GuardedImage {
public:
    explicit GuardedImage(size_t size) {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        size_t body = (size + page - 1) / page * page;
        length_ = body + 2 * page;
        base_ = static_cast<std::uint8_t*>(
            mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(base_, page, PROT_NONE);
        mprotect(base_ + page + body, page, PROT_NONE);
        data_ = base_ + page + body - size;  // flush against the back guard
        flush_ = body == size;               // and then against the front one too
    }
    ~GuardedImage() { munmap(base_, length_); }
    std::uint8_t* data() { return data_; }
    bool guardedBothEnds() const { return flush_; }

private:
    size_t length_ = 0;
    std::uint8_t* base_ = nullptr;
    std::uint8_t* data_ = nullptr;
    bool flush_ = false;
};

struct Tap {
    int dx, dy, weight;  // around the centre pixel, three rows on from the written pixel
};

// The star as drawn on the image: the centre's row at +-1 and +-2 pixels, its column
// at +-1 and +-3 rows, and the corners 3 pixels and 3 rows away.
const Tap kStar[12] = {{-1, 0, 2}, {1, 0, 2}, {-2, 0, 1}, {2, 0, 1}, {0, -1, 2}, {0, 1, 2},
                       {0, -3, 1}, {0, 3, 1}, {-3, -3, 1}, {3, -3, 1}, {-3, 3, 1}, {3, 3, 1}};

struct BlurCase {
    const char* name;
    int width;
    int count;
    int channel;
    void (*blur)(const std::uint8_t*, std::uint8_t*, int);
};

class StarBlur : public ::testing::TestWithParam<BlurCase> {};

TEST_P(StarBlur, OneBrightByteSpreadsToTheStar) {
    const BlurCase& c = GetParam();
    const int size = c.width * c.width * 3;
    GuardedImage source(size);
    std::memset(source.data(), 0, size);
    const int px = 40, py = 50;  // bright source pixel, well inside
    source.data()[3 * (py * c.width + px) + c.channel] = 160;
    std::vector<std::uint8_t> destination(size, 0xAB);
    c.blur(source.data(), destination.data(), c.channel);

    // Destination pixel k sees the bright pixel when that pixel sits at a star tap of
    // the centre k + 3 width, so k = bright - 3 width - tap.
    std::vector<int> expected(c.width * c.width, 0);
    for (const Tap& t : kStar) expected[(py - 3 - t.dy) * c.width + (px - t.dx)] += 160 * t.weight / 16;
    for (int k = 0; k < c.count; ++k) {
        for (int b = 0; b < 3; ++b)
            ASSERT_EQ(destination[3 * k + c.channel + b], expected[k]) << c.name << " pixel " << k << " byte " << b;
    }
    // Untouched: the bytes before the channel offset and the tail after the count.
    for (int i = 0; i < c.channel; ++i) EXPECT_EQ(destination[i], 0xAB);
    for (int i = 3 * c.count + c.channel; i < size; ++i) ASSERT_EQ(destination[i], 0xAB) << c.name << " byte " << i;
}

TEST_P(StarBlur, ReadsNothingOutsideTheImage) {
    const BlurCase& c = GetParam();
    const int size = c.width * c.width * 3;
    GuardedImage source(size);
    ASSERT_TRUE(source.guardedBothEnds());
    std::memset(source.data(), 255, size);
    std::vector<std::uint8_t> destination(size, 0);
    for (int channel : {0, 1, 2, 9, 24, 100, 255}) {
        c.blur(source.data(), destination.data(), channel);
        // Samples before the start read as 0: the first pixels lose their -9 tap (weight 1).
        const int firstFull = (9 - channel + 2) / 3 > 0 ? (9 - channel + 2) / 3 : 0;
        for (int k = 0; k < firstFull; ++k) EXPECT_EQ(destination[3 * k + channel], 15 * 255 / 16) << channel;
        EXPECT_EQ(destination[3 * firstFull + channel], 255) << channel;
        // With a large offset the last pixels' far taps fall past the end and read as 0.
        const int last = 3 * (c.count - 1) + channel;
        const bool farInside = last + 6 * 3 * c.width + 9 < size;
        EXPECT_EQ(destination[last] == 255, farInside) << c.name << " offset " << channel;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StarBlur,
                         ::testing::Values(BlurCase{"blur256_red", 256, 63990, 0, starBlur256},
                                           BlurCase{"blur256_green", 256, 63990, 1, starBlur256},
                                           BlurCase{"blur128_red", 128, 15350, 0, starBlur128},
                                           BlurCase{"blur128_blue", 128, 15350, 2, starBlur128}),
                         [](const ::testing::TestParamInfo<BlurCase>& info) { return std::string(info.param.name); });

TEST(StarBlur, FlatGreyStaysFlatAndTheSumIsShiftedDown) {
    std::vector<std::uint8_t> source(256 * 256 * 3), destination(256 * 256 * 3);
    // Every byte 17: the twelve taps of weight 16 in total give 272 >> 4 = 17.
    std::fill(source.begin(), source.end(), 17);
    starBlur256(source.data(), destination.data(), 0);
    for (int k = 3; k < 63990; ++k) ASSERT_EQ(destination[3 * k], 17) << k;
    // Bytes of 31 with one dark column of red bytes at x = 100.
    std::fill(source.begin(), source.end(), 31);
    for (int y = 0; y < 256; ++y) source[3 * (y * 256 + 100)] = 0;
    starBlur256(source.data(), destination.data(), 0);
    // Pixel k on the column (x = 100) has its centre on the column too: the column taps
    // (weight 6) see 0, the rest (weight 10) see 31: 310 >> 4 = 19.
    EXPECT_EQ(destination[3 * (20 * 256 + 100)], 19);
    // One pixel to its left: the +1 row tap (weight 2) is dark: 14 * 31 = 434 >> 4 = 27.
    EXPECT_EQ(destination[3 * (20 * 256 + 99)], 27);
    // Three pixels to its left: two corners (weight 1 each) are dark: 14 * 31 >> 4 = 27.
    EXPECT_EQ(destination[3 * (20 * 256 + 97)], 27);
    // Two pixels to its left: the +2 row tap (weight 1) is dark: 15 * 31 = 465 >> 4 = 29.
    EXPECT_EQ(destination[3 * (20 * 256 + 98)], 29);
}

TEST(RemapThroughTable, EveryByteGoesThroughTheTable) {
    std::vector<std::uint8_t> image(256 * 256 * 3);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    const std::vector<std::uint8_t> before = image;
    // A posterising table as scene 0 builds it: steps of 20, entry 255 kept at 0xEE.
    std::uint8_t table[256];
    for (int i = 0; i < 255; ++i) table[i] = static_cast<std::uint8_t>(20 * (i / 20));
    table[255] = 0xEE;
    remapThroughTable(image.data(), table);
    for (size_t i = 0; i < image.size(); ++i) ASSERT_EQ(image[i], table[before[i]]) << i;
    EXPECT_EQ(table[before[0]], 0);
    // Hand-checked bytes: 7 * 37 + 0 = 259 -> 3 -> 0; 7 * 300 + 1 = 2101 -> 53 -> 40.
    EXPECT_EQ(image[37], 0);
    EXPECT_EQ(image[300], 40);
}

}  // namespace
