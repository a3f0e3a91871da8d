// JPEG decoder (see jpeg_decoder.h).
//
// Sections:
//   file stream
//   state and working blocks
//   byte input with end-of-image fill
//   markers and table segments
//   frame and scan headers
//   bit reader and Huffman decoding
//   block decoding (sequential, progressive)
//   scans (streamed MCU rows, buffered scans)
//   transform and colour output
//   public operations

#include "assets/jpeg_decoder.h"

#include "assets/jpeg_colour.h"
#include "assets/jpeg_idct.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ---- file stream ---------------------------------------------------------------------

FileStream::~FileStream() {
    close();
}

// Returns true on failure, not on success. A file that was open before is closed either way.
bool FileStream::open(const char* path) {
    close();
    file = std::fopen(path, "rb");
    return file == nullptr;
}

// Ownership of the handle passes to the stream: a later close, adopt, open or the destructor
// closes it.
void FileStream::adopt(std::FILE* opened) {
    close();
    file = opened;
}

int FileStream::read(unsigned char* buffer, int maxCount, bool& end) {
    if (!file) return -1;
    // The end is remembered, so calls after a short read report 0 bytes and the end again without
    // touching the file.
    if (endOfData) {
        end = true;
        return 0;
    }
    if (error) return -1;
    const size_t got = std::fread(buffer, 1, static_cast<size_t>(maxCount), file);
    // A full read does not report the end even when the file stops exactly there; the next call
    // then returns 0 bytes with the end set.
    if (got == static_cast<size_t>(maxCount)) return maxCount;
    // A short count means either an error or the end of the file, and only ferror tells them
    // apart. On an error the bytes of this partial read are dropped, and later calls fail at once.
    if (std::ferror(file)) {
        error = true;
        return -1;
    }
    endOfData = true;
    end = true;
    return static_cast<int>(got);
}

// Clearing both flags lets the same stream object serve one file after another.
void FileStream::close() {
    if (file) std::fclose(file);
    file = nullptr;
    endOfData = false;
    error = false;
}

// ---- state and working blocks ----------------------------------------------------------

namespace {

constexpr int kReadSize = 4096;
constexpr int kFillBytes = 128;  // 64 x (0xFF 0xD9) after the data of each read
constexpr int kLookBits = 9;

// Natural position of the k-th coefficient in zig-zag order; 16 extra entries so a
// run that overshoots lands harmlessly before it is rejected.
const uint8_t kZigzag[64 + 16] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33,
    40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36,
    29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54,
    47, 55, 62, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};

// One canonical Huffman table. Short codes resolve through lookup, longer ones by comparing with
// maxCode; fastAc goes further and holds an AC code together with its value bits where both fit in
// 9 bits.
struct HuffTable {
    bool defined;
    uint16_t lookup[1 << kLookBits];  // (length << 8) | symbol for codes up to 9 bits
    int32_t fastAc[1 << kLookBits];   // (value << 8) | (run << 4) | bits, 0 = not here
    int32_t maxCode[18];               // largest code of each length, -1 for none
    int32_t valueOffset[18];
    uint8_t values[256];
};

// One colour component: its sampling factors, its block grids, its sample storage and its part in
// the current scan. The padded grid is the one that strides and allocations use.
struct Component {
    int id, h, v, quantTable;
    int blocksX, blocksY;      // blocks holding the component's own samples
    int paddedX, paddedY;      // blocks in the whole MCU grid
    int16_t* coefs;            // buffered mode: paddedX * paddedY blocks of 64
    uint8_t* plane;            // samples of one MCU row
    int planeStride;
    int dcPred;
    int dcTable, acTable;      // Huffman slots of the current scan
};

}  // namespace

// The whole decoding state. It lives in a zeroed block owned by the decoder, so flags, tables and
// pointers start as false, undefined and null, and releasing the blocks frees it as well.
struct JpegState {
    JpegDecoder* owner;
    JpegStream* stream;
    bool useSimd;

    // byte input
    uint8_t input[kReadSize + kFillBytes];
    int inPos, inEnd;
    bool exhausted;
    bool inFill;  // bytes past the end of the data have been read: the file is cut short

    // bit reader
    uint64_t bits;
    // The unread bits are left-aligned: the top bitCount bits of `bits` come next in the stream,
    // and the bits below them are zero.
    int bitCount;
    int pendingMarker;  // marker code the bit reader ran into (consumed), 0 for none
    int phantomBits;    // 1-bits supplied past that marker; once fewer bits than these are
                        // left, the scan has used bits it does not hold
    bool afterFF;       // the SOI search consumed the 0xFF of the next marker

    // Slots 0 to 3 hold DC tables and 4 to 7 AC tables; the acTable field of a component already
    // includes the 4.
    HuffTable huff[8];
    uint16_t quant[4][64];
    int16_t quantFast[4][64];
    bool quantDefined[4];
    int restartInterval;

    bool progressive;
    int componentCount;
    Component comps[4];
    int hmax, vmax, mcuWidth, mcuHeight, mcusX, mcusY;

    // current scan
    int scanComps[4];
    int scanCount;
    int ss, se, ah, al;
    int eobRun;
    int restartsToGo;
    int nextRestart;
    bool buffered;

    // output
    uint8_t* rgb;
    int mcuRow;
    int rowsInBuffer, rowIndex, rowsDelivered;
};

void* JpegDecoder::allocateBlock(long long bytes) {
    // Checked before allocating, so that a block obtained can be recorded for release. The memory
    // comes back zeroed, which the state and the coefficient stores depend on.
    if (blockCount >= 100) fail(kJpegTooManyBlocks);
    if (bytes <= 0) bytes = 8;
    void* p = std::calloc(1, static_cast<size_t>(bytes));
    if (!p) fail(kJpegOutOfMemory);
    blocks[blockCount++] = p;
    return p;
}

void JpegDecoder::releaseEverything() {
    // The state itself is among these blocks, so every pointer into it is dead afterwards. The
    // count and the attached flag are reset, which makes a second call harmless.
    for (int i = 0; i < blockCount; ++i) std::free(blocks[i]);
    blockCount = 0;
    state = nullptr;
    if (attached) stream->detach();
    attached = false;
}

namespace {

// The decoder has read past what the data holds: the file ends early, or a scan used
// more bits than it has before its closing marker.
bool dataRanOut(const JpegState& s) {
    // With 16 phantom bits supplied and 10 bits left, 6 of the made-up bits have been consumed.
    // Merely having them in the buffer is no error, since the reader fetches ahead.
    return s.inFill || s.bitCount < s.phantomBits;
}

}  // namespace

void JpegDecoder::fail(int code) {
    // Whatever was parsed from the fill is not the file: the real fault is that the
    // data ran out. A search for the start of the image keeps its own code.
    const bool formatError = code != kJpegNoStartOfImage && code != kJpegTooManyBlocks && code != kJpegReadError &&
                             code != kJpegOutOfMemory;
    // The state is consulted before releaseEverything frees it. A bad code met after the data ran
    // out is thus reported as missing data, while read and memory errors keep their own codes.
    if (state && formatError && dataRanOut(*state)) code = state->inFill ? kJpegDataEnds : kJpegScanShort;
    error = code;
    isReady = false;
    releaseEverything();
    // Control returns to the setjmp of the public operation now running, so each operation that
    // can fail sets its own. The jump runs no destructors, so the functions in between must not
    // hold objects that need them.
    std::longjmp(failJump, 1);
}

// Gives the free functions below a way to the decoder's own fail and allocateBlock through the
// owner pointer.
struct JpegInternals {
    [[noreturn]] static void fail(JpegState& s, int code) { s.owner->fail(code); }
    static void* allocate(JpegState& s, long long bytes) { return s.owner->allocateBlock(bytes); }
};

namespace {

[[noreturn]] void fail(JpegState& s, int code) {
    JpegInternals::fail(s, code);
}

void* allocateBlock(JpegState& s, long long bytes) {
    return JpegInternals::allocate(s, bytes);
}

// ---- byte input with end-of-image fill -------------------------------------------------

void fillPattern(uint8_t* p, int n) {
    // Writes whole pairs, so n must be even. FF D9 is the end-of-image marker, which makes any
    // search for a marker stop in the fill.
    for (int i = 0; i < n; i += 2) {
        p[i] = 0xFF;
        p[i + 1] = 0xD9;
    }
}

void refill(JpegState& s) {
    int n = 0;
    if (!s.exhausted) {
        bool end = false;
        n = s.stream->read(s.input, kReadSize, end);
        if (n < 0) fail(s, kJpegReadError);
        // Once the stream has reported its end it is not read again; bytes delivered together with
        // the end are still used first.
        if (end || n == 0) s.exhausted = true;
    }
    if (n > 0) {
        fillPattern(s.input + n, kFillBytes);
        s.inPos = 0;
        s.inEnd = n;
    } else {  // nothing more: the fill itself is the data from now on
        // Set only when a byte beyond the data is really asked for, not when the last read
        // arrives. A file that finishes with its own end marker therefore does not count as cut
        // short.
        s.inFill = true;
        fillPattern(s.input, kFillBytes);
        s.inPos = 0;
        s.inEnd = kFillBytes;
    }
}

inline int nextByte(JpegState& s) {
    if (s.inPos >= s.inEnd) refill(s);
    return s.input[s.inPos++];
}

int read16(JpegState& s) {
    // The high byte is read in a statement of its own, because the order of two calls within one
    // expression would be unspecified.
    const int hi = nextByte(s);
    return (hi << 8) | nextByte(s);
}

void skipBytes(JpegState& s, int n) {
    while (n > 0) {
        // A segment may span several reads, so the skip advances by what the buffer holds and
        // refills. Past the end of the data it consumes fill and still terminates.
        if (s.inPos >= s.inEnd) refill(s);
        const int take = n < s.inEnd - s.inPos ? n : s.inEnd - s.inPos;
        s.inPos += take;
        n -= take;
    }
}

// ---- markers and table segments --------------------------------------------------------

void buildHuffman(HuffTable& t, const uint8_t* counts, int isAc) {
    std::memset(t.lookup, 0, sizeof t.lookup);
    std::memset(t.fastAc, 0, sizeof t.fastAc);
    int code = 0, k = 0;
    for (int len = 1; len <= 16; ++len) {
        // This turns a code of this length into an index into values. With one code of length 2
        // and two of length 3, the latter are 010 and 011, starting at index 1, so the offset is 1
        // - 2 = -1 and code 3 gives index 2.
        t.valueOffset[len] = k - code;
        for (int i = 0; i < counts[len - 1]; ++i, ++k, ++code) {
            // An over-full count list makes codes that do not fit their length: skip them.
            if (len > kLookBits || code >= (1 << len)) continue;
            // A short code owns each 9-bit entry that begins with it: code 010 of length 3 is
            // shifted by 6 and fills entries 128 to 191. The bits after the code then do not
            // matter for the lookup.
            const int shift = kLookBits - len;
            for (int j = code << shift; j < (code + 1) << shift; ++j)
                t.lookup[j] = static_cast<uint16_t>((len << 8) | t.values[k]);
        }
        t.maxCode[len] = counts[len - 1] ? code - 1 : -1;
        // Appending a zero bit to the next free code gives the first code of the next length, as
        // canonical Huffman numbering requires.
        code <<= 1;
    }
    t.maxCode[17] = 0x7FFFFFFF;
    if (!isAc) return;
    for (int i = 0; i < (1 << kLookBits); ++i) {
        if (!t.lookup[i]) continue;
        const int len = t.lookup[i] >> 8, sym = t.lookup[i] & 0xFF;
        const int run = sym >> 4, size = sym & 15;
        // Size 0 marks end-of-block or a run of 16 zeros, not a value, and longer combinations do
        // not fit the index. Both are left to decodeBlock's general path.
        if (size == 0 || len + size > kLookBits) continue;
        int v = (i >> (kLookBits - len - size)) & ((1 << size) - 1);
        if (v < (1 << (size - 1))) v += 1 - (1 << size);
        // Example: a 2-bit code for run 1 and size 2, followed by bits 01, means -2 and is stored
        // as -512 + 16 + 4 = -492. Shifting right by 8 gives -2 again, and the low byte holds run
        // 1 and 4 bits used.
        t.fastAc[i] = v * 256 + run * 16 + len + size;
    }
}

void readHuffmanTables(JpegState& s) {
    const int length = read16(s);
    if (length < 2) fail(s, kJpegHuffmanLength);
    int remaining = length - 2;
    while (remaining > 0) {
        if (remaining < 17) fail(s, kJpegHuffmanLength);
        const int classAndNumber = nextByte(s);
        // The high nibble is the table class and the low one its number: 0x11 is AC table 1 and
        // goes to slot 5.
        const int slot = (classAndNumber & 15) + 4 * (classAndNumber >> 4);
        if (slot > 7) fail(s, kJpegHuffmanSlot);
        uint8_t counts[16];
        int total = 0;
        for (int i = 0; i < 16; ++i) {
            counts[i] = static_cast<uint8_t>(nextByte(s));
            total += counts[i];
        }
        // The symbols are stored in an array of 256, so the sum is checked before any is read.
        if (total >= 256) fail(s, kJpegHuffmanCounts);
        remaining -= 17;
        // The symbols must lie inside the segment; otherwise the bytes of the next marker would be
        // taken for them.
        if (remaining < total) fail(s, kJpegHuffmanLength);
        HuffTable& t = s.huff[slot];
        for (int i = 0; i < total; ++i) t.values[i] = static_cast<uint8_t>(nextByte(s));
        remaining -= total;
        buildHuffman(t, counts, slot >= 4);
        t.defined = true;
    }
}

void readQuantTables(JpegState& s) {
    const int length = read16(s);
    if (length < 2) fail(s, kJpegQuantLengthBelow2);
    int remaining = length - 2;
    while (remaining > 0) {
        const int precisionAndNumber = nextByte(s);
        const int number = precisionAndNumber & 15;
        const bool wide = (precisionAndNumber >> 4) != 0;
        if (number > 3) fail(s, kJpegQuantNumber);
        // One byte for the precision and number, then 64 entries of one or two bytes: 65 or 129 in
        // all. One segment may carry several tables.
        const int need = 1 + 64 * (wide ? 2 : 1);
        if (remaining < need) fail(s, kJpegQuantLength);
        for (int k = 0; k < 64; ++k)
            s.quant[number][kZigzag[k]] = static_cast<uint16_t>(wide ? read16(s) : nextByte(s));
        // The fast transform's table is derived at once, so both forms describe the same table
        // whenever it is redefined. Both use natural order, as the decoded coefficients do.
        scaleQuantForFast(s.quant[number], s.quantFast[number]);
        s.quantDefined[number] = true;
        remaining -= need;
    }
}

// The marker loop: handles table segments, skips the rest, returns the codes that
// belong to the caller (frames, SOI, EOI, SOS).
int nextMarker(JpegState& s) {
    for (;;) {
        int code;
        // The bit reader may already have consumed the marker that ended a scan; it has to be
        // handled before more bytes are read or it would be lost.
        if (s.pendingMarker) {
            code = s.pendingMarker;
            s.pendingMarker = 0;
        } else {
            int c = s.afterFF ? 0xFF : nextByte(s);
            s.afterFF = false;
            for (;;) {
                while (c != 0xFF) c = nextByte(s);
                do c = nextByte(s);
                while (c == 0xFF);
                // FF 00 is an escaped data byte, not a marker, so the search goes on. This carries
                // it over entropy data that a scan left unread.
                if (c != 0) break;
                c = nextByte(s);
            }
            code = c;
        }
        switch (code) {
            case 0xC4: readHuffmanTables(s); continue;
            case 0xDB: readQuantTables(s); continue;
            // An interval of 0 turns restarts off. The value takes effect when the next scan
            // header copies it into restartsToGo.
            case 0xDD:
                if (read16(s) != 4) fail(s, kJpegRestartLength);
                s.restartInterval = read16(s);
                continue;
            case 0xCC: fail(s, kJpegArithmetic);
            case 0x01: case 0xC8:
            case 0xD0: case 0xD1: case 0xD2: case 0xD3: case 0xD4: case 0xD5: case 0xD6: case 0xD7:
                fail(s, kJpegUnexpectedMarker);
            default: break;
        }
        const bool returned = (code >= 0xC0 && code <= 0xCF) || code == 0xD8 || code == 0xD9 || code == 0xDA;
        if (returned) return code;
        // Other segments, such as application data and comments, are skipped. The length counts
        // its own two bytes, hence the minimum of 2 and the subtraction.
        const int length = read16(s);
        if (length < 2) fail(s, kJpegSegmentLength);
        skipBytes(s, length - 2);
    }
}

// ---- frame and scan headers ------------------------------------------------------------

void findStartOfImage(JpegState& s) {
    int prev = nextByte(s);
    int cur = nextByte(s);
    if (prev == 0xFF && cur == 0xD8) return;
    // The marker may be preceded by other bytes and may start at any offset from 0 to 511.
    for (int i = 0; i < 511; ++i) {
        prev = cur;
        cur = nextByte(s);
        if (prev == 0xFF && cur == 0xD8) {
            // FF D8 could occur by chance among leading bytes, so here it must be followed by
            // another FF. That byte is already consumed, and afterFF tells nextMarker to resume
            // behind it.
            if (nextByte(s) != 0xFF) fail(s, kJpegNoStartOfImage);
            s.afterFF = true;
            return;
        }
    }
    fail(s, kJpegNoStartOfImage);
}

void readFrameHeader(JpegState& s, int& width, int& height) {
    // Tables ahead of the frame header are absorbed inside nextMarker, so the first code returned
    // has to be the frame itself.
    const int marker = nextMarker(s);
    if (marker == 0xC9) fail(s, kJpegArithmetic);
    if (marker != 0xC0 && marker != 0xC1 && marker != 0xC2) fail(s, kJpegFrameType);
    s.progressive = marker == 0xC2;
    const int length = read16(s);
    if (nextByte(s) != 8) fail(s, kJpegPrecision);
    height = read16(s);
    if (height == 0 || height > 8192) fail(s, kJpegHeight);
    width = read16(s);
    if (width == 0 || width > 8192) fail(s, kJpegWidth);
    const int count = nextByte(s);
    // The component array has 4 entries, so the count is checked before it is filled. Counts that
    // fit the array but cannot be drawn are refused later, by setUpFrame.
    if (count > 4) fail(s, kJpegFrameComponents);
    if (length != 8 + 3 * count) fail(s, kJpegFrameLength);
    s.componentCount = count;
    for (int i = 0; i < count; ++i) {
        Component& c = s.comps[i];
        c.id = nextByte(s);
        const int hv = nextByte(s);
        c.h = hv >> 4;
        c.v = hv & 15;
        // Not checked here, because the table may be defined between the frame and the scan;
        // readScanHeader tests it.
        c.quantTable = nextByte(s);
    }
}

void readScanHeader(JpegState& s) {
    const int length = read16(s);
    const int count = nextByte(s);
    if (count < 1 || count > 4 || length != 6 + 2 * count) fail(s, kJpegScanHeader);
    s.scanCount = count;
    for (int i = 0; i < count; ++i) {
        const int id = nextByte(s);
        int found = -1;
        for (int c = 0; c < s.componentCount; ++c)
            if (s.comps[c].id == id) found = c;
        if (found < 0) fail(s, kJpegScanComponent);
        const int tables = nextByte(s);
        // The scan order is kept as indices into comps, since a scan can name a subset of the
        // components.
        s.scanComps[i] = found;
        s.comps[found].dcTable = tables >> 4;
        s.comps[found].acTable = 4 + (tables & 15);
    }
    s.ss = nextByte(s);
    s.se = nextByte(s);
    const int approx = nextByte(s);
    s.ah = approx >> 4;
    s.al = approx & 15;
    // Sequential scans always cover all 64 coefficients at full precision, so these header fields
    // are overridden, whatever the file says.
    if (!s.progressive) {
        s.ss = 0;
        s.se = 63;
        s.ah = s.al = 0;
    } else {
        if (s.se < s.ss || s.se > 63) fail(s, kJpegSpectralSelection);
        // A progressive scan holds either DC alone or AC alone. AC scans carry one component, and
        // a refining scan adds exactly the next lower bit, so ah must be al + 1.
        if (s.ss == 0 && s.se != 0) fail(s, kJpegSpectralSelection);
        if (s.ss > 0 && count != 1) fail(s, kJpegSpectralSelection);
        if (s.ah != 0 && s.ah != s.al + 1) fail(s, kJpegSuccessiveApprox);
    }
    for (int i = 0; i < count; ++i) {
        const Component& c = s.comps[s.scanComps[i]];
        // Tables are checked per scan because they may arrive at any point before it. Past this,
        // block decoding indexes them without further tests.
        if (c.quantTable > 3 || !s.quantDefined[c.quantTable]) fail(s, kJpegUndefinedQuant);
        if (s.ss == 0 && (c.dcTable > 3 || !s.huff[c.dcTable].defined)) fail(s, kJpegUndefinedHuffman);
        if (s.se > 0 && (c.acTable > 7 || !s.huff[c.acTable].defined)) fail(s, kJpegUndefinedHuffman);
    }
    // New scan: fresh bit reader, predictors and restart count.
    s.bits = 0;
    // pendingMarker needs no reset: nextMarker cleared it on the way to this scan header.
    s.bitCount = 0;
    s.phantomBits = 0;
    s.eobRun = 0;
    s.restartsToGo = s.restartInterval;
    s.nextRestart = 0;
    for (int c = 0; c < s.componentCount; ++c) s.comps[c].dcPred = 0;
}

// ---- bit reader and Huffman decoding ---------------------------------------------------

// Tops the buffer up to at least 57 bits. Entropy data ends at a marker; past it the
// reader supplies 1-bits and leaves the marker for nextMarker.
void fillBits(JpegState& s) {
    // Whole bytes at once while the next 8 bytes of this read hold no 0xFF.
    if (!s.pendingMarker && s.inPos + 8 <= s.inEnd) {
        uint64_t word;
        std::memcpy(&word, s.input + s.inPos, 8);
        const uint64_t inverted = ~word;  // a 0xFF byte becomes a zero byte
        // The expression is non-zero exactly when a byte of the inverted word is zero, that is,
        // when one of the 8 bytes is FF. Such a byte may be an escape or a marker and needs the
        // slow loop.
        if (((inverted - 0x0101010101010101ULL) & ~inverted & 0x8080808080808080ULL) == 0) {
            // The load is little-endian, while the first byte of the stream must become the most
            // significant one.
            word = __builtin_bswap64(word);
            // With 20 bits held, 44 are free, so 5 bytes are taken and the count becomes 60.
            // Callers refill below 32 bits, so at least 4 bytes are taken and the shift in the
            // mask stays below 64.
            const int count = (64 - s.bitCount) >> 3;
            // Drops the bytes that do not fit whole. They are read again on the next refill, and
            // the bits below bitCount must be zero for the OR to work.
            if (count < 8) word &= ~((1ULL << (64 - 8 * count)) - 1);
            s.bits |= word >> s.bitCount;
            s.bitCount += 8 * count;
            s.inPos += count;
            return;
        }
    }
    while (s.bitCount <= 56) {
        int b = 0xFF;
        if (!s.pendingMarker) {
            b = nextByte(s);
            if (b == 0xFF) {
                int c = nextByte(s);
                while (c == 0xFF) c = nextByte(s);
                // FF 00 stands for a plain FF data byte, so b keeps that value. Any other code
                // ends the entropy data: it is stored, and from then on no more input is read and
                // b stays all ones.
                if (c != 0) s.pendingMarker = c;
            }
        }
        s.bits |= static_cast<uint64_t>(b) << (56 - s.bitCount);
        s.bitCount += 8;
        if (s.pendingMarker) s.phantomBits += 8;  // the marker's own 0xFF and all after it
    }
}

// Called where a stretch of entropy-coded data is complete (an MCU row, a restart
// interval, a scan): it must not have used bits from beyond its marker.
void checkDataHeld(JpegState& s) {
    if (s.bitCount < s.phantomBits) fail(s, kJpegScanShort);
}

inline int getBits(JpegState& s, int n) {
    // A shift by 64 is undefined, so zero bits are answered without touching the buffer. Otherwise
    // the caller must have made sure that n bits are present.
    if (n == 0) return 0;
    const int v = static_cast<int>(s.bits >> (64 - n));
    s.bits <<= n;
    s.bitCount -= n;
    return v;
}

inline int extend(int v, int n) {
    // Values whose top bit is 0 stand for negatives: for n = 3, 4 to 7 mean themselves and 0 to 3
    // mean -7 to -4, so 2 becomes -5.
    return n == 0 ? 0 : (v < (1 << (n - 1)) ? v + 1 - (1 << n) : v);
}

// Needs at least 16 bits in the buffer. A code that is in no table reads as symbol 0.
inline int decodeSymbol(JpegState& s, const HuffTable& t) {
    const int e = t.lookup[s.bits >> (64 - kLookBits)];
    if (e) {
        const int len = e >> 8;
        s.bits <<= len;
        s.bitCount -= len;
        return e & 0xFF;
    }
    // An empty lookup entry means that no code of 9 bits or fewer matches, so the search starts at
    // 10. The first length whose largest code is not below the bits read is the right one.
    for (int len = kLookBits + 1; len <= 16; ++len) {
        const int code = static_cast<int>(s.bits >> (64 - len));
        if (code <= t.maxCode[len]) {
            const int index = t.valueOffset[len] + code;
            s.bits <<= len;
            s.bitCount -= len;
            return index >= 0 && index < 256 ? t.values[index] : 0;
        }
    }
    // Sixteen bits are consumed for an unmatched code, so the input still advances on damaged
    // data.
    s.bits <<= 16;
    s.bitCount -= 16;
    return 0;
}

void processRestart(JpegState& s) {
    // The interval is checked before its bits are thrown away. What remains in the buffer is
    // padding of the last byte and phantom bits, neither of which belongs to the next interval.
    checkDataHeld(s);
    s.bits = 0;
    s.bitCount = 0;
    s.phantomBits = 0;
    int code;
    if (s.pendingMarker) {
        code = s.pendingMarker;
        s.pendingMarker = 0;
    } else {
        int c = nextByte(s);
        // The bit reader has not met the marker yet, so up to 1536 bytes are searched for an FF.
        // The limit keeps damaged data from being skipped without end.
        for (int n = 1; c != 0xFF && n < 1536; ++n) c = nextByte(s);
        if (c != 0xFF) fail(s, kJpegRestartMarker);
        do c = nextByte(s);
        while (c == 0xFF);
        code = c;
    }
    // The end of the image where a restart should be: the picture's size asks for
    // more than the data holds.
    if (code == 0xD9) fail(s, kJpegScanShort);
    // Restart markers count D0 to D7 and wrap, so a missing or repeated one shows up here instead
    // of shifting the picture.
    if (code != 0xD0 + s.nextRestart) fail(s, kJpegRestartMarker);
    s.nextRestart = (s.nextRestart + 1) & 7;
    // Nothing carries over a restart: DC prediction begins at 0 again and an end-of-band run
    // stops.
    for (int c = 0; c < s.componentCount; ++c) s.comps[c].dcPred = 0;
    s.eobRun = 0;
    s.restartsToGo = s.restartInterval;
}

inline void countRestart(JpegState& s) {
    if (!s.restartInterval) return;
    // Called before each MCU, so the marker is looked for only when another MCU follows and none
    // is needed after the last. With an interval of 4, the first one is read before MCU 4.
    if (s.restartsToGo == 0) processRestart(s);
    --s.restartsToGo;
}

// ---- block decoding (sequential, progressive) ------------------------------------------

inline int decodeDcDiff(JpegState& s, const HuffTable& t) {
    int size = decodeSymbol(s, t);
    if (size > 15) size = 15;  // only corrupt files; keeps the bit count sane
    return extend(getBits(s, size), size);
}

// Whole sequential block into blk (zeroed by the caller). Returns whether any AC term
// is non-zero.
bool decodeBlock(JpegState& s, Component& c, int16_t* blk) {
    // Thirty-two bits cover the worst case of a 16-bit code plus 15 value bits, so one refill
    // serves a whole symbol.
    if (s.bitCount < 32) fillBits(s);
    // The file stores each DC as the difference from the previous block of the same component. The
    // cast wraps the sum to 16 bits, so damaged data cannot make it grow without limit.
    c.dcPred = static_cast<int16_t>(c.dcPred + decodeDcDiff(s, s.huff[c.dcTable]));
    blk[0] = static_cast<int16_t>(c.dcPred);
    const HuffTable& t = s.huff[c.acTable];
    bool any = false;
    for (int k = 1; k < 64;) {
        if (s.bitCount < 32) fillBits(s);
        const int f = t.fastAc[s.bits >> (64 - kLookBits)];
        // One lookup has given run, value and bit count together. The position is still checked,
        // because a run can carry k past the end of the block.
        if (f) {
            k += (f >> 4) & 15;
            const int len = f & 15;
            s.bits <<= len;
            s.bitCount -= len;
            if (k > 63) fail(s, kJpegCorruptData);
            blk[kZigzag[k++]] = static_cast<int16_t>(f >> 8);
            any = true;
            continue;
        }
        const int sym = decodeSymbol(s, t);
        const int run = sym >> 4, size = sym & 15;
        if (size == 0) {
            if (run != 15) break;  // end of block
            k += 16;
            // A run of 16 zeros may end exactly at 64, which closes the block; the other checks
            // use 63 because a value still has to be stored there.
            if (k > 64) fail(s, kJpegCorruptData);
            continue;
        }
        k += run;
        if (k > 63) fail(s, kJpegCorruptData);
        blk[kZigzag[k++]] = static_cast<int16_t>(extend(getBits(s, size), size));
        any = true;
    }
    return any;
}

void decodeDcFirst(JpegState& s, Component& c, int16_t* blk) {
    if (s.bitCount < 32) fillBits(s);
    c.dcPred = static_cast<int16_t>(c.dcPred + decodeDcDiff(s, s.huff[c.dcTable]));
    // The first pass holds the value without its low al bits. Multiplying instead of shifting
    // keeps negative values well defined in older C++ standards.
    blk[0] = static_cast<int16_t>(c.dcPred * (1 << s.al));
}

void decodeDcRefine(JpegState& s, int16_t* blk) {
    if (s.bitCount < 32) fillBits(s);
    // The OR also suits negative values: in two's complement the missing low bit is simply filled
    // in.
    if (getBits(s, 1)) blk[0] = static_cast<int16_t>(blk[0] | (1 << s.al));
}

void decodeAcFirst(JpegState& s, const Component& c, int16_t* blk) {
    // An earlier block announced that this one has no further coefficients in the band, so no bits
    // are read for it.
    if (s.eobRun > 0) {
        --s.eobRun;
        return;
    }
    const HuffTable& t = s.huff[c.acTable];
    for (int k = s.ss; k <= s.se;) {
        if (s.bitCount < 32) fillBits(s);
        const int sym = decodeSymbol(s, t);
        const int run = sym >> 4, size = sym & 15;
        if (size == 0) {
            if (run < 15) {
                // The code counts blocks including this one. Run 3 with extra bits 101 means 8 + 5
                // = 13 blocks, so 12 remain after it.
                s.eobRun = (1 << run) - 1 + getBits(s, run);
                break;
            }
            k += 16;
            if (k > 64) fail(s, kJpegCorruptData);
            continue;
        }
        k += run;
        if (k > 63) fail(s, kJpegCorruptData);
        blk[kZigzag[k++]] = static_cast<int16_t>(extend(getBits(s, size), size) * (1 << s.al));
    }
}

inline void refineNonZero(JpegState& s, int16_t& coef, int bit) {
    // One block can need more correction bits than the 32 fetched per symbol, so each one checks
    // the buffer for itself.
    if (s.bitCount < 1) fillBits(s);
    // The correction moves the value away from zero: with bit 2, a stored -4 becomes -6. A
    // coefficient that already has the bit is left alone.
    if (getBits(s, 1) && (coef & bit) == 0) coef = static_cast<int16_t>(coef >= 0 ? coef + bit : coef - bit);
}

void decodeAcRefine(JpegState& s, const Component& c, int16_t* blk) {
    const int bit = 1 << s.al;
    int k = s.ss;
    if (s.eobRun == 0) {
        const HuffTable& t = s.huff[c.acTable];
        while (k <= s.se) {
            if (s.bitCount < 32) fillBits(s);
            const int sym = decodeSymbol(s, t);
            int run = sym >> 4;
            int value = 0;
            if ((sym & 15) != 0) {
                // A coefficient that turns non-zero in a refining pass has magnitude exactly
                // `bit`, so only its sign is read.
                value = getBits(s, 1) ? bit : -bit;
            } else if (run != 15) {
                // Unlike in decodeAcFirst, this block is still included in the count, because its
                // remaining non-zero coefficients need their corrections below.
                s.eobRun = (1 << run) + getBits(s, run);
                break;
            }
            // Skip `run` zero-history coefficients (refining the non-zero ones on the
            // way), then place the new value.
            while (k <= s.se) {
                int16_t& coef = blk[kZigzag[k]];
                if (coef != 0) {
                    refineNonZero(s, coef, bit);
                } else {
                    // For a run of 15 with no value, 15 zeros are counted off and this sixteenth
                    // is passed with nothing stored, which makes the 16 zeros the code stands for.
                    if (run == 0) {
                        if (value) coef = static_cast<int16_t>(value);
                        ++k;
                        break;
                    }
                    --run;
                }
                ++k;
            }
        }
    }
    // The rest of the band gains no new values, but each coefficient already non-zero still has a
    // correction bit in the stream. Skipping them would misalign all later blocks.
    if (s.eobRun > 0) {
        for (; k <= s.se; ++k) {
            int16_t& coef = blk[kZigzag[k]];
            if (coef != 0) refineNonZero(s, coef, bit);
        }
        --s.eobRun;
    }
}

// ---- transform and colour output -------------------------------------------------------

bool acAllZero(const int16_t* blk) {
    // Coefficient 0 is the DC and is left out, so the first word is built from the other three;
    // the loop then takes four at a time.
    uint64_t acc = static_cast<uint16_t>(blk[1]) | (static_cast<uint64_t>(static_cast<uint16_t>(blk[2])) << 16) |
                   (static_cast<uint64_t>(static_cast<uint16_t>(blk[3])) << 32);
    for (int i = 4; i < 64; i += 4) {
        uint64_t w;
        std::memcpy(&w, blk + i, 8);
        acc |= w;
    }
    return acc == 0;
}

void transformBlock(JpegState& s, const Component& c, const int16_t* blk, bool acZero, uint8_t* out) {
    const int stride = c.planeStride;
    // Scans reject tables above 3; a component no scan named still reaches here (with
    // all-zero coefficients, which give the same samples under any table).
    const int q = c.quantTable & 3;
    // With DC alone the transform gives one value for all 64 samples, so it is computed once and
    // spread over 8 rows.
    if (acZero) {
        const uint8_t v = s.useSimd ? idctFastDc(blk[0], s.quantFast[q][0]) : idctPortableDc(blk[0], s.quant[q][0]);
        for (int r = 0; r < 8; ++r) std::memset(out + r * stride, v, 8);
    } else if (s.useSimd) {
        idctFast(blk, s.quantFast[q], out, stride);
    } else {
        idctPortable(blk, s.quant[q], out, stride);
    }
}

// Converts rows [0, rows) of the current MCU row to RGB plus a fourth byte.
void convertRows(JpegState& s, int rows, int width) {
    const Component& yc = s.comps[0];
    const Component& cbc = s.comps[1];
    const Component& crc = s.comps[2];
    // setUpFrame admits luma factors of 1 or 2 and chroma factors of 1, so a shift of one bit
    // covers each halved direction. With vShift 1, rows 6 and 7 both use chroma row 3.
    const int hShift = s.hmax == 2 ? 1 : 0, vShift = s.vmax == 2 ? 1 : 0;
    for (int r = 0; r < rows; ++r) {
        yccToRgbx(yc.plane + r * yc.planeStride, cbc.plane + (r >> vShift) * cbc.planeStride,
                  crc.plane + (r >> vShift) * crc.planeStride, hShift, s.rgb + static_cast<long>(r) * width * 4,
                  width);
    }
}

// ---- scans (streamed MCU rows, buffered scans) -----------------------------------------

// Sequential, every component in the scan: decodes one MCU row straight into the planes.
void decodeStreamedMcuRow(JpegState& s) {
    alignas(16) int16_t blk[64];
    // decodeBlock writes only the coefficients it finds, so the block must be zero beforehand; it
    // is cleared here once and again after each transform.
    std::memset(blk, 0, sizeof blk);
    const bool single = s.scanCount == 1;
    for (int mx = 0; mx < s.mcusX; ++mx) {
        countRestart(s);
        for (int i = 0; i < s.scanCount; ++i) {
            Component& c = s.comps[s.scanComps[i]];
            const int bh = single ? 1 : c.h, bv = single ? 1 : c.v;
            for (int by = 0; by < bv; ++by) {
                for (int bx = 0; bx < bh; ++bx) {
                    const bool any = decodeBlock(s, c, blk);
                    // Blocks of one MCU lie side by side and on consecutive block rows: with two
                    // across, MCU 3 and bx 1 give block column 7, which is sample column 56.
                    uint8_t* out = c.plane + by * 8 * c.planeStride + (mx * bh + bx) * 8;
                    transformBlock(s, c, blk, !any, out);
                    std::memset(blk, 0, sizeof blk);
                }
            }
        }
    }
    checkDataHeld(s);
}

void decodeStoredBlock(JpegState& s, Component& c, int16_t* blk) {
    if (!s.progressive) {
        // A sequential block arrives complete, so it starts from zero even if an earlier scan
        // filled it. Progressive scans add to what is stored and must not clear it.
        std::memset(blk, 0, 64 * sizeof(int16_t));
        decodeBlock(s, c, blk);
    } else if (s.ss == 0) {
        if (s.ah == 0) decodeDcFirst(s, c, blk);
        else decodeDcRefine(s, blk);
    } else if (s.ah == 0) {
        decodeAcFirst(s, c, blk);
    } else {
        decodeAcRefine(s, c, blk);
    }
}

// One whole scan into the coefficient stores.
void decodeBufferedScan(JpegState& s) {
    if (s.scanCount == 1) {  // non-interleaved: one block per MCU, the component's own grid
        Component& c = s.comps[s.scanComps[0]];
        for (int by = 0; by < c.blocksY; ++by) {
            // A scan of one component codes only the blocks that hold its own samples, not the
            // padding. The store is still laid out with paddedX blocks per row, so the index uses
            // that stride.
            for (int bx = 0; bx < c.blocksX; ++bx) {
                countRestart(s);
                decodeStoredBlock(s, c, c.coefs + (static_cast<long>(by) * c.paddedX + bx) * 64);
            }
            checkDataHeld(s);  // a row at a time, so a frame far larger than its data fails fast
        }
        return;
    }
    for (int my = 0; my < s.mcusY; ++my) {
        for (int mx = 0; mx < s.mcusX; ++mx) {
            countRestart(s);
            for (int i = 0; i < s.scanCount; ++i) {
                Component& c = s.comps[s.scanComps[i]];
                for (int by = 0; by < c.v; ++by) {
                    for (int bx = 0; bx < c.h; ++bx) {
                        // In an interleaved scan each MCU contributes v rows of h blocks, padding
                        // included, so blocks are not stored in the order they arrive.
                        const long index = static_cast<long>(my * c.v + by) * c.paddedX + mx * c.h + bx;
                        decodeStoredBlock(s, c, c.coefs + index * 64);
                    }
                }
            }
        }
        checkDataHeld(s);
    }
}

// Buffered mode: transforms the stored blocks of MCU row my into the planes.
void transformStoredMcuRow(JpegState& s, int my) {
    for (int ci = 0; ci < s.componentCount; ++ci) {
        Component& c = s.comps[ci];
        for (int by = 0; by < c.v; ++by) {
            // The planes hold just one MCU row and are overwritten here, while the coefficients of
            // the whole picture stay in the stores.
            const int16_t* row = c.coefs + static_cast<long>(my * c.v + by) * c.paddedX * 64;
            for (int bx = 0; bx < c.paddedX; ++bx) {
                const int16_t* blk = row + bx * 64;
                transformBlock(s, c, blk, acAllZero(blk), c.plane + by * 8 * c.planeStride + bx * 8);
            }
        }
    }
}

void setUpFrame(JpegState& s, int width, int height, int& bytesPerPixel) {
    if (s.componentCount != 1 && s.componentCount != 3) fail(s, kJpegComponentCount);
    if (s.componentCount == 1) {
        // The factors in the file are ignored, so a grey picture uses 8 x 8 MCUs and has no
        // padding blocks beyond the last partial one.
        s.comps[0].h = s.comps[0].v = 1;  // one component is never interleaved
        bytesPerPixel = 1;
    } else {
        if (s.comps[1].h != 1 || s.comps[1].v != 1 || s.comps[2].h != 1 || s.comps[2].v != 1) fail(s, kJpegSampling);
        const int h = s.comps[0].h, v = s.comps[0].v;
        // Together with the test above this allows chroma at full size or halved across, down or
        // both ways, which is what convertRows can expand.
        if (h < 1 || h > 2 || v < 1 || v > 2) fail(s, kJpegSampling);
        bytesPerPixel = 4;
    }
    s.hmax = s.comps[0].h;
    s.vmax = s.comps[0].v;
    s.mcuWidth = 8 * s.hmax;
    s.mcuHeight = 8 * s.vmax;
    s.mcusX = (width + s.mcuWidth - 1) / s.mcuWidth;
    s.mcusY = (height + s.mcuHeight - 1) / s.mcuHeight;
    int blocksPerMcu = 0;
    for (int i = 0; i < s.componentCount; ++i) blocksPerMcu += s.comps[i].h * s.comps[i].v;
    // Bounds the work and memory of one MCU row before any plane is allocated.
    if (blocksPerMcu * s.mcusX > 6144) fail(s, kJpegRowTooWide);
    for (int i = 0; i < s.componentCount; ++i) {
        Component& c = s.comps[i];
        // Sizes round up. For width 20 with luma factor 2 there are 2 MCUs: luma has 3 blocks of
        // its own but 4 padded, and chroma, 10 samples wide, has 2 of each.
        const int compWidth = (width * c.h + s.hmax - 1) / s.hmax;
        const int compHeight = (height * c.v + s.vmax - 1) / s.vmax;
        c.blocksX = (compWidth + 7) / 8;
        c.blocksY = (compHeight + 7) / 8;
        c.paddedX = s.mcusX * c.h;
        c.paddedY = s.mcusY * c.v;
        c.planeStride = c.paddedX * 8;
        // Room for one MCU row at padded width: whole blocks are always written, even where the
        // picture ends inside one.
        c.plane = static_cast<uint8_t*>(allocateBlock(s, static_cast<long long>(c.planeStride) * c.v * 8));
    }
    // Grey pictures get no such buffer, since decodeRow hands out their plane directly.
    if (bytesPerPixel == 4) {
        s.rgb = static_cast<uint8_t*>(allocateBlock(s, static_cast<long long>(width) * s.mcuHeight * 4));
    }
}

void allocateCoefficientStores(JpegState& s) {
    for (int i = 0; i < s.componentCount; ++i) {
        Component& c = s.comps[i];
        // The zeroed memory is the starting value that progressive scans refine, and it stands in
        // for components that no scan mentions.
        c.coefs = static_cast<int16_t*>(
            allocateBlock(s, static_cast<long long>(c.paddedX) * c.paddedY * 64 * sizeof(int16_t)));
    }
}

}  // namespace

// ---- public operations -----------------------------------------------------------------

namespace {

struct ErrorText {
    int code;
    const char* text;
};

constexpr ErrorText kErrorTexts[] = {
    {kJpegHuffmanCounts, "a Huffman table's code counts sum to 256 or more"},
    {kJpegHuffmanSlot, "a Huffman table's slot is above 7"},
    {kJpegHuffmanLength, "a Huffman table segment is too short"},
    {kJpegQuantLengthBelow2, "a quantisation table segment's length is below 2"},
    {kJpegQuantNumber, "a quantisation table's number is above 3"},
    {kJpegPrecision, "the sample precision is not 8 bits"},
    {kJpegHeight, "the height is 0 or above 8192"},
    {kJpegWidth, "the width is 0 or above 8192"},
    {kJpegFrameComponents, "the frame has more than 4 components"},
    {kJpegFrameLength, "the frame header's length is wrong"},
    {kJpegSegmentLength, "a segment's length is below 2"},
    {kJpegRestartLength, "the restart interval segment's length is not 4"},
    {kJpegScanHeader, "a scan header's length or component count is wrong"},
    {kJpegScanComponent, "a scan names a component the frame lacks"},
    {kJpegArithmetic, "arithmetic coding is not supported"},
    {kJpegUnexpectedMarker, "a marker stands where it cannot"},
    {kJpegNoStartOfImage, "not a JPEG file: no start-of-image marker in the first 512 bytes"},
    {kJpegFrameType, "the frame type is not baseline, extended sequential or progressive Huffman"},
    {kJpegQuantLength, "a quantisation table segment is too short"},
    {kJpegTooManyBlocks, "more than 100 working blocks are needed"},
    {kJpegUndefinedQuant, "a scan uses an undefined quantisation table"},
    {kJpegUndefinedHuffman, "a scan uses an undefined Huffman table"},
    {kJpegComponentCount, "the picture has neither 1 nor 3 components"},
    {kJpegSampling, "the sampling factors are not supported"},
    {kJpegCorruptData, "the entropy-coded data is corrupt"},
    {kJpegRestartMarker, "a restart marker is missing or out of sequence"},
    {kJpegRowTooWide, "a row of MCUs holds too many blocks"},
    {kJpegSpectralSelection, "a progressive scan's spectral selection is wrong"},
    {kJpegSuccessiveApprox, "a progressive scan's successive approximation is wrong"},
    {kJpegReadError, "the file cannot be read"},
    {kJpegOutOfMemory, "out of memory"},
    {kJpegDataEnds, "the data ends before the last scan"},
    {kJpegScanShort, "a scan's data ends before the picture's size is filled"},
};

}  // namespace

const char* jpegErrorText(int code) {
    for (const ErrorText& row : kErrorTexts)
        if (row.code == code) return row.text;
    return code == 0 ? "no error" : "unknown decoder error";
}

JpegDecoder::JpegDecoder(JpegStream* source, bool simd) : stream(source), useSimd(simd) {
    // A constructor failure is not thrown: the object stays usable for errorCode, and begin and
    // decodeRow then return at once.
    if (setjmp(failJump)) return;  // fail() has recorded the code and cleaned up
    stream->attach();
    attached = true;
    state = static_cast<JpegState*>(allocateBlock(sizeof(JpegState)));
    state->owner = this;
    state->stream = stream;
    state->useSimd = useSimd;
    state->inPos = state->inEnd = 0;
    findStartOfImage(*state);
    // Only the headers up to the frame are read here, so the size is known before begin commits
    // memory for the picture.
    readFrameHeader(*state, pixelWidth, pixelHeight);
}

JpegDecoder::~JpegDecoder() {
    releaseEverything();
}

int JpegDecoder::begin() {
    if (error) return -1;
    // Repeated calls do nothing once the first has succeeded.
    if (isReady) return 0;
    if (setjmp(failJump)) return -1;
    JpegState& s = *state;
    setUpFrame(s, pixelWidth, pixelHeight, pixelBytes);
    // Tables between frame and scan are taken in by nextMarker, so anything it returns other than
    // a scan is out of place.
    const int marker = nextMarker(s);
    if (marker != 0xDA) fail(kJpegUnexpectedMarker);
    readScanHeader(s);
    // Rows can be streamed only if one sequential scan carries every component. Otherwise the
    // coefficients of the whole picture are collected first.
    s.buffered = s.progressive || s.scanCount != s.componentCount;
    if (s.buffered) {
        allocateCoefficientStores(s);
        for (;;) {
            decodeBufferedScan(s);
            const int next = nextMarker(s);
            // The fill imitates an end marker, so inFill is what separates a complete picture from
            // a file that stops between scans.
            if (next == 0xD9 && s.inFill) fail(kJpegDataEnds);  // the file's end, not the image's
            if (next == 0xD9) break;
            if (next != 0xDA) fail(kJpegUnexpectedMarker);
            readScanHeader(s);
        }
    }
    s.mcuRow = 0;
    s.rowsInBuffer = s.rowIndex = s.rowsDelivered = 0;
    isReady = true;
    return 0;
}

int JpegDecoder::decodeRow(unsigned char** row, int* length) {
    // After a failure the state has been freed, so this test must come before it is used.
    if (error || !isReady) return -1;
    // The caller gets this one code for any failure while decoding; the exact reason is in the
    // recorded error.
    if (setjmp(failJump)) return kJpegCorruptData;
    JpegState& s = *state;
    // Returns 1, with row and length untouched, once all rows have been handed out.
    if (s.rowsDelivered >= pixelHeight) return 1;
    // Decoding proceeds one MCU row at a time, when the rows of the previous one are used up.
    if (s.rowIndex >= s.rowsInBuffer) {
        if (s.buffered) transformStoredMcuRow(s, s.mcuRow);
        else decodeStreamedMcuRow(s);
        const int left = pixelHeight - s.mcuRow * s.mcuHeight;
        // The last MCU row may reach below the picture: at height 20 with 16-row MCUs the second
        // one supplies 4 rows.
        s.rowsInBuffer = left < s.mcuHeight ? left : s.mcuHeight;
        s.rowIndex = 0;
        ++s.mcuRow;
        if (pixelBytes == 4) convertRows(s, s.rowsInBuffer, pixelWidth);
    }
    // The row points into the decoder's own buffer, which the next MCU row overwrites and a
    // failure or the destructor frees, so the caller must use or copy it before then.
    if (pixelBytes == 4) *row = s.rgb + static_cast<long>(s.rowIndex) * pixelWidth * 4;
    else *row = s.comps[0].plane + s.rowIndex * s.comps[0].planeStride;
    *length = pixelWidth * pixelBytes;
    ++s.rowIndex;
    ++s.rowsDelivered;
    return 0;
}
