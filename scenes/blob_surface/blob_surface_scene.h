// Scene 3, the blob surface: one fixed blobby surface, polygonised once in load from
// seven metaballs and noise, grows into view triangle by triangle with an additive
// sphere-mapped texture, is sprinkled with spark streaks and atlas sprites drawn
// toward its centre and light rays toward the viewer, and is finally wrapped in 25
// swaying ribbons under a second camera. Each event-9 beat (the shell's aux pulse)
// pushes the animation time forward.
//
// Window 92.5-128.0 s; time scale 0.896; animation time t = clock + 2 aux. Window only
// (it makes the window context current itself).
// Textures: 100 "blobortest.jpg" (streaks, rays), 102 "seamless2.jpg" (sphere-mapped
// surface), 302 "lumen.jpg" (8 x 3 sprite atlas), 502 "gradient2a.jpg" (ribbons).
// Random draws: load 34890 (42 scratch values, then 0.35 x noise on 32 x 33 x 33 grid
// points); none in a frame.
// Leaves behind (window; nothing offscreen): fog off, lighting off, light 0 on
// (diffuse 1, ambient 1, direction (1, 0.6, 0) under the camera and the surface's
// scale of 3), texture generation off, 2D texturing on, depth test off, blending on
// with (destination colour, one), texture 502 bound, the projection at the frame's
// field of view (aspect 1): 10 degrees at t = 0, opening to 100 by t = 50/7.
//
// Decisions:
// - Fog is turned off where the scene sets it up: it says fog is off while it draws,
//   but scene 2 leaves it on, and taken literally the surface is fogged to black from
//   92.5 to 105.7 s. The fog density the set-up takes from the cursor is held at 0
//   or above (negative is an invalid value).
// - The camera loads the identity before its look-at, so it does not compose with
//   the camera scene 4 leaves behind from 105.7 s.
// - "Blending (one, one)" of the surface pass is read as blending on: the surface is
//   additive, as the scene's own description says, and the scene disabled blending
//   just before.
// - The metaball field divides by zero at the seven integer centres: IEEE semantics
//   give +inf there, deep inside the surface, touching no crossed edge.
// - Everything is made in load; a frame allocates nothing.
#pragma once

#include "scenes/scene.h"
#include "toolkit/iso.h"
#include "toolkit/spline.h"
#include "toolkit/vec3.h"

#include <cstdint>

class BlobSurfaceScene : public Scene {
public:
    // --- ids: textures (scene-local) ---
    static constexpr int kStreakTexture = 100;   // blobortest.jpg: streaks, rays
    static constexpr int kSurfaceTexture = 102;  // seamless2.jpg: the sphere-mapped surface
    static constexpr int kAtlasTexture = 302;    // lumen.jpg: the 8 x 3 sprite atlas
    static constexpr int kRibbonTexture = 502;   // gradient2a.jpg

    static constexpr int kCells = 32;
    static constexpr int kCentreCount = 7;
    static constexpr int kScratchDraws = 6 * kCentreCount;
    static constexpr int kNoiseDraws = kCells * (kCells + 1) * (kCells + 1);
    static constexpr int kLoadDraws = kScratchDraws + kNoiseDraws;
    static constexpr int kRibbonCount = 25;
    static constexpr int kRibbonKeys = 22;
    static constexpr int kSparkStride = 176;  // every 176th triangle carries a spark
    static constexpr int kRayStride = 86;     // every 86th a ray

    // What a frame derives from the clock and the beat (render steps 1-2, 5).
    struct FrameValues {
        double t = 0.0;  // animation time: clock + 2 aux
        double aux = 0.0;
        double fadeA = 0.0, shrinkH = 0.0, shrink = 1.0, glowU = 1.0, fadeV = 0.0;
        double grow = 0.0, widthL = 0.0, tilt = 0.7;
        double fieldOfView = 10.0;
        Vec3 eye, centre, up;
    };

    BlobSurfaceScene();
    void setClock(double* value) override;
    void render(double* step, OffscreenTarget* offscreen, AssetBank* bank, FrameInfo* info) override;
    void spareHook() override {}
    void load(AssetBank* bank) override;
    void afterLoad() override {}

    // --- the CPU steps (no GL: blob_surface_frame.cpp) ---
    void buildSurface();                        // load steps 2-7: scratch draws, noise, field, polygonise
    void advance(double step, double aux);      // render steps 1, 2 and the camera of step 5
    int trianglesShown() const;                 // how many triangles the surface pass draws
    void buildRibbon(int j);                    // the ribbon path of ribbon j at this t

    double clock = 0.0;
    std::int32_t frameCounter = 0;
    FrameValues frame;
    IsoGrid iso;
    Vec3 blobCentres[100];
    Vec3 blobScratch[100];
    SplinePath ribbonPath;

private:
    void drawSurface(AssetBank* bank);
    void drawSparks(AssetBank* bank);
    void drawRays(AssetBank* bank);
    void drawRibbons(AssetBank* bank);
};
