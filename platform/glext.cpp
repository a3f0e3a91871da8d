// Extension entry points, resolved by name at first use (each backend's resolve()
// asks its system for them).

#include "platform/gl.h"
#include "platform/program_name.h"

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace glext {

namespace {

// Looks the entry point up once; the alternative name covers drivers that only
// offer the EXT form. A missing entry point cannot be worked around mid-frame.
template <typename Fn>
Fn entry(Fn& cache, const char* name, const char* alternative = nullptr) {
    // A null cache means not looked up yet. The pointer is kept for the whole process, so one
    // found under one context also serves the others.
    if (!cache) {
        cache = reinterpret_cast<Fn>(resolve(name));
        // The second name is asked for only when the first is missing.
        if (!cache && alternative) cache = reinterpret_cast<Fn>(resolve(alternative));
        if (!cache) {
            // Names the preferred form even when both were tried. Since the program ends here,
            // callers can call the result without testing it.
            std::fprintf(stderr, "%s: the GL driver has no %s\n", platform::programName(), name);
            std::exit(1);
        }
    }
    return cache;
}

// These start out null, being of static storage, which is what entry() relies on. Each pointer
// belongs to one entry point: sharing one between two names would call whichever was resolved
// first.
PFNGLACTIVETEXTUREARBPROC pActiveTexture;
PFNGLCLIENTACTIVETEXTUREARBPROC pClientActiveTexture;
PFNGLMULTITEXCOORD2FARBPROC pMultiTexCoord2f;
PFNGLGENFRAMEBUFFERSPROC pGenFramebuffers;
PFNGLBINDFRAMEBUFFERPROC pBindFramebuffer;
PFNGLFRAMEBUFFERRENDERBUFFERPROC pFramebufferRenderbuffer;
PFNGLFRAMEBUFFERTEXTURE2DPROC pFramebufferTexture2D;
PFNGLCHECKFRAMEBUFFERSTATUSPROC pCheckFramebufferStatus;
PFNGLGENRENDERBUFFERSPROC pGenRenderbuffers;
PFNGLBINDRENDERBUFFERPROC pBindRenderbuffer;
PFNGLRENDERBUFFERSTORAGEPROC pRenderbufferStorage;
PFNGLBLITFRAMEBUFFERPROC pBlitFramebuffer;
PFNGLGENQUERIESPROC pGenQueries;
PFNGLBEGINQUERYPROC pBeginQuery;
PFNGLENDQUERYPROC pEndQuery;
PFNGLGETQUERYOBJECTUIVPROC pGetQueryObjectuiv;

}  // namespace

void APIENTRY activeTextureARB(GLenum unit) {
    // The ARB name comes first for the multitexture calls and the core name is the fallback, the
    // reverse of the framebuffer calls below.
    entry(pActiveTexture, "glActiveTextureARB", "glActiveTexture")(unit);
}

void APIENTRY clientActiveTextureARB(GLenum unit) {
    entry(pClientActiveTexture, "glClientActiveTextureARB", "glClientActiveTexture")(unit);
}

void APIENTRY multiTexCoord2fARB(GLenum unit, GLfloat s, GLfloat t) {
    // After the first call the lookup costs one null test, which matters for a call made per
    // vertex.
    entry(pMultiTexCoord2f, "glMultiTexCoord2fARB", "glMultiTexCoord2f")(unit, s, t);
}

bool framebuffersAvailable() {
    // Asks resolve() directly because entry() would end the program on a missing name. The blit is
    // tested apart since the EXT forms come from two extensions, one for the objects and one for
    // blitting; glGenFramebuffers stands for the rest of its group. Nothing is cached, so each
    // call looks the names up again.
    return (resolve("glBlitFramebuffer") || resolve("glBlitFramebufferEXT")) &&
           (resolve("glGenFramebuffers") || resolve("glGenFramebuffersEXT"));
}

void genFramebuffers(GLsizei n, GLuint* ids) {
    entry(pGenFramebuffers, "glGenFramebuffers", "glGenFramebuffersEXT")(n, ids);
}

void bindFramebuffer(GLenum target, GLuint id) {
    entry(pBindFramebuffer, "glBindFramebuffer", "glBindFramebufferEXT")(target, id);
}

void framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget, GLuint renderbuffer) {
    entry(pFramebufferRenderbuffer, "glFramebufferRenderbuffer", "glFramebufferRenderbufferEXT")(
        target, attachment, renderbufferTarget, renderbuffer);
}

void framebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level) {
    entry(pFramebufferTexture2D, "glFramebufferTexture2D", "glFramebufferTexture2DEXT")(target, attachment, textarget,
                                                                                       texture, level);
}

GLenum checkFramebufferStatus(GLenum target) {
    // The result describes the framebuffer bound to target, and is 0 when the call itself raised
    // an error.
    return entry(pCheckFramebufferStatus, "glCheckFramebufferStatus", "glCheckFramebufferStatusEXT")(target);
}

void genRenderbuffers(GLsizei n, GLuint* ids) {
    entry(pGenRenderbuffers, "glGenRenderbuffers", "glGenRenderbuffersEXT")(n, ids);
}

void bindRenderbuffer(GLenum target, GLuint id) {
    entry(pBindRenderbuffer, "glBindRenderbuffer", "glBindRenderbufferEXT")(target, id);
}

void renderbufferStorage(GLenum target, GLenum format, GLsizei width, GLsizei height) {
    // GL returns nothing here: a failed allocation shows only in glGetError or in the
    // framebuffer's status, which is why storageOutOfMemory() looks at both.
    entry(pRenderbufferStorage, "glRenderbufferStorage", "glRenderbufferStorageEXT")(target, format, width, height);
}

void blitFramebuffer(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1,
                     GLint dstY1, GLbitfield mask, GLenum filter) {
    // Both rectangles are given as opposite corners, not as a corner and a size, so blitShow
    // passes x + width and y + height.
    entry(pBlitFramebuffer, "glBlitFramebuffer", "glBlitFramebufferEXT")(srcX0, srcY0, srcX1, srcY1, dstX0, dstY0,
                                                                         dstX1, dstY1, mask, filter);
}

bool queriesAvailable() {
    // One name stands for all the query calls. Ask this before using them, as entry() exits when a
    // name is missing.
    return resolve("glBeginQuery") || resolve("glBeginQueryARB");
}

void genQueries(GLsizei n, GLuint* ids) { entry(pGenQueries, "glGenQueries", "glGenQueriesARB")(n, ids); }

void beginQuery(GLenum target, GLuint id) { entry(pBeginQuery, "glBeginQuery", "glBeginQueryARB")(target, id); }

void endQuery(GLenum target) { entry(pEndQuery, "glEndQuery", "glEndQueryARB")(target); }

void getQueryObjectuiv(GLuint id, GLenum name, GLuint* value) {
    // Asking for GL_QUERY_RESULT waits until the GL has finished the query;
    // GL_QUERY_RESULT_AVAILABLE asks without waiting.
    entry(pGetQueryObjectuiv, "glGetQueryObjectuiv", "glGetQueryObjectuivARB")(id, name, value);
}

}  // namespace glext
}  // namespace platform
