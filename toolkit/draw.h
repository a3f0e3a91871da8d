// Drawing helpers the scenes share: moving pixels between the colour buffer,
// client memory and textures; screen-facing quads; a camera-facing quad along a
// segment; a textured ribbon along a spline path; one cell of a texture atlas.
//
// All of them work on the current GL context and change no GL state beyond what
// each says: the quads leave their model-view change in place (callers push and
// pop around them), the transfers leave their texture bound. Geometry is computed
// in double precision and sent to GL in single precision. Texture arguments are
// GL texture names that already exist.
#pragma once

#include "toolkit/spline.h"
#include "toolkit/vec3.h"

#include <cstdint>

// Binds the texture and copies (0, 0, width, height) of the read buffer into level
// 0 at (0, 0); the texture must already have that size.
void copyToTexture(unsigned int texture, int width, int height);
// Binds the texture (nothing else) and reads (0, 0, width, height) of the read
// buffer as RGB bytes, rows bottom-up, under the current pack alignment.
void readPixelsRGB(unsigned int texture, int width, int height, std::uint8_t* bytes);
// Binds the texture and defines level 0 from RGB bytes (3 components, no border).
void uploadTextureRGB(unsigned int texture, int width, int height, const std::uint8_t* bytes);

// "Material through colour tracking": colour tracking of the ambient then the diffuse
// term on `face` (GL_FRONT or GL_FRONT_AND_BACK), tracking off after, so the material
// keeps both colours. The end state is what that sequence means: the material's
// ambient and diffuse set, tracking mode diffuse, tracking disabled, and the current
// colour the diffuse one. The values are written with glMaterial too: Mesa applies a
// tracked colour lazily and may leave the ambient term at the colour current before.
void trackMaterial(unsigned int face, double ar, double ag, double ab, double dr, double dg, double db);

// The projection matrix selected, loaded with the identity and a perspective, then
// the model-view matrix selected again: a projection that never compounds.
void loadPerspective(double fovy, double aspect, double zNear, double zFar);
// gluLookAt from three vectors, onto the current matrix.
void lookAt(const Vec3& eye, const Vec3& centre, const Vec3& up);
// Black exponential-squared fog: colour (0, 0, 0, 0), start 0, the given end and
// density. Fog is neither enabled nor disabled here.
void blackFog(double density, double end);

// Model-view: translate to the position, then make the three axes the columns of
// the rotation part (elements 0-2, 4-6, 8-10).
void orientAt(const Vec3& position, const Vec3& axis0, const Vec3& axis1, const Vec3& axis2);
// Keeps the model-view translation, resets its rotation to the identity, scales by
// (sx, sy, 0), rotates by angle degrees about z and draws the quad (-1,-1)..(1,1)
// with texture coordinates (0,0)..(1,1).
void drawFacingQuad(double angle, double sx, double sy);
// The quad (-1,-1,0)..(1,1,0) with texture coordinates (0,0)..(1,1), drawn where the
// matrix stands (the matrix is not touched).
void drawUnitQuad();
void drawFacingQuadScaled(double sx, double sy);
// A quad along the segment from -> to, widened by halfWidth across the plane through
// the eye and the segment, so it faces the eye. With wrap == 1 it makes its own
// begin/end of quads; otherwise the caller has begun quads. An eye on the segment's
// line gives a zero-width quad.
void drawBeamQuad(int wrap, Vec3 eye, Vec3 from, Vec3 to, const double* halfWidth);
// A quad strip of `segments` pairs along track 0 of the path (its trackCount is set
// to 1 and stays so), u = 1 + i (keyCount - 3) / segments, each pair widened by
// halfWidth across the eye's view, texture coordinate t = i / segments.
void drawSplineRibbon(const Vec3& eye, SplinePath& path, int segments, const double* halfWidth,
                      unsigned int texture);
// The four vertices of one cell (column n, row m) of a 10 x 10 atlas of 51-pixel
// cells in a 512-pixel texture, centred on p with half sizes a along x and b along
// y; inside the caller's begin/end of quads.
void drawAtlasQuad(int n, int m, double a, double b, const Vec3& p, const Vec3& x, const Vec3& y);
