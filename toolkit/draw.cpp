// Drawing helpers. Sections: pixel transfer / materials / projection, camera and fog /
// matrices and facing quads / beams, ribbons and atlas cells / extensions / quad batches
#include "toolkit/draw.h"

#include "platform/gl.h"

#include <cmath>
#include <cstring>

// --- pixel transfer --------------------------------------------------------------------

void copyToTexture(unsigned int texture, int width, int height) {
    // Replaces texels in level 0 from the lower-left corner of the read buffer. The texture must
    // already have storage of at least width x height, and it stays bound afterwards.
    glBindTexture(GL_TEXTURE_2D, texture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
}

void readPixelsRGB(unsigned int texture, int width, int height, std::uint8_t* bytes) {
    // glReadPixels takes its pixels from the framebuffer, whichever texture is bound; the bind
    // only decides which texture is current on return.
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are padded to GL_PACK_ALIGNMENT, 4 by default: a width of 3 takes 12 bytes a row, not
    // 9, and the buffer must have room for that.
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bytes);
}

void uploadTextureRGB(unsigned int texture, int width, int height, const std::uint8_t* bytes) {
    glBindTexture(GL_TEXTURE_2D, texture);
    // Redefines level 0 at the given size, so no earlier storage is needed. The 3 is the old
    // component-count form of an RGB internal format. Source rows follow GL_UNPACK_ALIGNMENT.
    glTexImage2D(GL_TEXTURE_2D, 0, 3, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, bytes);
}

// --- materials -------------------------------------------------------------------------

void trackMaterial(unsigned int face, double ar, double ag, double ab, double dr, double dg, double db) {
    const GLfloat ambient[4] = {static_cast<GLfloat>(ar), static_cast<GLfloat>(ag), static_cast<GLfloat>(ab), 1.0f};
    const GLfloat diffuse[4] = {static_cast<GLfloat>(dr), static_cast<GLfloat>(dg), static_cast<GLfloat>(db), 1.0f};
    // With tracking off, choosing the tracked property does not copy the old current colour into
    // the material. Tracking is still off on return; since the current colour ends equal to the
    // diffuse one, enabling it later leaves the diffuse colour as set here.
    glDisable(GL_COLOR_MATERIAL);
    glColorMaterial(face, GL_DIFFUSE);
    glMaterialfv(face, GL_AMBIENT, ambient);
    glMaterialfv(face, GL_DIFFUSE, diffuse);
    glColor3d(dr, dg, db);
}

// --- projection, camera and fog -------------------------------------------------------

void loadPerspective(double fovy, double aspect, double zNear, double zFar) {
    // gluPerspective multiplies the current matrix, hence the identity first. The mode ends at
    // GL_MODELVIEW, so matrix calls that follow act on the camera and not on the projection.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fovy, aspect, zNear, zFar);
    glMatrixMode(GL_MODELVIEW);
}

// Multiplies the view onto the current matrix without clearing it, so the caller chooses the
// matrix mode and what the view is combined with.
void lookAt(const Vec3& eye, const Vec3& centre, const Vec3& up) {
    gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, up.x, up.y, up.z);
}

void blackFog(double density, double end) {
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // GL_EXP2 uses the density alone; start and end are stored but have no effect until the mode
    // is linear. GL_FOG itself is not switched on here.
    glFogi(GL_FOG_MODE, GL_EXP2);
    glFogfv(GL_FOG_COLOR, black);
    glFogf(GL_FOG_START, 0.0f);
    glFogf(GL_FOG_END, static_cast<GLfloat>(end));
    glFogf(GL_FOG_DENSITY, static_cast<GLfloat>(density));
}

// Gives e^-(density x distance)^2 by way of a power of two. For density 0.1 and distance 10, x is
// about 1.2011, x squared 1.4427, and 2^-1.4427 is 0.368, which is e^-1. The square makes the sign
// of the distance irrelevant.
float exp2FogFactor(double density, float eyeDistance) {
    // The density over sqrt(ln 2) rounded once, as the renderer keeps it, so 2^x gives e^x.
    const float scaled = static_cast<float>(static_cast<double>(static_cast<float>(density)) * 1.2011224087864498);
    const float x = eyeDistance * scaled;
    const float f = std::exp2(-(x * x));
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

// Takes the modelview matrix as it stands at construction, so the camera must be set first and the
// object made anew once that matrix changes.
FogBlackout::FogBlackout(double density) {
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // GL stores matrices by column, so elements 2, 6, 10 and 14 form the row that yields eye-space
    // z.
    for (int c = 0; c < 4; ++c) row_[c] = m[4 * c + 2];
    // The length of the row's linear part is the most that eye z can change per unit moved in
    // model space; it is 1 for a camera without scaling.
    stretch_ = std::sqrt(row_[0] * row_[0] + row_[1] * row_[1] + row_[2] * row_[2]);
    // exp(-(density c)^2) below a quarter of one 8-bit step: a margin of two over the
    // rounding to 0, whatever the rasteriser's conversion.
    const double d = static_cast<float>(density);  // as GL holds it
    // ln(1020) is about 6.93 and its root 2.63, so density 0.1 gives a limit of about 26.3.
    // Without fog the limit is infinite and no finite beam counts as hidden.
    limit_ = d > 0.0 ? std::sqrt(std::log(4.0 * 255.0)) / d : HUGE_VAL;
}

// Distance from the eye plane, without sign: points in front of and behind the eye are treated
// alike.
double FogBlackout::depth(double x, double y, double z) const {
    return std::fabs(row_[0] * x + row_[1] * y + row_[2] * z + row_[3]);
}

// A corner lies halfWidth from its end of the beam in some direction, so its depth can be less by
// at most reach. Taking off that worst case spares working out the corners; both ends must pass.
bool FogBlackout::hidesBeam(const Vec3& from, const Vec3& to, double halfWidth) const {
    const double reach = stretch_ * halfWidth;
    return depth(from.x, from.y, from.z) - reach >= limit_ && depth(to.x, to.y, to.z) - reach >= limit_;
}

// --- matrices and facing quads -------------------------------------------------------

void orientAt(const Vec3& position, const Vec3& axis0, const Vec3& axis1, const Vec3& axis2) {
    glMatrixMode(GL_MODELVIEW);
    // Translating first puts the position, already in eye space, into elements 12 to 14, which the
    // loop below leaves alone.
    glTranslatef(static_cast<float>(position.x), static_cast<float>(position.y), static_cast<float>(position.z));
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const Vec3* axes[3] = {&axis0, &axis1, &axis2};
    // The axes overwrite the three linear columns and are therefore eye-space directions: rotation
    // or scaling from the camera is dropped. The matrix is not pushed, so the caller saves it if
    // it is needed again.
    for (int c = 0; c < 3; ++c) {
        m[4 * c] = static_cast<float>(axes[c]->x);
        m[4 * c + 1] = static_cast<float>(axes[c]->y);
        m[4 * c + 2] = static_cast<float>(axes[c]->z);
    }
    glLoadMatrixf(m);
}

namespace {

// Keeps the translation and drops rotation and scale, which lines the object's axes up with the
// eye's. It reads the modelview matrix but loads into the current mode, so the mode must be
// GL_MODELVIEW.
void resetRotation() {
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) m[4 * c + r] = c == r ? 1.0f : 0.0f;
    glLoadMatrixf(m);
}

void vertex(const Vec3& p) {
    glVertex3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

}  // namespace

// The quad spans -1 to 1, so the scale factors used with it are half sizes. Its last corner leaves
// the current texture coordinate at (0, 1), a state the place functions and QuadBatch::drawQuads
// reproduce.
void drawUnitQuad() {
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glEnd();
}

void placeFacingQuad(double angle, double sx, double sy) {
    resetRotation();
    glScalef(static_cast<float>(sx), static_cast<float>(sy), 0.0f);
    // Issued after the scale, the rotation reaches the vertices before it, so unequal sizes
    // stretch the turned quad along the eye's axes. At 90 degrees with sx 2 and sy 1, corner (1,
    // -1) turns to (1, 1) and lands at (2, 1). QuadBatch::facingTurned keeps this order.
    glRotatef(static_cast<float>(angle), 0.0f, 0.0f, 1.0f);
    // Leaves the texture coordinate that drawUnitQuad would, for callers that only place the quad.
    glTexCoord2f(0.0f, 1.0f);
}

void drawFacingQuad(double angle, double sx, double sy) {
    placeFacingQuad(angle, sx, sy);
    drawUnitQuad();
}

void placeFacingQuadScaled(double sx, double sy) {
    resetRotation();
    glScalef(static_cast<float>(sx), static_cast<float>(sy), 0.0f);
    glTexCoord2f(0.0f, 1.0f);
}

void drawFacingQuadScaled(double sx, double sy) {
    placeFacingQuadScaled(sx, sy);
    drawUnitQuad();
}

// --- beams, ribbons and atlas cells --------------------------------------------------

void drawBeamQuad(int wrap, Vec3 eye, Vec3 from, Vec3 to, const double* halfWidth) {
    Vec3 toFrom, toTo, n, offset, corner;
    subtract(eye, from, toFrom);
    subtract(eye, to, toTo);
    // The cross product is perpendicular to both lines of sight, so the width is laid out across
    // the view and the quad turns about its axis towards the eye. The eye must be in the same
    // space as the ends.
    normalise(cross(toFrom, toTo, n));
    scale(n, halfWidth, offset);
    // For other values of wrap the caller must already be inside glBegin(GL_QUADS), which lets
    // several beams share one block.
    if (wrap == 1) glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    vertex(add(from, offset, corner));
    glTexCoord2f(1.0f, 0.0f);
    vertex(subtract(from, offset, corner));
    glTexCoord2f(1.0f, 1.0f);
    vertex(subtract(to, offset, corner));
    glTexCoord2f(0.0f, 1.0f);
    vertex(add(to, offset, corner));
    if (wrap == 1) glEnd();
}

void drawSplineRibbon(const Vec3& eye, SplinePath& path, int segments, const double* halfWidth,
                      unsigned int texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUAD_STRIP);
    Vec3 previous;  // the first direction is measured from the origin
    Vec3 p, unused1, unused2, direction, toEye, n, offset, corner;
    for (int i = 0; i < segments; ++i) {
        // This writes to the caller's path, which is why it is not passed as const.
        path.trackCount = 1;
        // Samples run from 1 towards keyCount - 2 without reaching it: 7 keys and 8 segments give
        // 1.0, 1.5 and so on up to 4.5, not 5.
        path.evaluate(1.0 + static_cast<double>(i) * (path.keyCount - 3) / segments, p, unused1, unused2);
        subtract(p, previous, direction);
        subtract(eye, p, toEye);
        normalise(cross(toEye, direction, n));
        scale(n, halfWidth, offset);
        // Like the path parameter, t stops one step short: with 8 segments the last pair has t =
        // 0.875.
        const float t = static_cast<float>(i) / static_cast<float>(segments);
        glTexCoord2f(0.0f, t);
        vertex(add(p, offset, corner));
        glTexCoord2f(1.0f, t);
        vertex(subtract(p, offset, corner));
        // The next sample's direction is the chord from this point, so the ribbon follows
        // differences between samples and not the spline's own derivatives.
        previous = p;
    }
    glEnd();
}

void drawAtlasQuad(int n, int m, double a, double b, const Vec3& p, const Vec3& x, const Vec3& y) {
    constexpr double kCell = 0.099609375;  // 51 / 512
    Vec3 along, up, corner, half;
    // The corners are p plus or minus a times x and b times y, so a and b are half sizes when the
    // axes have unit length. The caller supplies the surrounding glBegin.
    scale(x, &a, along);
    scale(y, &b, up);
    // Cells are counted from texture coordinate 0 with no gap: n = 2 spans 0.19921875 to
    // 0.298828125.
    const float s0 = static_cast<float>(kCell * n);
    const float t0 = static_cast<float>(kCell * m);
    const float s1 = static_cast<float>(kCell * n + kCell);
    const float t1 = static_cast<float>(kCell * m + kCell);
    glTexCoord2f(s0, t0);
    vertex(subtract(subtract(p, along, half), up, corner));
    glTexCoord2f(s1, t0);
    vertex(subtract(add(p, along, half), up, corner));
    glTexCoord2f(s1, t1);
    vertex(add(add(p, along, half), up, corner));
    glTexCoord2f(s0, t1);
    vertex(add(subtract(p, along, half), up, corner));
}

// --- extensions ------------------------------------------------------------------------

bool hasExtension(const char* extension) {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // glGetString gives null when no context is current; the extension then counts as absent.
    if (!extensions) return false;
    const std::size_t length = std::strlen(extension);
    // A hit counts only as a whole word, bounded by spaces or the ends of the list. A name that is
    // merely the start of a longer one is passed over, and the search resumes one character on.
    for (const char* at = std::strstr(extensions, extension); at; at = std::strstr(at + 1, extension))
        if ((at == extensions || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
    return false;
}

// --- quad batches --------------------------------------------------------------------

void QuadBatch::reserve(int quads) {
    // Sizes the arrays once for four corners a quad. The counts are not reset, so a begin call
    // must follow before quads are added.
    capacity_ = quads;
    positions_.assign(static_cast<std::size_t>(quads) * 4 * 3, 0.0f);
    texCoords_.assign(static_cast<std::size_t>(quads) * 4 * 2, 0.0f);
    colours_.assign(static_cast<std::size_t>(quads) * 4 * 4, 0.0f);
}

void QuadBatch::begin() {
    // Facing quads and other corners are transformed by this copy as they are added, so later
    // changes to the GL matrix do not move them. Clearing the fold density means foldBlackFog must
    // be called after this.
    glGetFloatv(GL_MODELVIEW_MATRIX, m_);
    count_ = 0;
    written_ = 0;
    foldDensity_ = 0.0;
    modelSpace_ = false;
}

// Corners are stored untransformed and meet whatever modelview matrix is current when the batch is
// drawn. The facing kinds need eye space and are refused in this mode.
void QuadBatch::beginInModelSpace() {
    count_ = 0;
    written_ = 0;
    foldDensity_ = 0.0;
    modelSpace_ = true;
}

// Affects quads added from now on: the facing kinds and addBeamInPieces. The other beams and free
// quads store their colour as given.
void QuadBatch::foldBlackFog(double density) { foldDensity_ = density; }

// Fog towards black is a plain multiplication of the colour, so it can be done here per corner;
// alpha is kept, as GL fog keeps it. The result is either the input pointer or the caller's
// buffer, which must outlive its use.
const float* QuadBatch::foldedColour(const float* colour, float z, float* folded) const {
    if (!colour || foldDensity_ <= 0.0) return colour;
    const float f = exp2FogFactor(foldDensity_, std::fabs(z));
    for (int c = 0; c < 3; ++c) folded[c] = colour[c] * f;
    folded[3] = colour[3];
    return folded;
}

// Writes without a bounds check; callers compare count_ with capacity_ first. A null colour leaves
// the slot's old contents, so quads added that way belong with drawInCurrentColour.
void QuadBatch::corner(float x, float y, float z, float s, float t, const float* colour) {
    float* p = &positions_[3 * written_];
    p[0] = x;
    p[1] = y;
    p[2] = z;
    texCoords_[2 * written_] = s;
    texCoords_[2 * written_ + 1] = t;
    if (colour)
        for (int c = 0; c < 4; ++c) colours_[4 * written_ + c] = colour[c];
    ++written_;
}

// A model-space point in eye space under the matrix read at begin(), in single
// precision as GL transforms it.
void QuadBatch::toEye(double x, double y, double z, float* ex, float* ey, float* ez) const {
    const float fx = static_cast<float>(x), fy = static_cast<float>(y), fz = static_cast<float>(z);
    *ex = m_[0] * fx + m_[4] * fy + m_[8] * fz + m_[12];
    *ey = m_[1] * fx + m_[5] * fy + m_[9] * fz + m_[13];
    *ez = m_[2] * fx + m_[6] * fy + m_[10] * fz + m_[14];
}

namespace {

// A colour as GL holds it: single precision, opaque.
struct HeldColour {
    explicit HeldColour(const QuadColour& c)
        : rgba{static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b), 1.0f} {}
    float rgba[4];
};

}  // namespace

// The temporary colour lives until the end of the full expression, so its array is valid
// throughout the call. In each add function false means that nothing was stored.
bool QuadBatch::addFacing(double x, double y, double z, double sx, double sy, const QuadColour& colour) {
    return facing(x, y, z, sx, sy, HeldColour(colour).rgba);
}
bool QuadBatch::addFacing(double x, double y, double z, double sx, double sy) {
    return facing(x, y, z, sx, sy, nullptr);
}
bool QuadBatch::addBeam(const Vec3& eye, const Vec3& from, const Vec3& to, double halfWidth,
                        const QuadColour& colour) {
    return beam(eye, from, to, halfWidth, HeldColour(colour).rgba);
}
bool QuadBatch::addBeam(const Vec3& eye, const Vec3& from, const Vec3& to, double halfWidth) {
    return beam(eye, from, to, halfWidth, nullptr);
}
bool QuadBatch::addFacingTurned(double x, double y, double z, double angle, double sx, double sy,
                                const QuadColour& colour) {
    return facingTurned(x, y, z, angle, sx, sy, HeldColour(colour).rgba);
}
bool QuadBatch::addFacingTurned(double x, double y, double z, double angle, double sx, double sy) {
    return facingTurned(x, y, z, angle, sx, sy, nullptr);
}
bool QuadBatch::addQuad(const Vec3 corners[4], const float texCoords[4][2], const QuadColour& colour) {
    return quad(corners, texCoords, HeldColour(colour).rgba);
}
bool QuadBatch::addQuad(const Vec3 corners[4], const float texCoords[4][2]) {
    return quad(corners, texCoords, nullptr);
}
bool QuadBatch::addFacingWithin(double x, double y, double z, double sx, double sy, const QuadOutline& outline,
                                const QuadColour& colour) {
    return facingWithin(x, y, z, sx, sy, outline, HeldColour(colour).rgba);
}
bool QuadBatch::addFacingWithin(double x, double y, double z, double sx, double sy, const QuadOutline& outline) {
    return facingWithin(x, y, z, sx, sy, outline, nullptr);
}
bool QuadBatch::addBeamWithin(const Vec3& eye, const Vec3& from, const Vec3& to, double halfWidth,
                              const QuadOutline& outline, const QuadColour& colour) {
    return beamWithin(eye, from, to, halfWidth, outline, HeldColour(colour).rgba);
}
bool QuadBatch::addBeamWithin(const Vec3& eye, const Vec3& from, const Vec3& to, double halfWidth,
                              const QuadOutline& outline) {
    return beamWithin(eye, from, to, halfWidth, outline, nullptr);
}

bool QuadBatch::facing(double x, double y, double z, double sx, double sy, const float* colour) {
    if (modelSpace_ || count_ >= capacity_) return false;
    // What glTranslated then the rotation reset leave: the centre in eye space, the
    // quad in the plane facing the eye.
    float cx, cy, cz;
    toEye(x, y, z, &cx, &cy, &cz);
    float folded[4];
    // All four corners share one eye z, so a single fog factor serves the quad.
    colour = foldedColour(colour, cz, folded);
    const float hx = static_cast<float>(sx), hy = static_cast<float>(sy);
    corner(cx - hx, cy - hy, cz, 0.0f, 0.0f, colour);
    corner(cx + hx, cy - hy, cz, 1.0f, 0.0f, colour);
    corner(cx + hx, cy + hy, cz, 1.0f, 1.0f, colour);
    corner(cx - hx, cy + hy, cz, 0.0f, 1.0f, colour);
    ++count_;
    return true;
}

bool QuadBatch::facingTurned(double x, double y, double z, double angle, double sx, double sy, const float* colour) {
    if (modelSpace_ || count_ >= capacity_) return false;
    float cx, cy, cz;
    toEye(x, y, z, &cx, &cy, &cz);
    float folded[4];
    colour = foldedColour(colour, cz, folded);
    // As glRotatef takes it: the angle in single precision, its sine and cosine in double.
    const double radians = static_cast<double>(static_cast<float>(angle)) * 0.017453292519943295;
    const float c = static_cast<float>(std::cos(radians)), s = static_cast<float>(std::sin(radians));
    const float hx = static_cast<float>(sx), hy = static_cast<float>(sy);
    static const float kCorner[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    for (int k = 0; k < 4; ++k) {
        const float u = kCorner[k][0], v = kCorner[k][1];
        // Turn first, then scale, as the matrix calls in placeFacingQuad do. At 90 degrees with hx
        // 2 and hy 1, corner (1, -1) lands at the centre plus (2, 1) and keeps texture coordinate
        // (1, 0).
        corner(cx + hx * (c * u - s * v), cy + hy * (s * u + c * v), cz, 0.5f * (u + 1.0f), 0.5f * (v + 1.0f), colour);
    }
    ++count_;
    return true;
}

// The offset is worked out in the caller's space and only the finished corners are transformed, so
// eye, from and to must share that space in both modes.
bool QuadBatch::beam(const Vec3& eye, const Vec3& from, const Vec3& to, double halfWidth, const float* colour) {
    if (count_ >= capacity_) return false;
    Vec3 toFrom, toTo, n, offset, corners[4];
    subtract(eye, from, toFrom);
    subtract(eye, to, toTo);
    normalise(cross(toFrom, toTo, n));
    scale(n, &halfWidth, offset);
    add(from, offset, corners[0]);
    subtract(from, offset, corners[1]);
    subtract(to, offset, corners[2]);
    add(to, offset, corners[3]);
    static const float kTex[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (int k = 0; k < 4; ++k) eyeCorner(corners[k], kTex[k][0], kTex[k][1], colour);
    ++count_;
    return true;
}

// The point where the two modes part: model-space corners are only narrowed to float, the others
// pass through the matrix read at begin().
void QuadBatch::eyeCorner(const Vec3& p, float s, float t, const float* colour) {
    if (modelSpace_) {
        corner(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), s, t, colour);
        return;
    }
    float x, y, z;
    toEye(p.x, p.y, p.z, &x, &y, &z);
    corner(x, y, z, s, t, colour);
}

bool QuadBatch::quad(const Vec3 corners[4], const float texCoords[4][2], const float* colour) {
    if (count_ >= capacity_) return false;
    for (int k = 0; k < 4; ++k) eyeCorner(corners[k], texCoords[k][0], texCoords[k][1], colour);
    ++count_;
    return true;
}

// Quads (0, k, k + 1, k + 2) for k = 1, 3, ...; an odd count repeats the last corner.
template <class At>
bool QuadBatch::addFan(const QuadOutline& outline, const float* colour, At at) {
    const int corners = outline.corners;
    const int quads = (corners - 1) / 2;
    // Room for the whole fan is checked before the first corner is written, so an outline is
    // stored entirely or not at all.
    if (corners < 3 || count_ + quads > capacity_) return false;
    for (int k = 1; k + 1 < corners; k += 2) {
        // Five corners give two quads, (0, 1, 2, 3) and (0, 3, 4, 4), the second collapsing to a
        // triangle. Fanning from corner 0 covers a convex outline exactly.
        const int fan[4] = {0, k, k + 1, k + 2 < corners ? k + 2 : k + 1};
        // The callback must store exactly one corner per call, since count_ rises by one for every
        // four.
        for (int c : fan) at(outline.s[c], outline.t[c], colour);
        ++count_;
    }
    return true;
}

bool QuadBatch::facingWithin(double x, double y, double z, double sx, double sy, const QuadOutline& outline,
                             const float* colour) {
    if (modelSpace_) return false;
    float cx, cy, cz;
    toEye(x, y, z, &cx, &cy, &cz);
    float folded[4];
    colour = foldedColour(colour, cz, folded);
    const float hx = static_cast<float>(sx), hy = static_cast<float>(sy);
    return addFan(outline, colour, [&](float cs, float ct, const float* col) {
        // Maps outline coordinates 0 to 1 onto -1 to 1 of the half size: s = 0.25 lies half of hx
        // left of the centre. Passing the same pair as texture coordinate keeps the picture where
        // the full quad would show it.
        corner(cx + (2.0f * cs - 1.0f) * hx, cy + (2.0f * ct - 1.0f) * hy, cz, cs, ct, col);
    });
}

bool QuadBatch::beamWithin(const Vec3& eye, const Vec3& from, const Vec3& to, double halfWidth,
                           const QuadOutline& outline, const float* colour) {
    Vec3 toFrom, toTo, n, offset;
    subtract(eye, from, toFrom);
    subtract(eye, to, toTo);
    normalise(cross(toFrom, toTo, n));
    scale(n, &halfWidth, offset);
    // (s, t) lies at from + t (to - from) + (1 - 2 s) offset.
    return addFan(outline, colour, [&](float cs, float ct, const float* col) {
        // s = 0 is the +offset side, s = 1 the -offset side and 0.5 the axis, matching the corner
        // order in beam.
        const double along = ct, across = 1.0 - 2.0 * cs;
        const Vec3 p{from.x + along * (to.x - from.x) + across * offset.x,
                     from.y + along * (to.y - from.y) + across * offset.y,
                     from.z + along * (to.z - from.z) + across * offset.z, 1};
        eyeCorner(p, cs, ct, col);
    });
}

bool QuadBatch::addBeamInPieces(const Vec3& eye, const Vec3& from, const Vec3& to, double halfWidth, int pieces,
                                const QuadColour& colour) {
    if (pieces < 1 || count_ + pieces > capacity_) return false;
    const HeldColour held(colour);
    Vec3 toFrom, toTo, n, offset;
    subtract(eye, from, toFrom);
    subtract(eye, to, toTo);
    normalise(cross(toFrom, toTo, n));
    scale(n, &halfWidth, offset);
    // (s, t) lies at from + t (to - from) + (1 - 2 s) offset, as in beamWithin.
    const auto point = [&](double cs, double along) {
        const double across = 1.0 - 2.0 * cs;
        return Vec3{from.x + along * (to.x - from.x) + across * offset.x,
                    from.y + along * (to.y - from.y) + across * offset.y,
                    from.z + along * (to.z - from.z) + across * offset.z, 1};
    };
    // The fog coordinate GL would give a point of the whole quad: |eye z| at the whole
    // quad's corners, interpolated along the edge of its side. That is what per-fragment
    // fog shows even where a corner lies behind the eye, and |eye z| there is no depth.
    float ends[2][2];  // [side][end]
    // The side index doubles as s and the end index as t, so these are the four corners of the
    // undivided beam.
    for (int side = 0; side < 2; ++side)
        for (int end = 0; end < 2; ++end) {
            const Vec3 p = point(side, end);
            float x, y, z;
            toEye(p.x, p.y, p.z, &x, &y, &z);
            ends[side][end] = std::fabs(z);
        }
    const bool fold = foldDensity_ > 0.0 && !modelSpace_;
    const auto at = [&](int side, double along) {
        const Vec3 p = point(side, along);
        float rgba[4] = {held.rgba[0], held.rgba[1], held.rgba[2], held.rgba[3]};
        if (fold) {
            // With 10 at one end and 30 at the other, a quarter of the way along gives 15, and the
            // fog factor is taken from that.
            const float c = static_cast<float>(ends[side][0] + along * (ends[side][1] - ends[side][0]));
            const float f = exp2FogFactor(foldDensity_, c);
            for (int k = 0; k < 3; ++k) rgba[k] *= f;
        }
        if (modelSpace_) {
            corner(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), static_cast<float>(side),
                   static_cast<float>(along), rgba);
            return;
        }
        float x, y, z;
        toEye(p.x, p.y, p.z, &x, &y, &z);
        corner(x, y, z, static_cast<float>(side), static_cast<float>(along), rgba);
    };
    // GL blends colours linearly within a quad while the fog factor is a curve, so more pieces
    // follow it more closely. Each piece starts at the very fraction where the previous one ended,
    // so their edges coincide.
    for (int k = 0; k < pieces; ++k) {
        const double t0 = static_cast<double>(k) / pieces, t1 = static_cast<double>(k + 1) / pieces;
        at(0, t0);
        at(1, t0);
        at(1, t1);
        at(0, t1);
        ++count_;
    }
    return true;
}

// Each quad in the batch should have been added with a colour. Drawing does not empty the batch; a
// begin call does.
void QuadBatch::draw() { drawQuads(true); }

void QuadBatch::drawInCurrentColour() { drawQuads(false); }

void QuadBatch::drawQuads(bool ownColours) {
    // An empty batch leaves the GL state untouched, including the current colour and texture
    // coordinate.
    if (count_ == 0) return;
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    if (ownColours) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, colours_.data());
    } else {
        // An array left enabled by the caller would override the current colour; the normal array
        // is switched off likewise. The client attribute pop restores both.
        glDisableClientState(GL_COLOR_ARRAY);
    }
    glDisableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions_.data());
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords_.data());
    if (modelSpace_) {
        glDrawArrays(GL_QUADS, 0, written_);
    } else {
        // Positions are already in eye space, so they are drawn under an identity matrix. The push
        // and load act on the current mode, which must be GL_MODELVIEW.
        glPushMatrix();
        glLoadIdentity();
        glDrawArrays(GL_QUADS, 0, written_);
        glPopMatrix();
    }
    glPopClientAttrib();
    if (ownColours) {
        // Drawing from a colour array leaves the current colour undefined, so it is set to the
        // last corner's, as immediate-mode calls would leave it. A non-empty batch has at least
        // four corners, so the index is valid.
        const float* last = &colours_[4 * (written_ - 1)];
        glColor4f(last[0], last[1], last[2], last[3]);
    }
    glTexCoord2f(0.0f, 1.0f);
}
