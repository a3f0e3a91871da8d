// JPEG decoding for the texture loaders.
//
// JpegDecoder reads baseline, extended sequential and progressive Huffman-coded
// files, 8-bit, grey or three-component YCbCr with luma sampled 1x1, 2x1, 1x2 or 2x2
// (chroma 1x1), with or without restart intervals. It hands out rows top first:
// colour as 4 bytes per pixel (R, G, B, and a fourth byte callers ignore), grey as
// 1 byte per pixel. Chroma is upsampled by repetition, colour converted with JFIF
// fixed-point tables.
//
// Decisions and limits:
// - Input comes through a JpegStream in reads of up to 4096 bytes. Past the end of
//   the data the decoder sees an endless run of end-of-image markers. A picture that
//   needs any of that fill is cut short and fails (-234): grey filled in for the
//   missing part would pass for a picture. So does one whose scan runs out of data at
//   a real marker before its header's size is filled (-235). A sequential file that
//   lacks only its final end-of-image marker still decodes.
// - A bad Huffman code decodes as the zero symbol rather than as an error, for the
//   same reason; an AC run past the end of a block is an error (-227).
// - useSimd picks the fast transform (16-bit AAN, vectorised with SSE2) over the
//   portable one (32-bit LLM); both are integer and deterministic. The fast one is
//   within a few levels of the exact transform at ordinary quality, but at the finest
//   quantisation (tables of ones) extreme blocks overflow its 16 bits, as in any
//   16-bit AAN transform: pictures meant for it are not stored at quality 100.
// - Sequential files whose first scan holds every component are decoded row by row;
//   progressive files, and sequential files split into several scans, are decoded
//   whole into coefficient stores by begin.
// - Every failure ends the operation at once, records one of the negative codes below
//   in errorCode, frees every working block and detaches the stream; afterwards
//   begin and decodeRow return -1. The decoder never throws.
// - At most 8192 x 8192 pixels; at most 100 working blocks.
#pragma once

#include <csetjmp>
#include <cstdio>

// An abstract byte source. read returns the count delivered, or -1 on an error, and
// sets endOfData once the source has nothing more.
class JpegStream {
public:
    virtual ~JpegStream() {}
    virtual int read(unsigned char* buffer, int maxCount, bool& endOfData) = 0;
    virtual void attach() {}
    virtual void detach() {}
};

// The stream over a file, which is what the loaders use.
class FileStream : public JpegStream {
public:
    FileStream() {}
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Closes any file still open, then opens path for reading.
    // Returns true when the file could NOT be opened.
    bool open(const char* path);
    // Closes any file still open, then reads from `file`, which it now owns.
    void adopt(std::FILE* file);
    int read(unsigned char* buffer, int maxCount, bool& endOfData) override;
    void close();

private:
    std::FILE* file = nullptr;
    bool endOfData = false;
    bool error = false;
};

// Error codes recorded in errorCode().
enum JpegError {
    kJpegHuffmanCounts = -200,        // DHT code counts sum to 256 or more
    kJpegHuffmanSlot = -201,          // DHT table slot above 7
    kJpegHuffmanLength = -202,        // DHT segment length too short
    kJpegQuantLengthBelow2 = -203,    // DQT segment length below 2
    kJpegQuantNumber = -204,          // DQT table number above 3
    kJpegPrecision = -205,            // sample precision not 8
    kJpegHeight = -206,               // height 0 or above 8192
    kJpegWidth = -207,                // width 0 or above 8192
    kJpegFrameComponents = -208,      // more than 4 frame components
    kJpegFrameLength = -209,          // frame header length wrong
    kJpegSegmentLength = -210,        // variable-length segment shorter than 2
    kJpegRestartLength = -211,        // DRI length not 4
    kJpegScanHeader = -212,           // scan header length or component count wrong
    kJpegScanComponent = -213,        // scan selects an unknown component
    kJpegArithmetic = -215,           // arithmetic coding (SOF9 or DAC)
    kJpegUnexpectedMarker = -216,     // unexpected marker
    kJpegNoStartOfImage = -217,       // no start-of-image within 512 bytes
    kJpegFrameType = -218,            // unsupported frame type
    kJpegQuantLength = -219,          // DQT segment length too short
    kJpegTooManyBlocks = -221,        // more than 100 working blocks
    kJpegUndefinedQuant = -222,       // scan uses an undefined quantisation table
    kJpegUndefinedHuffman = -223,     // scan uses an undefined Huffman table
    kJpegComponentCount = -225,       // component count other than 1 or 3
    kJpegSampling = -226,             // unsupported sampling factors
    kJpegCorruptData = -227,          // AC run past 63; also decodeRow's failure result
    kJpegRestartMarker = -228,        // restart marker missing or out of sequence
    kJpegRowTooWide = -229,           // too many blocks per MCU row
    kJpegSpectralSelection = -230,    // bad spectral selection in a progressive scan
    kJpegSuccessiveApprox = -231,     // bad successive approximation in a progressive scan
    kJpegReadError = -232,            // stream read error
    kJpegOutOfMemory = -233,          // out of memory
    kJpegDataEnds = -234,             // the file ends before the picture does
    kJpegScanShort = -235,            // a scan's data ends at a marker before the picture's size is filled
};

// What went wrong, in words, for a code above ("the data ends before the last scan").
const char* jpegErrorText(int code);

struct JpegState;  // everything the decoding needs; lives in a working block

class JpegDecoder {
public:
    // Attaches the stream and reads the headers up to and including the frame header.
    JpegDecoder(JpegStream* stream, bool useSimd);
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    int errorCode() const { return error; }
    int width() const { return pixelWidth; }
    int height() const { return pixelHeight; }
    int bytesPerPixel() const { return pixelBytes; }  // valid after begin
    bool ready() const { return isReady; }

    // Sets the frame up and finds the first scan (decodes every scan of a progressive
    // file). 0 on success or when already begun, -1 on an error.
    int begin();
    // 0 with the next row in *row (valid until the next call; *length = width x
    // bytesPerPixel), 1 when every row has been delivered, -1 when an error was
    // recorded earlier or begin has not succeeded, -227 when decoding fails now.
    int decodeRow(unsigned char** row, int* length);

private:
    friend struct JpegInternals;  // the decoding code in jpeg_decoder.cpp
    // Working blocks: zero-filled, 8-byte aligned, all freed together.
    void* allocateBlock(long long bytes);
    [[noreturn]] void fail(int code);
    void releaseEverything();

    JpegStream* stream;
    bool useSimd;
    bool attached = false;
    int error = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    int pixelBytes = 0;
    bool isReady = false;
    void* blocks[100] = {};
    int blockCount = 0;
    JpegState* state = nullptr;
    std::jmp_buf failJump;
};
