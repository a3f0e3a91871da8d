// Scene 6's arithmetic: the blobs' field on the contour grid, the band a step takes
// from the polygonised grid, the floaters' layout, the tunnel's path and camera, which
// overlay layer shows, and the composite's layers. No GL here.
// Sections: field | band | floaters | path and camera | layers | composite
#include "scenes/contour_tunnel/contour_tunnel_scene.h"

#include "toolkit/random.h"
#include "toolkit/scalar.h"

#include <cmath>

// --- field ---------------------------------------------------------------------------------

namespace {

double squaredDistance(double x, double y, double cx, double cy) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy);
}

}  // namespace

ContourTunnelScene::BlobCentres ContourTunnelScene::centresAt(double u) {
    return BlobCentres{{2.2 * std::sin(0.112 * u), 2.0 * std::cos(5.0 * u), 0.6 * std::cos(3.5 * u),
                        2.0 * std::cos(4.0 * u), 2.0 * std::cos(3.5 * u)},
                       {2.2 * std::cos(0.112 * u), 2.0 * std::sin(6.0 * u), 0.6 * std::sin(4.6 * u),
                        2.0 * std::sin(12.0 * u), 2.0 * std::sin(4.6 * u)}};
}

// Five planar blobs; the third one pushes (a negative term), the first is a sharp dot.
double ContourTunnelScene::fieldValue(double x, double y, const BlobCentres& p) {
    const double d1 = squaredDistance(x, y, p.x[0], p.y[0]);
    const double d2 = squaredDistance(x, y, p.x[1], p.y[1]);
    const double d3 = squaredDistance(x, y, p.x[2], p.y[2]);
    const double d4 = squaredDistance(x, y, p.x[3], p.y[3]);
    const double d5 = squaredDistance(x, y, p.x[4], p.y[4]);
    const double d1p2 = d1 * d1, d1p4 = d1p2 * d1p2, d1p8 = d1p4 * d1p4, d1p16 = d1p8 * d1p8;
    return 4.0 / std::fmax(d5, 0.01) + 3.0 / std::fmax(d2, 0.01) + 2.0 / std::fmax(d4, 0.01) -
           2.0 / std::fmax(d3 * d3 * d3, 0.01) + 0.2 / std::fmax(d1p16, 0.001);
}

// The grid's field holds the last evaluation and baseField the new one; the top layers
// (3 and 4) are a step behind, so the top cells span the last step's change.
void ContourTunnelScene::evaluateField() {
    const int c = stepCounter;
    const float s = static_cast<float>(0.0252 * c);
    const float sPrevious = static_cast<float>(0.0252 * (c - 1));
    centreA = Vec3{2.86 * std::sin(0.112 * s), 2.86 * std::cos(0.112 * s), 0.0, 1};
    centreB = Vec3{0.6 * std::cos(3.5 * s), 0.6 * std::sin(4.6 * s), 0.0, 1};
    IsoGrid& g = contourGrid;
    const float cellX = (g.xMax - g.xMin) / g.NX, cellY = (g.yMax - g.yMin) / g.NY;
    const BlobCentres now = centresAt(s), before = centresAt(sPrevious);
    for (int z = 0; z <= g.NZ; ++z) {
        const BlobCentres& centres = z <= 2 ? now : before;
        for (int y = 0; y <= g.NY; ++y) {
            for (int x = 0; x <= g.NX; ++x) {
                const int k = (z * (g.NY + 1) + y) * (g.NX + 1) + x;
                g.field[k] = g.baseField[k];
                g.baseField[k] = static_cast<float>(fieldValue(g.xMin + x * cellX, g.yMin + y * cellY, centres));
            }
        }
    }
    g.polygonise();
}

// --- band ----------------------------------------------------------------------------------

// From the last triangle backwards through the top cell layer: each one is counted, and
// taken (with jittered normals) inside the counting window if its perimeter is under 6.
int ContourTunnelScene::selectBand(const BandRules& rules) {
    bandSize = 0;
    const IsoGrid& g = contourGrid;
    if (g.triangleCount <= 0) return 0;
    auto position = [&g](int vertex) {
        const float* v = g.vertices.data() + 6 * vertex;
        return Vec3{v[0], v[1], v[2], 1};
    };
    int counter = 0;
    for (int i = g.triangleCount - 1;; --i) {
        ++counter;
        const std::int32_t* t = g.triangles.data() + 3 * i;
        const Vec3 A = position(t[0]), B = position(t[1]), C = position(t[2]);
        Vec3 d;
        const double perimeter = length(subtract(C, A, d)) + length(subtract(C, B, d)) + length(subtract(A, B, d));
        if (counter >= rules.firstEmitted && counter <= rules.lastEmitted && perimeter < 6.0 && bandSize < kBandMax) {
            Vec3 ab, cb, n;
            subtract(A, B, ab);
            subtract(C, B, cb);
            normalise(cross(ab, cb, n));
            Vec3 normal{n.x, n.y, n.z, 1};
            BandTriangle& out = band[bandSize++];
            const Vec3* corners[3] = {&A, &B, &C};
            for (int k = 0; k < 3; ++k) {
                const double jitter = rules.jitter * random01();
                if (k == 0) normal.x += jitter;
                if (k == 1) normal.y += jitter;
                if (k == 2) normal.z += jitter;
                out.normals[k][0] = static_cast<float>(normal.x);
                out.normals[k][1] = static_cast<float>(normal.y);
                out.normals[k][2] = static_cast<float>(normal.z);
                out.vertices[k][0] = static_cast<float>(1.52 * corners[k]->x);
                out.vertices[k][1] = static_cast<float>(1.52 * corners[k]->y);
                out.vertices[k][2] = static_cast<float>(0.3 * corners[k]->z - 0.15);
            }
        }
        if (i - 1 < 0) break;
        const double nextZ = g.vertices[6 * g.triangles[3 * (i - 1)] + 2];
        if (!(nextZ > -0.01 && i > 2 && counter < rules.counterLimit)) break;
    }
    return bandSize;
}

ContourTunnelScene::BandBox ContourTunnelScene::boundBand() const {
    BandBox box;
    for (int t = 0; t < bandSize; ++t) {
        for (const float* v : band[t].vertices) {
            for (int a = 0; a < 3; ++a) {
                if (box.empty || v[a] < box.low[a]) box.low[a] = v[a];
                if (box.empty || v[a] > box.high[a]) box.high[a] = v[a];
            }
            box.empty = false;
        }
    }
    return box;
}

bool ContourTunnelScene::outsideView(const double clip[16], const BandBox& box, double dz) {
    if (box.empty) return true;
    // Each corner's clip coordinates; a side of the view (x = -w, x = w, ..., z = w) has
    // every corner strictly beyond it, by more than rounding could move it.
    double corners[8][4];
    for (int c = 0; c < 8; ++c) {
        const double p[3] = {(c & 1) ? box.high[0] : box.low[0], (c & 2) ? box.high[1] : box.low[1],
                             ((c & 4) ? box.high[2] : box.low[2]) + dz};
        for (int row = 0; row < 4; ++row)
            corners[c][row] = clip[row] * p[0] + clip[4 + row] * p[1] + clip[8 + row] * p[2] + clip[12 + row];
    }
    for (int axis = 0; axis < 3; ++axis) {
        for (const double side : {-1.0, 1.0}) {
            bool allBeyond = true;
            for (int c = 0; c < 8 && allBeyond; ++c) {
                const double v = side * corners[c][axis], w = corners[c][3];
                allBeyond = v - w > 1e-4 * (std::fabs(v) + std::fabs(w) + 1.0);
            }
            if (allBeyond) return true;
        }
    }
    return false;
}

// --- floaters ------------------------------------------------------------------------------

void ContourTunnelScene::layOutFloaters() {
    for (int i = 0; i < 400; ++i) {
        double r[7];
        for (double& v : r) v = random01();
        const double theta = kTwoPi * r[0], rho = 2.0 * r[1], h = 2.0 * r[2] - 1.0;
        floaterPos[i] = Vec3{rho * std::sin(theta), h, rho * std::cos(theta), 1};
        floaterVel[i] = Vec3{0.0, 0.3 * r[3] + 0.5, 0.0, 1};
        floaterAxis[i] = Vec3{2.0 * r[6] - 1.0, 2.0 * r[5] - 1.0, 2.0 * r[4] - 1.0, 1};
    }
    for (int i = 400; i < kFloaterSlots; ++i) {
        double r[11];
        for (double& v : r) v = random01();  // r1..r3 discarded, r4 and r5 overwritten
        floaterPos[i] = Vec3{0.0, (r[6] - 0.5) * 1.4, 3.0 * r[5] - 3.0, 1};
        floaterVel[i] = Vec3{0.0, 0.0, 0.05 * r[7] + 0.1, 1};
        floaterAxis[i] = Vec3{2.0 * r[10] - 1.0, 2.0 * r[9] - 1.0, 2.0 * r[8] - 1.0, 1};
    }
}

// --- path and camera -----------------------------------------------------------------------

// The trail records the blobs' path; the camera rides an old point of it, above the
// tunnel, looking down it at a point that circles and recedes.
void ContourTunnelScene::pathAndCamera(double auxPulse, Vec3* eye, Vec3* centre, Vec3* up) {
    const double T = sceneTime;
    const int c = stepCounter;
    const double u = clamp01((T - 10.0) / 2.0);
    const double v = clamp01((T - 14.0) * 0.2);
    const double f = clampTo((T - 27.0) * 2.0, 0.0, 10.0);
    trail[c % kListCount] = Vec3{centreB.x + u * (centreA.x - centreB.x), centreB.y + u * (centreA.y - centreB.y),
                                 centreB.z + u * (centreA.z - centreB.z), 1};
    const Vec3 R = trail[(c + 4) % kListCount];
    centreA = R;
    const Vec3& ahead = trail[(c + 20) % kListCount];
    const Vec3 Q{2.2 * (1.0 - u) * (ahead.x - R.x), 2.2 * (1.0 - u) * (ahead.y - R.y), 2.2 * (1.0 - u) * (ahead.z - R.z), 1};
    const double Mz = 14.0 - 14.0 / (0.12 * T + 1.0) + 7.0 * std::sin(kPi * v) + f * f;
    *eye = Vec3{R.x, R.y, 19.0, 1};
    *centre = Vec3{4.0 * std::sin(0.8 * T) + Q.x, 4.0 * std::cos(0.8 * T) + Q.y, Mz, 1};
    *up = Vec3{0.7 * auxPulse, 1.0, 0.2 * std::sin(1.1 * T), 1};
}

// --- layers --------------------------------------------------------------------------------

ContourTunnelScene::Layer ContourTunnelScene::layerAt(double T, double* tint) {
    *tint = 1.0;
    if (T < 3.0) return Layer::Flares;
    if (T < 5.0) {
        *tint = clamp01((T - 3.0) / 2.0);
        return Layer::Tint;
    }
    if (T < 14.5) return Layer::Wireframe;
    if (T < 20.0) return Layer::Floaters;
    return Layer::Tint;
}

bool ContourTunnelScene::overlayIsWhite(double T) {
    double y = 1.0;
    // The tint's smallest channel, as the clear takes it, at 1 or more: every channel is.
    return layerAt(T, &y) == Layer::Tint && static_cast<float>(y + 0.15) >= 1.0f;
}

// --- composite -----------------------------------------------------------------------------

namespace {

double layerDistance(int n) { return 2.0 - 0.125 * n; }

}  // namespace

// The tunnel picture, then the glow four times, each copy nearer its camera than the one
// before: the same picture, larger. A copy's size on screen goes as one over its distance.
void ContourTunnelScene::describeLayers(unsigned int tunnel, unsigned int glow, double m,
                                        StackedLayer layers[kCompositeLayers]) {
    for (int n = 0; n < kCompositeLayers; ++n) {
        StackedLayer& layer = layers[n];
        layer.texture = n == 0 ? tunnel : glow;
        layer.colour[0] = (n == 0 ? 1.0 : 0.53) * m;
        layer.colour[1] = (n == 0 ? 1.0 : 0.53) * m;
        layer.colour[2] = (n == 0 ? 1.0 : 0.73) * m;
        layer.at[2] = -layerDistance(n);  // the camera at that distance on z, looking at the origin
        layer.scale[0] = 4.0 / 3.0;
        layer.size[0] = layer.size[1] = 1.0 / layerDistance(n);
    }
}
