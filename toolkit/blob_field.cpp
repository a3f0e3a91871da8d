/*
 * Draws random starting values for blobs, and fills a grid with noise plus the blobs'
 * inverse-square sum. Both functions consume the random01 sequence, so the order of calls and
 * loops decides which value each draw lands in.
 */
#include "toolkit/blob_field.h"

#include "toolkit/random.h"

void drawBlobScratch(Vec3* centres, Vec3* scratch, int count) {
    for (int c = 0; c < count; ++c) {
        // Separate declarators fix the order of the draws. For draws from 0 to 1, x and y fall in
        // 8..24 and z in -16..0.
        const double a = random01(), b = random01(), d = random01();
        centres[c] = Vec3{16.0 * a + 8.0, 16.0 * b + 8.0, 16.0 * d - 16.0, 1};
        const double e = random01(), f = random01(), g = random01();
        scratch[c] = Vec3{1.9 * e + 0.3, 2.4 * (f - 0.5), 2.4 * (g - 0.5), 1};
    }
}

void fillBlobField(IsoGrid& iso, const Vec3* centres, int count, double noiseScale, double strength) {
    // Strides count points, not cells: NX = NY = 2 gives row 3 and layer 9.
    const int row = iso.NX + 1, layer = (iso.NX + 1) * (iso.NY + 1);
    for (int z = 0; z < iso.NZ; ++z)
        for (int y = 0; y <= iso.NY; ++y)
            for (int x = 0; x <= iso.NX; ++x)
                iso.baseField[z * layer + y * row + x] = static_cast<float>(noiseScale * random01());

    for (int z = 0; z < iso.NZ; ++z) {
        for (int y = 0; y <= iso.NY; ++y) {
            for (int x = 0; x <= iso.NX; ++x) {
                double sum = 0.0;
                for (int c = 0; c < count; ++c) {
                    const Vec3& Q = centres[c];
                    const double dx = z - Q.x, dy = y - Q.y, dz = x - Q.z;
                    sum += 1.0 / (dx * dx + dy * dy + dz * dz);
                }
                const int k = z * layer + y * row + x;
                iso.field[k] = static_cast<float>(iso.baseField[k] + strength * sum);
            }
        }
    }
}
