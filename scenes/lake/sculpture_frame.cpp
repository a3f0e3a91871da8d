// Scene 1's strand layer, the arithmetic: the sparks' birth and motion, the fifteen
// strand paths, the draws the layer spends without using them, and the wire model's
// edges and sprites. No GL here. Sections: sparks | strands | unused draws | wire model
#include "scenes/lake/lake_scene.h"

#include "toolkit/random.h"
#include "toolkit/scalar.h"

#include <cmath>

// --- sparks --------------------------------------------------------------------------------

void LakeScene::emitSparks() {
    sparkTimer.accumulated += frame.step;
    sparkTimer.guard = 5000;
    while (sparkTimer.tick()) {
        for (int index = 0; index < sparks.capacity; ++index) {
            if (startSpark(index)) break;
        }
    }
}

// Vectors: 0 velocity, 1 position, 2 (2 pi r, 0, 0), never read. Calling it for
// index 0, 1, ... until one succeeds also frees expired slots on the way.
bool LakeScene::startSpark(int index) {
    if (sparks.isAlive(index)) return false;
    const int s = sparks.findFree();
    if (s == -1) return false;
    Particle& spark = sparks.slots[s];
    spark.free = false;
    spark.age = 0.0;
    spark.lifetime = 2.0;
    const double r1 = random01();
    const double r2 = random01();
    spark.vectors[1] = Vec3{2.0 * r1 - 1.0, 2.0 * r2 - 1.0, 0.0, 1};
    const double r3 = random01();
    spark.vectors[0] = Vec3{0.0, 0.0, 4.0 * (0.4 - r3), 1};
    const double r4 = random01();
    spark.vectors[2] = Vec3{kTwoPi * r4, 0.0, 0.0, 1};
    return true;
}

// Bright in the middle of its life, dark at birth and death.
double LakeScene::advanceSpark(int index) {
    if (!sparks.isAlive(index)) return -1.0;
    Particle& spark = sparks.slots[index];
    const double step = frame.step;
    spark.age += step;
    const double f = clamp01(2.0 * std::sin(kPi * spark.age / spark.lifetime));
    Vec3& position = spark.vectors[1];
    const Vec3& velocity = spark.vectors[0];
    position.x += velocity.x * step;
    position.y += velocity.y * step;
    position.z += velocity.z * step;
    return f;
}

// --- strands -------------------------------------------------------------------------------

namespace {

// One strand of the table: W = i/30 + wRing R + 0.7 and J = jRing R + 1; a circle of
// radius `radius` W turning at rate J and a sine of amplitude `swing`, either
// (circle sin, swing, circle cos) or (swing, circle sin, circle cos).
struct StrandShape {
    double wRing, jRing;
    bool swingInY;
    double radius, rate, circlePhase;  // circle angle: rate J c + 10 W + circlePhase R
    double swing, swingPhase;          // swing angle: 3 J c + 16 W + swingPhase R
};

constexpr StrandShape kStrands[2][3] = {
    {
        {0.2, 0.3, true, 4.0, 3.0, 0.4, 2.3, 0.4},     // A1
        {0.2, 0.2, false, 4.0, 3.0, 0.4, 2.3, 0.17},   // A2
        {0.2, 0.2, false, 8.0, 2.5, 0.47, 4.3, 0.17},  // A3
    },
    {
        {0.4, 0.3, true, 4.0, 3.0, 0.4, 3.3, 0.4},     // B1
        {0.3, 0.4, false, 4.0, 3.0, 0.4, 3.3, 0.17},   // B2
        {0.3, 0.4, false, 8.0, 2.5, 0.47, 6.3, 0.17},  // B3
    },
};

}  // namespace

void LakeScene::buildStrand(int group, int which, int R) {
    const StrandShape& shape = kStrands[group][which];
    const double c = clock;
    strand.clear();
    for (int i = 0; i < kStrandKeys; ++i) {
        const double W = i * 0.03333333333333333 + shape.wRing * R + 0.7;
        const double J = shape.jRing * R + 1.0;
        const double circle = shape.rate * J * c + 10.0 * W + shape.circlePhase * R;
        const double swing = shape.swing * std::sin(3.0 * J * c + 16.0 * W + shape.swingPhase * R);
        const double across = shape.radius * W * std::sin(circle);
        const double depth = shape.radius * W * std::cos(circle);
        const Vec3 point = shape.swingInY ? Vec3{across, swing, depth, 1} : Vec3{swing, across, depth, 1};
        for (int track = 0; track < 3; ++track) strand.appendKey(track, point);
    }
    strand.keyCount = kStrandKeys;
}

// --- unused draws --------------------------------------------------------------------------

// Three or four numbers that change nothing on screen but move the shared sequence.
void LakeScene::strandLayerDraws(int faceTriangles) {
    const double r1 = random01();
    if (static_cast<int>(std::trunc(r1 * faceTriangles)) - 1 >= 0) random01();
    random01();
    random01();
}

// --- wire model ----------------------------------------------------------------------------

void LakeScene::layOutWireModel(const float* vertices, const unsigned* indices, int triangleCount) {
    wireEdges.clear();
    wireEdges.reserve(static_cast<std::size_t>(triangleCount + 1) / 2);
    auto vertex = [&](unsigned index) {
        const float* v = vertices + 3 * index;
        return Vec3{v[0], v[1], v[2], 1};
    };
    for (int t = 0; t < triangleCount; t += 2) {
        const Vec3 a = vertex(indices[3 * t]), b = vertex(indices[3 * t + 1]);
        WireEdge edge;
        edge.a1 = Vec3{a.x * 5.0 * -3.0, a.y * 5.0 * -3.0, (a.z - 0.25) * 5.0 * -3.0, 1};
        edge.b1 = Vec3{b.x * 5.0 * -3.0, b.y * 5.0 * -3.0, (b.z - 0.25) * 5.0 * -3.0, 1};
        edge.a2 = Vec3{-9.0 * -a.x, -9.0 * a.y, -9.0 * (a.z - 0.1), 1};
        edge.b2 = Vec3{-9.0 * -b.x, -9.0 * b.y, -9.0 * (b.z - 0.1), 1};
        edge.triangle = t;
        wireEdges.push_back(edge);
    }
}

// Back and forth along the edge, each sprite a little ahead of the one before.
Vec3 LakeScene::wireSpriteAt(const WireEdge& edge, double c) {
    const Vec3& a = edge.a1;
    const Vec3& b = edge.b1;
    const double f = 0.48 * std::sin(0.1 * (edge.triangle + 1) + 13.0 * c) + 0.5;
    return Vec3{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z), 1};
}
