// The show's one way to reach OpenGL and GLU.
//
// OpenGL 1.1 and GLU come straight from the system (Mesa). Everything newer is an
// extension entry point, looked up by name the first time it is called; a driver
// that lacks one ends the program with one line on stderr naming it.
//
// The three multitexture calls keep their usual names through macros, so scene code
// reads as plain GL; the framebuffer calls are for the platform layer itself.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glext.h>

// On Linux every GL 1.1 and GLU name the show calls goes through one table, which
// leads to the system's GL or to the fixed-function layer (DEMO_GL=gles3).
#ifdef DEMO_GL_LAYER
#include "platform/fixed_function/entries.h"
#endif

namespace platform {
namespace glext {

void* resolve(const char* name);  // null when the driver does not have it

void APIENTRY activeTextureARB(GLenum unit);
void APIENTRY clientActiveTextureARB(GLenum unit);
void APIENTRY multiTexCoord2fARB(GLenum unit, GLfloat s, GLfloat t);

bool framebuffersAvailable();
void genFramebuffers(GLsizei n, GLuint* ids);
void bindFramebuffer(GLenum target, GLuint id);
void framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget, GLuint renderbuffer);
void framebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level);
GLenum checkFramebufferStatus(GLenum target);
void genRenderbuffers(GLsizei n, GLuint* ids);
void bindRenderbuffer(GLenum target, GLuint id);
void renderbufferStorage(GLenum target, GLenum format, GLsizei width, GLsizei height);
void blitFramebuffer(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1,
                     GLint dstY1, GLbitfield mask, GLenum filter);

// Occlusion queries, for the timedemo's fragment counts (never used by the show).
bool queriesAvailable();
void genQueries(GLsizei n, GLuint* ids);
void beginQuery(GLenum target, GLuint id);
void endQuery(GLenum target);
void getQueryObjectuiv(GLuint id, GLenum name, GLuint* value);

}  // namespace glext
}  // namespace platform

#define glActiveTextureARB platform::glext::activeTextureARB
#define glClientActiveTextureARB platform::glext::clientActiveTextureARB
#define glMultiTexCoord2fARB platform::glext::multiTexCoord2fARB
