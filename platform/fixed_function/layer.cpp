// The layer's contexts and state entry points. Sections:
//   contexts and the real context   logical contexts, bindings made only on change
//   errors and checks
//   enables
//   matrices                        the stacks, glu helpers
//   fixed-function state            fog, lights, materials, texture environments, ...
//   fragment and framebuffer state  blend, depth, masks, viewport, clears
//   queries
//   attribute stacks
//   extension calls                 multitexture, framebuffers; the entry table
//   textures (shared)               names, bindings, parameters, level queries
//   pixel stores and transfer
#include "platform/fixed_function/fixed_function.h"
#include "platform/fixed_function/layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace fixedfn {

// ---- contexts and the real context ----------------------------------------------------------

namespace {

// The context whose state the entry points read and write, null when none is current. Most entry
// points dereference it without a check of their own, relying on outsideBegin having returned true
// first.
Context* active = nullptr;
bool inUse = false;
// Set by start and cleared by stop, so a second start returns true without loading again, and a
// stop without a start does nothing.
bool started = false;

// What the real context has: the layer changes it only when it differs.
struct Real {
    // These defaults are GL's own initial values. An ES call that changes one of these settings
    // without updating the field here would make a later comparison find no difference and skip a
    // call that is needed.
    GLuint drawFramebuffer = 0, readFramebuffer = 0;
    int activeUnit = 0;
    // The 2D bindings of the real units, which are separate from the units of a logical context:
    // bindForEditing, for example, puts the texture of whichever logical unit is active on real
    // unit 0.
    GLuint textures[kUnits] = {};
    bool blend = false, depthTest = false, scissorTest = false, cullFace = false;
    GLenum blendSource = GL_ONE, blendDestination = GL_ZERO;
    GLenum depthFunc = GL_LESS;
    bool depthMask = true;
    bool colourMask[4] = {true, true, true, true};
    // No size of -1 can be set through Viewport or Scissor, which reject negative ones, so the
    // first comparison is bound to differ and the box is sent.
    int viewport[4] = {-1, -1, -1, -1};
    int scissor[4] = {-1, -1, -1, -1};
    float clearColour[4] = {0, 0, 0, 0};
    float clearDepth = 1;
    GLenum cullFaceMode = GL_BACK;
} real;

// One table for all logical contexts, keyed by the name that is also passed to ES. Adding names
// leaves pointers to other entries valid, since std::unordered_map does not move its elements;
// erasing a name ends the pointers to it.
std::unordered_map<GLuint, TextureInfo> textures;
// The entry for texture name 0, and the fallback of boundTextureInfo for a bound name that has no
// entry in the table.
TextureInfo defaultTexture;

// Takes the cached flag by reference so that the cache and ES change together. Pass the field of
// real that belongs to cap; a mismatched pair would leave the cache describing another capability.
void setCap(GLenum cap, bool want, bool& have) {
    if (want == have) return;
    have = want;
    if (want) es.Enable(cap);
    else es.Disable(cap);
}

}  // namespace

// Sets what differs between elements of the same array, which shared member defaults cannot
// express: the texture stacks get their own depth, and light 0 alone starts with white diffuse and
// specular colours, as GL defines it.
Context::Context() {
    for (MatrixStack& stack : texture) stack = MatrixStack(kTextureDepth);
    const float white[4] = {1, 1, 1, 1};
    std::memcpy(s.lights[0].diffuse, white, sizeof white);
    std::memcpy(s.lights[0].specular, white, sizeof white);
}

// A base of 0 means no image has been given yet. A texture with an image still counts as
// incomplete while its minification filter is one of the four mipmap filters.
bool TextureInfo::complete() const {
    if (base == 0 || width <= 0 || height <= 0) return false;
    return minFilter == GL_NEAREST || minFilter == GL_LINEAR;  // the layer keeps level 0 only
}

bool layerInUse() { return inUse; }

Context* current() { return active; }
Context* currentContext() { return active; }

// Switches logical contexts without any ES call. The gathered vertices belong to the old context
// and are flushed while its state is still the active one; after the switch, real keeps describing
// ES, and the next apply function sends only what differs.
void makeCurrent(Context* context) {
    if (context == active) return;
    flushVertices();
    active = context;
}

// The new context is not made current, and the caller owns it until it is passed to
// destroyContext.
Context* createContext() {
    Context* context = new Context();
    return context;
}

// Destroying the active context first draws what it had gathered, then leaves no context current.
// Textures stay, because they live in the shared table and not in the context.
void destroyContext(Context* context) {
    if (context == active) {
        flushVertices();
        active = nullptr;
    }
    delete context;
}

// When a call cannot be resolved, *why receives its name from loadEs and started stays false, so
// start can be tried again. Nothing has been changed in ES at that point.
bool start(void* (*resolve)(const char*), const char** why) {
    if (started) return true;
    if (!loadEs(resolve, why)) return false;
    // After a stop and another start the cache could still describe the earlier real context, so
    // it goes back to the defaults, and the calls below bring ES in line with them.
    real = Real{};
    // The real context starts as GL says; set what the layer assumes anyway.
    es.Disable(GL_BLEND);
    es.Disable(GL_DEPTH_TEST);
    es.Disable(GL_SCISSOR_TEST);
    es.Disable(GL_CULL_FACE);
    // Dithering starts enabled in GL ES. The dither flag in the context's state is kept for
    // queries and attribute stacks, and the apply functions here do not pass it on.
    es.Disable(GL_DITHER);
    es.BlendFunc(GL_ONE, GL_ZERO);
    es.DepthFunc(GL_LESS);
    es.DepthMask(GL_TRUE);
    es.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // An alignment of 1 means ES expects rows without padding: 3 RGB pixels take 9 bytes and not
    // the 12 that the default alignment of 4 would need. The caller's own alignments go no further
    // than the context's pixel store in PixelStorei.
    es.PixelStorei(GL_PACK_ALIGNMENT, 1);
    es.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    started = true;
    return true;
}

// The order matters: the gathered vertices still need the buffers and programs to be drawn, so
// they are flushed before resetDrawing and releasePrograms run. The real context has to be current
// throughout.
void stop() {
    if (!started) return;
    flushVertices();
    resetDrawing();
    releasePrograms();
    started = false;
}

// Selects the unit that following ES texture calls act on. This is the real unit; the logical
// context's activeUnit is a different number and is not touched.
void realActiveUnit(int unit) {
    if (real.activeUnit == unit) return;
    real.activeUnit = unit;
    es.ActiveTexture(GL_TEXTURE0 + unit);
}

// When the texture is already bound this returns before selecting the unit, so a caller that goes
// on to edit the texture must call realActiveUnit itself.
void realBindTexture(int unit, GLuint texture) {
    if (real.textures[unit] == texture) return;
    realActiveUnit(unit);
    real.textures[unit] = texture;
    es.BindTexture(GL_TEXTURE_2D, texture);
}

// Draw and read bindings are cached and set apart, so a context may read from one framebuffer
// while drawing to another, as a blit needs.
void realDrawFramebuffer(GLuint id) {
    if (real.drawFramebuffer == id) return;
    real.drawFramebuffer = id;
    es.BindFramebuffer(GL_DRAW_FRAMEBUFFER, id);
}

void realReadFramebuffer(GLuint id) {
    if (real.readFramebuffer == id) return;
    real.readFramebuffer = id;
    es.BindFramebuffer(GL_READ_FRAMEBUFFER, id);
}

// Brings ES in line with the active context for everything that affects clears, blits and
// framebuffer calls as well as draws: both framebuffer bindings, viewport, scissor, colour mask
// and depth mask. State entry points only store their values, so an ES call that depends on these
// has to be preceded by this one. Requires an active context.
void applyFramebufferState() {
    Context& c = *active;
    realDrawFramebuffer(c.drawFramebuffer);
    realReadFramebuffer(c.readFramebuffer);
    const ServerState& s = c.s;
    if (std::memcmp(real.viewport, s.viewport, sizeof real.viewport) != 0) {
        std::memcpy(real.viewport, s.viewport, sizeof real.viewport);
        es.Viewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    }
    setCap(GL_SCISSOR_TEST, s.scissorTest, real.scissorTest);
    // The box is sent only while the test is on, since it has no effect otherwise. A box set while
    // the test is off stays in the context, and the comparison finds the difference once the test
    // is enabled.
    if (s.scissorTest && std::memcmp(real.scissor, s.scissor, sizeof real.scissor) != 0) {
        std::memcpy(real.scissor, s.scissor, sizeof real.scissor);
        es.Scissor(s.scissor[0], s.scissor[1], s.scissor[2], s.scissor[3]);
    }
    if (std::memcmp(real.colourMask, s.colourMask, sizeof real.colourMask) != 0) {
        std::memcpy(real.colourMask, s.colourMask, sizeof real.colourMask);
        es.ColorMask(s.colourMask[0], s.colourMask[1], s.colourMask[2], s.colourMask[3]);
    }
    // The mask is kept up to date even when the depth test is off, because a depth clear obeys it
    // too.
    if (real.depthMask != s.depthMask) {
        real.depthMask = s.depthMask;
        es.DepthMask(s.depthMask);
    }
}

// Adds to the framebuffer state what only matters when primitives are drawn: blending, depth test
// and culling. Clear uses applyFramebufferState alone, as none of these three affects it.
void applyFragmentOps() {
    const ServerState& s = active->s;
    applyFramebufferState();
    setCap(GL_BLEND, s.blend, real.blend);
    // Factors are compared only while blending is on. Changing them with blending off costs no ES
    // call, and the cache keeps what ES really has until blending is wanted.
    if (s.blend && (real.blendSource != s.blendSource || real.blendDestination != s.blendDestination)) {
        real.blendSource = s.blendSource;
        real.blendDestination = s.blendDestination;
        es.BlendFunc(s.blendSource, s.blendDestination);
    }
    setCap(GL_DEPTH_TEST, s.depthTest, real.depthTest);
    // As with the blend factors, a comparison function chosen while the test is off waits in the
    // context until the test is on.
    if (s.depthTest && real.depthFunc != s.depthFunc) {
        real.depthFunc = s.depthFunc;
        es.DepthFunc(s.depthFunc);
    }
    setCap(GL_CULL_FACE, s.cullFace, real.cullFace);
    if (s.cullFace && real.cullFaceMode != s.cullFaceMode) {
        real.cullFaceMode = s.cullFaceMode;
        // glCullFace is not among the ES calls the layer loads; only GL_BACK is reached.
    }
}

// Returns null for a non-zero name without an entry, so callers must check. Name 0 gives the
// default entry and never null.
TextureInfo* textureInfo(GLuint name) {
    if (name == 0) return &defaultTexture;
    auto found = textures.find(name);
    return found == textures.end() ? nullptr : &found->second;
}

// A unit can hold a name whose entry is gone, for instance one deleted while another context was
// current. The default entry is returned then, so callers always get a usable reference.
TextureInfo& boundTextureInfo() {
    const Unit& unit = active->s.units[active->s.activeUnit];
    TextureInfo* info = textureInfo(unit.bound);
    return info ? *info : defaultTexture;
}

// ---- errors and checks ---------------------------------------------------------------------

void setError(GLenum error) {
    // Keeps the first error until GetError reads it; later ones are dropped. Without an active
    // context there is nowhere to keep an error and the call does nothing.
    if (active && active->error == GL_NO_ERROR) active->error = error;
}

namespace {

// Most calls are errors between glBegin and glEnd; they also end the gathered vertices.
bool outsideBegin() {
    // The guard at the top of most entry points. True means that a context is active, no primitive
    // is open and the vertex batch has been flushed, so the caller may change state at once.
    if (!active) return false;
    if (active->inBegin) {
        setError(GL_INVALID_OPERATION);
        return false;
    }
    // Consecutive draws are gathered and drawn together later. Flushing before the caller changes
    // anything makes the earlier vertices come out with the state they were given under.
    flushVertices();
    return true;
}

// Call after changing light, material or light-model values. The higher serial shows that values
// copied earlier are out of date, and keyDirty asks for the state key to be worked out anew.
void changedLighting() {
    ++active->lightSerial;
    active->keyDirty = true;
}
// The counterpart of changedLighting for fog, the alpha test and the texture environment colours,
// with a serial of its own so that a change of one group does not mark the other as changed.
void changedFragment() {
    ++active->fragmentSerial;
    active->keyDirty = true;
}

// The logical unit chosen by ActiveTexture. The reference points into the active context's state,
// so it follows that context and not the real unit.
Unit& activeUnit() { return active->s.units[active->s.activeUnit]; }

// Maps a capability to its flag, so that setEnabled, IsEnabled and queryValues agree on which
// capabilities exist. Null means the enum is not one of them; the callers turn that into
// GL_INVALID_ENUM.
bool* capFlag(ServerState& s, GLenum cap) {
    switch (cap) {
        case GL_BLEND: return &s.blend;
        case GL_DEPTH_TEST: return &s.depthTest;
        case GL_ALPHA_TEST: return &s.alphaTest;
        case GL_FOG: return &s.fog;
        case GL_LIGHTING: return &s.lighting;
        case GL_CULL_FACE: return &s.cullFace;
        case GL_SCISSOR_TEST: return &s.scissorTest;
        case GL_COLOR_MATERIAL: return &s.colourMaterial;
        case GL_NORMALIZE: return &s.normalize;
        case GL_DITHER: return &s.dither;
        case GL_STENCIL_TEST: return &s.stencilTest;
        case GL_COLOR_LOGIC_OP: return &s.logicOp;
        case GL_LOGIC_OP: return &s.indexLogicOp;
        case GL_POLYGON_OFFSET_FILL: return &s.polygonOffsetFill;
        // Texture enables and generation flags belong to the unit that is active at the time of
        // the call, so the same enum leads to a different flag after ActiveTexture.
        case GL_TEXTURE_2D: return &s.units[s.activeUnit].texture2d;
        // Both targets share one flag, so enabling either makes IsEnabled report both as enabled,
        // and disabling either clears both.
        case GL_TEXTURE_1D:
        case GL_TEXTURE_CUBE_MAP: return &s.units[s.activeUnit].otherTargets;
        case GL_TEXTURE_GEN_S: return &s.units[s.activeUnit].genS;
        case GL_TEXTURE_GEN_T: return &s.units[s.activeUnit].genT;
        case GL_TEXTURE_GEN_R: return &s.units[s.activeUnit].genR;
        case GL_TEXTURE_GEN_Q: return &s.units[s.activeUnit].genQ;
        default:
            // The light enums are consecutive, so with kLights at 8 the range covers GL_LIGHT0 to
            // GL_LIGHT7, and GL_LIGHT3 leads to lights[3].
            if (cap >= GL_LIGHT0 && cap < GL_LIGHT0 + kLights) return &s.lights[cap - GL_LIGHT0].enabled;
            return nullptr;
    }
}

// The client-side counterpart of capFlag. The texture coordinate array is chosen by clientUnit,
// which ClientActiveTexture sets independently of the server's active unit.
bool* clientFlag(ClientState& c, GLenum array) {
    switch (array) {
        case GL_VERTEX_ARRAY: return &c.vertex.enabled;
        case GL_NORMAL_ARRAY: return &c.normal.enabled;
        case GL_COLOR_ARRAY: return &c.colour.enabled;
        case GL_TEXTURE_COORD_ARRAY: return &c.texCoord[c.clientUnit].enabled;
        default: return nullptr;
    }
}

}  // namespace

// With colour tracking on, the current colour is also the tracked material colour,
// and stays in the material when tracking goes off.
void trackColour() {
    // Needs an active context. It does nothing while tracking is off, so callers need not test the
    // flag themselves.
    ServerState& s = active->s;
    if (!s.colourMaterial) return;
    const GLenum mode = s.colourMaterialMode;
    for (int side = 0; side < 2; ++side) {
        // Side 0 is the front material and side 1 the back. GL_FRONT_AND_BACK skips neither, so
        // the loop writes the current colour to both.
        if ((side == 0 && s.colourMaterialFace == GL_BACK) || (side == 1 && s.colourMaterialFace == GL_FRONT)) continue;
        Material& m = s.material[side];
        if (mode == GL_AMBIENT || mode == GL_AMBIENT_AND_DIFFUSE) std::memcpy(m.ambient, s.colour, sizeof m.ambient);
        if (mode == GL_DIFFUSE || mode == GL_AMBIENT_AND_DIFFUSE) std::memcpy(m.diffuse, s.colour, sizeof m.diffuse);
        if (mode == GL_SPECULAR) std::memcpy(m.specular, s.colour, sizeof m.specular);
        if (mode == GL_EMISSION) std::memcpy(m.emission, s.colour, sizeof m.emission);
    }
    // The material values changed, so the lighting serial has to rise. The key is left alone here;
    // setEnabled and ColorMaterial, which also call this function, mark it dirty themselves.
    ++active->lightSerial;
}

namespace {

// Shared by Enable and Disable, which have already checked for an active context and an open
// primitive. A bad enum leaves all state as it was.
void setEnabled(GLenum cap, bool on) {
    if (cap == GL_FRAGMENT_PROGRAM_ARB || cap == GL_VERTEX_PROGRAM_ARB) {
        setError(GL_INVALID_ENUM);  // the program extensions are absent
        return;
    }
    bool* flag = capFlag(active->s, cap);
    if (!flag) {
        setError(GL_INVALID_ENUM);
        return;
    }
    // A redundant call ends here, before the serials rise and the key is marked dirty, so repeated
    // enables do not force derived state to be worked out again.
    if (*flag == on) return;
    flushVertices();
    *flag = on;
    // Turning tracking on copies the current colour into the material at once; otherwise the
    // material would keep its old value until the next change of colour. The flag has to be set
    // first, since trackColour returns while it is off.
    if (cap == GL_COLOR_MATERIAL && on) trackColour();
    // Any capability may take part in the key, the lighting values or the fragment values, so all
    // three are marked without sorting them by cap.
    active->keyDirty = true;
    ++active->lightSerial;
    ++active->fragmentSerial;
}

}  // namespace

namespace layer {

GLenum APIENTRY GetError() {
    if (!active) return GL_NO_ERROR;
    // Between glBegin and glEnd the stored error is neither returned nor cleared; it is still
    // there for the first GetError after glEnd.
    if (active->inBegin) return GL_INVALID_OPERATION;
    const GLenum error = active->error;
    active->error = GL_NO_ERROR;
    return error;
}

// ---- enables ------------------------------------------------------------------------------------

void APIENTRY Enable(GLenum cap) {
    // The pattern of nearly every entry point: record is offered the call as a lambda first, and
    // when it returns true nothing more happens here. It stands before outsideBegin so that a call
    // which goes no further than the list neither flushes vertices nor raises an error. The lambda
    // captures by value because it can run long after the arguments are gone.
    if (record([=] { Enable(cap); }) || !outsideBegin()) return;
    setEnabled(cap, true);
}

void APIENTRY Disable(GLenum cap) {
    if (record([=] { Disable(cap); }) || !outsideBegin()) return;
    setEnabled(cap, false);
}

// Unlike most entry points this does not go through outsideBegin, so asking for a flag does not
// break up the vertices gathered so far.
GLboolean APIENTRY IsEnabled(GLenum cap) {
    if (!active) return GL_FALSE;
    if (active->inBegin) {
        setError(GL_INVALID_OPERATION);
        return GL_FALSE;
    }
    if (cap == GL_FRAGMENT_PROGRAM_ARB || cap == GL_VERTEX_PROGRAM_ARB) {
        setError(GL_INVALID_ENUM);
        return GL_FALSE;
    }
    // Server capabilities are tried first, then the client arrays, since glIsEnabled accepts both
    // kinds of enum.
    if (bool* flag = capFlag(active->s, cap)) return *flag ? GL_TRUE : GL_FALSE;
    if (bool* flag = clientFlag(active->c, cap)) return *flag ? GL_TRUE : GL_FALSE;
    setError(GL_INVALID_ENUM);
    return GL_FALSE;
}

// Client state calls are not offered to record: GL runs them at once even while a display list is
// being compiled.
void APIENTRY EnableClientState(GLenum array) {
    if (!outsideBegin()) return;
    if (bool* flag = clientFlag(active->c, array)) *flag = true;
    else setError(GL_INVALID_ENUM);
}

void APIENTRY DisableClientState(GLenum array) {
    if (!outsideBegin()) return;
    if (bool* flag = clientFlag(active->c, array)) *flag = false;
    else setError(GL_INVALID_ENUM);
}

// ---- matrices -----------------------------------------------------------------------------------

}  // namespace layer

namespace {

// The stack that matrix calls work on. In texture mode it belongs to the active unit at the time
// of the call, so ActiveTexture also changes which stack is meant. MatrixMode accepts three modes
// only, which leaves modelview for the default case.
MatrixStack& currentStack() {
    Context& c = *active;
    switch (c.s.matrixMode) {
        case GL_PROJECTION: return c.projection;
        case GL_TEXTURE: return c.texture[c.s.activeUnit];
        default: return c.modelview;
    }
}

// Must follow each change to the top of a stack, before the matrix mode changes, because it reads
// the mode to tell which stack was touched. Only a texture matrix marks the key dirty; the other
// two raise the serial alone.
void changedMatrix() {
    if (active->s.matrixMode == GL_TEXTURE) active->keyDirty = true;
    ++active->transformSerial;
}

// Multiplies on the right, top = top * m, so the matrix given last reaches the vertex first: after
// Translatef and then Rotatef, a vertex is rotated and then moved.
void multiplyCurrent(const Mat4& m) {
    Mat4& top = currentStack().top();
    top = multiply(top, m);
    changedMatrix();
}

void loadCurrent(const Mat4& m) {
    currentStack().top() = m;
    changedMatrix();
}

// Widens the 16 floats to doubles in the same column-major order, so the translation stays in
// elements 12 to 14. Products on the stacks are then formed in double precision.
Mat4 fromFloats(const GLfloat* m) {
    Mat4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = m[i];
    return r;
}

}  // namespace

namespace layer {

void APIENTRY MatrixMode(GLenum mode) {
    if (record([=] { MatrixMode(mode); }) || !outsideBegin()) return;
    if (mode != GL_MODELVIEW && mode != GL_PROJECTION && mode != GL_TEXTURE) {
        setError(GL_INVALID_ENUM);
        return;
    }
    active->s.matrixMode = mode;
}

void APIENTRY LoadIdentity() {
    if (record([] { LoadIdentity(); }) || !outsideBegin()) return;
    loadCurrent(identity());
}

void APIENTRY LoadMatrixf(const GLfloat* m) {
    // The values are copied before record because a display list can outlive the caller's array.
    // The lambda captures the copy, not the pointer.
    const Mat4 matrix = fromFloats(m);
    if (record([=] { loadCurrent(matrix); }) || !outsideBegin()) return;
    loadCurrent(matrix);
}

void APIENTRY MultMatrixf(const GLfloat* m) {
    const Mat4 matrix = fromFloats(m);
    if (record([=] { multiplyCurrent(matrix); }) || !outsideBegin()) return;
    multiplyCurrent(matrix);
}

// depth counts from 0, so a stack of 2 levels takes one push (0 + 1 is below 2) and refuses the
// second (1 + 1 is not).
void APIENTRY PushMatrix() {
    if (record([] { PushMatrix(); }) || !outsideBegin()) return;
    MatrixStack& stack = currentStack();
    if (stack.depth + 1 >= static_cast<int>(stack.levels.size())) {
        setError(GL_STACK_OVERFLOW);
        return;
    }
    // The new top is a copy of the old one, so the current transform is the same as before and
    // changedMatrix is not needed.
    stack.levels[stack.depth + 1] = stack.levels[stack.depth];
    ++stack.depth;
}

void APIENTRY PopMatrix() {
    if (record([] { PopMatrix(); }) || !outsideBegin()) return;
    MatrixStack& stack = currentStack();
    if (stack.depth == 0) {
        setError(GL_STACK_UNDERFLOW);
        return;
    }
    --stack.depth;
    // The level uncovered may differ from the one dropped, so this counts as a change even though
    // no matrix was written.
    changedMatrix();
}

void APIENTRY Translated(GLdouble x, GLdouble y, GLdouble z) {
    if (record([=] { Translated(x, y, z); }) || !outsideBegin()) return;
    multiplyCurrent(translation(x, y, z));
}

// The float forms convert to double without loss and go through the double form, which also does
// the recording and the checks.
void APIENTRY Translatef(GLfloat x, GLfloat y, GLfloat z) { Translated(x, y, z); }

void APIENTRY Rotated(GLdouble angle, GLdouble x, GLdouble y, GLdouble z) {
    if (record([=] { Rotated(angle, x, y, z); }) || !outsideBegin()) return;
    multiplyCurrent(rotation(angle, x, y, z));
}

void APIENTRY Rotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) { Rotated(angle, x, y, z); }

void APIENTRY Scaled(GLdouble x, GLdouble y, GLdouble z) {
    if (record([=] { Scaled(x, y, z); }) || !outsideBegin()) return;
    multiplyCurrent(scaling(x, y, z));
}

void APIENTRY Scalef(GLfloat x, GLfloat y, GLfloat z) { Scaled(x, y, z); }

void APIENTRY Ortho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    if (record([=] { Ortho(l, r, b, t, n, f); }) || !outsideBegin()) return;
    // Each pair is used as a divisor in an orthographic projection, so equal planes are refused
    // before the matrix is built.
    if (l == r || b == t || n == f) {
        setError(GL_INVALID_VALUE);
        return;
    }
    multiplyCurrent(ortho(l, r, b, t, n, f));
}

void APIENTRY gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    const double radians = fovy / 2.0 * 3.14159265358979323846 / 180.0;
    // This test comes before record, so a degenerate call is not put in a list, raises no error
    // and leaves the matrix alone. For example, fovy = 0 gives sin(0) = 0, whose cotangent does
    // not exist.
    if (zFar - zNear == 0.0 || std::sin(radians) == 0.0 || aspect == 0.0) return;  // as GLU: nothing
    if (record([=] { multiplyCurrent(perspective(fovy, aspect, zNear, zFar)); }) || !outsideBegin()) return;
    multiplyCurrent(perspective(fovy, aspect, zNear, zFar));
}

void APIENTRY gluLookAt(GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy, GLdouble cz, GLdouble ux,
                        GLdouble uy, GLdouble uz) {
    const double eye[3] = {ex, ey, ez}, centre[3] = {cx, cy, cz}, up[3] = {ux, uy, uz};
    // The matrix depends on the arguments only, so it is built once and a recorded call just
    // multiplies by the finished result.
    const Mat4 m = lookAt(eye, centre, up);
    if (record([=] { multiplyCurrent(m); }) || !outsideBegin()) return;
    multiplyCurrent(m);
}

// Works purely on its arguments and needs no active context. It is neither recorded nor refused
// between glBegin and glEnd.
GLint APIENTRY gluProject(GLdouble x, GLdouble y, GLdouble z, const GLdouble* model, const GLdouble* proj,
                          const GLint* view, GLdouble* wx, GLdouble* wy, GLdouble* wz) {
    Mat4 mv, p;
    std::memcpy(mv.m, model, sizeof mv.m);
    std::memcpy(p.m, proj, sizeof p.m);
    const double object[3] = {x, y, z};
    const int viewport[4] = {view[0], view[1], view[2], view[3]};
    double window[3];
    // On failure the three output values are left as they were, so the caller must look at the
    // result before using them.
    if (!project(object, mv, p, viewport, window)) return GL_FALSE;
    *wx = window[0];
    *wy = window[1];
    *wz = window[2];
    return GL_TRUE;
}

// ---- fixed-function state -----------------------------------------------------------------------

void APIENTRY ShadeModel(GLenum mode) {
    if (record([=] { ShadeModel(mode); }) || !outsideBegin()) return;
    if (mode != GL_SMOOTH && mode != GL_FLAT) return setError(GL_INVALID_ENUM);
    active->s.shadeModel = mode;
}

void APIENTRY Hint(GLenum target, GLenum mode) {
    if (!outsideBegin()) return;
    // The mode is checked before the target, so a bad mode is reported for each target and nothing
    // is stored.
    if (mode != GL_FASTEST && mode != GL_NICEST && mode != GL_DONT_CARE) return setError(GL_INVALID_ENUM);
    // Only the perspective and fog hints are kept for queries. The three smoothing hints are
    // accepted as valid enums and then dropped.
    if (target == GL_PERSPECTIVE_CORRECTION_HINT) active->s.perspectiveHint = mode;
    else if (target == GL_FOG_HINT) active->s.fogHint = mode;
    else if (target != GL_LINE_SMOOTH_HINT && target != GL_POINT_SMOOTH_HINT && target != GL_POLYGON_SMOOTH_HINT)
        setError(GL_INVALID_ENUM);
}

void APIENTRY PolygonMode(GLenum face, GLenum mode) {
    if (record([=] { PolygonMode(face, mode); }) || !outsideBegin()) return;
    if (mode != GL_FILL && mode != GL_LINE && mode != GL_POINT) return setError(GL_INVALID_ENUM);
    ServerState& s = active->s;
    // Index 0 is the front mode and 1 the back, and GL_FRONT_AND_BACK passes both tests. An
    // unknown face passes neither, so the error raised below leaves both modes unchanged.
    if (face == GL_FRONT || face == GL_FRONT_AND_BACK) s.polygonMode[0] = mode;
    if (face == GL_BACK || face == GL_FRONT_AND_BACK) s.polygonMode[1] = mode;
    if (face != GL_FRONT && face != GL_BACK && face != GL_FRONT_AND_BACK) setError(GL_INVALID_ENUM);
}

void APIENTRY Fogf(GLenum name, GLfloat value) {
    if (record([=] { Fogf(name, value); }) || !outsideBegin()) return;
    ServerState& s = active->s;
    switch (name) {
        case GL_FOG_MODE: {
            // The mode arrives as a float. GL enums are small enough for a float to hold exactly,
            // such as GL_LINEAR at 9729, so the cast back gives the same enum.
            const GLenum mode = static_cast<GLenum>(value);
            if (mode != GL_LINEAR && mode != GL_EXP && mode != GL_EXP2) return setError(GL_INVALID_ENUM);
            s.fogMode = mode;
            break;
        }
        case GL_FOG_DENSITY:
            if (value < 0) return setError(GL_INVALID_VALUE);
            s.fogDensity = value;
            break;
        case GL_FOG_START: s.fogStart = value; break;
        case GL_FOG_END: s.fogEnd = value; break;
        // Accepted because it is a valid name in GL, but it concerns colour-index mode only, so
        // the value is not stored.
        case GL_FOG_INDEX: break;
        default: return setError(GL_INVALID_ENUM);
    }
    changedFragment();
}

void APIENTRY Fogi(GLenum name, GLint value) { Fogf(name, static_cast<GLfloat>(value)); }

// Only the colour has four values. Every other name is passed on with its first value, and Fogf
// then does the recording and reports a bad name.
void APIENTRY Fogfv(GLenum name, const GLfloat* values) {
    if (name != GL_FOG_COLOR) return Fogf(name, values[0]);
    // A local copy, so that the recorded lambda holds the four values and not the caller's
    // pointer.
    const float c[4] = {values[0], values[1], values[2], values[3]};
    if (record([=] { Fogfv(GL_FOG_COLOR, c); }) || !outsideBegin()) return;
    // Clamped component by component: a red of 1.5 is stored as 1 and one of -0.2 as 0.
    for (int i = 0; i < 4; ++i) active->s.fogColour[i] = std::fmin(std::fmax(c[i], 0.0f), 1.0f);
    changedFragment();
}

}  // namespace layer

namespace {

// Takes a light's position (4 components) or direction (3) to eye coordinates with the modelview
// matrix of this moment. Later matrix changes do not move the light unless it is set again.
void eyeTransform(const float in[4], float out[4], int components) {
    const Mat4& mv = active->modelview.top();
    // With 4 components, w decides whether the translation counts: under a translation by (5, 0,
    // 0), the point (1, 0, 0, 1) becomes (6, 0, 0, 1), while (1, 0, 0, 0), a directional light,
    // stays as it is.
    const double v[4] = {in[0], in[1], in[2], components == 4 ? in[3] : 0.0};
    double e[4];
    if (components == 4) {
        transform(mv, v, e);
    } else {  // a direction: the upper 3x3 only
        // Elements r, 4 + r and 8 + r form row r of the column-major matrix. Leaving out 12 + r
        // keeps the translation away from directions.
        for (int r = 0; r < 3; ++r) e[r] = mv.m[r] * v[0] + mv.m[4 + r] * v[1] + mv.m[8 + r] * v[2];
        e[3] = 0;
    }
    for (int i = 0; i < components; ++i) out[i] = static_cast<float>(e[i]);
}

// Expects v to hold four floats, which Lightfv ensures by padding with zeros. An unknown light or
// name is refused before anything is stored or marked as changed.
void setLight(GLenum which, GLenum name, const float* v) {
    if (which < GL_LIGHT0 || which >= GL_LIGHT0 + kLights) return setError(GL_INVALID_ENUM);
    Light& light = active->s.lights[which - GL_LIGHT0];
    switch (name) {
        case GL_AMBIENT: std::memcpy(light.ambient, v, 4 * sizeof(float)); break;
        case GL_DIFFUSE: std::memcpy(light.diffuse, v, 4 * sizeof(float)); break;
        case GL_SPECULAR: std::memcpy(light.specular, v, 4 * sizeof(float)); break;
        case GL_POSITION: eyeTransform(v, light.position, 4); break;
        case GL_SPOT_DIRECTION: eyeTransform(v, light.spotDirection, 3); break;
        case GL_SPOT_EXPONENT: light.spotExponent = v[0]; break;
        case GL_SPOT_CUTOFF: light.spotCutoff = v[0]; break;
        // The three attenuation factors sit in order of their power of the distance: constant,
        // linear, quadratic.
        case GL_CONSTANT_ATTENUATION: light.attenuation[0] = v[0]; break;
        case GL_LINEAR_ATTENUATION: light.attenuation[1] = v[0]; break;
        case GL_QUADRATIC_ATTENUATION: light.attenuation[2] = v[0]; break;
        default: return setError(GL_INVALID_ENUM);
    }
    changedLighting();
}

// How many floats may be read from the caller's array for a parameter. Names not listed count as
// one, so a scalar parameter or an unknown enum never makes the copy run past a single value. A
// new vector parameter has to be added here, or only its first component arrives.
int valueCount(GLenum name) {
    switch (name) {
        case GL_AMBIENT:
        case GL_DIFFUSE:
        case GL_SPECULAR:
        case GL_POSITION:
        case GL_EMISSION:
        case GL_AMBIENT_AND_DIFFUSE:
        case GL_LIGHT_MODEL_AMBIENT:
        case GL_TEXTURE_ENV_COLOR:
        case GL_FOG_COLOR: return 4;
        case GL_SPOT_DIRECTION: return 3;
        default: return 1;
    }
}

void setMaterial(GLenum face, GLenum name, const float* v) {
    if (face != GL_FRONT && face != GL_BACK && face != GL_FRONT_AND_BACK) return setError(GL_INVALID_ENUM);
    for (int side = 0; side < 2; ++side) {
        // Side 0 is the front and side 1 the back; a side is skipped only when the other one was
        // named alone. Name and value are the same for both sides, so a bad one fails on the first
        // side visited, before anything is stored.
        if ((side == 0 && face == GL_BACK) || (side == 1 && face == GL_FRONT)) continue;
        Material& m = active->s.material[side];
        switch (name) {
            case GL_AMBIENT: std::memcpy(m.ambient, v, 4 * sizeof(float)); break;
            case GL_DIFFUSE: std::memcpy(m.diffuse, v, 4 * sizeof(float)); break;
            case GL_AMBIENT_AND_DIFFUSE:
                std::memcpy(m.ambient, v, 4 * sizeof(float));
                std::memcpy(m.diffuse, v, 4 * sizeof(float));
                break;
            case GL_SPECULAR: std::memcpy(m.specular, v, 4 * sizeof(float)); break;
            case GL_EMISSION: std::memcpy(m.emission, v, 4 * sizeof(float)); break;
            case GL_SHININESS:
                // Both ends are allowed: 0 and 128 are stored, 128.5 is GL_INVALID_VALUE.
                if (v[0] < 0 || v[0] > 128) return setError(GL_INVALID_VALUE);
                m.shininess = v[0];
                break;
            default: return setError(GL_INVALID_ENUM);
        }
    }
    changedLighting();
}

}  // namespace

namespace layer {

void APIENTRY Lightfv(GLenum which, GLenum name, const GLfloat* values) {
    float v[4] = {};
    // Copies only as many values as the parameter has and leaves the rest zero. Always reading
    // four would run past the end of a caller's single float, for example with GL_SPOT_CUTOFF.
    std::memcpy(v, values, valueCount(name) * sizeof(float));
    // A light's position is taken through the modelview matrix when the call runs.
    if (record([=] { Lightfv(which, name, v); }) || !outsideBegin()) return;
    setLight(which, name, v);
}

// The position and spot direction come back in eye coordinates, as setLight stored them, not as
// the caller passed them.
void APIENTRY GetLightfv(GLenum which, GLenum name, GLfloat* values) {
    if (!outsideBegin()) return;
    if (which < GL_LIGHT0 || which >= GL_LIGHT0 + kLights) return setError(GL_INVALID_ENUM);
    const Light& light = active->s.lights[which - GL_LIGHT0];
    switch (name) {
        case GL_AMBIENT: std::memcpy(values, light.ambient, 4 * sizeof(float)); break;
        case GL_DIFFUSE: std::memcpy(values, light.diffuse, 4 * sizeof(float)); break;
        case GL_SPECULAR: std::memcpy(values, light.specular, 4 * sizeof(float)); break;
        case GL_POSITION: std::memcpy(values, light.position, 4 * sizeof(float)); break;
        case GL_SPOT_DIRECTION: std::memcpy(values, light.spotDirection, 3 * sizeof(float)); break;
        case GL_SPOT_EXPONENT: values[0] = light.spotExponent; break;
        case GL_SPOT_CUTOFF: values[0] = light.spotCutoff; break;
        case GL_CONSTANT_ATTENUATION: values[0] = light.attenuation[0]; break;
        case GL_LINEAR_ATTENUATION: values[0] = light.attenuation[1]; break;
        case GL_QUADRATIC_ATTENUATION: values[0] = light.attenuation[2]; break;
        default: setError(GL_INVALID_ENUM);
    }
}

void APIENTRY LightModelfv(GLenum name, const GLfloat* values) {
    float v[4] = {};
    std::memcpy(v, values, valueCount(name) * sizeof(float));
    if (record([=] { LightModelfv(name, v); }) || !outsideBegin()) return;
    if (name == GL_LIGHT_MODEL_AMBIENT) std::memcpy(active->s.lightModelAmbient, v, sizeof v);
    else if (name == GL_LIGHT_MODEL_TWO_SIDE || name == GL_LIGHT_MODEL_LOCAL_VIEWER) {
        // A zero is accepted and changes nothing, since that is how the layer works already;
        // queryValues accordingly answers 0 for both names.
        if (v[0] != 0) setError(GL_INVALID_OPERATION);  // refused: drawn one-sided, infinite viewer
        return;
    } else return setError(GL_INVALID_ENUM);
    changedLighting();
}

void APIENTRY Materialfv(GLenum face, GLenum name, const GLfloat* values) {
    float v[4] = {};
    std::memcpy(v, values, valueCount(name) * sizeof(float));
    // Recording stands on its own here and not beside outsideBegin, because that guard would
    // refuse the call inside an open primitive. The null check on the next line covers the other
    // half of what the guard does.
    if (record([=] { Materialfv(face, name, v); })) return;
    if (!active) return;
    // Allowed between glBegin and glEnd, where it holds for the whole primitive (the
    // layer has no per-vertex materials); outside, the gathered vertices go first.
    if (!active->inBegin) flushVertices();
    setMaterial(face, name, v);
}

void APIENTRY GetMaterialfv(GLenum face, GLenum name, GLfloat* values) {
    if (!outsideBegin()) return;
    // A query names one side, so GL_FRONT_AND_BACK is an error here although Materialfv accepts
    // it.
    if (face != GL_FRONT && face != GL_BACK) return setError(GL_INVALID_ENUM);
    const Material& m = active->s.material[face == GL_BACK ? 1 : 0];
    switch (name) {
        case GL_AMBIENT: std::memcpy(values, m.ambient, 4 * sizeof(float)); break;
        case GL_DIFFUSE: std::memcpy(values, m.diffuse, 4 * sizeof(float)); break;
        case GL_SPECULAR: std::memcpy(values, m.specular, 4 * sizeof(float)); break;
        case GL_EMISSION: std::memcpy(values, m.emission, 4 * sizeof(float)); break;
        case GL_SHININESS: values[0] = m.shininess; break;
        default: setError(GL_INVALID_ENUM);
    }
}

void APIENTRY ColorMaterial(GLenum face, GLenum mode) {
    if (record([=] { ColorMaterial(face, mode); }) || !outsideBegin()) return;
    if (face != GL_FRONT && face != GL_BACK && face != GL_FRONT_AND_BACK) return setError(GL_INVALID_ENUM);
    if (mode != GL_AMBIENT && mode != GL_DIFFUSE && mode != GL_AMBIENT_AND_DIFFUSE && mode != GL_SPECULAR &&
        mode != GL_EMISSION)
        return setError(GL_INVALID_ENUM);
    active->s.colourMaterialFace = face;
    active->s.colourMaterialMode = mode;
    // If tracking is already on, the newly chosen component takes the current colour at once. If
    // it is off, only the face and mode are kept, for setEnabled to use when GL_COLOR_MATERIAL is
    // enabled.
    trackColour();
    changedLighting();
}

void APIENTRY TexGeni(GLenum coord, GLenum name, GLint value) {
    if (record([=] { TexGeni(coord, name, value); }) || !outsideBegin()) return;
    if (name != GL_TEXTURE_GEN_MODE) return setError(GL_INVALID_ENUM);
    if (value != GL_SPHERE_MAP && value != GL_OBJECT_LINEAR && value != GL_EYE_LINEAR && value != GL_NORMAL_MAP &&
        value != GL_REFLECTION_MAP)
        return setError(GL_INVALID_ENUM);
    Unit& unit = activeUnit();
    if (coord == GL_S) unit.genModeS = value;
    else if (coord == GL_T) unit.genModeT = value;
    else if (coord != GL_R && coord != GL_Q) return setError(GL_INVALID_ENUM);
    active->keyDirty = true;
}

}  // namespace layer

namespace {

bool validCombine(GLenum f, bool alpha) {
    switch (f) {
        case GL_REPLACE:
        case GL_MODULATE:
        case GL_ADD:
        case GL_ADD_SIGNED:
        case GL_INTERPOLATE:
        case GL_SUBTRACT:
        case GL_MODULATE_ADD_ATI:
        case GL_MODULATE_SIGNED_ADD_ATI:
        case GL_MODULATE_SUBTRACT_ATI: return true;
        case GL_DOT3_RGB:
        case GL_DOT3_RGBA: return !alpha && false;  // refused
        default: return false;
    }
}

// GL_TEXTURE names the unit's own texture, while GL_TEXTURE0 and up name a given unit's; the range
// stops at the units the layer has.
bool validSource(GLenum s) {
    return s == GL_TEXTURE || s == GL_CONSTANT || s == GL_PRIMARY_COLOR || s == GL_PREVIOUS ||
           (s >= GL_TEXTURE0 && s < GL_TEXTURE0 + kUnits);
}

// Takes the value both as an integer and as a float: enums are compared as integers, scales as
// floats. Each case checks before it stores, so a refused value leaves the environment as it was
// and the key clean.
void setTexEnv(GLenum name, GLint value, float fvalue) {
    TexEnv& env = activeUnit().env;
    auto bad = [] { setError(GL_INVALID_ENUM); };
    switch (name) {
        case GL_TEXTURE_ENV_MODE:
            if (value != GL_MODULATE && value != GL_REPLACE && value != GL_DECAL && value != GL_ADD && value != GL_BLEND &&
                value != GL_COMBINE)
                return bad();
            env.mode = value;
            break;
        case GL_COMBINE_RGB:
            if (!validCombine(value, false)) return bad();
            env.combineRgb = value;
            break;
        case GL_COMBINE_ALPHA:
            if (!validCombine(value, true)) return bad();
            env.combineAlpha = value;
            break;
        case GL_SOURCE0_RGB:
        case GL_SOURCE1_RGB:
        case GL_SOURCE2_RGB:
            if (!validSource(value)) return bad();
            // The three source enums are consecutive, so the difference is the argument's index:
            // GL_SOURCE2_RGB gives 2. The alpha sources and both kinds of operand are indexed in
            // the same way.
            env.sourceRgb[name - GL_SOURCE0_RGB] = value;
            break;
        case GL_SOURCE0_ALPHA:
        case GL_SOURCE1_ALPHA:
        case GL_SOURCE2_ALPHA:
            if (!validSource(value)) return bad();
            env.sourceAlpha[name - GL_SOURCE0_ALPHA] = value;
            break;
        case GL_OPERAND0_RGB:
        case GL_OPERAND1_RGB:
        case GL_OPERAND2_RGB:
            if (value != GL_SRC_COLOR && value != GL_ONE_MINUS_SRC_COLOR && value != GL_SRC_ALPHA &&
                value != GL_ONE_MINUS_SRC_ALPHA)
                return bad();
            env.operandRgb[name - GL_OPERAND0_RGB] = value;
            break;
        case GL_OPERAND0_ALPHA:
        case GL_OPERAND1_ALPHA:
        case GL_OPERAND2_ALPHA:
            // The alpha combiner works on a single channel, so the colour operands allowed for rgb
            // are refused here.
            if (value != GL_SRC_ALPHA && value != GL_ONE_MINUS_SRC_ALPHA) return bad();
            env.operandAlpha[name - GL_OPERAND0_ALPHA] = value;
            break;
        case GL_RGB_SCALE:
        case GL_ALPHA_SCALE:
            // Tested on the float form so that nothing is lost first: TexEnvfv with 1.5 passes
            // value 1 and fvalue 1.5, and the 1.5 is refused where the truncated 1 would have been
            // accepted.
            if (fvalue != 1.0f && fvalue != 2.0f && fvalue != 4.0f) return setError(GL_INVALID_VALUE);
            (name == GL_RGB_SCALE ? env.rgbScale : env.alphaScale) = fvalue;
            break;
        default: return bad();
    }
    active->keyDirty = true;
}

}  // namespace

namespace layer {

void APIENTRY TexEnvi(GLenum target, GLenum name, GLint value) {
    if (record([=] { TexEnvi(target, name, value); }) || !outsideBegin()) return;
    if (target != GL_TEXTURE_ENV) return setError(GL_INVALID_ENUM);
    setTexEnv(name, value, static_cast<float>(value));
}

void APIENTRY TexEnvfv(GLenum target, GLenum name, const GLfloat* values) {
    float v[4] = {};
    std::memcpy(v, values, valueCount(name) * sizeof(float));
    if (record([=] { TexEnvfv(target, name, v); }) || !outsideBegin()) return;
    if (target != GL_TEXTURE_ENV) return setError(GL_INVALID_ENUM);
    // The colour is the one parameter with four values, so it is handled before setTexEnv. It
    // raises the fragment serial, which setTexEnv does not do.
    if (name == GL_TEXTURE_ENV_COLOR) {
        for (int i = 0; i < 4; ++i) activeUnit().env.colour[i] = std::fmin(std::fmax(v[i], 0.0f), 1.0f);
        changedFragment();
        return;
    }
    // Enums survive the trip through float unchanged, so the cast to integer gives back the enum
    // the caller passed.
    setTexEnv(name, static_cast<GLint>(v[0]), v[0]);
}

void APIENTRY GetTexEnviv(GLenum target, GLenum name, GLint* values) {
    if (!outsideBegin()) return;
    if (target != GL_TEXTURE_ENV) return setError(GL_INVALID_ENUM);
    const TexEnv& env = activeUnit().env;
    switch (name) {
        case GL_TEXTURE_ENV_MODE: values[0] = env.mode; break;
        case GL_COMBINE_RGB: values[0] = env.combineRgb; break;
        case GL_COMBINE_ALPHA: values[0] = env.combineAlpha; break;
        case GL_SOURCE0_RGB:
        case GL_SOURCE1_RGB:
        case GL_SOURCE2_RGB: values[0] = env.sourceRgb[name - GL_SOURCE0_RGB]; break;
        case GL_SOURCE0_ALPHA:
        case GL_SOURCE1_ALPHA:
        case GL_SOURCE2_ALPHA: values[0] = env.sourceAlpha[name - GL_SOURCE0_ALPHA]; break;
        case GL_OPERAND0_RGB:
        case GL_OPERAND1_RGB:
        case GL_OPERAND2_RGB: values[0] = env.operandRgb[name - GL_OPERAND0_RGB]; break;
        case GL_OPERAND0_ALPHA:
        case GL_OPERAND1_ALPHA:
        case GL_OPERAND2_ALPHA: values[0] = env.operandAlpha[name - GL_OPERAND0_ALPHA]; break;
        case GL_RGB_SCALE: values[0] = static_cast<GLint>(env.rgbScale); break;
        case GL_ALPHA_SCALE: values[0] = static_cast<GLint>(env.alphaScale); break;
        case GL_TEXTURE_ENV_COLOR:
            // Colours asked for as integers are spread over the integer range: 1.0 gives
            // 2147483647, and 0.5 gives 1073741823 after truncation.
            for (int i = 0; i < 4; ++i) values[i] = static_cast<GLint>(env.colour[i] * 2147483647.0);
            break;
        default: setError(GL_INVALID_ENUM);
    }
}

// ---- fragment and framebuffer state --------------------------------------------------------------

void APIENTRY AlphaFunc(GLenum func, GLclampf reference) {
    if (record([=] { AlphaFunc(func, reference); }) || !outsideBegin()) return;
    // The eight comparison functions are consecutive enums from GL_NEVER to GL_ALWAYS, so a range
    // test covers them all.
    if (func < GL_NEVER || func > GL_ALWAYS) return setError(GL_INVALID_ENUM);
    active->s.alphaFunc = func;
    active->s.alphaRef = std::fmin(std::fmax(reference, 0.0f), 1.0f);
    changedFragment();
}

}  // namespace layer

namespace {

// Both arguments of BlendFunc are checked through here; destination is true for the second one.
// All factors but one are accepted on either side.
bool validBlend(GLenum f, bool destination) {
    switch (f) {
        case GL_ZERO:
        case GL_ONE:
        case GL_SRC_ALPHA:
        case GL_ONE_MINUS_SRC_ALPHA:
        case GL_DST_ALPHA:
        case GL_ONE_MINUS_DST_ALPHA:
        case GL_SRC_COLOR:
        case GL_ONE_MINUS_SRC_COLOR:
        case GL_DST_COLOR:
        case GL_ONE_MINUS_DST_COLOR: return true;
        // Saturate limits the source by the room left in the destination's alpha, and GL ES 3.0
        // takes it as a source factor only.
        case GL_SRC_ALPHA_SATURATE: return !destination;
        default: return false;
    }
}

}  // namespace

namespace layer {

void APIENTRY BlendFunc(GLenum source, GLenum destination) {
    if (record([=] { BlendFunc(source, destination); }) || !outsideBegin()) return;
    // Both factors are checked before either is stored, so a bad destination does not leave a new
    // source paired with the old destination.
    if (!validBlend(source, false) || !validBlend(destination, true)) return setError(GL_INVALID_ENUM);
    active->s.blendSource = source;
    active->s.blendDestination = destination;
}

void APIENTRY DepthFunc(GLenum func) {
    if (record([=] { DepthFunc(func); }) || !outsideBegin()) return;
    if (func < GL_NEVER || func > GL_ALWAYS) return setError(GL_INVALID_ENUM);
    active->s.depthFunc = func;
}

void APIENTRY DepthMask(GLboolean flag) {
    if (record([=] { DepthMask(flag); }) || !outsideBegin()) return;
    // Turned into a real bool, because applyFramebufferState compares it with the cached bool; any
    // non-zero GLboolean counts as true.
    active->s.depthMask = flag != GL_FALSE;
}

void APIENTRY ColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
    if (record([=] { ColorMask(r, g, b, a); }) || !outsideBegin()) return;
    // Order red, green, blue, alpha. applyFramebufferState compares the array byte by byte, which
    // is why each entry is normalised to true or false.
    bool* m = active->s.colourMask;
    m[0] = r != GL_FALSE;
    m[1] = g != GL_FALSE;
    m[2] = b != GL_FALSE;
    m[3] = a != GL_FALSE;
}

void APIENTRY Viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (record([=] { Viewport(x, y, width, height); }) || !outsideBegin()) return;
    // Only the size is checked. A negative x or y is valid and places the box partly outside the
    // framebuffer.
    if (width < 0 || height < 0) return setError(GL_INVALID_VALUE);
    const int v[4] = {x, y, width, height};
    std::memcpy(active->s.viewport, v, sizeof v);
}

void APIENTRY Scissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (record([=] { Scissor(x, y, width, height); }) || !outsideBegin()) return;
    if (width < 0 || height < 0) return setError(GL_INVALID_VALUE);
    const int v[4] = {x, y, width, height};
    // Stored whether or not the scissor test is on; applyFramebufferState sends the box when the
    // test needs it.
    std::memcpy(active->s.scissor, v, sizeof v);
}

void APIENTRY ClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
    if (record([=] { ClearColor(r, g, b, a); }) || !outsideBegin()) return;
    const float c[4] = {r, g, b, a};
    // Clamped when set, so that queries return the clamped values and Clear can compare them
    // directly with what ES has.
    for (int i = 0; i < 4; ++i) active->s.clearColour[i] = std::fmin(std::fmax(c[i], 0.0f), 1.0f);
}

void APIENTRY ClearDepth(GLclampd depth) {
    if (record([=] { ClearDepth(depth); }) || !outsideBegin()) return;
    // Clamped as a double and then narrowed, since the ES call takes a float.
    active->s.clearDepth = static_cast<float>(std::fmin(std::fmax(depth, 0.0), 1.0));
}

// Runs at once, after outsideBegin has drawn the vertices gathered so far, so drawing and clearing
// keep the order of the calls. A mask with an unknown bit clears nothing.
void APIENTRY Clear(GLbitfield mask) {
    if (record([=] { Clear(mask); }) || !outsideBegin()) return;
    if (mask & ~(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_ACCUM_BUFFER_BIT))
        return setError(GL_INVALID_VALUE);
    const ServerState& s = active->s;
    // A clear obeys the bound framebuffer, the scissor box and the colour and depth masks, so
    // these must reach ES first. The viewport has no effect on it.
    applyFramebufferState();
    if (std::memcmp(real.clearColour, s.clearColour, sizeof real.clearColour) != 0) {
        std::memcpy(real.clearColour, s.clearColour, sizeof real.clearColour);
        es.ClearColor(s.clearColour[0], s.clearColour[1], s.clearColour[2], s.clearColour[3]);
    }
    if (real.clearDepth != s.clearDepth) {
        real.clearDepth = s.clearDepth;
        es.ClearDepthf(s.clearDepth);
    }
    // The accumulation bit is valid in GL 1.1, so it passes the check above, but ES has no such
    // buffer and would refuse the whole clear if the bit were passed on.
    es.Clear(mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
}

void APIENTRY Flush() {
    // Here the guard does more than check: it sends the gathered vertices to ES, without which the
    // flush would miss them.
    if (!outsideBegin()) return;
    es.Flush();
}

void APIENTRY Finish() {
    if (!outsideBegin()) return;
    es.Finish();
}

const GLubyte* APIENTRY GetString(GLenum name) {
    if (!outsideBegin()) return nullptr;
    // Static so that the returned pointer outlives the call. A later GL_RENDERER query assigns the
    // string again, so a caller that keeps the text should copy it.
    static std::string renderer;
    switch (name) {
        case GL_VENDOR: return es.GetString(GL_VENDOR);
        case GL_RENDERER:
            renderer = std::string(reinterpret_cast<const char*>(es.GetString(GL_RENDERER))) +
                       " through the fixed-function layer";
            return reinterpret_cast<const GLubyte*>(renderer.c_str());
        case GL_VERSION: return reinterpret_cast<const GLubyte*>("1.3 fixed-function layer");
        case GL_EXTENSIONS:
            // Callers decide by this text which passes to use, so an extension should be listed
            // only if its calls can be had through procAddress and its enums are accepted by the
            // state calls.
            return reinterpret_cast<const GLubyte*>(
                "GL_ARB_multitexture GL_ARB_texture_env_add GL_ARB_texture_env_combine GL_EXT_texture_env_add "
                "GL_EXT_texture_env_combine GL_ATI_texture_env_combine3 GL_EXT_framebuffer_object "
                "GL_EXT_framebuffer_blit GL_ARB_framebuffer_object");
        default: setError(GL_INVALID_ENUM); return nullptr;
    }
}

// ---- queries ------------------------------------------------------------------------------------

}  // namespace layer

namespace {

// Tells the integer query how to convert: Colour is spread over the integer range, Float is
// rounded, and Integer and Boolean are cast as they are.
enum class Kind { Integer, Float, Colour, Boolean };

// The value of a query as doubles, its count and how integers are made of it.
bool queryValues(GLenum name, double* v, int* count, Kind* kind) {
    // Expects an active context and room for 16 doubles in v, the size of a matrix. False means
    // that the name is unknown, and query then writes nothing to the caller's array.
    Context& c = *active;
    const ServerState& s = c.s;
    *count = 1;
    *kind = Kind::Integer;
    auto matrix = [&](const Mat4& m) {
        // A plain copy works because both sides hold 16 doubles in column-major order.
        std::memcpy(v, m.m, sizeof m.m);
        *count = 16;
        *kind = Kind::Float;
    };
    auto floats = [&](const float* f, int n, Kind k) {
        for (int i = 0; i < n; ++i) v[i] = f[i];
        *count = n;
        *kind = k;
    };
    auto ints = [&](const int* f, int n) {
        for (int i = 0; i < n; ++i) v[i] = f[i];
        *count = n;
    };
    auto fromReal = [&](GLenum realName, int n) {
        // Some of these answers, such as the number of red bits, belong to the framebuffer that is
        // bound, so the logical context's bindings must be in ES before it is asked.
        applyFramebufferState();
        GLint got[4] = {};
        es.GetIntegerv(realName, got);
        ints(got, n);
    };
    const Unit& unit = s.units[s.activeUnit];
    const ClientState& cl = c.c;
    switch (name) {
        case GL_MODELVIEW_MATRIX: matrix(c.modelview.top()); return true;
        case GL_PROJECTION_MATRIX: matrix(c.projection.top()); return true;
        case GL_TEXTURE_MATRIX: matrix(c.texture[s.activeUnit].top()); return true;
        // Matrix depths count from 0 inside the layer, while GL counts the matrix at the bottom,
        // so an untouched stack reports 1. The attribute stacks below start empty and report 0.
        case GL_MODELVIEW_STACK_DEPTH: v[0] = c.modelview.depth + 1; return true;
        case GL_PROJECTION_STACK_DEPTH: v[0] = c.projection.depth + 1; return true;
        case GL_TEXTURE_STACK_DEPTH: v[0] = c.texture[s.activeUnit].depth + 1; return true;
        case GL_MAX_MODELVIEW_STACK_DEPTH: v[0] = kModelviewDepth; return true;
        case GL_MAX_PROJECTION_STACK_DEPTH: v[0] = kProjectionDepth; return true;
        case GL_MAX_TEXTURE_STACK_DEPTH: v[0] = kTextureDepth; return true;
        case GL_ATTRIB_STACK_DEPTH: v[0] = static_cast<double>(c.attribStack.size()); return true;
        case GL_CLIENT_ATTRIB_STACK_DEPTH: v[0] = static_cast<double>(c.clientStack.size()); return true;
        case GL_MAX_ATTRIB_STACK_DEPTH:
        case GL_MAX_CLIENT_ATTRIB_STACK_DEPTH: v[0] = kAttribDepth; return true;
        case GL_MATRIX_MODE: v[0] = s.matrixMode; return true;
        case GL_MAX_TEXTURE_UNITS: v[0] = kUnits; return true;
        case GL_MAX_LIGHTS: v[0] = kLights; return true;
        case GL_ACTIVE_TEXTURE: v[0] = GL_TEXTURE0 + s.activeUnit; return true;
        case GL_CLIENT_ACTIVE_TEXTURE: v[0] = GL_TEXTURE0 + cl.clientUnit; return true;
        case GL_TEXTURE_BINDING_2D: v[0] = unit.bound; return true;
        case GL_VIEWPORT: ints(s.viewport, 4); return true;
        case GL_SCISSOR_BOX: ints(s.scissor, 4); return true;
        case GL_BLEND_SRC: v[0] = s.blendSource; return true;
        case GL_BLEND_DST: v[0] = s.blendDestination; return true;
        case GL_ALPHA_TEST_FUNC: v[0] = s.alphaFunc; return true;
        // Counted as a colour, so the integer query scales it: a reference of 1.0 reads as
        // 2147483647. The depth clear value is treated the same way.
        case GL_ALPHA_TEST_REF: floats(&s.alphaRef, 1, Kind::Colour); return true;
        case GL_DEPTH_FUNC: v[0] = s.depthFunc; return true;
        case GL_DEPTH_WRITEMASK: v[0] = s.depthMask; *kind = Kind::Boolean; return true;
        case GL_DEPTH_CLEAR_VALUE: floats(&s.clearDepth, 1, Kind::Colour); return true;
        case GL_COLOR_WRITEMASK:
            for (int i = 0; i < 4; ++i) v[i] = s.colourMask[i];
            *count = 4;
            *kind = Kind::Boolean;
            return true;
        case GL_COLOR_CLEAR_VALUE: floats(s.clearColour, 4, Kind::Colour); return true;
        case GL_SHADE_MODEL: v[0] = s.shadeModel; return true;
        // Writes two values, front then back, so the caller's array must have room for both.
        case GL_POLYGON_MODE: v[0] = s.polygonMode[0]; v[1] = s.polygonMode[1]; *count = 2; return true;
        case GL_CULL_FACE_MODE: v[0] = s.cullFaceMode; return true;
        case GL_FOG_MODE: v[0] = s.fogMode; return true;
        case GL_FOG_DENSITY: floats(&s.fogDensity, 1, Kind::Float); return true;
        case GL_FOG_START: floats(&s.fogStart, 1, Kind::Float); return true;
        case GL_FOG_END: floats(&s.fogEnd, 1, Kind::Float); return true;
        case GL_FOG_COLOR: floats(s.fogColour, 4, Kind::Colour); return true;
        case GL_LIGHT_MODEL_AMBIENT: floats(s.lightModelAmbient, 4, Kind::Colour); return true;
        case GL_LIGHT_MODEL_TWO_SIDE:
        case GL_LIGHT_MODEL_LOCAL_VIEWER: v[0] = 0; *kind = Kind::Boolean; return true;
        case GL_COLOR_MATERIAL_FACE: v[0] = s.colourMaterialFace; return true;
        case GL_COLOR_MATERIAL_PARAMETER: v[0] = s.colourMaterialMode; return true;
        case GL_CURRENT_COLOR: floats(s.colour, 4, Kind::Colour); return true;
        case GL_CURRENT_NORMAL: floats(s.normal, 3, Kind::Float); return true;
        case GL_CURRENT_TEXTURE_COORDS: floats(unit.texCoord, 4, Kind::Float); return true;
        case GL_PERSPECTIVE_CORRECTION_HINT: v[0] = s.perspectiveHint; return true;
        case GL_FOG_HINT: v[0] = s.fogHint; return true;
        case GL_PACK_ALIGNMENT: v[0] = cl.store.packAlignment; return true;
        case GL_PACK_ROW_LENGTH: v[0] = cl.store.packRowLength; return true;
        case GL_PACK_SKIP_ROWS: v[0] = cl.store.packSkipRows; return true;
        case GL_PACK_SKIP_PIXELS: v[0] = cl.store.packSkipPixels; return true;
        case GL_UNPACK_ALIGNMENT: v[0] = cl.store.unpackAlignment; return true;
        case GL_UNPACK_ROW_LENGTH: v[0] = cl.store.unpackRowLength; return true;
        case GL_UNPACK_SKIP_ROWS: v[0] = cl.store.unpackSkipRows; return true;
        case GL_UNPACK_SKIP_PIXELS: v[0] = cl.store.unpackSkipPixels; return true;
        case GL_RED_SCALE:
        case GL_GREEN_SCALE:
        case GL_BLUE_SCALE:
        case GL_ALPHA_SCALE: {
            const int i = name == GL_RED_SCALE ? 0 : name == GL_GREEN_SCALE ? 1 : name == GL_BLUE_SCALE ? 2 : 3;
            // Each channel has its own enum, and i is its place in the red, green, blue, alpha
            // order that PixelTransferf uses.
            floats(&s.transfer.scale[i], 1, Kind::Float);
            return true;
        }
        case GL_RED_BIAS:
        case GL_GREEN_BIAS:
        case GL_BLUE_BIAS:
        case GL_ALPHA_BIAS: {
            const int i = name == GL_RED_BIAS ? 0 : name == GL_GREEN_BIAS ? 1 : name == GL_BLUE_BIAS ? 2 : 3;
            floats(&s.transfer.bias[i], 1, Kind::Float);
            return true;
        }
        case GL_MAP_COLOR: v[0] = s.transfer.mapColour; *kind = Kind::Boolean; return true;
        case GL_VERTEX_ARRAY_SIZE: v[0] = cl.vertex.size; return true;
        case GL_VERTEX_ARRAY_TYPE: v[0] = cl.vertex.type; return true;
        case GL_VERTEX_ARRAY_STRIDE: v[0] = cl.vertex.stride; return true;
        case GL_NORMAL_ARRAY_TYPE: v[0] = cl.normal.type; return true;
        case GL_NORMAL_ARRAY_STRIDE: v[0] = cl.normal.stride; return true;
        case GL_COLOR_ARRAY_SIZE: v[0] = cl.colour.size; return true;
        case GL_COLOR_ARRAY_TYPE: v[0] = cl.colour.type; return true;
        case GL_COLOR_ARRAY_STRIDE: v[0] = cl.colour.stride; return true;
        case GL_TEXTURE_COORD_ARRAY_SIZE: v[0] = cl.texCoord[cl.clientUnit].size; return true;
        case GL_TEXTURE_COORD_ARRAY_TYPE: v[0] = cl.texCoord[cl.clientUnit].type; return true;
        case GL_TEXTURE_COORD_ARRAY_STRIDE: v[0] = cl.texCoord[cl.clientUnit].stride; return true;
        case GL_DRAW_FRAMEBUFFER_BINDING: v[0] = c.drawFramebuffer; return true;
        case GL_READ_FRAMEBUFFER_BINDING: v[0] = c.readFramebuffer; return true;
        case GL_RENDERBUFFER_BINDING: v[0] = c.renderbuffer; return true;
        case GL_MAX_TEXTURE_SIZE: fromReal(GL_MAX_TEXTURE_SIZE, 1); return true;
        case GL_MAX_RENDERBUFFER_SIZE: fromReal(GL_MAX_RENDERBUFFER_SIZE, 1); return true;
        case GL_MAX_VIEWPORT_DIMS: fromReal(GL_MAX_VIEWPORT_DIMS, 2); return true;
        case GL_RED_BITS:
        case GL_GREEN_BITS:
        case GL_BLUE_BITS:
        case GL_ALPHA_BITS:
        case GL_DEPTH_BITS:
        case GL_STENCIL_BITS: fromReal(name, 1); return true;
        case GL_PROGRAM_ERROR_POSITION_ARB: return false;
        default: break;
    }
    ServerState& mutableState = c.s;
    // Every capability can also be queried by value, so names without a case of their own are
    // tried as server flags and then as client arrays. GL_ALPHA_SCALE and other names handled
    // above never get here.
    if (bool* flag = capFlag(mutableState, name)) {
        v[0] = *flag;
        *kind = Kind::Boolean;
        return true;
    }
    ClientState& mutableClient = c.c;
    if (bool* flag = clientFlag(mutableClient, name)) {
        v[0] = *flag;
        *kind = Kind::Boolean;
        return true;
    }
    return false;
}

// The body shared by the four typed queries. It checks the context and the open primitive itself,
// without outsideBegin, so a query does not flush the gathered vertices.
template <typename T, typename Convert>
void query(GLenum name, T* out, Convert convert) {
    if (!active) return;
    if (active->inBegin) return setError(GL_INVALID_OPERATION);
    double v[16];
    int count = 0;
    Kind kind;
    if (!queryValues(name, v, &count, &kind)) return setError(GL_INVALID_ENUM);
    // Writes only as many values as the name has, 1 to 16, so the caller's array need not be
    // larger than GL asks for.
    for (int i = 0; i < count; ++i) out[i] = convert(v[i], kind);
}

}  // namespace

namespace layer {

void APIENTRY GetIntegerv(GLenum name, GLint* values) {
    query(name, values, [](double v, Kind kind) {
        // For example, a colour of 1.0 gives 2147483647 and 0.5 gives 1073741824, rounded from
        // 1073741823.5, whereas a fog end of 2.6 is a plain float and gives 3.
        if (kind == Kind::Colour) return static_cast<GLint>(std::lround(v * 2147483647.0));
        if (kind == Kind::Float) return static_cast<GLint>(std::lround(v));
        return static_cast<GLint>(v);
    });
}

void APIENTRY GetFloatv(GLenum name, GLfloat* values) {
    query(name, values, [](double v, Kind) { return static_cast<GLfloat>(v); });
}

void APIENTRY GetDoublev(GLenum name, GLdouble* values) {
    // Matrices are kept in doubles and handed out as floats would be, as the system's
    // GL keeps them in floats.
    query(name, values, [](double v, Kind) { return static_cast<GLdouble>(static_cast<float>(v)); });
}

void APIENTRY GetBooleanv(GLenum name, GLboolean* values) {
    // Anything other than zero is true, small fractions included: a fog density of 0.01 reads as
    // GL_TRUE.
    query(name, values, [](double v, Kind) { return static_cast<GLboolean>(v != 0.0 ? GL_TRUE : GL_FALSE); });
}

void APIENTRY GetPointerv(GLenum name, GLvoid** values) {
    if (!outsideBegin()) return;
    const ClientState& cl = active->c;
    switch (name) {
        // Hands back the pointer the caller gave earlier; the constness is removed only because
        // GL's signature asks for it.
        case GL_VERTEX_ARRAY_POINTER: *values = const_cast<void*>(cl.vertex.pointer); break;
        case GL_NORMAL_ARRAY_POINTER: *values = const_cast<void*>(cl.normal.pointer); break;
        case GL_COLOR_ARRAY_POINTER: *values = const_cast<void*>(cl.colour.pointer); break;
        case GL_TEXTURE_COORD_ARRAY_POINTER: *values = const_cast<void*>(cl.texCoord[cl.clientUnit].pointer); break;
        default: setError(GL_INVALID_ENUM);
    }
}

// ---- attribute stacks -----------------------------------------------------------------------------

void APIENTRY PushAttrib(GLbitfield mask) {
    if (record([=] { PushAttrib(mask); }) || !outsideBegin()) return;
    Context& c = *active;
    // The limit is checked before anything is copied, so a refused push leaves the stack as it
    // was. kAttribDepth pushes fit, and the next one is an error.
    if (static_cast<int>(c.attribStack.size()) >= kAttribDepth) return setError(GL_STACK_OVERFLOW);
    Context::SavedServer saved;
    saved.mask = mask;
    // The whole server state is copied whatever the mask says. The mask is kept beside it, and
    // PopAttrib uses it to choose the groups to restore.
    saved.s = c.s;
    for (int u = 0; u < kUnits; ++u) {
        // Filters and wrap modes live in the shared texture entries and not in the server state,
        // so they are saved apart for each unit. A bound name without an entry gets GL's initial
        // parameters.
        const TextureInfo* info = textureInfo(c.s.units[u].bound);
        saved.params[u] = info ? TextureParams{info->minFilter, info->magFilter, info->wrapS, info->wrapT}
                               : TextureParams{GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT};
    }
    c.attribStack.push_back(saved);
}

}  // namespace layer

namespace {

// Restores just the flags, for GL_ENABLE_BIT; the values that go with them, such as light colours
// or blend factors, belong to other bits. A capability added to capFlag needs a line here too, or
// PopAttrib would not bring it back.
void copyEnables(ServerState& to, const ServerState& from) {
    to.blend = from.blend;
    to.depthTest = from.depthTest;
    to.alphaTest = from.alphaTest;
    to.fog = from.fog;
    to.lighting = from.lighting;
    to.cullFace = from.cullFace;
    to.scissorTest = from.scissorTest;
    to.colourMaterial = from.colourMaterial;
    to.normalize = from.normalize;
    to.dither = from.dither;
    to.stencilTest = from.stencilTest;
    to.logicOp = from.logicOp;
    to.indexLogicOp = from.indexLogicOp;
    to.polygonOffsetFill = from.polygonOffsetFill;
    for (int i = 0; i < kLights; ++i) to.lights[i].enabled = from.lights[i].enabled;
    for (int u = 0; u < kUnits; ++u) {
        to.units[u].texture2d = from.units[u].texture2d;
        to.units[u].otherTargets = from.units[u].otherTargets;
        to.units[u].genS = from.units[u].genS;
        to.units[u].genT = from.units[u].genT;
        to.units[u].genR = from.units[u].genR;
        to.units[u].genQ = from.units[u].genQ;
    }
}

void restoreTextureParams(GLuint name, const TextureParams& p);

}  // namespace

namespace layer {

void APIENTRY PopAttrib() {
    if (record([] { PopAttrib(); }) || !outsideBegin()) return;
    Context& c = *active;
    if (c.attribStack.empty()) return setError(GL_STACK_UNDERFLOW);
    // Copied, not referenced, because pop_back destroys the element while the restoring below
    // still reads from it.
    const Context::SavedServer saved = c.attribStack.back();
    c.attribStack.pop_back();
    const GLbitfield m = saved.mask;
    // Everything is restored in the logical state, and ES follows at the next apply. Texture
    // parameters are the exception: restoreTextureParams sets them in ES directly.
    ServerState& s = c.s;
    const ServerState& o = saved.s;
    if (m & GL_CURRENT_BIT) {
        std::memcpy(s.colour, o.colour, sizeof s.colour);
        std::memcpy(s.normal, o.normal, sizeof s.normal);
        for (int u = 0; u < kUnits; ++u) std::memcpy(s.units[u].texCoord, o.units[u].texCoord, sizeof o.units[u].texCoord);
    }
    // Some flags belong to two groups: the fog flag, for instance, comes back with GL_ENABLE_BIT
    // and with GL_FOG_BIT. Both read the same saved copy, so the order of the groups does not
    // matter.
    if (m & GL_ENABLE_BIT) copyEnables(s, o);
    if (m & GL_TEXTURE_BIT) {
        for (int u = 0; u < kUnits; ++u) {
            Unit& to = s.units[u];
            const Unit& from = o.units[u];
            to.texture2d = from.texture2d;
            to.otherTargets = from.otherTargets;
            // Restores the binding as well as the enables, the environment and the generation
            // modes. The unit's current texture coordinates are left out, since they belong to
            // GL_CURRENT_BIT.
            to.bound = from.bound;
            to.env = from.env;
            to.genS = from.genS;
            to.genT = from.genT;
            to.genR = from.genR;
            to.genQ = from.genQ;
            to.genModeS = from.genModeS;
            to.genModeT = from.genModeT;
            // Parameters belong to the texture and not to the unit, so this changes them back
            // wherever the texture is used, other contexts included.
            restoreTextureParams(from.bound, saved.params[u]);
        }
        s.activeUnit = o.activeUnit;
    }
    if (m & GL_COLOR_BUFFER_BIT) {
        s.alphaTest = o.alphaTest;
        s.alphaFunc = o.alphaFunc;
        s.alphaRef = o.alphaRef;
        s.blend = o.blend;
        s.blendSource = o.blendSource;
        s.blendDestination = o.blendDestination;
        s.dither = o.dither;
        s.logicOp = o.logicOp;
        std::memcpy(s.colourMask, o.colourMask, sizeof s.colourMask);
        std::memcpy(s.clearColour, o.clearColour, sizeof s.clearColour);
    }
    if (m & GL_DEPTH_BUFFER_BIT) {
        s.depthTest = o.depthTest;
        s.depthFunc = o.depthFunc;
        s.depthMask = o.depthMask;
        s.clearDepth = o.clearDepth;
    }
    if (m & GL_FOG_BIT) {
        s.fog = o.fog;
        s.fogMode = o.fogMode;
        s.fogDensity = o.fogDensity;
        s.fogStart = o.fogStart;
        s.fogEnd = o.fogEnd;
        std::memcpy(s.fogColour, o.fogColour, sizeof s.fogColour);
        s.fogHint = o.fogHint;
    }
    if (m & GL_LIGHTING_BIT) {
        s.lighting = o.lighting;
        for (int i = 0; i < kLights; ++i) s.lights[i] = o.lights[i];
        std::memcpy(s.lightModelAmbient, o.lightModelAmbient, sizeof s.lightModelAmbient);
        // Both materials come back with the lighting group, including any colour that tracking has
        // copied into them since the push.
        s.material[0] = o.material[0];
        s.material[1] = o.material[1];
        s.colourMaterial = o.colourMaterial;
        s.colourMaterialFace = o.colourMaterialFace;
        s.colourMaterialMode = o.colourMaterialMode;
        s.shadeModel = o.shadeModel;
    }
    if (m & GL_VIEWPORT_BIT) std::memcpy(s.viewport, o.viewport, sizeof s.viewport);
    if (m & GL_SCISSOR_BIT) {
        s.scissorTest = o.scissorTest;
        std::memcpy(s.scissor, o.scissor, sizeof s.scissor);
    }
    if (m & GL_POLYGON_BIT) {
        s.polygonMode[0] = o.polygonMode[0];
        s.polygonMode[1] = o.polygonMode[1];
        s.cullFace = o.cullFace;
        s.cullFaceMode = o.cullFaceMode;
        s.polygonOffsetFill = o.polygonOffsetFill;
    }
    // Only the mode and the normalize flag are restored. The matrices are held outside the server
    // state and have their own push and pop.
    if (m & GL_TRANSFORM_BIT) {
        s.matrixMode = o.matrixMode;
        s.normalize = o.normalize;
    }
    if (m & GL_PIXEL_MODE_BIT) s.transfer = o.transfer;
    if (m & GL_HINT_BIT) {
        s.perspectiveHint = o.perspectiveHint;
        s.fogHint = o.fogHint;
    }
    // Marked whatever the mask was, which may cause some needless work but cannot leave old
    // derived values in use.
    c.keyDirty = true;
    ++c.lightSerial;
    ++c.fragmentSerial;
    ++c.transformSerial;
}

void APIENTRY PushClientAttrib(GLbitfield mask) {
    if (!outsideBegin()) return;
    Context& c = *active;
    if (static_cast<int>(c.clientStack.size()) >= kAttribDepth) return setError(GL_STACK_OVERFLOW);
    // Saves both array and pixel-store settings whatever the mask. The array pointers are copied,
    // not the data, so the caller's arrays must still exist if they are drawn from after the pop.
    c.clientStack.push_back(Context::SavedClient{mask, c.c});
}

void APIENTRY PopClientAttrib() {
    if (!outsideBegin()) return;
    Context& c = *active;
    if (c.clientStack.empty()) return setError(GL_STACK_UNDERFLOW);
    const Context::SavedClient saved = c.clientStack.back();
    c.clientStack.pop_back();
    // Restores every unit's coordinate array and the client unit, so a caller that switched units
    // in between finds its own choice again.
    if (saved.mask & GL_CLIENT_VERTEX_ARRAY_BIT) {
        c.c.vertex = saved.c.vertex;
        c.c.normal = saved.c.normal;
        c.c.colour = saved.c.colour;
        for (int u = 0; u < kUnits; ++u) c.c.texCoord[u] = saved.c.texCoord[u];
        c.c.clientUnit = saved.c.clientUnit;
    }
    if (saved.mask & GL_CLIENT_PIXEL_STORE_BIT) c.c.store = saved.c.store;
}

// ---- extension calls -------------------------------------------------------------------------------

void APIENTRY ActiveTexture(GLenum unit) {
    if (record([=] { ActiveTexture(unit); }) || !outsideBegin()) return;
    if (unit < GL_TEXTURE0 || unit >= GL_TEXTURE0 + kUnits) return setError(GL_INVALID_ENUM);
    // Changes the logical unit only, with no ES call: GL_TEXTURE1 is stored as 1, and following
    // texture, environment and texture-matrix calls use that unit.
    active->s.activeUnit = static_cast<int>(unit - GL_TEXTURE0);
}

// Chooses the unit for the coordinate array calls only. It is client state, so it is not recorded
// and does not follow ActiveTexture.
void APIENTRY ClientActiveTexture(GLenum unit) {
    if (!outsideBegin()) return;
    if (unit < GL_TEXTURE0 || unit >= GL_TEXTURE0 + kUnits) return setError(GL_INVALID_ENUM);
    active->c.clientUnit = static_cast<int>(unit - GL_TEXTURE0);
}

void APIENTRY MultiTexCoord2f(GLenum unit, GLfloat s, GLfloat t) {
    // A vertex attribute call, allowed between glBegin and glEnd, so the outsideBegin guard is not
    // used; only the unit is checked before it becomes an index.
    if (unit < GL_TEXTURE0 || unit >= GL_TEXTURE0 + kUnits) return setError(GL_INVALID_ENUM);
    setTexCoord(static_cast<int>(unit - GL_TEXTURE0), s, t);
}

}  // namespace layer

namespace {

// Names come straight from the one real context, so they are distinct across all logical contexts.
void APIENTRY genFramebuffers(GLsizei n, GLuint* ids) { es.GenFramebuffers(n, ids); }

void APIENTRY bindFramebuffer(GLenum target, GLuint id) {
    if (!outsideBegin()) return;
    // GL_FRAMEBUFFER passes both tests and sets the two bindings together. Nothing is bound in ES
    // yet; applyFramebufferState does that before the next call that needs it.
    if (target == GL_FRAMEBUFFER || target == GL_DRAW_FRAMEBUFFER) active->drawFramebuffer = id;
    if (target == GL_FRAMEBUFFER || target == GL_READ_FRAMEBUFFER) active->readFramebuffer = id;
}

void APIENTRY framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum rbTarget, GLuint rb) {
    if (!outsideBegin()) return;
    // The ES call attaches to whatever is bound in the real context, which may still be another
    // logical context's framebuffer, so the bindings are brought up to date first.
    applyFramebufferState();
    es.FramebufferRenderbuffer(target, attachment, rbTarget, rb);
}

void APIENTRY framebufferTexture2D(GLenum target, GLenum attachment, GLenum texTarget, GLuint texture, GLint level) {
    if (!outsideBegin()) return;
    applyFramebufferState();
    es.FramebufferTexture2D(target, attachment, texTarget, texture, level);
}

GLenum APIENTRY checkFramebufferStatus(GLenum target) {
    // Zero is not a framebuffer status, so a caller comparing with GL_FRAMEBUFFER_COMPLETE sees a
    // failure when the call was refused.
    if (!outsideBegin()) return 0;
    applyFramebufferState();
    return es.CheckFramebufferStatus(target);
}

void APIENTRY genRenderbuffers(GLsizei n, GLuint* ids) { es.GenRenderbuffers(n, ids); }

void APIENTRY bindRenderbuffer(GLenum target, GLuint id) {
    if (!outsideBegin()) return;
    // Kept per context because the real context has a single renderbuffer binding for all of them,
    // and real does not track it.
    active->renderbuffer = id;
    es.BindRenderbuffer(target, id);
}

void APIENTRY renderbufferStorage(GLenum target, GLenum format, GLsizei width, GLsizei height) {
    if (!outsideBegin()) return;
    // Another logical context may have bound its own renderbuffer since this one did, so it is
    // bound again before storage is given to it.
    es.BindRenderbuffer(target, active->renderbuffer);
    es.RenderbufferStorage(target, format, width, height);
    // The platform reads running out of memory from the errors.
    if (es.GetError() == GL_OUT_OF_MEMORY) setError(GL_OUT_OF_MEMORY);
}

void APIENTRY blitFramebuffer(GLint a, GLint b, GLint c, GLint d, GLint e, GLint f, GLint g, GLint h, GLbitfield mask,
                              GLenum filter) {
    if (!outsideBegin()) return;
    // Sets the read and draw bindings the blit copies between, and also the scissor box, which
    // limits what a blit writes.
    applyFramebufferState();
    es.BlitFramebuffer(a, b, c, d, e, f, g, h, mask, filter);
}

struct Proc {
    const char* name;
    void* address;
};

// Extension calls are reachable under the names listed here. Those with an ARB form appear twice
// with the same address, so callers may ask for either. A call added to the layer stays invisible
// to procAddress until it has a row.
const Proc kProcs[] = {
    {"glActiveTextureARB", reinterpret_cast<void*>(&layer::ActiveTexture)},
    {"glActiveTexture", reinterpret_cast<void*>(&layer::ActiveTexture)},
    {"glClientActiveTextureARB", reinterpret_cast<void*>(&layer::ClientActiveTexture)},
    {"glClientActiveTexture", reinterpret_cast<void*>(&layer::ClientActiveTexture)},
    {"glMultiTexCoord2fARB", reinterpret_cast<void*>(&layer::MultiTexCoord2f)},
    {"glMultiTexCoord2f", reinterpret_cast<void*>(&layer::MultiTexCoord2f)},
    {"glGenFramebuffers", reinterpret_cast<void*>(&genFramebuffers)},
    {"glBindFramebuffer", reinterpret_cast<void*>(&bindFramebuffer)},
    {"glFramebufferRenderbuffer", reinterpret_cast<void*>(&framebufferRenderbuffer)},
    {"glFramebufferTexture2D", reinterpret_cast<void*>(&framebufferTexture2D)},
    {"glCheckFramebufferStatus", reinterpret_cast<void*>(&checkFramebufferStatus)},
    {"glGenRenderbuffers", reinterpret_cast<void*>(&genRenderbuffers)},
    {"glBindRenderbuffer", reinterpret_cast<void*>(&bindRenderbuffer)},
    {"glRenderbufferStorage", reinterpret_cast<void*>(&renderbufferStorage)},
    {"glBlitFramebuffer", reinterpret_cast<void*>(&blitFramebuffer)},
};

}  // namespace

void* procAddress(const char* name) {
    // Compares whole names, case included. The table is short and a lookup is typically made once
    // per call name, so a linear search is enough.
    for (const Proc& proc : kProcs)
        if (std::strcmp(proc.name, name) == 0) return proc.address;
    return nullptr;
}

void useLayer() {
    // Only routes calls. The layer still needs start for its ES calls and a context made current
    // before the state calls have any effect.
    inUse = true;
// Each row of the table becomes one assignment, for example api.Enable = &layer::Enable, so a row
// without a function of that name in the layer fails to compile instead of staying unset.
#define FIXEDFN_ROW(ret, name, params, args) api.name = &layer::name;
    FIXEDFN_GL_ENTRIES(FIXEDFN_ROW)
#undef FIXEDFN_ROW
#define FIXEDFN_ROW(ret, name, params, args) api.glu##name = &layer::glu##name;
    FIXEDFN_GLU_ENTRIES(FIXEDFN_ROW)
#undef FIXEDFN_ROW
}

// ---- textures (shared) --------------------------------------------------------------------------

namespace {

// GLES has no GL_CLAMP, so ES gets the nearest mode it knows. The texture's entry keeps GL_CLAMP,
// which is what queries return and what the shader's border handling depends on.
GLint realWrap(GLint wrap) { return wrap == GL_CLAMP ? GL_CLAMP_TO_EDGE : wrap; }

void restoreTextureParams(GLuint name, const TextureParams& p) {
    TextureInfo* info = textureInfo(name);
    // Name 0 is left alone, and a texture deleted between push and pop has no entry any more, so
    // there is nothing to restore.
    if (!info || name == 0) return;
    // Comparing first saves the bind and four ES calls in the common case of a push and pop that
    // did not touch the parameters.
    if (info->minFilter == p.minFilter && info->magFilter == p.magFilter && info->wrapS == p.wrapS &&
        info->wrapT == p.wrapT)
        return;
    info->minFilter = p.minFilter;
    info->magFilter = p.magFilter;
    info->wrapS = p.wrapS;
    info->wrapT = p.wrapT;
    realBindTexture(0, name);
    // Needed even after the bind: if the texture was already on unit 0, realBindTexture returned
    // without selecting the unit, and the calls below would edit another unit's texture.
    realActiveUnit(0);
    es.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, p.minFilter);
    es.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, p.magFilter);
    es.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, realWrap(p.wrapS));
    es.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, realWrap(p.wrapT));
}

}  // namespace

// Makes the active unit's texture the one bound on real unit 0, for calls that work
// on "the bound texture".
GLuint bindForEditing() {
    const GLuint name = active->s.units[active->s.activeUnit].bound;
    // Unit 0 is used whatever the logical unit is, so its previous binding is lost in ES. real
    // records the change, and a later realBindTexture for that unit puts back what it needs.
    realBindTexture(0, name);
    realActiveUnit(0);
    return name;
}

namespace layer {

void APIENTRY GenTextures(GLsizei n, GLuint* ids) {
    if (!outsideBegin()) return;
    if (n < 0) return setError(GL_INVALID_VALUE);
    es.GenTextures(n, ids);
    // Gives every new name a fresh entry. Assigning also replaces an entry left under the same
    // number, since ES may hand out a name again after it was deleted.
    for (GLsizei i = 0; i < n; ++i) textures[ids[i]] = TextureInfo{};
}

void APIENTRY DeleteTextures(GLsizei n, const GLuint* ids) {
    if (!outsideBegin()) return;
    if (n < 0) return setError(GL_INVALID_VALUE);
    for (GLsizei i = 0; i < n; ++i) {
        // GL ignores name 0 in this call, and the default texture must keep its bindings.
        if (ids[i] == 0) continue;
        textures.erase(ids[i]);
        for (int u = 0; u < kUnits; ++u) {
            // As in GL, deleting a bound texture returns the unit to name 0. This is done for the
            // active context's units only.
            if (active->s.units[u].bound == ids[i]) active->s.units[u].bound = 0;
            // ES drops the binding by itself when the texture is deleted, so the cache must
            // follow. Otherwise a new texture that got the same number would look bound already,
            // and realBindTexture would skip the bind.
            if (real.textures[u] == ids[i]) real.textures[u] = 0;
        }
    }
    es.DeleteTextures(n, ids);
    active->keyDirty = true;
}

GLboolean APIENTRY IsTexture(GLuint texture) {
    if (!outsideBegin()) return GL_FALSE;
    const TextureInfo* info = texture ? textureInfo(texture) : nullptr;
    // A name counts as a texture once it has an image; one that was only generated or bound gives
    // GL_FALSE.
    return info && info->base != 0 ? GL_TRUE : GL_FALSE;
}

void APIENTRY BindTexture(GLenum target, GLuint texture) {
    if (record([=] { BindTexture(target, texture); }) || !outsideBegin()) return;
    if (target != GL_TEXTURE_2D) {
        // The two other targets are valid in GL, so they raise no error, but their bindings are
        // not kept. Other enums are refused.
        if (target != GL_TEXTURE_1D && target != GL_TEXTURE_CUBE_MAP) setError(GL_INVALID_ENUM);
        return;
    }
    if (texture != 0 && !textureInfo(texture)) textures[texture] = TextureInfo{};  // names GL makes on first bind
    Unit& unit = activeUnit();
    // Binding the same texture again leaves the key clean. The ES bind is not made here in either
    // case; only the logical unit changes.
    if (unit.bound == texture) return;
    unit.bound = texture;
    active->keyDirty = true;
}

void APIENTRY TexParameteri(GLenum target, GLenum name, GLint value) {
    if (record([=] { TexParameteri(target, name, value); }) || !outsideBegin()) return;
    if (target != GL_TEXTURE_2D) return setError(GL_INVALID_ENUM);
    // The parameters belong to the texture bound on the active unit, so they change for every unit
    // and context that uses it. With name 0 bound, the default entry is edited.
    TextureInfo& info = boundTextureInfo();
    switch (name) {
        case GL_TEXTURE_MIN_FILTER:
            if (value != GL_NEAREST && value != GL_LINEAR && value != GL_NEAREST_MIPMAP_NEAREST &&
                value != GL_LINEAR_MIPMAP_NEAREST && value != GL_NEAREST_MIPMAP_LINEAR && value != GL_LINEAR_MIPMAP_LINEAR)
                return setError(GL_INVALID_ENUM);
            info.minFilter = value;
            break;
        case GL_TEXTURE_MAG_FILTER:
            if (value != GL_NEAREST && value != GL_LINEAR) return setError(GL_INVALID_ENUM);
            info.magFilter = value;
            break;
        case GL_TEXTURE_WRAP_S:
        case GL_TEXTURE_WRAP_T:
            if (value != GL_CLAMP && value != GL_CLAMP_TO_EDGE && value != GL_REPEAT && value != GL_MIRRORED_REPEAT)
                return setError(GL_INVALID_ENUM);
            (name == GL_TEXTURE_WRAP_S ? info.wrapS : info.wrapT) = value;
            // From here on value is meant for ES. The entry was given the caller's mode on the
            // line before, so the order of the two matters.
            value = realWrap(value);
            break;
        default: return setError(GL_INVALID_ENUM);
    }
    // Comes after the checks, so a refused value costs no bind. It also selects real unit 0, which
    // the ES call on the next line acts on.
    bindForEditing();
    es.TexParameteri(GL_TEXTURE_2D, name, value);
    active->keyDirty = true;
}

void APIENTRY GetTexParameteriv(GLenum target, GLenum name, GLint* values) {
    if (!outsideBegin()) return;
    if (target != GL_TEXTURE_2D) return setError(GL_INVALID_ENUM);
    // Answered from the layer's own entry without asking ES, so a GL_CLAMP comes back as GL_CLAMP
    // and not as the mode ES was given.
    const TextureInfo& info = boundTextureInfo();
    switch (name) {
        case GL_TEXTURE_MIN_FILTER: values[0] = info.minFilter; break;
        case GL_TEXTURE_MAG_FILTER: values[0] = info.magFilter; break;
        case GL_TEXTURE_WRAP_S: values[0] = info.wrapS; break;
        case GL_TEXTURE_WRAP_T: values[0] = info.wrapT; break;
        default: setError(GL_INVALID_ENUM);
    }
}

void APIENTRY GetTexLevelParameteriv(GLenum target, GLint level, GLenum name, GLint* values) {
    if (!outsideBegin()) return;
    if (target != GL_TEXTURE_2D) return setError(GL_INVALID_ENUM);
    if (level < 0) return setError(GL_INVALID_VALUE);
    const TextureInfo& info = boundTextureInfo();
    // Only level 0 can exist. For a 64 by 32 texture, level 0 answers 64 and 32, while level 1
    // answers 0 for both, which is how callers recognise a missing level.
    const bool has = level == 0 && info.base != 0;
    const bool alpha = info.base == GL_RGBA || info.base == GL_ALPHA || info.base == GL_LUMINANCE_ALPHA;
    const bool colour = info.base == GL_RGB || info.base == GL_RGBA;
    switch (name) {
        case GL_TEXTURE_WIDTH: values[0] = has ? info.width : 0; break;
        case GL_TEXTURE_HEIGHT: values[0] = has ? info.height : 0; break;
        case GL_TEXTURE_BORDER: values[0] = 0; break;
        // 1 is GL's initial value for the internal format of a level without an image.
        case GL_TEXTURE_INTERNAL_FORMAT: values[0] = has ? static_cast<GLint>(info.internal) : 1; break;
        case GL_TEXTURE_RED_SIZE:
        case GL_TEXTURE_GREEN_SIZE:
        // Component sizes are reported as 8 bits when the base format has that component and 0
        // when it does not, so GL_LUMINANCE gives 0 for red and 8 for luminance.
        case GL_TEXTURE_BLUE_SIZE: values[0] = has && colour ? 8 : 0; break;
        case GL_TEXTURE_ALPHA_SIZE: values[0] = has && alpha ? 8 : 0; break;
        case GL_TEXTURE_LUMINANCE_SIZE: values[0] = has && (info.base == GL_LUMINANCE || info.base == GL_LUMINANCE_ALPHA) ? 8 : 0; break;
        default: setError(GL_INVALID_ENUM);
    }
}

}  // namespace layer

// ---- pixel stores and transfer --------------------------------------------------------------

namespace layer {

// Stores the values in the client state only. The ES alignments that start set to 1 are not
// touched here.
void APIENTRY PixelStorei(GLenum name, GLint value) {
    if (!outsideBegin()) return;
    PixelStore& p = active->c.store;
    // The alignment must be one of four powers of two, so 3 or 0 is refused here, while 0 passes
    // the test below and is valid for row lengths and skips.
    if ((name == GL_PACK_ALIGNMENT || name == GL_UNPACK_ALIGNMENT) && value != 1 && value != 2 && value != 4 &&
        value != 8)
        return setError(GL_INVALID_VALUE);
    if (value < 0) return setError(GL_INVALID_VALUE);
    switch (name) {
        case GL_PACK_ALIGNMENT: p.packAlignment = value; break;
        case GL_PACK_ROW_LENGTH: p.packRowLength = value; break;
        case GL_PACK_SKIP_ROWS: p.packSkipRows = value; break;
        case GL_PACK_SKIP_PIXELS: p.packSkipPixels = value; break;
        case GL_UNPACK_ALIGNMENT: p.unpackAlignment = value; break;
        case GL_UNPACK_ROW_LENGTH: p.unpackRowLength = value; break;
        case GL_UNPACK_SKIP_ROWS: p.unpackSkipRows = value; break;
        case GL_UNPACK_SKIP_PIXELS: p.unpackSkipPixels = value; break;
        case GL_PACK_SWAP_BYTES:
        case GL_PACK_LSB_FIRST:
        case GL_UNPACK_SWAP_BYTES:
        case GL_UNPACK_LSB_FIRST:
            // Zero is the default and needs no action; any other value asks for byte or bit
            // reordering.
            if (value != 0) setError(GL_INVALID_OPERATION);  // refused
            break;
        default: setError(GL_INVALID_ENUM);
    }
}

void APIENTRY PixelTransferf(GLenum name, GLfloat value) {
    if (!outsideBegin()) return;
    // Scales and biases are kept without clamping, so a scale of 2 or a bias of -0.5 is valid.
    // Index 0 to 3 stands for red, green, blue and alpha.
    PixelTransfer& t = active->s.transfer;
    switch (name) {
        case GL_RED_SCALE: t.scale[0] = value; break;
        case GL_GREEN_SCALE: t.scale[1] = value; break;
        case GL_BLUE_SCALE: t.scale[2] = value; break;
        case GL_ALPHA_SCALE: t.scale[3] = value; break;
        case GL_RED_BIAS: t.bias[0] = value; break;
        case GL_GREEN_BIAS: t.bias[1] = value; break;
        case GL_BLUE_BIAS: t.bias[2] = value; break;
        case GL_ALPHA_BIAS: t.bias[3] = value; break;
        case GL_MAP_COLOR:
            if (value != 0) return setError(GL_INVALID_OPERATION);  // refused: no pixel maps
            t.mapColour = false;
            break;
        default: setError(GL_INVALID_ENUM);
    }
}

// Converting to float changes nothing for the small whole numbers used as scales, biases or flags,
// and the float form does all the checks.
void APIENTRY PixelTransferi(GLenum name, GLint value) { PixelTransferf(name, static_cast<GLfloat>(value)); }

}  // namespace layer

}  // namespace fixedfn
