// The OpenGL ES 3.0 calls the layer makes, looked up once through the resolver the
// platform hands it (SDL's on Linux). Only what WebGL 2 also has: no client-side
// arrays, no buffer mapping, no texture read-back.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

// clang-format off
#define FIXEDFN_ES_ENTRIES(X) \
    X(void, Enable, (GLenum cap)) \
    X(void, Disable, (GLenum cap)) \
    X(void, BlendFunc, (GLenum s, GLenum d)) \
    X(void, DepthFunc, (GLenum f)) \
    X(void, DepthMask, (GLboolean f)) \
    X(void, ColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a)) \
    X(void, Viewport, (GLint x, GLint y, GLsizei w, GLsizei h)) \
    X(void, Scissor, (GLint x, GLint y, GLsizei w, GLsizei h)) \
    X(void, Clear, (GLbitfield m)) \
    X(void, ClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a)) \
    X(void, ClearDepthf, (GLfloat d)) \
    X(GLenum, GetError, (void)) \
    X(const GLubyte*, GetString, (GLenum n)) \
    X(void, GetIntegerv, (GLenum n, GLint* v)) \
    X(void, Flush, (void)) \
    X(void, Finish, (void)) \
    X(void, BindTexture, (GLenum t, GLuint id)) \
    X(void, GenTextures, (GLsizei n, GLuint* ids)) \
    X(void, DeleteTextures, (GLsizei n, const GLuint* ids)) \
    X(void, TexImage2D, (GLenum t, GLint l, GLint i, GLsizei w, GLsizei h, GLint b, GLenum f, GLenum ty, const void* p)) \
    X(void, TexSubImage2D, (GLenum t, GLint l, GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum ty, const void* p)) \
    X(void, TexParameteri, (GLenum t, GLenum n, GLint v)) \
    X(void, CopyTexSubImage2D, (GLenum t, GLint l, GLint xo, GLint yo, GLint x, GLint y, GLsizei w, GLsizei h)) \
    X(void, ActiveTexture, (GLenum u)) \
    X(void, PixelStorei, (GLenum n, GLint v)) \
    X(void, ReadPixels, (GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum t, void* p)) \
    X(void, GenBuffers, (GLsizei n, GLuint* ids)) \
    X(void, DeleteBuffers, (GLsizei n, const GLuint* ids)) \
    X(void, BindBuffer, (GLenum t, GLuint id)) \
    X(void, BufferData, (GLenum t, GLsizeiptr s, const void* d, GLenum u)) \
    X(void, BufferSubData, (GLenum t, GLintptr o, GLsizeiptr s, const void* d)) \
    X(void, GenVertexArrays, (GLsizei n, GLuint* ids)) \
    X(void, DeleteVertexArrays, (GLsizei n, const GLuint* ids)) \
    X(void, BindVertexArray, (GLuint id)) \
    X(void, VertexAttribPointer, (GLuint i, GLint s, GLenum t, GLboolean n, GLsizei st, const void* p)) \
    X(void, EnableVertexAttribArray, (GLuint i)) \
    X(void, DisableVertexAttribArray, (GLuint i)) \
    X(void, VertexAttrib4fv, (GLuint i, const GLfloat* v)) \
    X(void, DrawElements, (GLenum m, GLsizei c, GLenum t, const void* o)) \
    X(void, DrawArrays, (GLenum m, GLint f, GLsizei c)) \
    X(GLuint, CreateShader, (GLenum t)) \
    X(void, DeleteShader, (GLuint s)) \
    X(void, ShaderSource, (GLuint s, GLsizei c, const GLchar* const* t, const GLint* l)) \
    X(void, CompileShader, (GLuint s)) \
    X(void, GetShaderiv, (GLuint s, GLenum n, GLint* v)) \
    X(void, GetShaderInfoLog, (GLuint s, GLsizei m, GLsizei* l, GLchar* t)) \
    X(GLuint, CreateProgram, (void)) \
    X(void, AttachShader, (GLuint p, GLuint s)) \
    X(void, BindAttribLocation, (GLuint p, GLuint i, const GLchar* n)) \
    X(void, LinkProgram, (GLuint p)) \
    X(void, GetProgramiv, (GLuint p, GLenum n, GLint* v)) \
    X(void, GetProgramInfoLog, (GLuint p, GLsizei m, GLsizei* l, GLchar* t)) \
    X(void, UseProgram, (GLuint p)) \
    X(GLint, GetUniformLocation, (GLuint p, const GLchar* n)) \
    X(void, Uniform1i, (GLint l, GLint v)) \
    X(void, Uniform1f, (GLint l, GLfloat v)) \
    X(void, Uniform3fv, (GLint l, GLsizei c, const GLfloat* v)) \
    X(void, Uniform4fv, (GLint l, GLsizei c, const GLfloat* v)) \
    X(void, UniformMatrix3fv, (GLint l, GLsizei c, GLboolean t, const GLfloat* v)) \
    X(void, UniformMatrix4fv, (GLint l, GLsizei c, GLboolean t, const GLfloat* v)) \
    X(void, GenFramebuffers, (GLsizei n, GLuint* ids)) \
    X(void, DeleteFramebuffers, (GLsizei n, const GLuint* ids)) \
    X(void, BindFramebuffer, (GLenum t, GLuint id)) \
    X(void, FramebufferRenderbuffer, (GLenum t, GLenum a, GLenum rt, GLuint r)) \
    X(void, FramebufferTexture2D, (GLenum t, GLenum a, GLenum tt, GLuint tex, GLint l)) \
    X(GLenum, CheckFramebufferStatus, (GLenum t)) \
    X(void, GenRenderbuffers, (GLsizei n, GLuint* ids)) \
    X(void, BindRenderbuffer, (GLenum t, GLuint id)) \
    X(void, RenderbufferStorage, (GLenum t, GLenum f, GLsizei w, GLsizei h)) \
    X(void, BlitFramebuffer, (GLint a, GLint b, GLint c, GLint d, GLint e, GLint f, GLint g, GLint h, GLbitfield m, GLenum fi))
// clang-format on

namespace fixedfn {

// One function pointer per row of FIXEDFN_ES_ENTRIES, so a call reads es.Enable(cap) much as
// glEnable(cap) would. The struct has no initialisers of its own; its one instance lives at
// namespace scope, so the members are null until loadEs fills them, and calling through one before
// that would jump to null. After a failed first load the rows ahead of the missing one are set and
// the rest are still null.
struct Es {
// Turns a row into a member declaration: X(void, Enable, (GLenum cap)) becomes void(APIENTRY*
// Enable)(GLenum cap). The parameter list travels as one macro argument because its commas sit
// inside parentheses. APIENTRY keeps the platform's GL calling convention, which has to match on
// both sides of the call.
#define FIXEDFN_ES_ROW(ret, name, params) ret(APIENTRY* name) params;
    // The loader in es.cpp walks the same table, so members and lookups cannot drift apart. A new
    // row is enough to add a call, but it also becomes a requirement: a platform whose resolver
    // returns null for it makes loadEs fail, even if the call is seldom used. The row macro is
    // undefined afterwards so that es.cpp can give the same name another body.
    FIXEDFN_ES_ENTRIES(FIXEDFN_ES_ROW)
#undef FIXEDFN_ES_ROW
};

// The single set of pointers used by the whole layer, defined in es.cpp. start() fills it through
// loadEs, so ES calls belong after a successful start and while the real context is current.
extern Es es;

// False, naming the first call it lacks in *missing, when the resolver lacks one.
bool loadEs(void* (*resolve)(const char* name), const char** missing);

}  // namespace fixedfn
