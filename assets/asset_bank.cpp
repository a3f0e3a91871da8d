// AssetBank: texture loaders and mesh slots (see asset_bank.h).
//
// Sections: failures | decoding pictures | texture loaders | meshes

#include "assets/asset_bank.h"
#include "platform/program_name.h"

#include "assets/jpeg_decoder.h"
#include "assets/mesh_3dc.h"
#include "platform/data_file.h"

#include <cstdio>
#include <cstdlib>
#include <new>

// ---- failures --------------------------------------------------------------------------

namespace {

// A picture the show needs is missing or broken: nothing sensible can be drawn without
// it, so stop here and say which file it was.
[[noreturn]] void textureFailure(const char* path, const char* what, int code) {
    // Code 0 marks a failure that did not come from the decoder, so the message leaves the code
    // out.
    if (code) std::fprintf(stderr, "%s: texture %s: %s (decoder error %d)\n", platform::programName(), path, what, code);
    else std::fprintf(stderr, "%s: texture %s: %s\n", platform::programName(), path, what);
    std::exit(1);
}

// The decoder's words for what is wrong with the file, and its code.
[[noreturn]] void undecodable(const char* path, const JpegDecoder& decoder) {
    textureFailure(path, jpegErrorText(decoder.errorCode()), decoder.errorCode());
}

// Turns a scene-local id into an index into textures: base 4000 and id 12 give 4012. The loaders
// call it before opening a file, so a bad id ends the program before any decoding.
int entryFor(int base, int id, const char* path) {
    const int entry = base + id;
    if (entry < 0 || entry >= AssetBank::kTextureCount) textureFailure(path, "texture id out of range", 0);
    return entry;
}

// ---- decoding pictures -------------------------------------------------------------------

void openPicture(FileStream& stream, const char* path) {
    const char* why = nullptr;
    std::FILE* file = platform::openDataFile(path, &why);
    if (!file) textureFailure(path, why, 0);
    // The stream owns the file from here on and closes the one it held before, which is how
    // loadTextureWithAlpha moves from the colour picture to the mask with a single stream.
    stream.adopt(file);
}

void beginPicture(JpegDecoder& decoder, const char* path) {
    // The constructor already reads the headers and may have failed, so its error is looked at
    // before begin is called.
    if (decoder.errorCode() || decoder.begin()) undecodable(path, decoder);
}

const unsigned char* nextRow(JpegDecoder& decoder, const char* path) {
    unsigned char* row = nullptr;
    int length = 0;
    // Any result but 0 counts as failure, including 1 for no rows left, so callers must ask for
    // exactly height rows. The returned row is valid only until the next call.
    if (decoder.decodeRow(&row, &length) != 0) undecodable(path, decoder);
    return row;
}

// A mesh is as much a part of the picture as a texture: missing or damaged, it ends
// the program the same way.
[[noreturn]] void meshFailure(const char* path, const char* what) {
    std::fprintf(stderr, "%s: mesh %s: %s\n", platform::programName(), path, what);
    std::exit(1);
}

unsigned char* allocatePixels(long long bytes, const char* path) {
    // Asks for at least one byte, so a null pointer can only mean that memory ran out. The size is
    // a long long because callers multiply picture dimensions.
    unsigned char* p = new (std::nothrow) unsigned char[bytes > 0 ? bytes : 1]();
    if (!p) textureFailure(path, "out of memory", 0);
    return p;
}

// Decodes path into a tightly packed RGB buffer holding the bottom row first (what GL
// expects for t = 0 at the bottom). Grey pictures are expanded to RGB.
unsigned char* decodeRgb(FileStream& stream, const char* path, int& width, int& height) {
    openPicture(stream, path);
    JpegDecoder decoder(&stream, true);
    beginPicture(decoder, path);
    width = decoder.width();
    height = decoder.height();
    // Only valid after begin: 4 for colour, 1 for grey. It serves both as the step through the row
    // and as the test for grey below.
    const int bpp = decoder.bytesPerPixel();
    unsigned char* rgb = allocatePixels(3LL * width * height, path);
    for (int r = 0; r < height; ++r) {
        const unsigned char* in = nextRow(decoder, path);
        // Rows arrive top first and are stored from the end backwards. In a picture 10 wide and 4
        // high, row 0 goes to byte 90, the start of the last stored row, and row 3 to byte 0.
        unsigned char* out = rgb + 3LL * width * (height - 1 - r);
        for (int x = 0; x < width; ++x, in += bpp, out += 3) {
            out[0] = in[0];
            // A grey row has one byte per pixel, so that byte is used for all three channels.
            out[1] = in[bpp == 4 ? 1 : 0];
            out[2] = in[bpp == 4 ? 2 : 0];
        }
    }
    // The caller owns the buffer and frees it with delete[].
    return rgb;
}

// ---- texture loaders ---------------------------------------------------------------------

GLuint makeTexture(GLuint* slot, int components, GLenum format, int width, int height, const unsigned char* pixels) {
    GLuint name = 0;
    glGenTextures(1, &name);
    *slot = name;
    glBindTexture(GL_TEXTURE_2D, name);
    // GL copies the pixels during this call, so the loaders can free their buffers as soon as
    // makeTexture returns.
    glTexImage2D(GL_TEXTURE_2D, 0, components, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps; without this
    // line the texture would be incomplete and not be applied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return name;
}

}  // namespace

void AssetBank::loadTexture(const char* path, int id) {
    const int entry = entryFor(textureBase, id, path);
    FileStream stream;
    int width = 0, height = 0;
    unsigned char* rgb = decodeRgb(stream, path, width, height);
    makeTexture(&textures[entry], 3, GL_RGB, width, height, rgb);
    delete[] rgb;
}

void AssetBank::loadTextureWithAlpha(const char* colourPath, const char* alphaPath, int id) {
    const int entry = entryFor(textureBase, id, colourPath);
    FileStream stream;
    int width = 0, height = 0;
    unsigned char* rgb = decodeRgb(stream, colourPath, width, height);

    openPicture(stream, alphaPath);
    JpegDecoder mask(&stream, true);
    // The size is compared before begin, as the headers are enough for it and a mismatch then
    // costs no decoding. The error check has to come first, because after a failure the size may
    // never have been read.
    if (mask.errorCode()) undecodable(alphaPath, mask);
    if (mask.width() != width || mask.height() != height) {
        std::fprintf(stderr, "%s: texture %s: mask is %dx%d but %s is %dx%d\n", platform::programName(), alphaPath, mask.width(),
                     mask.height(), colourPath, width, height);
        std::exit(1);
    }
    beginPicture(mask, alphaPath);
    const int bpp = mask.bytesPerPixel();
    unsigned char* rgba = allocatePixels(4LL * width * height, alphaPath);
    for (int k = 0; k < height; ++k) {
        const unsigned char* in = nextRow(mask, alphaPath);
        // The flipped position, counted in pixels so that it serves both buffers. With width 4 and
        // height 3, mask row 0 gives 8: byte 24 in rgb and byte 32 in rgba.
        const long long target = static_cast<long long>(height - 1 - k) * width;
        const unsigned char* colour = rgb + 3 * target;
        unsigned char* out = rgba + 4 * target;
        for (int x = 0; x < width; ++x) {
            out[4 * x] = colour[3 * x];
            out[4 * x + 1] = colour[3 * x + 1];
            out[4 * x + 2] = colour[3 * x + 2];
            out[4 * x + 3] = in[x * bpp + (bpp == 4 ? 1 : 0)];  // alpha is the mask's green
        }
    }
    makeTexture(&textures[entry], 4, GL_RGBA, width, height, rgba);
    delete[] rgba;
    delete[] rgb;
}

GLuint AssetBank::textureName(int id) const {
    const int entry = textureBase + id;
    // An id out of range gives 0, GL's default texture, where the loaders would end the program.
    return entry >= 0 && entry < kTextureCount ? textures[entry] : 0;
}

// ---- meshes ------------------------------------------------------------------------------

void AssetBank::loadMesh(int slot, const char* path) {
    // A slot out of range is ignored without a message, here and in drawMesh; only trouble with
    // the file ends the program.
    if (slot < 0 || slot >= kMeshCount) return;
    const char* why = nullptr;
    std::FILE* file = platform::openDataFile(path, &why);
    if (!file) meshFailure(path, why);
    long size = -1;
    // If seeking or ftell fails, size stays negative, no buffer is allocated and the read counts
    // as failed, so all these cases share one message below.
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    std::rewind(file);
    // The extra byte keeps the allocation from being empty for an empty file, which counts as read
    // and goes on to parseMesh3dc with size 0.
    unsigned char* data = size >= 0 ? new (std::nothrow) unsigned char[size + 1] : nullptr;
    const bool read = data && std::fread(data, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
    std::fclose(file);
    if (!read) meshFailure(path, "cannot read it");
    const Mesh3dcResult result = parseMesh3dc(data, static_cast<size_t>(size), &meshes[slot]);
    if (result != kMesh3dcOk) meshFailure(path, mesh3dcResultText(result));
    delete[] data;
}

void AssetBank::drawMesh(int slot) {
    if (slot < 0 || slot >= kMeshCount) return;
    const Mesh& mesh = meshes[slot];
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    // With the colour array off, the mesh takes GL's current colour. These three switches are not
    // put back afterwards, so later array drawing must set its own.
    glDisableClientState(GL_COLOR_ARRAY);
    // A mesh has no texture coordinates; an array a scene left enabled on any unit would
    // be read past its end by the indices below.
    static GLint units = 0;
    // Asked on the first draw, when a context is current, and kept for later calls. Raising the
    // answer to at least 1 keeps 0 free to mean not asked yet and makes sure unit 0 is covered.
    if (units == 0) {
        glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
        if (units < 1) units = 1;
    }
    GLint selected = GL_TEXTURE0_ARB;
    // The loop changes the active client unit, so the caller's choice is saved here and restored
    // after it; otherwise the caller's next texture coordinate calls would reach the last unit.
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE_ARB, &selected);
    for (GLint unit = 0; unit < units; ++unit) {
        glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glClientActiveTextureARB(selected);

    glVertexPointer(3, GL_FLOAT, 0, mesh.vertices);
    glNormalPointer(GL_FLOAT, 0, mesh.normals);
    // The count is in indices, not triangles: 12 triangles draw 36. A mesh with no triangles
    // issues no draw call.
    if (mesh.triangleCount > 0) glDrawElements(GL_TRIANGLES, 3 * mesh.triangleCount, GL_UNSIGNED_INT, mesh.indices);
}
