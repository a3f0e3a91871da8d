// libFuzzer target: the .asc reader on arbitrary text. The GL calls of drawAscFile are
// stubbed out here; the reader is driven through a sink that checks what it emits.

#include "assets/asc_reader.h"

#include <GL/gl.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" {
void glBegin(GLenum) {}
void glEnd() {}
void glNormal3f(GLfloat, GLfloat, GLfloat) {}
void glVertex3f(GLfloat, GLfloat, GLfloat) {}
}

namespace {

class CheckingSink : public AscSink {
public:
    void begin() override { open = true; }
    void normal(float, float, float) override {}
    void vertex(float x, float y, float z) override {
        // Positions of a finite export are in the unit box, scaled by 1.
        if (std::isfinite(x) && std::isfinite(y) && std::isfinite(z) &&
            (std::fabs(x) > 1.001f || std::fabs(y) > 1.001f || std::fabs(z) > 1.001f))
            std::abort();
        if (!open) std::abort();
    }
    void end() override { open = false; }
    bool open = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (!f) return 0;
    CheckingSink sink;
    readAsc(1.0, f, sink);
    std::fclose(f);
    if (sink.open) std::abort();
    return 0;
}
