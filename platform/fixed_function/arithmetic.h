// The fixed-function layer's arithmetic, without GL: matrices as GL keeps them
// (column-major, doubles), the perspective, look-at and projection helpers, fog
// factors, sphere-map coordinates and the terms of one light. The layer's shaders
// compute the per-vertex and per-fragment terms with the same formulas; these
// functions are what the unit tests hold to hand-worked values, and what the layer
// itself uses on the CPU (matrix stacks, normal matrices, light positions).
#pragma once

namespace fixedfn {

struct Mat4 {
    double m[16];  // column-major: m[4 * column + row]
};

Mat4 identity();
Mat4 multiply(const Mat4& a, const Mat4& b);  // a b
Mat4 translation(double x, double y, double z);
Mat4 scaling(double x, double y, double z);
// The rotation by angle degrees about (x, y, z), normalised first; a zero axis gives
// the identity.
Mat4 rotation(double degrees, double x, double y, double z);
Mat4 frustum(double left, double right, double bottom, double top, double zNear, double zFar);
Mat4 ortho(double left, double right, double bottom, double top, double zNear, double zFar);
Mat4 perspective(double fovyDegrees, double aspect, double zNear, double zFar);
Mat4 lookAt(const double eye[3], const double centre[3], const double up[3]);
bool isIdentity(const Mat4& a);
// The inverse transpose of the upper 3x3 (column-major 3x3 out), for normals; a
// singular matrix gives zeros.
void normalMatrix(const Mat4& modelview, double out[9]);
// Object point through modelview, projection and viewport to window coordinates;
// false when it lands at w = 0.
bool project(const double object[3], const Mat4& modelview, const Mat4& projection, const int viewport[4],
             double window[3]);
void transform(const Mat4& a, const double in[4], double out[4]);

// Fog factor for eye distance c: 1 keeps the fragment's colour, 0 is all fog.
// Modes are the GL names' values (GL_LINEAR, GL_EXP, GL_EXP2).
double fogFactor(unsigned mode, double c, double density, double start, double end);

// Sphere-map (s, t) for an eye-space position and an eye-space normal (taken as
// given: GL normalises it only when asked to).
void sphereMap(const double eye[3], const double normal[3], double st[2]);

// One light's contribution to a vertex's colour with the material's ambient and
// diffuse colours (rgb) and specular term: ambient + max(n.l, 0) diffuse (+ the
// specular term when n.l > 0 and shininess/specular are given), times the
// attenuation of a positional light. lightPosition is in eye coordinates (w = 0: a
// direction).
struct LightTerms {
    double ambient[4], diffuse[4], specular[4], position[4];
    double attenuation[3];  // constant, linear, quadratic
};
struct MaterialTerms {
    double ambient[4], diffuse[4], specular[4], emission[4];
    double shininess;
};
void lightContribution(const LightTerms& light, const MaterialTerms& material, const double eye[3],
                       const double normal[3], double rgb[3]);

}  // namespace fixedfn

namespace fixedfn {

// The triangles (or, with outline, the edges as line pairs; or the points) a GL
// primitive of n vertices is drawn as, as positions 0..n-1 appended to out. Quads
// split along their 1-3 diagonal and quad strips along 0-3, as the software
// rasteriser splits them, so colours interpolate across a quad the same way. GL
// modes by value (GL_TRIANGLES, GL_QUADS, ...). Returns the GL primitive to draw
// them with: GL_TRIANGLES, GL_LINES or GL_POINTS (0 for an unknown mode).
enum class Fill { Faces, Outline, Points };
unsigned primitiveClass(unsigned mode, Fill fill);
void primitiveIndices(unsigned mode, Fill fill, unsigned n, unsigned* out, unsigned* written);
// At most this many indices for n vertices (the buffer primitiveIndices needs).
unsigned primitiveIndexBound(unsigned n);

}  // namespace fixedfn
