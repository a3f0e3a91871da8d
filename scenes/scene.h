// The scene contract: what every scene of the show is, and the two records the
// shell hands it each frame (FrameInfo) or lends it (Envelope).
//
// A scene is created once on the heap, loaded once, and from then on rendered
// every frame it is active, with a time step already scaled for it. It keeps its
// own clock by summing those steps, so its time starts when it first appears and
// pauses while it is off screen. Scenes never restore GL state; each sets what it
// relies on.
//
// It sits with the scenes, not the shell, so dependencies run one way: the shell
// knows the scenes, a scene knows only this contract, the toolkit, the assets and
// the GL binding.
#pragma once

#include <cmath>

struct OffscreenTarget;
class AssetBank;

// The per-frame record; written by the frame step only.
struct FrameInfo {
    double mouseX = 0.0;
    double mouseY = 0.0;
    int eventNumber = 0;
    double aux = 0.0;
    double masterLevel = 1.0;  // always 1; scenes draw nothing below 0.001
};

class Scene {
public:
    virtual ~Scene() = default;
    virtual void setClock(double* value) = 0;
    virtual void render(double* step, OffscreenTarget* offscreen, AssetBank* bank, FrameInfo* info) = 0;
    virtual void spareHook() = 0;
    virtual void load(AssetBank* bank) = 0;
    virtual void afterLoad() = 0;
};

// A trigger time and a flag; evaluated as one of the two decays below.
struct Envelope {
    double anchor = 0.0;
    bool triggered = false;
};

// An oscillation dying away: cos(x) / (1 + b x), x = (t - anchor) r; zero once the
// decay factor is below 0.001 and for every x where 1 + b x is not positive.
inline double dampedCosine(const Envelope& envelope, double t, double b, double r) {
    const double x = (t - envelope.anchor) * r;
    const double denominator = 1.0 + b * x;
    if (denominator <= 0.0) return 0.0;
    if (1.0 / denominator < 0.001) return 0.0;
    return std::cos(x) / denominator;
}

// 1 at the trigger, halving after 1 / (b r) seconds; zero below 0.0075 and for
// every x where 1 + b x is not positive.
inline double hyperbolicDecay(const Envelope& envelope, double t, double b, double r) {
    const double x = (t - envelope.anchor) * r;
    const double denominator = 1.0 + b * x;
    if (denominator <= 0.0) return 0.0;
    const double value = 1.0 / denominator;
    return value < 0.0075 ? 0.0 : value;
}
