// Scene 8 on a real context: load, what one branch of each level draws (counted in
// GL's feedback mode), a frame's random draws, the masterLevel gate, a flake's end,
// the strip picture's clamping and the state frames leave behind.
#include "scenes/branching_creatures/branching_creatures_scene.h"

#include "../support/gl_state.h"
#include "../support/scene_gl_test.h"
#include "assets/asset_bank.h"
#include "toolkit/draw.h"
#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace scene_test;

class BranchingCreatures : public SceneTest<BranchingCreatureScene, 8, false, false> {};
constexpr int kBase = BranchingCreatures::kBase;


// A frame at scene time 4 x clock = sceneTime (the step's quarter lands on it).
void renderAt(BranchingCreatureScene& scene, double sceneTime, double step = 0.05, double master = 1.0) {
    scene.clock = (sceneTime - step) / 4.0;
    FrameInfo info;
    info.masterLevel = master;
    BranchingCreatures::renderScene(scene, step, info);
}

// Polygons GL draws for `draw`, from its feedback buffer.
int polygonsDrawn(const std::function<void()>& draw) {
    static std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const int used = glRenderMode(GL_RENDER);
    EXPECT_GE(used, 0) << "feedback buffer overflow";
    int polygons = 0;
    for (int i = 0; i < used;) {
        const int token = static_cast<int>(buffer[i++]);
        if (token == GL_POLYGON_TOKEN) {
            const int count = static_cast<int>(buffer[i++]);
            i += 3 * count;
            ++polygons;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 1;
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                   token == GL_COPY_PIXEL_TOKEN) {
            i += 3;
        } else {  // line tokens
            i += 6;
        }
    }
    return polygons;
}

// A wide camera at the creatures' eye, looking at a branch standing at (-2, 0, 0), so
// every sprite and beam (all facing that eye) is drawn whole.
void lookFromTheEye() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(150.0, 1.0, 0.01, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(3.3, 1.2, 0.0, -2.0, 1.2, 0.0, 0.0, 1.0, 0.0);
}

TEST_F(BranchingCreatures, LoadReseedsWithFourDrawsOneHundredAndTwentyAndLoadsItsPictures) {
    seedRandom(77);
    seedRandom(4);
    std::vector<double> after(121);
    for (double& d : after) d = random01();
    auto scene = loadedScene();
    EXPECT_EQ(random01(), after[120]);
    for (int id : {200, 302, 204, 704, 320, 400, 450, 451}) EXPECT_NE(bank.textures[kBase + id], 0u) << id;
    EXPECT_EQ(scene->fluid.N, 32);
    EXPECT_EQ(scene->flakes.capacity, 400);
    EXPECT_EQ(scene->clock, 0.0);
}

TEST_F(BranchingCreatures, EachLevelDrawsItsSegmentsSpritesBeamsAndChildren) {
    auto scene = loadedScene();
    const int perQuad = polygonsDrawn([] {
        lookFromTheEye();
        glBegin(GL_QUADS);
        glVertex3d(-2, 0, -0.1);
        glVertex3d(-2, 0, 0.1);
        glVertex3d(-2, 0.2, 0.1);
        glVertex3d(-2, 0.2, -0.1);
        glEnd();
    });
    ASSERT_GE(perQuad, 1);
    const Vec3 eye{3.3, 1.2, 0.0, 1}, base{-2.0, 0.0, 0.0, 1}, up{0.0, 1.0, 0.0, 1};
    const double q = 0.0, tau = 0.3;
    struct Case {
        int level, quads;
    };
    // Level 0: nothing. Level 1: its axis beam. Level 2: the star, glows (two quads each)
    // at segments 0, 3, 6, 9, vertical beams at 0 and 6, four level-1 children, its axis.
    // Level 3 (no plume): glows at 0, 3, ..., 18, beams at 0, 6, 12, 18, four level-2
    // children and its axis.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 1 + 4 * 2 + 2 + 4 * 1 + 1}, {3, 7 * 2 + 4 + 4 * 16 + 1}};
    for (const Case& c : cases) {
        scene->glowTimers[0].accumulated = -100.0;  // no particle starts
        const int polygons = polygonsDrawn([&] {
            lookFromTheEye();
            scene->drawBranch(&q, 0, &bank, eye, &tau, base, up, c.level);
        });
        EXPECT_EQ(polygons, c.quads * perQuad) << "level " << c.level;
    }
    // Level 0 leaves the glow texture bound and depth writes off.
    glDepthMask(GL_TRUE);
    scene->drawBranch(&q, 0, &bank, eye, &tau, base, up, 0);
    GLint bound = 0;
    GLboolean writes = GL_TRUE;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_EQ(static_cast<GLuint>(bound), bank.textureName(204));
    EXPECT_EQ(writes, GL_FALSE);
}

int alive(ParticlePool& pool) {
    int n = 0;
    for (int i = 0; i < pool.capacity; ++i) n += !pool.slots[i].free;
    return n;
}

TEST_F(BranchingCreatures, AFrameDrawsForBranchColoursParticlesAndStripColumns) {
    struct Case {
        double sceneTime;
        int livePlume;   // particles alive in creature 0's pool
        bool oneTick;    // creature 0's timer owes one tick
        int draws;
        bool flakeTick = false;  // the flake timer owes one tick
    };
    const int branches = 10 * (20 + 4 * 10);
    const Case cases[] = {
        {6.0, 0, false, branches + 32 * 32},          // every strip column
        {6.0, 3, false, branches + 3 + 32 * 32},      // one sparkle draw per live particle
        {6.0, 0, true, branches + 5 + 1 + 32 * 32},   // a new particle: five to start, one drawn
        {6.0, 0, false, branches + 32 * 32, true},    // clock 1.5: no flake layer yet
        {12.8, 0, false, branches + 32 * 6},          // six columns left per row
        {20.0, 0, false, branches + 32 * 6 + 5, true},  // a flake started: five draws
        {30.0, 0, false, 0},                          // creatures and strips over; no flakes due
        {30.0, 0, false, 0, true},                    // drifted away: flakes no longer start
    };
    for (const Case& c : cases) {
        auto scene = loadedScene();
        for (auto& timer : scene->glowTimers) timer.accumulated = -100.0;
        scene->flakeTimer.accumulated = -100.0;
        for (int i = 0; i < c.livePlume; ++i) {
            scene->glowPools[0].slots[i].free = false;
            scene->glowPools[0].slots[i].lifetime = 2.0;
        }
        if (c.oneTick) scene->glowTimers[0].accumulated = 0.0;
        if (c.flakeTick) scene->flakeTimer.accumulated = 0.0;
        seedRandom(8);
        std::vector<double> draws(3000);
        for (double& d : draws) d = random01();
        seedRandom(8);
        renderAt(*scene, c.sceneTime);
        const double next = random01();
        int n = 0;
        while (n < static_cast<int>(draws.size()) && draws[n] != next) ++n;
        EXPECT_EQ(n, c.draws) << "scene time " << c.sceneTime << (c.flakeTick ? ", a flake owed" : "");
        EXPECT_EQ(alive(scene->glowPools[0]), c.livePlume + (c.oneTick ? 1 : 0));
    }
}

TEST_F(BranchingCreatures, BelowTheMasterLevelNothingHappensButDriftFollowsTheClock) {
    auto scene = loadedScene();
    scene->clock = 7.0;  // 4 x 7 - 25 = 3: drift 9
    scene->frameCount = 5;
    double step = 0.05;
    FrameInfo info;
    info.masterLevel = 0.0009;
    seedRandom(8);
    const double first = random01();
    seedRandom(8);
    scene->render(&step, nullptr, &bank, &info);
    EXPECT_EQ(scene->clock, 7.0);
    EXPECT_EQ(scene->frameCount, 5);
    EXPECT_EQ(scene->drift, 9.0);
    EXPECT_EQ(random01(), first);
}

TEST_F(BranchingCreatures, AFlakeIsFreedOnTheFirstDrawAfterSixteenSeconds) {
    auto scene = loadedScene();
    scene->flakeTimer.accumulated = -100.0;
    Particle& flake = scene->flakes.slots[10];
    flake.free = false;
    flake.lifetime = 4.0;
    flake.age = 3.99;  // 15.96 s of demo time
    renderAt(*scene, 30.0, 0.08);  // a quarter of 0.08: age 4.01, still drawn
    EXPECT_FALSE(flake.free);
    EXPECT_NEAR(flake.age, 4.01, 1e-12);
    renderAt(*scene, 30.08, 0.08);
    EXPECT_TRUE(flake.free);
    EXPECT_NEAR(flake.age, 4.01, 1e-12) << "not aged or drawn again";
}

TEST_F(BranchingCreatures, TheStripPictureIsClampedWithItsBorder) {
    auto scene = loadedScene();
    renderAt(*scene, 6.0);
    glBindTexture(GL_TEXTURE_2D, bank.textureName(450));
    GLint s = 0, t = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t);
    EXPECT_EQ(s, GL_CLAMP);
    EXPECT_EQ(t, GL_CLAMP);
}

// What the header lists, before the flakes start (clock 2, scene time 8), with the
// creatures and the flakes, and with the flakes alone (from clock 7).
TEST_F(BranchingCreatures, FramesLeaveTheStateItsHeaderLists) {
    using namespace gl_state;
    auto scene = loadedScene();
    const Table common = {
        enabled(GL_FOG),
        fog(GL_EXP2, 0.38),
        enabled(GL_LIGHT0),
        disabled(GL_LIGHTING),
        enabled(GL_BLEND),
        disabled(GL_DEPTH_TEST),
        enabled(GL_TEXTURE_2D),
        matrixMode(GL_MODELVIEW),
    };
    const Table beforeFlakes = {
        blendFunction(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA),
        boundTexture(bank, 450),
        projection(80.0, 1.0, 0.1, 60.0),
    };
    const Table flakes = {
        blendFunction(GL_ONE, GL_ONE),
        boundTexture(bank, 302),
        projection([&] { return 10.0 * std::sin(2.0 * scene->clock) + 0.7 * scene->drift + 100.0; },
                   "10 sin(2 clock) + 0.7 drift + 100 degrees", 1.0, 0.01, 60.0),
    };
    struct Moment {
        double sceneTime;
        const Table* items;
    };
    const Moment moments[] = {{5.0, &beforeFlakes}, {14.0, &flakes}, {30.0, &flakes}};
    for (const Moment& m : moments) {
        Table window = common;
        window.insert(window.end(), m.items->begin(), m.items->end());
        const auto frame = [&] { renderAt(*scene, m.sceneTime); };
        EXPECT_TRUE(leavesBehind(window, {}, nullptr, frame)) << "scene time " << m.sceneTime;
    }
}

TEST_F(BranchingCreatures, FramesLeaveTheirStateWithBalancedStacksAndNoError) {
    auto scene = loadedScene();
    EXPECT_TRUE(framesKeepTheWindowAndTheStacks(
        [&] {
            for (double T : {0.5, 5.0, 9.0, 14.0, 26.0, 30.0, 37.0}) renderAt(*scene, T);
        },
        nullptr));
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

}  // namespace
