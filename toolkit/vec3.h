// Vec3: the one vector type of the show. Three doubles and a validity tag; the
// operations are free functions writing into a caller-supplied result, which they
// also return, so expressions chain without allocation.
//
// kind: 0 = invalid (any operation with it gives the zero vector of kind 1),
//       1 = ordinary, 2 = marked unit length by normalise. The mark is trusted:
//       squaredLength of a kind-2 vector is 1 without computing, and normalise
//       leaves a kind-2 vector alone even if its components changed since.
#pragma once

struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    int kind = 1;
};

double length(const Vec3& v);
double squaredLength(const Vec3& v);
Vec3& normalise(Vec3& v);
Vec3& add(const Vec3& a, const Vec3& b, Vec3& result);
Vec3& subtract(const Vec3& a, const Vec3& b, Vec3& result);
Vec3& cross(const Vec3& a, const Vec3& b, Vec3& result);
Vec3& scale(const Vec3& v, const double* s, Vec3& result);
