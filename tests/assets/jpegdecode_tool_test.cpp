// build/jpegdecode: what it writes (PPM, PGM), how it fails, and pictures made by another
// encoder (ffmpeg's, when it is installed) decoded the same as libjpeg-turbo does.

#include "jpeg_support.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Largest accepted difference from libjpeg-turbo in a single sample, on the scale 0 to 255.
constexpr int kFastBound = 6;  // as in the differential test
constexpr int kPortableBound = 1;


// A file that cannot be opened gives the same empty result as an empty one.
Bytes readFile(const std::string& path) {
    Bytes b;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return b;
    // An int, not a char, so that a data byte 0xFF stays distinct from EOF.
    int c;
    while ((c = std::fgetc(f)) != EOF) b.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return b;
}

struct ToolRun {
    // The exit code, or -1 if the command could not be started or did not exit normally.
    int status;
    std::string out;
};

// The command goes through a shell, which splits args at spaces, so paths must not contain any.
// stderr is discarded, so out holds only what the tool prints to standard output.
ToolRun jpegdecode(const std::string& args) {
    ToolRun run{-1, ""};
    FILE* p = popen((std::string(JPEGDECODE_PATH) + " " + args + " 2>/dev/null").c_str(), "r");
    if (!p) return run;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) run.out += buffer;
    const int status = pclose(p);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Parses a binary PPM/PGM into a Decoded.
Decoded readPnm(const std::string& path) {
    Decoded d;
    const Bytes b = readFile(path);
    int maxValue = 0, consumed = 0;
    char kind = 0;
    // %n is not counted in the result, hence 4. It stops before the single whitespace byte that
    // ends the header: for a 37x21 colour file consumed is 12 and the pixels start at byte 13. A
    // trailing space in the format would also swallow pixel bytes that look like whitespace.
    if (std::sscanf(reinterpret_cast<const char*>(b.data()), "P%c %d %d %d%n", &kind, &d.width, &d.height, &maxValue,
                    &consumed) != 4)
        return d;
    d.channels = kind == '6' ? 3 : 1;
    d.pixels.assign(b.begin() + consumed + 1, b.end());
    return d;
}

// 37x21 fills neither 8x8 blocks nor 16x16 MCUs evenly, so the edges must be cropped: the 4:2:0
// picture takes 3 by 2 MCUs. The tool uses the fast transform unless given --portable, which is
// why decodeOurs gets !portable.
TEST(JpegdecodeTool, WritesWhatTheDecoderDelivers) {
    for (Layout layout : {Layout::S420, Layout::Grey}) {
        EncodeOptions o;
        o.width = 37;
        o.height = 21;
        o.layout = layout;
        o.process = Process::Progressive;
        const Bytes jpeg = encodeJpeg(o);
        const std::string in = scratchFolder() + "/in.jpg", out = scratchFolder() + "/out.ppm";
        ASSERT_TRUE(writeFile(in, jpeg));
        for (bool portable : {false, true}) {
            const ToolRun run = jpegdecode((portable ? "--portable " : "") + in + " " + out);
            ASSERT_EQ(run.status, 0) << run.out;
            const Bytes file = readFile(out);
            const std::string header = layout == Layout::Grey ? "P5\n37 21\n255\n" : "P6\n37 21\n255\n";
            ASSERT_EQ(std::string(file.begin(), file.begin() + header.size()), header);
            const Decoded written = readPnm(out);
            const Decoded direct = decodeOurs(jpeg, !portable);
            EXPECT_EQ(written.pixels, direct.pixels) << (portable ? "portable" : "fast");
        }
    }
}

// Status 1 covers input that cannot be opened or decoded, status 2 wrong arguments. The junk is
// 600 times the letter A, so it lacks the marker a JPEG starts with.
TEST(JpegdecodeTool, DecoderErrorPrintsTheCodeAndWritesNothing) {
    const std::string in = scratchFolder() + "/junk.jpg", out = scratchFolder() + "/never.ppm";
    ASSERT_TRUE(writeFile(in, Bytes(600, 0x41)));
    const ToolRun run = jpegdecode(in + " " + out);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "error -217\n");
    EXPECT_EQ(access(out.c_str(), F_OK), -1);

    EXPECT_EQ(jpegdecode("/nonexistent.jpg " + out).status, 1);
    EXPECT_EQ(jpegdecode("only-one-argument").status, 2);
}

// ffmpeg has a JPEG encoder of its own (tables, Huffman codes, markers of its own).
TEST(OtherEncoders, FfmpegPicturesDecodeLikeLibjpegTurbo) {
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg not installed";
    // 333x199 and 200x120 end inside a 16x16 MCU; the other two sizes are whole multiples.
    const char* const sources[] = {"testsrc2=size=320x240", "mandelbrot=size=256x256", "testsrc2=size=333x199",
                                   "cellauto=size=200x120:rule=110"};
    int n = 0;
    for (const char* source : sources) {
        const std::string jpg = scratchFolder() + "/ffmpeg" + std::to_string(n++) + ".jpg";
        const std::string command =
            std::string("ffmpeg -v error -y -f lavfi -i ") + source + " -frames:v 1 -pix_fmt yuvj420p -q:v 3 " + jpg;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const Bytes jpeg = readFile(jpg);
        SCOPED_TRACE(source);
        const std::string ppm = scratchFolder() + "/ffmpeg.ppm";
        // Checked before reading, because ppm is reused and could still hold an earlier picture
        // after a failed run.
        ASSERT_EQ(jpegdecode(jpg + " " + ppm).status, 0);
        // Each transform is held against its libjpeg counterpart. A PPM with an unreadable header
        // yields mismatched sizes, so maxDifference returns 1000 and the bound fails.
        EXPECT_LE(maxDifference(readPnm(ppm), decodeReference(jpeg, true)), kFastBound);
        ASSERT_EQ(jpegdecode("--portable " + jpg + " " + ppm).status, 0);
        EXPECT_LE(maxDifference(readPnm(ppm), decodeReference(jpeg, false)), kPortableBound);
    }
    // Its 4:4:4 pictures give every component 1x2 sampling; the decoder takes chroma at
    // 1x1 only and says so.
    const std::string jpg = scratchFolder() + "/ffmpeg444.jpg";
    ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i testsrc2=size=64x48 -frames:v 1 -pix_fmt yuvj444p " + jpg).c_str()), 0);
    EXPECT_EQ(jpegdecode(jpg + " " + scratchFolder() + "/x.ppm").out, "error -226\n");
}

}  // namespace
