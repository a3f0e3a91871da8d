// Inside the layer: its entry points by name (fixedfn::layer::Enable, ...), the
// extension calls it offers, and the recording of display lists.
#pragma once

#define FIXEDFN_NO_NAME_MAPPING
#include "platform/fixed_function/entries.h"
#include "platform/fixed_function/state.h"

#include <functional>

namespace fixedfn {
namespace layer {

#define FIXEDFN_ROW(ret, name, params, args) ret APIENTRY name params;
FIXEDFN_GL_ENTRIES(FIXEDFN_ROW)
#undef FIXEDFN_ROW
#define FIXEDFN_ROW(ret, name, params, args) ret APIENTRY glu##name params;
FIXEDFN_GLU_ENTRIES(FIXEDFN_ROW)
#undef FIXEDFN_ROW

void APIENTRY ActiveTexture(GLenum unit);
void APIENTRY ClientActiveTexture(GLenum unit);
void APIENTRY MultiTexCoord2f(GLenum unit, GLfloat s, GLfloat t);

}  // namespace layer

// While a list is recorded, keeps the call in it; true when the call must not run
// now (GL_COMPILE).
bool record(std::function<void()> call);

// Current attributes, also as a list being recorded sees them.
void setColour(float r, float g, float b, float a);
void setNormal(float x, float y, float z);
void setTexCoord(int unit, float s, float t);
// The current colour into the material, while colour tracking is on.
void trackColour();

// Binds the active unit's texture on real unit 0 for calls on "the bound texture".
GLuint bindForEditing();

// Shaders (shaders.cpp).
struct ProgramKey {
    std::uint32_t words[1 + 4 * kUnits];
    bool operator==(const ProgramKey& other) const;
};
struct ProgramKeyHash {
    std::size_t operator()(const ProgramKey& key) const;
};
ProgramKey programKey(const Context& context);
// Which attributes a program with this key reads from its vertices.
unsigned attributesRead(const ProgramKey& key);
Program* program(const ProgramKey& key);
// Sends the uniforms that changed since this program last drew for this context.
void useProgram(Program* program, Context& context);
void releasePrograms();
// The generated source of a key's shaders, for the tests and for reading.
std::string vertexSource(const ProgramKey& key);
std::string fragmentSource(const ProgramKey& key);

}  // namespace fixedfn
