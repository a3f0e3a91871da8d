/*
 * Produces JPEG test files from option sets and decodes them along two paths whose results can be
 * compared sample by sample. makePicture computes pixels from a seed, encodePixels compresses them
 * with libjpeg, and decodeOurs and decodeReference both unpack a file into unpadded rows of one or
 * three channels, so maxDifference can walk the two buffers in step. Errors raised inside libjpeg
 * come back by longjmp: an encoding failure aborts the program, while a reference decoding failure
 * is returned as error -1.
 */
#include "jpeg_support.h"

#include <jpeglib.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// base must stay the first member: libjpeg hands back a pointer to it, and onError casts that
// pointer to the whole struct to reach jump.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, so control jumps to the setjmp of the calling
// function, which must still be running.
void onError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void quiet(j_common_ptr, int) {}

// Mixes the bits so that neighbouring pixels get unrelated noise, yet the same seed repeats the
// same picture.
unsigned hash(unsigned x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

}  // namespace

// Default options read "64x64 baseline 420 restart=0 q=85". The name tables are indexed by enum
// value, so their order must follow Process and Layout.
std::string describe(const EncodeOptions& o) {
    static const char* const processes[] = {"baseline", "extended", "progressive"};
    static const char* const layouts[] = {"444", "422", "440", "420", "grey"};
    char text[160];
    std::snprintf(text, sizeof text, "%dx%d %s %s restart=%d%s q=%d", o.width, o.height,
                  processes[static_cast<int>(o.process)], layouts[static_cast<int>(o.layout)], o.restartInterval,
                  o.optimise ? " optimised" : "", o.quality);
    return text;
}

Bytes makePicture(int width, int height, int channels, unsigned seed) {
    Bytes p(static_cast<size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool inBox = x > width / 4 && x < width / 2 && y > height / 3 && y < height * 3 / 4;
            for (int c = 0; c < channels; ++c) {
                // Waves and noise (-20 to 20) add at most 125 either way, so v stays within 3 to
                // 253 here.
                double v = 128 + 70 * std::sin(x * (0.05 + 0.02 * c) + y * 0.03 + seed) +
                           35 * std::cos(x * 0.21 - y * (0.17 + 0.05 * c)) +
                           static_cast<int>(hash(seed * 7919u + (y * width + x) * 3u + c) % 41) - 20;
                if (inBox) v = c == 0 ? 250 : 20 + 10 * c;  // a hard-edged, saturated patch
                p[(static_cast<size_t>(y) * width + x) * channels + c] =
                    static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
            }
        }
    }
    return p;
}

Bytes encodeJpeg(const EncodeOptions& o, unsigned seed) {
    const int channels = o.cmyk ? 4 : (o.layout == Layout::Grey ? 1 : 3);
    return encodePixels(o, makePicture(o.width, o.height, channels, seed));
}

// pixels must hold width * height * channels bytes without row padding, since the row pointers are
// computed from that layout.
Bytes encodePixels(const EncodeOptions& o, const Bytes& pixels) {
    jpeg_compress_struct info;
    ErrorManager error;
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = onError;
    error.base.emit_message = quiet;  // the 16-bit table of the extended case draws a caution
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(out);
        std::fprintf(stderr, "libjpeg could not encode %s\n", describe(o).c_str());
        std::abort();
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &outSize);
    const bool grey = o.layout == Layout::Grey;
    const int channels = o.cmyk ? 4 : (grey ? 1 : 3);
    info.image_width = o.width;
    info.image_height = o.height;
    info.input_components = channels;
    info.in_color_space = o.cmyk ? JCS_CMYK : (grey ? JCS_GRAYSCALE : JCS_RGB);
    // Needs the input colour space set first, and resets fields such as the sampling factors,
    // restart interval and scan list, so it must precede the settings below.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, o.quality, TRUE);
    // Comes after jpeg_set_quality, which rewrites the tables and, given TRUE, caps entries at
    // 255; 300 no longer fits in a byte.
    if (o.process == Process::Extended) info.quant_tbl_ptrs[0]->quantval[63] = 300;  // 16-bit table: SOF1
    if (!grey && !o.cmyk) {
        static const int factors[][2] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
        info.comp_info[0].h_samp_factor = factors[static_cast<int>(o.layout)][0];
        info.comp_info[0].v_samp_factor = factors[static_cast<int>(o.layout)][1];
        for (int c = 1; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    }
    info.restart_interval = o.restartInterval;
    info.optimize_coding = o.optimise ? TRUE : FALSE;
    info.arith_code = o.arithmetic ? TRUE : FALSE;
    if (o.process == Process::Progressive) jpeg_simple_progression(&info);
    // Coefficients 0 to 63 in one pass keep each scan sequential. libjpeg stores only the pointer
    // to this array, so it must outlive the compression.
    static jpeg_scan_info perComponent[3] = {{1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
    if (o.scanPerComponent) {
        info.scan_info = perComponent;
        info.num_scans = 3;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&pixels[static_cast<size_t>(info.next_scanline) * o.width * channels]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Copied only after jpeg_finish_compress, which sets out and outSize to the final buffer;
    // freeing that buffer is left to the caller.
    Bytes result(out, out + outSize);
    std::free(out);
    return result;
}

// A failing row ends the loop and the rows not reached stay zero from resize. The error is read
// last, so it covers construction, begin and the rows alike.
Decoded decodeOurs(const Bytes& jpeg, bool useSimd) {
    Decoded d;
    MemoryStream stream(jpeg);
    JpegDecoder decoder(&stream, useSimd);
    if (decoder.errorCode() == 0 && decoder.begin() == 0) {
        d.width = decoder.width();
        d.height = decoder.height();
        const int bpp = decoder.bytesPerPixel();
        d.channels = bpp == 4 ? 3 : 1;
        d.pixels.resize(static_cast<size_t>(d.width) * d.height * d.channels);
        uint8_t* out = d.pixels.data();
        for (int r = 0; r < d.height; ++r) {
            unsigned char* row = nullptr;
            int length = 0;
            if (decoder.decodeRow(&row, &length) != 0) break;
            for (int x = 0; x < d.width; ++x)
                for (int c = 0; c < d.channels; ++c) *out++ = row[x * bpp + c];
        }
    }
    d.error = decoder.errorCode();
    return d;
}

Decoded decodeReference(const Bytes& jpeg, bool fastTransform) {
    Decoded d;
    jpeg_decompress_struct info;
    ErrorManager error;
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = onError;
    error.base.emit_message = quiet;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        d.error = -1;
        return d;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), jpeg.size());
    jpeg_read_header(&info, TRUE);
    // These choices come after jpeg_read_header, which sets the defaults, and before
    // jpeg_start_decompress, which acts on them.
    info.dct_method = fastTransform ? JDCT_IFAST : JDCT_ISLOW;
    info.do_fancy_upsampling = FALSE;
    info.out_color_space = info.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&info);
    d.width = info.output_width;
    d.height = info.output_height;
    d.channels = info.output_components;
    d.pixels.resize(static_cast<size_t>(d.width) * d.height * d.channels);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &d.pixels[static_cast<size_t>(info.output_scanline) * d.width * d.channels];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return d;
}

// 1000 exceeds the largest byte difference, 255, so pictures of unlike shape fail the usual
// bounds. The error fields are not compared: two empty results give 0.
int maxDifference(const Decoded& a, const Decoded& b) {
    if (a.width != b.width || a.height != b.height || a.channels != b.channels || a.pixels.size() != b.pixels.size())
        return 1000;
    int worst = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const int d = std::abs(a.pixels[i] - b.pixels[i]);
        if (d > worst) worst = d;
    }
    return worst;
}

Bytes unscannedComponentFile() {
    EncodeOptions o;
    o.width = 32;
    o.height = 24;
    o.layout = Layout::S444;
    o.scanPerComponent = true;
    Bytes j = encodeJpeg(o);
    int scans = 0;
    for (size_t i = 0; i + 1 < j.size(); ++i) {
        // Counted from the marker, the three-byte component entries (id, sampling, table) start at
        // offset 10, so the third one's table is at 10 + 6 + 2 = 18.
        if (j[i] == 0xFF && j[i + 1] == 0xC0) j[i + 10 + 3 * 2 + 2] = 200;  // third component's table
        // Entropy-coded data never holds 0xFF 0xDA, so this counts real scan headers. The file is
        // cut just before the third and closed with an end marker.
        if (j[i] == 0xFF && j[i + 1] == 0xDA && ++scans == 3) {
            j.resize(i);
            j.push_back(0xFF);
            j.push_back(0xD9);
            break;
        }
    }
    return j;
}

bool writeFile(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs first so that the file is closed even after a short write; its result counts
    // because buffered bytes may fail only then.
    return std::fclose(f) == 0 && ok;
}

int MemoryStream::read(unsigned char* buffer, int maxCount, bool& endOfData) {
    // reads counts from 0, so failAfterReads = 2 fails the third call, and the default -1 leaves
    // reading undisturbed.
    if (reads++ == failAfterReads) return -1;
    const size_t left = data.size() - position;
    size_t n = static_cast<size_t>(maxCount < chunk ? maxCount : chunk);
    if (n > left) n = left;
    std::memcpy(buffer, data.data() + position, n);
    position += n;
    // Raised together with the last bytes, not by a later empty read.
    if (position == data.size()) endOfData = true;
    return static_cast<int>(n);
}
