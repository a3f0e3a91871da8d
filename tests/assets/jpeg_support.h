// Test support for the JPEG decoder: pictures made and encoded with the system
// libjpeg-turbo, decoded by the show's decoder and by libjpeg-turbo for comparison,
// and an in-memory stream with faults on demand.
#pragma once

#include "assets/jpeg_decoder.h"

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

enum class Process { Baseline, Extended, Progressive };
enum class Layout { S444, S422, S440, S420, Grey };

struct EncodeOptions {
    int width = 64;
    int height = 64;
    Process process = Process::Baseline;
    Layout layout = Layout::S420;
    int restartInterval = 0;  // in MCUs; 0 = none
    bool optimise = false;
    int quality = 85;
    bool arithmetic = false;
    bool cmyk = false;  // four components
    bool scanPerComponent = false;  // sequential, one non-interleaved scan per component
};

std::string describe(const EncodeOptions& o);

// A deterministic picture with gradients, texture, noise and hard edges; 3 bytes per
// pixel (RGB) or 1 (grey), or 4 for CMYK.
Bytes makePicture(int width, int height, int channels, unsigned seed);
Bytes encodeJpeg(const EncodeOptions& o, unsigned seed = 1);
// Encodes the given pixels (3 bytes per pixel, 1 for grey, 4 for CMYK) as o says.
Bytes encodePixels(const EncodeOptions& o, const Bytes& pixels);
bool writeFile(const std::string& path, const Bytes& bytes);

// A sequential colour file with one scan per component, whose last scan was cut off,
// the component it would have named referring to quantisation table 200. Once read a
// table past the end; fuzzers replay it.
Bytes unscannedComponentFile();

struct Decoded {
    int error = 0;
    int width = 0;
    int height = 0;
    int channels = 0;  // 3 or 1
    Bytes pixels;
};

// useSimd as the decoder takes it: true = fast transform.
Decoded decodeOurs(const Bytes& jpeg, bool useSimd);
// libjpeg-turbo with the matching transform (fast integer or accurate integer) and
// plain replication upsampling.
Decoded decodeReference(const Bytes& jpeg, bool fastTransform);

int maxDifference(const Decoded& a, const Decoded& b);

class MemoryStream : public JpegStream {
public:
    explicit MemoryStream(const Bytes& data, int chunk = 1 << 30) : data(data), chunk(chunk) {}
    int read(unsigned char* buffer, int maxCount, bool& endOfData) override;
    void attach() override { ++attaches; }
    void detach() override { ++detaches; }
    int failAfterReads = -1;  // read number that returns -1
    int attaches = 0;
    int detaches = 0;

private:
    const Bytes& data;
    int chunk;
    size_t position = 0;
    int reads = 0;
};
