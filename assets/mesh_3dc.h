// The .3dc mesh format: little-endian 32-bit values, no header beyond two counts.
//   V (int32), F (int32), V x 3 position floats, V x 3 normal floats,
//   F x 3 vertex indices (uint32). A file is 8 + 24V + 12F bytes.
// Values are kept exactly as stored: nothing is swapped, scaled or normalised.
//
// parseMesh3dc checks what the format cannot promise by itself: non-negative counts,
// a file at least as long as the counts announce (extra bytes are ignored), every
// index below V and every position and normal a finite number (a NaN would spread
// through the lighting and the fog). It fills `out` with newly allocated arrays only
// when all of that holds; otherwise `out` is untouched and the result says why.
#pragma once

#include <cstddef>

struct Mesh;

enum Mesh3dcResult {
    kMesh3dcOk = 0,
    kMesh3dcNegativeCount,
    kMesh3dcTooShort,
    kMesh3dcBadIndex,
    kMesh3dcNotFinite,
    kMesh3dcOutOfMemory,
};

Mesh3dcResult parseMesh3dc(const unsigned char* data, size_t size, Mesh* out);
const char* mesh3dcResultText(Mesh3dcResult result);
