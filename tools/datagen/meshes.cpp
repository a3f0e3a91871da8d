// Mesh building and the two file writers.
// Sections: vector helpers | builders' tools | file writers | the pack's meshes
#include "meshes.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "head.h"
#include "image.h"

namespace datagen {

namespace {

constexpr float kPi = 3.14159265358979f;

// ---- vector helpers ---------------------------------------------------------

V3 add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 mul(V3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 unit(V3 a) {
    float l = std::sqrt(dot(a, a));
    return l > 1e-12f ? mul(a, 1.0f / l) : V3{0, 0, 1};
}

// ---- builders' tools --------------------------------------------------------

uint32_t addVertex(TriMesh& m, V3 p, V3 n) {
    m.positions.insert(m.positions.end(), {p.x, p.y, p.z});
    m.normals.insert(m.normals.end(), {n.x, n.y, n.z});
    return static_cast<uint32_t>(m.vertexCount() - 1);
}

void addTriangle(TriMesh& m, uint32_t a, uint32_t b, uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }

V3 position(const TriMesh& m, uint32_t i) { return {m.positions[i * 3], m.positions[i * 3 + 1], m.positions[i * 3 + 2]}; }

// Area-weighted average of the faces around each vertex.
void smoothNormals(TriMesh& m) {
    std::vector<V3> acc(static_cast<size_t>(m.vertexCount()), V3{0, 0, 0});
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        V3 n = cross(sub(position(m, b), position(m, a)), sub(position(m, c), position(m, a)));
        for (uint32_t v : {a, b, c}) acc[v] = add(acc[v], n);
    }
    for (size_t v = 0; v < acc.size(); ++v) {
        V3 n = unit(acc[v]);
        m.normals[v * 3] = n.x;
        m.normals[v * 3 + 1] = n.y;
        m.normals[v * 3 + 2] = n.z;
    }
}

// Own vertices per face, so the face reads as a flat facet; turned to face
// away from 'inside' (a point inside the convex piece it belongs to).
void addFlatTriangle(TriMesh& m, V3 a, V3 b, V3 c, V3 inside = {0, 0, 0}) {
    V3 n = unit(cross(sub(b, a), sub(c, a)));
    V3 centre = mul(add(add(a, b), c), 1.0f / 3);
    if (dot(n, sub(centre, inside)) < 0) {
        std::swap(b, c);
        n = mul(n, -1);
    }
    uint32_t ia = addVertex(m, a, n), ib = addVertex(m, b, n), ic = addVertex(m, c, n);
    addTriangle(m, ia, ib, ic);
}

// A grid from a surface function of u, v in [0, 1); u and v each wrap around
// or not. Normals come from the faces.
template <class F>
void addGrid(TriMesh& m, int nu, int nv, bool wrapU, bool wrapV, F surface) {
    uint32_t base = static_cast<uint32_t>(m.vertexCount());
    int cols = wrapU ? nu : nu + 1, rows = wrapV ? nv : nv + 1;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) addVertex(m, surface(static_cast<float>(i) / nu, static_cast<float>(j) / nv), V3{0, 0, 1});
    auto index = [&](int i, int j) { return base + uint32_t((j % rows) * cols + (i % cols)); };
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            addTriangle(m, index(i, j), index(i + 1, j), index(i + 1, j + 1));
            addTriangle(m, index(i, j), index(i + 1, j + 1), index(i, j + 1));
        }
}

// A closed tube of radius r around the periodic curve c(t), t in [0, 1), with
// 'side' a function giving a vector off the curve that fixes the tube's frame.
template <class C, class S>
void addTube(TriMesh& m, int along, int around, float r, C curve, S side) {
    addGrid(m, around, along, true, true, [&](float u, float v) {
        V3 p = curve(v);
        V3 t = unit(sub(curve(v + 0.0005f), curve(v - 0.0005f)));
        V3 b = unit(cross(t, side(v)));
        V3 n = cross(b, t);
        float a = u * 2 * kPi;
        return add(p, add(mul(n, r * std::cos(a)), mul(b, r * std::sin(a))));
    });
}

// A sphere-like closed surface: rings from pole to pole with two pole vertices.
template <class R>
void addStarShape(TriMesh& m, int nu, int nv, R radiusAt) {
    uint32_t top = addVertex(m, mul(V3{0, 1, 0}, radiusAt(V3{0, 1, 0})), V3{0, 1, 0});
    uint32_t first = static_cast<uint32_t>(m.vertexCount());
    for (int j = 1; j < nv; ++j) {
        float th = kPi * j / nv;
        for (int i = 0; i < nu; ++i) {
            float ph = 2 * kPi * i / nu;
            V3 d = {std::sin(th) * std::sin(ph), std::cos(th), std::sin(th) * std::cos(ph)};
            addVertex(m, mul(d, radiusAt(d)), d);
        }
    }
    uint32_t bottom = addVertex(m, mul(V3{0, -1, 0}, radiusAt(V3{0, -1, 0})), V3{0, -1, 0});
    for (int i = 0; i < nu; ++i) addTriangle(m, top, first + i, first + (i + 1) % nu);
    for (int j = 0; j + 2 < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            uint32_t a = first + j * nu + i, b = first + j * nu + (i + 1) % nu;
            uint32_t c = first + (j + 1) * nu + (i + 1) % nu, d = first + (j + 1) * nu + i;
            addTriangle(m, a, d, c);
            addTriangle(m, a, c, b);
        }
    uint32_t last = first + (nv - 2) * nu;
    for (int i = 0; i < nu; ++i) addTriangle(m, bottom, last + (i + 1) % nu, last + i);
}

// Icosahedron subdivided 'levels' times, on the unit sphere (shared vertices).
TriMesh icosphere(int levels) {
    TriMesh m;
    const float t = (1 + std::sqrt(5.0f)) / 2;
    const V3 v[12] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                      {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    const int f[20][3] = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                          {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
                          {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
    for (const V3& p : v) addVertex(m, unit(p), unit(p));
    for (const auto& tri : f) addTriangle(m, tri[0], tri[1], tri[2]);
    for (int l = 0; l < levels; ++l) {
        std::vector<uint32_t> old = m.indices;
        m.indices.clear();
        std::vector<std::pair<uint64_t, uint32_t>> mids;
        auto midpoint = [&](uint32_t a, uint32_t b) {
            uint64_t key = a < b ? (static_cast<uint64_t>(a) << 32 | b) : (static_cast<uint64_t>(b) << 32 | a);
            for (const auto& e : mids)
                if (e.first == key) return e.second;
            V3 p = unit(add(position(m, a), position(m, b)));
            uint32_t i = addVertex(m, p, p);
            mids.push_back({key, i});
            return i;
        };
        for (size_t k = 0; k < old.size(); k += 3) {
            uint32_t a = old[k], b = old[k + 1], c = old[k + 2];
            uint32_t ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
            addTriangle(m, a, ab, ca);
            addTriangle(m, b, bc, ab);
            addTriangle(m, c, ca, bc);
            addTriangle(m, ab, bc, ca);
        }
    }
    return m;
}

V3 torusKnot(float t, int p, int q, float bigR, float smallR) {
    float a = t * 2 * kPi;
    float rr = bigR + smallR * std::cos(q * a);
    return {rr * std::cos(p * a), smallR * std::sin(q * a), rr * std::sin(p * a)};
}

V3 torusKnotSide(float t, int p, int q, float bigR, float smallR) {
    float a = t * 2 * kPi;
    return sub(torusKnot(t, p, q, bigR, smallR), V3{bigR * std::cos(p * a), 0, bigR * std::sin(p * a)});
}

TriMesh torus(float bigR, float smallR, int nu, int nv) {
    TriMesh m;
    addTube(m, nu, nv, smallR,
            [&](float t) { return V3{bigR * std::cos(t * 2 * kPi), 0, bigR * std::sin(t * 2 * kPi)}; },
            [&](float t) { return V3{std::cos(t * 2 * kPi), 0, std::sin(t * 2 * kPi)}; });
    smoothNormals(m);
    return m;
}

// ---- file writers -----------------------------------------------------------

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putF32(std::vector<uint8_t>& out, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    putU32(out, v);
}

void appendLine(std::vector<uint8_t>& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void appendLine(std::vector<uint8_t>& out, const char* fmt, ...) {
    char line[256];
    va_list args;
    va_start(args, fmt);
    int n = std::vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    out.insert(out.end(), line, line + n);
    out.push_back('\n');
}

}  // namespace

std::vector<uint8_t> encode3dc(const TriMesh& mesh) {
    std::vector<uint8_t> out;
    putU32(out, static_cast<uint32_t>(mesh.vertexCount()));
    putU32(out, static_cast<uint32_t>(mesh.triangleCount()));
    for (float f : mesh.positions) putF32(out, f);
    for (float f : mesh.normals) putF32(out, f);
    for (uint32_t i : mesh.indices) putU32(out, i);
    return out;
}

std::vector<uint8_t> encodeAsc(const std::vector<AscObject>& objects) {
    std::vector<uint8_t> out;
    appendLine(out, "Ambient light color: Red=0.2 Green=0.2 Blue=0.25");
    appendLine(out, "%s", "");
    appendLine(out, "MaterialEXT: 0");
    appendLine(out, "ambient 0.20 0.20 0.25");
    appendLine(out, "diffuse 0.70 0.75 0.80");
    appendLine(out, "specular 0.90 0.90 0.90");
    appendLine(out, "shininess 0.60");
    for (const AscObject& o : objects) {
        const TriMesh& m = o.mesh;
        appendLine(out, "%s", "");
        appendLine(out, "Named object: \"%s\"", o.name.c_str());
        appendLine(out, "Tri-mesh, Vertices: %d     Faces: %d", m.vertexCount(), m.triangleCount());
        appendLine(out, "Vertex list:");
        for (int i = 0; i < m.vertexCount(); ++i)
            appendLine(out, "Vertex %d:  X:%.5f     Y:%.5f     Z:%.5f", i, m.positions[i * 3],
                       m.positions[i * 3 + 2], m.positions[i * 3 + 1]);
        appendLine(out, "Face list:");
        for (int i = 0; i < m.triangleCount(); ++i) {
            appendLine(out, "Face %d:    A:%u B:%u C:%u AB:1 BC:1 CA:1", i, m.indices[i * 3],
                       m.indices[i * 3 + 1], m.indices[i * 3 + 2]);
            appendLine(out, "Material:\"Kestro chrome\"");
            appendLine(out, "Smoothing:  1");
        }
    }
    return out;
}

// ---- the pack's meshes ------------------------------------------------------

std::vector<uint8_t> buildHeadMesh() {
    // Sampled from the shared head shape along rays from its centre; normals
    // from the shape's gradient. Scaled to a 0.36 radius, crown turned to +z and
    // face to -y: the bubble fountain's camera looks down -y and turns the head
    // about z, so the face looks up at it; in the lake the head lies under the water.
    TriMesh m;
    addStarShape(m, 72, 52, [](V3 d) { return headRadius(d); });
    const float k = 0.36f;
    for (int i = 0; i < m.vertexCount(); ++i) {
        V3 p = position(m, static_cast<uint32_t>(i));
        V3 n = headNormal(p);
        m.positions[i * 3] = p.x * k;
        m.positions[i * 3 + 1] = -p.z * k;
        m.positions[i * 3 + 2] = p.y * k;
        m.normals[i * 3] = n.x;
        m.normals[i * 3 + 1] = -n.z;
        m.normals[i * 3 + 2] = n.y;
    }
    return encode3dc(m);
}

std::vector<uint8_t> buildWireMesh() {
    // Two lumpy geodesic cages, one inside the other: their edges become beams, their
    // vertices sprites. Scene 1 scales the model 15 times and sees the outer cage round
    // the lake; scene 2 scales it 7 times and its camera, about 1 from the middle once
    // the wire shows, swings round the inner one and inside the outer.
    TriMesh m;
    for (float size : {0.12f, 0.5f}) {
        TriMesh cage = icosphere(2);
        const uint32_t first = static_cast<uint32_t>(m.vertexCount());
        for (int i = 0; i < cage.vertexCount(); ++i) {
            V3 p = position(cage, static_cast<uint32_t>(i));
            float bump = 0.75f + 0.5f * valueNoise(p.x * 2 + 4, p.y * 2 + p.z * 1.3f + 4, 0, 0, 31);
            addVertex(m, mul(p, size * bump), p);
        }
        for (uint32_t k : cage.indices) m.indices.push_back(first + k);
    }
    smoothNormals(m);
    return encode3dc(m);
}

static TriMesh crystalCluster(uint32_t seed, int count, float size, float slimness = 1.0f) {
    // Hexagonal prisms with pointed tips fanning out of a common root.
    TriMesh m;
    Rng rng(seed);
    for (int c = 0; c < count; ++c) {
        V3 axis = c == 0 ? V3{0, 1, 0}
                         : unit(V3{rng.range(-1, 1), rng.range(0.2f, 1.2f), rng.range(-1, 1)});
        V3 side = unit(cross(axis, V3{0.3f, 0.1f, 1}));
        V3 side2 = cross(axis, side);
        float len = size * (c == 0 ? 1.0f : rng.range(0.45f, 0.85f));
        float rad = len * rng.range(0.14f, 0.2f) * slimness;
        V3 base = mul(axis, -size * 0.25f), top = mul(axis, len * 0.75f), tip = mul(axis, len);
        V3 ring0[6], ring1[6];
        for (int k = 0; k < 6; ++k) {
            float a = k * kPi / 3;
            V3 o = add(mul(side, rad * std::cos(a)), mul(side2, rad * std::sin(a)));
            ring0[k] = add(base, mul(o, 0.8f));
            ring1[k] = add(top, o);
        }
        for (int k = 0; k < 6; ++k) {
            int n = (k + 1) % 6;
            V3 mid = mul(axis, len * 0.3f);
            addFlatTriangle(m, ring0[k], ring0[n], ring1[n], mid);
            addFlatTriangle(m, ring0[k], ring1[n], ring1[k], mid);
            addFlatTriangle(m, ring1[k], ring1[n], tip, mid);
            addFlatTriangle(m, ring0[n], ring0[k], base, mid);
        }
    }
    return m;
}

std::vector<uint8_t> buildCrystalMesh() {
    // The lake's crystal, scaled 4.8 under a camera that is always above the water
    // while its one light shines from below: slim prisms, so the water shows between
    // them, and facet normals turned inward, so a facet is lit by the light passing
    // up through the crystal and glows where the camera sees it.
    TriMesh m = crystalCluster(41, 11, 0.55f, 0.5f);
    for (float& n : m.normals) n = -n;
    return encode3dc(m);
}

std::vector<uint8_t> buildCrystalShellMesh() {
    // A faceted crystal ball: a geodesic shell with jittered radii, flat facets.
    // Every facet carries one additive spark in the reef's glow pass, five balls
    // at a time, and the glow feeds back: 80 facets, so the sparks stay sparks.
    TriMesh ball = icosphere(1);
    Rng rng(51);
    std::vector<float> radius(static_cast<size_t>(ball.vertexCount()));
    for (float& r : radius) r = 0.5f * rng.range(0.85f, 1.1f);
    TriMesh m;
    for (int t = 0; t < ball.triangleCount(); ++t) {
        uint32_t a = ball.indices[t * 3], b = ball.indices[t * 3 + 1], c = ball.indices[t * 3 + 2];
        addFlatTriangle(m, mul(position(ball, a), radius[a]), mul(position(ball, b), radius[b]),
                        mul(position(ball, c), radius[c]));
    }
    return encode3dc(m);
}

std::vector<uint8_t> buildRoundMesh() {
    // A rounded, lobed ring about the y axis. Its points carry the garden's
    // light pillars, which run along y past a camera riding the y axis, so no
    // point may sit on that axis: the ring keeps them 0.15 or more away.
    TriMesh m;
    addGrid(m, 40, 16, true, true, [](float u, float v) {
        float a = u * 2 * kPi, b = v * 2 * kPi;
        float lobes = 1 + 0.15f * std::sin(5 * a);
        float ring = 0.36f * lobes, tube = 0.18f;
        float r = ring + tube * std::cos(b);
        return V3{r * std::cos(a), tube * 1.3f * std::sin(b), -r * std::sin(a)};  // wound outwards
    });
    smoothNormals(m);
    return encode3dc(m);
}

std::vector<uint8_t> buildKnotMesh() {
    // A (2, 3) torus knot tube for the chrome knot.
    TriMesh m;
    addTube(m, 200, 14, 0.07f, [](float t) { return torusKnot(t, 2, 3, 0.2f, 0.1f); },
            [](float t) { return torusKnotSide(t, 2, 3, 0.2f, 0.1f); });
    smoothNormals(m);
    return encode3dc(m);
}

std::vector<uint8_t> buildFlowerMesh() {
    // Seven flowers on curved stems, z up (the garden's camera circles at about
    // height 1 looking up): heads between heights 0.9 and 1.5, each facing
    // outwards and a little up or down, cupped petals around a domed centre.
    TriMesh m;
    Rng rng(61);
    for (int f = 0; f < 7; ++f) {
        float ang = f * 2 * kPi / 7 + rng.range(-0.3f, 0.3f);
        float dist = f == 0 ? 0.02f : rng.range(0.15f, 0.38f);
        V3 outward = {std::cos(ang), std::sin(ang), 0};
        V3 head = add(mul(outward, dist), V3{0, 0, f == 0 ? 1.5f : rng.range(0.9f, 1.4f)});
        float tilt = f == 0 ? 1.4f : rng.range(-0.4f, 0.7f);
        // The flower's own frame: 'face' is where it opens, e1 and e2 across it.
        V3 face = unit(add(mul(outward, std::cos(tilt)), V3{0, 0, std::sin(tilt)}));
        V3 e1 = unit(cross(face, V3{0, 0, 1}));
        if (f == 0) e1 = {1, 0, 0};
        V3 e2 = cross(e1, face);
        auto place = [&](V3 local) {  // local y is 'face'
            return add(head, add(add(mul(e1, local.x), mul(face, local.y)), mul(e2, local.z)));
        };
        float size = rng.range(0.1f, 0.15f);
        int petals = 6 + f % 3;
        for (int p = 0; p < petals; ++p) {
            float pa = p * 2 * kPi / petals;
            addGrid(m, 6, 5, false, false, [&](float u, float vGrid) {
                // The petal's ends are cut just short of their points, where
                // the rows would collapse into zero-area triangles.
                float v = 0.06f + 0.88f * vGrid;
                // u across the petal, v outward from the centre: a cupped sheet
                // whose inner side faces local +y.
                float w = std::sin(v * kPi) * 0.45f * size;
                float across = (u - 0.5f) * 2 * w;
                float out = v * size * 1.6f;
                float lift = out * out * 1.4f + 4 * (u - 0.5f) * (u - 0.5f) * w * 0.8f;
                V3 radial = {std::cos(pa), 0, std::sin(pa)}, tang = {-std::sin(pa), 0, std::cos(pa)};
                return place(add(add(mul(radial, out + size * 0.15f), mul(tang, across)), V3{0, lift, 0}));
            });
        }
        // Domed centre.
        uint32_t before = static_cast<uint32_t>(m.vertexCount());
        addStarShape(m, 12, 6, [&](V3 d) { return size * 0.3f * (d.y < 0 ? 0.5f : 1.0f); });
        for (uint32_t i = before; i < static_cast<uint32_t>(m.vertexCount()); ++i) {
            V3 q = place(position(m, i));
            m.positions[i * 3] = q.x;
            m.positions[i * 3 + 1] = q.y;
            m.positions[i * 3 + 2] = q.z;
        }
        // Stem: an open cylinder from the ground near the middle, bending out
        // to the back of the flower head.
        V3 root = mul(outward, dist * 0.3f), top = add(head, mul(face, -size * 0.1f));
        addGrid(m, 6, 10, true, false, [&](float u, float v) {
            float a = u * 2 * kPi;
            float bend = v * v;
            V3 c = {root.x + (top.x - root.x) * bend, root.y + (top.y - root.y) * bend, top.z * v};
            return add(c, V3{0.012f * std::cos(a), 0.012f * std::sin(a), 0});
        });
    }
    smoothNormals(m);
    return encode3dc(m);
}

// The reef's torus cluster is scaled 1.75 (its rings 1.4 down to 0.9) about 1.5 from
// its camera: small, so the tori are seen whole and not as a wall of glow.
std::vector<uint8_t> buildTorus4Mesh() { return encode3dc(torus(0.18f, 0.05f, 48, 20)); }
std::vector<uint8_t> buildTorus5Mesh() { return encode3dc(torus(0.22f, 0.014f, 64, 10)); }

std::vector<uint8_t> buildPolyhedronMesh() {
    // A geodesic polyhedron of 80 flat faces.
    TriMesh ball = icosphere(1), m;
    for (int t = 0; t < ball.triangleCount(); ++t)
        addFlatTriangle(m, mul(position(ball, ball.indices[t * 3]), 0.3f),
                        mul(position(ball, ball.indices[t * 3 + 1]), 0.3f),
                        mul(position(ball, ball.indices[t * 3 + 2]), 0.3f));
    return encode3dc(m);
}

std::vector<uint8_t> buildKnotAsc() {
    // A (3, 4) knot, slimmer than the chrome one; the reader sizes it itself.
    AscObject knot{"Knot", {}};
    addTube(knot.mesh, 150, 8, 0.05f, [](float t) { return torusKnot(t, 3, 4, 0.3f, 0.12f); },
            [](float t) { return torusKnotSide(t, 3, 4, 0.3f, 0.12f); });
    return encodeAsc({knot});
}

std::vector<uint8_t> buildWireBallAsc() {
    // Three objects, each centred and sized by the reader on its own: a cage of
    // thin great circles, a needled core, and a wide equator band.
    AscObject cage{"Cage", {}}, core{"Core", {}}, band{"Band", {}};
    for (int k = 0; k < 6; ++k) {
        float tilt = k * kPi / 6;
        V3 axisA = {std::cos(tilt), 0, std::sin(tilt)}, axisB = {0, 1, 0};
        if (k % 2) axisB = unit(V3{0, 1, 0.6f});
        addTube(cage.mesh, 48, 5, 0.015f,
                [=](float t) { return add(mul(axisA, std::cos(t * 2 * kPi)), mul(axisB, std::sin(t * 2 * kPi))); },
                [=](float t) { return add(mul(axisA, std::cos(t * 2 * kPi)), mul(axisB, std::sin(t * 2 * kPi))); });
    }
    // The core: a small ball with thin needles out to the cage. The reel scales the
    // outer ball 7.5 or more and its camera stays inside it, so broad spikes would
    // fill the view with blurred glow; needles read as rays from the middle.
    TriMesh ball = icosphere(1);
    for (float& c : ball.positions) c *= 0.16f;
    TriMesh dirs = icosphere(1);
    for (int i = 0; i < dirs.vertexCount(); ++i) {
        V3 d = position(dirs, static_cast<uint32_t>(i));
        V3 side = unit(cross(d, std::fabs(d.y) < 0.9f ? V3{0, 1, 0} : V3{1, 0, 0}));
        V3 side2 = cross(d, side);
        float reach = i < 12 ? 1.0f : 0.7f, r0 = 0.012f;
        V3 base = mul(d, 0.14f), tip = mul(d, reach);
        V3 ring[4];
        for (int k = 0; k < 4; ++k) {
            float a = k * kPi / 2;
            ring[k] = add(base, add(mul(side, r0 * std::cos(a)), mul(side2, r0 * std::sin(a))));
        }
        for (int k = 0; k < 4; ++k) addFlatTriangle(ball, ring[k], ring[(k + 1) % 4], tip, base);
    }
    smoothNormals(ball);
    core.mesh = ball;
    band.mesh = torus(1.0f, 0.06f, 64, 6);
    return encodeAsc({cage, core, band});
}

}  // namespace datagen
