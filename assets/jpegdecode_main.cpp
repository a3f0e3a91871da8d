// jpegdecode [--portable] IN.jpg OUT.ppm
// Decodes IN with the show's own decoder (fast transform unless --portable) and writes
// a binary PPM (PGM for grey pictures). On a decoder error it writes nothing, prints
// "error <code>" on stdout and what is wrong on stderr, and exits 1. A debugging aid, and a way to compare the decoder with
// others on any file.

#include "assets/jpeg_decoder.h"

#include "version.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Runs one picture through JpegDecoder and collects its rows in memory. The output file is opened
// only after the decoder has reported no error, so a failed decode leaves whatever stood at OUT as
// it was. Failures from setting up, starting and decoding rows all meet in one errorCode() test,
// which picks the message and the exit status.
const char kHelp[] =
    "Usage: jpegdecode [--portable] IN.jpg OUT.ppm\n"
    "Decodes IN.jpg with the show's own decoder and writes OUT.ppm (a PGM for grey\n"
    "pictures), for comparing the decoder with others on any file.\n"
    "\n"
    "Options:\n"
    "      --portable          the portable transform instead of the fast one\n"
    "  -h, --help              print this help and do nothing else\n"
    "  -V, --version           print the version and do nothing else\n"
    "\n"
    "Examples:\n"
    "  jpegdecode build/data/textures/loading.jpg /tmp/loading.ppm\n"
    "      the loading picture as the show decodes it\n"
    "\n"
    "Exit status:\n"
    "  0         decoded and written\n"
    "  1         IN.jpg cannot be read or decoded (\"error CODE\" on stdout, what is\n"
    "            wrong on stderr), or OUT.ppm cannot be written\n"
    "  2         a bad command line\n";

}  // namespace

int main(int argc, char** argv) {
    // Help counts only as the sole argument: with "--help x" two arguments remain, and "--help" is
    // taken as the input path.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kHelp, stdout);
        // Flushing here lets a failed write, to a full disk say, show in the exit status.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-V") == 0)) {
        std::printf("jpegdecode (Tidewater) %s\n", DEMO_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    bool portable = false;
    int arg = 1;
    if (arg < argc && std::strcmp(argv[arg], "--portable") == 0) {
        portable = true;
        ++arg;
    }
    // Exactly two paths must remain: "--portable a.jpg b.ppm" gives argc 4 and arg 2, which leaves
    // 2.
    if (argc - arg != 2) {
        std::fprintf(stderr, "jpegdecode: usage: jpegdecode [--portable] IN.jpg OUT.ppm\n"
                             "Try 'jpegdecode --help' for more information.\n");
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
    // begin() runs only if construction left no error, and the size and pixel format are read only
    // after it succeeds.
    if (decoder.errorCode() == 0 && decoder.begin() == 0) {
        channels = decoder.bytesPerPixel() == 4 ? 3 : 1;
        // The cast comes first so that the whole product is computed in size_t, not int.
        pixels.resize(static_cast<size_t>(decoder.width()) * decoder.height() * channels);
        unsigned char* out = pixels.data();
        for (int r = 0; r < decoder.height(); ++r) {
            unsigned char* row = nullptr;
            int length = 0;
            // Leaving the loop reports nothing by itself; the errorCode() test below does.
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

    // Binary mode keeps Windows from expanding pixel bytes of value 10 into two.
    std::FILE* file = std::fopen(outPath, "wb");
    if (!file) {
        std::fprintf(stderr, "jpegdecode: cannot write %s\n", outPath);
        return 1;
    }
    std::fprintf(file, "P%c\n%d %d\n255\n", channels == 3 ? '6' : '5', decoder.width(), decoder.height());
    const bool written = std::fwrite(pixels.data(), 1, pixels.size(), file) == pixels.size();
    // fclose comes first in the test so that the file is closed even after a short write; it also
    // flushes, so a full disk may show only here.
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "jpegdecode: cannot write %s\n", outPath);
        return 1;
    }
    return 0;
}
