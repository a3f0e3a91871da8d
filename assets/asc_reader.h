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
// - readAsc returns 1 on success, -1 (and why, in words) for: end of file inside an
//   object or a material block, no object (or a last object without vertices), a face
//   index outside its object, a coordinate that is not a finite number (in single
//   precision: 1e300 is not), or counts negative or too large to hold. Objects
//   already emitted stay.
// - drawAscFile treats the file like a picture: one that cannot be opened, is not a
//   regular file or that readAsc refuses ends the program with status 1 and one line
//   on stderr naming it (the caller compiles a display list and cannot check).
// Nothing is kept after the call.
#pragma once

#include <cstdio>

// 1 when the triangles were issued; otherwise it does not return.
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

// The reader itself, on an open text stream (not closed here). On -1, *why (when
// given) says what is wrong with the file.
int readAsc(double scale, std::FILE* file, AscSink& sink, const char** why = nullptr);
