// SplinePath: up to three parallel tracks of keys (say camera position, look-at
// target and up vector) evaluated together by uniform Catmull-Rom interpolation at
// one real parameter u, so one number drives a whole camera or moving object.
//
// The owner appends keys, then sets keyCount and trackCount itself. With the usual
// range 1 <= u <= keyCount - 2 the curve runs through keys 1 .. keyCount - 2; keys 0
// and keyCount - 1 only shape the tangents. At the start the key before key 0 is
// key 1 (a mirror); near the end the indices wrap to the first keys, so a parameter
// run past keyCount - 3 closes the path on itself.
//
// Limits: no caller passes u < 0 or keyCount < 1; for those evaluate still reads
// nothing outside the tracks (keyCount < 1 leaves the outputs untouched, and so does
// a track too short for the four keys a parameter needs). A keyCount past the keys
// appended is fine where the parameter only needs keys that exist. The tracks grow on append; scenes that rebuild a
// path per frame reuse its capacity after clear().
#pragma once

#include "toolkit/vec3.h"

#include <cstdint>
#include <vector>

struct SplinePath {
    std::vector<Vec3> tracks[3];
    std::int32_t trackCount = 3;  // outputs filled by evaluate: 1, 2 or 3
    std::int32_t keyCount = 0;    // keys used per track

    // Empties the tracks (keeping their storage) and sets trackCount to 3.
    void clear();
    void appendKey(int track, const Vec3& key);
    // Writes track 0 into out0 and, per trackCount, track 1 into out1 and track 2 into
    // out2 as ordinary vectors; outputs beyond trackCount keep what the caller put there.
    void evaluate(double u, Vec3& out0, Vec3& out1, Vec3& out2) const;
};
