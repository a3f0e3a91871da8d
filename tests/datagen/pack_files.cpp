/*
 * Loads pack files and folder listings for the tests and parses the binary and text mesh layouts
 * strictly. Both parsers stop at the first broken rule and return it as text, with an empty string
 * for success. They fill the caller's struct as they go, so after an error it can hold part of the
 * data. The binary parser proves the total size before it reads by offset; the text parser moves a
 * single line index forward through labels that must come in order.
 */
#include "pack_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sstream>

bool readFile(const std::string& path, std::vector<uint8_t>* bytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // Cleared only once the file is open, so a failed open leaves the caller's bytes as they were.
    bytes->clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes->insert(bytes->end(), buf, buf + n);
    std::fclose(f);
    return true;
}

// A folder that cannot be opened gives an empty list, just like one with no visible entries.
std::vector<std::string> listFolder(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    // readdir promises no order, and callers compare whole lists with ==.
    std::sort(names.begin(), names.end());
    return names;
}

// Assembles a little-endian value whatever the host's byte order. The caller must make sure that
// at + 3 is inside the buffer.
static uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

std::string parse3dc(const std::vector<uint8_t>& b, Mesh3dc* m) {
    if (b.size() < 8) return "shorter than its header";
    int32_t v = int32_t(u32(b, 0)), f = int32_t(u32(b, 4));
    if (v <= 0 || f <= 0) return "empty or negative counts";
    // This exact match is what keeps the offsets below in bounds. For V = 3 and F = 1 the size
    // must be 92, with positions at 8, normals at 44 and indices at 80.
    if (b.size() != 8 + 24 * size_t(v) + 12 * size_t(f)) return "size is not 8 + 24V + 12F";
    m->vertexCount = v;
    m->triangleCount = f;
    auto floats = [&](size_t at, size_t n, std::vector<float>* out) {
        out->resize(n);
        for (size_t i = 0; i < n; ++i) {
            uint32_t bits = u32(b, at + 4 * i);
            std::memcpy(&(*out)[i], &bits, 4);
        }
    };
    floats(8, 3 * size_t(v), &m->positions);
    floats(8 + 12 * size_t(v), 3 * size_t(v), &m->normals);
    m->indices.resize(3 * size_t(f));
    for (size_t i = 0; i < m->indices.size(); ++i) {
        m->indices[i] = u32(b, 8 + 24 * size_t(v) + 4 * i);
        // The comparison is unsigned, so an index stored as -1 reads as 4294967295 and fails too.
        if (m->indices[i] >= uint32_t(v)) return "index not below the vertex count";
    }
    for (float x : m->positions)
        if (!std::isfinite(x)) return "position not finite";
    return "";
}

namespace {

// Number after a key, searched from 'from'; false when absent.
bool numberAfter(const std::string& line, const std::string& key, size_t* from, double* value) {
    // On success 'from' ends up just past the number, so chained calls need their keys in the same
    // order on the line. On failure it does not move.
    size_t at = line.find(key, *from);
    if (at == std::string::npos) return false;
    at += key.size();
    char* end = nullptr;
    *value = std::strtod(line.c_str() + at, &end);
    if (end == line.c_str() + at) return false;
    *from = size_t(end - line.c_str());
    return true;
}

}  // namespace

std::string parseAsc(const std::string& text, AscFile* file) {
    if (text.empty() || text.back() != '\n') return "the last line has no line break";
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.size() > 254) return "a line longer than 254 characters";
        lines.push_back(line);
    }
    size_t i = 0;
    // Leaves i on the matching line, or at the end if there is none; lines in between are skipped
    // without complaint.
    auto expectLabel = [&](const std::string& label) {
        for (; i < lines.size(); ++i)
            if (lines[i].find(label) != std::string::npos) return true;
        return false;
    };
    while (i < lines.size()) {
        const std::string& line = lines[i];
        if (line.find("MaterialEXT:") != std::string::npos) {
            static const char* const keys[4] = {"ambient", "diffuse", "specular", "shininess"};
            for (int k = 0; k < 4; ++k)
                if (i + 1 + k >= lines.size() || lines[i + 1 + k].find(keys[k]) == std::string::npos)
                    return std::string("material block without its '") + keys[k] + "' line";
            file->materialBlocks++;
            // Steps over the header and its four property lines.
            i += 5;
            continue;
        }
        if (line.find("Tri-mesh") == std::string::npos) {
            ++i;
            continue;
        }
        size_t from = 0;
        double vd, fd;
        if (!numberAfter(line, "Vertices:", &from, &vd) || !numberAfter(line, "Faces:", &from, &fd))
            return "Tri-mesh header without counts";
        int v = int(vd), f = int(fd);
        AscObject obj;
        ++i;
        for (int k = 0; k < v; ++k) {
            // The colon belongs to the label, so "Vertex 1:" does not match the line of vertex 10.
            std::string label = "Vertex " + std::to_string(k) + ":";
            if (!expectLabel(label)) return "missing " + label;
            size_t at = lines[i].find(label) + label.size();
            double x, y, z;
            if (!numberAfter(lines[i], "X:", &at, &x) || !numberAfter(lines[i], "Y:", &at, &y) ||
                !numberAfter(lines[i], "Z:", &at, &z))
                return label + " without X, Y and Z";
            obj.positions.insert(obj.positions.end(), {float(x), float(y), float(z)});
            ++i;
        }
        for (int k = 0; k < f; ++k) {
            std::string label = "Face " + std::to_string(k) + ":";
            if (!expectLabel(label)) return "missing " + label;
            size_t at = lines[i].find(label) + label.size();
            double a, b, c;
            if (!numberAfter(lines[i], "A:", &at, &a) || !numberAfter(lines[i], "B:", &at, &b) ||
                !numberAfter(lines[i], "C:", &at, &c))
                return label + " without A, B and C";
            for (double idx : {a, b, c}) {
                // Indices count from 0 within this object, so with 8 vertices the highest accepted
                // is 7.
                if (idx < 0 || idx >= v) return label + " indexes past the object's vertices";
                obj.faces.push_back(int(idx));
            }
            ++i;
            // The face ends at a Material: or Smoothing: line, before the next face.
            bool closed = false;
            // Stops on the next face, mesh or material block without consuming it, so the code
            // that handles that line still sees it. "MaterialEXT:" does not contain "Material:",
            // so a new block cannot close a face.
            for (; i < lines.size() && lines[i].find("Face ") == std::string::npos &&
                   lines[i].find("Tri-mesh") == std::string::npos &&
                   lines[i].find("MaterialEXT:") == std::string::npos;
                 ++i)
                if (lines[i].find("Material:") != std::string::npos ||
                    lines[i].find("Smoothing:") != std::string::npos)
                    closed = true;
            if (!closed) return label + " not followed by a Material: or Smoothing: line";
        }
        // Added only once its vertices and faces have all passed, so a failed object never reaches
        // the list, though earlier ones stay.
        file->objects.push_back(obj);
    }
    // Text with no mesh or material block also gets here, so callers check the counts themselves.
    return "";
}
