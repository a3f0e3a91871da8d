// libFuzzer target: the JPEG decoder on arbitrary bytes, both transforms, input
// delivered in pieces of varying size. Nothing may crash, leak or read out of bounds.

#include "assets/jpeg_decoder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

class BytesStream : public JpegStream {
public:
    BytesStream(const uint8_t* data, size_t size, int chunk) : data(data), size(size), chunk(chunk) {}
    int read(unsigned char* buffer, int maxCount, bool& endOfData) override {
        size_t n = static_cast<size_t>(maxCount < chunk ? maxCount : chunk);
        if (n > size - position) n = size - position;
        std::memcpy(buffer, data + position, n);
        position += n;
        if (position == size) endOfData = true;
        return static_cast<int>(n);
    }

private:
    const uint8_t* data;
    size_t size;
    int chunk;
    size_t position = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int chunk = size > 0 && (data[size - 1] & 1) ? 97 : 4096;
    const bool fast = size > 0 && (data[size - 1] & 2);
    BytesStream stream(data, size, chunk);
    JpegDecoder decoder(&stream, fast);
    if (decoder.errorCode() != 0) return 0;
    // Big frames only make each run slow; the code paths are the same as for small ones.
    if (static_cast<long long>(decoder.width()) * decoder.height() > (1 << 20)) return 0;
    if (decoder.begin() != 0) return 0;
    unsigned char* row = nullptr;
    int length = 0;
    volatile unsigned sum = 0;
    while (decoder.decodeRow(&row, &length) == 0) sum = sum + row[0] + row[length - 1];
    return 0;
}
