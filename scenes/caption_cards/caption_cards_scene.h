// Scene 10, caption cards: a short overlay (59 to 66 s) drawn after the lake or
// the fluid mirror. One of six strips of a caption picture, chosen by the sync
// event, appears on three slowly turning flat cards that darken what lies beneath
// them (bright text darkens, black leaves the picture alone); the darkening fades
// out from 5 s of the scene's clock.
//
// Window only; time scale 1. Texture 900: "textures/none.jpg", six caption strips.
// Random draws: 40 in load (y then x of each of the 20 card offsets), none in a frame.
// Leaves behind: 2D texturing on, clear colour white with alpha 0, the projection
// at 80 degrees (aspect 1); when a caption shows, also blending on (zero, one minus
// source colour), fog off and texture 900 bound.
// Decisions: events above 6 draw nothing (after the projection is set); with no
// event the strip above the picture's top edge shows, as the wrap mode gives it.
#pragma once

#include "scenes/scene.h"
#include "toolkit/vec3.h"

class CaptionCardsScene : public Scene {
public:
    // --- ids: textures (scene-local) ---
    static constexpr int kCaptionTexture = 900;  // none.jpg: the caption strips

    static constexpr int kCardOffsetCount = 20;
    static constexpr int kCardCount = 3;

    // What a frame derives from its clock and the event (no GL; tests call it).
    struct FrameValues {
        int b = 1;            // event number + 1: picks the strip, the offsets and the shape
        bool shown = true;    // events above 6 show no caption
        double vLow = 1.0;    // the strip's rows in the caption picture
        double vHigh = 7.0 / 6.0;
        double darkening = 0.75;  // grey of the first card; the others take a fifth of it
    };

    void setClock(double* value) override;
    void render(double* step, OffscreenTarget* offscreen, AssetBank* bank, FrameInfo* info) override;
    void spareHook() override {}
    void load(AssetBank* bank) override;
    void afterLoad() override {}

    // Advances the clock by the step and fills `frame`.
    void advance(const double* step, int eventNumber);

    double clock = 0.0;
    int frameCounter = 0;
    FrameValues frame;
    // x: angle offset in degrees (-30..30), y: eye-height offset (0..0.7), z: 0.
    Vec3 cardOffsets[kCardOffsetCount];
};
