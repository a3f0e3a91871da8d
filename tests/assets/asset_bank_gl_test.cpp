// The asset bank with a real GL context (a hidden SDL window on the test display):
// the texture id rule, bottom-row-first upload, alpha from the mask's green, the state
// the loaders and drawMesh leave behind. Skips when there is no display.
// Also, without GL: how a bad texture file ends the program.

#include "assets/asc_reader.h"
#include "assets/asset_bank.h"
#include "jpeg_support.h"
#include "scratch_folder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Writes small JPEG files, loads them through one shared bank into a hidden window's GL context,
// reads the textures back and compares them byte for byte with what the decoder yields. Mesh
// drawing and display lists are checked by reading a pixel at the window's centre. The bank lives
// through the whole run, so entries made by one test remain for the next; the fixture resets only
// the base offset, and the tests without GL set it themselves where it matters. Those expect the
// process to end, so they run the load in a child process.
AssetBank bank;  // static storage, all zero, like the show's

// A W x H picture: top-left pixel pure red, bottom-left pure blue, the rest grey ramps.
Bytes markedPicture(int w, int h) {
    // Three bytes per pixel, top row first. The grey ramp starts at 60 and reaches 60 + 15 + 15 =
    // 90 at 16 x 16, far from both marker colours.
    Bytes p(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) p[(static_cast<size_t>(y) * w + x) * 3 + c] = static_cast<uint8_t>(60 + x + y);
    // Must run after the ramp has been filled in, which would otherwise overwrite the two markers.
    // Since they sit at opposite ends of the left column, a picture that was not flipped is told
    // apart at once.
    auto set = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* px = &p[(static_cast<size_t>(y) * w + x) * 3];
        px[0] = r, px[1] = g, px[2] = b;
    };
    set(0, 0, 255, 0, 0);
    set(0, h - 1, 0, 0, 255);
    return p;
}

// The pixels must hold w * h * 3 bytes, or w * h for the grey layout. Full colour resolution and
// quality 100 keep a single red pixel from being blended much into its neighbours.
std::string writeJpeg(const char* name, const Bytes& pixels, int w, int h, Layout layout = Layout::S444) {
    EncodeOptions o;
    o.width = w;
    o.height = h;
    o.layout = layout;
    o.quality = 100;
    const std::string path = scratchFolder() + "/" + name;
    // An EXPECT, since an ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(writeFile(path, encodePixels(o, pixels)));
    return path;
}

// What our decoder makes of a file, top row first, 3 (or 1) bytes per pixel.
Decoded decodeFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    Bytes bytes;
    // An int, so that a byte of 255 is not mistaken for EOF.
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    // JPEG loses detail, so exact comparisons need the decoded pixels; the ones that went into the
    // encoder may differ slightly.
    return decodeOurs(bytes, true);
}

// One window and one context serve the whole suite. If any step of the set-up fails, the context
// stays null and each test skips itself.
class AssetBankGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY") || SDL_Init(SDL_INIT_VIDEO) != 0) return;
        // Has to be set before the window is created. The tests use client arrays, display lists
        // and glColor, which a core profile does not offer.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        window = SDL_CreateWindow("assets", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) context = SDL_GL_CreateContext(window);
    }
    static void TearDownTestSuite() {
        // The context goes before its window, and both before SDL shuts down.
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        context = nullptr;
        window = nullptr;
        SDL_Quit();
    }
    void SetUp() override {
        // A skip in SetUp returns at once and keeps the test body from running, so no GL call is
        // made without a context.
        if (!context) GTEST_SKIP() << "no display or GL context (run under xvfb-run)";
        bank.textureBase = 0;
    }
    static SDL_Window* window;
    static SDL_GLContext context;
};
SDL_Window* AssetBankGl::window = nullptr;
SDL_GLContext AssetBankGl::context = nullptr;

// The first row returned is the texture's bottom row. The size must be the texture's own, because
// GL writes the whole level whatever the buffer holds. The texture is still bound on return, which
// the filter check below relies on.
Bytes readTexture(GLuint name, GLenum format, int w, int h) {
    glBindTexture(GL_TEXTURE_2D, name);
    // The default alignment of 4 pads rows: a row of 5 RGB pixels would take 16 bytes instead of
    // 15 and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    Bytes out(static_cast<size_t>(w) * h * (format == GL_RGBA ? 4 : 3));
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, out.data());
    return out;
}

TEST_F(AssetBankGl, TextureIdsAreOffsetByTheBase) {
    const std::string a = writeJpeg("blobor.jpg", markedPicture(16, 16), 16, 16);
    const std::string b = writeJpeg("other.jpg", markedPicture(8, 8), 8, 8);
    // The entry is base plus id: 4000 + 300 = 4300. Below, the same id with base 2000 means entry
    // 2300.
    bank.textureBase = 4000;
    bank.loadTexture(a.c_str(), 300);
    EXPECT_NE(bank.textures[4300], 0u);
    EXPECT_EQ(bank.textureName(300), bank.textures[4300]);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), bank.textures[4300]);  // left bound

    bank.textureBase = 2000;
    EXPECT_EQ(bank.textureName(300), 0u);  // entry 2300: nothing there yet
    bank.loadTexture(b.c_str(), 300);
    EXPECT_EQ(bank.textureName(300), bank.textures[2300]);
    EXPECT_NE(bank.textures[2300], bank.textures[4300]);

    bank.textureBase = 0;  // the film grain's absolute id
    bank.loadTexture(b.c_str(), 90000);
    // 20000 + 70000 = 90000, so an entry loaded with base 0 can also be reached from a scene with
    // another base.
    bank.textureBase = 20000;
    EXPECT_NE(bank.textures[90000], 0u);
    EXPECT_EQ(bank.textureName(70000), bank.textures[90000]);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(AssetBankGl, RowsAreUploadedBottomRowFirst) {
    // Width and height differ so that swapping them would show.
    const int w = 16, h = 8;
    const std::string path = writeJpeg("red_corner.jpg", markedPicture(w, h), w, h);
    bank.loadTexture(path.c_str(), 80);
    const Bytes tex = readTexture(bank.textureName(80), GL_RGB, w, h);
    // (8 - 1) * 16 * 3 = 336. The limits below leave room for what the encoding changes.
    const size_t redAt = static_cast<size_t>(h - 1) * w * 3;  // start of the last row
    EXPECT_GT(tex[redAt], 230);
    EXPECT_LT(tex[redAt + 1], 40);
    EXPECT_LT(tex[redAt + 2], 40);
    EXPECT_GT(tex[2], 200);  // offset 0: the picture's bottom-left, blue
    EXPECT_LT(tex[0], 40);
    // Every row exactly as decoded, flipped.
    const Decoded d = decodeFile(path);
    for (int r = 0; r < h; ++r)
        for (int i = 0; i < w * 3; ++i)
            ASSERT_EQ(tex[static_cast<size_t>(h - 1 - r) * w * 3 + i], d.pixels[static_cast<size_t>(r) * w * 3 + i]);

    // GL's default minifying filter expects mipmaps, and a texture that has only its base level
    // would count as incomplete.
    GLint minFilter = 0, magFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);
}

TEST_F(AssetBankGl, GreyPicturesBecomeRgb) {
    const int w = 8, h = 8;
    Bytes grey(static_cast<size_t>(w) * h);
    // Reaches 63 * 3 = 189, so no value wraps round and each pixel has its own grey.
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(i * 3);
    const std::string path = writeJpeg("grey.jpg", grey, w, h, Layout::Grey);
    bank.loadTexture(path.c_str(), 81);
    const Bytes tex = readTexture(bank.textureName(81), GL_RGB, w, h);
    const Decoded d = decodeFile(path);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(tex[(static_cast<size_t>(h - 1 - r) * w + x) * 3 + c], d.pixels[static_cast<size_t>(r) * w + x]);
}

TEST_F(AssetBankGl, AlphaComesFromTheMasksGreenOnEveryRow) {
    const int w = 16, h = 16;
    // Mask: left half green 255 / red 0, right half red 255 / green 0, blue varying.
    Bytes mask(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = &mask[(static_cast<size_t>(y) * w + x) * 3];
            // Red is the opposite of green and blue follows the row, so taking alpha from either
            // of them, or from an average, cannot pass.
            px[0] = x < w / 2 ? 0 : 255;
            px[1] = x < w / 2 ? 255 : 0;
            px[2] = static_cast<uint8_t>(y * 16);
        }
    const std::string colourPath = writeJpeg("colour.jpg", markedPicture(w, h), w, h);
    const std::string maskPath = writeJpeg("mask.jpg", mask, w, h);
    bank.textureBase = 6000;
    bank.loadTextureWithAlpha(colourPath.c_str(), maskPath.c_str(), 90);
    const Bytes tex = readTexture(bank.textureName(90), GL_RGBA, w, h);
    const Decoded colour = decodeFile(colourPath);
    const Decoded alpha = decodeFile(maskPath);
    for (int r = 0; r < h; ++r) {  // including r = h - 1, the texture's bottom row
        for (int x = 0; x < w; ++x) {
            // Texture rows run upwards and the decoded rows downwards, hence h - 1 - r; a texture
            // pixel has 4 bytes, a decoded one 3.
            const uint8_t* t = &tex[(static_cast<size_t>(h - 1 - r) * w + x) * 4];
            const size_t at = (static_cast<size_t>(r) * w + x) * 3;
            ASSERT_EQ(t[3], alpha.pixels[at + 1]) << x << "," << r;
            for (int c = 0; c < 3; ++c) ASSERT_EQ(t[c], colour.pixels[at + c]);
        }
    }
    EXPECT_GT(tex[3], 240);                  // green 255, red 0: opaque
    EXPECT_LT(tex[(w - 1) * 4 + 3], 15);     // red 255, green 0: transparent
}

TEST_F(AssetBankGl, DrawMeshDisablesTextureCoordinatesOnEveryUnit) {
    // One triangle large enough to cover the whole -1..1 square. The arrays are static because the
    // bank's entry points at them and outlives this test.
    static float vertices[] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
    static float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    static unsigned indices[] = {0, 1, 2};
    bank.meshes[3] = {vertices, normals, indices, 1, 3};
    // Too short on purpose: three vertices would read 6 floats of texture coordinates and 12 of
    // colour, but it holds 4. Its zeros would also turn the triangle black.
    static float shortArray[4] = {};
    for (GLenum unit : {GL_TEXTURE0_ARB, GL_TEXTURE1_ARB}) {
        glClientActiveTextureARB(unit);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, shortArray);
    }
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, shortArray);
    // unit 1 stays selected, as scenes leave it

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // With lighting and texturing off, the pixel read below is plain glColor white.
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    bank.drawMesh(3);

    GLint selected = 0;
    // Client state is kept per texture unit, so clearing both units means switching between them;
    // the unit selected before the call must be selected again after it.
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE_ARB, &selected);
    EXPECT_EQ(selected, GL_TEXTURE1_ARB);
    for (GLenum unit : {GL_TEXTURE0_ARB, GL_TEXTURE1_ARB}) {
        glClientActiveTextureARB(unit);
        // Reports on the selected unit only, so each is selected in turn.
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << unit - GL_TEXTURE0_ARB;
    }
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_NORMAL_ARRAY));
    void* pointer = nullptr;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, vertices);
    unsigned char centre[4] = {};
    glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
    EXPECT_EQ(centre[0], 255);  // the triangle covers the window
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    bank.drawMesh(4444);  // never loaded: nothing drawn, nothing wrong
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(AssetBankGl, AscFileCompilesIntoADisplayList) {
    const std::string path = scratchFolder() + "/tri.asc";
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("Tri-mesh, Vertices: 3 Faces: 1\nVertex 0: X:-1 Y:0 Z:-1\nVertex 1: X:1 Y:0 Z:-1\n"
               "Vertex 2: X:0 Y:0 Z:1\nFace 0: A:0 B:1 C:2\nSmoothing: 1\n",
               f);
    std::fclose(f);
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    // The file's Z becomes the screen's y. Extent 2 and scale 2 double the points to (-2,-2),
    // (2,-2) and (0,2), which surround the centre.
    EXPECT_EQ(drawAscFile(2.0, path.c_str()), 1);
    glEndList();
    // Compiling only records the calls. Clearing here makes sure a white centre comes from the
    // list and not from an earlier test.
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glCallList(list);
    unsigned char centre[4] = {};
    glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ---- bad texture files end the program (before any GL call, so no context needed) -----

TEST(TextureFailure, MissingFileEndsWithStatusOneNamingIt) {
    EXPECT_EXIT(bank.loadTexture("textures/no_such_picture.jpg", 100), ::testing::ExitedWithCode(1),
                "^demo: texture textures/no_such_picture.jpg: cannot open\n$");
}

TEST(TextureFailure, WhatIsNotARegularFileEndsTheProgramWithoutWaiting) {
    // A good colour picture, so that the second load gets as far as the mask and names that file.
    const std::string colourPath = writeJpeg("c8.jpg", markedPicture(8, 8), 8, 8);
    for (const std::string& path : notRegularFiles()) {
        SCOPED_TRACE(path);
        EXPECT_EXIT(bank.loadTexture(path.c_str(), 100), ::testing::ExitedWithCode(1),
                    "^demo: texture " + path + ": not a regular file\n$");
        EXPECT_EXIT(bank.loadTextureWithAlpha(colourPath.c_str(), path.c_str(), 100), ::testing::ExitedWithCode(1),
                    "^demo: texture " + path + ": not a regular file\n$");
    }
}

TEST(TextureFailure, IdOutsideTheTableEndsTheProgramInsteadOfWritingPastIt) {
    // 20000 + 80000 = 100000 lies outside the table although the id alone would fit. The base is
    // set here in the parent, and the child process inherits it.
    bank.textureBase = 20000;
    EXPECT_EXIT(bank.loadTexture("textures/any.jpg", 80000), ::testing::ExitedWithCode(1),
                "textures/any.jpg: texture id out of range");
    bank.textureBase = 0;
    EXPECT_EXIT(bank.loadTexture("textures/any.jpg", -1), ::testing::ExitedWithCode(1), "texture id out of range");
    bank.textureBase = 0;
    // Looking up an id outside the table gives 0, the same answer as an empty entry, while loading
    // into one ends the program.
    EXPECT_EQ(bank.textureName(100000), 0u);
    EXPECT_EQ(bank.textureName(-5), 0u);
}

TEST(TextureFailure, UndecodableFileEndsSayingWhatIsWrongAndTheCode) {
    const std::string path = scratchFolder() + "/junk.jpg";
    // Longer than the 512 bytes searched, so the marker is missed because the search stops and not
    // because the file ends.
    writeFile(path, Bytes(700, 0x33));
    EXPECT_EXIT(bank.loadTexture(path.c_str(), 100), ::testing::ExitedWithCode(1),
                "^demo: texture " + path +
                    ": not a JPEG file: no start-of-image marker in the first 512 bytes \\(decoder error -217\\)\n$");
    EncodeOptions o;
    o.width = o.height = 16;
    Bytes cut = encodePixels(o, markedPicture(16, 16));
    // Half the file keeps the start-of-image marker, so decoding begins and then runs out of data.
    cut.resize(cut.size() / 2);
    const std::string cutPath = scratchFolder() + "/cut.jpg";
    writeFile(cutPath, cut);
    EXPECT_EXIT(bank.loadTexture(cutPath.c_str(), 100), ::testing::ExitedWithCode(1),
                "^demo: texture " + cutPath + ": the data ends before the last scan \\(decoder error -234\\)\n$");
}

TEST(TextureFailure, BrokenMaskOrMaskOfAnotherSizeEndsTheProgram) {
    const std::string colourPath = writeJpeg("c16.jpg", markedPicture(16, 16), 16, 16);
    const std::string small = writeJpeg("m8.jpg", markedPicture(8, 8), 8, 8);
    // Not anchored at the front, because the scratch folder's path comes before the mask's name;
    // the .* covers the same path before the colour picture's name.
    EXPECT_EXIT(bank.loadTextureWithAlpha(colourPath.c_str(), small.c_str(), 100), ::testing::ExitedWithCode(1),
                "m8.jpg: mask is 8x8 but .*c16.jpg is 16x16");
    EXPECT_EXIT(bank.loadTextureWithAlpha(colourPath.c_str(), "textures/none.jpg", 100), ::testing::ExitedWithCode(1),
                "textures/none.jpg: cannot open");
}

}  // namespace
