// The .asc reader: keyword search, the unit-box rule, the axis swap, normals, several
// objects, the ways a file is bad (each said in words), and drawAscFile ending the
// program on a file it cannot use.

#include "assets/asc_reader.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Runs .asc texts held in memory through readAsc and checks what arrives at a sink that records
// the calls instead of drawing. Most tests build a text, often from the shared triangle, pass it
// through the read helper and compare the recorded corners with values worked out by hand. Two
// table tests check the search and scaling helpers directly. The bad inputs also compare the
// reason handed back, and the last test goes through drawAscFile, which ends the process and
// therefore runs in a child.
struct Corner {
    float n[3];
    float p[3];
};

// Works like GL's immediate mode: a normal stays current until the next one, and each vertex is
// stored with it. Nothing is cleared between objects, so with one-face objects the second object's
// corners start at index 3.
class Recorder : public AscSink {
public:
    void begin() override { ++begins; }
    void normal(float x, float y, float z) override { pending = {{x, y, z}, {0, 0, 0}}; }
    void vertex(float x, float y, float z) override {
        pending.p[0] = x, pending.p[1] = y, pending.p[2] = z;
        corners.push_back(pending);
    }
    void end() override { ++ends; }
    std::vector<Corner> corners;
    int begins = 0;
    int ends = 0;

private:
    // Keeps its normal after a vertex is stored, so several vertices after one normal call all
    // receive that normal.
    Corner pending{};
};

// The stream reads straight from the string's memory, which is only read because of mode "r". The
// size leaves out the closing NUL, so the reader meets end of file right after the last character.
int read(const std::string& text, Recorder& sink, double scale = 1.0) {
    std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    const int result = readAsc(scale, f, sink);
    std::fclose(f);
    return result;
}

// One complete object with a single face. Other tests append to it or cut it at "Material:", and
// the expected numbers of the axis test come from these coordinates, so a change here reaches them
// all.
const char* const kTriangle =
    "Named object: \"tri\"\n"
    "Tri-mesh, Vertices: 3     Faces: 1\n"
    "Vertex list:\n"
    "Vertex 0:  X:2     Y:0     Z:0\n"
    "Vertex 1:  X:-2     Y:0     Z:0\n"
    "Vertex 2:  X:0     Y:1     Z:-1\n"
    "Face list:\n"
    "Face 0:    A:0 B:1 C:2 AB:1 BC:1 CA:1\n"
    "Material:\"r255g255b255a0\"\n"
    "Smoothing:  1\n";

// ---- text helpers --------------------------------------------------------------------------

TEST(FindAfter, Cases) {
    const struct {
        const char* line;
        const char* pattern;
        int start;
        // Index just past the match, or -1 when there is none. "X:" stands at 10 in the first
        // line, which gives 12; searching "abcabc" from 1 skips the first match and ends at 6.
        int expected;
    } cases[] = {
        {"Vertex 3: X:1", "X:", 0, 12},   {"abcabc", "abc", 1, 6},     {"abc", "x", 0, -1},
        {"abc", "", 2, 2},                {"abc", "c", 3, -1},         {"abc", "a", 4, -1},
        {"Vertex 11: X:1", "Vertex 1:", 0, -1},                       {"Face 1: A:0", "Face 1:", 0, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findAfter(c.line, c.pattern, c.start), c.expected) << c.line << " / " << c.pattern;
}

TEST(NormaliseToUnitBox, Cases) {
    const struct {
        // Flat x, y, z triples. In the first case x runs from -2 to 4: centre 1, extent 2 + 4 = 6,
        // so -2 becomes (-2 - 1) * 2 / 6 = -1.
        std::vector<float> in, out;
    } cases[] = {
        {{-2, 0, 0, 4, 0, 0}, {-1, 0, 0, 1, 0, 0}},
        {{1, 0, 0, 3, 0, 0}, {-0.5f, 0, 0, 0.5f, 0, 0}},  // extent |3| + |1| = 4, not 2
        {{0, -1, 0, 0, 1, 4}, {0, -0.5f, -1, 0, 0.5f, 1}},  // largest extent (z) sets the scale
        {{5, 5, 5}, {0, 0, 0}},  // nothing to scale by: centred only
    };
    for (const auto& c : cases) {
        std::vector<float> p = c.in;
        // Works in place, hence the copy, and takes a count of vertices, not of floats.
        normaliseToUnitBox(p.data(), static_cast<int>(p.size() / 3));
        for (size_t i = 0; i < p.size(); ++i) EXPECT_NEAR(p[i], c.out[i], 1e-6) << i;
    }
}

// ---- objects ---------------------------------------------------------------------------------

TEST(AscReader, SwapsAxesNormalisesAndScales) {
    Recorder sink;
    // The box multiplies by 2 / 4 and the scale of 2 cancels that, so the output is the stored
    // point minus the centre: (2,0,0) - (0,-0.5,0.5) = (2,0.5,-0.5).
    ASSERT_EQ(read(kTriangle, sink, 2.0), 1);
    ASSERT_EQ(sink.corners.size(), 3u);
    // Stored (X, Z, Y): (2,0,0), (-2,0,0), (0,-1,1); extents 4, 1, 1; centre (0,-0.5,0.5).
    const float expected[3][3] = {{2, 0.5f, -0.5f}, {-2, 0.5f, -0.5f}, {0, -0.5f, 0.5f}};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(sink.corners[c].p[k], expected[c][k], 1e-6) << c << "," << k;
    // (a - b) x (a - c) = (2,0,0) x (1,0.5,-0.5) = (0,1,1), made unit.
    for (const Corner& corner : sink.corners) {
        // All three corners carry the face's normal unchanged, because each vertex belongs to this
        // one face only.
        EXPECT_NEAR(corner.n[0], 0, 1e-6);
        EXPECT_NEAR(corner.n[1], std::sqrt(0.5), 1e-6);
        EXPECT_NEAR(corner.n[2], std::sqrt(0.5), 1e-6);
    }
    EXPECT_EQ(sink.begins, 1);
    EXPECT_EQ(sink.ends, 1);
}

TEST(AscReader, VertexNormalsAreSumsOverFacesNotRenormalised) {
    const std::string text =
        "Tri-mesh, Vertices: 4     Faces: 2\n"
        "Vertex 0: X:0 Y:0 Z:0\nVertex 1: X:1 Y:0 Z:0\nVertex 2: X:0 Y:1 Z:0\nVertex 3: X:0 Y:0 Z:1\n"
        "Face 0: A:0 B:1 C:2\nSmoothing: 1\n"
        "Face 1: A:0 B:3 C:1\nSmoothing: 1\n";
    Recorder sink;
    ASSERT_EQ(read(text, sink), 1);
    // Corners are emitted face by face in the order A, B, C, with shared vertices repeated: 2
    // faces give 6. Index 2 is therefore corner C of face 0, which is vertex 2.
    ASSERT_EQ(sink.corners.size(), 6u);
    // Vertex 0 belongs to both faces, whose unit normals are perpendicular: length sqrt 2.
    const float* n = sink.corners[0].n;
    EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), std::sqrt(2.0), 1e-5);
    const float* m = sink.corners[2].n;  // vertex 2: only face 0
    EXPECT_NEAR(std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]), 1.0, 1e-5);
}

TEST(AscReader, EachObjectIsNormalisedOnItsOwn) {
    std::string text = kTriangle;
    text += "Named object: \"big\"\nTri-mesh, Vertices: 3 Faces: 1\n"
            "Vertex 0: X:200 Y:0 Z:0\nVertex 1: X:-200 Y:0 Z:0\nVertex 2: X:0 Y:100 Z:-100\n"
            "Face 0: A:0 B:1 C:2\nMaterial:\"x\"\n";
    Recorder sink;
    ASSERT_EQ(read(text, sink), 1);
    ASSERT_EQ(sink.corners.size(), 6u);
    EXPECT_EQ(sink.begins, 2);
    // The second object is the first one 100 times larger. Its own box brings x = 200 to 200 * 2 /
    // 400 = 1, the same as 2 * 2 / 4; a box shared by both objects would shrink the first to
    // almost nothing.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(sink.corners[3 + k].p[0], sink.corners[k].p[0], 1e-6);
}

TEST(AscReader, LabelOfVertexOneDoesNotMatchVertexEleven) {
    const std::string text =
        "Tri-mesh, Vertices: 3 Faces: 1\n"
        "Vertex 0: X:-1 Y:0 Z:0\nVertex 11: X:99 Y:0 Z:0\nVertex 1: X:1 Y:0 Z:0\nVertex 2: X:0 Y:1 Z:0\n"
        "Face 0: A:0 B:1 C:2\nSmoothing: 1\n";
    Recorder sink;
    ASSERT_EQ(read(text, sink), 1);
    ASSERT_EQ(sink.corners.size(), 3u);
    // Box x -1..1, z 0..1: vertex 2 lands at (0, 0, 0.5). Had "Vertex 11:" been taken for
    // vertex 1, the box would run to 99 and vertex 2 would sit near x = -1.
    EXPECT_NEAR(sink.corners[2].p[0], 0.0, 1e-6);
    // Index 2 holds the file's Y because of the axis swap: (1 - 0.5) * 2 / 2 = 0.5.
    EXPECT_NEAR(sink.corners[2].p[2], 0.5, 1e-6);
}

TEST(AscReader, DegenerateFaceGetsTheZeroNormal) {
    const std::string text =
        "Tri-mesh, Vertices: 3 Faces: 1\n"
        "Vertex 0: X:-1 Y:0 Z:0\nVertex 1: X:1 Y:0 Z:0\nVertex 2: X:0 Y:0 Z:0\n"
        "Face 0: A:0 B:1 C:2\nSmoothing: 1\n";
    // The three points lie on one line, so the cross product has length zero. Dividing by that
    // length would give NaN, which the exact comparison with 0 rejects.
    Recorder sink;
    ASSERT_EQ(read(text, sink), 1);
    for (const Corner& c : sink.corners)
        for (float v : c.n) EXPECT_EQ(v, 0.0f);
}

TEST(AscReader, MaterialBlocksAreSkippedWhenComplete) {
    const std::string text = std::string("MaterialEXT: 0\n  ambient 1 1 1\n  diffuse 1 1 1\n  specular 0 0 0\n"
                                         "  shininess 10\n") + kTriangle;
    Recorder sink;
    // The block comes before the object and closes with its shininess line; reading must then go
    // on to find the object behind it.
    EXPECT_EQ(read(text, sink), 1);
    EXPECT_EQ(sink.corners.size(), 3u);
}

TEST(AscReader, LastLineWithoutLineBreakIsRead) {
    std::string text = kTriangle;
    // Replaces everything from the last "Material:" on, so the text ends in the very line that
    // closes the face. A reader that drops an unfinished last line would report an object cut
    // short.
    text.replace(text.rfind("Material:"), std::string::npos, "Smoothing: 1");  // no '\n' at the end
    Recorder sink;
    EXPECT_EQ(read(text, sink), 1);
    EXPECT_EQ(sink.corners.size(), 3u);
}

struct BadEnding {
    const char* name;
    std::string text;
    size_t cornersBefore;  // what was emitted before the failure
    const char* why;
};

TEST(AscReader, BadEndingsReturnMinusOneKeepingEarlierObjects) {
    std::string noMaterialLine = kTriangle;
    // The added object lacks only the line that closes its face. Its three corners must not
    // appear, so the count stays at the 3 of the first object.
    noMaterialLine += "Tri-mesh, Vertices: 3 Faces: 1\nVertex 0: X:0 Y:0 Z:0\nVertex 1: X:1 Y:0 Z:0\n"
                      "Vertex 2: X:0 Y:1 Z:0\nFace 0: A:0 B:1 C:2\n";
    // An object reaches the sink only after it has been read completely: the cases that begin with
    // the good triangle expect 3 corners, the others 0, even where the fault comes after valid
    // vertices.
    const BadEnding cases[] = {
        {"face without its Material line", noMaterialLine, 3, "the file ends inside an object"},
        {"vertex label missing",
         "Tri-mesh, Vertices: 3 Faces: 1\nVertex 0: X:0 Y:0 Z:0\nVertex 2: X:0 Y:1 Z:0\n", 0,
         "the file ends inside an object"},
        {"face label missing", "Tri-mesh, Vertices: 1 Faces: 1\nVertex 0: X:0 Y:0 Z:0\nFace 1: A:0 B:0 C:0\n", 0,
         "the file ends inside an object"},
        {"material block without shininess",
         std::string(kTriangle) + "MaterialEXT: 1\nambient\ndiffuse\nspecular\nsomething else\n", 3,
         "a material block is incomplete"},
        {"material block cut by the end", std::string(kTriangle) + "MaterialEXT: 1\nambient\n", 3,
         "a material block is incomplete"},
        {"no object at all", "just some text\nand more\n", 0, "it holds no object"},
        {"empty", "", 0, "it holds no object"},
        {"last object without vertices", std::string(kTriangle) + "Tri-mesh, Vertices: 0 Faces: 0\n", 3,
         "its last object has no vertices"},
        {"face index outside the object",
         "Tri-mesh, Vertices: 1 Faces: 1\nVertex 0: X:0 Y:0 Z:0\nFace 0: A:0 B:5 C:0\nSmoothing: 1\n", 0,
         "a face names a vertex outside its object"},
        {"negative count", "Tri-mesh, Vertices: -4 Faces: 1\n", 0, "a vertex or face count is negative or too large"},
        {"count too large to hold", "Tri-mesh, Vertices: 900000000000 Faces: 1\n", 0,
         "a vertex or face count is negative or too large"},
        {"coordinate beyond single precision",
         "Tri-mesh, Vertices: 2 Faces: 0\nVertex 0: X:0 Y:0 Z:0\nVertex 1: X:1e300 Y:0 Z:0\n", 0,
         "a coordinate is not a finite number"},
        {"NaN coordinate", "Tri-mesh, Vertices: 1 Faces: 0\nVertex 0: X:0 Y:nan Z:0\n", 0,
         "a coordinate is not a finite number"},
    };
    for (const BadEnding& c : cases) {
        Recorder sink;
        // fmemopen may refuse a size of zero, so the empty case passes 1, which covers just the
        // string's closing NUL.
        std::FILE* f = fmemopen(const_cast<char*>(c.text.data()), c.text.size() + (c.text.empty() ? 1 : 0), "r");
        // Starts as null so that a reader which returns -1 without giving a reason fails the
        // comparison below.
        const char* why = nullptr;
        EXPECT_EQ(readAsc(1.0, f, sink, &why), -1) << c.name;
        std::fclose(f);
        EXPECT_STREQ(why, c.why) << c.name;
        EXPECT_EQ(sink.corners.size(), c.cornersBefore) << c.name;
    }
}

// The scene compiling the list cannot look at a result, so a file the reader cannot
// use ends the program: status 1 and one line naming it, at once even for a FIFO.
TEST(AscReader, UnusableFileEndsTheProgramNamingIt) {
    struct Case {
        std::string path;
        const char* why;
    };
    const std::string garbage = scratchFolder() + "/garbage.asc";
    std::FILE* f = std::fopen(garbage.c_str(), "w");
    std::fputs("\x01\x02 not an export at all\n", f);
    std::fclose(f);
    std::vector<Case> cases = {
        {"/nonexistent/meshes/none.asc", "cannot open"},
        {garbage, "it holds no object"},
    };
    // These go through the same check as the missing and the unusable file; opening a FIFO for
    // reading would normally wait for a writer.
    for (const std::string& path : notRegularFiles()) cases.push_back({path, "not a regular file"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run. The
        // pattern is anchored at both ends: any further output on stderr makes it fail.
        EXPECT_EXIT(drawAscFile(1.0, c.path.c_str()), ::testing::ExitedWithCode(1),
                    "^demo: mesh " + c.path + ": " + c.why + "\n$");
    }
}

}  // namespace
