// Shaders for the fixed-function state: a key holds what changes the code (which
// lights, fog mode, alpha test, each unit's environment, texture generation); each
// key's program is generated once, compiled, linked and kept. What changes only
// numbers (matrices, colours, fog distances) goes in uniforms, sent when the state
// they come from has changed since the program last drew.
#include "platform/fixed_function/layer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fixedfn {

// ---- the key --------------------------------------------------------------------------------

namespace {

// word 0
constexpr std::uint32_t kLighting = 1u << 0;
constexpr int kFogShift = 1;         // 2 bits: 0 off, 1 linear, 2 exp, 3 exp2
// The comparison constants are consecutive from GL_NEVER, so seven of them fit in 3 bits as 1 to
// 7. GL_ALWAYS would come to 8 and spill into the next bit, so programKey leaves it out.
constexpr int kAlphaShift = 3;       // 3 bits: 0 off, else func - GL_NEVER + 1
constexpr std::uint32_t kNormalise = 1u << 6;
constexpr int kColourMaterialShift = 7;  // 3 bits: 0 off, 1 ambient, 2 diffuse, 3 both, 4 specular, 5 emission
// The two light masks take exactly one bit per light for kLights = 8: bits 10 to 17 here and 18 to
// 25 below. Another light would run into the next field, so raising kLights means laying the word
// out again.
constexpr int kLightShift = 10;          // 8 bits: enabled lights
constexpr int kPositionalShift = 18;     // 8 bits: those with w != 0
constexpr std::uint32_t kSpecular = 1u << 26;
// unit word A
constexpr std::uint32_t kUnitOn = 1u << 0, kGenS = 1u << 1, kGenT = 1u << 2, kTexMatrix = 1u << 3, kHasAlpha = 1u << 4;
// Mode takes bits 5 to 7, the scales 8 to 11 and the combine functions 12 to 19, ending just under
// the border bits at 20 and 21.
constexpr int kModeShift = 5;  // 3 bits
constexpr int kRgbScaleShift = 8, kAlphaScaleShift = 10;  // 2 bits each: 0 x1, 1 x2, 2 x4
constexpr int kCombineRgbShift = 12, kCombineAlphaShift = 16;  // 4 bits each
// GL_CLAMP with linear filtering: the edge texels blend with the black border, which
// GLES lacks (clamp to edge would spread the edge instead); the shader filters itself.
constexpr std::uint32_t kBorderS = 1u << 20, kBorderT = 1u << 21;

// These codes are the case labels of the mode switch in fragmentSource; change both together.
int modeCode(GLenum mode) {
    switch (mode) {
        case GL_MODULATE: return 0;
        case GL_REPLACE: return 1;
        case GL_DECAL: return 2;
        case GL_ADD: return 3;
        case GL_BLEND: return 4;
        default: return 5;  // GL_COMBINE
    }
}

// A function's index here is the code kept in the key and the case number in combine(), so the
// order must match that switch.
const GLenum kCombineFuncs[] = {GL_REPLACE,          GL_MODULATE,       GL_ADD,
                                GL_ADD_SIGNED,       GL_INTERPOLATE,    GL_SUBTRACT,
                                GL_MODULATE_ADD_ATI, GL_MODULATE_SIGNED_ADD_ATI, GL_MODULATE_SUBTRACT_ATI};

// A function not in the table falls back to code 1, GL_MODULATE.
int combineCode(GLenum f) {
    for (int i = 0; i < 9; ++i)
        if (kCombineFuncs[i] == f) return i;
    return 1;
}

// Texture n becomes 8 + n, so GL_TEXTURE0 + 2 gives 10. The result must stay below 32, as the key
// gives a source 5 bits; sourceExpression undoes the mapping.
int sourceCode(GLenum s) {
    switch (s) {
        case GL_TEXTURE: return 0;
        case GL_CONSTANT: return 1;
        case GL_PRIMARY_COLOR: return 2;
        case GL_PREVIOUS: return 3;
        default: return 8 + static_cast<int>(s - GL_TEXTURE0);  // texture n
    }
}

// Anything but the three named operands counts as GL_ONE_MINUS_SRC_ALPHA. The code must fit the 2
// bits above the source in the key.
int operandCode(GLenum o) {
    switch (o) {
        case GL_SRC_COLOR: return 0;
        case GL_ONE_MINUS_SRC_COLOR: return 1;
        case GL_SRC_ALPHA: return 2;
        default: return 3;
    }
}

// The comparison is exact: a scale other than 2 or 4 is taken as 1.
int scaleCode(float s) { return s == 4.0f ? 2 : s == 2.0f ? 1 : 0; }

}  // namespace

// The words are compared as raw bytes, so words a key does not use must agree too. programKey
// ensures this by starting from an all-zero key.
bool ProgramKey::operator==(const ProgramKey& other) const { return std::memcmp(words, other.words, sizeof words) == 0; }

// Folds in one whole word at a time by xor and multiply, in the manner of FNV-1a; the unsigned
// overflow wraps by definition. A collision costs only an extra comparison, since operator==
// decides the match.
std::size_t ProgramKeyHash::operator()(const ProgramKey& key) const {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint32_t w : key.words) h = (h ^ w) * 1099511628211ull;
    return static_cast<std::size_t>(h);
}

// Reduces the context's state to the bits that alter generated code, leaving out settings that
// have no effect, so that equivalent states share one program. Whatever the two source generators
// branch on has to be recorded here, or a cached program would be reused for a state it does not
// fit.
ProgramKey programKey(const Context& c) {
    const ServerState& s = c.s;
    ProgramKey key{};
    std::uint32_t w = 0;
    // Set by lighting or by sphere mapping, and read at the end: normalising matters only if
    // something reads the normal.
    bool normalsUsed = false;
    if (s.lighting) {
        w |= kLighting;
        normalsUsed = true;
        bool specular = false;
        for (int i = 0; i < kLights; ++i) {
            const Light& l = s.lights[i];
            if (!l.enabled) continue;
            w |= 1u << (kLightShift + i);
            // A light with w = 0 is a direction and needs neither distance nor attenuation, so the
            // two kinds generate different code.
            if (l.position[3] != 0.0f) w |= 1u << (kPositionalShift + i);
            if (l.specular[0] != 0 || l.specular[1] != 0 || l.specular[2] != 0) specular = true;
        }
        // Lighting uses the front material only, here and in useProgram. A colour material that
        // tracks just GL_BACK therefore leaves the key unchanged.
        const float* ms = s.material[0].specular;
        const bool materialSpecular = ms[0] != 0 || ms[1] != 0 || ms[2] != 0 ||
                                      (s.colourMaterial && s.colourMaterialMode == GL_SPECULAR);
        // The highlight is generated only if an enabled light and the material can both
        // contribute. With the material tracking GL_SPECULAR, its colour comes from the vertices
        // and cannot be ruled out here.
        if (specular && materialSpecular) w |= kSpecular;
        if (s.colourMaterial && s.colourMaterialFace != GL_BACK) {
            int code = 0;
            switch (s.colourMaterialMode) {
                case GL_AMBIENT: code = 1; break;
                case GL_DIFFUSE: code = 2; break;
                case GL_AMBIENT_AND_DIFFUSE: code = 3; break;
                case GL_SPECULAR: code = 4; break;
                case GL_EMISSION: code = 5; break;
            }
            w |= static_cast<std::uint32_t>(code) << kColourMaterialShift;
        }
    }
    if (s.fog) w |= static_cast<std::uint32_t>(s.fogMode == GL_LINEAR ? 1 : s.fogMode == GL_EXP ? 2 : 3) << kFogShift;
    // GL_GREATER, for example, is stored as 5. GL_ALWAYS rejects nothing, so it shares code 0 with
    // a disabled test; its own value, 8, shifted by 3 would set kNormalise.
    if (s.alphaTest && s.alphaFunc != GL_ALWAYS) w |= static_cast<std::uint32_t>(s.alphaFunc - GL_NEVER + 1) << kAlphaShift;
    for (int u = 0; u < kUnits; ++u) {
        const Unit& unit = s.units[u];
        if (!unit.texture2d) continue;
        const TextureInfo* info = textureInfo(unit.bound);
        // textureInfo gives null for name 0 as well, so a unit with no named texture bound is also
        // left out of the key.
        if (!info || !info->complete()) continue;  // an incomplete texture turns its unit off
        std::uint32_t a = kUnitOn;
        if (unit.genS && unit.genModeS == GL_SPHERE_MAP) a |= kGenS;
        if (unit.genT && unit.genModeT == GL_SPHERE_MAP) a |= kGenT;
        if (a & (kGenS | kGenT)) normalsUsed = true;
        // The key depends on the matrix's value, not just on enables: loading a non-identity
        // texture matrix can select another program, where other matrix changes only alter
        // uniforms.
        if (!isIdentity(c.texture[u].top())) a |= kTexMatrix;
        if (info->base == GL_RGBA || info->base == GL_ALPHA || info->base == GL_LUMINANCE_ALPHA) a |= kHasAlpha;
        if (info->magFilter == GL_LINEAR || info->minFilter == GL_LINEAR) {
            if (info->wrapS == GL_CLAMP) a |= kBorderS;
            if (info->wrapT == GL_CLAMP) a |= kBorderT;
        }
        const TexEnv& env = unit.env;
        const int mode = modeCode(env.mode);
        a |= static_cast<std::uint32_t>(mode) << kModeShift;
        // The argument words are filled only for GL_COMBINE. In other modes they stay zero, so
        // leftover combine settings do not produce duplicate programs.
        if (mode == 5) {
            a |= static_cast<std::uint32_t>(scaleCode(env.rgbScale)) << kRgbScaleShift;
            a |= static_cast<std::uint32_t>(scaleCode(env.alphaScale)) << kAlphaScaleShift;
            a |= static_cast<std::uint32_t>(combineCode(env.combineRgb)) << kCombineRgbShift;
            a |= static_cast<std::uint32_t>(combineCode(env.combineAlpha)) << kCombineAlphaShift;
            std::uint32_t rgb = 0, alpha = 0;
            for (int k = 0; k < 3; ++k) {
                // Each argument takes 7 bits, the source in the low 5 and the operand in the 2
                // above. GL_PREVIOUS with GL_SRC_ALPHA is 3 | 2 << 5 = 67; as argument 1 it is
                // shifted by 7 to 8576.
                rgb |= static_cast<std::uint32_t>(sourceCode(env.sourceRgb[k]) | operandCode(env.operandRgb[k]) << 5) << (7 * k);
                alpha |= static_cast<std::uint32_t>(sourceCode(env.sourceAlpha[k]) | operandCode(env.operandAlpha[k]) << 5) << (7 * k);
            }
            key.words[2 + 4 * u] = rgb;
            key.words[3 + 4 * u] = alpha;
        }
        key.words[1 + 4 * u] = a;
    }
    // Has to follow the unit loop, because sphere mapping on an unlit draw also needs normals.
    if (normalsUsed && s.normalize) w |= kNormalise;
    key.words[0] = w;
    return key;
}

// Works from the key alone to tell which vertex attributes affect the result, position being
// implied. It must follow vertexSource: an input left out here but used there would reach the
// shader without the vertex's own value.
unsigned attributesRead(const ProgramKey& key) {
    const std::uint32_t w = key.words[0];
    unsigned attributes = 0;
    const bool lit = (w & kLighting) != 0;
    // With lighting on, the vertex colour counts only where it stands in for a material colour.
    if (!lit || ((w >> kColourMaterialShift) & 7u) != 0) attributes |= kColour;
    bool normals = lit;
    for (int u = 0; u < kUnits; ++u) {
        const std::uint32_t a = key.words[1 + 4 * u];
        if (!(a & kUnitOn)) continue;
        if (a & (kGenS | kGenT)) normals = true;
        // A unit that generates both s and t does not ask for its coordinates; one that generates
        // a single axis still needs the other from the vertex.
        if ((a & (kGenS | kGenT)) != (kGenS | kGenT)) attributes |= kTexCoord0 << u;
    }
    if (normals) attributes |= kNormal;
    return attributes;
}

// ---- the generated code ------------------------------------------------------------------------

namespace {

std::string n(int i) { return std::to_string(i); }

}  // namespace

// Writes a vertex shader that lights in eye space, once per vertex, with the key's choices
// resolved into straight code. The v_ names and types must match fragmentSource, and the u_ names
// must match the lookups in program().
std::string vertexSource(const ProgramKey& key) {
    const std::uint32_t w = key.words[0];
    const bool lit = (w & kLighting) != 0;
    const int colourMaterial = static_cast<int>((w >> kColourMaterialShift) & 7u);
    std::string s = "#version 300 es\nprecision highp float;\n";
    // The attribute locations are fixed in the source: 0 position, 1 colour, 2 normal and, below,
    // 3 + u for unit u. Every program therefore accepts the same vertex layout, with no lookup
    // after linking.
    s += "layout(location = 0) in vec4 a_position;\nlayout(location = 1) in vec4 a_colour;\n"
         "layout(location = 2) in vec3 a_normal;\n";
    s += "uniform mat4 u_mvp;\nuniform mat4 u_modelview;\nuniform mat3 u_normalMatrix;\n";
    s += "out vec4 v_colour;\nout float v_fog;\n";
    for (int u = 0; u < kUnits; ++u) {
        const std::uint32_t a = key.words[1 + 4 * u];
        if (!(a & kUnitOn)) continue;
        s += "layout(location = " + n(3 + u) + ") in vec4 a_texCoord" + n(u) + ";\nout vec4 v_texCoord" + n(u) + ";\n";
        if (a & kTexMatrix) s += "uniform mat4 u_textureMatrix" + n(u) + ";\n";
    }
    if (lit) {
        s += "uniform vec4 u_sceneColour;\nuniform vec4 u_materialAmbient;\nuniform vec4 u_materialDiffuse;\n"
             "uniform vec4 u_materialSpecular;\nuniform vec4 u_materialEmission;\nuniform vec4 u_modelAmbient;\n"
             "uniform float u_shininess;\n";
        // The arrays cover all kLights lights, not just the enabled ones, so a light keeps its GL
        // number as index and useProgram can send the same arrays to any lit program.
        s += "uniform vec4 u_lightPosition[" + n(kLights) + "];\nuniform vec4 u_lightAmbient[" + n(kLights) +
             "];\nuniform vec4 u_lightDiffuse[" + n(kLights) + "];\nuniform vec4 u_lightSpecular[" + n(kLights) +
             "];\nuniform vec3 u_lightAttenuation[" + n(kLights) + "];\n";
    }
    s += "void main() {\n  gl_Position = u_mvp * a_position;\n  vec4 eye = u_modelview * a_position;\n";
    s += "  vec3 normal = u_normalMatrix * a_normal;\n";
    // Follows the normal matrix, whose scaling would otherwise leave the normal at the wrong
    // length for the dot products.
    if (w & kNormalise) s += "  normal = normalize(normal);\n";
    if (lit) {
        // Code 3 puts the vertex colour in both ambient and diffuse; codes 1, 2, 4 and 5 replace a
        // single material colour.
        s += "  vec4 ambient = " + std::string(colourMaterial == 1 || colourMaterial == 3 ? "a_colour" : "u_materialAmbient") + ";\n";
        s += "  vec4 diffuse = " + std::string(colourMaterial == 2 || colourMaterial == 3 ? "a_colour" : "u_materialDiffuse") + ";\n";
        s += "  vec4 specular = " + std::string(colourMaterial == 4 ? "a_colour" : "u_materialSpecular") + ";\n";
        s += "  vec4 emission = " + std::string(colourMaterial == 5 ? "a_colour" : "u_materialEmission") + ";\n";
        s += "  vec3 colour = emission.rgb + u_modelAmbient.rgb * ambient.rgb;\n";
        for (int i = 0; i < kLights; ++i) {
            if (!(w & (1u << (kLightShift + i)))) continue;
            const std::string L = "[" + n(i) + "]";
            s += "  {\n    float attenuation = 1.0;\n";
            // useProgram has already divided the position by w, so .xyz is a point in eye space.
            // The attenuation vector holds the constant, linear and quadratic factors: (1, 0.5, 0)
            // at distance 2 gives 1 / (1 + 1) = 0.5.
            if (w & (1u << (kPositionalShift + i))) {
                s += "    vec3 towards = u_lightPosition" + L + ".xyz - eye.xyz;\n    float d = length(towards);\n"
                     "    towards /= d;\n    attenuation = 1.0 / (u_lightAttenuation" + L + ".x + u_lightAttenuation" + L +
                     ".y * d + u_lightAttenuation" + L + ".z * d * d);\n";
            } else {
                s += "    vec3 towards = normalize(u_lightPosition" + L + ".xyz);\n";
            }
            s += "    float nl = max(dot(normal, towards), 0.0);\n";
            s += "    vec3 term = u_lightAmbient" + L + ".rgb * ambient.rgb + nl * u_lightDiffuse" + L + ".rgb * diffuse.rgb;\n";
            // The halfway vector takes the viewer to be along +z for every vertex, not at the eye
            // point. Shininess 0 is handled apart because GLSL leaves pow(0, 0) undefined; the nl
            // test keeps highlights off surfaces facing away.
            if (w & kSpecular) {
                s += "    if (nl > 0.0) {\n      vec3 halfway = normalize(towards + vec3(0.0, 0.0, 1.0));\n"
                     "      float nh = max(dot(normal, halfway), 0.0);\n"
                     "      term += (u_shininess == 0.0 ? 1.0 : pow(nh, u_shininess)) * u_lightSpecular" + L +
                     ".rgb * specular.rgb;\n    }\n";
            }
            s += "    colour += attenuation * term;\n  }\n";
        }
        // Lights add to rgb alone; alpha is the diffuse alpha, from the material or the tracked
        // vertex colour. The clamp comes before interpolation, so over-bright vertices do not
        // bleed across the primitive.
        s += "  v_colour = clamp(vec4(colour, diffuse.a), 0.0, 1.0);\n";
    } else {
        s += "  v_colour = clamp(a_colour, 0.0, 1.0);\n";
    }
    bool sphere = false;
    for (int u = 0; u < kUnits; ++u) sphere = sphere || (key.words[1 + 4 * u] & (kGenS | kGenT));
    // Computed once for all units. For a surface facing the viewer, towardsEye is (0, 0, -1) and
    // the normal (0, 0, 1), so the reflection is (0, 0, 1), m is 4 and the coordinate is (0.5,
    // 0.5), the middle of the map.
    if (sphere) {
        s += "  vec3 towardsEye = normalize(eye.xyz);\n  vec3 reflected = towardsEye - 2.0 * normal * dot(normal, towardsEye);\n"
             "  float m = 2.0 * sqrt(reflected.x * reflected.x + reflected.y * reflected.y + (reflected.z + 1.0) * (reflected.z + 1.0));\n"
             "  vec2 sphere = reflected.xy / m + 0.5;\n";
    }
    for (int u = 0; u < kUnits; ++u) {
        const std::uint32_t a = key.words[1 + 4 * u];
        if (!(a & kUnitOn)) continue;
        const std::string t = "v_texCoord" + n(u);
        // The order matters: generated s and t overwrite the vertex's values first, and the
        // texture matrix then transforms the result, as in GL.
        s += "  " + t + " = a_texCoord" + n(u) + ";\n";
        if (a & kGenS) s += "  " + t + ".s = sphere.x;\n";
        if (a & kGenT) s += "  " + t + ".t = sphere.y;\n";
        if (a & kTexMatrix) s += "  " + t + " = u_textureMatrix" + n(u) + " * " + t + ";\n";
    }
    // Fog distance is depth along the eye's z axis, not the straight-line distance. It is written
    // even with fog off, because the fragment shader declares the input regardless.
    s += "  v_fog = abs(eye.z);\n}\n";
    return s;
}

namespace {

// Turns a sourceCode value back into a GLSL name. The samples t0, t1 and so on are declared before
// any unit's environment runs, so a unit may also name the sample of a later one.
std::string sourceExpression(int code, int unit) {
    switch (code) {
        case 0: return "t" + n(unit);
        case 1: return "u_envColour" + n(unit);
        case 2: return "primary";
        case 3: return "previous";
        default: return "t" + n(code - 8);
    }
}

// The one-minus form carries its own parentheses because combine() pastes operands straight into
// products.
std::string rgbOperand(const std::string& x, int op) {
    switch (op) {
        case 0: return x + ".rgb";
        case 1: return "(1.0 - " + x + ".rgb)";
        case 2: return "vec3(" + x + ".a)";
        default: return "vec3(1.0 - " + x + ".a)";
    }
}

// An alpha argument has only alpha to read, so the colour operands 0 and 1 act like their alpha
// counterparts 2 and 3.
std::string alphaOperand(const std::string& x, int op) { return op == 2 || op == 0 ? x + ".a" : "(1.0 - " + x + ".a)"; }

// The text works for vec3 and float operands alike, which lets rgb and alpha share it. It comes
// back without outer parentheses, so the caller must wrap it before scaling. Interpolation with
// arguments 1, 0 and 0.25 gives 1 * 0.25 + 0 * 0.75 = 0.25.
std::string combine(int func, const std::string a[3]) {
    switch (func) {
        case 0: return a[0];
        case 1: return a[0] + " * " + a[1];
        case 2: return a[0] + " + " + a[1];
        case 3: return a[0] + " + " + a[1] + " - 0.5";
        case 4: return a[0] + " * " + a[2] + " + " + a[1] + " * (1.0 - " + a[2] + ")";
        case 5: return a[0] + " - " + a[1];
        case 6: return a[0] + " * " + a[2] + " + " + a[1];
        case 7: return a[0] + " * " + a[2] + " + " + a[1] + " - 0.5";
        default: return a[0] + " * " + a[2] + " - " + a[1];
    }
}

// Indexed by scaleCode's result, which is at most 2, although the key field could hold 3.
const char* kScales[] = {"1.0", "2.0", "4.0"};

}  // namespace

// Writes the fragment shader in the fixed pipeline's order: sample the textures, apply the units'
// environments in turn, test alpha, then blend in fog.
std::string fragmentSource(const ProgramKey& key) {
    const std::uint32_t w = key.words[0];
    std::string s = "#version 300 es\nprecision highp float;\nin vec4 v_colour;\nin float v_fog;\nout vec4 o_colour;\n";
    s += "uniform float u_alphaRef;\nuniform vec4 u_fogColour;\nuniform vec3 u_fog;\n";
    for (int u = 0; u < kUnits; ++u) {
        const std::uint32_t a = key.words[1 + 4 * u];
        if (!(a & kUnitOn)) continue;
        s += "in vec4 v_texCoord" + n(u) + ";\nuniform sampler2D u_texture" + n(u) + ";\nuniform vec4 u_envColour" + n(u) + ";\n";
    }
    bool border = false;
    for (int u = 0; u < kUnits; ++u) border = border || (key.words[1 + 4 * u] & (kBorderS | kBorderT));
    // With 4 texels across and s = 1, u is 3.5, so texels 3 and 4 are mixed half and half. Texel 4
    // is outside, giving half the edge colour and half black; clamping st first means the mix goes
    // no further towards the border.
    if (border) {
        // Bilinear filtering by hand where a clamped axis meets the border: taps
        // outside the texture are transparent black; a repeating axis wraps.
        s += "vec4 tap(sampler2D t, ivec2 p, ivec2 size, bvec2 border) {\n"
             "  if ((border.x && (p.x < 0 || p.x >= size.x)) || (border.y && (p.y < 0 || p.y >= size.y))) return vec4(0.0);\n"
             "  p = ivec2(mod(vec2(p), vec2(size)));\n  return texelFetch(t, p, 0);\n}\n"
             "vec4 bordered(sampler2D t, vec2 st, bvec2 border) {\n"
             "  ivec2 size = textureSize(t, 0);\n"
             "  st = vec2(border.x ? clamp(st.x, 0.0, 1.0) : st.x, border.y ? clamp(st.y, 0.0, 1.0) : st.y);\n"
             "  vec2 u = st * vec2(size) - 0.5;\n  vec2 f = fract(u);\n  ivec2 p = ivec2(floor(u));\n"
             "  vec4 a = mix(tap(t, p, size, border), tap(t, p + ivec2(1, 0), size, border), f.x);\n"
             "  vec4 b = mix(tap(t, p + ivec2(0, 1), size, border), tap(t, p + ivec2(1, 1), size, border), f.x);\n"
             "  return mix(a, b, f.y);\n}\n";
    }
    // primary keeps the interpolated vertex colour for combiners that name it, while previous
    // carries the result from unit to unit. With no unit on, the vertex colour goes straight to
    // the alpha test.
    s += "void main() {\n  vec4 primary = v_colour;\n  vec4 previous = primary;\n";
    for (int u = 0; u < kUnits; ++u) {
        const std::uint32_t a = key.words[1 + 4 * u];
        if (!(a & kUnitOn)) continue;
        const std::string coord = "v_texCoord" + n(u);
        // A texture matrix can change w, so the divide is generated along with it, and done per
        // fragment because w varies across the primitive.
        const std::string st = (a & kTexMatrix) ? coord + ".xy / " + coord + ".w" : coord + ".xy";
        if (a & (kBorderS | kBorderT)) {
            s += "  vec4 t" + n(u) + " = bordered(u_texture" + n(u) + ", " + st + ", bvec2(" +
                 ((a & kBorderS) ? "true" : "false") + ", " + ((a & kBorderT) ? "true" : "false") + "));\n";
            if (!(a & kHasAlpha)) s += "  t" + n(u) + ".a = 1.0;\n";  // the border's alpha shows only through RGBA
        } else {
            s += "  vec4 t" + n(u) + " = texture(u_texture" + n(u) + ", " + st + ");\n";
        }
    }
    for (int u = 0; u < kUnits; ++u) {
        const std::uint32_t a = key.words[1 + 4 * u];
        if (!(a & kUnitOn)) continue;
        const std::string t = "t" + n(u), env = "u_envColour" + n(u);
        const bool alpha = (a & kHasAlpha) != 0;
        switch ((a >> kModeShift) & 7u) {
            case 0: s += "  previous = previous * " + t + ";\n"; break;
            // A texture without alpha replaces only the colour and lets the incoming alpha
            // through.
            case 1:
                s += alpha ? "  previous = " + t + ";\n" : "  previous.rgb = " + t + ".rgb;\n";
                break;
            case 2:
                s += alpha ? "  previous.rgb = mix(previous.rgb, " + t + ".rgb, " + t + ".a);\n" : "  previous.rgb = " + t + ".rgb;\n";
                break;
            case 3: s += "  previous = vec4(clamp(previous.rgb + " + t + ".rgb, 0.0, 1.0), previous.a * " + t + ".a);\n"; break;
            // The texture's colour sets, channel by channel, how far to move towards the
            // environment colour: from 0.2 towards 1.0 with a texel of 0.5 gives 0.6.
            case 4:
                s += "  previous = vec4(mix(previous.rgb, " + env + ".rgb, " + t + ".rgb), previous.a * " + t + ".a);\n";
                break;
            default: {
                std::string rgb[3], al[3];
                for (int k = 0; k < 3; ++k) {
                    // Undoes programKey's packing: 127 isolates one 7-bit argument, the low 5 bits
                    // are the source and the rest the operand.
                    const std::uint32_t r = (key.words[2 + 4 * u] >> (7 * k)) & 127u;
                    const std::uint32_t q = (key.words[3 + 4 * u] >> (7 * k)) & 127u;
                    rgb[k] = rgbOperand(sourceExpression(static_cast<int>(r & 31u), u), static_cast<int>(r >> 5));
                    al[k] = alphaOperand(sourceExpression(static_cast<int>(q & 31u), u), static_cast<int>(q >> 5));
                }
                const int fr = static_cast<int>((a >> kCombineRgbShift) & 15u);
                const int fa = static_cast<int>((a >> kCombineAlphaShift) & 15u);
                // Both results go into locals before previous is assigned, since the alpha
                // expression may still read the old previous. Clamping follows the scale, so 0.4
                // at x4 becomes 1.0.
                s += "  {\n    vec3 rgb = clamp((" + combine(fr, rgb) + ") * " + kScales[(a >> kRgbScaleShift) & 3u] +
                     ", 0.0, 1.0);\n";
                s += "    float alpha = clamp((" + combine(fa, al) + ") * " + kScales[(a >> kAlphaScaleShift) & 3u] +
                     ", 0.0, 1.0);\n    previous = vec4(rgb, alpha);\n  }\n";
            }
        }
    }
    const int alphaFunc = static_cast<int>((w >> kAlphaShift) & 7u);
    // The table is indexed by the key's code, so entry 0 goes unused and GL_NEVER, code 1,
    // discards every fragment. The test sees alpha after texturing, and fog below changes only
    // rgb.
    if (alphaFunc) {
        static const char* kCompare[] = {"", "false", "previous.a < u_alphaRef", "previous.a == u_alphaRef",
                                         "previous.a <= u_alphaRef", "previous.a > u_alphaRef", "previous.a != u_alphaRef",
                                         "previous.a >= u_alphaRef"};
        s += "  if (!(" + std::string(kCompare[alphaFunc]) + ")) discard;\n";
    }
    // u_fog holds density, start and end in x, y and z, and f is the share of the fragment's own
    // colour that remains. Linear fog from 10 to 50 at distance 20 gives (50 - 20) / (50 - 10) =
    // 0.75.
    switch ((w >> kFogShift) & 3u) {
        case 1: s += "  float f = (u_fog.z - v_fog) / (u_fog.z - u_fog.y);\n"; break;
        case 2: s += "  float f = exp(-u_fog.x * v_fog);\n"; break;
        case 3: s += "  float f = exp(-(u_fog.x * v_fog) * (u_fog.x * v_fog));\n"; break;
        default: break;
    }
    if ((w >> kFogShift) & 3u) s += "  previous.rgb = mix(u_fogColour.rgb, previous.rgb, clamp(f, 0.0, 1.0));\n";
    s += "  o_colour = previous;\n}\n";
    return s;
}

// ---- programs --------------------------------------------------------------------------------------

struct Program {
    GLuint id = 0;
    ProgramKey key;
    // Locations have no initial value until program() fills them. A uniform that the linked
    // program lacks gets -1.
    GLint mvp, modelview, normalMatrix, textureMatrix[kUnits];
    GLint sceneColour, materialAmbient, materialDiffuse, materialSpecular, materialEmission, modelAmbient, shininess;
    GLint lightPosition, lightAmbient, lightDiffuse, lightSpecular, lightAttenuation;
    GLint alphaRef, fogColour, fog, envColour[kUnits];
    // Whose values the uniforms hold now. The pointer is only compared, not followed; serials
    // count separately in each context, so equal serials mean nothing after a switch.
    const Context* context = nullptr;
    std::uint32_t transformSerial = 0, lightSerial = 0, fragmentSerial = 0;
};

namespace {

// Owns the programs. Each sits behind its own pointer, so the raw pointers program() returns stay
// valid as the map grows, until releasePrograms.
std::unordered_map<ProgramKey, std::unique_ptr<Program>, ProgramKeyHash> programs;
// The id last given to UseProgram, used to skip repeated calls. It holds true only while program
// changes go through this code.
GLuint inUse = 0;

// Does not return, so compile and program need no failure result. The source is printed after the
// log because it exists only in memory.
[[noreturn]] void shaderFailure(const char* what, const std::string& source, const char* log) {
    std::fprintf(stderr, "fixed-function layer: %s:\n%s\n%s\n", what, log, source.c_str());
    std::exit(1);
}

GLuint compile(GLenum type, const std::string& source) {
    const GLuint shader = es.CreateShader(type);
    const char* text = source.c_str();
    es.ShaderSource(shader, 1, &text, nullptr);
    es.CompileShader(shader);
    GLint ok = 0;
    es.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        es.GetShaderInfoLog(shader, sizeof log, nullptr, log);
        shaderFailure("a generated shader does not compile", source, log);
    }
    return shader;
}

}  // namespace

// Returns the program for the key, building it on first use; a build also leaves the new program
// current. The result belongs to the map, and its state-dependent uniforms are unset until
// useProgram runs.
Program* program(const ProgramKey& key) {
    auto found = programs.find(key);
    if (found != programs.end()) return found->second.get();
    auto made = std::make_unique<Program>();
    Program& p = *made;
    p.key = key;
    const std::string vs = vertexSource(key), fs = fragmentSource(key);
    const GLuint vertex = compile(GL_VERTEX_SHADER, vs);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fs);
    p.id = es.CreateProgram();
    es.AttachShader(p.id, vertex);
    es.AttachShader(p.id, fragment);
    es.LinkProgram(p.id);
    GLint ok = 0;
    es.GetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        es.GetProgramInfoLog(p.id, sizeof log, nullptr, log);
        shaderFailure("a generated program does not link", vs + fs, log);
    }
    // Deleting an attached shader only marks it; GL keeps it until the program itself goes.
    es.DeleteShader(vertex);
    es.DeleteShader(fragment);
    auto at = [&](const std::string& name) { return es.GetUniformLocation(p.id, name.c_str()); };
    p.mvp = at("u_mvp");
    p.modelview = at("u_modelview");
    p.normalMatrix = at("u_normalMatrix");
    p.sceneColour = at("u_sceneColour");
    p.materialAmbient = at("u_materialAmbient");
    p.materialDiffuse = at("u_materialDiffuse");
    p.materialSpecular = at("u_materialSpecular");
    p.materialEmission = at("u_materialEmission");
    p.modelAmbient = at("u_modelAmbient");
    p.shininess = at("u_shininess");
    p.lightPosition = at("u_lightPosition");
    p.lightAmbient = at("u_lightAmbient");
    p.lightDiffuse = at("u_lightDiffuse");
    p.lightSpecular = at("u_lightSpecular");
    p.lightAttenuation = at("u_lightAttenuation");
    p.alphaRef = at("u_alphaRef");
    p.fogColour = at("u_fogColour");
    p.fog = at("u_fog");
    // Uniform calls act on the current program, so it has to be bound before the samplers are set.
    // inUse is updated with it to stay in step.
    es.UseProgram(p.id);
    inUse = p.id;
    for (int u = 0; u < kUnits; ++u) {
        p.textureMatrix[u] = at("u_textureMatrix" + n(u));
        p.envColour[u] = at("u_envColour" + n(u));
        // Sampler u reads texture unit u for good, so this is set once here and not in useProgram.
        const GLint sampler = at("u_texture" + n(u));
        if (sampler >= 0) es.Uniform1i(sampler, u);
    }
    // Taken before the move, which leaves made empty.
    Program* result = made.get();
    programs.emplace(key, std::move(made));
    return result;
}

namespace {

// Narrows to float for GLES and sends the elements in stored order without transposing, so Mat4
// must be column-major. An absent uniform returns early and saves the conversion.
void matrixUniform(GLint location, const Mat4& m) {
    if (location < 0) return;
    float f[16];
    for (int i = 0; i < 16; ++i) f[i] = static_cast<float>(m.m[i]);
    es.UniformMatrix4fv(location, 1, GL_FALSE, f);
}

}  // namespace

// Binds the program and sends the groups of uniforms whose serial in the context differs from the
// one last sent. The program should come from this context's current key; code that changes a
// value used here must also advance the matching serial, or the old number stays in the shader.
void useProgram(Program* p, Context& c) {
    if (inUse != p->id) {
        es.UseProgram(p->id);
        inUse = p->id;
    }
    // One program can serve several contexts. Coming from another, or on first use when the
    // pointer is null, every group it needs is sent whatever the serials say.
    const bool other = p->context != &c;
    p->context = &c;
    const ServerState& s = c.s;
    if (other || p->transformSerial != c.transformSerial) {
        p->transformSerial = c.transformSerial;
        const Mat4& mv = c.modelview.top();
        matrixUniform(p->mvp, multiply(c.projection.top(), mv));
        matrixUniform(p->modelview, mv);
        if (p->normalMatrix >= 0) {
            double nm[9];
            normalMatrix(mv, nm);
            float f[9];
            for (int i = 0; i < 9; ++i) f[i] = static_cast<float>(nm[i]);
            es.UniformMatrix3fv(p->normalMatrix, 1, GL_FALSE, f);
        }
        for (int u = 0; u < kUnits; ++u) matrixUniform(p->textureMatrix[u], c.texture[u].top());
    }
    // An unlit program has no lighting uniforms, so it skips this group and leaves its serial
    // alone.
    if ((other || p->lightSerial != c.lightSerial) && (p->key.words[0] & kLighting)) {
        p->lightSerial = c.lightSerial;
        const Material& m = s.material[0];
        es.Uniform4fv(p->materialAmbient, 1, m.ambient);
        es.Uniform4fv(p->materialDiffuse, 1, m.diffuse);
        es.Uniform4fv(p->materialSpecular, 1, m.specular);
        es.Uniform4fv(p->materialEmission, 1, m.emission);
        es.Uniform4fv(p->modelAmbient, 1, s.lightModelAmbient);
        es.Uniform1f(p->shininess, m.shininess);
        float position[4 * kLights], ambient[4 * kLights], diffuse[4 * kLights], specular[4 * kLights], att[3 * kLights];
        for (int i = 0; i < kLights; ++i) {
            const Light& l = s.lights[i];
            std::memcpy(&position[4 * i], l.position, sizeof l.position);
            // The division lets the shader use .xyz as a point: (2, 4, 6, 2) is sent as (1, 2, 3)
            // with w still 2. A directional light has w = 0 and is copied unchanged, to be
            // normalised in the shader.
            if (l.position[3] != 0.0f)
                for (int k = 0; k < 3; ++k) position[4 * i + k] = l.position[k] / l.position[3];
            std::memcpy(&ambient[4 * i], l.ambient, sizeof l.ambient);
            std::memcpy(&diffuse[4 * i], l.diffuse, sizeof l.diffuse);
            std::memcpy(&specular[4 * i], l.specular, sizeof l.specular);
            std::memcpy(&att[3 * i], l.attenuation, sizeof l.attenuation);
        }
        es.Uniform4fv(p->lightPosition, kLights, position);
        es.Uniform4fv(p->lightAmbient, kLights, ambient);
        es.Uniform4fv(p->lightDiffuse, kLights, diffuse);
        es.Uniform4fv(p->lightSpecular, kLights, specular);
        es.Uniform3fv(p->lightAttenuation, kLights, att);
    }
    if (other || p->fragmentSerial != c.fragmentSerial) {
        p->fragmentSerial = c.fragmentSerial;
        if (p->alphaRef >= 0) es.Uniform1f(p->alphaRef, s.alphaRef);
        if (p->fogColour >= 0) es.Uniform4fv(p->fogColour, 1, s.fogColour);
        // The order is fixed by the generated fog code, which reads density as x, start as y and
        // end as z.
        const float fog[3] = {s.fogDensity, s.fogStart, s.fogEnd};
        if (p->fog >= 0) es.Uniform3fv(p->fog, 1, fog);
        for (int u = 0; u < kUnits; ++u)
            if (p->envColour[u] >= 0) es.Uniform4fv(p->envColour[u], 1, s.units[u].env.colour);
    }
}

// Drops the records without making GL calls. Pointers obtained from program() are invalid
// afterwards, and the next request for a key builds it again. Clearing inUse makes the next
// useProgram bind even if an id recurs.
void releasePrograms() {
    programs.clear();
    inUse = 0;
}

}  // namespace fixedfn
