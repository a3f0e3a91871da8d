// Decoding speed of the show's decoder (fast transform) against libjpeg-turbo (fast
// integer transform, no fancy upsampling, 4 bytes per pixel out) on the same set of
// pictures in the same run. Prints time(ours) / time(libjpeg-turbo); the goal is 1.3
// at most.

#include "../support/ratio_reporter.h"
#include "jpeg_support.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The static is filled on the first call and kept until the program ends, so both benchmarks
// decode identical bytes. That first call pays for all the encoding.
const std::vector<Bytes>& pictureSet() {
    static std::vector<Bytes> set = [] {
        std::vector<Bytes> s;
        const struct {
            int w, h;
            Process process;
            Layout layout;
        } kinds[] = {
            {256, 256, Process::Baseline, Layout::S420},   {512, 512, Process::Baseline, Layout::S420},
            {1024, 768, Process::Baseline, Layout::S420},  {1024, 1024, Process::Baseline, Layout::S444},
            {512, 512, Process::Baseline, Layout::S422},   {256, 256, Process::Progressive, Layout::S420},
            {512, 512, Process::Progressive, Layout::S420}, {1024, 1024, Process::Progressive, Layout::S420},
        };
        // Seeds 1 to 8 are handed out in table order, so an entry gets the same one in every run.
        unsigned seed = 1;
        for (const auto& k : kinds) {
            EncodeOptions o;
            o.width = k.w;
            o.height = k.h;
            o.process = k.process;
            o.layout = k.layout;
            o.quality = 85;
            o.optimise = true;
            s.push_back(encodeJpeg(o, seed++));
        }
        return s;
    }();
    return set;
}

// Shared by both decoders and sized for the largest picture, 1024 x 1024 x 4 = 4194304 bytes. It
// must grow if pictureSet gets a larger one.
Bytes output(1024 * 1024 * 4);

// Copies each row out, so both sides leave a whole picture in output and the ratio compares like
// with like.
void decodeSetOurs() {
    for (const Bytes& jpeg : pictureSet()) {
        MemoryStream stream(jpeg);
        JpegDecoder decoder(&stream, true);
        decoder.begin();
        unsigned char* row = nullptr;
        int length = 0;
        uint8_t* out = output.data();
        while (decoder.decodeRow(&row, &length) == 0) {
            std::memcpy(out, row, length);
            out += length;
        }
    }
}

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void decodeSetReference() {
    for (const Bytes& jpeg : pictureSet()) {
        jpeg_decompress_struct info;
        ErrorManager error;
        info.err = jpeg_std_error(&error.base);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, jpeg.data(), jpeg.size());
        jpeg_read_header(&info, TRUE);
        // These settings belong between the two calls: jpeg_read_header resets them to defaults,
        // and jpeg_start_decompress acts on them.
        info.dct_method = JDCT_IFAST;
        info.do_fancy_upsampling = FALSE;
        info.out_color_space = JCS_EXT_RGBX;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = &output[static_cast<size_t>(info.output_scanline) * info.output_width * 4];
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
    }
}

void BM_DecodeOurs(benchmark::State& state) {
    // Builds the set before the timed loop, which would otherwise include the encoding in its
    // first pass.
    pictureSet();
    for (auto _ : state) decodeSetOurs();
}
BENCHMARK(BM_DecodeOurs)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DecodeLibjpegTurbo(benchmark::State& state) {
    pictureSet();
    for (auto _ : state) decodeSetReference();
}
BENCHMARK(BM_DecodeLibjpegTurbo)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The keys must match the names of the registered functions. The ratio is printed only when
    // both times are above zero, which also rules out a division by zero.
    const double ours = reporter.times["BM_DecodeOurs"];
    const double reference = reporter.times["BM_DecodeLibjpegTurbo"];
    if (ours > 0 && reference > 0)
        std::printf("decode time (CPU) ours / libjpeg-turbo: %.2f (goal: at most 1.30)\n", ours / reference);
    benchmark::Shutdown();
    return 0;
}
