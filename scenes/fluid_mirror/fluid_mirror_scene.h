// Scene 2, the fluid mirror: every frame paints a picture offscreen (the opening
// layer, later the garden layer), copies it into texture 800 and shows it in the
// window on a 50x50 grid whose texture coordinates a 50x50 stable fluid, stirred at
// six moving points, pushes around, as if seen through disturbed water. Photographs
// and, late, film grain lie on top; early on the opening layer is also drawn
// straight into the window.
//
// Window 62.2-123.0 s; time scale 1.08, and the scene quarters its own step (in the
// caller's variable): T = 4 clock runs at 1.08 real time; above T = 35.5 the scene
// only clears. Offscreen pass (512x512) then window.
// Textures: 901 "blob41c.jpg" (blob sprite), 800 "512c.jpg" (receives the offscreen
// picture), 801 "lumen1.jpg" (eight leaf frames), 100 "blob41c.jpg" (loaded, not
// drawn), 200 "girl.jpg" (photographs), 300 "flower.jpg" (title flash), 400 "d.jpg"
// (dust). Id 1000 is bound but never loaded: it binds the default texture.
// Meshes: 101 "round3.3dc" (pillars), 102 "flowers3.3dc" (lit flower), 103
// "mesh1.3dc" (wire model).
// Random draws: load 45030 (9 per dust particle, then 30 unused). A frame: one per
// grid vertex while the grid is rebuilt (2500, T < 32.5), 30 per opening-layer call
// (two calls while T <= 17), 3 in the film grain (late stage).
// Leaves behind. Window: once the clock has started fog on (exp2, density 0.52) and
// blending on (one, one); depth test off, texture unit 0 active with 2D texturing on
// and unit 1's off, the client texture unit at 1, the projection at 80 degrees
// (aspect 1, far 60). Its arrays: until T 21 the grid's (vertex, colour and client
// unit 0's texture-coordinate arrays on at the grid; unit 1's coordinates and the
// normal array off); from T 21 the window pass ends with the flower mesh (vertex and
// normal arrays on at the mesh, coordinate and colour arrays off), which is what
// scenes 3 and 4 inherit, as above T 35.5 the scene only clears. Offscreen: a 512x512
// viewport, the projection at 80 degrees (aspect 1, far 60), 2D texturing on with
// texture 800 bound (the copy binds it), blending and lighting off, the client texture
// unit at 0 with the grid's vertex, coordinate and colour arrays on, except from T 21
// to 32.9, when the garden layer's flower mesh comes last there too.
//
// Decisions:
// - The grid's texture-coordinate pointer is set for client unit 0, the unit the
//   grid is drawn with: set while unit 1 was selected (as scene 1 and this scene
//   leave it), unit 0 would keep the lake's water coordinates and the mirror would
//   never follow the fluid.
// - The grid pass's pop is unconditional, pairing with its unconditional push (a
//   pop only while the grid is drawn overflows the stack within 30 frames).
// - The late photograph's two projection changes load the identity first and
//   select the model-view matrix again before the grain and the pops.
// - The offscreen fog density 0.8 mouseY is clamped at 0 (negative is an invalid
//   GL value; fog is off there anyway).
// - The garden layer pushes once and pops once per call.
// - What is literal stays: forces are assigned to six cells and the rest of the
//   force grids keep the last projection's values; s takes d_y and t takes d_x; the
//   envelope is anchored before the clock advances; the early stirring stops where
//   the formula says (T = 18 1/3, where 3 (T - 18) reaches 1).
// - The frame's event number, kept at file scope in the design, is a member here.
// - Everything lives in the object and is made in load; a frame allocates nothing.
// - The long dust beams are drawn only inside their sprite's lit outline, read from
//   the texels GL holds at load: around it they add black, and near the eye that
//   black filled the window thirty times a frame. The other blob sprites and beams
//   are cut to it too.
// - Runs of additive quads of one texture (pillar sets, leaves, their glows and
//   trails, flower sprites, sparks, corner sprites) go to GL as one vertex array each,
//   placed on the CPU (edges move by a sub-pixel); a run of one colour is drawn in
//   the current colour. The grid draws only its triangles with a corner not wholly
//   transparent, and before the stirring (no displacement, one alpha) its outline
//   alone: the same linear coordinates and colour (a level at a few pixels).
#pragma once

#include "scenes/scene.h"
#include "toolkit/draw.h"
#include "toolkit/fluid.h"
#include "toolkit/vec3.h"

#include <cstdint>

class FluidMirrorScene : public Scene {
public:
    // --- ids: textures (scene-local) and mesh slots ---
    static constexpr int kBlobTexture = 901;     // blob41c.jpg: the blob sprite (beams, sparks, glows)
    static constexpr int kPictureTexture = 800;  // 512c.jpg: receives the offscreen picture
    static constexpr int kLeafTexture = 801;     // lumen1.jpg: eight leaf frames
    static constexpr int kSpareBlobTexture = 100;  // blob41c.jpg: loaded, not drawn
    static constexpr int kPhotoTexture = 200;    // girl.jpg
    static constexpr int kTitleTexture = 300;    // flower.jpg: the title flash
    static constexpr int kDustTexture = 400;     // d.jpg
    static constexpr int kNoTexture = 1000;      // never loaded: binds the default texture
    static constexpr int kPillarMesh = 101;      // round3.3dc
    static constexpr int kFlowerMesh = 102;      // flowers3.3dc
    static constexpr int kWireMesh = 103;        // mesh1.3dc

    // --- sizes ---
    static constexpr int kGrid = 50;                     // grid vertices per row, fluid interior
    static constexpr int kStride = kGrid + 2;            // a fluid row, boundary included
    static constexpr int kGridVertices = kGrid * kGrid;  // 2500
    static constexpr int kVertexFloats = 30000;
    static constexpr int kColourBytes = 40000;
    static constexpr int kTexCoordFloats = 65536;
    static constexpr int kIndexCount = 60000;
    static constexpr int kFilledIndices = kGrid * (kGrid - 1) * 6;  // 50 rows of 49 quads
    static constexpr int kIndicesDrawn = 14406;                     // the first 49 rows
    static constexpr int kDustCount = 5000;
    static constexpr int kUnusedLoadDraws = 30;
    static constexpr int kLoadDraws = 9 * kDustCount + kUnusedLoadDraws;
    static constexpr int kOpeningDustFirst = 1000;  // the opening layer's thirty particles
    static constexpr int kOpeningDustCount = 30;
    static constexpr int kLeafCount = 360;          // the garden layer's leaves, particles 0..359
    static constexpr int kOutlineCorners = 8;       // the lit outline: an octagon

    // Where a sprite's texels are not black, in its own texture coordinates: a convex
    // polygon (counter-clockwise) outside which bilinear filtering reads only black
    // texels, so a quad drawn (one, one) with that sprite adds nothing there. No
    // corners: the sprite is black throughout.
    struct LitOutline {
        int corners = 0;
        float s[kOutlineCorners] = {};
        float t[kOutlineCorners] = {};
        QuadOutline batchOutline() const { return QuadOutline{s, t, corners}; }
    };

    // What a frame derives from the clock (render steps 2-4).
    struct FrameValues {
        double step = 0.0;  // the quartered step
        double T = 0.0;     // 4 clock
        bool lateStage = false;
        double sceneEvent = 0.0;
    };

    // The opening layer's fades (T in scaled seconds).
    struct OpeningFades {
        double k, wire, spark, corner, beam, dust;
    };
    // The garden layer's fades, from U = 4u.
    struct GardenFades {
        double glow, leaf, trail;
    };
    struct Camera {
        Vec3 eye, centre, up;
    };

    FluidMirrorScene();
    void setClock(double* value) override;
    void render(double* step, OffscreenTarget* offscreen, AssetBank* bank, FrameInfo* info) override;
    void spareHook() override {}
    void load(AssetBank* bank) override;
    void afterLoad() override {}

    // --- the CPU steps of a frame (no GL: *_frame.cpp) ---
    void layOutGridAndDust();            // load steps 5-8: grid, indices, dust, unused draws
    void advanceClock(double* step, int eventNumber);  // render steps 2-4
    double gridGrowth() const;           // F = clamp(clock - 4, 0, 2)
    double lateGrowth() const;           // G = clamp(0.375 (T - 29), 0, 2)
    static void stirPoint(double clock, int* i, int* j);
    double stirStrength() const;
    void writeForces();                  // six cells of the force grids, from the third frame
    void updateDisplacement();           // d_x, d_y follow the velocity and decay
    void stepFluid();                    // the velocity step while T < 32.2
    void rebuildGrid();                  // texture coordinates and alpha from the displacement
    // The drawn triangles with a corner whose alpha is not 0, in their order: blended
    // by source alpha, the others leave every pixel as it was.
    // An undisturbed grid of one alpha is drawn as the two triangles of its outline.
    void gatherVisibleTriangles();
    bool gridIsPlain() const;
    static OpeningFades openingFades(double T);
    static Camera wireCamera(double clock, double sceneEvent);
    // Moves a dust particle (or leaf) by rate x its velocity x the step; wraps y above 1.
    void moveDust(int index, double rate);
    static GardenFades gardenFades(double u);
    static Camera flowerCamera(double u);
    // The lit outline of an RGB picture (rows from t = 0 up), with a texel's margin
    // for the coordinates' rounding; the whole square where light reaches the border
    // (repeat wrapping would carry it across).
    static LitOutline litOutline(const std::uint8_t* rgb, int width, int height);
    // Where glTranslated(at) glRotated(degrees, axis) glScaled(k, k, k) takes the
    // point q (GL's rotation, about the normalised axis).
    static Vec3 placed(const Vec3& q, const Vec3& at, double degrees, const Vec3& axis, double k);

    // --- state ---
    double clock = 0.0;
    std::int32_t frameCount = 0;
    Envelope startEnvelope;
    FrameValues frame;
    FluidGrid fluid;

    float gridVertices[kVertexFloats] = {};
    std::uint8_t gridColours[kColourBytes] = {};
    float gridTexCoords[kTexCoordFloats] = {};
    std::uint32_t gridIndices[kIndexCount] = {};
    std::uint32_t visibleIndices[kIndicesDrawn] = {};
    int visibleIndexCount = 0;

    Vec3 dustPositions[kDustCount];
    Vec3 dustVelocities[kDustCount];
    Vec3 dustAxes[kDustCount];
    LitOutline blobOutline;  // of the blob sprite (beams, sparks, glows), read back from GL at load
    // Runs of additive quads of one texture, one draw call each; sized in load.
    QuadBatch quads, glows;

private:
    void offscreenPass(OffscreenTarget* offscreen, AssetBank* bank, const FrameInfo* info);
    void setGridArrays();
    void drawLatePhotograph(AssetBank* bank);
    void drawPhotographFlash(AssetBank* bank);
    void drawGrid(AssetBank* bank);
    void drawOpeningLayer(int pass, AssetBank* bank);
    void drawWireModel(AssetBank* bank, const OpeningFades& fades);
    void drawOpeningDust(int pass, AssetBank* bank, const OpeningFades& fades);
    void drawTitleAndFlash(AssetBank* bank);
    void drawGardenLayer(bool meshOnly, AssetBank* bank);
    void drawPillars(AssetBank* bank, double u, double glow);
    void drawLeaves(AssetBank* bank, double u, const GardenFades& fades);
    void drawFlower(AssetBank* bank, double u);
};
