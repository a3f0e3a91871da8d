// Scene 5, the glow reef, the longest scene: seven overlapping segments (ring garden,
// chrome knot, wire ball, tentacle trio, sprite floor, tendril fish, bubble fountain)
// run on the scene's clock. Every frame draws the active ones twice: first a 256x256
// glow pass offscreen, read back, blurred, smeared and uploaded as the glow texture
// (fed back into the next glow pass), then the window pass, over which the glow lies
// as three stretched additive layers whose tiling follows the sync event.
//
// Window 123.5-215.1 s; time scale 1. Glow pass (offscreen, 256x256) then window.
// Textures: 100 "blob41.jpg", 200 and 201 "256c.jpg" (201 is the glow texture), 202
// "envmap5a.jpg" (sphere map), 203 "envmap5ad.jpg" (loaded, never drawn), 500
// "starburst2.jpg", 501 "circle2.jpg", 502 "corona.jpg", 205 "blob2bb.jpg", 600
// "gradient3b.jpg", 601 "blob41c.jpg", 602 "lumen2.jpg" and 603 "lumen3.jpg" (sprite
// strips). Meshes: 2 "geo5.3dc", 4 "face_child2.3dc", 5 "round4.3dc", 6 "torus4.3dc",
// 7 "torus5.3dc". Display lists 1001 ("extrat1.asc", scale 2) and 1003 ("empty.asc").
// Where the driver has fragment programs and float textures: two programs and a 2x1024
// float texture of the overlay's (made in load, not the bank's).
// Random draws: load 27360 (tendril 940, flake 4300, tile 18000, ring 4120 paths, in
// that order). A frame: 3 per film grain (the window's; the glow pass's at T 57-61 and
// 67-71), 2 per overlay quad row (3 layers of 255: 1530), 11 per tentacle in the window
// pass at T 39-54 (ten sparks, then the head's flicker: 231), and 4 per bubble spawned
// at T 69-97, in both passes (about 7 a pass for a 0.1 s step; only as slots expire once
// the 250 are full).
// Leaves behind. Window: the film grain is drawn last, so blending on with (source
// alpha, one minus source alpha), its texture bound, depth test and lighting off and
// 2D texturing on (off while the black veil shows, T < 5); fog (exp2, 0.08) on from
// the tentacle trio (T 39) to the end of the tendril fish (T 79) and off from then
// (the bubble fountain turns it off), before T 39 as the scene before left it; the
// projection at 45 degrees (aspect 4/3). Offscreen: a 256x256 viewport, the
// projection at 45 degrees (aspect 4/3), 2D texturing on with the glow texture 201
// bound (the upload binds it), blending on with (source alpha, one) from the echo
// quad, or the grain's (source alpha, one minus source alpha) at T 57-61 and 67-71.
//
// Decisions:
// - The glow pass loads the identity after its push, as the window pass does: the
//   look-ats of the ring garden, sprite floor and bubble fountain apply to the current
//   matrix, which in the offscreen context is whatever the scene before left there.
// - "drawBubble for every slot" is the 250 usable slots, not the pool's 251 elements.
// - The look-at with up (0, 0, 0) is only its translation, written as that translation
//   (a zero up vector gives NaN in some builds).
// - Kept literal: bubbles age and spawn in both passes, so their lifetime of 4.0 is 2 s
//   of scene time (the pool saturating from about T = 71); the beam eye is in the rotated
//   frame (beams thin out near T 82.75); the star creature's second vertex uses
//   r cos(theta) + 0.15; the tile scale goes negative late; negative colours clamp to 0.
// - A blend function named without "on" switches blending on where the layer glows or
//   darkens and blending may be off: the sprite floor's floor (its tiles darken it; the
//   glow pass starts from what the offscreen context was left with), the torus halo (the
//   chrome pair has just switched blending off) and the fish (additive sprites; the
//   segments before them leave blending on, so this changes nothing on screen). Elsewhere
//   it only sets the function: the star creatures set their own, and the tentacle beads
//   follow the tube's "blending on".
// - The fountain's face in the window pass: the scale 0.985 waits for g > 0.001, the draw
//   does not (at g = 0 it is black on black).
// - The glow pass switches texturing on for its echo quad: the wire ball's sparks and
//   flakes leave it off, and the quad would then add a flat (0.75, 0.525, 0.75) over the
//   whole glow, a light-azure wash in the window from T 42 to 45.
// - The overlay's three full-screen layers are one pass with a texture unit each (where
//   the driver has three units and a multiply-add combiner): its rows are cut into
//   triangles along all three layers' quad diagonals, so each layer's coordinates stay
//   what its own quads give; one rounding instead of three, within a level or two.
//   Not under fog (T 39-79), where each layer is fogged before it is clamped.
// - Where the driver has fragment programs and float textures the overlay is one quad: a
//   program finds each pixel's row (the one GL's rasteriser gives it) in a table of window
//   rows and works out the three layers' coordinates as the rows' triangles would; thin
//   rows cost a shaded block per triangle touching it. Under fog it fogs and rounds each
//   layer to 8 bits before the sum, as the three passes do; within a level of them.
// - Kept literal: the wire ball's entry flakes (T 15-19) punch black squares in both
//   passes, but a hundred of them, many close to the camera, cover 67-80 % of the
//   window picture; the glow overlay laid after them lights them dark blue, and the
//   picture left between them shows as light lavender triangles (grey 0.30 against the
//   flakes' 0.19 at 140 s).
// - The two glow images are arrays in the object rather than separately allocated
//   buffers; the temporary paths of the segments are members reused call after call,
//   so a frame allocates nothing.
#pragma once

#include "scenes/scene.h"
#include "toolkit/draw.h"
#include "toolkit/emit_timer.h"
#include "toolkit/layer_stack.h"
#include "toolkit/particles.h"
#include "toolkit/spline.h"
#include "toolkit/vec3.h"

#include <cstdint>

class AssetBank;

class GlowReefScene : public Scene {
public:
    // --- ids: textures (scene-local), mesh slots, display lists ---
    static constexpr int kBlobTexture = 100;              // blob41.jpg
    static constexpr int kReadbackTexture = 200;          // 256c.jpg: the glow pass read back
    static constexpr int kGlowTexture = 201;              // 256c.jpg: the blurred glow, fed back
    static constexpr int kEnvironmentTexture = 202;       // envmap5a.jpg: the sphere map
    static constexpr int kSecondEnvironmentTexture = 203; // envmap5ad.jpg: loaded, never drawn
    static constexpr int kFishTexture = 205;              // blob2bb.jpg
    static constexpr int kStarburstTexture = 500;         // starburst2.jpg
    static constexpr int kDiscTexture = 501;              // circle2.jpg: the fountain's dark disc
    static constexpr int kCoronaTexture = 502;            // corona.jpg
    static constexpr int kGradientTexture = 600;          // gradient3b.jpg
    static constexpr int kSoftBlobTexture = 601;          // blob41c.jpg: the torus halo, the tentacle beads
    static constexpr int kGlowStrip = 602;                // lumen2.jpg: the floor's strip in the glow pass
    static constexpr int kWindowStrip = 603;              // lumen3.jpg: and in the window
    static constexpr int kSparkMesh = 2;                  // geo5.3dc
    static constexpr int kFaceMesh = 4;                   // face_child2.3dc
    static constexpr int kChromeMesh = 5;                 // round4.3dc: the knot, the floor's chrome pair
    static constexpr int kTorusMesh = 6;                  // torus4.3dc
    static constexpr int kRingMesh = 7;                   // torus5.3dc
    static constexpr int kKnotList = 1001;                // extrat1.asc at scale 2
    static constexpr int kWireBallList = 1003;            // empty.asc

    // --- sizes ---
    static constexpr int kGlowSize = 256;
    static constexpr int kGlowBytes = kGlowSize * kGlowSize * 3;
    static constexpr int kRingSlots = 120;
    static constexpr int kRingCount = 40;       // rings in use
    static constexpr int kRingPointRows = 80;
    static constexpr int kPointsPerRing = 10;   // rows simulated
    static constexpr int kFlakePaths = 100;
    static constexpr int kTilePaths = 100;
    static constexpr int kTendrilPaths = 20;
    static constexpr int kBubbleCount = 250;
    static constexpr int kLoadDraws = 940 + 4300 + 18000 + 4120;
    static constexpr int kOverlayRows = 255;
    static constexpr int kOverlayLayers = 3;
    static constexpr int kOverlayTableHeight = 1024;   // window rows the per-row table holds
    static constexpr int kOverlayTableFloats = 8;      // per window row: two RGBA texels
    static constexpr int kTentacleGroups = 3;
    static constexpr int kTentacleArms = 7;     // per group
    static constexpr int kTentacleKeys = 30;
    static constexpr int kTentacleSparks = 10;
    static constexpr int kFishSpine = 9;
    static constexpr int kStreakStride = 56;  // the fountain's streaks: every 56th vertex of the face

    struct Ring {
        Vec3 centre;
        double size = 0.0;
        double pull = 0.0;       // written by the ring simulation, read as a speed factor
        double pathParam = 0.0;  // the ring's place along its path
    };
    struct RingPoint {
        Vec3 position, acceleration, velocity;
    };

    // A segment: its window on the scene clock and where its local time starts.
    using Segment = void (GlowReefScene::*)(double t, AssetBank* bank, int pass, double step);
    struct SegmentWindow {
        const char* name;
        double from;
        bool fromInclusive;
        double to;  // exclusive
        Segment draw;
    };
    static const SegmentWindow kSegments[7];

    void setClock(double* value) override;
    void render(double* step, OffscreenTarget* offscreen, AssetBank* bank, FrameInfo* info) override;
    void spareHook() override {}
    void load(AssetBank* bank) override;
    void afterLoad() override {}

    // --- the CPU steps (no GL: *_frame.cpp) ---
    void makeTendrilPaths();
    void makeFlakePaths();
    void makeTilePaths();
    void makeRingPaths();
    void advanceClock(double step);   // render step 2
    // Whether segment `index` of kSegments runs at scene time T, and its local time.
    static bool segmentActive(int index, double T, double* localTime);
    static void smearGreen(std::uint8_t* pixels);  // render step 8
    // The overlay's per-window-row table for the fragment program. boundary[n] is the window
    // y of the overlay rows' edge n (0..255, bottom up), E the layers' right-edge coordinate,
    // left[L][n] layer L's jitter at row n's bottom and top. For window row j (pixel centre
    // j + 0.5) it writes the row the rasteriser gives that centre (edges snapped to 1/256
    // pixel, a centre on an edge going to the row above it) as: the place fy in [0, 1) up
    // that row, its texture t, then (bottom, top) jitter of layers 0, 1, 2; fy = -1 where
    // no row covers the centre.
    static void fillOverlayRowTable(const double boundary[kOverlayRows + 1], int height, double E,
                                    const double left[kOverlayLayers][kOverlayRows][2], float* table);
    // The overlay's jitter: two draws per row and layer, into overlayLeft.
    void jitterOverlay(double jitter);
    // The overlay's three layers for the layer stack at scene time T and sync event e, the
    // glow texture `glow`: overlayLayers, their rows and coordinates (after jitterOverlay).
    void describeOverlay(unsigned int glow, double T, double e);
    void moveRings(double t, double step);         // the ring garden's glow-pass motion
    void updateRingPoints(double step, int ring);
    // segmentPath through ring j's ten points (keyCount 10); their mean in *mean.
    void buildRingDisc(int j, Vec3* mean);
    void buildRingTendril(int j, double t);        // segmentPath from ring j towards ring j + 1
    void buildWireRing(int j, double t);           // segmentPath: the wire ball's ring j
    // Flake n at time tau: its position and the target that turns it.
    void flakeAt(int n, double tau, Vec3* position, Vec3* turn);
    // Fills creaturePath with arm j of layer phase d of the star creature.
    void buildCreatureArm(double d, int j);
    // --- the sprite floor, tentacle trio, bubble fountain and tendril fish (reef_segments_frame.cpp) ---
    // The position track of a path at u.
    static Vec3 positionAt(const SplinePath& path, double u);
    // Sprite floor: tile path n's drifting tile at local time t, its z wrapped (v = 0.1t + z,
    // z = 2 (v - trunc v) - 1: [-1, 1) for v >= 0).
    Vec3 tilePosition(int n, double t);
    // The turning grid's tile (a, b): its grey level v, and its frame in the 8-frame strip.
    static double tileGridLevel(int a, int b, double t);
    static int tileGridFrame(int a, int b, double t, int pass);
    // Tentacle trio: fills segmentPath with arm `arm` of group `group`.
    void buildTentacle(double t, int group, int arm);
    // The tube's cross-section at u of segmentPath: its centre P and the axes N = d x y and
    // B = N x d, d the unit tangent (N is not unit: the tube narrows where d nears y).
    void tentacleSection(double u, Vec3* P, Vec3* N, Vec3* B) const;
    // A tentacle's draws: the path parameters of its ten sparks, then whether its head
    // flickers to the brighter blue (11 draws, in that order).
    static bool tentacleSparks(double sparkParams[kTentacleSparks]);
    // Bubble fountain: the timer's emissions for one pass's step, one spawn per tick.
    void emitBubbles(double step);
    bool spawnBubble(int n);
    // Ages bubble n by step, moves and bends it; its brightness, or -1 when it is not alive.
    double advanceBubble(int n, double step);
    struct FountainLevels {
        double e, fadeA, fadeB;  // e = max(t - 10, 0): the creature fades with A, the streaks with B
        double k;                // the dark disc's offset, sliding to 0 (eclipse at t = 22.5)
        double q, s;             // the starburst's and the corona's levels
    };
    static FountainLevels fountainLevels(double t);
    // Tendril fish: the body from its two points A, B on the tendril and its phase phi.
    struct FishShape {
        double w;                 // the fins' beat
        Vec3 d, side, up;         // heading and the axes across it
        Vec3 fin1, fin2;          // the fins' directions
        Vec3 spine[kFishSpine];
        Vec3 head;                // head and body sprites
        Vec3 flanks[2];           // the side sprites
        Vec3 fins[2][4];          // the fins' corners
    };
    static void shapeFish(double phi, const Vec3& A, const Vec3& B, FishShape* fish);
    static void fishBodyColour(int s, double rgb[3]);

    // --- state ---
    Envelope startEnvelope;
    double clock = 0.0;
    std::int32_t frameCount = 0;
    std::uint8_t glowPixels[kGlowBytes] = {};
    std::uint8_t readbackPixels[kGlowBytes] = {};
    RingPoint ringPoints[kRingPointRows][kRingSlots];
    Ring rings[kRingSlots];
    SplinePath ringPaths[kRingSlots];
    SplinePath flakePaths[kFlakePaths];
    SplinePath tilePaths[kTilePaths];
    SplinePath tendrilPaths[kTendrilPaths];
    ParticlePool bubbles;
    EmitTimer bubbleTimer;
    int eventNumber = 0;   // this frame's sync event, for the overlay
    // Paths the segments rebuild on every call; their storage is kept.
    SplinePath segmentPath;
    SplinePath creaturePath;
    // The overlay: each row's left-edge jitter per layer (the draws, in their order), and
    // the three layers as the layer stack draws them, made each frame.
    double overlayLeft[kOverlayLayers][kOverlayRows][2] = {};
    double overlayRepeats = 1.0;  // E = e + 1: the glow's repeats across and down
    double overlayEdges[kOverlayRows + 1] = {};
    double overlayCorners[kOverlayLayers][kOverlayRows][4][2] = {};
    StackedLayer overlayLayers[kOverlayLayers];
    LayerRows overlayRows;
    LayerStack overlayStack;
    // The overlay as one quad whose fragment program finds each pixel's row, where the driver
    // has fragment programs and float textures (0: it has not, the layer stack draws it):
    // the three layers read the glow once per pixel instead of once per thin triangle
    // touching its block.
    unsigned int overlayPrograms[2] = {};  // unfogged, fogged
    unsigned int overlayTable = 0;         // the float table of window rows they read
    float overlayTableTexels[kOverlayTableHeight * kOverlayTableFloats] = {};

private:
    void glowPass(OffscreenTarget* offscreen, AssetBank* bank);
    void windowPass(OffscreenTarget* offscreen, AssetBank* bank);
    void dispatchSegments(AssetBank* bank, int pass, double step);
    // The overlay (overlay.cpp): the layers by the program where it loaded, else by the
    // layer stack; then grain and the veil.
    void drawOverlay(AssetBank* bank);
    bool drawOverlayByProgram();
    void loadOverlayProgram();
    void drawStarCreature(AssetBank* bank, double a, double x, double y, double z, double size, double intensity,
                          double brightness, int mode);
    // The ring garden, chrome knot and wire ball (ring_garden.cpp)
    void drawRingGarden(double t, AssetBank* bank, int pass, double step);
    void drawChromeKnot(double t, AssetBank* bank, int pass, double step);
    void drawWireBall(double t, AssetBank* bank, int pass, double step);
    void drawMeshSparks(AssetBank* bank, double brightness, double tau);
    void drawFlakes(double tau);
    // The sprite floor, tentacle trio, bubble fountain and tendril fish (their own files)
    void drawSpriteFloor(double t, AssetBank* bank, int pass, double step);
    // The sprite floor's steps, in order; s: how far the late change of tiles and camera is.
    void drawFloorAndTiles(double t, AssetBank* bank, bool glow, double s);
    void drawTileGrid(double t, AssetBank* bank, int pass);
    void drawFloorCreatures(double t, AssetBank* bank, bool glow, double s);
    void drawChromePair(double t, AssetBank* bank, bool glow);
    void drawTorusCluster(double t, AssetBank* bank, bool glow);
    void drawTentacleTrio(double t, AssetBank* bank, int pass, double step);
    void drawTentacle();
    void drawBubbleFountain(double t, AssetBank* bank, int pass, double step);
    void drawBubble(int n, double step, const FogBlackout& fog);
    void drawTendrilFish(double t, AssetBank* bank, int pass, double step);
    void addFishSprites(int s, const FishShape& fish);
    void drawFins(const FishShape& fish);
    // Shared by these segments (reef_pieces.cpp): a screen quad of half-extent a centred on
    // p, the black squared-exponential fog (start 0, end 24) switched on, and sphere-mapped
    // texturing switched on with a texture and off.
    static void screenQuadAt(const Vec3& p, double a);
    static void fogOn(double density);
    static void sphereMapOn(unsigned int texture);
    static void sphereMapOff();

    double frameStep = 0.0;
    double sceneTime = 0.0;  // T of this frame
    // Runs of small additive quads of one texture (mesh sparks, bubbles and streaks) as one
    // vertex array each.
    QuadBatch quads;
    FishShape fishShapes[kTendrilPaths];
};
