// Drawing helpers the scenes share: moving pixels between the colour buffer,
// client memory and textures; a material through colour tracking; a projection, a
// look-at and black fog, and what that fog hides; screen-facing quads; a camera-facing
// quad along a segment; a textured ribbon along a spline path; one cell of a texture
// atlas; whether the driver names an extension; and many small quads as one vertex
// array (QuadBatch). Stacked full-screen layers are layer_stack.h's.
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
#include <vector>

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

// The factor exponential-squared fog of this density gives at eye distance c (the fog
// coordinate, |eye z|), evaluated as the renderer does: the density held in single
// precision, 2^-(c density / sqrt(ln 2))^2 in single precision, clamped to [0, 1]. Its
// 2^x is the C library's, the renderer's an approximation of it: the two differ in the
// seventh digit, which moves a rare 8-bit level.
float exp2FogFactor(double density, float eyeDistance);

// Black exponential-squared fog turns a colour to 0 in 8 bits from some eye depth on
// (the fog coordinate is |eye z|, taken at the vertices): work drawn wholly deeper is
// black, so where it is added or darkens the picture it changes no pixel and need not
// be drawn. Made from the fog density and the current model-view (read once). A
// density of 0 or less hides nothing.
class FogBlackout {
public:
    explicit FogBlackout(double density);
    // |eye z| of a point under the model-view read at construction.
    double depth(double x, double y, double z) const;
    bool hides(double x, double y, double z) const { return depth(x, y, z) >= limit_; }
    bool hides(const Vec3& p) const { return hides(p.x, p.y, p.z); }
    // Every corner of a beam (drawBeamQuad) from -> to of this half width lies past it.
    bool hidesBeam(const Vec3& from, const Vec3& to, double halfWidth) const;

private:
    double row_[4];
    double stretch_;  // how far eye z moves for a unit step in the model's space
    double limit_;
};

// Model-view: translate to the position, then make the three axes the columns of
// the rotation part (elements 0-2, 4-6, 8-10).
void orientAt(const Vec3& position, const Vec3& axis0, const Vec3& axis1, const Vec3& axis2);
// Keeps the model-view translation, resets its rotation to the identity, scales by
// (sx, sy, 0), rotates by angle degrees about z and draws the quad (-1,-1)..(1,1)
// with texture coordinates (0,0)..(1,1).
void drawFacingQuad(double angle, double sx, double sy);
// What drawFacingQuad leaves behind, drawing nothing: its matrix and the texture
// coordinate of its last corner. For a quad that would change no pixel (nothing
// added, or fully transparent), where what follows still composes with its matrix.
void placeFacingQuad(double angle, double sx, double sy);
// The quad (-1,-1,0)..(1,1,0) with texture coordinates (0,0)..(1,1), drawn where the
// matrix stands (the matrix is not touched).
void drawUnitQuad();
void drawFacingQuadScaled(double sx, double sy);
// drawFacingQuadScaled's matrix and last texture coordinate, drawing nothing.
void placeFacingQuadScaled(double sx, double sy);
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

// Whether the current context names `extension` among its extensions (a whole word).
bool hasExtension(const char* extension);

// Many small quads drawn as one vertex array: what a run of screen-facing quads
// (push, translate, drawFacingQuad(0, ...) or drawFacingQuadScaled, pop) and beams
// (drawBeamQuad) draws, in the same order and with a colour each, without a matrix
// change and a begin/end per quad. Corners are worked out here in eye space from the
// model-view read at begin(), so an edge may move by a fraction of a pixel against
// GL's own transform. Sized once (reserve), it allocates nothing per frame.
//
// Each adder takes the quad's colour (what glColor3d would give) or none: a run of one
// colour is added without and drawn with drawInCurrentColour(); draw() wants every quad
// of the batch added with its colour. Each returns false when the batch is full
// (nothing added).

// A colour as glColor3d takes it.
struct QuadColour {
    double r, g, b;
};

// A convex outline in a sprite's own texture coordinates: corners (s[i], t[i]) in order,
// 3 or more.
struct QuadOutline {
    const float* s;
    const float* t;
    int corners;
};

class QuadBatch {
public:
    void reserve(int quads);
    // Reads the current model-view; the batch is empty and folds no fog.
    void begin();
    // An empty batch of beams and quads kept in model space and drawn under the
    // model-view current at draw(): the very vertices drawBeamQuad and a quad drawn one
    // by one would send, so GL places them to the bit as it would those. The screen-
    // facing adders need eye space and refuse (return false).
    void beginInModelSpace();
    // Until the next begin(), the screen-facing adders that take a colour (addFacing,
    // addFacingTurned, addFacingWithin) multiply it by the factor black exponential-
    // squared fog of this density gives at the quad's depth. A screen-facing quad has
    // one depth at every corner, so drawn with fog off it shows what fog would make of
    // it, within rounding, without fog's cost per fragment. Alpha is not fogged, as in
    // GL. A density of 0 or less folds nothing. Beams in pieces take it at their
    // corners (addBeamInPieces); other beams and quads are not folded. Eye-space
    // batches only: a model-space batch folds nothing.
    void foldBlackFog(double density);
    // A screen-facing quad of half sizes sx, sy centred on (x, y, z) (model space).
    bool addFacing(double x, double y, double z, double sx, double sy, const QuadColour& colour);
    bool addFacing(double x, double y, double z, double sx, double sy);
    // drawBeamQuad(1, eye, from, to, &halfWidth)'s quad.
    bool addBeam(const Vec3& eye, const Vec3& from, const Vec3& to, double halfWidth, const QuadColour& colour);
    bool addBeam(const Vec3& eye, const Vec3& from, const Vec3& to, double halfWidth);
    // drawFacingQuad(angle, sx, sy)'s quad at (x, y, z): the quad turned by angle degrees
    // about the view axis, then scaled.
    bool addFacingTurned(double x, double y, double z, double angle, double sx, double sy, const QuadColour& colour);
    bool addFacingTurned(double x, double y, double z, double angle, double sx, double sy);
    // A quad of four corners (model space, in order) with their texture coordinates.
    bool addQuad(const Vec3 corners[4], const float texCoords[4][2], const QuadColour& colour);
    bool addQuad(const Vec3 corners[4], const float texCoords[4][2]);
    // addFacing's and addBeam's quads cut to an outline: the same coordinates at every
    // point inside, nothing outside. Where a sprite is black outside the outline and
    // added, it adds the same light with fewer fragments. It takes (corners - 1) / 2
    // quads of the batch.
    bool addFacingWithin(double x, double y, double z, double sx, double sy, const QuadOutline& outline,
                         const QuadColour& colour);
    bool addFacingWithin(double x, double y, double z, double sx, double sy, const QuadOutline& outline);
    bool addBeamWithin(const Vec3& eye, const Vec3& from, const Vec3& to, double halfWidth, const QuadOutline& outline,
                       const QuadColour& colour);
    bool addBeamWithin(const Vec3& eye, const Vec3& from, const Vec3& to, double halfWidth, const QuadOutline& outline);
    // addBeam's quad cut across its length into `pieces` quads (1 or more) with the same
    // coordinates at every point. Where the batch folds fog, each corner takes the factor
    // at the fog coordinate GL would interpolate there from the whole quad's corners, and
    // the colours are interpolated over each piece: not per-fragment fog, but closer to it
    // the more pieces (and the more vertices) it takes. Takes `pieces` quads.
    bool addBeamInPieces(const Vec3& eye, const Vec3& from, const Vec3& to, double halfWidth, int pieces,
                         const QuadColour& colour);
    // Draws the quads under the current projection (model-view and client arrays as they
    // were afterwards). The current colour is the last quad's and the texture coordinate
    // (0, 1), as the quads drawn one by one leave them.
    void draw();
    // draw() in the colour current now, the quads' own colours unused: for a run of one
    // colour, exactly what GL gives the quads drawn one by one (a colour array is
    // interpolated across each triangle, which moves a level here and there). The
    // current colour stays.
    void drawInCurrentColour();
    int size() const { return count_; }

private:
    // The adders with the colour as GL holds it, or null for none.
    bool facing(double x, double y, double z, double sx, double sy, const float* colour);
    bool beam(const Vec3& eye, const Vec3& from, const Vec3& to, double halfWidth, const float* colour);
    bool facingTurned(double x, double y, double z, double angle, double sx, double sy, const float* colour);
    bool quad(const Vec3 corners[4], const float texCoords[4][2], const float* colour);
    bool facingWithin(double x, double y, double z, double sx, double sy, const QuadOutline& outline,
                      const float* colour);
    bool beamWithin(const Vec3& eye, const Vec3& from, const Vec3& to, double halfWidth, const QuadOutline& outline,
                    const float* colour);
    void drawQuads(bool ownColours);
    void corner(float x, float y, float z, float s, float t, const float* colour);
    void toEye(double x, double y, double z, float* ex, float* ey, float* ez) const;
    // A model-space corner: into eye space under the matrix read at begin(), or as it
    // is in a model-space batch.
    void eyeCorner(const Vec3& p, float s, float t, const float* colour);
    // The outline as a fan of quads, corner c at the point at(c).
    template <class At>
    bool addFan(const QuadOutline& outline, const float* colour, At at);
    // The colour a quad or corner at eye depth z is given, into `folded`: the colour
    // itself, or the colour the fog folded in makes of it.
    const float* foldedColour(const float* colour, float z, float* folded) const;
    float m_[16] = {};
    double foldDensity_ = 0.0;
    bool modelSpace_ = false;
    std::vector<float> positions_, texCoords_, colours_;
    int count_ = 0;
    int capacity_ = 0;
    int written_ = 0;  // vertices
};
