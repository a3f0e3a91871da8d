/*
 * Does the vector arithmetic while keeping the kind tag up to date. Sums, differences and cross
 * products come out as kind 1, so a unit mark set by normalise passes on only through scale.
 */
#include "toolkit/vec3.h"

#include <cmath>

namespace {

Vec3& zeroVector(Vec3& result) {
    result.x = 0.0;
    result.y = 0.0;
    result.z = 0.0;
    result.kind = 1;
    return result;
}

}  // namespace

// Ignores kind and measures the components as they are, unlike squaredLength.
double length(const Vec3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

double squaredLength(const Vec3& v) {
    if (v.kind == 0) return 0.0;
    if (v.kind == 2) return 1.0;
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

Vec3& normalise(Vec3& v) {
    // Invalid vectors also leave here unchanged and stay invalid.
    if (v.kind != 1) return v;
    const double l = length(v);
    // Too short to have a usable direction; dividing would blow up rounding noise or divide by
    // zero.
    if (l < 1e-8) {
        v.x = 0.0;
        v.y = 0.0;
        v.z = 0.0;
    } else {
        const double inverse = 1.0 / l;
        v.x *= inverse;
        v.y *= inverse;
        v.z *= inverse;
    }
    v.kind = 2;
    return v;
}

Vec3& add(const Vec3& a, const Vec3& b, Vec3& result) {
    // Each component is read before its own slot is written, so result may be a or b.
    if (a.kind == 0 || b.kind == 0) return zeroVector(result);
    result.x = a.x + b.x;
    result.y = a.y + b.y;
    result.z = a.z + b.z;
    result.kind = 1;
    return result;
}

Vec3& subtract(const Vec3& a, const Vec3& b, Vec3& result) {
    if (a.kind == 0 || b.kind == 0) return zeroVector(result);
    result.x = a.x - b.x;
    result.y = a.y - b.y;
    result.z = a.z - b.z;
    result.kind = 1;
    return result;
}

Vec3& cross(const Vec3& a, const Vec3& b, Vec3& result) {
    if (a.kind == 0 || b.kind == 0) return zeroVector(result);
    // Through temporaries: result may alias a or b.
    const double x = a.y * b.z - a.z * b.y;
    const double y = a.z * b.x - a.x * b.z;
    const double z = a.x * b.y - a.y * b.x;
    result.x = x;
    result.y = y;
    result.z = z;
    result.kind = 1;
    return result;
}

Vec3& scale(const Vec3& v, const double* s, Vec3& result) {
    if (v.kind == 0) return zeroVector(result);
    const int kind = v.kind;  // a unit-marked vector stays marked, whatever the factor
    // The factor is read again for each component, so s must not point into result: with s at
    // result.x, y and z would be scaled by the new x.
    result.x = *s * v.x;
    result.y = *s * v.y;
    result.z = *s * v.z;
    result.kind = kind;
    return result;
}
