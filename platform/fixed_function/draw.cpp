// Vertices through the layer. Sections:
//   layouts and buffers     which attributes a vertex carries, streaming into buffers
//   current attributes      glColor, glNormal, glTexCoord (also as a list sees them)
//   gathering               glBegin/glVertex/glEnd and client arrays into one pending draw
//   drawing                 the pending draw with its program and state
//   display lists           recorded commands, their vertices in buffers of their own
#include "platform/fixed_function/layer.h"

#include <algorithm>
#include <cstring>

namespace fixedfn {

// ---- layouts and buffers --------------------------------------------------------------------

namespace {

// Gathers vertices from glBegin blocks and client arrays into one pending batch of triangles,
// lines or points and draws it through es. beginVertices, vertex and endVertices add to the batch
// and turn each primitive into indices; flushVertices uploads it and draws it with the state of
// that moment, so it has to run before a change of state the batch depends on. While a list is
// compiled, the same calls fill the capture and recording variables instead, or as well, and
// EndList turns these into buffers that callList draws.
constexpr int kPositionSlot = 0, kColourSlot = 1, kNormalSlot = 2, kTexCoordSlot = 3;
constexpr int kSlots = kTexCoordSlot + kUnits;

struct Layout {
    // No real attribute set has all bits on, so the first beginVertices sees a difference and
    // builds a proper layout.
    unsigned attributes = ~0u;
    int floats = 0;
    int offset[kSlots] = {};  // in floats, -1 when absent
};

// Position is always present and comes first. Each (at += n) - n moves the end on and yields the
// start: with colour and texture unit 0, colour starts at 3, the texture coordinate at 7, the
// normal is -1 and a vertex takes 9 floats.
Layout makeLayout(unsigned attributes) {
    Layout layout;
    layout.attributes = attributes;
    int at = 0;
    layout.offset[kPositionSlot] = at;
    at += 3;
    layout.offset[kColourSlot] = (attributes & kColour) ? (at += 4) - 4 : -1;
    layout.offset[kNormalSlot] = (attributes & kNormal) ? (at += 3) - 3 : -1;
    for (int u = 0; u < kUnits; ++u) layout.offset[kTexCoordSlot + u] = (attributes & (kTexCoord0 << u)) ? (at += 2) - 2 : -1;
    layout.floats = at;
    return layout;
}

int slotSize(int slot) { return slot == kPositionSlot ? 3 : slot == kColourSlot ? 4 : slot == kNormalSlot ? 3 : 2; }

// Stream buffers are given new storage at every upload: the software rasteriser may
// still be reading the previous contents, and overwriting storage it reads would wait
// for it. A size that differs from the last one always gets new storage.
struct StreamBuffer {
    GLuint id = 0;
    // Bytes of storage given at the last upload, which upload compares with the next size; it must
    // be changed wherever the storage is.
    GLsizeiptr size = 0;
};

// The buffer must already be bound to target. Sizes round up to 256 bytes: 1000 bytes take 1024
// the first time, 1280 the next, then 1024 again. BufferData reads the whole rounded size from
// data, so capacity says how many bytes may be read there.
void upload(StreamBuffer& buffer, GLenum target, const void* data, std::size_t bytes, std::size_t capacity) {
    GLsizeiptr size = static_cast<GLsizeiptr>((bytes + 255) & ~std::size_t{255});
    if (size == buffer.size) size += 256;
    // Rounding up would read past the caller's memory, so the exact byte count is used instead.
    if (static_cast<std::size_t>(size) > capacity) size = static_cast<GLsizeiptr>(bytes);
    if (size == buffer.size) {
        // The exact size equals the last one, so 4 bytes more are allocated without data and only
        // the real bytes are copied in.
        es.BufferData(target, size + 4, nullptr, GL_STREAM_DRAW);
        es.BufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
        buffer.size = size + 4;
        return;
    }
    es.BufferData(target, size, data, GL_STREAM_DRAW);
    buffer.size = size;
}

struct Streams {
    bool made = false;
    GLuint vao = 0;
    StreamBuffer vertices, indices;
    unsigned enabledSlots = 0;  // attribute arrays enabled in the vao
    // The vertex array bound now, be it the stream's or a list's. It stays true only while binding
    // goes through bindVao and deletion resets it.
    GLuint boundVao = 0;
} streams;

// Runs at the first draw that needs the buffers, when a context is current; later calls return at
// once.
void makeStreams() {
    if (streams.made) return;
    es.GenVertexArrays(1, &streams.vao);
    es.GenBuffers(1, &streams.vertices.id);
    es.GenBuffers(1, &streams.indices.id);
    streams.made = true;
}

void bindVao(GLuint vao) {
    if (streams.boundVao == vao) return;
    streams.boundVao = vao;
    es.BindVertexArray(vao);
}

// The pending draw: vertices gathered since the last state change, drawn as one.
struct Pending {
    unsigned primitive = GL_TRIANGLES;
    Layout layout;
    std::vector<float> vertices;  // capacity grows; size is not used
    std::size_t count = 0;        // vertices
    // Indices count from the start of the batch, not of their primitive, so several primitives go
    // out in one draw.
    std::vector<unsigned> indices;
    std::size_t indexCount = 0;
} pending;

// Checked only when a primitive is complete, so none is split and a batch may grow past 65536
// vertices; the 32-bit indices allow that.
constexpr std::size_t kFlushVertices = 1 << 16;

// Counts the vertex at once and returns room for its floats. The pointer holds only until the next
// call, as resize may move the storage. The 256 spare floats are 1024 bytes, more than the 511
// that upload can add when rounding.
float* reserveVertex() {
    const std::size_t need = (pending.count + 1) * pending.layout.floats + 256;
    if (pending.vertices.size() < need) pending.vertices.resize(std::max(need, pending.vertices.size() * 2));
    return &pending.vertices[pending.count++ * pending.layout.floats];
}

// Unlike reserveVertex this does not advance the count: n is an upper bound, and the caller adds
// what primitiveIndices really wrote.
unsigned* reserveIndices(std::size_t n) {
    const std::size_t need = pending.indexCount + n + 64;
    if (pending.indices.size() < need) pending.indices.resize(std::max(need, pending.indices.size() * 2));
    return &pending.indices[pending.indexCount];
}

}  // namespace

// ---- current attributes --------------------------------------------------------------------

namespace {

// While a list is recorded its vertices see the attributes as the list sets them;
// those it never set come from the current ones when it is called.
struct ListCapture {
    bool active = false;
    // Starts at 0 in NewList and only grows until the next one, so a later block also counts what
    // was set before it.
    unsigned set = 0;  // attributes the list has set so far
    float colour[4], normal[3], texCoord[kUnits][2];
} capture;

// True while callList runs a list's commands. It makes compiling() false, so a list called during
// GL_COMPILE_AND_EXECUTE is recorded as one call and its contents are not recorded again.
bool replaying = false;
// Zero means no list is being recorded, which works because NewList refuses 0 as a name.
GLuint compilingList = 0;
GLenum compilingMode = 0;

}  // namespace

bool compiling() { return compilingList != 0 && !replaying; }
bool compilingAndExecuting() { return compiling() && compilingMode == GL_COMPILE_AND_EXECUTE; }

// While compiling, the colour goes to the capture, and outside glBegin also into a command that
// calls this function again at replay, when compiling() is false and the current colour is set.
// Inside glBegin no command is needed: the captured vertices carry the value, and drawListBlock
// makes the last one current. setNormal and setTexCoord work the same way.
void setColour(float r, float g, float b, float a) {
    Context* c = current();
    if (!c) return;
    if (compiling()) {
        capture.colour[0] = r, capture.colour[1] = g, capture.colour[2] = b, capture.colour[3] = a;
        capture.set |= kColour;
        if (!c->inBegin) record([=] { setColour(r, g, b, a); });
        // With GL_COMPILE alone the current colour must stay untouched.
        if (!compilingAndExecuting()) return;
    }
    float* colour = c->s.colour;
    colour[0] = r, colour[1] = g, colour[2] = b, colour[3] = a;
    if (c->s.colourMaterial) trackColour();
}

void setNormal(float x, float y, float z) {
    Context* c = current();
    if (!c) return;
    if (compiling()) {
        capture.normal[0] = x, capture.normal[1] = y, capture.normal[2] = z;
        capture.set |= kNormal;
        if (!c->inBegin) record([=] { setNormal(x, y, z); });
        if (!compilingAndExecuting()) return;
    }
    c->s.normal[0] = x, c->s.normal[1] = y, c->s.normal[2] = z;
}

void setTexCoord(int unit, float s, float t) {
    Context* c = current();
    if (!c) return;
    if (compiling()) {
        capture.texCoord[unit][0] = s, capture.texCoord[unit][1] = t;
        capture.set |= kTexCoord0 << unit;
        if (!c->inBegin) record([=] { setTexCoord(unit, s, t); });
        if (!compilingAndExecuting()) return;
    }
    float* tc = c->s.units[unit].texCoord;
    // glTexCoord2 implies r = 0 and q = 1. Vertices carry only s and t, but prepareDraw passes all
    // four when the attribute is constant.
    tc[0] = s, tc[1] = t, tc[2] = 0, tc[3] = 1;
}

// ---- gathering --------------------------------------------------------------------------------

namespace {

// Attributes the current state's program reads, cached with its key.
struct KeyCache {
    const Context* context = nullptr;
    ProgramKey key;
    unsigned attributes = 0;
} keyCache;

// Needs a current context. The key is rebuilt when the state has changed or another context is
// current, and keyCache.attributes with it, so code that reads those attributes calls this first.
const ProgramKey& currentKey() {
    Context& c = *current();
    if (c.keyDirty || keyCache.context != &c) {
        keyCache.key = programKey(c);
        keyCache.attributes = attributesRead(keyCache.key);
        keyCache.context = &c;
        c.keyDirty = false;
    }
    return keyCache.key;
}

// Only polygonMode[0] decides, for all polygons alike; any value but GL_LINE and GL_POINT means
// filled.
Fill fillFor(const Context& c) {
    const GLenum mode = c.s.polygonMode[0];
    return mode == GL_LINE ? Fill::Outline : mode == GL_POINT ? Fill::Points : Fill::Faces;
}

// Vertices of a list being recorded, with every attribute.
struct ListBlock {
    GLenum mode = 0;
    // Counted in vertices, not floats.
    std::size_t first = 0;  // first vertex in the list's vertices
    unsigned set = 0;       // attributes set before or during the block
};
// Laid out by kFullLayout whatever the program reads, because the state at the time the list is
// called is not known yet.
std::vector<float> listVertices;  // the list being recorded
std::vector<ListBlock> listBlocks;
ListBlock openBlock;
const Layout kFullLayout = makeLayout(kAllAttributes);

// Copies the current attributes into the vertex, so a colour or normal may change between vertices
// without a flush. The target needs room for layout.floats floats.
void writeVertex(float* v, const Layout& layout, const Context& c, float x, float y, float z) {
    v[0] = x, v[1] = y, v[2] = z;
    const unsigned a = layout.attributes;
    if (a & kColour) std::memcpy(v + layout.offset[kColourSlot], c.s.colour, 4 * sizeof(float));
    if (a & kNormal) std::memcpy(v + layout.offset[kNormalSlot], c.s.normal, 3 * sizeof(float));
    for (int u = 0; u < kUnits; ++u)
        if (a & (kTexCoord0 << u)) std::memcpy(v + layout.offset[kTexCoordSlot + u], c.s.units[u].texCoord, 2 * sizeof(float));
}

// Attributes the list never set are written too, with the values NewList took over; the draw
// leaves their arrays switched off, so they are not read.
void writeCapturedVertex(float x, float y, float z) {
    const std::size_t at = listVertices.size();
    listVertices.resize(at + kFullLayout.floats);
    float* v = &listVertices[at];
    v[0] = x, v[1] = y, v[2] = z;
    std::memcpy(v + kFullLayout.offset[kColourSlot], capture.colour, 4 * sizeof(float));
    std::memcpy(v + kFullLayout.offset[kNormalSlot], capture.normal, 3 * sizeof(float));
    for (int u = 0; u < kUnits; ++u) std::memcpy(v + kFullLayout.offset[kTexCoordSlot + u], capture.texCoord[u], 2 * sizeof(float));
}

}  // namespace

// Opens a primitive in the pending batch, in the open list block, or in both when compiling and
// executing. Errors leave the state as it was.
void beginVertices(GLenum mode) {
    Context* c = current();
    if (!c) return;
    if (c->inBegin) return setError(GL_INVALID_OPERATION);
    if (mode > GL_POLYGON) return setError(GL_INVALID_ENUM);
    if (compiling()) {
        // Remembers where the block's vertices begin and what the list has set before it; record
        // later takes the vertex count from the same start.
        openBlock = ListBlock{mode, listVertices.size() / kFullLayout.floats, capture.set};
        c->inBegin = true;
        c->beginMode = mode;
        if (!compilingAndExecuting()) return;
    }
    // Brings keyCache.attributes up to date for the comparisons below.
    currentKey();
    const unsigned primitive = primitiveClass(mode, fillFor(*c));
    // A batch has one GL primitive and one vertex layout. Triangles and filled quads both become
    // GL_TRIANGLES and can share it; lines after them force a flush.
    if (pending.count > 0 && (pending.primitive != primitive || pending.layout.attributes != keyCache.attributes))
        flushVertices();
    if (pending.count == 0) {
        if (pending.layout.attributes != keyCache.attributes) pending.layout = makeLayout(keyCache.attributes);
        pending.primitive = primitive;
    }
    c->inBegin = true;
    c->beginMode = mode;
    // endVertices counts the primitive's vertices from here and shifts its indices by it.
    c->beginFirst = pending.count;
}

void vertex(float x, float y, float z) {
    Context* c = current();
    // A vertex outside glBegin is ignored without an error.
    if (!c || !c->inBegin) return;
    if (compiling()) {
        writeCapturedVertex(x, y, z);
        if (!compilingAndExecuting()) return;
    }
    writeVertex(reserveVertex(), pending.layout, *c, x, y, z);
}

void endVertices() {
    Context* c = current();
    if (!c) return;
    if (!c->inBegin) return setError(GL_INVALID_OPERATION);
    c->inBegin = false;
    if (compiling()) {
        // Adds what was set inside the block to what had been set when it opened.
        openBlock.set |= capture.set;
        // The block must be in listBlocks before record(nullptr), which reads the last one.
        listBlocks.push_back(openBlock);
        record(nullptr);  // marks the block's place among the list's commands
        if (!compilingAndExecuting()) return;
    }
    const unsigned n = static_cast<unsigned>(pending.count - c->beginFirst);
    unsigned* out = reserveIndices(primitiveIndexBound(n));
    unsigned written = 0;
    primitiveIndices(c->beginMode, fillFor(*c), n, out, &written);
    const unsigned base = static_cast<unsigned>(c->beginFirst);
    // primitiveIndices numbers from 0 within the primitive. A quad whose first vertex is at 4 in
    // the batch turns 0 1 3 into 4 5 7.
    for (unsigned i = 0; i < written; ++i) out[i] += base;
    pending.indexCount += written;
    // A primitive too short to draw, such as a triangle with two vertices, is taken out of the
    // batch again.
    if (written == 0) pending.count = c->beginFirst;
    if (pending.count >= kFlushVertices) flushVertices();
}

namespace {

// The 0 for an unknown type also serves ColorPointer as its test for a valid one.
int typeSize(GLenum type) {
    switch (type) {
        case GL_BYTE:
        case GL_UNSIGNED_BYTE: return 1;
        case GL_SHORT:
        case GL_UNSIGNED_SHORT: return 2;
        case GL_INT:
        case GL_UNSIGNED_INT:
        case GL_FLOAT: return 4;
        case GL_DOUBLE: return 8;
        default: return 0;
    }
}

// One element of a client array as floats; normalised says how integers map (colours
// and normals), as GL does for each array.
void readElement(const Array& a, std::size_t index, float* out, int want, bool normalised) {
    const int size = a.size;
    const int stride = a.stride ? a.stride : size * typeSize(a.type);
    const unsigned char* p = static_cast<const unsigned char*>(a.pointer) + index * stride;
    float v[4] = {0, 0, 0, 1};
    for (int i = 0; i < size && i < 4; ++i) {
        switch (a.type) {
            case GL_FLOAT: { float f; std::memcpy(&f, p + 4 * i, 4); v[i] = f; break; }
            case GL_DOUBLE: { double d; std::memcpy(&d, p + 8 * i, 8); v[i] = static_cast<float>(d); break; }
            case GL_INT: { GLint k; std::memcpy(&k, p + 4 * i, 4); v[i] = normalised ? k / 2147483647.0f : static_cast<float>(k); break; }
            case GL_UNSIGNED_INT: { GLuint k; std::memcpy(&k, p + 4 * i, 4); v[i] = normalised ? k / 4294967295.0f : static_cast<float>(k); break; }
            case GL_SHORT: { GLshort k; std::memcpy(&k, p + 2 * i, 2); v[i] = normalised ? k / 32767.0f : k; break; }
            case GL_UNSIGNED_SHORT: { GLushort k; std::memcpy(&k, p + 2 * i, 2); v[i] = normalised ? k / 65535.0f : k; break; }
            case GL_BYTE: v[i] = normalised ? static_cast<signed char>(p[i]) / 127.0f : static_cast<signed char>(p[i]); break;
            case GL_UNSIGNED_BYTE: v[i] = normalised ? p[i] / 255.0f : p[i]; break;
            default: break;
        }
    }
    std::memcpy(out, v, want * sizeof(float));
}

// Element `index` of the enabled arrays made current, then a vertex of it.
void arrayElement(const Context& c, std::size_t index) {
    const ClientState& cl = c.c;
    if (cl.colour.enabled) {
        float v[4];
        readElement(cl.colour, index, v, 4, true);
        setColour(v[0], v[1], v[2], v[3]);
    }
    if (cl.normal.enabled) {
        float v[3];
        readElement(cl.normal, index, v, 3, true);
        setNormal(v[0], v[1], v[2]);
    }
    for (int u = 0; u < kUnits; ++u)
        if (cl.texCoord[u].enabled) {
            float v[2];
            readElement(cl.texCoord[u], index, v, 2, false);
            setTexCoord(u, v[0], v[1]);
        }
    float p[4];
    readElement(cl.vertex, index, p, 4, false);
    vertex(p[0], p[1], p[2]);
}

// The same element straight into the pending draw: drawing arrays leaves the
// current attributes as they were, as the system's GL does.
void pendingElement(const Context& c, std::size_t index) {
    const ClientState& cl = c.c;
    const Layout& layout = pending.layout;
    float p[4];
    readElement(cl.vertex, index, p, 4, false);
    float* v = reserveVertex();
    // Writes the current values first; enabled arrays then overwrite theirs, so an attribute
    // without an array keeps the current one.
    writeVertex(v, layout, c, p[0], p[1], p[2]);
    const unsigned a = layout.attributes;
    if ((a & kColour) && cl.colour.enabled) readElement(cl.colour, index, v + layout.offset[kColourSlot], 4, true);
    if ((a & kNormal) && cl.normal.enabled) readElement(cl.normal, index, v + layout.offset[kNormalSlot], 3, true);
    for (int u = 0; u < kUnits; ++u)
        if ((a & (kTexCoord0 << u)) && cl.texCoord[u].enabled)
            readElement(cl.texCoord[u], index, v + layout.offset[kTexCoordSlot + u], 2, false);
}

// Wrong calls set a GL error, while a missing vertex array or a count of 0 makes the draw do
// nothing without one.
bool arraysUsable(GLenum mode, GLsizei count) {
    Context* c = current();
    if (!c) return false;
    if (c->inBegin) {
        setError(GL_INVALID_OPERATION);
        return false;
    }
    if (mode > GL_POLYGON) {
        setError(GL_INVALID_ENUM);
        return false;
    }
    if (count < 0) {
        setError(GL_INVALID_VALUE);
        return false;
    }
    return c->c.vertex.enabled && c->c.vertex.pointer && count > 0;
}

}  // namespace

void drawArraysThroughLayer(GLenum mode, GLint first, GLsizei count) {
    if (!arraysUsable(mode, count)) return;
    Context& c = *current();
    // Has to come before the elements are read: it may flush, and it fixes the layout that
    // pendingElement writes by.
    beginVertices(mode);
    if (compiling()) {
        for (GLsizei i = 0; i < count; ++i) arrayElement(c, static_cast<std::size_t>(first + i));
    } else {
        for (GLsizei i = 0; i < count; ++i) pendingElement(c, static_cast<std::size_t>(first + i));
    }
    endVertices();
}

void drawElementsThroughLayer(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    if (type != GL_UNSIGNED_BYTE && type != GL_UNSIGNED_SHORT && type != GL_UNSIGNED_INT) return setError(GL_INVALID_ENUM);
    if (!arraysUsable(mode, count) || !indices) return;
    Context& c = *current();
    auto element = [&](GLsizei i) -> std::size_t {
        if (type == GL_UNSIGNED_INT) return static_cast<const GLuint*>(indices)[i];
        if (type == GL_UNSIGNED_SHORT) return static_cast<const GLushort*>(indices)[i];
        return static_cast<const GLubyte*>(indices)[i];
    };
    if (compiling()) {  // lists keep the vertices as they are now
        beginVertices(mode);
        for (GLsizei i = 0; i < count; ++i) arrayElement(c, element(i));
        endVertices();
        return;
    }
    // Each vertex the elements use goes once into the pending draw, then the
    // primitive's indices through the elements.
    std::size_t low = element(0), high = low;
    for (GLsizei i = 1; i < count; ++i) {
        const std::size_t e = element(i);
        low = std::min(low, e);
        high = std::max(high, e);
    }
    beginVertices(mode);
    const std::size_t base = pending.count;
    for (std::size_t e = low; e <= high; ++e) pendingElement(c, e);
    // Closes the primitive by hand, because endVertices would number the copied vertices in order
    // instead of through the elements.
    c.inBegin = false;
    const unsigned n = static_cast<unsigned>(count);
    unsigned* out = reserveIndices(primitiveIndexBound(n));
    unsigned written = 0;
    primitiveIndices(mode, fillFor(c), n, out, &written);
    // Each entry is first a position in the element list and then becomes a batch index. With base
    // 5 and low 10, element 12 becomes 5 + 12 - 10 = 7.
    for (unsigned i = 0; i < written; ++i) out[i] = static_cast<unsigned>(base + element(static_cast<GLsizei>(out[i])) - low);
    pending.indexCount += written;
    if (pending.count >= kFlushVertices) flushVertices();
}

// ---- drawing ------------------------------------------------------------------------------------

namespace {

// The program, fragment state and textures for the current state; the program's
// attributes that the vertices do not carry come from the current values.
void prepareDraw(unsigned carried) {
    Context& c = *current();
    const ProgramKey& key = currentKey();
    Program* p = program(key);
    applyFragmentOps();
    for (int u = 0; u < kUnits; ++u)
        if (key.words[1 + 4 * u] & 1u) realBindTexture(u, c.s.units[u].bound);
    useProgram(p, c);
    const unsigned missing = keyCache.attributes & ~carried;
    if (missing & kColour) es.VertexAttrib4fv(kColourSlot, c.s.colour);
    if (missing & kNormal) {
        const float n[4] = {c.s.normal[0], c.s.normal[1], c.s.normal[2], 1};
        es.VertexAttrib4fv(kNormalSlot, n);
    }
    for (int u = 0; u < kUnits; ++u)
        if (missing & (kTexCoord0 << u)) es.VertexAttrib4fv(kTexCoordSlot + u, c.s.units[u].texCoord);
}

// The vertex buffer must be bound to GL_ARRAY_BUFFER and the vertex array bound, since the
// pointers record both. Only slots that differ from enabledSlots are switched, so that mask must
// describe the bound vertex array.
void pointAttributes(const Layout& layout, unsigned* enabledSlots) {
    const GLsizei stride = layout.floats * sizeof(float);
    unsigned want = 0;
    for (int slot = 0; slot < kSlots; ++slot) {
        if (layout.offset[slot] < 0) continue;
        want |= 1u << slot;
        es.VertexAttribPointer(slot, slotSize(slot), GL_FLOAT, GL_FALSE, stride,
                               reinterpret_cast<const void*>(static_cast<std::uintptr_t>(layout.offset[slot] * sizeof(float))));
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        const unsigned bit = 1u << slot;
        if ((want & bit) && !(*enabledSlots & bit)) es.EnableVertexAttribArray(slot);
        if (!(want & bit) && (*enabledSlots & bit)) es.DisableVertexAttribArray(slot);
    }
    *enabledSlots = want;
}

}  // namespace

void flushVertices() {
    if (pending.count == 0) return;
    // Vertices without indices, or without a context to draw in, are dropped.
    if (pending.indexCount == 0 || !current()) {
        pending.count = 0;
        pending.indexCount = 0;
        return;
    }
    makeStreams();
    prepareDraw(pending.layout.attributes);
    // Comes before the index buffer is bound, because that binding belongs to the vertex array.
    bindVao(streams.vao);
    es.BindBuffer(GL_ARRAY_BUFFER, streams.vertices.id);
    upload(streams.vertices, GL_ARRAY_BUFFER, pending.vertices.data(), pending.count * pending.layout.floats * sizeof(float),
           pending.vertices.size() * sizeof(float));
    pointAttributes(pending.layout, &streams.enabledSlots);
    es.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, streams.indices.id);
    upload(streams.indices, GL_ELEMENT_ARRAY_BUFFER, pending.indices.data(), pending.indexCount * sizeof(unsigned),
           pending.indices.size() * sizeof(unsigned));
    es.DrawElements(pending.primitive, static_cast<GLsizei>(pending.indexCount), GL_UNSIGNED_INT, nullptr);
    // Only the counts go back to zero; the vectors keep their size for the next batch.
    pending.count = 0;
    pending.indexCount = 0;
}

// ---- display lists ---------------------------------------------------------------------------------

struct Command {
    std::function<void()> call;  // empty: draw block `block`
    int block = -1;
};

namespace {

struct ListDraw {
    GLenum mode;
    unsigned set;
    // Made by finishList for filled shapes only; outlines and points get their indices at draw
    // time.
    unsigned firstIndex, indexCount;  // filled triangles (or lines, points) in the list's index buffer
    unsigned firstVertex, vertexCount;
    // The captured attributes when the block ended; they become current after the draw, as if its
    // glColor calls had run.
    float finalColour[4], finalNormal[3], finalTexCoord[kUnits][2];
};

struct List {
    std::vector<Command> commands;
    std::vector<ListDraw> draws;
    std::vector<float> vertices;  // kept for outlines drawn from it later
    GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
};

std::unordered_map<GLuint, List> lists;
std::vector<Command> recording;
std::vector<ListDraw> recordingDraws;
int callDepth = 0;

// Deleting the bound vertex array makes GL fall back to 0, so the remembered binding follows.
// Without that, bindVao could skip a needed bind when GL gives the same name out again.
void releaseList(List& list) {
    if (list.vao) es.DeleteVertexArrays(1, &list.vao);
    if (list.vertexBuffer) es.DeleteBuffers(1, &list.vertexBuffer);
    if (list.indexBuffer) es.DeleteBuffers(1, &list.indexBuffer);
    if (streams.boundVao == list.vao) streams.boundVao = 0;
    list = List{};
}

void drawListBlock(const List& list, const ListDraw& draw) {
    Context& c = *current();
    // Vertices gathered before the list was called have to be drawn before it.
    flushVertices();
    const Fill fill = fillFor(c);
    if (draw.indexCount > 0 || fill != Fill::Faces) {
        prepareDraw(draw.set);
        // The flush may have bound the stream's vertex array, so the list's is bound again here.
        bindVao(list.vao);
        const unsigned primitive = primitiveClass(draw.mode, fill);
        if (fill == Fill::Faces) {
            es.DrawElements(primitive, static_cast<GLsizei>(draw.indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(static_cast<std::uintptr_t>(draw.firstIndex * sizeof(unsigned))));
        } else {
            // The polygon mode is known only now, so line or point indices are built for each draw
            // and sent through the stream's index buffer.
            std::vector<unsigned> outline(primitiveIndexBound(draw.vertexCount));
            unsigned written = 0;
            primitiveIndices(draw.mode, fill, draw.vertexCount, outline.data(), &written);
            for (unsigned i = 0; i < written; ++i) outline[i] += draw.firstVertex;
            makeStreams();
            es.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, streams.indices.id);
            upload(streams.indices, GL_ELEMENT_ARRAY_BUFFER, outline.data(), written * sizeof(unsigned),
                   outline.size() * sizeof(unsigned));
            es.DrawElements(primitive, static_cast<GLsizei>(written), GL_UNSIGNED_INT, nullptr);
            // The index binding is part of the list's vertex array; left on the stream buffer, the
            // next filled draw would read the wrong indices.
            es.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, list.indexBuffer);
        }
    }
    // What the list set stays current after it.
    if (draw.set & kColour) std::memcpy(c.s.colour, draw.finalColour, sizeof draw.finalColour);
    if (draw.set & kNormal) std::memcpy(c.s.normal, draw.finalNormal, sizeof draw.finalNormal);
    for (int u = 0; u < kUnits; ++u)
        if (draw.set & (kTexCoord0 << u)) {
            c.s.units[u].texCoord[0] = draw.finalTexCoord[u][0];
            c.s.units[u].texCoord[1] = draw.finalTexCoord[u][1];
        }
}

// Indices are shifted by firstVertex so that all blocks share one vertex buffer. A list without
// blocks gets no GL objects and its names stay 0.
void finishList(List& list) {
    // The list's vertices and triangles into buffers of its own, once.
    std::vector<unsigned> indices;
    for (ListDraw& draw : list.draws) {
        draw.firstIndex = static_cast<unsigned>(indices.size());
        std::vector<unsigned> out(primitiveIndexBound(draw.vertexCount));
        unsigned written = 0;
        primitiveIndices(draw.mode, Fill::Faces, draw.vertexCount, out.data(), &written);
        for (unsigned i = 0; i < written; ++i) indices.push_back(out[i] + draw.firstVertex);
        draw.indexCount = written;
    }
    if (list.draws.empty()) return;
    es.GenVertexArrays(1, &list.vao);
    es.GenBuffers(1, &list.vertexBuffer);
    es.GenBuffers(1, &list.indexBuffer);
    bindVao(list.vao);
    es.BindBuffer(GL_ARRAY_BUFFER, list.vertexBuffer);
    es.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(float)), list.vertices.data(),
                  GL_STATIC_DRAW);
    es.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, list.indexBuffer);
    es.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)),
                  indices.empty() ? nullptr : indices.data(), GL_STATIC_DRAW);
    // Every attribute is in the buffer; those the list never set are switched off per
    // draw, so the current ones are read instead.
    const GLsizei stride = kFullLayout.floats * sizeof(float);
    for (int slot = 0; slot < kSlots; ++slot)
        es.VertexAttribPointer(slot, slotSize(slot), GL_FLOAT, GL_FALSE, stride,
                               reinterpret_cast<const void*>(static_cast<std::uintptr_t>(kFullLayout.offset[slot] * sizeof(float))));
    // callList counts on finding only the position switched on.
    es.EnableVertexAttribArray(kPositionSlot);
}

}  // namespace

// Stores the call, or with nullptr the block just closed, as the next command. True tells the
// caller that the call is only recorded and must not run now; false means it runs, either because
// nothing is compiled or because the list also executes.
bool record(std::function<void()> call) {
    if (!compiling()) return false;
    Command command;
    if (call) {
        command.call = std::move(call);
    } else {
        const ListBlock& block = listBlocks.back();
        ListDraw draw{};
        draw.mode = block.mode;
        draw.set = block.set;
        draw.firstVertex = static_cast<unsigned>(block.first);
        // The block is the last thing written to listVertices, so its count is everything from its
        // first vertex to the end.
        draw.vertexCount = static_cast<unsigned>(listVertices.size() / kFullLayout.floats - block.first);
        std::memcpy(draw.finalColour, capture.colour, sizeof draw.finalColour);
        std::memcpy(draw.finalNormal, capture.normal, sizeof draw.finalNormal);
        std::memcpy(draw.finalTexCoord, capture.texCoord, sizeof draw.finalTexCoord);
        command.block = static_cast<int>(recordingDraws.size());
        recordingDraws.push_back(draw);
    }
    recording.push_back(std::move(command));
    return compilingMode == GL_COMPILE;
}

// An unknown name does nothing. The earlier value of replaying is put back at the end, so a nested
// list does not end the replay of the one that called it.
void callList(GLuint id) {
    auto found = lists.find(id);
    if (found == lists.end()) return;
    if (callDepth >= 64) return;  // GL's nesting limit
    ++callDepth;
    const bool wasReplaying = replaying;
    replaying = true;
    List& list = found->second;
    unsigned enabledSlotsInList = 1u << kPositionSlot;
    for (const Command& command : list.commands) {
        if (command.call) {
            command.call();
            continue;
        }
        const ListDraw& draw = list.draws[command.block];
        // The list's vao: only the attributes this draw's vertices set are read from it.
        bindVao(list.vao);
        // The shift by 2 relies on the texture bits starting at bit 2 of the attribute set. With
        // colour and texture unit 0 set, slots 0, 1 and 3 are wanted, a mask of 11.
        const unsigned want = (1u << kPositionSlot) | ((draw.set & kColour) ? 1u << kColourSlot : 0) |
                              ((draw.set & kNormal) ? 1u << kNormalSlot : 0) | (((draw.set >> 2) & ((1u << kUnits) - 1)) << kTexCoordSlot);
        for (int slot = 0; slot < kSlots; ++slot) {
            const unsigned bit = 1u << slot;
            if ((want & bit) && !(enabledSlotsInList & bit)) es.EnableVertexAttribArray(slot);
            if (!(want & bit) && (enabledSlotsInList & bit)) es.DisableVertexAttribArray(slot);
        }
        enabledSlotsInList = want;
        drawListBlock(list, draw);
    }
    // Leave the list's vao as finishList made it: only the position switched on.
    if (list.vao && enabledSlotsInList != (1u << kPositionSlot)) {
        bindVao(list.vao);
        for (int slot = 1; slot < kSlots; ++slot)
            if (enabledSlotsInList & (1u << slot)) es.DisableVertexAttribArray(slot);
    }
    replaying = wasReplaying;
    --callDepth;
}

// The deletes act on the current context, so the one that made the objects must be current.
// Pending vertices are dropped undrawn, and makeStreams builds the buffers anew at the next draw.
void resetDrawing() {
    for (auto& entry : lists) releaseList(entry.second);
    lists.clear();
    if (streams.made) {
        es.DeleteVertexArrays(1, &streams.vao);
        es.DeleteBuffers(1, &streams.vertices.id);
        es.DeleteBuffers(1, &streams.indices.id);
    }
    streams = Streams{};
    pending = Pending{};
    keyCache = KeyCache{};
}

namespace layer {

void APIENTRY Begin(GLenum mode) {
    beginVertices(mode);
}

void APIENTRY End() { endVertices(); }

void APIENTRY Vertex2f(GLfloat x, GLfloat y) { vertex(x, y, 0.0f); }
void APIENTRY Vertex3f(GLfloat x, GLfloat y, GLfloat z) { vertex(x, y, z); }
void APIENTRY Vertex3d(GLdouble x, GLdouble y, GLdouble z) {
    vertex(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}
void APIENTRY Vertex3fv(const GLfloat* v) { vertex(v[0], v[1], v[2]); }

void APIENTRY Color3d(GLdouble r, GLdouble g, GLdouble b) {
    setColour(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 1.0f);
}
void APIENTRY Color3f(GLfloat r, GLfloat g, GLfloat b) { setColour(r, g, b, 1.0f); }
void APIENTRY Color3fv(const GLfloat* v) { setColour(v[0], v[1], v[2], 1.0f); }
void APIENTRY Color4d(GLdouble r, GLdouble g, GLdouble b, GLdouble a) {
    setColour(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a));
}
void APIENTRY Color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { setColour(r, g, b, a); }
void APIENTRY Normal3f(GLfloat x, GLfloat y, GLfloat z) { setNormal(x, y, z); }
void APIENTRY Normal3fv(const GLfloat* v) { setNormal(v[0], v[1], v[2]); }
void APIENTRY TexCoord2f(GLfloat s, GLfloat t) { setTexCoord(0, s, t); }
void APIENTRY TexCoord2d(GLdouble s, GLdouble t) { setTexCoord(0, static_cast<float>(s), static_cast<float>(t)); }

// Goes through Begin and End like any polygon, so it joins the batch or becomes a list block.
void APIENTRY Rectf(GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2) {
    Begin(GL_POLYGON);
    vertex(x1, y1, 0);
    vertex(x2, y1, 0);
    vertex(x2, y2, 0);
    vertex(x1, y2, 0);
    End();
}

namespace {

// Serves the list functions too. Without a context it refuses silently; inside glBegin it sets an
// error.
bool outsideBeginForArrays() {
    Context* c = current();
    if (!c) return false;
    if (c->inBegin) {
        setError(GL_INVALID_OPERATION);
        return false;
    }
    return true;
}

void setArray(Array& a, GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    a.size = size;
    a.type = type;
    a.stride = stride;
    // Only the address is kept. The data is read at the draw call and copied then, so it must stay
    // valid until that call but may change afterwards.
    a.pointer = pointer;
}

}  // namespace

void APIENTRY VertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    if (!outsideBeginForArrays()) return;
    if (size < 2 || size > 4 || stride < 0) return setError(GL_INVALID_VALUE);
    if (type != GL_SHORT && type != GL_INT && type != GL_FLOAT && type != GL_DOUBLE) return setError(GL_INVALID_ENUM);
    setArray(current()->c.vertex, size, type, stride, pointer);
}

void APIENTRY NormalPointer(GLenum type, GLsizei stride, const GLvoid* pointer) {
    if (!outsideBeginForArrays()) return;
    if (stride < 0) return setError(GL_INVALID_VALUE);
    if (type != GL_BYTE && type != GL_SHORT && type != GL_INT && type != GL_FLOAT && type != GL_DOUBLE)
        return setError(GL_INVALID_ENUM);
    setArray(current()->c.normal, 3, type, stride, pointer);
}

void APIENTRY ColorPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    if (!outsideBeginForArrays()) return;
    if (size < 3 || size > 4 || stride < 0) return setError(GL_INVALID_VALUE);
    if (typeSize(type) == 0) return setError(GL_INVALID_ENUM);
    setArray(current()->c.colour, size, type, stride, pointer);
}

void APIENTRY TexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    if (!outsideBeginForArrays()) return;
    if (size < 1 || size > 4 || stride < 0) return setError(GL_INVALID_VALUE);
    if (type != GL_SHORT && type != GL_INT && type != GL_FLOAT && type != GL_DOUBLE) return setError(GL_INVALID_ENUM);
    Context& c = *current();
    setArray(c.c.texCoord[c.c.clientUnit], size, type, stride, pointer);
}

void APIENTRY DrawArrays(GLenum mode, GLint first, GLsizei count) {
    // Checked here because a negative first would become a huge index once cast to size_t.
    if (first < 0) return setError(GL_INVALID_VALUE);
    drawArraysThroughLayer(mode, first, count);
}

void APIENTRY DrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
    drawElementsThroughLayer(mode, count, type, indices);
}

GLuint APIENTRY GenLists(GLsizei range) {
    if (!outsideBeginForArrays()) return 0;
    if (range < 0) {
        setError(GL_INVALID_VALUE);
        return 0;
    }
    if (range == 0) return 0;
    // The first run of `range` free names.
    GLuint first = 1;
    for (;;) {
        // On a taken name the search goes on just past it. With 1 and 3 taken and a range of 2,
        // first moves from 1 to 2 to 4, and 4 is returned.
        GLsizei free = 0;
        while (free < range && lists.find(first + free) == lists.end()) ++free;
        if (free == range) break;
        first += free + 1;
    }
    // Empty entries reserve the names, so the next GenLists passes over them and IsList already
    // answers true.
    for (GLsizei i = 0; i < range; ++i) lists[first + i];
    return first;
}

void APIENTRY NewList(GLuint id, GLenum mode) {
    if (!outsideBeginForArrays()) return;
    if (id == 0) return setError(GL_INVALID_VALUE);
    if (mode != GL_COMPILE && mode != GL_COMPILE_AND_EXECUTE) return setError(GL_INVALID_ENUM);
    if (compilingList != 0) return setError(GL_INVALID_OPERATION);
    flushVertices();
    compilingList = id;
    compilingMode = mode;
    recording.clear();
    recordingDraws.clear();
    listVertices.clear();
    listBlocks.clear();
    const Context& c = *current();
    // The capture starts with the current values but counts none as set by the list.
    capture.set = 0;
    std::memcpy(capture.colour, c.s.colour, sizeof capture.colour);
    std::memcpy(capture.normal, c.s.normal, sizeof capture.normal);
    for (int u = 0; u < kUnits; ++u) std::memcpy(capture.texCoord[u], c.s.units[u].texCoord, sizeof capture.texCoord[u]);
}

void APIENTRY EndList() {
    if (!outsideBeginForArrays()) return;
    if (compilingList == 0) return setError(GL_INVALID_OPERATION);
    flushVertices();
    // An older list of this name stays callable until here, where its buffers are released and its
    // contents replaced.
    List& list = lists[compilingList];
    releaseList(list);
    list.commands = std::move(recording);
    list.draws = std::move(recordingDraws);
    list.vertices = std::move(listVertices);
    finishList(list);
    recording.clear();
    recordingDraws.clear();
    listVertices.clear();
    compilingList = 0;
}

void APIENTRY CallList(GLuint id) {
    // Only the name is recorded, so a list redefined later is called in its new form. During a
    // replay record returns false and the call goes through.
    if (record([=] { CallList(id); })) return;
    if (!outsideBeginForArrays()) return;
    callList(id);
}

GLboolean APIENTRY IsList(GLuint id) {
    if (!outsideBeginForArrays()) return GL_FALSE;
    return lists.find(id) != lists.end() ? GL_TRUE : GL_FALSE;
}

void APIENTRY DeleteLists(GLuint id, GLsizei range) {
    if (!outsideBeginForArrays()) return;
    if (range < 0) return setError(GL_INVALID_VALUE);
    flushVertices();
    for (GLsizei i = 0; i < range; ++i) {
        auto found = lists.find(id + i);
        // Names in the range that have no list are passed over without an error.
        if (found == lists.end()) continue;
        releaseList(found->second);
        lists.erase(found);
    }
}

}  // namespace layer

}  // namespace fixedfn
