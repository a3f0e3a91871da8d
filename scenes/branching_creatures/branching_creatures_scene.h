// Scene 8, the branching creatures: a camera looks along the ground at three turning
// translucent ground quads and a large figure drifting past in the distance while
// ten glowing creatures, each a three-level tree of branches with a plume of glow
// particles, float by. Seen from above, a picture laid on strips, pushed around by a
// 32x32 fluid, dissolves from the sides and slides away under a flash of two beam
// fans; a wide, breathing layer of flakes flies across the view to the end.
//
// Window 264.7-308.0 s, time scale 1; the scene's own time is 4 x clock (the clock
// advances by a quarter of each step), so a flake's lifetime of 4 is 16 s of demo
// time. Window only; the shell clears every frame here, the scene clears nothing.
// Textures: 200 "starburst3.jpg" (star at each level-2 branch), 302 "lumen.jpg"
// (10x10 flake atlas), 204 "blobor2.jpg" (glows, plumes, branch beams, flash glows),
// 704 "blobor3.jpg" (flash beam fans), 320 "blasphb1.jpg" (look-down overlay),
// 400 "s5b.jpg" (ground), 450 "ked1.jpg" (strip picture and fade; clamped),
// 451 "man_regular.jpg" with alpha from "man_alpha.jpg" (figure).
// Random draws: load reseeds the generator with 4 and draws 120 (six per creature
// slot). A frame, while 4 x clock < 28: per creature, 5 per glow particle started
// and 1 per glow particle alive, then 20 + 4 x 10 for its branch colours (a branch's
// children draw before its later segments); then 1 per strip-grid column drawn.
// Once clock > 2: 5 per flake started.
// Leaves behind (window): fog on (exp2, 0.38), light 0 on, lighting off, blending on,
// depth test off, 2D texturing on, the model-view matrix selected. Until the flakes
// start (clock 2, scene time 8) the fade's (source alpha, one minus source alpha)
// blending and texture 450, and the projection at 80 degrees (aspect 1); from then
// the flake layer's: blending (one, one), texture 302, and its projection at
// 10 sin(2 clock) + 0.7 drift + 100 degrees (aspect 1).
//
// Decisions:
// - Cameras that the design starts from the identity do so; the first camera goes
//   onto the matrix the shell loaded.
// - The strip picture's wrap mode is GL_CLAMP: the edge texels blend with the border
//   colour, as that mode means.
// - Kept literal: the flake layer's field of view passes 180 degrees near 300.8 s and
//   the picture turns over (GLU's perspective); the main camera looks straight up
//   near 291.5 s and the view flips; displacement cells 31 and 32 never move; colours
//   above 1 and negative alphas clamp; the force grids keep what the last projection
//   left in them.
// - `drift`, read by the flake layer, is a member rather than file-scope state.
// - Everything is made in load; a frame allocates nothing.
#pragma once

#include "scenes/scene.h"
#include "toolkit/draw.h"
#include "toolkit/emit_timer.h"
#include "toolkit/fluid.h"
#include "toolkit/particles.h"
#include "toolkit/vec3.h"

#include <cstdint>

class BranchingCreatureScene : public Scene {
public:
    // --- ids: textures (scene-local) ---
    static constexpr int kStarTexture = 200;      // starburst3.jpg: the star at each level-2 branch
    static constexpr int kAtlasTexture = 302;     // lumen.jpg: the 10x10 flake atlas
    static constexpr int kGlowTexture = 204;      // blobor2.jpg: glows, plumes, branch beams, flash glows
    static constexpr int kBeamTexture = 704;      // blobor3.jpg: the flash's beam fans
    static constexpr int kOverlayTexture = 320;   // blasphb1.jpg: the look-down overlay
    static constexpr int kGroundTexture = 400;    // s5b.jpg
    static constexpr int kPictureTexture = 450;   // ked1.jpg: the strip picture and the fade
    static constexpr int kFigureTexture = 451;    // man_regular.jpg with man_alpha.jpg

    static constexpr int kCreatureSlots = 20;
    static constexpr int kCreaturesDrawn = 10;
    static constexpr int kGlowCapacity = 50;
    static constexpr int kFlakeCapacity = 400;
    static constexpr int kGrid = 32;
    static constexpr int kStride = kGrid + 2;
    static constexpr double kFlakeInterval = static_cast<double>(0.02f);
    static constexpr double kGlowInterval = static_cast<double>(0.052f);
    static constexpr double kGlowLifetime = 2.0;
    static constexpr double kFlakeLifetime = 4.0;

    // One segment of a branch: its point, the point wobbled, the axis its children take.
    struct Segment {
        Vec3 point;
        Vec3 wobbled;
        Vec3 childAxis;
    };

    // The strip grid's colour and texture coordinates for one column of a row.
    struct StripColumn {
        double s0, t0, s1, t1;
        double alpha;  // before the row's brightness B
    };

    void setClock(double* value) override;
    void render(double* step, OffscreenTarget* offscreen, AssetBank* bank, FrameInfo* info) override;
    void spareHook() override {}
    void load(AssetBank* bank) override;
    void afterLoad() override {}

    // --- the CPU steps (no GL: branching_creatures_frame.cpp) ---
    void placeCreatures();  // the pools, timers, places and tilts: 120 draws
    double sceneTime() const { return 4.0 * clock; }
    // The creature's axis and base for this frame; moves its depth on by 1.9 q.
    void creatureFrame(int k, double q, Vec3* base, Vec3* axis);
    void stirFluid();  // forces (from the third frame) and the displacement field
    // What a branch's segments share at time tau: the lean of the children's axes
    // (levels other than 2) and the wobble's sine.
    struct BranchClock {
        double tau;
        Vec3 lean;
        double wobble;
    };
    static BranchClock branchClock(double tau);
    // Segment i (below 20) of a level-n branch from base B along axis A.
    static Segment branchSegment(int n, int i, const Vec3& B, const Vec3& A, const BranchClock& clock);
    // Whether segment i of a level-n branch grows a level n - 1 branch.
    static bool growsChild(int n, int i);
    // The first column drawn in every strip row (the last is 31 minus it) and the
    // darkness every row starts from.
    void stripRowStart(int* first, double* darkness) const;
    // Fills columns[x] for the columns drawn in row r, first .. 31 - first, and returns
    // first. One random value per column.
    int stripRow(int r, StripColumn* columns) const;
    double stripBrightness() const;

    static bool startGlowParticle(const Vec3& p, ParticlePool& pool, int i);
    // Ages and moves a live particle; colour (3) and size of its sprite. Draws one value.
    static void advanceGlowParticle(Particle& particle, double q, double colour[3], double* size);
    static bool startFlake(ParticlePool& pool, int i);
    // Ages and moves a live flake; its brightness f, atlas row and side axis.
    static void advanceFlake(Particle& flake, double q, const Vec3& target, const Vec3& up, double* f, int* row,
                             Vec3* side);
    // Adds q to the timer and starts at most one particle per tick (none when every
    // attempt fails, the tick's time still spent). Flakes only while drift < 0.1.
    void emitGlow(int k, const Vec3& base, const Vec3& axis, double q);
    void emitFlakes(double q);

    double clock = 0.0;
    std::int32_t frameCount = 0;
    double drift = 0.0;
    ParticlePool flakes;
    EmitTimer flakeTimer;
    ParticlePool glowPools[kCreatureSlots];
    EmitTimer glowTimers[kCreatureSlots];
    FluidGrid fluid;
    Vec3 creaturePlaces[kCreatureSlots];
    Vec3 creatureTilts[kCreatureSlots];
    StripColumn stripColumns[kGrid];

    // GL, public for the tests that count what a branch draws.
    void drawBranch(const double* q, int k, AssetBank* bank, const Vec3& eye, const double* tau, const Vec3& base,
                    const Vec3& axis, int n);

private:
    // A branch's quads, gathered over the whole tree and drawn by the outermost call,
    // one draw per kind: all add with depth writes off, so their order changes nothing.
    struct BranchQuads {
        QuadBatch stars;        // star texture, depth test off, grey
        QuadBatch plume;        // glow particles, depth-tested, each its colour
        QuadBatch dimGlows;     // depth test off, one colour
        QuadBatch rays;         // vertical beams, depth test off, one colour
        QuadBatch brightGlows;  // depth-tested, each its colour
        QuadBatch axes;         // untextured, depth-tested, one colour
    };
    BranchQuads branchQuads;
    int branchDepth = 0;
    int plumeBlend[2] = {0, 0};  // the blending the outermost call found
    void gatherBranch(const double* q, int k, AssetBank* bank, const Vec3& eye, const double* tau, const Vec3& base,
                      const Vec3& axis, int n);
    void drawBranchQuads(AssetBank* bank);

    void drawGround(AssetBank* bank);
    void drawFigure(AssetBank* bank);
    void drawOverlay(AssetBank* bank);
    void drawStripGrid(AssetBank* bank);
    void drawFlash(AssetBank* bank);
    void drawFade(AssetBank* bank);
    void addGlowParticle(ParticlePool& pool, const double* q, int i);
    void drawFlakeLayer(const double* sceneClock, double q, AssetBank* bank);
    void drawFlake(ParticlePool& pool, const Vec3& target, const Vec3& up, const double* q, int i);
};
