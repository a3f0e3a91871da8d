// The picture shown while everything loads: one textured quad seen from above,
// drawn once and presented before the scenes are built.
#pragma once

#include "scenes/scene.h"

class LoadingScreen : public Scene {
public:
    void setClock(double* value) override;
    void render(double* step, OffscreenTarget* offscreen, AssetBank* bank, FrameInfo* info) override;
    void spareHook() override {}
    void load(AssetBank* bank) override;
    void afterLoad() override {}

private:
    double clock = 0.0;
    int frameCounter = 0;
};
