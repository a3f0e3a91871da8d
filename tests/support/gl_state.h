// The GL state a scene's header says its frames leave behind, as a table of items
// checked against a real context. Each item can also spoil its state (set something
// else there) before the frames run, so an item holds only because a frame set it,
// not because the context happened to start that way. A failed check names every
// item that differs and what GL actually has.
//
//   const gl_state::Table window = {gl_state::enabled(GL_BLEND), gl_state::blendFunction(GL_ONE, GL_ONE)};
//   EXPECT_TRUE(gl_state::leavesBehind(window, {}, &target, [&] { renderAt(*scene, 5.0); })) << "T 5";
#pragma once

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "scenes/film_grain.h"
#include "toolkit/offscreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace gl_state {

struct Item {
    std::string claim;                            // what the header says, e.g. "blending (GL_ONE, GL_ONE)"
    std::function<bool(std::string* has)> holds;  // true when GL agrees; otherwise *has says what GL has
    std::function<void()> spoil;                  // sets something else in the current context
};
using Table = std::vector<Item>;

// --- names and numbers ----------------------------------------------------------------------

inline std::string name(GLenum value) {
    struct Name {
        GLenum value;
        const char* text;
    };
    static const Name names[] = {
        {GL_ZERO, "GL_ZERO"},
        {GL_ONE, "GL_ONE"},
        {GL_SRC_COLOR, "GL_SRC_COLOR"},
        {GL_ONE_MINUS_SRC_COLOR, "GL_ONE_MINUS_SRC_COLOR"},
        {GL_DST_COLOR, "GL_DST_COLOR"},
        {GL_ONE_MINUS_DST_COLOR, "GL_ONE_MINUS_DST_COLOR"},
        {GL_SRC_ALPHA, "GL_SRC_ALPHA"},
        {GL_ONE_MINUS_SRC_ALPHA, "GL_ONE_MINUS_SRC_ALPHA"},
        {GL_DST_ALPHA, "GL_DST_ALPHA"},
        {GL_BLEND, "GL_BLEND"},
        {GL_DEPTH_TEST, "GL_DEPTH_TEST"},
        {GL_ALPHA_TEST, "GL_ALPHA_TEST"},
        {GL_FOG, "GL_FOG"},
        {GL_LIGHTING, "GL_LIGHTING"},
        {GL_LIGHT0, "GL_LIGHT0"},
        {GL_TEXTURE_2D, "GL_TEXTURE_2D"},
        {GL_TEXTURE_GEN_S, "GL_TEXTURE_GEN_S"},
        {GL_TEXTURE_GEN_T, "GL_TEXTURE_GEN_T"},
        {GL_VERTEX_ARRAY, "GL_VERTEX_ARRAY"},
        {GL_NORMAL_ARRAY, "GL_NORMAL_ARRAY"},
        {GL_COLOR_ARRAY, "GL_COLOR_ARRAY"},
        {GL_TEXTURE_COORD_ARRAY, "GL_TEXTURE_COORD_ARRAY"},
        {GL_EXP, "GL_EXP"},
        {GL_EXP2, "GL_EXP2"},
        {GL_LINEAR, "GL_LINEAR"},
        {GL_MODULATE, "GL_MODULATE"},
        {GL_REPLACE, "GL_REPLACE"},
        {GL_DECAL, "GL_DECAL"},
        {GL_COMBINE_ARB, "GL_COMBINE"},
        {GL_MODELVIEW, "GL_MODELVIEW"},
        {GL_PROJECTION, "GL_PROJECTION"},
        {GL_TEXTURE, "GL_TEXTURE"},
        {GL_DIFFUSE, "GL_DIFFUSE"},
        {GL_AMBIENT, "GL_AMBIENT"},
    };
    for (const Name& n : names) {
        if (n.value == value) return n.text;
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04X", value);
    return hex;
}

inline std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

inline std::string numbers(const double* values, int count) {
    std::string text = "(";
    for (int i = 0; i < count; ++i) text += (i ? ", " : "") + number(values[i]);
    return text + ")";
}

inline bool near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance * (1.0 + std::fabs(b)); }

// Runs `read` with texture unit `unit` selected (unit < 0: the current one), restoring the selection.
template <typename Read>
auto onUnit(int unit, Read read) {
    GLint active = GL_TEXTURE0_ARB;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    if (unit >= 0) glActiveTextureARB(GL_TEXTURE0_ARB + unit);
    auto result = read();
    glActiveTextureARB(active);
    return result;
}

template <typename Read>
auto onClientUnit(int unit, Read read) {
    GLint active = GL_TEXTURE0_ARB;
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE_ARB, &active);
    glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
    auto result = read();
    glClientActiveTextureARB(active);
    return result;
}

// --- enables ---------------------------------------------------------------------------------

// A capability on or off; for GL_TEXTURE_2D and texture generation on texture unit
// `unit` (unit < 0: the active one).
inline Item capability(GLenum cap, bool on, int unit = -1) {
    std::string claim = name(cap) + (on ? " on" : " off");
    if (unit >= 0) claim += " on unit " + std::to_string(unit);
    return Item{claim,
                [=](std::string* has) {
                    const bool enabled = onUnit(unit, [&] { return glIsEnabled(cap) == GL_TRUE; });
                    *has = enabled ? "on" : "off";
                    return enabled == on;
                },
                [=] {
                    onUnit(unit, [&] {
                        on ? glDisable(cap) : glEnable(cap);
                        return 0;
                    });
                }};
}
inline Item enabled(GLenum cap, int unit = -1) { return capability(cap, true, unit); }
inline Item disabled(GLenum cap, int unit = -1) { return capability(cap, false, unit); }

inline Item blendFunction(GLenum source, GLenum destination) {
    return Item{"blending (" + name(source) + ", " + name(destination) + ")",
                [=](std::string* has) {
                    GLint s = 0, d = 0;
                    glGetIntegerv(GL_BLEND_SRC, &s);
                    glGetIntegerv(GL_BLEND_DST, &d);
                    *has = "(" + name(s) + ", " + name(d) + ")";
                    return static_cast<GLenum>(s) == source && static_cast<GLenum>(d) == destination;
                },
                [=] { glBlendFunc(source == GL_ZERO ? GL_ONE : GL_ZERO, destination == GL_ZERO ? GL_ONE : GL_ZERO); }};
}

inline Item depthWrites(bool on) {
    return Item{std::string("depth writes ") + (on ? "on" : "off"),
                [=](std::string* has) {
                    GLboolean mask = GL_FALSE;
                    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
                    *has = mask ? "on" : "off";
                    return (mask == GL_TRUE) == on;
                },
                [=] { glDepthMask(on ? GL_FALSE : GL_TRUE); }};
}

// --- textures --------------------------------------------------------------------------------

// The 2D texture bound on texture unit `unit` (unit < 0: the active one); `label` says
// which it should be, and a wrong one is named by its id in the bank when it has one.
inline Item boundTexture(const AssetBank& bank, GLuint expected, const std::string& label, int unit = -1) {
    std::string claim = "texture " + label + " bound";
    if (unit >= 0) claim += " on unit " + std::to_string(unit);
    const AssetBank* banked = &bank;
    return Item{claim,
                [=](std::string* has) {
                    const GLint bound = onUnit(unit, [] {
                        GLint name = 0;
                        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
                        return name;
                    });
                    *has = "GL name " + std::to_string(bound);
                    for (int i = 0; bound != 0 && i < AssetBank::kTextureCount; ++i) {
                        if (banked->textures[i] != static_cast<GLuint>(bound)) continue;
                        *has += i >= banked->textureBase && i < banked->textureBase + 2000
                                    ? " (id " + std::to_string(i - banked->textureBase) + ")"
                                    : " (entry " + std::to_string(i) + ")";
                        break;
                    }
                    return static_cast<GLuint>(bound) == expected;
                },
                [=] {
                    onUnit(unit, [&] {
                        glBindTexture(GL_TEXTURE_2D, 0);
                        return 0;
                    });
                }};
}
// A scene-local id, through the bank's current texture base.
inline Item boundTexture(const AssetBank& bank, int id, int unit = -1) {
    return boundTexture(bank, bank.textureName(id), std::to_string(id), unit);
}
inline Item boundFilmGrain(const AssetBank& bank) {
    return boundTexture(bank, bank.textures[kFilmGrainTexture], "of the film grain");
}

inline Item activeUnit(int unit) {
    return Item{"texture unit " + std::to_string(unit) + " active",
                [=](std::string* has) {
                    GLint active = 0;
                    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
                    *has = "unit " + std::to_string(active - GL_TEXTURE0_ARB);
                    return active == static_cast<GLint>(GL_TEXTURE0_ARB + unit);
                },
                [=] { glActiveTextureARB(GL_TEXTURE0_ARB + (unit == 0 ? 1 : 0)); }};
}

inline Item textureEnvironment(int unit, GLenum mode) {
    return Item{"texture environment " + name(mode) + " on unit " + std::to_string(unit),
                [=](std::string* has) {
                    const GLint current = onUnit(unit, [] {
                        GLint m = 0;
                        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &m);
                        return m;
                    });
                    *has = name(current);
                    return static_cast<GLenum>(current) == mode;
                },
                [=] {
                    onUnit(unit, [&] {
                        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode == GL_DECAL ? GL_REPLACE : GL_DECAL);
                        return 0;
                    });
                }};
}

// --- client arrays ---------------------------------------------------------------------------

inline Item clientUnit(int unit) {
    return Item{"client texture unit " + std::to_string(unit),
                [=](std::string* has) {
                    GLint active = 0;
                    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE_ARB, &active);
                    *has = "unit " + std::to_string(active - GL_TEXTURE0_ARB);
                    return active == static_cast<GLint>(GL_TEXTURE0_ARB + unit);
                },
                [=] { glClientActiveTextureARB(GL_TEXTURE0_ARB + (unit == 0 ? 1 : 0)); }};
}

// Room for any index a scene draws with, for arrays spoiled into being on.
inline const GLfloat* spareArray() {
    static const std::vector<GLfloat> spare(4 * 65536, 0.0f);
    return spare.data();
}

// A vertex, normal, colour or (on client unit `unit`) texture-coordinate array, on or
// off; when `at` is given, it also points there.
inline Item clientArray(GLenum array, bool on, const void* at = nullptr, int unit = 0) {
    std::string claim = name(array);
    if (array == GL_TEXTURE_COORD_ARRAY) claim += " of client unit " + std::to_string(unit);
    claim += on ? " on" : " off";
    if (at) claim += ", at the scene's array";
    const GLenum pointerName = array == GL_VERTEX_ARRAY   ? GL_VERTEX_ARRAY_POINTER
                               : array == GL_NORMAL_ARRAY ? GL_NORMAL_ARRAY_POINTER
                               : array == GL_COLOR_ARRAY  ? GL_COLOR_ARRAY_POINTER
                                                          : GL_TEXTURE_COORD_ARRAY_POINTER;
    auto setPointer = [=](const void* pointer) {
        switch (array) {
            case GL_VERTEX_ARRAY: glVertexPointer(3, GL_FLOAT, 0, pointer); break;
            case GL_NORMAL_ARRAY: glNormalPointer(GL_FLOAT, 0, pointer); break;
            case GL_COLOR_ARRAY: glColorPointer(4, GL_FLOAT, 0, pointer); break;
            default: glTexCoordPointer(2, GL_FLOAT, 0, pointer); break;
        }
    };
    return Item{claim,
                [=](std::string* has) {
                    bool enabled = false;
                    void* pointer = nullptr;
                    onClientUnit(unit, [&] {
                        enabled = glIsEnabled(array) == GL_TRUE;
                        glGetPointerv(pointerName, &pointer);
                        return 0;
                    });
                    *has = enabled ? "on" : "off";
                    if (at && pointer != at) *has += pointer == spareArray() ? ", at a stale array" : ", elsewhere";
                    return enabled == on && (!at || pointer == at);
                },
                [=] {
                    onClientUnit(unit, [&] {
                        setPointer(spareArray());
                        on ? glDisableClientState(array) : glEnableClientState(array);
                        return 0;
                    });
                }};
}

// --- fog, clear, viewport --------------------------------------------------------------------

// Fog mode and density; a density the frame computes is given as a function read after
// the frames.
inline Item fog(GLenum mode, const std::function<double()>& density, const std::string& label) {
    return Item{"fog " + name(mode) + " at density " + label,
                [=](std::string* has) {
                    GLint m = 0;
                    GLfloat d = 0.0f;
                    glGetIntegerv(GL_FOG_MODE, &m);
                    glGetFloatv(GL_FOG_DENSITY, &d);
                    const double expected = density();
                    *has = name(m) + " at density " + number(d) + " (expected " + number(expected) + ")";
                    return static_cast<GLenum>(m) == mode && near(d, expected, 1e-6);
                },
                [] {
                    glFogi(GL_FOG_MODE, GL_LINEAR);
                    glFogf(GL_FOG_DENSITY, 0.123f);
                }};
}
inline Item fog(GLenum mode, double density) {
    return fog(mode, [=] { return density; }, number(density));
}

inline Item clearColour(double r, double g, double b, double a) {
    const double expected[4] = {r, g, b, a};
    return Item{"clear colour " + numbers(expected, 4),
                [=](std::string* has) {
                    GLfloat c[4] = {};
                    glGetFloatv(GL_COLOR_CLEAR_VALUE, c);
                    const double got[4] = {c[0], c[1], c[2], c[3]};
                    *has = numbers(got, 4);
                    for (int i = 0; i < 4; ++i) {
                        if (!near(got[i], expected[i], 1e-6)) return false;
                    }
                    return true;
                },
                [] { glClearColor(0.3f, 0.6f, 0.9f, 0.7f); }};
}

// Offscreen contexts only: the window's viewport is the shell's.
inline Item viewport(int width, int height) {
    return Item{"a " + std::to_string(width) + "x" + std::to_string(height) + " viewport",
                [=](std::string* has) {
                    GLint v[4] = {};
                    glGetIntegerv(GL_VIEWPORT, v);
                    *has = std::to_string(v[2]) + "x" + std::to_string(v[3]) + " at (" + std::to_string(v[0]) + ", " +
                           std::to_string(v[1]) + ")";
                    return v[0] == 0 && v[1] == 0 && v[2] == width && v[3] == height;
                },
                [] { glViewport(0, 0, 7, 7); }};
}

// --- matrices --------------------------------------------------------------------------------

inline Item matrixMode(GLenum mode) {
    return Item{name(mode) + " matrix selected",
                [=](std::string* has) {
                    GLint m = 0;
                    glGetIntegerv(GL_MATRIX_MODE, &m);
                    *has = name(m);
                    return static_cast<GLenum>(m) == mode;
                },
                [=] { glMatrixMode(mode == GL_MODELVIEW ? GL_PROJECTION : GL_MODELVIEW); }};
}

// A perspective read back from the projection matrix: field of view in degrees (GLU's
// reading, so past 180 the picture turns over; a field the frame computes is given as
// a function read after the frames), aspect, and the near and far planes when they are
// given (not NaN). The planes come back through single precision, hence their looser
// tolerance.
inline Item projection(const std::function<double()>& fieldOfView, const std::string& label, double aspect,
                       double zNear = NAN, double zFar = NAN) {
    std::string claim = "the projection at " + label + ", aspect " + number(aspect);
    if (!std::isnan(zFar)) claim += ", " + number(zNear) + "-" + number(zFar);
    return Item{claim,
                [=](std::string* has) {
                    GLdouble p[16] = {};
                    glGetDoublev(GL_PROJECTION_MATRIX, p);
                    if (p[11] != -1.0 || p[15] != 0.0) {
                        *has = "no perspective: " + numbers(p, 16);
                        return false;
                    }
                    const double expected = fieldOfView();
                    const double fov = 2.0 * std::atan2(1.0, p[5]) * 180.0 / M_PI;
                    const double a = p[5] / p[0];
                    const double n = p[14] / (p[10] - 1.0), f = p[14] / (p[10] + 1.0);
                    *has = number(fov) + " degrees (expected " + number(expected) + "), aspect " + number(a) + ", " +
                           number(n) + "-" + number(f);
                    bool ok = near(fov, expected, 1e-5) && near(a, aspect, 1e-5);
                    if (!std::isnan(zFar)) ok = ok && near(n, zNear, 1e-2) && near(f, zFar, 1e-2);
                    return ok;
                },
                [] {
                    GLint mode = GL_MODELVIEW;
                    glGetIntegerv(GL_MATRIX_MODE, &mode);
                    glMatrixMode(GL_PROJECTION);
                    glLoadIdentity();
                    glOrtho(-2.0, 2.0, -1.0, 1.0, -3.0, 3.0);
                    glMatrixMode(mode);
                }};
}
inline Item projection(double fieldOfView, double aspect, double zNear = NAN, double zFar = NAN) {
    return projection([=] { return fieldOfView; }, number(fieldOfView) + " degrees", aspect, zNear, zFar);
}

// The model-view matrix, entry by entry (column-major, as GL gives it).
inline Item modelView(const std::string& label, const GLdouble* expected) {
    std::vector<GLdouble> m(expected, expected + 16);
    return Item{"the model-view at " + label,
                [=](std::string* has) {
                    GLdouble got[16] = {};
                    glGetDoublev(GL_MODELVIEW_MATRIX, got);
                    *has = numbers(got, 16);
                    for (int i = 0; i < 16; ++i) {
                        if (std::fabs(got[i] - m[i]) > 1e-5) return false;
                    }
                    return true;
                },
                [] {
                    GLint mode = GL_MODELVIEW;
                    glGetIntegerv(GL_MATRIX_MODE, &mode);
                    glMatrixMode(GL_MODELVIEW);
                    glTranslated(0.5, -0.25, 2.0);
                    glMatrixMode(mode);
                }};
}

// The matrix a look-at (and a uniform scale after it) makes from the identity: the
// frame a scene's light or model-view was set in.
inline std::vector<GLdouble> cameraMatrix(double ex, double ey, double ez, double cx, double cy, double cz, double ux,
                                          double uy, double uz, double scale = 1.0) {
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(ex, ey, ez, cx, cy, cz, ux, uy, uz);
    glScaled(scale, scale, scale);
    std::vector<GLdouble> m(16);
    glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
    glPopMatrix();
    glMatrixMode(mode);
    return m;
}

// --- lights ----------------------------------------------------------------------------------

// A light's colour term (GL_DIFFUSE, GL_AMBIENT).
inline Item lightColour(GLenum light, GLenum term, double r, double g, double b, double a) {
    const double expected[4] = {r, g, b, a};
    return Item{"light " + std::to_string(light - GL_LIGHT0) + " " + name(term) + " " + numbers(expected, 4),
                [=](std::string* has) {
                    GLfloat c[4] = {};
                    glGetLightfv(light, term, c);
                    const double got[4] = {c[0], c[1], c[2], c[3]};
                    *has = numbers(got, 4);
                    for (int i = 0; i < 4; ++i) {
                        if (!near(got[i], expected[i], 1e-6)) return false;
                    }
                    return true;
                },
                [=] {
                    const GLfloat other[4] = {0.25f, 0.5f, 0.75f, 0.5f};
                    glLightfv(light, term, other);
                }};
}

// A directional light: direction (x, y, z) given while `view` (read after the frames)
// was the model-view. GL keeps it in eye coordinates, view times (x, y, z, 0).
inline Item lightDirection(GLenum light, double x, double y, double z,
                           const std::function<std::vector<GLdouble>()>& view, const std::string& frame) {
    const double given[3] = {x, y, z};
    return Item{"light " + std::to_string(light - GL_LIGHT0) + " towards " + numbers(given, 3) + " " + frame,
                [=](std::string* has) {
                    const std::vector<GLdouble> m = view();
                    double expected[4] = {0.0, 0.0, 0.0, 0.0};
                    for (int row = 0; row < 3; ++row) expected[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z;
                    GLfloat p[4] = {};
                    glGetLightfv(light, GL_POSITION, p);
                    const double got[4] = {p[0], p[1], p[2], p[3]};
                    *has = numbers(got, 4) + " in eye coordinates, not " + numbers(expected, 4);
                    for (int i = 0; i < 4; ++i) {
                        if (std::fabs(got[i] - expected[i]) > 1e-4) return false;
                    }
                    return true;
                },
                [=] {
                    GLint mode = GL_MODELVIEW;
                    glGetIntegerv(GL_MATRIX_MODE, &mode);
                    glMatrixMode(GL_MODELVIEW);
                    glPushMatrix();
                    glLoadIdentity();
                    const GLfloat elsewhere[4] = {0.0f, 0.0f, 1.0f, 1.0f};
                    glLightfv(light, GL_POSITION, elsewhere);
                    glPopMatrix();
                    glMatrixMode(mode);
                }};
}

// --- checking --------------------------------------------------------------------------------

inline void spoil(const Table& table) {
    for (const Item& item : table) item.spoil();
}

// Every item that differs, one line each, after `context`.
inline std::string mismatches(const Table& table, const char* context) {
    std::string lines;
    for (const Item& item : table) {
        std::string has;
        if (!item.holds(&has)) lines += std::string("\n  ") + context + ": " + item.claim + "; GL has " + has;
    }
    return lines;
}

// Spoils the window table (window context current) and the offscreen one (inside the
// offscreen context), runs the frames, and checks both tables where they were spoiled.
inline ::testing::AssertionResult leavesBehind(const Table& window, const Table& offscreen,
                                               const OffscreenTarget* target, const std::function<void()>& frames) {
    spoil(window);
    if (!offscreen.empty()) {
        beginOffscreen(target);
        spoil(offscreen);
        endOffscreen(target);
    }
    frames();
    std::string lines = mismatches(window, "window");
    if (!offscreen.empty()) {
        beginOffscreen(target);
        lines += mismatches(offscreen, "offscreen");
        endOffscreen(target);
    }
    if (lines.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << lines;
}

}  // namespace gl_state
