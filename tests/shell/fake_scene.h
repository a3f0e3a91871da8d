// A scene that records how the shell called it.
#pragma once

#include "scenes/scene.h"

#include <string>
#include <vector>

struct SceneCall {
    int scene;
    std::string what;
    double step;
};

// One log shared by all fakes in the program, in call order. It keeps growing until a test clears
// it.
inline std::vector<SceneCall>& sceneCalls() {
    static std::vector<SceneCall> calls;
    return calls;
}

// setClock and spareHook leave no record, so a test counting calls sees only render, load and
// afterLoad.
class FakeScene : public Scene {
public:
    explicit FakeScene(int index, double stepChange = 1.0) : index_(index), stepChange_(stepChange) {}
    void setClock(double*) override {}
    void render(double* step, OffscreenTarget*, AssetBank*, FrameInfo*) override {
        // Logged before the change below, so the record holds the step as the shell passed it.
        sceneCalls().push_back({index_, "render", *step});
        *step *= stepChange_;  // scenes may change the step they are given
    }
    void spareHook() override {}
    void load(AssetBank*) override { sceneCalls().push_back({index_, "load", 0.0}); }
    void afterLoad() override { sceneCalls().push_back({index_, "afterLoad", 0.0}); }

private:
    int index_;
    double stepChange_;
};
