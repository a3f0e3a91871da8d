// The layer's state, inside the layer only: one Context per logical GL context (the
// window's and the offscreen target's), the objects the contexts share (textures,
// display lists) and what the one real GLES context has bound, so state reaches it
// only when it changes.
#pragma once

#include "platform/fixed_function/arithmetic.h"
#include "platform/fixed_function/es.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace fixedfn {

constexpr int kUnits = 8;
constexpr int kLights = 8;
constexpr int kModelviewDepth = 32;
constexpr int kProjectionDepth = 32;
constexpr int kTextureDepth = 10;
constexpr int kAttribDepth = 16;

// ---- shared objects ------------------------------------------------------------------

struct TextureInfo {
    int width = 0, height = 0;
    GLenum base = 0;  // GL_RGB, GL_RGBA, GL_LUMINANCE, GL_ALPHA, GL_LUMINANCE_ALPHA; 0 before any image
    GLenum internal = 0;  // as asked for (3, 4, GL_RGB8, ...), for queries
    GLint minFilter = GL_NEAREST_MIPMAP_LINEAR, magFilter = GL_LINEAR;
    GLint wrapS = GL_REPEAT, wrapT = GL_REPEAT;
    bool complete() const;
};

struct TextureParams {
    GLint minFilter, magFilter, wrapS, wrapT;
};

// A recorded command of a display list.
struct Command;
struct DisplayList {
    std::vector<Command> commands;
};

// ---- one context's state ------------------------------------------------------------------

struct TexEnv {
    GLenum mode = GL_MODULATE;
    float colour[4] = {0, 0, 0, 0};
    GLenum combineRgb = GL_MODULATE, combineAlpha = GL_MODULATE;
    GLenum sourceRgb[3] = {GL_TEXTURE, GL_PREVIOUS, GL_CONSTANT};
    GLenum sourceAlpha[3] = {GL_TEXTURE, GL_PREVIOUS, GL_CONSTANT};
    GLenum operandRgb[3] = {GL_SRC_COLOR, GL_SRC_COLOR, GL_SRC_ALPHA};
    GLenum operandAlpha[3] = {GL_SRC_ALPHA, GL_SRC_ALPHA, GL_SRC_ALPHA};
    float rgbScale = 1.0f, alphaScale = 1.0f;
};

struct Unit {
    bool texture2d = false;
    bool otherTargets = false;  // 1D, cube map: accepted, drawn as off
    GLuint bound = 0;
    TexEnv env;
    bool genS = false, genT = false, genR = false, genQ = false;
    GLenum genModeS = GL_EYE_LINEAR, genModeT = GL_EYE_LINEAR;
    float texCoord[4] = {0, 0, 0, 1};
};

struct Light {
    float ambient[4] = {0, 0, 0, 1};
    float diffuse[4] = {0, 0, 0, 1};
    float specular[4] = {0, 0, 0, 1};
    float position[4] = {0, 0, 1, 0};  // eye coordinates
    float spotDirection[3] = {0, 0, -1};
    float spotExponent = 0, spotCutoff = 180;
    float attenuation[3] = {1, 0, 0};
    bool enabled = false;
};

struct Material {
    float ambient[4] = {0.2f, 0.2f, 0.2f, 1};
    float diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
    float specular[4] = {0, 0, 0, 1};
    float emission[4] = {0, 0, 0, 1};
    float shininess = 0;
};

struct PixelTransfer {
    float scale[4] = {1, 1, 1, 1};
    float bias[4] = {0, 0, 0, 0};
    bool mapColour = false;
    bool identity() const {
        return scale[0] == 1 && scale[1] == 1 && scale[2] == 1 && scale[3] == 1 && bias[0] == 0 && bias[1] == 0 &&
               bias[2] == 0 && bias[3] == 0;
    }
};

// What glPushAttrib can save: everything but the matrix stacks and client state.
struct ServerState {
    bool blend = false, depthTest = false, alphaTest = false, fog = false, lighting = false, cullFace = false,
         scissorTest = false, colourMaterial = false, normalize = false, dither = true, stencilTest = false,
         logicOp = false, indexLogicOp = false, polygonOffsetFill = false;
    GLenum blendSource = GL_ONE, blendDestination = GL_ZERO;
    GLenum alphaFunc = GL_ALWAYS;
    float alphaRef = 0;
    GLenum depthFunc = GL_LESS;
    bool depthMask = true;
    float clearDepth = 1;
    bool colourMask[4] = {true, true, true, true};
    float clearColour[4] = {0, 0, 0, 0};
    int viewport[4] = {0, 0, 0, 0};
    int scissor[4] = {0, 0, 0, 0};
    GLenum shadeModel = GL_SMOOTH;
    GLenum polygonMode[2] = {GL_FILL, GL_FILL};  // front, back
    GLenum cullFaceMode = GL_BACK;
    GLenum fogMode = GL_EXP;
    float fogDensity = 1, fogStart = 0, fogEnd = 1;
    float fogColour[4] = {0, 0, 0, 0};
    Light lights[kLights];
    float lightModelAmbient[4] = {0.2f, 0.2f, 0.2f, 1};
    Material material[2];  // front, back
    GLenum colourMaterialFace = GL_FRONT_AND_BACK, colourMaterialMode = GL_AMBIENT_AND_DIFFUSE;
    float colour[4] = {1, 1, 1, 1};
    float normal[3] = {0, 0, 1};
    Unit units[kUnits];
    int activeUnit = 0;
    GLenum matrixMode = GL_MODELVIEW;
    GLenum perspectiveHint = GL_DONT_CARE, fogHint = GL_DONT_CARE;
    PixelTransfer transfer;
};

struct Array {
    bool enabled = false;
    GLint size = 4;
    GLenum type = GL_FLOAT;
    GLsizei stride = 0;
    const void* pointer = nullptr;
};

struct PixelStore {
    GLint packAlignment = 4, packRowLength = 0, packSkipRows = 0, packSkipPixels = 0;
    GLint unpackAlignment = 4, unpackRowLength = 0, unpackSkipRows = 0, unpackSkipPixels = 0;
};

struct ClientState {
    Array vertex, normal, colour, texCoord[kUnits];
    int clientUnit = 0;
    PixelStore store;
};

struct MatrixStack {
    std::vector<Mat4> levels;
    int depth = 0;  // index of the top
    explicit MatrixStack(int capacity = 1) : levels(capacity, identity()) {}
    Mat4& top() { return levels[depth]; }
    const Mat4& top() const { return levels[depth]; }
};

// Attributes each vertex carries through the layer (bit per attribute).
enum Attribute : unsigned { kColour = 1u << 0, kNormal = 1u << 1, kTexCoord0 = 1u << 2 };  // texcoord n: kTexCoord0 << n
constexpr unsigned kAllAttributes = kColour | kNormal | (((1u << kUnits) - 1) << 2);

struct Context {
    ServerState s;
    ClientState c;
    MatrixStack modelview{kModelviewDepth}, projection{kProjectionDepth};
    MatrixStack texture[kUnits];

    struct SavedServer {
        GLbitfield mask;
        ServerState s;
        TextureParams params[kUnits];
    };
    std::vector<SavedServer> attribStack;
    struct SavedClient {
        GLbitfield mask;
        ClientState c;
    };
    std::vector<SavedClient> clientStack;

    GLenum error = GL_NO_ERROR;
    GLuint drawFramebuffer = 0, readFramebuffer = 0, renderbuffer = 0;

    // Between glBegin and glEnd.
    bool inBegin = false;
    GLenum beginMode = 0;
    std::size_t beginFirst = 0;  // first vertex of this primitive in the pending vertices

    // Serials: a program's uniforms are sent again only when what they come from changed.
    std::uint32_t transformSerial = 1, lightSerial = 1, fragmentSerial = 1;
    bool keyDirty = true;

    Context();
};

// ---- layer-wide (the real context and the shared objects) -----------------------------------

struct Program;
struct PendingDraw;

Context* current();
void setError(GLenum error);  // keeps the first one, as GL does
bool compiling();             // a list is being recorded (GL_COMPILE)
bool compilingAndExecuting();

// State changes end the vertices gathered so far (they are drawn first).
void flushVertices();

// Real-context bindings, changed only when they differ.
void realBindTexture(int unit, GLuint texture);
void realActiveUnit(int unit);
void realDrawFramebuffer(GLuint id);
void realReadFramebuffer(GLuint id);
void applyFramebufferState();  // bindings, viewport, scissor, masks, for clears and draws
void applyFragmentOps();       // blend, depth, masks
void applyRasterState();

TextureInfo* textureInfo(GLuint name);  // null for 0 or an unknown name
TextureInfo& boundTextureInfo();        // the active unit's (the default texture's for 0)

// Drawing (draw.cpp).
void drawArraysThroughLayer(GLenum mode, GLint first, GLsizei count);
void drawElementsThroughLayer(GLenum mode, GLsizei count, GLenum type, const void* indices);
void beginVertices(GLenum mode);
void vertex(float x, float y, float z);
void endVertices();
void callList(GLuint list);
void resetDrawing();  // when the real context goes away

}  // namespace fixedfn
