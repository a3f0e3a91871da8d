// The .asc reader: plain-text mesh exports (a "Tri-mesh" header with vertex and face
// counts, "Vertex i:" lines with X:, Y:, Z:, "Face i:" lines with A:, B:, C:, each
// face closed by a "Material:" or "Smoothing:" line; "MaterialEXT:" blocks with
// ambient, diffuse, specular and shininess lines). drawAscFile parses a file and
// issues its triangles at once in immediate mode, so callers wrap it in a display list.
//
// Decisions and limits:
// - Vertices are stored (X, Z, Y): the exports are Z-up, GL is Y-up. Each object is
//   centred and scaled into the unit box on its own (normaliseToUnitBox), then drawn
//   times `scale`. A vertex's normal is the sum of the unit normals of the faces that
//   use it, not renormalised.
// - Lines are read 255 characters at a time; a keyword split across two pieces is not
//   found. Keywords are case-sensitive. A last line without a line break is read too.
// - Returns 1 on success, -1 for: a file that cannot be opened or is not a regular
//   file (the latter also said on stderr), end of file inside an object or a material
//   block, no object (or a last object without vertices), a face index outside its
//   object, or counts too large to hold. Objects already emitted stay.
// Nothing is kept after the call.
#pragma once

#include <cstdio>

int drawAscFile(double scale, const char* path);

// Centres an array of positions (x, y, z floats) on the middle of their box and
// scales them by 2 / (largest extent), extent being |max| + |min| per axis. An array
// with no extent is only centred.
void normaliseToUnitBox(float* positions, int count);

// Index just past the first occurrence of pattern in line at or after start, -1 when
// there is none (or start lies outside the line); an empty pattern yields start.
int findAfter(const char* line, const char* pattern, int start);

// Where the triangles go: GL immediate mode in drawAscFile; a recorder in tests.
class AscSink {
public:
    virtual ~AscSink() {}
    virtual void begin() = 0;
    virtual void normal(float x, float y, float z) = 0;
    virtual void vertex(float x, float y, float z) = 0;
    virtual void end() = 0;
};

// The reader itself, on an open text stream (not closed here).
int readAsc(double scale, std::FILE* file, AscSink& sink);
