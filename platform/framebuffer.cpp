// The show's framebuffer and the offscreen surface's (see framebuffer.h).

#include "platform/framebuffer.h"

#include "platform/gl.h"

#include <cstdio>

namespace platform {
namespace framebuffer {
namespace {

// Creates the renderbuffer-backed framebuffers that the show and the offscreen surface draw into,
// and copies the show's picture to the window or to memory. setUpShow has to succeed first: it
// records the id and size that blitShow, the bind functions and readShow then use unchecked.
// createOffscreen keeps no id here but hands it to its caller. Both creators note in outOfMemory
// whether storage was lacking, which framebufferOutOfMemory reports.
GLuint showFramebuffer = 0;
int showWidth = 0;
int showHeight = 0;
bool outOfMemory = false;

// Whether the bound framebuffer lacks the storage just asked for: the driver found
// no memory for it. Some drivers say so with GL_OUT_OF_MEMORY; the software
// renderer says nothing and leaves the attachment without an image, which for
// these plain formats within the size limit has no other cause.
bool storageOutOfMemory() {
    bool lacking = false;
    // GL hands out one error flag per call, so the loop runs until none is left. An error still
    // pending from earlier GL calls is counted too.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        if (error == GL_OUT_OF_MEMORY) lacking = true;
    // The status covers whatever is bound to GL_FRAMEBUFFER, so callers must attach both
    // renderbuffers before asking.
    return lacking || glext::checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT;
}

}  // namespace

bool setUpShow(int width, int height, const char** why) {
    // Once the object exists, width and height are ignored: it keeps the size it was created with.
    if (showFramebuffer != 0) {
        glext::bindFramebuffer(GL_FRAMEBUFFER, showFramebuffer);
        return true;
    }
    if (!glext::framebuffersAvailable()) {
        if (why) *why = "the GL offers no framebuffer objects";
        return false;
    }
    // The largest picture the renderer can draw into: past it, say so with its limit.
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // Both limits apply, so the smaller one counts on each axis: a renderbuffer limit of 16384
    // with a viewport limit of 8192 x 8192 allows 8192 x 8192.
    const GLint most[2] = {viewport[0] < largest ? viewport[0] : largest, viewport[1] < largest ? viewport[1] : largest};
    // If the query left largest at 0, the limit is unknown and the test is skipped.
    if (largest > 0 && (width > most[0] || height > most[1])) {
        // Static because *why still points here after the return; the next refusal for size
        // overwrites the text.
        static char text[128];
        std::snprintf(text, sizeof text, "a picture of %dx%d is past the renderer's limit of %dx%d", width, height,
                      most[0], most[1]);
        if (why) *why = text;
        return false;
    }
    showWidth = width;
    showHeight = height;
    GLuint colour = 0;
    GLuint depth = 0;
    glext::genFramebuffers(1, &showFramebuffer);
    glext::genRenderbuffers(1, &colour);
    glext::genRenderbuffers(1, &depth);
    glext::bindRenderbuffer(GL_RENDERBUFFER, colour);
    // No alpha channel, like the window it stands for: destination alpha reads as 1.
    glext::renderbufferStorage(GL_RENDERBUFFER, GL_RGB8, width, height);
    glext::bindRenderbuffer(GL_RENDERBUFFER, depth);
    glext::renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    // The attach calls below act on the bound framebuffer, so this has to come before them.
    glext::bindFramebuffer(GL_FRAMEBUFFER, showFramebuffer);
    glext::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glext::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    outOfMemory = storageOutOfMemory();
    if (outOfMemory) {
        static char text[96];
        std::snprintf(text, sizeof text, "out of memory for the show's framebuffer of %dx%d", width, height);
        if (why) *why = text;
        return false;
    }
    if (glext::checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        if (why) *why = "the show's framebuffer is incomplete";
        return false;
    }
    // New renderbuffers hold undefined pixels, and the show may draw over its previous frame, so
    // the first one needs a defined start.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

void blitShow(int drawableWidth, int drawableHeight) {
    // Largest 4:3 rectangle that fits, centred; the rest stays black.
    int width = drawableWidth;
    // Multiplying before dividing keeps the integer result exact to the pixel. For a 640x480 show
    // in a 1920x1080 window this gives 1440, which is too high, so height becomes 1080 and width
    // 1080 * 640 / 480 = 1440, with x = 240 and y = 0. showWidth and showHeight must not be zero
    // here.
    int height = drawableWidth * showHeight / showWidth;
    if (height > drawableHeight) {
        height = drawableHeight;
        width = drawableHeight * showWidth / showHeight;
    }
    const int x = (drawableWidth - width) / 2;
    const int y = (drawableHeight - height) / 2;

    glext::bindFramebuffer(GL_READ_FRAMEBUFFER, showFramebuffer);
    glext::bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The show's own GL state must come out of this untouched.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    // A scissor left on by the show would crop both the clear and the blit.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // With no bars the blit covers every pixel of the window, so the clear can be left out.
    if (width != drawableWidth || height != drawableHeight) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // At equal size each pixel is copied as it is; linear filtering is only wanted when the
    // picture is scaled.
    const bool sameSize = width == showWidth && height == showHeight;
    glext::blitFramebuffer(0, 0, showWidth, showHeight, x, y, x + width, y + height, GL_COLOR_BUFFER_BIT,
                           sameSize ? GL_NEAREST : GL_LINEAR);
    glPopAttrib();
}

void bindShow() { glext::bindFramebuffer(GL_FRAMEBUFFER, showFramebuffer); }

// blitShow already leaves the show's framebuffer bound for reading, so only the draw binding has
// to go back.
void bindShowForDrawing() { glext::bindFramebuffer(GL_DRAW_FRAMEBUFFER, showFramebuffer); }

void readShow(unsigned char* rgb) {
    glext::bindFramebuffer(GL_READ_FRAMEBUFFER, showFramebuffer);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // Rows must follow each other without padding: at a width of 642 a row is 1926 bytes, which
    // the default alignment of 4 would stretch to 1928 and so overrun a buffer of width x height x
    // 3.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(0, 0, showWidth, showHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    glPopClientAttrib();
}

bool createOffscreen(int width, int height, unsigned* framebufferId) {
    if (!glext::framebuffersAvailable()) return false;
    GLuint colour = 0;
    GLuint depth = 0;
    GLuint framebuffer = 0;
    glext::genRenderbuffers(1, &colour);
    glext::bindRenderbuffer(GL_RENDERBUFFER, colour);
    glext::renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glext::genRenderbuffers(1, &depth);
    glext::bindRenderbuffer(GL_RENDERBUFFER, depth);
    glext::renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glext::genFramebuffers(1, &framebuffer);
    glext::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glext::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glext::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    // Read before the completeness test, so that a failure for lack of memory can be told from
    // other causes.
    outOfMemory = storageOutOfMemory();
    if (outOfMemory || glext::checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    // setUpShow leaves the viewport alone; here it is set to cover the whole new surface.
    glViewport(0, 0, width, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    *framebufferId = framebuffer;
    return true;
}

}  // namespace framebuffer

// Holds the result of the last attempt that got as far as asking for storage.
bool framebufferOutOfMemory() { return framebuffer::outOfMemory; }

}  // namespace platform
