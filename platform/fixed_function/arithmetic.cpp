// The layer's arithmetic (see arithmetic.h).
#include "platform/fixed_function/arithmetic.h"

#include <cmath>

namespace fixedfn {

namespace {
// Computes transforms, fog, sphere-map coordinates and light terms from plain arguments and turns
// GL primitives into index lists, keeping nothing between calls. The matrix builders fill single
// cells of a zero or identity matrix, and project runs a point through transform twice before the
// viewport. To draw a primitive, a caller sizes its buffer with primitiveIndexBound, fills it with
// primitiveIndices and takes the matching GL primitive from primitiveClass.
constexpr double kPi = 3.14159265358979323846;
constexpr unsigned kLinear = 0x2601, kExp = 0x0800, kExp2 = 0x0801;

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A zero vector is left as it is instead of being divided by zero; lookAt, sphereMap and
// lightContribution rely on this and make no check of their own.
void normalise3(double* v) {
    const double length = std::sqrt(dot3(v, v));
    if (length > 0.0)
        for (int i = 0; i < 3; ++i) v[i] /= length;
}
}  // namespace

Mat4 identity() {
    Mat4 r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0;
    return r;
}

// The product is built in a fresh matrix, so it may be assigned over a or b. Applied to a point, b
// acts first: multiply(translation, scaling) scales and then moves.
Mat4 multiply(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) s += a.m[4 * k + row] * b.m[4 * c + k];
            r.m[4 * c + row] = s;
        }
    return r;
}

Mat4 translation(double x, double y, double z) {
    Mat4 r = identity();
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

Mat4 scaling(double x, double y, double z) {
    Mat4 r = identity();
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}

Mat4 rotation(double degrees, double x, double y, double z) {
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0) return identity();
    x /= length;
    y /= length;
    z /= length;
    // For 90 degrees about z, c = 0, s = 1 and t = 1 give m[1] = 1 and m[4] = -1, so the x axis
    // lands on y.
    const double a = degrees * kPi / 180.0;
    const double c = std::cos(a), s = std::sin(a), t = 1.0 - c;
    Mat4 r = identity();
    r.m[0] = x * x * t + c;
    r.m[1] = y * x * t + z * s;
    r.m[2] = x * z * t - y * s;
    r.m[4] = x * y * t - z * s;
    r.m[5] = y * y * t + c;
    r.m[6] = y * z * t + x * s;
    r.m[8] = x * z * t + y * s;
    r.m[9] = y * z * t - x * s;
    r.m[10] = z * z * t + c;
    return r;
}

Mat4 frustum(double l, double r, double b, double t, double n, double f) {
    // Starts from zeros, not identity(), because m[15] must stay 0: with m[11] = -1 the clip w is
    // then minus the eye-space z, which the perspective divide needs.
    Mat4 m{};
    m.m[0] = 2.0 * n / (r - l);
    m.m[5] = 2.0 * n / (t - b);
    m.m[8] = (r + l) / (r - l);
    m.m[9] = (t + b) / (t - b);
    m.m[10] = -(f + n) / (f - n);
    m.m[11] = -1.0;
    m.m[14] = -2.0 * f * n / (f - n);
    return m;
}

Mat4 ortho(double l, double r, double b, double t, double n, double f) {
    Mat4 m = identity();
    m.m[0] = 2.0 / (r - l);
    m.m[5] = 2.0 / (t - b);
    m.m[10] = -2.0 / (f - n);
    m.m[12] = -(r + l) / (r - l);
    m.m[13] = -(t + b) / (t - b);
    m.m[14] = -(f + n) / (f - n);
    return m;
}

Mat4 perspective(double fovy, double aspect, double zNear, double zFar) {
    const double radians = fovy / 2.0 * kPi / 180.0;
    const double sine = std::sin(radians);
    const double depth = zFar - zNear;
    if (depth == 0.0 || sine == 0.0 || aspect == 0.0) return identity();
    const double cotangent = std::cos(radians) / sine;
    Mat4 m = identity();
    m.m[0] = cotangent / aspect;
    m.m[5] = cotangent;
    m.m[10] = -(zFar + zNear) / depth;
    m.m[11] = -1.0;
    m.m[14] = -2.0 * zNear * zFar / depth;
    m.m[15] = 0.0;
    return m;
}

Mat4 lookAt(const double eye[3], const double centre[3], const double up[3]) {
    double forward[3] = {centre[0] - eye[0], centre[1] - eye[1], centre[2] - eye[2]};
    normalise3(forward);
    double side[3] = {forward[1] * up[2] - forward[2] * up[1], forward[2] * up[0] - forward[0] * up[2],
                      forward[0] * up[1] - forward[1] * up[0]};
    // Because side is normalised here and upward rebuilt from it, up need be neither of unit
    // length nor square to the view.
    normalise3(side);
    const double upward[3] = {side[1] * forward[2] - side[2] * forward[1], side[2] * forward[0] - side[0] * forward[2],
                              side[0] * forward[1] - side[1] * forward[0]};
    Mat4 m = identity();
    // The axes become the rows of the rotation, since its inverse is its transpose, and forward is
    // negated because GL's eye looks down -z.
    for (int i = 0; i < 3; ++i) {
        m.m[4 * i + 0] = side[i];
        m.m[4 * i + 1] = upward[i];
        m.m[4 * i + 2] = -forward[i];
    }
    return multiply(m, translation(-eye[0], -eye[1], -eye[2]));
}

bool isIdentity(const Mat4& a) {
    const Mat4 i = identity();
    for (int k = 0; k < 16; ++k)
        if (a.m[k] != i.m[k]) return false;
    return true;
}

void normalMatrix(const Mat4& mv, double out[9]) {
    // Upper 3x3 as a[row][column].
    double a[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) a[r][c] = mv.m[4 * c + r];
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    for (int k = 0; k < 9; ++k) out[k] = 0.0;
    if (det == 0.0) return;
    // Inverse transpose = cofactor matrix / det; stored column-major.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Taking the next two rows and columns cyclically puts the cofactor's sign into the
            // order of its terms, so no (-1)^(r+c) is needed. For scaling(2, 1, 1), det is 2 and
            // the diagonal of out becomes 0.5, 1, 1.
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            const double cofactor = a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1];
            out[3 * c + r] = cofactor / det;
        }
}

// The arrays in and out must not overlap, as later rows still read all of in after earlier ones
// are written.
void transform(const Mat4& a, const double in[4], double out[4]) {
    for (int r = 0; r < 4; ++r)
        out[r] = a.m[r] * in[0] + a.m[4 + r] * in[1] + a.m[8 + r] * in[2] + a.m[12 + r] * in[3];
}

bool project(const double object[3], const Mat4& modelview, const Mat4& projection, const int viewport[4],
             double window[3]) {
    const double in[4] = {object[0], object[1], object[2], 1.0};
    double eye[4], clip[4];
    transform(modelview, in, eye);
    transform(projection, eye, clip);
    // Only w = 0 is refused; under a perspective projection a point behind the eye has a negative
    // w and still gets window coordinates.
    if (clip[3] == 0.0) return false;
    for (int i = 0; i < 3; ++i) clip[i] = clip[i] / clip[3] * 0.5 + 0.5;
    window[0] = clip[0] * viewport[2] + viewport[0];
    window[1] = clip[1] * viewport[3] + viewport[1];
    window[2] = clip[2];
    return true;
}

// An unknown mode gives 1, no fog. Linear fog from 10 to 20 at c = 12.5 gives 0.75, and the final
// clamp handles distances outside start..end.
double fogFactor(unsigned mode, double c, double density, double start, double end) {
    double f = 1.0;
    if (mode == kLinear) f = end == start ? 1.0 : (end - c) / (end - start);
    else if (mode == kExp) f = std::exp(-density * c);
    else if (mode == kExp2) f = std::exp(-(density * c) * (density * c));
    return f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
}

void sphereMap(const double eye[3], const double normal[3], double st[2]) {
    double u[3] = {eye[0], eye[1], eye[2]};
    normalise3(u);
    const double nu = dot3(normal, u);
    const double r[3] = {u[0] - 2.0 * normal[0] * nu, u[1] - 2.0 * normal[1] * nu, u[2] - 2.0 * normal[2] * nu};
    // m is zero only when the reflection points straight down -z; the centre of the map is used
    // then. A reflection of (1, 0, 0) gives m = 2.83 and s = 0.85.
    const double m = 2.0 * std::sqrt(r[0] * r[0] + r[1] * r[1] + (r[2] + 1.0) * (r[2] + 1.0));
    st[0] = m > 0.0 ? r[0] / m + 0.5 : 0.5;
    st[1] = m > 0.0 ? r[1] / m + 0.5 : 0.5;
}

void lightContribution(const LightTerms& light, const MaterialTerms& material, const double eye[3],
                       const double normal[3], double rgb[3]) {
    double towards[3];
    double attenuation = 1.0;
    if (light.position[3] == 0.0) {
        for (int i = 0; i < 3; ++i) towards[i] = light.position[i];
    } else {
        for (int i = 0; i < 3; ++i) towards[i] = light.position[i] / light.position[3] - eye[i];
        // The distance has to be taken before towards is normalised below. With attenuation {1, 0,
        // 0.25} at distance 2, k is 2 and the light is halved.
        const double d = std::sqrt(dot3(towards, towards));
        const double k = light.attenuation[0] + light.attenuation[1] * d + light.attenuation[2] * d * d;
        attenuation = k > 0.0 ? 1.0 / k : 1.0;
    }
    normalise3(towards);
    const double diffuse = std::fmax(dot3(normal, towards), 0.0);
    double specular = 0.0;
    if (diffuse > 0.0) {
        // Infinite viewer: the half vector between the light and +z.
        double half[3] = {towards[0], towards[1], towards[2] + 1.0};
        normalise3(half);
        const double nh = std::fmax(dot3(normal, half), 0.0);
        specular = material.shininess == 0.0 ? 1.0 : std::pow(nh, material.shininess);
    }
    // Ambient is attenuated along with the rest, and the material's emission is not added here.
    for (int i = 0; i < 3; ++i)
        rgb[i] = attenuation * (light.ambient[i] * material.ambient[i] + diffuse * light.diffuse[i] * material.diffuse[i] +
                                specular * light.specular[i] * material.specular[i]);
}

}  // namespace fixedfn

namespace fixedfn {

namespace {
constexpr unsigned kPoints = 0x0000, kLines = 0x0001, kLineLoop = 0x0002, kLineStrip = 0x0003, kTriangles = 0x0004,
                   kTriangleStrip = 0x0005, kTriangleFan = 0x0006, kQuads = 0x0007, kQuadStrip = 0x0008,
                   kPolygon = 0x0009;
bool isPolygonal(unsigned mode) { return mode >= kTriangles && mode <= kPolygon; }
}  // namespace

// An unknown mode gives 0xFFFFFFFF, since 0 is the value of kPoints. The comparisons rely on the
// mode values rising in this order.
unsigned primitiveClass(unsigned mode, Fill fill) {
    if (mode > kPolygon) return 0xFFFFFFFFu;
    if (mode == kPoints) return kPoints;
    if (mode <= kLineStrip) return kLines;
    if (fill == Fill::Outline) return kLines;
    if (fill == Fill::Points) return kPoints;
    return kTriangles;
}

// The worst case is an outlined triangle strip or fan, with 6 indices for each of its n - 2
// triangles: 5 vertices write 18, and the bound is 36.
unsigned primitiveIndexBound(unsigned n) { return 6 * n + 6; }

void primitiveIndices(unsigned mode, Fill fill, unsigned n, unsigned* out, unsigned* written) {
    unsigned k = 0;
    auto tri = [&](unsigned a, unsigned b, unsigned c) {
        if (fill == Fill::Outline) {
            out[k++] = a, out[k++] = b, out[k++] = b, out[k++] = c, out[k++] = c, out[k++] = a;
        } else {
            out[k++] = a, out[k++] = b, out[k++] = c;
        }
    };
    auto edge = [&](unsigned a, unsigned b) { out[k++] = a, out[k++] = b; };
    if (mode == kPoints || (isPolygonal(mode) && fill == Fill::Points)) {
        // Vertices that complete no shape are dropped: 7 vertices of kQuads leave 4, and so do 5
        // of a quad strip.
        unsigned usable = n;
        if (mode == kTriangles) usable = n - n % 3;
        else if (mode == kQuads) usable = n - n % 4;
        else if (mode == kQuadStrip) usable = n < 4 ? 0 : n - n % 2;
        else if (mode != kPoints && n < 3) usable = 0;
        for (unsigned i = 0; i < usable; ++i) out[k++] = i;
        *written = k;
        return;
    }
    switch (mode) {
        case kLines:
            // The bound is i + 1 < n rather than i < n - 1 because n is unsigned, and n - 1 would
            // wrap for n = 0.
            for (unsigned i = 0; i + 1 < n; i += 2) edge(i, i + 1);
            break;
        case kLineStrip:
            for (unsigned i = 0; i + 1 < n; ++i) edge(i, i + 1);
            break;
        case kLineLoop:
            if (n < 2) break;
            for (unsigned i = 0; i + 1 < n; ++i) edge(i, i + 1);
            edge(n - 1, 0);
            break;
        case kTriangles:
            for (unsigned i = 0; i + 2 < n; i += 3) tri(i, i + 1, i + 2);
            break;
        case kTriangleStrip:
            for (unsigned i = 0; i + 2 < n; ++i) {
                // Odd triangles swap their first two vertices so that all keep one winding: 0 1 2,
                // then 2 1 3.
                if (i & 1) tri(i + 1, i, i + 2);
                else tri(i, i + 1, i + 2);
            }
            break;
        case kTriangleFan:
            for (unsigned i = 1; i + 1 < n; ++i) tri(0, i, i + 1);
            break;
        case kQuads:
            for (unsigned i = 0; i + 3 < n; i += 4) {
                if (fill == Fill::Outline) {
                    edge(i, i + 1), edge(i + 1, i + 2), edge(i + 2, i + 3), edge(i + 3, i);
                } else {
                    // Both halves end on the quad's last vertex, from which GL takes a quad's flat
                    // colour and ES a triangle's.
                    tri(i, i + 1, i + 3);
                    tri(i + 1, i + 2, i + 3);
                }
            }
            break;
        case kQuadStrip:
            for (unsigned i = 0; i + 3 < n; i += 2) {
                if (fill == Fill::Outline) {
                    edge(i, i + 1), edge(i + 1, i + 3), edge(i + 3, i + 2), edge(i + 2, i);
                } else {
                    tri(i + 2, i, i + 3);
                    tri(i, i + 1, i + 3);
                }
            }
            break;
        case kPolygon:
            if (n < 3) break;
            if (fill == Fill::Outline) {
                for (unsigned i = 0; i + 1 < n; ++i) edge(i, i + 1);
                edge(n - 1, 0);
            } else {
                // Vertex 0 comes last, unlike in a fan: GL takes a polygon's flat colour from its
                // first vertex, ES a triangle's from its last.
                for (unsigned i = 1; i + 1 < n; ++i) tri(i, i + 1, 0);
            }
            break;
        default: break;
    }
    *written = k;
}

}  // namespace fixedfn
