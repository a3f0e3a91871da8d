// The fixed-function layer's arithmetic without GL: matrices and the GLU helpers,
// fog factors, sphere-map coordinates, one light's terms and how primitives become
// triangles, each against values worked out by hand.
#include "platform/fixed_function/arithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace fixedfn;

namespace {

// The point goes in with w = 1 and the result is divided by its own w, so one helper checks affine
// matrices and perspective ones alike. The divide means m must not send the point to w = 0.
void expectPoint(const Mat4& m, const double in[3], const double want[3], const char* what) {
    const double v[4] = {in[0], in[1], in[2], 1.0};
    double out[4];
    transform(m, v, out);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i] / out[3], want[i], 1e-12) << what << " axis " << i;
}

}  // namespace

TEST(LayerMatrices, TransformsMoveKnownPointsWhereGLPutsThem) {
    // m is built when the table is, so a row tests the matrix builder and transform together; a
    // failure in transform shows up in several rows at once.
    struct Case {
        const char* what;
        Mat4 m;
        double in[3], want[3];
    };
    // multiply(a, b) applies b first. With the translation on the left, (1, 1, 1) doubles to (2,
    // 2, 2) and then moves to (3, 2, 2); with the scaling on the left it moves to (2, 1, 1) and
    // then doubles to (4, 2, 2). The ortho row also fixes the sign of depth: z = -3 gives -2/6 *
    // -3 = 1, because the eye looks down -z.
    const Case cases[] = {
        {"translate", translation(1, 2, 3), {1, 1, 1}, {2, 3, 4}},
        {"scale", scaling(2, -1, 0.5), {1, 2, 4}, {2, -2, 2}},
        {"90 degrees about z", rotation(90, 0, 0, 1), {1, 0, 0}, {0, 1, 0}},
        {"90 degrees about an unnormalised x", rotation(90, 5, 0, 0), {0, 1, 0}, {0, 0, 1}},
        {"120 degrees about the diagonal cycles the axes", rotation(120, 1, 1, 1), {1, 0, 0}, {0, 1, 0}},
        {"a zero axis is no rotation", rotation(45, 0, 0, 0), {1, 2, 3}, {1, 2, 3}},
        // glTranslate then glScale: the scale applies to the point first.
        {"translate then scale", multiply(translation(1, 0, 0), scaling(2, 2, 2)), {1, 1, 1}, {3, 2, 2}},
        {"scale then translate", multiply(scaling(2, 2, 2), translation(1, 0, 0)), {1, 1, 1}, {4, 2, 2}},
        {"ortho maps the box to the cube", ortho(-2, 2, -1, 1, -3, 3), {2, 1, -3}, {1, 1, 1}},
    };
    for (const Case& c : cases) expectPoint(c.m, c.in, c.want, c.what);
}

TEST(LayerMatrices, PerspectiveAndLookAtAsGLU) {
    // fovy 90, aspect 2, near 1, far 3: cot 45 = 1.
    const Mat4 p = perspective(90, 2, 1, 3);
    // Elements run column by column. The first is cot 45 / aspect = 0.5, the depth scale is (3 +
    // 1) / (1 - 3) = -2 and the depth offset is 2 * 3 * 1 / (1 - 3) = -3. The -1 at index 11
    // copies -z into w, which makes the later divide a perspective one.
    const double want[16] = {0.5, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(p.m[i], want[i], 1e-12) << "element " << i;
    // The near and far planes land on -1 and 1.
    const double nearPoint[3] = {0, 0, -1}, nearWant[3] = {0, 0, -1};
    // At z = -3 the clip depth is 6 - 3 = 3 and w is 3, so the quotient is 1; at z = -1 it is 2 -
    // 3 = -1 over 1.
    const double farPoint[3] = {0, 0, -3}, farWant[3] = {0, 0, 1};
    expectPoint(p, nearPoint, nearWant, "near plane");
    expectPoint(p, farPoint, farWant, "far plane");
    // Dividing by a zero aspect would fill the matrix with infinities, so the helper has to return
    // the identity, which changes nothing when multiplied in.
    EXPECT_TRUE(isIdentity(perspective(90, 0, 1, 3))) << "a zero aspect leaves the matrix as it was";

    const double eye[3] = {0, 0, 5}, centre[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    const Mat4 look = lookAt(eye, centre, up);
    const double origin[3] = {0, 0, 0}, originWant[3] = {0, 0, -5};
    expectPoint(look, origin, originWant, "the centre lies ahead");
    // This point is level with the eye in z, so its depth becomes 0 while its x offset of 3
    // survives.
    const double side[3] = {3, 0, 5}, sideWant[3] = {3, 0, 0};
    expectPoint(look, side, sideWant, "x stays to the right");
    // From (1, 0, 0) towards the origin, world +z lies to the viewer's left.
    const double eye2[3] = {1, 0, 0}, centre2[3] = {0, 0, 0};
    // The view direction is (-1, 0, 0), and its cross product with up gives a right-hand axis of
    // (0, 0, -1). The point lies at (-1, 0, 1) from the eye, so x is -1 and the depth of 1 ahead
    // is written as z = -1. A swapped cross product would turn the sign of x.
    const double p2[3] = {0, 0, 1}, p2Want[3] = {-1, 0, -1};
    expectPoint(lookAt(eye2, centre2, up), p2, p2Want, "turned camera");
}

TEST(LayerMatrices, NormalMatrixIsTheInverseTransposeAndSingularGivesZeros) {
    double nm[9];
    // The translation must drop out, as normals are directions. What remains is the diagonal 2, 4,
    // 1, whose inverse transpose is 0.5, 0.25, 1.
    normalMatrix(multiply(translation(5, 6, 7), scaling(2, 4, 1)), nm);
    const double want[9] = {0.5, 0, 0, 0, 0.25, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(nm[i], want[i], 1e-12) << i;
    // A rotation is its own inverse transpose.
    const Mat4 r = rotation(30, 0, 1, 0);
    normalMatrix(r, nm);
    // nm packs three columns of three while Mat4 has four to a column, hence the strides of 3 and
    // 4.
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) EXPECT_NEAR(nm[3 * c + row], r.m[4 * c + row], 1e-12);
    // The show scales z to nothing for flat quads; their normals do not matter, but
    // nothing may become NaN.
    normalMatrix(scaling(1, 1, 0), nm);
    // The comparison is exact on purpose: a NaN or an infinity from dividing by the zero
    // determinant fails it.
    for (double v : nm) EXPECT_EQ(v, 0.0);
}

TEST(LayerMatrices, ProjectLandsInTheViewport) {
    const int viewport[4] = {10, 20, 100, 50};
    struct Case {
        double object[3], window[3];
    };
    // Each axis maps -1..1 onto the viewport's origin and size: x = 0 gives 10 + 100 / 2 = 60 and
    // y = 0 gives 20 + 50 / 2 = 45. Depth goes to 0..1, so z = 0 becomes 0.5.
    const Case cases[] = {
        {{0, 0, 0}, {60, 45, 0.5}},
        {{1, 1, 1}, {110, 70, 1}},
        {{-1, -1, -1}, {10, 20, 0}},
    };
    for (const Case& c : cases) {
        double w[3];
        ASSERT_TRUE(project(c.object, identity(), identity(), viewport, w));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(w[i], c.window[i], 1e-12);
    }
    Mat4 flat = identity();
    // The identity's bottom row is otherwise zero, so clearing this element makes w vanish
    // whatever the point is. project has to report that by returning false, since there is nothing
    // to divide by.
    flat.m[15] = 0;  // every point at w = 0
    double w[3];
    EXPECT_FALSE(project(cases[0].object, flat, identity(), viewport, w));
}

TEST(LayerFog, FactorsForEachModeClampedToOne) {
    // The modes are spelled as GL's own enum values, so the arithmetic can be tested without a GL
    // header.
    constexpr unsigned kLinear = 0x2601, kExp = 0x0800, kExp2 = 0x0801;
    struct Case {
        unsigned mode;
        double c, density, start, end, want;
    };
    // A factor of 1 keeps the fragment's colour and 0 leaves only fog. Linear is (end - c) / (end
    // - start): at c = 12 it is -0.2 and at c = -1 it is 1.1, so both ends need the clamp. The
    // 4..4 row would divide by zero without a case of its own. Both exponential rows with c = 2
    // and density 0.5 have a product of 1, so squaring it changes nothing; the row at 10 with 0.74
    // squared tells the two apart.
    const Case cases[] = {
        {kLinear, 5, 1, 0, 10, 0.5},
        {kLinear, 12, 1, 0, 10, 0.0},     // past the end: all fog
        {kLinear, -1, 1, 0, 10, 1.0},     // before the start: none
        {kLinear, 4, 1, 4, 4, 1.0},       // an empty range fogs nothing
        {kExp, 2, 0.5, 0, 1, std::exp(-1.0)},
        {kExp, 0, 3, 0, 1, 1.0},
        {kExp2, 2, 0.5, 0, 1, std::exp(-1.0)},
        {kExp2, 10, 0.074, 0, 1, 0.5783361528709441},  // the tunnel's density
        {kExp2, 3, 0, 0, 1, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(fogFactor(c.mode, c.c, c.density, c.start, c.end), c.want, 1e-12)
            << "mode " << c.mode << " at " << c.c;
}

TEST(LayerSphereMap, CoordinatesForViewAndNormal) {
    struct Case {
        double eye[3], normal[3], st[2];
    };
    // The eye vector is normalised and reflected about the normal to r, and each coordinate is r's
    // component over 2 * sqrt(rx² + ry² + (rz + 1)²), plus 0.5. For the normal (0.6, 0, 0.8), r is
    // (0.96, 0, 0.28), the divisor is 3.2 and s is 0.3 + 0.5 = 0.8. With the doubled normal rz
    // grows to 5.6, which pulls s back towards the centre.
    const Case cases[] = {
        {{0, 0, -1}, {0, 0, 1}, {0.5, 0.5}},         // facing the viewer: the map's centre
        {{0, 0, -1}, {0.6, 0, 0.8}, {0.8, 0.5}},     // tilted right
        {{0, 0, -3}, {0, 0.6, 0.8}, {0.5, 0.8}},     // tilted up; the distance does not matter
        {{3, 0, -4}, {0, 0, 1}, {0.658113883008419, 0.5}},  // off-centre point, flat normal
        // The normal is taken as given: twice as long reflects differently.
        {{3, 0, -4}, {0, 0, 2}, {0.5452678, 0.5}},
    };
    for (const Case& c : cases) {
        double st[2];
        sphereMap(c.eye, c.normal, st);
        // The tolerance is wider than elsewhere because the last row's value is written to seven
        // digits.
        EXPECT_NEAR(st[0], c.st[0], 1e-6);
        EXPECT_NEAR(st[1], c.st[1], 1e-6);
    }
}

TEST(LayerLight, TermsOfOneLight) {
    // The specular colour is black here, so rows using this material see only ambient and diffuse;
    // shiny copies it and turns specular on.
    const MaterialTerms material = {{0.2, 0.2, 0.2, 1}, {0.8, 0.6, 0.4, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0};
    MaterialTerms shiny = material;
    shiny.specular[0] = shiny.specular[1] = shiny.specular[2] = 1;
    shiny.shininess = 2;
    const double half = std::sqrt(0.5);
    struct Case {
        const char* what;
        LightTerms light;
        const MaterialTerms* material;
        double eye[3], normal[3], rgb[3];
    };
    // A light's five groups are ambient, diffuse, specular, position and attenuation. A position
    // with w = 0 is a direction; otherwise it is divided by w, so (0, 0, 4, 2) stands at z = 2.
    // From the origin that is a distance of 2, the attenuation is 1 / (1 + 0.5 * 2) = 0.5, and a
    // diffuse 0.8 becomes 0.4. The light model's own ambient is not part of these sums.
    const Case cases[] = {
        {"head on", {{0.5, 0.5, 0.5, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 1, 0}, {1, 0, 0}}, &material,
         {0, 0, -5}, {0, 0, 1}, {0.1 + 0.8, 0.1 + 0.6, 0.1 + 0.4}},
        {"45 degrees (an unnormalised direction)", {{0, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {0, 3, 3, 0}, {1, 0, 0}},
         &material, {0, 0, -5}, {0, 0, 1}, {0.8 * half, 0.6 * half, 0.4 * half}},
        {"from behind: ambient only", {{0.5, 0.5, 0.5, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, -1, 0}, {1, 0, 0}},
         &material, {0, 0, -5}, {0, 0, 1}, {0.1, 0.1, 0.1}},
        {"positional, attenuated by half", {{0, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 4, 2}, {1, 0.5, 0}},
         &material, {0, 0, 0}, {0, 0, 1}, {0.4, 0.3, 0.2}},
        // Half vector of (0, 1, 1)/sqrt 2 and +z; n.h = cos 22.5 degrees, squared.
        {"specular", {{0, 0, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}, {0, 1, 1, 0}, {1, 0, 0}}, &shiny, {0, 0, -5},
         {0, 0, 1}, {0.8535533905932737, 0.8535533905932737, 0.8535533905932737}},
    };
    for (const Case& c : cases) {
        double rgb[3];
        lightContribution(c.light, *c.material, c.eye, c.normal, rgb);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(rgb[i], c.rgb[i], 1e-12) << c.what << " channel " << i;
    }
}

TEST(LayerPrimitives, PolygonsBecomeTrianglesSplitAsTheRasteriserSplitsThem) {
    constexpr unsigned kPoints = 0, kLines = 1, kLineLoop = 2, kLineStrip = 3, kTriangles = 4, kTriangleStrip = 5,
                       kTriangleFan = 6, kQuads = 7, kQuadStrip = 8, kPolygon = 9;
    struct Case {
        const char* what;
        unsigned mode;
        Fill fill;
        unsigned n;
        unsigned primitive;
        std::vector<unsigned> indices;
    };
    // The order inside a triangle matters as much as its corners. Flat shading in ES takes the
    // colour of a triangle's last vertex, while GL takes a quad's last vertex and a polygon's
    // first; so both halves of a quad end on the same vertex and the polygon's triangles end on 0.
    // In the strip the second triangle is 2, 1, 3 rather than 1, 2, 3, which keeps its winding.
    const Case cases[] = {
        {"points", kPoints, Fill::Faces, 3, kPoints, {0, 1, 2}},
        {"lines drop a lone vertex", kLines, Fill::Faces, 5, kLines, {0, 1, 2, 3}},
        {"line strip", kLineStrip, Fill::Faces, 3, kLines, {0, 1, 1, 2}},
        {"line loop closes", kLineLoop, Fill::Faces, 3, kLines, {0, 1, 1, 2, 2, 0}},
        {"triangles drop a part", kTriangles, Fill::Faces, 7, kTriangles, {0, 1, 2, 3, 4, 5}},
        {"strip keeps its facing", kTriangleStrip, Fill::Faces, 5, kTriangles, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
        {"fan", kTriangleFan, Fill::Faces, 5, kTriangles, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        {"quads split along 1-3", kQuads, Fill::Faces, 8, kTriangles, {0, 1, 3, 1, 2, 3, 4, 5, 7, 5, 6, 7}},
        {"a short quad draws nothing", kQuads, Fill::Faces, 3, kTriangles, {}},
        {"quad strip split along 0-3", kQuadStrip, Fill::Faces, 6, kTriangles, {2, 0, 3, 0, 1, 3, 4, 2, 5, 2, 3, 5}},
        {"polygon fans round vertex 0", kPolygon, Fill::Faces, 5, kTriangles, {1, 2, 0, 2, 3, 0, 3, 4, 0}},
        {"quads in line mode: four edges, no diagonal", kQuads, Fill::Outline, 4, kLines, {0, 1, 1, 2, 2, 3, 3, 0}},
        {"quad strip in line mode", kQuadStrip, Fill::Outline, 4, kLines, {0, 1, 1, 3, 3, 2, 2, 0}},
        {"triangles in line mode", kTriangles, Fill::Outline, 3, kLines, {0, 1, 1, 2, 2, 0}},
        {"polygon in line mode: its ring", kPolygon, Fill::Outline, 4, kLines, {0, 1, 1, 2, 2, 3, 3, 0}},
        {"quads in point mode", kQuads, Fill::Points, 6, kPoints, {0, 1, 2, 3}},
        {"lines ignore the polygon mode", kLines, Fill::Outline, 2, kLines, {0, 1}},
    };
    for (const Case& c : cases) {
        // The bound knows only the vertex count, so it must cover the hungriest mode: four
        // vertices of an outlined quad already need eight indices.
        std::vector<unsigned> out(primitiveIndexBound(c.n));
        unsigned written = 0;
        primitiveIndices(c.mode, c.fill, c.n, out.data(), &written);
        out.resize(written);
        EXPECT_EQ(out, c.indices) << c.what;
        // The class depends on mode and fill alone, so even the quad with too few vertices still
        // reports triangles, with no indices to draw.
        EXPECT_EQ(primitiveClass(c.mode, c.fill), c.primitive) << c.what;
        EXPECT_LE(written, primitiveIndexBound(c.n)) << c.what;
    }
    // Mode 10 is the first value past the polygon; the all-ones result cannot be mistaken for a
    // primitive, since 0 already means points.
    EXPECT_EQ(primitiveClass(10, Fill::Faces), 0xFFFFFFFFu) << "no such mode";
}
