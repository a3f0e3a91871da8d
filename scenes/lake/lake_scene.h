// Scene 1, the lake: a camera circles a slowly turning crystal above which a chrome
// face later grows and rises. The sculpture is first drawn offscreen and copied into
// texture 80; the window then shows rippling water that carries that picture through
// projective texture coordinates, the sculpture itself, and under the mirror scale
// (1, 1, -1) sparks, lightning, fifteen glowing strands and the sprites of a wire
// model. A grid of dark squares dissolves at the start, a negative overlay pulses
// twice, and a Julia set computed on the processor fades in at the end.
//
// Window 31.9-62.2 s; time scale 0.972, and the scene slows its own step to a fifth
// (in the caller's variable): T = 5 clock runs at 0.972 real time. Offscreen pass
// (512x512, the sculpture only) then window.
// Textures: 80 "512c.jpg" (receives the offscreen picture; water unit 0), 81
// "seamless2b.jpg" + alpha "seamless2balpha.jpg" (water unit 1, its alpha cuts the
// surface), 100 "blobor2.jpg" (sprites), 102 "blobor2a.jpg" (sparks, lightning), 101
// "envmap5ac.jpg" (the face's sphere map), 200 "thestrips.jpg" + alpha
// "thestripsalpha.jpg" (strands), 220 "256c.jpg" (replaced by the Julia image).
// Meshes: 201 "face_child2.3dc" (face), 202 "mesh1.3dc" (wire sprites), 204
// "geo6.3dc" (crystal).
// Random draws: load 5000 (unused, they advance the shared sequence). A frame: 4 per
// ripple step (one drop each, 100 steps per unit of clock), 4 per spark started, and
// 3 or 4 in the strand layer (a count that depends on the face's triangle count).
// Leaves behind. Window: lighting off, blending on (one minus source colour, twice,
// from the negative overlay; source alpha / one minus source alpha while the title
// grid shows, T <= 8.5), texture 80 bound, 2D texturing on until the Julia overlay
// shows (T 25.55) and off from then, depth test on, alpha test off, texture unit 0
// active, unit 1's texturing off and its combiner reset to modulate, the client
// texture unit at 1 (vertex and normal arrays on, at the face mesh; colour and
// texture-coordinate arrays off), depth writes on, light 0 on at the scene's light
// (direction (-0.1765, 0, -0.5) under the camera), the projection at 70 degrees
// (aspect 1, far 120). Offscreen: a 512x512 viewport, the projection at 70 degrees
// (aspect 1, far 120), lighting and depth test on, 2D texturing on, blending one-one,
// texture 80 bound (the copy binds it), fog off.
//
// Decisions:
// - The ripple buffers' current and previous pointers are set in load (as the first
//   step would leave them for an even toggle), so a first frame with a zero step
//   reads real buffers.
// - What is literal and visible stays: no GL_NORMALIZE (the scales brighten the
//   meshes), the water normals and coordinates stored one element past their vertex,
//   the negative overlay at T 5-12 and 19-26 (flat-tinted on the frames where the
//   Julia overlay left texturing off) and the strand layer at its real coordinates.
// - The strand layer switches blending on (one, one) for its sparks and strands,
//   where only the function is set: with blending off the sparks would be black
//   squares and the strands turn from opaque to glowing when the lightning first
//   enables it.
// - The offscreen pass draws the sculpture alone, as the frame steps say.
// - gluProject's arithmetic comes from toolkit/project.h, so the water's coordinates
//   are computed (and tested) without a GL context.
// - The frame's values the design keeps at file scope (face scale and rise,
//   lightning level, emitter offset) are members here.
// - Everything lives in the object and is made in load; a frame allocates nothing.
#pragma once

#include "scenes/scene.h"
#include "toolkit/draw.h"
#include "toolkit/emit_timer.h"
#include "toolkit/particles.h"
#include "toolkit/spline.h"
#include "toolkit/vec3.h"

#include <cstdint>
#include <vector>

class LakeScene : public Scene {
public:
    // --- ids: textures (scene-local) and mesh slots ---
    static constexpr int kPictureTexture = 80;  // 512c.jpg: receives the offscreen picture, the water's unit 0
    static constexpr int kPatternTexture = 81;  // seamless2b.jpg and its alpha: the water's unit 1
    static constexpr int kSpriteTexture = 100;  // blobor2.jpg
    static constexpr int kFaceTexture = 101;    // envmap5ac.jpg: the face's sphere map
    static constexpr int kSparkTexture = 102;   // blobor2a.jpg: sparks, lightning
    static constexpr int kStrandTexture = 200;  // thestrips.jpg and its alpha
    static constexpr int kJuliaTexture = 220;   // 256c.jpg, replaced by the Julia image
    static constexpr int kFaceMesh = 201;       // face_child2.3dc
    static constexpr int kWireMesh = 202;       // mesh1.3dc: the wire model
    static constexpr int kCrystalMesh = 204;    // geo6.3dc

    // --- sizes ---
    static constexpr int kGrid = 64;                          // water vertices per row and column
    static constexpr int kGridVertices = kGrid * kGrid;       // 4096
    static constexpr int kVertexFloats = 15000;               // 60000 bytes, room for 5000 vertices
    static constexpr int kTexCoordFloats = 65536;
    static constexpr int kIndexCount = 30000;                 // 120000 bytes; 64 rows of 63 quads filled
    static constexpr int kFilledIndices = kGrid * (kGrid - 1) * 6;
    static constexpr int kIndicesDrawn = 23040;               // rows 0-59 and 60 quads of row 60
    static constexpr int kHeightCount = 8000;
    static constexpr int kSparkCount = 400;
    static constexpr int kJuliaSize = 256;
    static constexpr int kJuliaBytes = kJuliaSize * kJuliaSize * 3;
    static constexpr int kUnusedLoadDraws = 5000;
    static constexpr int kStrandKeys = 30;
    static constexpr int kStrandSegments = 100;
    static constexpr int kTitleCells = 9;
    static constexpr int kLightningBeams = 5;

    // What a frame derives from the clock and the event (render steps 2-4).
    struct FrameValues {
        double step = 0.0;  // this frame's scaled step
        double T = 0.0;     // 5 clock
        double faceScale = 0.0;
        double faceRise = 0.0;
        double lightningLevel = 0.0;
        double tilt = 0.0;
        Vec3 eye, centre, up;
    };

    LakeScene();
    void setClock(double* value) override;
    void render(double* step, OffscreenTarget* offscreen, AssetBank* bank, FrameInfo* info) override;
    void spareHook() override {}
    void load(AssetBank* bank) override;
    void afterLoad() override {}

    // --- the CPU steps of a frame (no GL: lake_frame.cpp, water_frame.cpp, sculpture_frame.cpp) ---
    void advanceClock(double* step, int eventNumber);  // render steps 2-4: scales the step in place
    static void cameraFor(double c, double tilt, int eventNumber, Vec3* eye, Vec3* centre, Vec3* up);
    void resetWater();        // the water arrays and ripple buffers as load leaves them
    void rippleStep();        // one wave step and one drop
    // The centre of a drop: column X + 32 and row trunc(Y), both within 7..57.
    static void dropCentre(double r1, double r2, double r3, int* X, double* Y);
    void updateWaterHeights();  // timer-paced ripple steps, the heights, then the surface
    void updateWaterSurface();  // normals and texture coordinates from the heights
    void computeJulia(double N);  // rewrites juliaPixels for N = clock - 5.1
    void emitSparks();  // the spark timer's ticks this frame, one new spark each
    bool startSpark(int index);
    // Ages and moves spark k by the frame's step; its brightness 0..1, or -1 when the slot is empty.
    double advanceSpark(int index);
    // Fills `strand` with strand `which` (0-2) of group A (0) or B (1) for ring R.
    void buildStrand(int group, int which, int R);
    // The random draws of the strand layer's step 4: 3, or 4 when the face has triangles.
    static void strandLayerDraws(int faceTriangles);
    // The wire model's edges (load, from its mesh): the first edge of every second
    // triangle, as each of the two beam outlines places it.
    struct WireEdge {
        Vec3 a1, b1;   // the outline 15 times the mesh's size, inverted about z = 0.25
        Vec3 a2, b2;   // the one 9 times its size, turned half about x about z = 0.1
        int triangle;  // the triangle it comes from
    };
    void layOutWireModel(const float* vertices, const unsigned* indices, int triangleCount);
    // Where edge's sprite runs along the first outline's edge at clock c.
    static Vec3 wireSpriteAt(const WireEdge& edge, double c);

    // --- state ---
    double clock = 0.0;
    std::int32_t frameCount = 0;
    FrameValues frame;

    float waterVertices[kVertexFloats] = {};
    float waterNormals[kVertexFloats] = {};
    float waterTexCoordsA[kTexCoordFloats] = {};
    float waterTexCoordsB[kTexCoordFloats] = {};
    std::uint32_t waterIndices[kIndexCount] = {};
    double waterHeights[kHeightCount] = {};
    float rippleA[kGridVertices] = {};
    float rippleB[kGridVertices] = {};
    std::int32_t rippleToggle = 0;
    float* current = nullptr;
    float* previous = nullptr;

    double viewMatrix[16] = {};
    double projectionMatrix[16] = {};

    EmitTimer rippleTimer;
    EmitTimer sparkTimer;
    ParticlePool sparks;
    std::uint8_t juliaPixels[kJuliaBytes] = {};

    Vec3 emitterOffset;
    SplinePath strand;
    std::vector<WireEdge> wireEdges;
    QuadBatch quads;  // the sparks, and the wire model's beams and sprites, one draw call each

private:
    void setSceneLight();
    void offscreenPass(OffscreenTarget* offscreen, AssetBank* bank);
    void enableWaterArrays();
    void drawWater(AssetBank* bank);
    void drawSculpture(int pass, AssetBank* bank);
    void drawStrandLayer(int pass, AssetBank* bank);
    void addSpark(double angle, double size, int index);
    void drawStrand(const Vec3& eye, double brightness, AssetBank* bank);
    void drawJuliaOverlay(AssetBank* bank);
    void drawNegativeOverlay(AssetBank* bank);
    void drawTitleGrid();
};
