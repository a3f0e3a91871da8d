// Drawing helpers. Sections: pixel transfer / materials / matrices and facing quads /
// beams, ribbons and atlas cells
#include "toolkit/draw.h"

#include "platform/gl.h"

// --- pixel transfer --------------------------------------------------------------------

void copyToTexture(unsigned int texture, int width, int height) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
}

void readPixelsRGB(unsigned int texture, int width, int height, std::uint8_t* bytes) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bytes);
}

void uploadTextureRGB(unsigned int texture, int width, int height, const std::uint8_t* bytes) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, bytes);
}

// --- materials -------------------------------------------------------------------------

void loadPerspective(double fovy, double aspect, double zNear, double zFar) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fovy, aspect, zNear, zFar);
    glMatrixMode(GL_MODELVIEW);
}

void lookAt(const Vec3& eye, const Vec3& centre, const Vec3& up) {
    gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, up.x, up.y, up.z);
}

void blackFog(double density, double end) {
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glFogi(GL_FOG_MODE, GL_EXP2);
    glFogfv(GL_FOG_COLOR, black);
    glFogf(GL_FOG_START, 0.0f);
    glFogf(GL_FOG_END, static_cast<GLfloat>(end));
    glFogf(GL_FOG_DENSITY, static_cast<GLfloat>(density));
}

void trackMaterial(unsigned int face, double ar, double ag, double ab, double dr, double dg, double db) {
    const GLfloat ambient[4] = {static_cast<GLfloat>(ar), static_cast<GLfloat>(ag), static_cast<GLfloat>(ab), 1.0f};
    const GLfloat diffuse[4] = {static_cast<GLfloat>(dr), static_cast<GLfloat>(dg), static_cast<GLfloat>(db), 1.0f};
    glDisable(GL_COLOR_MATERIAL);
    glColorMaterial(face, GL_DIFFUSE);
    glMaterialfv(face, GL_AMBIENT, ambient);
    glMaterialfv(face, GL_DIFFUSE, diffuse);
    glColor3d(dr, dg, db);
}

// --- matrices and facing quads -------------------------------------------------------

void orientAt(const Vec3& position, const Vec3& axis0, const Vec3& axis1, const Vec3& axis2) {
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(static_cast<float>(position.x), static_cast<float>(position.y), static_cast<float>(position.z));
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const Vec3* axes[3] = {&axis0, &axis1, &axis2};
    for (int c = 0; c < 3; ++c) {
        m[4 * c] = static_cast<float>(axes[c]->x);
        m[4 * c + 1] = static_cast<float>(axes[c]->y);
        m[4 * c + 2] = static_cast<float>(axes[c]->z);
    }
    glLoadMatrixf(m);
}

namespace {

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

void drawFacingQuad(double angle, double sx, double sy) {
    resetRotation();
    glScalef(static_cast<float>(sx), static_cast<float>(sy), 0.0f);
    glRotatef(static_cast<float>(angle), 0.0f, 0.0f, 1.0f);
    drawUnitQuad();
}

void drawFacingQuadScaled(double sx, double sy) {
    resetRotation();
    glScalef(static_cast<float>(sx), static_cast<float>(sy), 0.0f);
    drawUnitQuad();
}

// --- beams, ribbons and atlas cells --------------------------------------------------

void drawBeamQuad(int wrap, Vec3 eye, Vec3 from, Vec3 to, const double* halfWidth) {
    Vec3 toFrom, toTo, n, offset, corner;
    subtract(eye, from, toFrom);
    subtract(eye, to, toTo);
    normalise(cross(toFrom, toTo, n));
    scale(n, halfWidth, offset);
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
        path.trackCount = 1;
        path.evaluate(1.0 + static_cast<double>(i) * (path.keyCount - 3) / segments, p, unused1, unused2);
        subtract(p, previous, direction);
        subtract(eye, p, toEye);
        normalise(cross(toEye, direction, n));
        scale(n, halfWidth, offset);
        const float t = static_cast<float>(i) / static_cast<float>(segments);
        glTexCoord2f(0.0f, t);
        vertex(add(p, offset, corner));
        glTexCoord2f(1.0f, t);
        vertex(subtract(p, offset, corner));
        previous = p;
    }
    glEnd();
}

void drawAtlasQuad(int n, int m, double a, double b, const Vec3& p, const Vec3& x, const Vec3& y) {
    constexpr double kCell = 0.099609375;  // 51 / 512
    Vec3 along, up, corner, half;
    scale(x, &a, along);
    scale(y, &b, up);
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
