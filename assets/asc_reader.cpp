// The .asc reader (see asc_reader.h).
//
// Sections: text helpers | one object | the file | GL output

#include "assets/asc_reader.h"
#include "platform/program_name.h"

#include "platform/data_file.h"
#include "platform/gl.h"
#include "toolkit/vec3.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

// ---- text helpers ----------------------------------------------------------------------

int findAfter(const char* line, const char* pattern, int start) {
    const int length = static_cast<int>(std::strlen(line));
    // A start equal to the length is allowed: the search then covers only the empty tail. Checking
    // the range first keeps line + start from pointing past the terminator.
    if (start < 0 || start > length) return -1;
    if (!*pattern) return start;
    const char* hit = std::strstr(line + start, pattern);
    // The result counts from the beginning of line, not from start, so a caller can pass it back
    // as the next start. Searching "Vertices: 8" for "Vertices:" from 0 gives 9, the space before
    // the number.
    return hit ? static_cast<int>(hit - line + std::strlen(pattern)) : -1;
}

void normaliseToUnitBox(float* positions, int count) {
    if (count <= 0) return;
    double lo[3], hi[3];
    // The box grows from the first point rather than from zero, so a mesh lying wholly to one side
    // of the origin still gets its true bounds.
    for (int a = 0; a < 3; ++a) lo[a] = hi[a] = positions[a];
    for (int i = 1; i < count; ++i) {
        for (int a = 0; a < 3; ++a) {
            const double v = positions[3 * i + a];
            if (v < lo[a]) lo[a] = v;
            if (v > hi[a]) hi[a] = v;
        }
    }
    double largest = 0.0, centre[3];
    for (int a = 0; a < 3; ++a) {
        // This sum is never smaller than the real width, so the points end up between -1 and 1 but
        // need not fill that range. If the largest axis runs from 2 to 4, its extent is 6, the
        // centre 3 and the factor 1/3, and its ends land at -1/3 and 1/3.
        const double extent = std::fabs(hi[a]) + std::fabs(lo[a]);  // not hi - lo: the exports' rule
        if (extent > largest) largest = extent;
        centre[a] = (lo[a] + hi[a]) / 2.0;
    }
    // A single point (or all at the origin) has nothing to scale by; dividing by zero
    // would fill the display list with NaN.
    const double factor = largest > 0.0 ? 2.0 / largest : 1.0;
    // The centre differs per axis but the factor is shared, which keeps the mesh's proportions.
    for (int i = 0; i < count; ++i)
        for (int a = 0; a < 3; ++a)
            positions[3 * i + a] = static_cast<float>((positions[3 * i + a] - centre[a]) * factor);
}

namespace {

constexpr int kLineSize = 256;
constexpr long kMostItems = 4000000;  // per object; far above any export we read

// The current line is shared state: readAsc hands the reader over with the object's header still
// in it, and carries on from the line where readObject stopped.
struct LineReader {
    std::FILE* file;
    char line[kLineSize];
    bool next() {
        if (!std::fgets(line, kLineSize, file)) {
            // At the end of the file fgets leaves the buffer as it was, so the old line is cleared
            // to keep has from matching it again.
            line[0] = 0;
            return false;
        }
        return true;
    }
    bool has(const char* pattern) const { return findAfter(line, pattern, 0) >= 0; }
};

// Reads the number after pattern (searched from `from`); `from` moves past it. A
// missing keyword reads as 0 and leaves `from` where it was.
double numberAfter(const char* line, const char* pattern, int& from) {
    const int at = findAfter(line, pattern, from);
    if (at < 0) return 0.0;
    from = at;
    return std::strtod(line + at, nullptr);
}

// Follows the same rules as numberAfter, in base 10. strtol clamps a number too big for a long to
// the type's limits, which the range checks in readObject then reject.
long integerAfter(const char* line, const char* pattern, int& from) {
    const int at = findAfter(line, pattern, from);
    if (at < 0) return 0;
    from = at;
    return std::strtol(line + at, nullptr, 10);
}

// ---- one object --------------------------------------------------------------------------

struct Object {
    float* positions = nullptr;
    long* corners = nullptr;      // 3 vertex indices per face
    float* faceNormals = nullptr;
    float* vertexNormals = nullptr;
    ~Object() {
        delete[] positions;
        delete[] corners;
        delete[] faceNormals;
        delete[] vertexNormals;
    }
};

constexpr const char* kEndsInsideAnObject = "the file ends inside an object";

// Reads one object after its header line and emits it. Returns the vertex count, or
// -1 with `why` set.
long readObject(LineReader& in, double scale, AscSink& sink, const char*& why) {
    int from = 0;
    // Faces: is searched for after Vertices:, so the header must name them in that order. A
    // missing count reads as 0 and passes the check below.
    const long vertexCount = integerAfter(in.line, "Vertices:", from);
    const long faceCount = integerAfter(in.line, "Faces:", from);
    // The upper limit also keeps the arithmetic below small: 3 * count is at most 12000000, and
    // the vertex count fits the int that normaliseToUnitBox takes.
    if (vertexCount < 0 || faceCount < 0 || vertexCount > kMostItems || faceCount > kMostItems) {
        why = "a vertex or face count is negative or too large";
        return -1;
    }

    Object o;
    // The three spare elements keep the arrays from being empty when a count is 0. Object's
    // destructor releases them on every return below.
    o.positions = new (std::nothrow) float[3 * vertexCount + 3];
    o.corners = new (std::nothrow) long[3 * faceCount + 3];
    o.faceNormals = new (std::nothrow) float[3 * faceCount + 3];
    // Zero-filled because the face normals are added into it; the other arrays are written before
    // they are read.
    o.vertexNormals = new (std::nothrow) float[3 * vertexCount + 3]();
    if (!o.positions || !o.corners || !o.faceNormals || !o.vertexNormals) {
        why = "out of memory";
        return -1;
    }

    char label[48];
    for (long i = 0; i < vertexCount; ++i) {
        // The colon belongs to the label, so "Vertex 1:" does not match the line of vertex 11.
        // Vertices must appear in ascending order from 0; other lines between them are skipped.
        std::snprintf(label, sizeof label, "Vertex %li:", i);
        do {
            if (!in.next()) {
                why = kEndsInsideAnObject;
                return -1;
            }
        } while (!in.has(label));
        int at = findAfter(in.line, label, 0);
        const double x = numberAfter(in.line, "X:", at);
        const double y = numberAfter(in.line, "Y:", at);
        const double z = numberAfter(in.line, "Z:", at);
        float* p = o.positions + 3 * i;
        p[0] = static_cast<float>(x);  // Z-up export into Y-up space
        p[1] = static_cast<float>(z);
        p[2] = static_cast<float>(y);
        // An infinity or NaN would turn the whole object into NaN once normalised.
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
            why = "a coordinate is not a finite number";
            return -1;
        }
    }
    // This has to come before the faces, since both the face normals and the emitted vertices are
    // taken from the normalised positions.
    normaliseToUnitBox(o.positions, static_cast<int>(vertexCount));

    for (long i = 0; i < faceCount; ++i) {
        std::snprintf(label, sizeof label, "Face %li:", i);
        // Unlike the vertex loop, this tests the current line before reading another, so a label
        // on the line where the previous step stopped is still found.
        while (!in.has(label)) {
            if (!in.next()) {
                why = kEndsInsideAnObject;
                return -1;
            }
        }
        int at = findAfter(in.line, label, 0);
        long* c = o.corners + 3 * i;
        c[0] = integerAfter(in.line, "A:", at);
        c[1] = integerAfter(in.line, "B:", at);
        c[2] = integerAfter(in.line, "C:", at);
        for (int k = 0; k < 3; ++k) {
            // Checked before the indices are used to reach into positions. A missing A:, B: or C:
            // reads as 0 and so names vertex 0, which passes unless the object has no vertices.
            if (c[k] < 0 || c[k] >= vertexCount) {
                why = "a face names a vertex outside its object";
                return -1;
            }
        }
        Vec3 a, b, d, ab, ad, n;
        const float* pa = o.positions + 3 * c[0];
        const float* pb = o.positions + 3 * c[1];
        const float* pd = o.positions + 3 * c[2];
        a.x = pa[0], a.y = pa[1], a.z = pa[2];
        b.x = pb[0], b.y = pb[1], b.z = pb[2];
        d.x = pd[0], d.y = pd[1], d.z = pd[2];
        // Both edges share the first corner, so the order of the other two decides which way the
        // normal points.
        cross(subtract(a, b, ab), subtract(a, d, ad), n);
        double len = length(n);
        if (len == 0.0) len = 0.0001;  // a degenerate face keeps the zero normal
        for (int k = 0; k < 3; ++k) {
            const double component = k == 0 ? n.x : (k == 1 ? n.y : n.z);
            o.faceNormals[3 * i + k] = static_cast<float>(component / len);
        }
        do {
            if (!in.next()) {
                why = kEndsInsideAnObject;
                return -1;
            }
        } while (!in.has("Material:") && !in.has("Smoothing:"));
    }

    // Summing each face's normal into its vertices once gives what searching every face
    // per corner gives, in linear time.
    for (long i = 0; i < faceCount; ++i) {
        const long* c = o.corners + 3 * i;
        for (int k = 0; k < 3; ++k) {
            if (k == 1 && c[1] == c[0]) continue;  // a face counts once per vertex
            if (k == 2 && (c[2] == c[0] || c[2] == c[1])) continue;
            for (int j = 0; j < 3; ++j) o.vertexNormals[3 * c[k] + j] += o.faceNormals[3 * i + j];
        }
    }
    // The sink is first called once the whole object has been read and checked, and no return lies
    // between begin and end, so a refused object emits nothing.
    sink.begin();
    for (long i = 0; i < 3 * faceCount; ++i) {
        const long v = o.corners[i];
        const float* n = o.vertexNormals + 3 * v;
        const float* p = o.positions + 3 * v;
        // The normal goes first because GL gives each vertex the normal current at that moment.
        // Shared vertices are sent again for each corner: 12 faces make 36 pairs of calls.
        sink.normal(n[0], n[1], n[2]);
        sink.vertex(static_cast<float>(scale * p[0]), static_cast<float>(scale * p[1]),
                    static_cast<float>(scale * p[2]));
    }
    sink.end();
    return vertexCount;
}

// ---- GL output -----------------------------------------------------------------------------

class GlSink : public AscSink {
public:
    void begin() override { glBegin(GL_TRIANGLES); }
    void normal(float x, float y, float z) override { glNormal3f(x, y, z); }
    void vertex(float x, float y, float z) override { glVertex3f(x, y, z); }
    void end() override { glEnd(); }
};

}  // namespace

// ---- the file ----------------------------------------------------------------------------

int readAsc(double scale, std::FILE* file, AscSink& sink, const char** why) {
    const char* ignored = nullptr;
    if (!why) why = &ignored;
    LineReader in{file, {}};
    long lastVertices = 0;
    bool anyObject = false;
    for (;;) {
        if (!in.next()) {
            // Success is decided only at the end of the file, by the last object alone: objects
            // with 8 and then 0 vertices give -1, although the first has already been emitted.
            if (lastVertices > 0) return 1;
            *why = anyObject ? "its last object has no vertices" : "it holds no object";
            return -1;
        }
        if (in.has("MaterialEXT:")) {
            static const char* const kMaterialLines[4] = {"ambient", "diffuse", "specular", "shininess"};
            for (const char* keyword : kMaterialLines) {
                // The four lines must follow the header directly and in this order; nothing may
                // stand between them.
                if (!in.next() || !in.has(keyword)) {
                    *why = "a material block is incomplete";
                    return -1;
                }
            }
        } else if (in.has("Tri-mesh")) {
            anyObject = true;
            lastVertices = readObject(in, scale, sink, *why);
            if (lastVertices < 0) return -1;
        }
    }
}

int drawAscFile(double scale, const char* path) {
    const char* why = nullptr;
    std::FILE* file = platform::openDataFile(path, &why);
    if (file) {
        GlSink sink;
        const int result = readAsc(scale, file, sink, &why);
        std::fclose(file);
        // A refused file falls through to the same report as one that could not be opened; by then
        // it has been closed and why holds the reason.
        if (result == 1) return 1;
    }
    std::fprintf(stderr, "%s: mesh %s: %s\n", platform::programName(), path, why);
    std::exit(1);
}
