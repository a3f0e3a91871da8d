// Scene 9, the credits finale: under a circling, sinking camera a lit, fogged,
// sphere-mapped blobby surface (seven metaballs over noise, built once in load) glows
// with glints and streaks, four credit cards are pressed dark into it at blob centres,
// four families of swaying ribbons brighten, darken and finally rise over it, and the
// screen closes with grain, two black letterbox bars and, from 17 s of scene time, a
// darkening dot screen, down to a black picture as the show ends.
//
// Window 291.6 s to the end of the show (314 s, about 23.5 s of scene time); time
// scale 1.05. From 291.6 to 308.0 s it draws before scene 8 in the same frame. Window
// only (it makes the window context current itself).
// Textures: 100 "blobortest.jpg" (glints), 101 "blobor2ab.jpg" (eye streaks), 102
// "envmap5aa.jpg" (sphere-mapped surface), 103 "blobortest3.jpg" (dot screen), 400-403
// "orqrevived.jpg", "grked.jpg", "musbrennic.jpg", "codetolvan.jpg" (credit cards 0-3),
// 502 "gradient2a.jpg" (ribbons), 600 "grain.jpg" and 601 "grain2.jpg" (grain layers);
// loaded in the order 100, 103, 102, 101, 403, 401, 402, 400, 502, 600, 601.
// Random draws: load 34890 (42 scratch values, then 0.3 x noise on 32 x 33 x 33 grid
// points), so the surface depends on the generator state the scenes before leave
// (2602 triangles in the show, 2526 alone). A frame: one per glint, ceil((T - 55) / 9)
// for T triangles, then 3 for the film grain.
// Leaves behind (window): fog off (exp2, density of the frame), lighting off, light 0
// on, texture generation off, 2D texturing on, depth test off, blending on with (one,
// one), texture 502 bound, the projection at 45 degrees (aspect 1, 0.1-120).
//
// Decisions:
// - The two letterbox bars are each drawn inside their own push/pop: the screen-facing
//   quad keeps its scale of zero depth in the matrix, so read literally the second bar
//   lands on the first and the dot screen collapses into one hidden row.
// - A frame pops exactly what it pushed (two pushes are open at the end, not three).
// - The second ribbon family rebuilds its path for each ribbon: the scene has one path,
//   rebuilt per ribbon, and "the same paths" are the first family's.
// - "Blending (a, b)" on the surface is read as blending on: the frame disabled it just
//   before, and the surface, glints and streaks are additive.
// - Kept literal: fog stays on through the overlays (the grain is fogged); the fourth
//   family is drawn under the 45-degree projection the overlays leave; the streaks use
//   the world eye under the x3 scale; the bars close as their formula says (they meet at
//   t = 20); the first camera composes onto the model-view the frame starts with (the
//   shell's identity).
// - The metaball field divides by zero at the seven integer centres: IEEE semantics
//   give +inf there, deep inside the surface, touching no crossed edge.
// - Work the black fog turns wholly black (surface triangles, glints, streaks, cards:
//   every corner deeper than where 8-bit fog leaves 0) is not drawn: added or
//   darkening, it changes no pixel. Its random draws are taken all the same.
// - The glints go to GL as one vertex array in their order (all added), the rising
//   streaks as another and the eye streaks as a third. A glint faces the screen, so
//   the fog is one factor over it: folded into its colour, the glints are drawn with
//   fog off (corners and factor worked out on the CPU move a few pixels by a level or
//   two). The rising streaks keep their model-space corners and the fog per fragment.
// - The eye streaks run from the surface to behind the eye, through the fog: each is
//   cut in 16 pieces along its length that take, at their corners, the fog GL would
//   interpolate there (from |eye z| at the whole streak's corners, behind the eye too),
//   drawn with fog off. Not exact: up to 150k pixels of a frame move, by at most 11
//   levels, and every frame stays well within the picture tolerance (a mean of 0.24
//   at most, of 1). The fog at the whole streak's corners went far past it (up to 127
//   levels), 4 pieces just past it.
// - The two grain layers face the screen at the overlay camera's distance: the fog's
//   factor there is folded into their colour and they are drawn with fog off; fog is
//   on again for the film grain.
// - Everything is made in load; a frame allocates nothing.
#pragma once

#include "scenes/scene.h"
#include "toolkit/draw.h"
#include "toolkit/iso.h"
#include "toolkit/spline.h"
#include "toolkit/vec3.h"

#include <cstdint>
#include <vector>

class CreditsFinaleScene : public Scene {
public:
    // --- ids: textures (scene-local) ---
    static constexpr int kGlintTexture = 100;        // blobortest.jpg
    static constexpr int kEyeStreakTexture = 101;    // blobor2ab.jpg
    static constexpr int kSurfaceTexture = 102;      // envmap5aa.jpg: the sphere-mapped surface
    static constexpr int kDotTexture = 103;          // blobortest3.jpg: the dot screen
    static constexpr int kCardTexture = 400;         // the credit cards 0-3 at 400-403
    static constexpr int kRibbonTexture = 502;       // gradient2a.jpg
    static constexpr int kGrainTexture = 600;        // grain.jpg
    static constexpr int kSecondGrainTexture = 601;  // grain2.jpg

    static constexpr int kCells = 32;
    static constexpr int kCentreCount = 7;
    static constexpr int kScratchDraws = 6 * kCentreCount;
    static constexpr int kNoiseDraws = kCells * (kCells + 1) * (kCells + 1);
    static constexpr int kLoadDraws = kScratchDraws + kNoiseDraws;
    static constexpr int kCardCount = 4;
    static constexpr int kDotCount = 100;
    static constexpr int kDotSide = 10;
    static constexpr int kRibbonKeys = 22;       // appended per track
    static constexpr int kRibbonKeyCount = 20;   // evaluated
    static constexpr int kFirstFamily = 18;      // families 1 and 2
    static constexpr int kThirdFamily = 12;
    static constexpr int kFourthFamily = 12;
    static constexpr int kSurfaceMargin = 55;    // glints and streaks stop 55 triangles short of the end
    static constexpr int kGlintStride = 9;
    static constexpr int kUpStreakStride = 46;
    static constexpr int kEyeStreakStride = 27;
    static constexpr int kEyeStreakPieces = 16;  // an eye streak's fog is interpolated over a sixteenth at a time

    // What a frame derives from its clock (render steps 1, 5, 6, 16, 17).
    struct FrameValues {
        double step = 0.0;
        double t = 0.0;
        double fadeC = 0.0, fadeD = 0.0;
        double fogDensity = 0.0;
        Vec3 eye, centre;          // the main camera
        double streakK = 0.0;      // eye-streak brightness
        Vec3 ribbonEye;            // families 1 and 2
        double barOffset = 0.0;    // z of the letterbox bars
        double grainOpacity = 0.0; // film grain
        double grainA = 0.0;       // grain layer 1 alpha
        double grainB = 0.0;       // grain layer 2 alpha
        double dotU = 0.0;         // dot screen strength, 0 until t = 17
        double lift = 0.0;         // L: the fourth family's camera lowers its target
        double rise = 0.0;         // X: the fourth family's paths rise
        double fourthBrightness = 0.0;
    };

    CreditsFinaleScene();
    void setClock(double* value) override;
    void render(double* step, OffscreenTarget* offscreen, AssetBank* bank, FrameInfo* info) override;
    void spareHook() override {}
    void load(AssetBank* bank) override;
    void afterLoad() override {}

    // --- the CPU steps (no GL: credits_finale_frame.cpp) ---
    void buildSurface();        // load steps 2-8: scratch draws, centres, dots, noise, field, polygonise
    void advance(double step);  // render step 1 and the values the later steps read
    // Glints and streaks take every stride-th triangle while n < T - 55 (none below 56).
    int featureCount(int stride) const;
    Vec3 triangleCorner(int n) const;  // first vertex of triangle n
    static double glintBrightness(double draw) { return draw < 0.04 ? 0.8 : 0.2; }
    Vec3 cardPosition(int n) const;    // where card n is translated to
    double cardWidth(int n) const;
    double dotSize(int k) const;
    void buildFirstFamilyPath(int j);  // families 1 and 2
    void buildThirdFamilyPath(int j);
    void buildFourthFamilyPath(int j);

    double clock = 0.0;
    std::int32_t frameCounter = 0;
    FrameValues frame;
    IsoGrid iso;
    Vec3 blobCentres[10];
    Vec3 blobScratch[10];
    Vec3 dotGrid[kDotCount];
    Vec3 unusedPoints[100];  // set to zero and never read
    SplinePath ribbonPath;
    std::vector<std::uint8_t> vertexHidden;  // per surface vertex, this frame: black with fog
    // One vertex array per draw: the glints; the rising streaks, then the eye streaks.
    QuadBatch glints;
    QuadBatch streaks;

private:
    void setUpView();
    void drawSurface(AssetBank* bank);
    void drawGlints(AssetBank* bank);
    void drawStreaks(AssetBank* bank);
    void drawCards(AssetBank* bank);
    void drawFirstFamily(AssetBank* bank);
    void drawSecondFamily(AssetBank* bank);
    void drawThirdFamily(AssetBank* bank);
    void drawOverlays(AssetBank* bank);
    void drawFourthFamily(AssetBank* bank);
};
