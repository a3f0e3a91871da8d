// Scene 4, the face glow: over the end of scene 2 a face brightens above a tiny
// pattern rendered offscreen, with a drifting second copy, a blurred halo and thin
// glowing lines; in front a slowly sinking ring of 219 sparks with light streaks
// seen through dense fog; it ends with a colour tint and a dissolve into black in
// 256 small tiles that appear in a random order. It never clears the window.
//
// Window 105.7-123.5 s; time scale 0.922 (T is the sum of the steps). Offscreen
// pattern (32x32, while C = T - 1 > 0) then window. From 123.0 to 123.5 s no scene
// clears the window (scene 2 has ended, scene 5 not begun, and neither this scene nor
// scene 3 clears): the show's persistent framebuffer keeps the previous frame there,
// live and in capture alike; in that half second this scene draws after scene 3.
// Textures: 100 "blobortest.jpg" (blobs, streaks), 201 "32c.jpg" (32x32 capture of
// the pattern), 200 "face2.jpg" (face), 215 "face2blur.jpg" (halo), 205 "hline.jpg"
// (lines), 206 "mask2.jpg" (spark sprites).
// Random draws: load 1200 (4 per spark) + 600 (6 per blob) + the raw draws the tile
// order takes (until all 256 tiles are placed); a frame draws 3 in the film grain
// once the tint shows.
// Leaves behind. Window: the projection at 90 degrees (aspect 1) until the tint shows
// (T 15.14), at 45 from then; the model-view matrix selected, at the spark ring's
// camera until the tint (its full-frame quads, and the dissolve's, then leave their
// flattening in it); fog off (exp2, density 0.53), depth test off, the clear colour
// black; blending on with (one, one) and texture 100 bound from the spark ring until
// the tint, then the grain's (source alpha, one minus source alpha) and texture, and
// (zero, one minus source colour) once the dissolve shows (T 16.01); 2D texturing on,
// off once the dissolve shows. Offscreen (from T 1, while the pattern is drawn): a
// 32x32 viewport, the 60-degree projection (aspect 1), blending on (one, one), depth
// test off, 2D texturing on with texture 201 bound (the copy binds it).
//
// Decisions:
// - The offscreen projection and camera, and the window projections, load the
//   identity first; taken literally they compound every frame in the offscreen
//   context.
// - Each dissolve tile is drawn in its own push/pop, placed from the camera: taken
//   literally the 256 translations pile up and the tiles clump into one spot.
// - The face layers keep the literal reading: no push/pop, so each layer's
//   translation composes with the matrix the previous screen-facing quad left (its
//   rotation reset and depth flattened). The pattern lies on the face, the copy
//   drifts rightwards beside it and the halo surrounds the copy; the matrices are
//   pinned by a test.
// - The drifting copy is fully transparent until T 6: its matrix is laid down (the
//   halo composes with it), its quad not drawn.
// - Fog is off for the face layers, which rely on it (scene 2 leaves it on).
// - The spark ring's "blending one, one" is read as blending on with that function:
//   in the first scene second (no face layers) blending is still off from the window
//   set-up, and the sparks would be dark opaque squares instead of a dim ring.
// - The tile order needs the generator's full period: the generator stays exact.
// - The spark ring goes to GL as two vertex arrays, every sprite then every streak:
//   all of it is added, so the order changes no pixel. Sparks and streaks the black
//   fog turns wholly black are left out. The pattern's blobs and the dissolve's tiles
//   (one factor for all, in their order) are one array each. Corners worked out on
//   the CPU move a few pixels by one level.
// - A spark sprite faces the screen, so the fog is one factor over it: the factor at
//   its depth is folded into its colour and the sprites are drawn with fog off (a few
//   pixels move by one level). A streak runs into the fog, some past the eye: cut in
//   two along its length, it takes at the pieces' corners the fog GL would interpolate
//   there, also with fog off. Not exact: many of its pixels move by a few levels (at
//   most 21), every frame well within the picture tolerance (a mean of 0.36 at most,
//   of 1); it saves the fog per fragment on half a million pixels a frame. The fog at
//   the whole streak's four corners went past the tolerance.
// - Everything lives in the object and is made in load; a frame allocates nothing.
#pragma once

#include "scenes/scene.h"
#include "toolkit/draw.h"
#include "toolkit/vec3.h"

#include <cstdint>

class FaceGlowScene : public Scene {
public:
    // --- ids: textures (scene-local) ---
    static constexpr int kBlobTexture = 100;     // blobortest.jpg: blobs, also the spark streaks
    static constexpr int kFaceTexture = 200;     // face2.jpg
    static constexpr int kPatternTexture = 201;  // 32c.jpg: the 32x32 capture of the pattern
    static constexpr int kLineTexture = 205;     // hline.jpg
    static constexpr int kSparkTexture = 206;    // mask2.jpg: the spark sprites
    static constexpr int kHaloTexture = 215;     // face2blur.jpg

    static constexpr int kBlobSlots = 100;
    static constexpr int kBlobsDrawn = 9;
    static constexpr int kSparkSlots = 300;
    static constexpr int kSparksDrawn = 219;
    static constexpr int kTiles = 256;
    static constexpr int kPatternSize = 32;
    static constexpr int kStreakPieces = 2;  // a streak's fog is interpolated over half of it at a time
    static constexpr int kFaceQuads = 12;  // face, pattern, copy, two halo, four glows, three lines

    struct Fades {
        double C, B, f1, f2, f3;
        double K;  // halo size
        double G;  // tint
        double U;  // dissolve
    };

    void setClock(double* value) override;
    void render(double* step, OffscreenTarget* offscreen, AssetBank* bank, FrameInfo* info) override;
    void spareHook() override {}
    void load(AssetBank* bank) override;
    void afterLoad() override {}

    // --- the CPU steps (no GL: face_glow_frame.cpp) ---
    void layOut();                 // load steps 2-5: sparks, blobs, the clock, the tile order
    static Fades fadesAt(double T);
    void moveBlobs(double step);   // x drifts and wraps into [-1.5, 1.5]
    // Advances spark i's angle by the step and gives its position Q, the streak's ends
    // A and D, and its brightness k.
    void moveSpark(int i, double step, const Vec3& eye, Vec3* Q, Vec3* A, Vec3* D, double* k);
    static Vec3 tileOffset(int tile);  // where the camera places a dissolve tile

    double sceneTime = 0.0;
    double clock = 0.0;  // what setClock stores; not read
    Vec3 blobPos[kBlobSlots];
    Vec3 blobVel[kBlobSlots];
    Vec3 sparkPos[kSparkSlots];
    Vec3 sparkSpeed[kSparkSlots];
    std::int32_t tileOrder[kTiles] = {};
    // The model-view of each screen-facing quad of the face layers, last frame (tests).
    float faceQuadMatrices[kFaceQuads][16] = {};
    // One vertex array per draw: the pattern's blobs, the spark sprites, the dissolve
    // tiles (sprites); the spark streaks (streaks).
    QuadBatch sprites;
    QuadBatch streaks;

private:
    void drawPattern(double step, AssetBank* bank);
    void drawFaceLayers(const Fades& fades, AssetBank* bank);
    void faceQuad(int which, double angle, double sx, double sy, bool changesPixels = true);
    void drawSparkRing(double step, AssetBank* bank);
    void drawTint(const Fades& fades, AssetBank* bank);
    void drawDissolve(const Fades& fades);
};
