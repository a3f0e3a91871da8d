// The generator's writers, on small inputs whose files can be checked field by
// field: the .3dc and .asc layouts, the JPEG options, black staying black.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "image.h"
#include "jpeg_writer.h"
#include "meshes.h"
#include "pack_files.h"

namespace {

// All nine coordinates differ, so a swapped axis or vertex shows up, and each is exact in binary,
// which allows comparing floats for equality.
datagen::TriMesh oneTriangle() {
    datagen::TriMesh m;
    m.positions = {1, 2, 3, 4, 5, 6, 7, 8, 9.5f};
    m.normals = {0, 0, 1, 0, 1, 0, 1, 0, 0};
    m.indices = {0, 1, 2};
    return m;
}

}  // namespace

TEST(Writers, ThreeDcLaysOutCountsPositionsNormalsIndices) {
    std::vector<uint8_t> file = datagen::encode3dc(oneTriangle());
    // Three vertices and one face: 8 + 72 + 12 = 92. Asserted first because the raw read below
    // indexes into the file.
    ASSERT_EQ(file.size(), 92u);  // 8 + 24 V + 12 F
    Mesh3dc m;
    ASSERT_EQ(parse3dc(file, &m), "");
    EXPECT_EQ(m.vertexCount, 3);
    EXPECT_EQ(m.triangleCount, 1);
    EXPECT_EQ(m.positions, oneTriangle().positions);
    EXPECT_EQ(m.normals, oneTriangle().normals);
    EXPECT_EQ(m.indices, oneTriangle().indices);
    float first;
    // Reads byte 44 directly, independently of the parser; memcpy avoids any alignment demand on
    // the byte buffer.
    std::memcpy(&first, &file[8 + 12 * 3], 4);  // first normal starts at 8 + 12V
    EXPECT_EQ(first, 0.0f);
}

TEST(Writers, AscWritesZUpLabelledObjects) {
    datagen::AscObject a{"A", oneTriangle()}, b{"B", oneTriangle()};
    std::vector<uint8_t> bytes = datagen::encodeAsc({a, b});
    AscFile file;
    ASSERT_EQ(parseAsc(std::string(bytes.begin(), bytes.end()), &file), "");
    EXPECT_EQ(file.materialBlocks, 1);
    ASSERT_EQ(file.objects.size(), 2u);
    // Our (x, y, z) is written X = x, Y = z, Z = y; the reader swaps back.
    const std::vector<float> expected = {1, 3, 2, 4, 6, 5, 7, 9.5f, 8};
    // Checks the second object, so its vertices must stay apart from the first's. The values pass
    // through decimal text, hence the small tolerance.
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(file.objects[1].positions[i], expected[i], 1e-5);
    EXPECT_EQ(file.objects[0].faces, (std::vector<int>{0, 1, 2}));
}

TEST(Writers, JpegOptionsReachTheFile) {
    using datagen::Sampling;
    struct Case {
        datagen::JpegEncoding enc;
        // 0xC0 marks a baseline frame and 0xC2 a progressive one, following the first field of
        // enc.
        uint8_t frameMarker;
        // Horizontal factor in the high four bits, vertical in the low: 0x21 is 4:2:2, 0x12 is
        // 4:4:0.
        uint8_t lumaSampling;
        bool restart;
    };
    const Case cases[] = {
        {{false, Sampling::S420, 0, 90}, 0xC0, 0x22, false},
        {{true, Sampling::S422, 0, 90}, 0xC2, 0x21, false},
        {{false, Sampling::S444, 2, 90}, 0xC0, 0x11, true},
        {{false, Sampling::S440, 0, 90}, 0xC0, 0x12, false},
        {{true, Sampling::S444, 1, 90}, 0xC2, 0x11, true},
    };
    // A smooth colour ramp, 64 x 32.
    std::vector<uint8_t> rgb(64 * 32 * 3);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = &rgb[(y * 64 + x) * 3];
            // The largest values are 252 and 248, so neither ramp wraps around in a byte.
            p[0] = uint8_t(x * 4), p[1] = uint8_t(y * 8), p[2] = 128;
        }
    for (const Case& c : cases) {
        std::vector<uint8_t> f = datagen::encodeJpeg(rgb.data(), 64, 32, c.enc);
        bool frameSeen = false, restartSeen = false;
        // Walks the header segments, starting after the two-byte start-of-image marker. The bound
        // keeps the furthest read, f[i + 11], inside the file.
        for (size_t i = 2; i + 12 < f.size() && f[i] == 0xFF;) {
            uint8_t marker = f[i + 1];
            // Big-endian, and it counts its own two bytes but not the marker, so 2 + len lands on
            // the next marker.
            size_t len = size_t(f[i + 2]) << 8 | f[i + 3];
            if (marker == c.frameMarker) {
                frameSeen = true;
                EXPECT_EQ(f[i + 9], 3);  // colour
                // Counted from the 0xFF: length at 2, precision 4, height 5, width 7, component
                // count 9, first component's id 10, its sampling 11.
                EXPECT_EQ(f[i + 11], c.lumaSampling);
            }
            if (marker == 0xDD) restartSeen = (f[i + 4] | f[i + 5]) != 0;
            // Entropy-coded data follows the scan header and has no segment lengths to step over.
            if (marker == 0xDA) break;
            i += 2 + len;
        }
        EXPECT_TRUE(frameSeen);
        EXPECT_EQ(restartSeen, c.restart);
        int w, h;
        std::vector<uint8_t> back;
        ASSERT_TRUE(datagen::decodeJpeg(f, &w, &h, &back));
        ASSERT_EQ(back.size(), rgb.size());
        double err = 0;
        for (size_t i = 0; i < rgb.size(); ++i) err += std::abs(int(back[i]) - int(rgb[i]));
        // Mean error per byte over 6144 bytes; the smooth ramp keeps the loss from chroma
        // subsampling small.
        EXPECT_LT(err / rgb.size(), 3.0);
    }
}

TEST(Writers, BlackStaysBlackAndWhiteReachesFull) {
    datagen::Image img(16, 16);
    // Out-of-range values must clamp: 2.0 to 255, and the -0.2 below to 0. Half scale is 127.5, so
    // the check on blue accepts 127 to 129.
    img.set(3, 3, {1.0f, 2.0f, 0.5f});
    img.set(4, 4, {0.001f, 0.0f, -0.2f});
    std::vector<uint8_t> b = datagen::toBytes(img);
    EXPECT_EQ(b[(3 * 16 + 3) * 3], 255);
    EXPECT_EQ(b[(3 * 16 + 3) * 3 + 1], 255);
    EXPECT_NEAR(b[(3 * 16 + 3) * 3 + 2], 128, 1);
    EXPECT_EQ(b[(4 * 16 + 4) * 3 + 1], 0);
    EXPECT_EQ(b[(4 * 16 + 4) * 3 + 2], 0);
    for (int i = 0; i < 16 * 16; ++i)
        if (i != 3 * 16 + 3 && i != 4 * 16 + 4) {
            // The OR is zero only when all three channels are; the two pixels set above are
            // skipped.
            EXPECT_EQ(b[i * 3] | b[i * 3 + 1] | b[i * 3 + 2], 0) << i;
        }
}
