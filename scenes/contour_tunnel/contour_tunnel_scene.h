// Scene 6, the contour tunnel: each animation step the outline of five moving planar
// metaballs becomes a thin band of triangles (the iso-surface polygoniser on a grid
// four cells deep), compiled into one of 150 display lists; the 94 older bands are
// drawn one behind the other, sphere-mapped and fogged, under a camera riding an old
// point of the blobs' path. The picture is made offscreen, fed into a blurred glow
// feedback texture, overlaid with a layer chosen by the time (sun flares, a glowing
// wireframe polyhedron, tumbling floaters, a tint) and composited into the window.
//
// Window 215.1-245.1 s; time scale 0.965. The contour advances at most one step (0.02 s
// of scene time) per frame and draws a new picture only on frames that take a step: 60-fps capture
// is the reference. Offscreen (512x512 tunnel and overlay, 128x128 glow) then window.
// Textures: 80 and 400 "512c.jpg" (captures of the tunnel and of the overlay), 81
// "alphablob.jpg" + alpha "alphatest.jpg" (glow sprites), 200 "envmap5ac.jpg" (the
// bands' sphere map), 300 "blob2bb.jpg" (loaded, not drawn), 301 "lumen1.jpg" (sprite
// sheet), 102 "gradient12.jpg" (the glow feedback, 128x128 from the first frame), 500
// "32ca.jpg" + alpha "blobalpha32.jpg" (wireframe), 700 "sunflare.jpg" (flares).
// Mesh 100 "hedra1.3dc" (the polyhedron). Display lists: 300 from glGenLists, the 150
// bands and each band again with its triangles in reverse order.
// Random draws: load 3 per emitted triangle of the 152 baked bands, then 3900 for the
// floaters. A drawing frame: 3 per emitted triangle of its band, 94 in the tunnel's
// light-model loop, 1 per polyhedron triangle in the wireframe layer (T 5-14.5), 3 in
// each film grain (one, and a second while T < 3).
// Leaves behind (frames with or without a step alike). Window: the film grain is
// drawn last, so blending on with (source alpha, one minus source alpha), its texture
// bound, 2D texturing on, depth test and lighting off; fog off, the clear colour
// black, the projection at 45 degrees (aspect 1), the model-view matrix selected (the
// grain pushes and pops its own camera). Offscreen: a 128x128 viewport, the 65-degree
// projection (aspect 1), blending on with (source alpha, one minus source alpha), 2D
// texturing on with texture 102 bound (the upload binds it), lighting, depth test, fog
// and texture generation off.
//
// Decisions:
// - The 150 lists come from glGenLists and list k is base + k: GL has no list 0, so
//   one band in 150 would be drawn at once instead of compiled, a hole travelling
//   down the tunnel.
// - Each floater is drawn in its own push/pop: without, their transforms pile up and
//   collapse to a point.
// - Both glow buffers start zeroed: parts are read before the blur writes them.
// - "Colour material" is glMaterial ambient 0.25 and diffuse (1.4, 1.5, 1.5) with
//   colour tracking off.
// - Layer windows are half-open: [3, 5), [5, 14.5), [14.5, 20). Cameras without an up
//   vector use (0, 1, 0); every camera starts from the identity (the offscreen context
//   keeps its matrices, and the tunnel's camera would otherwise compound each frame).
//   s and s' are single precision.
// - Texturing is on wherever a layer binds a picture to draw with (the flares, the
//   wireframe, the glow feedback, the window composite): taken literally it stays off
//   from the tunnel's copy on, the flares would be grey squares and the glow feedback
//   would read back plain white quads. The first floater's quad stays untextured, as
//   the floaters' own steps give it.
// - Each wireframe spark is placed in its own push/pop: the screen-facing quad leaves
//   a flattened matrix, and the next spark's translation would shrink into it.
// - Frames on which the budget allows no step take no step and draw nothing new: they
//   composite the last picture again from its textures, with the grain where it lay
//   (no random draws). The show's persistent framebuffer would keep it anyway, but in
//   single-scene mode the shell clears every frame, and above 50 fps every few frames
//   would be black.
// - The composite's five additive layers are drawn as one pass with a texture unit
//   each (where the driver has five units and a multiply-add combiner): one rounding
//   instead of five, within a level or two of the stacked quads, for a fifth of the
//   blending.
// - While the camera looks down z the tunnel is drawn nearest band first, each band's
//   triangles reversed, with a less-or-equal depth test and the depth cleared to just
//   below the far value: the same picture to the bit as the designed back-to-front
//   order, for about 30 % less of the pass (hidden fragments are dropped before
//   they are textured and fogged). Looking up z the designed order is already nearest
//   first.
// - A band whose box lies wholly outside the view (behind the camera, mostly) is not
//   called: clipping would leave nothing of it. Its light and its random draw are
//   still spent, so the state and the sequence are as designed.
// - Over a white overlay (the tint from T 4.7 to 5 and from 20 on) the composite's
//   multiply by the overlay is not drawn, its state and matrix set all the same: a
//   product with white leaves every pixel as it is, and it was a whole screen of
//   fragments.
// - Everything lives in the object and is made in load; a frame allocates nothing.
#pragma once

#include "scenes/film_grain.h"
#include "scenes/scene.h"
#include "toolkit/iso.h"
#include "toolkit/layer_stack.h"
#include "toolkit/vec3.h"

#include <cstdint>

class ContourTunnelScene : public Scene {
public:
    // --- ids: textures (scene-local) and mesh slots ---
    static constexpr int kTunnelCapture = 80;    // 512c.jpg: the tunnel's picture, captured
    static constexpr int kOverlayCapture = 400;  // 512c.jpg: the overlay layer's, captured
    static constexpr int kSpriteTexture = 81;    // alphablob.jpg and alphatest.jpg: glow sprites
    static constexpr int kBandTexture = 200;     // envmap5ac.jpg: the bands' sphere map
    static constexpr int kSpareTexture = 300;    // blob2bb.jpg: loaded, not drawn
    static constexpr int kSheetTexture = 301;    // lumen1.jpg: the sprite sheet
    static constexpr int kGlowTexture = 102;     // gradient12.jpg: the glow feedback
    static constexpr int kWireTexture = 500;     // 32ca.jpg and blobalpha32.jpg: the wireframe
    static constexpr int kFlareTexture = 700;    // sunflare.jpg
    static constexpr int kPolyhedronMesh = 100;  // hedra1.3dc

    static constexpr int kListCount = 150;
    static constexpr int kTunnelFirst = 50;  // bands 50..143 steps old are drawn
    static constexpr int kTunnelLast = 143;
    static constexpr int kGlowSize = 128;
    static constexpr int kGlowBytes = kGlowSize * kGlowSize * 3;
    static constexpr int kFloaterSlots = 500;
    static constexpr int kFloatersDrawn = 110;
    static constexpr int kBandMax = 450;  // triangles a band can hold
    static constexpr int kBakedBands = 152;
    static constexpr int kFloaterDraws = 400 * 7 + 100 * 11;
    static constexpr int kCompositeLayers = 5;  // the tunnel and four glow copies

    // Which triangles of the grid a band takes and how it jitters their normals.
    struct BandRules {
        int firstEmitted;   // counted triangles emitted: firstEmitted..lastEmitted
        int lastEmitted;
        int counterLimit;
        double jitter;
    };
    static constexpr BandRules kLoadBand = {31, 329, 1000, 0.1};
    static constexpr BandRules kRenderBand = {1, 449, 450, 0.2};

    struct BandTriangle {
        float vertices[3][3];  // already placed: (1.52x, 1.52y, 0.3z - 0.15)
        float normals[3][3];
    };
    // The box around a band's placed vertices; empty when it has no triangle.
    struct BandBox {
        float low[3] = {0.0f, 0.0f, 0.0f};
        float high[3] = {0.0f, 0.0f, 0.0f};
        bool empty = true;
    };

    enum class Layer { Flares, Tint, Wireframe, Floaters };

    ContourTunnelScene();
    void setClock(double* value) override;
    void render(double* step, OffscreenTarget* offscreen, AssetBank* bank, FrameInfo* info) override;
    void spareHook() override {}
    void load(AssetBank* bank) override;
    void afterLoad() override {}

    // --- the CPU steps (no GL: contour_tunnel_frame.cpp) ---
    // The five blobs' planar centres at time u, and the field at a point around them.
    struct BlobCentres {
        double x[5], y[5];
    };
    static BlobCentres centresAt(double u);
    static double fieldValue(double x, double y, const BlobCentres& centres);
    static double fieldValue(double x, double y, double u) { return fieldValue(x, y, centresAt(u)); }
    // Field evaluation for counter c: centres, then field = last baseField, baseField =
    // new values (s for layers 0-2, s' for 3 and 4), then the polygoniser on field.
    void evaluateField();
    // Walks the grid's triangles from the last backwards and fills `band` (3 draws per
    // triangle taken); returns the count.
    int selectBand(const BandRules& rules);
    BandBox boundBand() const;  // around the triangles selectBand took
    // Whether the box, moved by dz along z, lies wholly past one side of the view of
    // clip (projection times model-view, column-major): then none of its triangles can
    // give a fragment. Kept on the safe side of rounding: a box that touches the view,
    // or nearly, is inside.
    static bool outsideView(const double clip[16], const BandBox& box, double dz);
    void layOutFloaters();
    // The tunnel's path and camera for this frame (render step 3).
    void pathAndCamera(double aux, Vec3* eye, Vec3* centre, Vec3* up);
    static Layer layerAt(double T, double* tint);
    // Whether the overlay layer at T is a tint that clears to white: its capture is then
    // white all over, and multiplying the window by it changes no pixel.
    static bool overlayIsWhite(double T);
    // The composite's layers at master level m: the tunnel capture, then four copies of the
    // glow, each nearer its camera.
    static void describeLayers(unsigned int tunnel, unsigned int glow, double m, StackedLayer layers[kCompositeLayers]);
    static int slotFor(int k) { return ((k % kListCount) + kListCount) % kListCount; }
    int listFor(int k) const { return static_cast<int>(listBase) + slotFor(k); }
    // The same band with its triangles in the opposite order, for drawing nearest first.
    int reversedListFor(int k) const { return listFor(k) + kListCount; }

    // --- state ---
    double sceneTime = 0.0;
    double stepBudget = 0.0;
    std::int32_t stepCounter = 0;
    double clock = 0.0;  // what setClock stores; not read
    Vec3 trail[kListCount];
    Vec3 centreA, centreB;
    IsoGrid contourGrid;
    std::uint8_t glowBufferA[kGlowBytes] = {};
    std::uint8_t glowBufferB[kGlowBytes] = {};
    Vec3 floaterPos[kFloaterSlots];
    Vec3 floaterVel[kFloaterSlots];
    Vec3 floaterAxis[kFloaterSlots];
    unsigned int listBase = 0;
    // Off: every band called, in the designed order (tests compare the pictures).
    bool frontToBack = true;
    bool cullOutside = true;
    bool skipWhiteMultiply = true;
    BandTriangle band[kBandMax];
    BandBox bandBoxes[kListCount];  // around each list's band
    int bandSize = 0;
    int bakedTriangles = 0;  // taken into the bands load baked
    double frameStep = 0.0;
    double aux = 0.0;
    double masterLevel = 1.0;
    // The last composite, to show it again on a frame without a step.
    bool composited = false;
    double compositeTime = 0.0;
    GrainPlacement compositeGrains[2];
    LayerStack compositeLayers;  // the composite's five layers

private:
    // The band's triangles as GL triangles, into the list being compiled; reversed: last first.
    void emitBand(bool reversed);
    void tunnelPass(AssetBank* bank);
    void drawOverlayLayer(AssetBank* bank);
    void drawFlares(AssetBank* bank);
    void drawWireframe(AssetBank* bank);
    void drawFloaters(AssetBank* bank);
    void glowFeedback(AssetBank* bank);
    void composite(AssetBank* bank, bool again);
};
