// The .3dc reader: layout, values kept as stored, and files it must refuse (leaving
// the record as it was); loadMesh ends the program on any file it cannot use.

#include "assets/asset_bank.h"
#include "assets/mesh_3dc.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void putFloat(Bytes& b, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    put32(b, v);
}

// V vertices at (i, 10 + i, 100 + i) with normals (-i, 0.5, 2), triangles as given.
Bytes meshFile(int32_t v, int32_t f, const std::vector<uint32_t>& indices) {
    Bytes b;
    put32(b, static_cast<uint32_t>(v));
    put32(b, static_cast<uint32_t>(f));
    for (int i = 0; i < v; ++i) {
        putFloat(b, static_cast<float>(i));
        putFloat(b, 10.0f + i);
        putFloat(b, 100.0f + i);
    }
    for (int i = 0; i < v; ++i) {
        putFloat(b, static_cast<float>(-i));
        putFloat(b, 0.5f);
        putFloat(b, 2.0f);
    }
    for (uint32_t index : indices) put32(b, index);
    return b;
}

// meshFile with one float (0 to 6V - 1: positions, then normals) replaced.
Bytes withFloat(Bytes b, int index, float value) {
    uint32_t v;
    std::memcpy(&v, &value, 4);
    for (int i = 0; i < 4; ++i) b[8 + 4 * index + i] = static_cast<unsigned char>(v >> (8 * i));
    return b;
}

Bytes countsOnly(int32_t v, int32_t f) {
    Bytes b;
    put32(b, static_cast<uint32_t>(v));
    put32(b, static_cast<uint32_t>(f));
    return b;
}

TEST(Mesh3dc, OneTriangleFileFillsTheRecordInFileOrder) {
    const Bytes file = meshFile(3, 1, {0, 1, 2});
    ASSERT_EQ(file.size(), 92u);
    Mesh mesh = {};
    ASSERT_EQ(parseMesh3dc(file.data(), file.size(), &mesh), kMesh3dcOk);
    EXPECT_EQ(mesh.vertexCount, 3);
    EXPECT_EQ(mesh.triangleCount, 1);
    // The first position is the floats at offsets 8, 12, 16; the first normal those at
    // 8 + 12V, 12 + 12V, 16 + 12V.
    for (int k = 0; k < 3; ++k) {
        float atFile;
        std::memcpy(&atFile, &file[8 + 4 * k], 4);
        EXPECT_EQ(mesh.vertices[k], atFile);
        std::memcpy(&atFile, &file[8 + 36 + 4 * k], 4);
        EXPECT_EQ(mesh.normals[k], atFile);
    }
    EXPECT_EQ(mesh.vertices[7], 12.0f);  // vertex 2, y
    EXPECT_EQ(mesh.normals[6], -2.0f);   // vertex 2, x: not renormalised
    EXPECT_EQ(mesh.indices[0], 0u);
    EXPECT_EQ(mesh.indices[2], 2u);
    delete[] mesh.vertices;
    delete[] mesh.normals;
    delete[] mesh.indices;
}

struct RejectCase {
    const char* name;
    Bytes file;
    Mesh3dcResult result;
};

TEST(Mesh3dc, MalformedFilesAreRefusedAndLeaveTheRecordAlone) {
    Bytes shortByOne = meshFile(3, 1, {0, 1, 2});
    shortByOne.pop_back();
    const RejectCase cases[] = {
        {"negative vertex count", meshFile(-1, 0, {}), kMesh3dcNegativeCount},
        {"negative triangle count", meshFile(3, -2, {}), kMesh3dcNegativeCount},
        {"shorter than announced", shortByOne, kMesh3dcTooShort},
        {"counts far beyond the file", countsOnly(0x7FFFFFFF, 0x7FFFFFFF), kMesh3dcTooShort},
        {"no counts at all", Bytes{1, 0, 0}, kMesh3dcTooShort},
        {"index equal to V", meshFile(3, 1, {0, 3, 1}), kMesh3dcBadIndex},
        {"index far beyond V", meshFile(3, 2, {0, 1, 2, 2, 1, 0xFFFFFFFFu}), kMesh3dcBadIndex},
        {"NaN position", withFloat(meshFile(3, 1, {0, 1, 2}), 4, NAN), kMesh3dcNotFinite},
        {"infinite last normal", withFloat(meshFile(3, 1, {0, 1, 2}), 17, -INFINITY), kMesh3dcNotFinite},
    };
    for (const RejectCase& c : cases) {
        float sentinel[3] = {7, 7, 7};
        Mesh mesh = {sentinel, sentinel, nullptr, 5, 6};
        EXPECT_EQ(parseMesh3dc(c.file.data(), c.file.size(), &mesh), c.result) << c.name;
        EXPECT_EQ(mesh.vertices, sentinel) << c.name;
        EXPECT_EQ(mesh.triangleCount, 5) << c.name;
        EXPECT_EQ(mesh.vertexCount, 6) << c.name;
    }
}

TEST(Mesh3dc, BytesAfterTheTrianglesAreIgnored) {
    Bytes file = meshFile(3, 1, {2, 1, 0});
    file.insert(file.end(), {9, 9, 9, 9, 9});
    Mesh mesh = {};
    ASSERT_EQ(parseMesh3dc(file.data(), file.size(), &mesh), kMesh3dcOk);
    EXPECT_EQ(mesh.indices[0], 2u);
    delete[] mesh.vertices;
    delete[] mesh.normals;
    delete[] mesh.indices;
}

// ---- loadMesh on files (no GL needed) ---------------------------------------------------

AssetBank bank;  // static storage, zero like the show's own

std::string tempPath(const char* name) {
    return "/tmp/assets_mesh_" + std::to_string(getpid()) + "_" + name;
}

void write(const std::string& path, const Bytes& b) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

// A mesh the show cannot have ends it, as a picture does: status 1 and one line
// naming the file and what is wrong. (A folder once made the reader take LONG_MAX
// for the size and overflow it.)
TEST(LoadMesh, MissingOrDamagedFileEndsTheProgramNamingIt) {
    struct Case {
        std::string path;
        const char* why;
    };
    const std::string malformed = scratchFolder() + "/bad-index.3dc";
    write(malformed, meshFile(3, 1, {0, 1, 9}));
    const std::string notANumber = scratchFolder() + "/nan.3dc";
    write(notANumber, withFloat(meshFile(3, 1, {0, 1, 2}), 0, NAN));
    const std::string dangling = scratchFolder() + "/dangling.3dc";
    ASSERT_EQ(symlink("/nonexistent/meshes/none.3dc", dangling.c_str()), 0);
    std::vector<Case> cases = {
        {"/nonexistent/meshes/none.3dc", "cannot open"},
        {dangling, "cannot open"},
        {malformed, "triangle index not below the vertex count"},
        {notANumber, "a position or normal is not a finite number"},
    };
    for (const std::string& path : notRegularFiles()) cases.push_back({path, "not a regular file"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EXIT(bank.loadMesh(7, c.path.c_str()), ::testing::ExitedWithCode(1),
                    "^demo: mesh " + c.path + ": " + c.why + "\n$");
    }
}

TEST(LoadMesh, LoadingASlotAgainGivesItNewArrays) {
    const std::string a = tempPath("a.3dc"), b = tempPath("b.3dc");
    write(a, meshFile(3, 1, {0, 1, 2}));
    write(b, meshFile(4, 2, {0, 1, 2, 2, 3, 0}));
    bank.loadMesh(9, a.c_str());
    const float* first = bank.meshes[9].vertices;
    bank.loadMesh(9, b.c_str());
    EXPECT_NE(bank.meshes[9].vertices, first);
    EXPECT_EQ(bank.meshes[9].vertexCount, 4);
    EXPECT_EQ(bank.meshes[9].triangleCount, 2);
    bank.loadMesh(201, a.c_str());  // the same file in two slots
    EXPECT_EQ(bank.meshes[201].triangleCount, 1);
    std::remove(a.c_str());
    std::remove(b.c_str());
}

}  // namespace
