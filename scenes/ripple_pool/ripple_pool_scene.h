// Scene 7, the ripple pool: a 32x32 stable fluid, pushed by three early jets, seven
// sliding glyph sources and ten oscillating stirrers, warps a grid that shows the
// scene's own 512x512 feedback picture (orbiting motes, the picture fed back, a banner
// sliding across). The same flow places dark ink dots and streaks over the picture;
// around it two rings of motes, sliding glyph pictures, two windows of tentacle
// creatures in fog, a white flash at first and film grain. The scene never clears
// the window.
//
// Window 245.1-275.0 s; time scale 1. Feedback pass (offscreen, 512x512, until T 22)
// then window.
// Textures: 100 "blobor2.jpg" (soft blob), 700 "starburst3.jpg" (loaded, not drawn),
// 701 "tentacle.jpg", 900 "512c.jpg" (the feedback picture), 901 "man_regular.jpg"
// (banner), 902-908 "g1.jpg".."g7.jpg" (glyphs).
// Random draws: load 3000 for the motes, then reseeds the generator with 4 and draws
// 30 for the creature seeds and 20 for the glyph sources (3050 in all). A frame: 499
// per orbiting-mote call (two calls while the feedback pass runs), 399 for the still
// motes (while they show), 22 per tentacle creature, 3 in the grain.
// Leaves behind. Window: fog off (turned off before the grain, creatures or not),
// blending on with (source alpha, one minus source alpha) and the grain's texture
// bound, 2D texturing on, depth test and lighting off, the client texture unit at 1
// with the pool's arrays (vertex array and client unit 0's texture coordinates on at
// the pool; unit 1's coordinates, colour and normal arrays off), the projection at 45
// degrees (aspect 1). Offscreen, while the feedback pass runs (T < 22): a 512x512
// viewport, the projection at 80 degrees (aspect 1), blending, lighting and fog off,
// depth test on, 2D texturing on with texture 900 bound (the copy binds it).
//
// Decisions:
// - 2D texturing is enabled before the pool grid is drawn: taken literally the grid
//   is an opaque white square for 22.5 s instead of the feedback picture.
// - Every projection change loads the identity first, and the feedback pass loads it
//   before its look-at (the offscreen context holds the last scene's matrices).
// - Fog is disabled before the grid and the motes, which say fog stays off while
//   scene 8 (from 264.7 s) leaves it on.
// - A glyph source whose row or column falls outside the fluid grid writes nothing
//   (the rows the generator gives with the show's seed all lie inside; tested).
// - Kept literal: the banner's slide comes from the screen-facing quad before it
//   leaving its matrix in place; exactly 5760 indices are drawn; the force grids are
//   never cleared; the "still" ring moves with the mote angles; fields of view above
//   180 degrees behave as GLU's perspective makes them.
// - Glyph copies whose colour clamps to black (the fade outweighs them) add nothing and
//   are not drawn; the texture coordinate they would leave is set.
// - Kept literal: the ink streaks run from B + (1, 0, 0) to B - (1, 0, 0), twice the
//   pool's width, for every cell whose U passes 0.705; through the sync pulses of
//   247.6-267.6 s the stirrers push ten times harder and 100 to 290 cells pass, so the
//   pool is crossed by that many thin dark lines drifting with the flow. Without them
//   the frames have no streak rows; the lines are the designed ink, not a fault.
// - Everything lives in the object and is made in load; a frame allocates nothing.
#pragma once

#include "scenes/scene.h"
#include "toolkit/draw.h"
#include "toolkit/spline.h"
#include "toolkit/vec3.h"

#include <cstdint>

class RipplePoolScene : public Scene {
public:
    // --- ids: textures (scene-local) ---
    static constexpr int kBlobTexture = 100;        // blobor2.jpg: the soft blob
    static constexpr int kStarburstTexture = 700;   // starburst3.jpg: loaded, not drawn
    static constexpr int kTentacleTexture = 701;    // tentacle.jpg
    static constexpr int kFeedbackTexture = 900;    // 512c.jpg: the feedback picture
    static constexpr int kBannerTexture = 901;      // man_regular.jpg
    static constexpr int kFirstGlyphTexture = 902;  // g1.jpg, then g2.jpg .. g7.jpg at 903-908

    static constexpr int kGrid = 32;
    static constexpr int kStride = kGrid + 2;
    static constexpr int kCells = kStride * kStride;
    static constexpr int kVertices = kGrid * kGrid;
    static constexpr int kIndexCount = kGrid * (kGrid - 1) * 6;
    static constexpr int kIndicesDrawn = 5760;
    static constexpr int kMoteSlots = 600;
    static constexpr int kOrbitingMotes = 499;
    static constexpr int kStillMotes = 399;
    static constexpr int kGlyphSlots = 10;
    static constexpr int kGlyphsUsed = 7;
    static constexpr int kCreatureKeys = 30;
    static constexpr int kCreatureSprites = 22;
    static constexpr int kInkQuads = 2 * kGrid * kGrid;  // a dot and a streak per cell: the largest batch

    struct GlyphDrop {
        Vec3 position;
        double startTime = 0.0;
        std::int32_t index = 0;
    };

    void setClock(double* value) override;
    void render(double* step, OffscreenTarget* offscreen, AssetBank* bank, FrameInfo* info) override;
    void spareHook() override {}
    void load(AssetBank* bank) override;
    void afterLoad() override {}

    // --- the CPU steps (no GL: ripple_pool_frame.cpp) ---
    void layOutMotes();                  // load step 1: 3000 draws
    void layOutAfterReseed();            // load steps 5-8 and 10: seeds, grid, glyph sources
    void writeForces(int eventNumber);   // jets, glyph sources, stirrers into uPrev, vPrev
    void stepFluid(double step);
    void warpGrid();                     // texture coordinates from the velocity
    // The cell a glyph source pushes at local time d, false when it lies off the grid.
    bool glyphCell(int k, double d, int* column, int* row) const;
    // The mote envelope of the halos: orbiting (window from 6 to 12, gone after 15) or still.
    static double orbitHalo(double T);
    static double stillHalo(double T);
    void advanceMotes(double step);      // the orbiting ring's angles
    void buildCreaturePath(int window, int n);  // fills creaturePath

    double clock = 0.0;
    std::int32_t frameCount = 0;
    GlyphDrop glyphDrops[kGlyphSlots];
    float poolVertices[kVertices * 3] = {};
    std::uint32_t poolIndices[kIndexCount] = {};
    float poolTexCoords[kVertices * 2] = {};
    Vec3 moteOrbits[kMoteSlots];
    Vec3 moteSpins[kMoteSlots];
    float u[kCells] = {};
    float v[kCells] = {};
    float uPrev[kCells] = {};
    float vPrev[kCells] = {};
    Vec3 creatureSeeds[10];
    SplinePath creaturePath;
    double frameStep = 0.0;
    QuadBatch quads;  // the motes', arcs' and ink's quads of one draw call

private:
    void feedbackPass(AssetBank* bank);
    void drawPool();
    void drawInk();
    void drawFlash();
    void drawGlyphs(AssetBank* bank);
    void drawCreatureWindow(AssetBank* bank, int window);
    void drawMotes(double step, AssetBank* bank, double mode);
    void drawStillMotes(AssetBank* bank, double mode);
    void drawTentacleCreature(int n, const Vec3& eye, double x, AssetBank* bank);
};
