// Pictures through the layer: uploads, copies and read-backs, with the pack and
// unpack settings and pixel-transfer scale and bias done here (GLES has neither in
// full). Read-backs go through a framebuffer: GLES reads RGBA bytes only and cannot
// read a texture itself.
#include "platform/fixed_function/layer.h"

#include <cmath>
#include <cstring>

namespace fixedfn {

namespace {

// With GL_UNSIGNED_BYTE as the one type let through beside the float paths, the component count is
// also the bytes per pixel. Zero doubles as "format not handled": validUpload, ReadPixels and
// GetTexImage test for it before they size any buffer.
int components(GLenum format) {
    switch (format) {
        case GL_RGB: return 3;
        case GL_RGBA: return 4;
        case GL_LUMINANCE:
        case GL_ALPHA:
        case GL_RED:
        case GL_GREEN:
        case GL_BLUE: return 1;
        case GL_LUMINANCE_ALPHA: return 2;
        default: return 0;
    }
}

// Reduces what the caller asks for to one of five unsized formats, which TexImage2D then passes to
// GLES as both internal format and format, since GLES wants the two to match. The plain numbers 1
// to 4 are the old GL component counts. Zero means not accepted and becomes GL_INVALID_VALUE in
// TexImage2D.
GLenum baseFormat(GLint internal) {
    switch (internal) {
        case 1:
        case GL_LUMINANCE:
        case GL_LUMINANCE8: return GL_LUMINANCE;
        case 2:
        case GL_LUMINANCE_ALPHA:
        case GL_LUMINANCE8_ALPHA8: return GL_LUMINANCE_ALPHA;
        case 3:
        case GL_RGB:
        case GL_RGB8:
        case GL_RGB5: return GL_RGB;
        case 4:
        case GL_RGBA:
        case GL_RGBA8: return GL_RGBA;
        case GL_ALPHA:
        case GL_ALPHA8: return GL_ALPHA;
        default: return 0;
    }
}

// Bytes from one row to the next under an alignment and row length.
std::size_t rowStride(int width, int rowLength, int bytesPerPixel, int alignment) {
    // A row length of 0 means the rows in memory are exactly as wide as the picture.
    const std::size_t row = static_cast<std::size_t>(rowLength > 0 ? rowLength : width) * bytesPerPixel;
    // Rounds up to a multiple of the alignment: 3 RGB pixels are 9 bytes, and under alignment 4
    // that gives (9 + 3) / 4 * 4 = 12.
    return (row + alignment - 1) / alignment * alignment;
}

// A pixel of `format` as RGBA floats (luminance spreads to rgb; missing alpha is 1).
void toRgba(const unsigned char* p, GLenum format, float out[4]) {
    // Defaults for the channels a format lacks: GL_ALPHA comes out as black with its own alpha,
    // GL_RED as red with alpha 1.
    out[0] = out[1] = out[2] = 0, out[3] = 1;
    switch (format) {
        case GL_RGB: out[0] = p[0] / 255.0f, out[1] = p[1] / 255.0f, out[2] = p[2] / 255.0f; break;
        case GL_RGBA:
            for (int i = 0; i < 4; ++i) out[i] = p[i] / 255.0f;
            break;
        case GL_LUMINANCE: out[0] = out[1] = out[2] = p[0] / 255.0f; break;
        case GL_LUMINANCE_ALPHA: out[0] = out[1] = out[2] = p[0] / 255.0f, out[3] = p[1] / 255.0f; break;
        case GL_ALPHA: out[3] = p[0] / 255.0f; break;
        case GL_RED: out[0] = p[0] / 255.0f; break;
        case GL_GREEN: out[1] = p[0] / 255.0f; break;
        case GL_BLUE: out[2] = p[0] / 255.0f; break;
        default: break;
    }
}

unsigned char toByte(float v) {
    // Clamped before the cast, because a value outside 0 to 255 doesn't fit the byte. Rounding to
    // nearest makes a byte survive the trip through toRgba and back, where truncation could lose
    // one.
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<unsigned char>(std::lround(v * 255.0f));
}

// RGBA floats written as `format`. Reading luminance sums red, green and blue, as GL does.
void fromRgba(const float in[4], GLenum format, bool reading, unsigned char* p) {
    switch (format) {
        case GL_RGB: p[0] = toByte(in[0]), p[1] = toByte(in[1]), p[2] = toByte(in[2]); break;
        case GL_RGBA:
            for (int i = 0; i < 4; ++i) p[i] = toByte(in[i]);
            break;
        // Uploads and copies into a texture pass reading as false and take red alone, so a grey of
        // 100 stays 100. Read-backs sum the channels: 100, 50, 25 gives 175, and a grey of 100
        // gives 300, which toByte clamps to 255.
        case GL_LUMINANCE: p[0] = toByte(reading ? in[0] + in[1] + in[2] : in[0]); break;
        case GL_LUMINANCE_ALPHA: p[0] = toByte(reading ? in[0] + in[1] + in[2] : in[0]), p[1] = toByte(in[3]); break;
        case GL_ALPHA: p[0] = toByte(in[3]); break;
        case GL_RED: p[0] = toByte(in[0]); break;
        case GL_GREEN: p[0] = toByte(in[1]); break;
        case GL_BLUE: p[0] = toByte(in[2]); break;
        default: break;
    }
}

void transfer(const PixelTransfer& t, float v[4]) {
    // Scale first, then bias: 0.5 with scale 2 and bias 0.25 gives 1.25, which the next line
    // clamps to 1. Alpha goes through the same steps as the colours.
    for (int i = 0; i < 4; ++i) v[i] = v[i] * t.scale[i] + t.bias[i];
    for (int i = 0; i < 4; ++i) v[i] = v[i] < 0 ? 0 : (v[i] > 1 ? 1 : v[i]);
}

// The caller's pixels (unpack settings, its format) as tight rows of `base`.
std::vector<unsigned char> unpack(const Context& c, const void* pixels, int width, int height, GLenum format, GLenum base) {
    // The caller must have ruled out null pixels and unknown formats already. The result has no
    // padding between rows, so it must be uploaded with GLES's unpack alignment at 1.
    const PixelStore& store = c.c.store;
    const int inBytes = components(format);
    const int outBytes = components(base);
    const std::size_t stride = rowStride(width, store.unpackRowLength, inBytes, store.unpackAlignment);
    std::vector<unsigned char> out(static_cast<std::size_t>(width) * height * outBytes);
    // Skipped rows count in whole strides, skipped pixels in pixels of the caller's format: 2 rows
    // and 1 pixel of RGB at stride 12 start at byte 2 * 12 + 3 = 27.
    const unsigned char* in = static_cast<const unsigned char*>(pixels) + store.unpackSkipRows * stride +
                              static_cast<std::size_t>(store.unpackSkipPixels) * inBytes;
    // Rows can be copied as bytes only when neither the format nor the values change; otherwise
    // each pixel goes through floats.
    const bool plain = format == base && c.s.transfer.identity();
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = in + y * stride;
        unsigned char* to = &out[static_cast<std::size_t>(y) * width * outBytes];
        if (plain) {
            std::memcpy(to, row, static_cast<std::size_t>(width) * outBytes);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            float v[4];
            toRgba(row + x * inBytes, format, v);
            transfer(c.s.transfer, v);
            fromRgba(v, base, false, to + x * outBytes);
        }
    }
    return out;
}

// RGBA bytes (bottom row first, tight) written to the caller's memory as `format`
// with the pack settings and pixel transfer.
void pack(const Context& c, const unsigned char* rgba, int width, int height, GLenum format, void* pixels) {
    const PixelStore& store = c.c.store;
    const int outBytes = components(format);
    const std::size_t stride = rowStride(width, store.packRowLength, outBytes, store.packAlignment);
    // The caller's memory must hold the skipped rows and pixels as well as the picture. Those, and
    // the padding at the row ends, are left unwritten.
    unsigned char* out = static_cast<unsigned char*>(pixels) + store.packSkipRows * stride +
                         static_cast<std::size_t>(store.packSkipPixels) * outBytes;
    const bool identity = c.s.transfer.identity();
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = rgba + static_cast<std::size_t>(y) * width * 4;
        unsigned char* to = out + y * stride;
        // This and the RGB case below are shortcuts: with identity transfer they give the same
        // bytes as the float path further down.
        if (identity && format == GL_RGBA) {
            std::memcpy(to, row, static_cast<std::size_t>(width) * 4);
            continue;
        }
        if (identity && format == GL_RGB) {
            for (int x = 0; x < width; ++x) to[3 * x] = row[4 * x], to[3 * x + 1] = row[4 * x + 1], to[3 * x + 2] = row[4 * x + 2];
            continue;
        }
        for (int x = 0; x < width; ++x) {
            float v[4];
            toRgba(row + 4 * x, GL_RGBA, v);
            transfer(c.s.transfer, v);
            fromRgba(v, format, true, to + x * outBytes);
        }
    }
}

// Made on first use and shared by CopyTexSubImage2D, as a draw target, and GetTexImage, as a read
// source. Each takes its texture off again when done.
GLuint scratchFramebuffer = 0;

GLuint scratch() {
    if (!scratchFramebuffer) es.GenFramebuffers(1, &scratchFramebuffer);
    return scratchFramebuffer;
}

// Reads from whichever framebuffer is bound for reading, so callers must set that up first. RGBA
// rows are multiples of 4 bytes, so GLES's default pack alignment of 4 adds no padding and the
// buffer is filled exactly.
std::vector<unsigned char> readRgba(int x, int y, int width, int height) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    es.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// The first failing check decides which error is set. Zero width or height passes.
bool validUpload(GLenum target, GLint level, GLsizei width, GLsizei height, GLenum format, GLenum type) {
    if (target != GL_TEXTURE_2D) {
        setError(GL_INVALID_ENUM);
        return false;
    }
    if (level < 0 || width < 0 || height < 0) {
        setError(GL_INVALID_VALUE);
        return false;
    }
    if (components(format) == 0 || type != GL_UNSIGNED_BYTE) {
        setError(GL_INVALID_ENUM);
        return false;
    }
    return true;
}

// Gate at the top of each entry point here: true means there is a context and no begin/end pair is
// open. Without a context the call is dropped with no error.
bool outside() {
    Context* c = current();
    if (!c) return false;
    if (c->inBegin) {
        setError(GL_INVALID_OPERATION);
        return false;
    }
    // Vertices still waiting belong to calls made earlier, so they must be drawn before a texture
    // changes or the framebuffer is read.
    flushVertices();
    return true;
}

}  // namespace

namespace layer {

void APIENTRY TexImage2D(GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height, GLint border,
                         GLenum format, GLenum type, const GLvoid* pixels) {
    if (!outside()) return;
    Context& c = *current();
    // Must come before validUpload, which refuses GL_FLOAT.
    if (internal == GL_RGBA32F && format == GL_RGBA && type == GL_FLOAT && target == GL_TEXTURE_2D) {
        // Float tables go up as they are (nothing of the show reaches this without the
        // program extension, which the layer lacks).
        bindForEditing();
        // These rows go to GLES straight from the caller, so the caller's alignment applies. It
        // goes back to 1 afterwards because the other uploads send tight rows: 9-byte rows read
        // under alignment 4 would be taken as 12 and the picture would shear.
        es.PixelStorei(GL_UNPACK_ALIGNMENT, c.c.store.unpackAlignment);
        es.TexImage2D(GL_TEXTURE_2D, level, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, pixels);
        es.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        TextureInfo& info = boundTextureInfo();
        info.width = width, info.height = height, info.base = GL_RGBA, info.internal = GL_RGBA32F;
        c.keyDirty = true;
        return;
    }
    if (!validUpload(target, level, width, height, format, type)) return;
    const GLenum base = baseFormat(internal);
    if (base == 0) return setError(GL_INVALID_VALUE);
    if (border != 0) return setError(GL_INVALID_VALUE);  // refused: no borders
    bindForEditing();
    // Null pixels still allocate the storage and record its size and format, so TexSubImage2D can
    // fill it later.
    if (pixels) {
        const std::vector<unsigned char> data = unpack(c, pixels, width, height, format, base);
        es.TexImage2D(GL_TEXTURE_2D, level, base, width, height, 0, base, GL_UNSIGNED_BYTE, data.data());
    } else {
        es.TexImage2D(GL_TEXTURE_2D, level, base, width, height, 0, base, GL_UNSIGNED_BYTE, nullptr);
    }
    // The record describes level 0 only; uploading a smaller level must not overwrite the size
    // that later bounds checks and GetTexImage use.
    if (level == 0) {
        TextureInfo& info = boundTextureInfo();
        info.width = width, info.height = height, info.base = base, info.internal = static_cast<GLenum>(internal);
    }
    // Set wherever an image is defined. The sub-image calls don't set it, as they leave size and
    // format alone.
    c.keyDirty = true;
}

void APIENTRY TexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                            GLenum type, const GLvoid* pixels) {
    if (!outside()) return;
    Context& c = *current();
    TextureInfo& info = boundTextureInfo();
    // Goes by the internal format TexImage2D recorded, so float data reaches only a texture
    // defined as float.
    if (target == GL_TEXTURE_2D && type == GL_FLOAT && info.internal == GL_RGBA32F) {
        bindForEditing();
        es.PixelStorei(GL_UNPACK_ALIGNMENT, c.c.store.unpackAlignment);
        es.TexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, format, GL_FLOAT, pixels);
        es.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        return;
    }
    if (!validUpload(target, level, width, height, format, type)) return;
    // A base of 0 means no image has been recorded for this texture, so there is nothing to
    // update.
    if (info.base == 0) return setError(GL_INVALID_OPERATION);
    // For a texture 64 wide, x = 60 with width 8 ends at 68 and is refused.
    if (x < 0 || y < 0 || x + width > info.width || y + height > info.height) return setError(GL_INVALID_VALUE);
    // Placed after the checks, so a bad call still reports its error, and before unpack, which
    // would read through the pointer.
    if (!pixels) return;
    bindForEditing();
    // Converted to the texture's own base, not the caller's format, because GLES wants the upload
    // to match the format the texture was defined with.
    const std::vector<unsigned char> data = unpack(c, pixels, width, height, format, info.base);
    es.TexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, info.base, GL_UNSIGNED_BYTE, data.data());
}

void APIENTRY CopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y,
                                GLsizei width, GLsizei height) {
    if (!outside()) return;
    Context& c = *current();
    if (target != GL_TEXTURE_2D) return setError(GL_INVALID_ENUM);
    TextureInfo& info = boundTextureInfo();
    if (info.base == 0) return setError(GL_INVALID_OPERATION);
    if (level < 0 || width < 0 || height < 0 || xoffset < 0 || yoffset < 0 || xoffset + width > info.width ||
        yoffset + height > info.height)
        return setError(GL_INVALID_VALUE);
    if (width == 0 || height == 0) return;
    applyFramebufferState();
    const GLuint name = bindForEditing();
    if (c.s.transfer.identity()) {
        // Empties GLES's error queue so that the check after the copy answers for that copy alone.
        while (es.GetError() != GL_NO_ERROR) {
        }
        es.CopyTexSubImage2D(GL_TEXTURE_2D, level, xoffset, yoffset, x, y, width, height);
        if (es.GetError() == GL_NO_ERROR) return;
        // GLES copies only into formats with no more components than the source
        // (no alpha from the show's RGB picture): a blit has no such rule.
        realDrawFramebuffer(scratch());
        // The texture becomes the draw side while the read side stays the source picture.
        es.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, level);
        // The scissor clips blits too, so it is off for this one and comes back only if the
        // context has it on.
        es.Disable(GL_SCISSOR_TEST);
        // Takes corners, not sizes. Both rectangles have the same size, so pixels map one to one.
        es.BlitFramebuffer(x, y, x + width, y + height, xoffset, yoffset, xoffset + width, yoffset + height,
                           GL_COLOR_BUFFER_BIT, GL_NEAREST);
        if (c.s.scissorTest) es.Enable(GL_SCISSOR_TEST);
        es.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        applyFramebufferState();
        return;
    }
    // Scale and bias on the way: read, change, upload.
    std::vector<unsigned char> rgba = readRgba(x, y, width, height);
    std::vector<unsigned char> out(static_cast<std::size_t>(width) * height * components(info.base));
    const int bytes = components(info.base);
    // One flat loop is enough as both buffers are tight: pixel i starts at 4 * i in the source and
    // bytes * i in the result.
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
        float v[4];
        toRgba(&rgba[4 * i], GL_RGBA, v);
        transfer(c.s.transfer, v);
        fromRgba(v, info.base, false, &out[bytes * i]);
    }
    es.TexSubImage2D(GL_TEXTURE_2D, level, xoffset, yoffset, width, height, info.base, GL_UNSIGNED_BYTE, out.data());
}

void APIENTRY ReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid* pixels) {
    if (!outside()) return;
    if (width < 0 || height < 0) return setError(GL_INVALID_VALUE);
    if (components(format) == 0 || type != GL_UNSIGNED_BYTE) return setError(GL_INVALID_ENUM);
    // Comes after the checks, so an empty read with a bad format still sets its error.
    if (width == 0 || height == 0) return;
    Context& c = *current();
    applyFramebufferState();
    const std::vector<unsigned char> rgba = readRgba(x, y, width, height);
    pack(c, rgba.data(), width, height, format, pixels);
}

void APIENTRY GetTexImage(GLenum target, GLint level, GLenum format, GLenum type, GLvoid* pixels) {
    if (!outside()) return;
    if (target != GL_TEXTURE_2D) return setError(GL_INVALID_ENUM);
    if (components(format) == 0 || type != GL_UNSIGNED_BYTE) return setError(GL_INVALID_ENUM);
    if (level != 0) return setError(GL_INVALID_VALUE);
    Context& c = *current();
    const TextureInfo& info = boundTextureInfo();
    // With no image recorded the caller's memory is left as it was and no error is set.
    if (info.base == 0) return;
    if (info.base != GL_RGB && info.base != GL_RGBA) return setError(GL_INVALID_OPERATION);  // not renderable in GLES
    // Attaching goes by texture name, so the texture needn't be bound for editing.
    const GLuint name = c.s.units[c.s.activeUnit].bound;
    realReadFramebuffer(scratch());
    es.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    const std::vector<unsigned char> rgba = readRgba(0, 0, info.width, info.height);
    // Detached, then applyFramebufferState takes the scratch framebuffer out of use, before pack
    // touches the caller's memory.
    es.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    applyFramebufferState();
    pack(c, rgba.data(), info.width, info.height, format, pixels);
}

}  // namespace layer

}  // namespace fixedfn
