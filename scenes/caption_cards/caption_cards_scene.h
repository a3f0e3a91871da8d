// Scene 10, caption cards: a short overlay (59 to 66 s) drawn after the lake or
// the fluid mirror. One of six strips of a caption picture, chosen by the sync
// event, appears on three slowly turning flat cards that darken what lies beneath
// them (bright text darkens, black leaves the picture alone); the darkening fades
// out from 5 s of the scene's clock.
#pragma once

#include "scenes/scene.h"
#include "toolkit/vec3.h"

class CaptionCardsScene : public Scene {
public:
    static constexpr int kCardOffsetCount = 20;

    void setClock(double* value) override;
    void render(double* step, OffscreenTarget* offscreen, AssetBank* bank, FrameInfo* info) override;
    void spareHook() override {}
    void load(AssetBank* bank) override;
    void afterLoad() override {}

    double clock = 0.0;
    int frameCounter = 0;
    // x: angle offset in degrees (-30..30), y: eye-height offset (0..0.7), z: 0.
    Vec3 cardOffsets[kCardOffsetCount];
};
