/*
 * Models a head as one signed distance, negative inside, by folding simple shapes into a running
 * value. headNormal and headRadius know the shape only through headDistance, so a changed part
 * carries over to both.
 */
#include "head.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

float len(V3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Measures in a space where the ellipsoid is a unit sphere, then scales by the smallest radius.
// The sign is exact, but the size can fall short: with radii 0.7, 0.9, 0.82, a point 1.8 above the
// centre gives 0.7, not 0.9.
float ellipsoid(V3 p, V3 c, V3 r) {
    V3 q = sub(p, c);
    V3 s = {q.x / r.x, q.y / r.y, q.z / r.z};
    return (len(s) - 1.0f) * std::min(r.x, std::min(r.y, r.z));
}

float sphere(V3 p, V3 c, float r) { return len(sub(p, c)) - r; }

float capsule(V3 p, V3 a, V3 b, float r) {
    V3 pa = sub(p, a), ba = sub(b, a);
    // h is the nearest point's place along the segment; clamping it rounds the ends. a and b must
    // differ, or this divides by zero.
    float h = std::clamp((pa.x * ba.x + pa.y * ba.y + pa.z * ba.z) /
                             (ba.x * ba.x + ba.y * ba.y + ba.z * ba.z),
                         0.0f, 1.0f);
    return len({pa.x - ba.x * h, pa.y - ba.y * h, pa.z - ba.z * h}) - r;
}

// Equals the plain minimum once a and b differ by k or more. Where they are equal it lies k / 4
// lower, so k = 0.3 swells the seam by 0.075.
float smoothUnion(float a, float b, float k) {
    float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
    return b + (a - b) * h - k * h * (1 - h);
}

float smoothCut(float a, float b, float k) {  // a minus b
    float h = std::clamp(0.5f - 0.5f * (a + b) / k, 0.0f, 1.0f);
    return a + (-b - a) * h + k * h * (1 - h);
}

}  // namespace

float headDistance(V3 p) {
    // Mirror: the face is symmetric, so only x >= 0 is modelled. Eyes closed:
    // a calm face reads better on chrome and glow than staring eyeballs.
    p.x = std::fabs(p.x);
    float d = ellipsoid(p, {0, 0.14f, -0.06f}, {0.7f, 0.9f, 0.82f});                         // skull
    d = smoothUnion(d, ellipsoid(p, {0, -0.4f, 0.12f}, {0.46f, 0.5f, 0.55f}), 0.3f);          // jaw
    d = smoothUnion(d, sphere(p, {0, -0.74f, 0.42f}, 0.14f), 0.2f);                           // chin
    d = smoothUnion(d, sphere(p, {0.36f, -0.1f, 0.48f}, 0.2f), 0.2f);                         // cheekbone
    d = smoothUnion(d, capsule(p, {0.0f, 0.28f, 0.68f}, {0.34f, 0.26f, 0.6f}, 0.07f), 0.12f); // brow
    // A cut affects only what d already holds, so the socket comes before the lid; swapped, it
    // would carve the lid too.
    d = smoothCut(d, sphere(p, {0.27f, 0.1f, 0.84f}, 0.16f), 0.1f);                           // socket
    d = smoothUnion(d, ellipsoid(p, {0.27f, 0.1f, 0.62f}, {0.13f, 0.09f, 0.1f}), 0.04f);      // closed lid
    d = smoothCut(d, capsule(p, {0.16f, 0.075f, 0.71f}, {0.38f, 0.085f, 0.67f}, 0.008f), 0.01f);  // lash line
    d = smoothUnion(d, capsule(p, {0.0f, 0.12f, 0.76f}, {0.0f, -0.15f, 0.9f}, 0.045f), 0.1f);     // bridge
    d = smoothUnion(d, sphere(p, {0.0f, -0.16f, 0.87f}, 0.065f), 0.05f);                      // tip
    d = smoothUnion(d, sphere(p, {0.075f, -0.2f, 0.79f}, 0.05f), 0.04f);                      // wing
    d = smoothUnion(d, ellipsoid(p, {0.0f, -0.36f, 0.77f}, {0.16f, 0.045f, 0.07f}), 0.05f);   // upper lip
    d = smoothUnion(d, ellipsoid(p, {0.0f, -0.45f, 0.74f}, {0.14f, 0.05f, 0.07f}), 0.05f);    // lower lip
    // Comes after both lips so that the groove runs through their blended surface.
    d = smoothCut(d, capsule(p, {0.0f, -0.405f, 0.84f}, {0.15f, -0.4f, 0.76f}, 0.01f), 0.01f);  // mouth
    d = smoothUnion(d, ellipsoid(p, {0.69f, 0.05f, -0.05f}, {0.07f, 0.17f, 0.1f}), 0.05f);    // ear
    d = smoothUnion(d, ellipsoid(p, {0.0f, -0.9f, -0.05f}, {0.3f, 0.5f, 0.3f}), 0.15f);       // neck
    return d;
}

V3 headNormal(V3 p) {
    const float e = 0.002f;
    // Central differences; the common divisor 2e is left out because normalising cancels it.
    V3 n = {headDistance({p.x + e, p.y, p.z}) - headDistance({p.x - e, p.y, p.z}),
            headDistance({p.x, p.y + e, p.z}) - headDistance({p.x, p.y - e, p.z}),
            headDistance({p.x, p.y, p.z + e}) - headDistance({p.x, p.y, p.z - e})};
    float l = len(n);
    if (l < 1e-9f) return {0, 0, 1};
    return {n.x / l, n.y / l, n.z / l};
}

float headRadius(V3 d) {
    // Inside at 0, outside at 2: bisect the crossing.
    float lo = 0.0f, hi = 2.0f;
    // Thirty halvings shrink the range of 2 to about 2e-9, finer than a float resolves near 1. A
    // ray that crosses the surface several times yields just one of the crossings.
    for (int i = 0; i < 30; ++i) {
        float mid = 0.5f * (lo + hi);
        if (headDistance({d.x * mid, d.y * mid, d.z * mid}) < 0) lo = mid;
        else hi = mid;
    }
    return 0.5f * (lo + hi);
}

}  // namespace datagen
