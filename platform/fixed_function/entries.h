// The GL 1.1 and GLU entry points the show calls, as one table of function
// pointers. platform/gl.h maps each name to its row (glEnable is entries::api.Enable),
// so the show's code keeps calling GL 1.1 by name and the program chooses, once at
// start-up, whether the rows lead to the system's GL or to the fixed-function layer
// (fixed_function.h). Names the show does not call are not here: they reach the
// system's GL directly.
//
// FIXEDFN_GL_ENTRIES(X) and FIXEDFN_GLU_ENTRIES(X) list each row as
// X(return type, name without prefix, (parameters), (arguments)).
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

// clang-format off
#define FIXEDFN_GL_ENTRIES(X) \
    X(void, Enable, (GLenum cap), (cap)) \
    X(void, Disable, (GLenum cap), (cap)) \
    X(GLboolean, IsEnabled, (GLenum cap), (cap)) \
    X(void, EnableClientState, (GLenum array), (array)) \
    X(void, DisableClientState, (GLenum array), (array)) \
    X(void, Begin, (GLenum mode), (mode)) \
    X(void, End, (void), ()) \
    X(void, Vertex2f, (GLfloat x, GLfloat y), (x, y)) \
    X(void, Vertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z)) \
    X(void, Vertex3d, (GLdouble x, GLdouble y, GLdouble z), (x, y, z)) \
    X(void, Vertex3fv, (const GLfloat* v), (v)) \
    X(void, Color3d, (GLdouble r, GLdouble g, GLdouble b), (r, g, b)) \
    X(void, Color3f, (GLfloat r, GLfloat g, GLfloat b), (r, g, b)) \
    X(void, Color3fv, (const GLfloat* v), (v)) \
    X(void, Color4d, (GLdouble r, GLdouble g, GLdouble b, GLdouble a), (r, g, b, a)) \
    X(void, Color4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a)) \
    X(void, Normal3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z)) \
    X(void, Normal3fv, (const GLfloat* v), (v)) \
    X(void, TexCoord2f, (GLfloat s, GLfloat t), (s, t)) \
    X(void, TexCoord2d, (GLdouble s, GLdouble t), (s, t)) \
    X(void, Rectf, (GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2), (x1, y1, x2, y2)) \
    X(void, MatrixMode, (GLenum mode), (mode)) \
    X(void, LoadIdentity, (void), ()) \
    X(void, LoadMatrixf, (const GLfloat* m), (m)) \
    X(void, MultMatrixf, (const GLfloat* m), (m)) \
    X(void, PushMatrix, (void), ()) \
    X(void, PopMatrix, (void), ()) \
    X(void, Translated, (GLdouble x, GLdouble y, GLdouble z), (x, y, z)) \
    X(void, Translatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z)) \
    X(void, Rotated, (GLdouble angle, GLdouble x, GLdouble y, GLdouble z), (angle, x, y, z)) \
    X(void, Rotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z), (angle, x, y, z)) \
    X(void, Scaled, (GLdouble x, GLdouble y, GLdouble z), (x, y, z)) \
    X(void, Scalef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z)) \
    X(void, Ortho, (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar), (left, right, bottom, top, zNear, zFar)) \
    X(void, Viewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height)) \
    X(void, Scissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height)) \
    X(void, Clear, (GLbitfield mask), (mask)) \
    X(void, ClearColor, (GLclampf r, GLclampf g, GLclampf b, GLclampf a), (r, g, b, a)) \
    X(void, ClearDepth, (GLclampd depth), (depth)) \
    X(void, ColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a)) \
    X(void, DepthMask, (GLboolean flag), (flag)) \
    X(void, DepthFunc, (GLenum func), (func)) \
    X(void, BlendFunc, (GLenum source, GLenum destination), (source, destination)) \
    X(void, AlphaFunc, (GLenum func, GLclampf reference), (func, reference)) \
    X(void, ShadeModel, (GLenum mode), (mode)) \
    X(void, Hint, (GLenum target, GLenum mode), (target, mode)) \
    X(void, PolygonMode, (GLenum face, GLenum mode), (face, mode)) \
    X(void, Flush, (void), ()) \
    X(void, Finish, (void), ()) \
    X(GLenum, GetError, (void), ()) \
    X(const GLubyte*, GetString, (GLenum name), (name)) \
    X(void, GetIntegerv, (GLenum name, GLint* values), (name, values)) \
    X(void, GetFloatv, (GLenum name, GLfloat* values), (name, values)) \
    X(void, GetDoublev, (GLenum name, GLdouble* values), (name, values)) \
    X(void, GetBooleanv, (GLenum name, GLboolean* values), (name, values)) \
    X(void, GetPointerv, (GLenum name, GLvoid** values), (name, values)) \
    X(void, BindTexture, (GLenum target, GLuint texture), (target, texture)) \
    X(void, GenTextures, (GLsizei n, GLuint* textures), (n, textures)) \
    X(void, DeleteTextures, (GLsizei n, const GLuint* textures), (n, textures)) \
    X(GLboolean, IsTexture, (GLuint texture), (texture)) \
    X(void, TexImage2D, (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const GLvoid* pixels), (target, level, internalFormat, width, height, border, format, type, pixels)) \
    X(void, TexSubImage2D, (GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid* pixels), (target, level, x, y, width, height, format, type, pixels)) \
    X(void, TexParameteri, (GLenum target, GLenum name, GLint value), (target, name, value)) \
    X(void, GetTexParameteriv, (GLenum target, GLenum name, GLint* values), (target, name, values)) \
    X(void, GetTexLevelParameteriv, (GLenum target, GLint level, GLenum name, GLint* values), (target, level, name, values)) \
    X(void, GetTexImage, (GLenum target, GLint level, GLenum format, GLenum type, GLvoid* pixels), (target, level, format, type, pixels)) \
    X(void, CopyTexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width, GLsizei height), (target, level, xoffset, yoffset, x, y, width, height)) \
    X(void, TexEnvi, (GLenum target, GLenum name, GLint value), (target, name, value)) \
    X(void, TexEnvfv, (GLenum target, GLenum name, const GLfloat* values), (target, name, values)) \
    X(void, GetTexEnviv, (GLenum target, GLenum name, GLint* values), (target, name, values)) \
    X(void, TexGeni, (GLenum coord, GLenum name, GLint value), (coord, name, value)) \
    X(void, PixelStorei, (GLenum name, GLint value), (name, value)) \
    X(void, PixelTransferi, (GLenum name, GLint value), (name, value)) \
    X(void, PixelTransferf, (GLenum name, GLfloat value), (name, value)) \
    X(void, ReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid* pixels), (x, y, width, height, format, type, pixels)) \
    X(void, Fogf, (GLenum name, GLfloat value), (name, value)) \
    X(void, Fogi, (GLenum name, GLint value), (name, value)) \
    X(void, Fogfv, (GLenum name, const GLfloat* values), (name, values)) \
    X(void, Lightfv, (GLenum light, GLenum name, const GLfloat* values), (light, name, values)) \
    X(void, GetLightfv, (GLenum light, GLenum name, GLfloat* values), (light, name, values)) \
    X(void, LightModelfv, (GLenum name, const GLfloat* values), (name, values)) \
    X(void, Materialfv, (GLenum face, GLenum name, const GLfloat* values), (face, name, values)) \
    X(void, GetMaterialfv, (GLenum face, GLenum name, GLfloat* values), (face, name, values)) \
    X(void, ColorMaterial, (GLenum face, GLenum mode), (face, mode)) \
    X(void, VertexPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer), (size, type, stride, pointer)) \
    X(void, NormalPointer, (GLenum type, GLsizei stride, const GLvoid* pointer), (type, stride, pointer)) \
    X(void, ColorPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer), (size, type, stride, pointer)) \
    X(void, TexCoordPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer), (size, type, stride, pointer)) \
    X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count)) \
    X(void, DrawElements, (GLenum mode, GLsizei count, GLenum type, const GLvoid* indices), (mode, count, type, indices)) \
    X(GLuint, GenLists, (GLsizei range), (range)) \
    X(void, NewList, (GLuint list, GLenum mode), (list, mode)) \
    X(void, EndList, (void), ()) \
    X(void, CallList, (GLuint list), (list)) \
    X(GLboolean, IsList, (GLuint list), (list)) \
    X(void, DeleteLists, (GLuint list, GLsizei range), (list, range)) \
    X(void, PushAttrib, (GLbitfield mask), (mask)) \
    X(void, PopAttrib, (void), ()) \
    X(void, PushClientAttrib, (GLbitfield mask), (mask)) \
    X(void, PopClientAttrib, (void), ()) \

// Kept apart from the GL list because an expansion that pastes a prefix onto the row name needs
// glu here, not gl. The first two rows belong in the table because the system's GLU multiplies the
// current matrix by calling the system's GL from inside its own library, where the name mapping
// cannot reach. The blank line above ends FIXEDFN_GL_ENTRIES, whose last row still carries a
// continuation backslash; without it, this define would be spliced into that list.
#define FIXEDFN_GLU_ENTRIES(X) \
    X(void, Perspective, (GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar), (fovy, aspect, zNear, zFar)) \
    X(void, LookAt, (GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centreX, GLdouble centreY, GLdouble centreZ, GLdouble upX, GLdouble upY, GLdouble upZ), (eyeX, eyeY, eyeZ, centreX, centreY, centreZ, upX, upY, upZ)) \
    X(GLint, Project, (GLdouble objX, GLdouble objY, GLdouble objZ, const GLdouble* model, const GLdouble* projection, const GLint* viewport, GLdouble* winX, GLdouble* winY, GLdouble* winZ), (objX, objY, objZ, model, projection, viewport, winX, winY, winZ)) \

// clang-format on

namespace fixedfn {

// One function pointer per row, in list order, GL rows first and GLU rows after. Fields are
// generated, so a row added to either list becomes a field here without further edits. Code that
// fills the struct by position has to expand the same two lists in the same order, or pointers
// land in the wrong fields.
struct Entries {
// Turns a row into a pointer field: X(void, Enable, (GLenum cap), (cap)) becomes void(APIENTRY*
// Enable)(GLenum cap). The parentheses around the parameter list shield its commas, so a row
// counts as four macro arguments however many parameters it has. APIENTRY carries the platform's
// GL calling convention; a pointer without it would not match the system's functions on 32-bit
// Windows.
#define FIXEDFN_ROW(ret, name, params, args) ret(APIENTRY* name) params;
    // The argument column goes unused here; it serves expansions that define a function and pass
    // its parameters on. The helper macro is undefined after each list because the second list
    // needs a different body, which pastes glu onto the field name: Perspective becomes the field
    // gluPerspective.
    FIXEDFN_GL_ENTRIES(FIXEDFN_ROW)
#undef FIXEDFN_ROW
#define FIXEDFN_ROW(ret, name, params, args) ret(APIENTRY* glu##name) params;
    FIXEDFN_GLU_ENTRIES(FIXEDFN_ROW)
#undef FIXEDFN_ROW
};

// Filled with the system's GL before main runs; useLayer() points every row at the layer.
extern Entries api;

}  // namespace fixedfn

#ifndef FIXEDFN_NO_NAME_MAPPING
// clang-format off
#define glEnable(...) (::fixedfn::api.Enable)(__VA_ARGS__)
#define glDisable(...) (::fixedfn::api.Disable)(__VA_ARGS__)
// Being function-like, the macro replaces the name only when an opening parenthesis follows.
// Taking the address of glIsEnabled, or passing it as a callback, still yields the system's
// function and bypasses the table. The expansion is a plain expression, so the result can be used
// directly in a condition.
#define glIsEnabled(...) (::fixedfn::api.IsEnabled)(__VA_ARGS__)
#define glEnableClientState(...) (::fixedfn::api.EnableClientState)(__VA_ARGS__)
#define glDisableClientState(...) (::fixedfn::api.DisableClientState)(__VA_ARGS__)
// The field is read afresh on each call, so a change to the table takes effect at the very next GL
// call. Changing it between glBegin and glEnd would send the start of a primitive to one
// implementation and the rest to the other.
#define glBegin(...) (::fixedfn::api.Begin)(__VA_ARGS__)
// An empty argument list is fine: glEnd() expands to (::fixedfn::api.End)(), which matches the
// row's (void) parameters.
#define glEnd(...) (::fixedfn::api.End)(__VA_ARGS__)
#define glVertex2f(...) (::fixedfn::api.Vertex2f)(__VA_ARGS__)
#define glVertex3f(...) (::fixedfn::api.Vertex3f)(__VA_ARGS__)
#define glVertex3d(...) (::fixedfn::api.Vertex3d)(__VA_ARGS__)
#define glVertex3fv(...) (::fixedfn::api.Vertex3fv)(__VA_ARGS__)
// Float and double forms are separate rows because C entry points have no overloads. Arguments
// convert to the field's parameter types just as with a direct call, so an int or double given to
// glColor3f is narrowed to GLfloat.
#define glColor3d(...) (::fixedfn::api.Color3d)(__VA_ARGS__)
#define glColor3f(...) (::fixedfn::api.Color3f)(__VA_ARGS__)
#define glColor3fv(...) (::fixedfn::api.Color3fv)(__VA_ARGS__)
#define glColor4d(...) (::fixedfn::api.Color4d)(__VA_ARGS__)
#define glColor4f(...) (::fixedfn::api.Color4f)(__VA_ARGS__)
#define glNormal3f(...) (::fixedfn::api.Normal3f)(__VA_ARGS__)
#define glNormal3fv(...) (::fixedfn::api.Normal3fv)(__VA_ARGS__)
#define glTexCoord2f(...) (::fixedfn::api.TexCoord2f)(__VA_ARGS__)
#define glTexCoord2d(...) (::fixedfn::api.TexCoord2d)(__VA_ARGS__)
#define glRectf(...) (::fixedfn::api.Rectf)(__VA_ARGS__)
// Selects the matrix stack that the load, multiply, push, pop, translate, rotate, scale and ortho
// calls below work on, as do gluPerspective and gluLookAt. They share that hidden state, so their
// rows must all lead to the same implementation.
#define glMatrixMode(...) (::fixedfn::api.MatrixMode)(__VA_ARGS__)
#define glLoadIdentity(...) (::fixedfn::api.LoadIdentity)(__VA_ARGS__)
// Reads 16 floats in column-major order, so a translation sits in elements 12, 13 and 14.
#define glLoadMatrixf(...) (::fixedfn::api.LoadMatrixf)(__VA_ARGS__)
#define glMultMatrixf(...) (::fixedfn::api.MultMatrixf)(__VA_ARGS__)
#define glPushMatrix(...) (::fixedfn::api.PushMatrix)(__VA_ARGS__)
#define glPopMatrix(...) (::fixedfn::api.PopMatrix)(__VA_ARGS__)
// Transforms multiply on the right of the current matrix, so the last one issued acts on a vertex
// first. Translating by 5 in x and then scaling by 2 takes x = 1 to 1 * 2 + 5 = 7; the reverse
// order gives (1 + 5) * 2 = 12.
#define glTranslated(...) (::fixedfn::api.Translated)(__VA_ARGS__)
#define glTranslatef(...) (::fixedfn::api.Translatef)(__VA_ARGS__)
#define glRotated(...) (::fixedfn::api.Rotated)(__VA_ARGS__)
#define glRotatef(...) (::fixedfn::api.Rotatef)(__VA_ARGS__)
#define glScaled(...) (::fixedfn::api.Scaled)(__VA_ARGS__)
#define glScalef(...) (::fixedfn::api.Scalef)(__VA_ARGS__)
#define glOrtho(...) (::fixedfn::api.Ortho)(__VA_ARGS__)
#define glViewport(...) (::fixedfn::api.Viewport)(__VA_ARGS__)
#define glScissor(...) (::fixedfn::api.Scissor)(__VA_ARGS__)
// Clearing obeys the scissor box when the scissor test is enabled, and also the colour and depth
// masks. With glDepthMask(GL_FALSE) in force, a depth clear changes nothing.
#define glClear(...) (::fixedfn::api.Clear)(__VA_ARGS__)
#define glClearColor(...) (::fixedfn::api.ClearColor)(__VA_ARGS__)
#define glClearDepth(...) (::fixedfn::api.ClearDepth)(__VA_ARGS__)
#define glColorMask(...) (::fixedfn::api.ColorMask)(__VA_ARGS__)
#define glDepthMask(...) (::fixedfn::api.DepthMask)(__VA_ARGS__)
#define glDepthFunc(...) (::fixedfn::api.DepthFunc)(__VA_ARGS__)
#define glBlendFunc(...) (::fixedfn::api.BlendFunc)(__VA_ARGS__)
#define glAlphaFunc(...) (::fixedfn::api.AlphaFunc)(__VA_ARGS__)
#define glShadeModel(...) (::fixedfn::api.ShadeModel)(__VA_ARGS__)
#define glHint(...) (::fixedfn::api.Hint)(__VA_ARGS__)
#define glPolygonMode(...) (::fixedfn::api.PolygonMode)(__VA_ARGS__)
#define glFlush(...) (::fixedfn::api.Flush)(__VA_ARGS__)
#define glFinish(...) (::fixedfn::api.Finish)(__VA_ARGS__)
#define glGetError(...) (::fixedfn::api.GetError)(__VA_ARGS__)
#define glGetString(...) (::fixedfn::api.GetString)(__VA_ARGS__)
// The queried name decides how many values are written, and the macro checks no sizes: GL_VIEWPORT
// fills four integers, so the caller's array must have room for them.
#define glGetIntegerv(...) (::fixedfn::api.GetIntegerv)(__VA_ARGS__)
#define glGetFloatv(...) (::fixedfn::api.GetFloatv)(__VA_ARGS__)
#define glGetDoublev(...) (::fixedfn::api.GetDoublev)(__VA_ARGS__)
#define glGetBooleanv(...) (::fixedfn::api.GetBooleanv)(__VA_ARGS__)
#define glGetPointerv(...) (::fixedfn::api.GetPointerv)(__VA_ARGS__)
#define glBindTexture(...) (::fixedfn::api.BindTexture)(__VA_ARGS__)
#define glGenTextures(...) (::fixedfn::api.GenTextures)(__VA_ARGS__)
#define glDeleteTextures(...) (::fixedfn::api.DeleteTextures)(__VA_ARGS__)
#define glIsTexture(...) (::fixedfn::api.IsTexture)(__VA_ARGS__)
// A null pixels pointer allocates the level with undefined contents, ready to be filled by
// glTexSubImage2D or glCopyTexSubImage2D.
#define glTexImage2D(...) (::fixedfn::api.TexImage2D)(__VA_ARGS__)
#define glTexSubImage2D(...) (::fixedfn::api.TexSubImage2D)(__VA_ARGS__)
#define glTexParameteri(...) (::fixedfn::api.TexParameteri)(__VA_ARGS__)
#define glGetTexParameteriv(...) (::fixedfn::api.GetTexParameteriv)(__VA_ARGS__)
#define glGetTexLevelParameteriv(...) (::fixedfn::api.GetTexLevelParameteriv)(__VA_ARGS__)
#define glGetTexImage(...) (::fixedfn::api.GetTexImage)(__VA_ARGS__)
#define glCopyTexSubImage2D(...) (::fixedfn::api.CopyTexSubImage2D)(__VA_ARGS__)
#define glTexEnvi(...) (::fixedfn::api.TexEnvi)(__VA_ARGS__)
#define glTexEnvfv(...) (::fixedfn::api.TexEnvfv)(__VA_ARGS__)
#define glGetTexEnviv(...) (::fixedfn::api.GetTexEnviv)(__VA_ARGS__)
#define glTexGeni(...) (::fixedfn::api.TexGeni)(__VA_ARGS__)
// Sets how rows of client memory are laid out for texture uploads and pixel reads. With the
// default alignment of 4, a row of 5 RGB byte pixels takes 15 bytes but the next row starts at
// byte 16, so tightly packed data needs an alignment of 1.
#define glPixelStorei(...) (::fixedfn::api.PixelStorei)(__VA_ARGS__)
#define glPixelTransferi(...) (::fixedfn::api.PixelTransferi)(__VA_ARGS__)
#define glPixelTransferf(...) (::fixedfn::api.PixelTransferf)(__VA_ARGS__)
#define glReadPixels(...) (::fixedfn::api.ReadPixels)(__VA_ARGS__)
#define glFogf(...) (::fixedfn::api.Fogf)(__VA_ARGS__)
#define glFogi(...) (::fixedfn::api.Fogi)(__VA_ARGS__)
#define glFogfv(...) (::fixedfn::api.Fogfv)(__VA_ARGS__)
// A GL_POSITION value is transformed by the modelview matrix current at the time of the call, so
// moving this call across matrix changes moves the light.
#define glLightfv(...) (::fixedfn::api.Lightfv)(__VA_ARGS__)
#define glGetLightfv(...) (::fixedfn::api.GetLightfv)(__VA_ARGS__)
#define glLightModelfv(...) (::fixedfn::api.LightModelfv)(__VA_ARGS__)
#define glMaterialfv(...) (::fixedfn::api.Materialfv)(__VA_ARGS__)
#define glGetMaterialfv(...) (::fixedfn::api.GetMaterialfv)(__VA_ARGS__)
#define glColorMaterial(...) (::fixedfn::api.ColorMaterial)(__VA_ARGS__)
// Array calls record the pointer rather than the vertices, so outside a display list the memory
// must stay valid until the draw calls that read it. A stride of 0 means tightly packed: three
// floats per vertex gives 12 bytes from one to the next.
#define glVertexPointer(...) (::fixedfn::api.VertexPointer)(__VA_ARGS__)
#define glNormalPointer(...) (::fixedfn::api.NormalPointer)(__VA_ARGS__)
#define glColorPointer(...) (::fixedfn::api.ColorPointer)(__VA_ARGS__)
#define glTexCoordPointer(...) (::fixedfn::api.TexCoordPointer)(__VA_ARGS__)
#define glDrawArrays(...) (::fixedfn::api.DrawArrays)(__VA_ARGS__)
#define glDrawElements(...) (::fixedfn::api.DrawElements)(__VA_ARGS__)
// Returns the first of a run of consecutive list names, or 0 if none could be reserved.
#define glGenLists(...) (::fixedfn::api.GenLists)(__VA_ARGS__)
// Most GL calls up to glEndList are recorded instead of only being executed, so the recording, the
// calls inside it and the later glCallList have to reach the same implementation.
#define glNewList(...) (::fixedfn::api.NewList)(__VA_ARGS__)
#define glEndList(...) (::fixedfn::api.EndList)(__VA_ARGS__)
#define glCallList(...) (::fixedfn::api.CallList)(__VA_ARGS__)
#define glIsList(...) (::fixedfn::api.IsList)(__VA_ARGS__)
#define glDeleteLists(...) (::fixedfn::api.DeleteLists)(__VA_ARGS__)
// Each push needs a matching glPopAttrib, since the stack has limited depth and an unmatched push
// leaves the saved state unrestored.
#define glPushAttrib(...) (::fixedfn::api.PushAttrib)(__VA_ARGS__)
#define glPopAttrib(...) (::fixedfn::api.PopAttrib)(__VA_ARGS__)
#define glPushClientAttrib(...) (::fixedfn::api.PushClientAttrib)(__VA_ARGS__)
#define glPopClientAttrib(...) (::fixedfn::api.PopClientAttrib)(__VA_ARGS__)
// Here the field has the same name as the macro. That does not recurse, because the preprocessor
// does not expand a macro again inside its own expansion, and the closing parenthesis after the
// field name keeps it from looking like a call.
#define gluPerspective(...) (::fixedfn::api.gluPerspective)(__VA_ARGS__)
#define gluLookAt(...) (::fixedfn::api.gluLookAt)(__VA_ARGS__)
// Works purely from the matrices and viewport passed in, not from current GL state, so the caller
// has to fetch them first. The GLint result is GL_FALSE on failure and should be checked before
// the window coordinates are used.
#define gluProject(...) (::fixedfn::api.gluProject)(__VA_ARGS__)
// clang-format on
#endif
