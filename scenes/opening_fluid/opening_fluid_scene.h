// Scene 0, the opening fluid: the first 31.9 s of the show.
//
// A frame has two halves. Offscreen (256x256): a marble sheet whose texture
// coordinates a 64x64 stable fluid pushes around, drifting glow sprites, the
// caption and, before the reveal, the group logo; the picture is read back, blurred
// grey into capture texture 1001, smeared along its bytes and (in the fade-out)
// posterised into capture texture 1000. Window: glows, the title with its cyan
// trails, the caption and a darkening strip, ten zoomed layers of the two captures,
// a starburst, a second glow set, the logo fade, a black fade, film grain with
// letterbox bars, and sixteen glowing ribbons under an orbiting camera.
//
// Window 0-31.9 s; time scale 0.993, and the scene slows its own step to 1/3.8
// (in the caller's variable). Offscreen pass then window.
// Textures: 900 "envmap3a.jpg" (the marble sheet), 300 "blobor.jpg" (glows, ribbons),
// 1000 and 1001 the two 256x256 captures (made from "256c.jpg"), 102 "slopegr.jpg"
// (loaded, never drawn), 103 "vesor3.jpg" (title, darkening strip), 104 "vesor4.jpg"
// (title trails), 105 "asm1.jpg" (caption), 106 "orq1.jpg" (logo), 200 "starburst.jpg".
// Leaves behind. Window: the projection at 45 degrees (aspect 1, far 120), texture
// unit 0 active with 2D texturing on and unit 1's off, texture 300 bound, blending on
// (one, one), depth test, fog and lighting off. Offscreen: a 256x256 viewport, the
// projection at 80 degrees (aspect 1, far 60), the sheet's vertex and
// texture-coordinate arrays enabled (client unit 0), blending on (one, one), depth test
// off, 2D texturing on with texture 1000 bound (the upload binds it).
//
// Decisions:
// - Each glow sprite and each letterbox bar is drawn in its own push/pop, so one
//   sprite's flattened matrix never carries into the next; a "camera from" starts
//   from the identity. The starburst's four quads share one matrix on purpose (each
//   replaces the rotation left by the one before).
// - A "unit quad" is (-1, -1, 0) .. (1, 1, 0) with texture coordinates (0, 0) ..
//   (1, 1), drawn without touching the matrix.
// - What looks odd but is the show stays: the force grids keep last frame's
//   pressure except where forces are written, the gust covers cells 0..63, the blur
//   leaves the top rows of the work image as they were, texture 900 clamps with
//   GL_CLAMP's border meaning, and entry 255 of the poster table is never written.
// - The shared random generator: load draws 6045 numbers (kLoadDraws); a frame draws
//   three per sheet vertex, one or two for the caption's flicker, one per zoom layer
//   and three in the film grain. Later scenes' layouts depend on these counts.
// - The four zoom layers that add are one pass, a texture unit each (where the driver
//   has four units and a multiply-add combiner): every layer fills the screen, so they
//   go in as one sum, one rounding instead of four, within two levels. The five that
//   darken stay five passes: multiplied into one they drift by up to four levels.
// - Everything is in the object and made in load; a frame allocates nothing.
#pragma once

#include "scenes/scene.h"
#include "toolkit/layer_stack.h"
#include "toolkit/spline.h"
#include "toolkit/vec3.h"

#include <cstdint>

class OpeningFluidScene : public Scene {
public:
    // --- ids: textures (scene-local) ---
    static constexpr int kSheetTexture = 900;      // envmap3a.jpg: the marble sheet
    static constexpr int kGlowTexture = 300;       // blobor.jpg: glows, ribbons
    static constexpr int kSmearTexture = 1000;     // the capture, smeared and posterised (256c.jpg gives its size)
    static constexpr int kBlurTexture = 1001;      // the capture, blurred (likewise)
    static constexpr int kSlopeTexture = 102;      // slopegr.jpg: loaded, never drawn
    static constexpr int kTitleTexture = 103;      // vesor3.jpg: the title, the darkening strip
    static constexpr int kTrailTexture = 104;      // vesor4.jpg: the title's trails
    static constexpr int kCaptionTexture = 105;    // asm1.jpg
    static constexpr int kLogoTexture = 106;       // orq1.jpg
    static constexpr int kStarburstTexture = 200;  // starburst.jpg

    static constexpr int kGrid = 64;             // fluid interior and sheet size
    static constexpr int kStride = kGrid + 2;    // a fluid row, boundary cells included
    static constexpr int kCells = kStride * kStride;  // one fluid grid
    static constexpr int kSheetVertexCount = kGrid * kGrid;
    static constexpr int kSheetIndexCount = (kGrid - 1) * (kGrid - 1) * 6;
    static constexpr int kSheetIndicesDrawn = 23040;  // rows 0-59 and 60 quads of row 60
    static constexpr int kImageSize = 256;
    static constexpr int kImageBytes = kImageSize * kImageSize * 3;
    static constexpr int kGlowCount = 500;     // per set; only the first few are drawn
    static constexpr int kGlowsDrawn = 45;     // set 1, offscreen and in the window
    static constexpr int kSecondGlowsDrawn = 35;
    static constexpr int kStirPoints = 21;
    static constexpr int kRibbonCount = 16;
    static constexpr int kRibbonKeys = 22;
    static constexpr int kZoomLayers = 10;
    static constexpr int kUnusedLoadDraws = 45;
    static constexpr int kLoadDraws = kUnusedLoadDraws + 2 * kGlowCount * 6;
    static constexpr int kSheetDraws = 3 * kSheetVertexCount;

    // What a frame derives from the clocks (render step 2); the window half reads
    // the same values.
    struct FrameValues {
        double s = 0.0;  // this frame's scaled step
        double g = 0.0;  // fade-in
        double h = 0.0;  // fade-out driver
        double l = 1.0;  // fade-out
        double m = 0.0;  // force strength
        double w = 0.3;  // force weight
    };

    void setClock(double* value) override;
    void render(double* step, OffscreenTarget* offscreen, AssetBank* bank, FrameInfo* info) override;
    void spareHook() override {}
    void load(AssetBank* bank) override;
    void afterLoad() override {}

    // The CPU steps of a frame, in the order render runs them (opening_fluid_frame.cpp:
    // no GL, so tests and the benchmark call them directly).
    void advanceClocks(double* step);  // scales the step in place; fills `frame`
    void writeForces();                // 21 point forces into uPrev, vPrev
    void stepFluid();                  // one solver step once the scene has begun
    void writeGust();                  // the uniform gust around the reveal
    void updateSheet();                // texture coordinates and heights from the fluid
    void fillPosterTable();            // levels for the fade-out, from h
    // Smears an image along its bytes: red and blue trail over 32 pixels, green over 16.
    static void smear(std::uint8_t* image);
    // The ten zoom layers from the inside out: the captures blurred and smeared, at this
    // frame's sizes, with the sync envelope aux.
    void describeZoomLayers(unsigned int blur, unsigned int smear, double aux, StackedLayer layers[kZoomLayers]) const;

    double clock = 0.0;  // what setClock stores; the scene runs on sceneTime
    double sceneTime = 0.0;
    double revealClock = -2.6;
    double revealTime = 0.0;
    FrameValues frame;

    float sheetVertices[kSheetVertexCount * 3] = {};
    float sheetTexCoords[kSheetVertexCount * 2] = {};
    std::uint32_t sheetIndices[kSheetIndexCount] = {};

    float u[kCells] = {};
    float v[kCells] = {};
    float uPrev[kCells] = {};
    float vPrev[kCells] = {};

    std::uint8_t captureImage[kImageBytes] = {};
    std::uint8_t workImage[kImageBytes] = {};
    std::uint8_t posterTable[256] = {};

    Vec3 glowPos1[kGlowCount];
    Vec3 glowParam1[kGlowCount];
    Vec3 glowPos2[kGlowCount];
    Vec3 glowParam2[kGlowCount];

    SplinePath ribbonPath;
    LayerStack zoomLayers;

private:
    void drawOffscreen(AssetBank* bank);
    void captureAndFilter(AssetBank* bank);
    void drawWindowGlows(AssetBank* bank);
    void drawTitle(AssetBank* bank);
    void drawZoomLayers(AssetBank* bank, const FrameInfo* info);
    void drawStarburst(AssetBank* bank);
    void drawSecondGlows(AssetBank* bank);
    void drawLogoFade(AssetBank* bank);
    void drawBlackFade();
    void drawGrainAndLetterbox(AssetBank* bank);
    void drawRibbons(AssetBank* bank);
};
