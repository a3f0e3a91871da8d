#include "toolkit/spline.h"

#include <cstdlib>

namespace {

// Non-negative remainder; equal to % for the non-negative values the show uses.
int wrap(int a, int n) {
    const int r = a % n;
    return r < 0 ? r + n : r;
}

double catmullRom(double p0, double p1, double p2, double p3, double f) {
    const double m1 = (p2 - p0) / 2.0;
    const double m2 = (p3 - p1) / 2.0;
    return p1 + m1 * f + (3.0 * p2 - 3.0 * p1 - 2.0 * m1 - m2) * f * f + (2.0 * p1 - 2.0 * p2 + m1 + m2) * f * f * f;
}

void evaluateTrack(const std::vector<Vec3>& keys, int n, const int k[4], double f, Vec3& out) {
    (void)n;
    // keyCount may be set past what was appended (a scene's arm path has 15 keys and a
    // keyCount of 20); only the four keys actually read must exist.
    const int size = static_cast<int>(keys.size());
    for (int i = 0; i < 4; ++i) {
        if (k[i] < 0 || k[i] >= size) return;
    }
    const Vec3& a = keys[k[0]];
    const Vec3& b = keys[k[1]];
    const Vec3& c = keys[k[2]];
    const Vec3& d = keys[k[3]];
    out.x = catmullRom(a.x, b.x, c.x, d.x, f);
    out.y = catmullRom(a.y, b.y, c.y, d.y, f);
    out.z = catmullRom(a.z, b.z, c.z, d.z, f);
    out.kind = 1;
}

}  // namespace

void SplinePath::clear() {
    for (std::vector<Vec3>& track : tracks) track.clear();
    trackCount = 3;
}

void SplinePath::appendKey(int track, const Vec3& key) {
    if (track < 0 || track > 2) return;
    tracks[track].push_back(key);
}

void SplinePath::evaluate(double u, Vec3& out0, Vec3& out1, Vec3& out2) const {
    const int n = keyCount;
    if (n < 1) return;
    const int i = static_cast<int>(u);  // toward zero
    const double f = u - i;
    const int k = wrap(i, n);
    int keys[4];
    if (k < n - 3) {
        keys[0] = wrap(std::abs(k - 1), n);  // at k = 0 this is key 1: a mirror, not the last key
        keys[1] = k;
        keys[2] = k + 1;
        keys[3] = k + 2;
    } else {
        keys[0] = wrap(std::abs(i - 1), n);
        keys[1] = k;
        keys[2] = wrap(i + 1, n);
        keys[3] = wrap(i + 2, n);
    }
    evaluateTrack(tracks[0], n, keys, f, out0);
    if (trackCount > 2) evaluateTrack(tracks[2], n, keys, f, out2);
    if (trackCount >= 2) evaluateTrack(tracks[1], n, keys, f, out1);
}
