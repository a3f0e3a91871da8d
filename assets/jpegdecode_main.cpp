// jpegdecode [--portable] IN.jpg OUT.ppm
// Decodes IN with the show's own decoder (fast transform unless --portable) and writes
// a binary PPM (PGM for grey pictures). On a decoder error it writes nothing, prints
// "error <code>" on stdout and what is wrong on stderr, and exits 1. A debugging aid, and a way to compare the decoder with
// others on any file.

#include "assets/jpeg_decoder.h"

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    bool portable = false;
    int arg = 1;
    if (arg < argc && std::strcmp(argv[arg], "--portable") == 0) {
        portable = true;
        ++arg;
    }
    if (argc - arg != 2) {
        std::fprintf(stderr, "usage: jpegdecode [--portable] IN.jpg OUT.ppm\n");
        return 2;
    }
    const char* inPath = argv[arg];
    const char* outPath = argv[arg + 1];

    FileStream stream;
    if (stream.open(inPath)) {
        std::fprintf(stderr, "jpegdecode: cannot open %s\n", inPath);
        return 1;
    }
    JpegDecoder decoder(&stream, !portable);
    std::vector<unsigned char> pixels;
    int channels = 0;
    if (decoder.errorCode() == 0 && decoder.begin() == 0) {
        channels = decoder.bytesPerPixel() == 4 ? 3 : 1;
        pixels.resize(static_cast<size_t>(decoder.width()) * decoder.height() * channels);
        unsigned char* out = pixels.data();
        for (int r = 0; r < decoder.height(); ++r) {
            unsigned char* row = nullptr;
            int length = 0;
            if (decoder.decodeRow(&row, &length) != 0) break;
            for (int x = 0; x < decoder.width(); ++x)
                for (int c = 0; c < channels; ++c) *out++ = row[x * decoder.bytesPerPixel() + c];
        }
    }
    if (decoder.errorCode() != 0) {
        std::printf("error %d\n", decoder.errorCode());
        std::fprintf(stderr, "jpegdecode: %s: %s\n", inPath, jpegErrorText(decoder.errorCode()));
        return 1;
    }

    std::FILE* file = std::fopen(outPath, "wb");
    if (!file) {
        std::fprintf(stderr, "jpegdecode: cannot write %s\n", outPath);
        return 1;
    }
    std::fprintf(file, "P%c\n%d %d\n255\n", channels == 3 ? '6' : '5', decoder.width(), decoder.height());
    const bool written = std::fwrite(pixels.data(), 1, pixels.size(), file) == pixels.size();
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "jpegdecode: cannot write %s\n", outPath);
        return 1;
    }
    return 0;
}
