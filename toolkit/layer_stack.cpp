// Stacked layers. Sections: a layer's state | choosing | passes | one pass | cut rows | counting
#include "toolkit/layer_stack.h"

#include "platform/gl.h"
#include "toolkit/draw.h"

#include <algorithm>
#include <cmath>

const double kWholePicture[1][4][2] = {{{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}};
const double kWholePictureEdges[2] = {-1.0, 1.0};

namespace {

// The most texture units a driver names (GL 1.3 and later allow 32).
constexpr int kMostUnits = 32;

// --- a layer's state -------------------------------------------------------------------

// Black added or darkening: the picture stays as it is.
bool changesNothing(const StackedLayer& layer) {
    return layer.colour[0] <= 0.0 && layer.colour[1] <= 0.0 && layer.colour[2] <= 0.0;
}

void blendAs(LayerBlend blend) {
    glEnable(GL_BLEND);
    if (blend == LayerBlend::Add) {
        glBlendFunc(GL_ONE, GL_ONE);
    } else {
        glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    }
}

void place(const StackedLayer& layer) {
    if (layer.at[0] != 0.0 || layer.at[1] != 0.0 || layer.at[2] != 0.0) glTranslated(layer.at[0], layer.at[1], layer.at[2]);
    glScaled(layer.scale[0], layer.scale[1], layer.scale[2]);
}

// The first layer of the run of added layers that ends the stack.
int runStart(const StackedLayer* layers, int count) {
    int start = count;
    while (start > 0 && layers[start - 1].blend == LayerBlend::Add) --start;
    return start;
}

// The run's layers that change the picture, in order; their count.
int visibleRun(const StackedLayer* layers, int count, const StackedLayer** visible) {
    int n = 0;
    for (int i = runStart(layers, count); i < count && n < kMostUnits; ++i)
        if (!changesNothing(layers[i])) visible[n++] = &layers[i];
    return n;
}

// Coordinate c (0 = s, 1 = t) of a quad is affine when its two triangles agree on it.
bool affine(const double corners[4][2], int c) { return corners[0][c] + corners[2][c] == corners[1][c] + corners[3][c]; }

bool wholeRows(const StackedLayer* const* visible, int n, const LayerRows& rows) {
    for (int j = 0; j < n; ++j)
        for (int r = 0; r < rows.count; ++r)
            if (!affine(visible[j]->corners[r], 0) || !affine(visible[j]->corners[r], 1)) return false;
    return true;
}

// Unit `unit` (1 and up) adds its texture, bound here, times `colour` to what the unit
// before gave, alpha passing through; unit 0 is active again afterwards.
void addLayerOnUnit(int unit, unsigned int texture, const float colour[3]) {
    const GLfloat constant[4] = {colour[0], colour[1], colour[2], 1.0f};
    glActiveTextureARB(GL_TEXTURE0_ARB + unit);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE_ADD_ATI);  // source 0 x source 2 + source 1
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_PREVIOUS_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB_ARB, GL_CONSTANT_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_PREVIOUS_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

float clamped(double value) { return static_cast<float>(std::min(std::max(value, 0.0), 1.0)); }

}  // namespace

// --- choosing --------------------------------------------------------------------------

void LayerStack::prepare(int layers, int rows) {
    GLint available = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &available);
    units = hasExtension("GL_ATI_texture_env_combine3") ? available : 0;
    layerRoom_ = std::min(layers, kMostUnits);
    rowRoom_ = rows;
    // A cut row: two rim points per edge and one per narrower layer's diagonal end, a
    // triangle from the centre to each pair of neighbours.
    const std::size_t vertices = static_cast<std::size_t>(rows) * 3 * (2 * (layerRoom_ + 2));
    positions_.assign(2 * vertices, 0.0f);
    coords_.assign(2 * vertices * layerRoom_, 0.0f);
}

LayerMethod LayerStack::method(const StackedLayer* layers, int count, int drawn, const LayerRows& rows) const {
    if (drawn < runStart(layers, count) || drawn >= count) return LayerMethod::Passes;
    const StackedLayer* visible[kMostUnits];
    const int n = visibleRun(layers, count, visible);
    // One layer alone is a pass either way.
    if (n < 2 || n > units || n > layerRoom_ || rows.count > rowRoom_) return LayerMethod::Passes;
    if (glIsEnabled(GL_FOG)) return LayerMethod::Passes;
    const StackedLayer& d = layers[drawn];
    const bool whole = wholeRows(visible, n, rows);
    for (int j = 0; j < n; ++j) {
        // Rows line up only at one height; cut rows also want every layer within the drawn one.
        if ((rows.count > 1 || !whole) && visible[j]->size[1] != d.size[1]) return LayerMethod::Passes;
        if (!whole && visible[j]->size[0] > d.size[0]) return LayerMethod::Passes;
    }
    return LayerMethod::OnePass;
}

void LayerStack::draw(const StackedLayer* layers, int count, int drawn, const LayerRows& rows) {
    if (method(layers, count, drawn, rows) == LayerMethod::OnePass) {
        countFusedLayers(layers, count, drawn, rows);
        drawOnePass(layers, count, drawn, rows);
    } else {
        drawPasses(layers, count, rows);
    }
}

// --- passes ----------------------------------------------------------------------------

void LayerStack::drawPasses(const StackedLayer* layers, int count, const LayerRows& rows) const {
    for (int i = 0; i < count; ++i) {
        const StackedLayer& layer = layers[i];
        blendAs(layer.blend);
        glColor3d(layer.colour[0], layer.colour[1], layer.colour[2]);
        glBindTexture(GL_TEXTURE_2D, layer.texture);
        if (changesNothing(layer)) continue;
        glPushMatrix();
        place(layer);
        glBegin(GL_QUADS);
        for (int r = 0; r < rows.count; ++r) {
            const double y0 = rows.edges[r], y1 = rows.edges[r + 1];
            const double(*c)[2] = layer.corners[r];
            glTexCoord2d(c[0][0], c[0][1]);
            glVertex3d(-1.0, y0, 0.0);
            glTexCoord2d(c[1][0], c[1][1]);
            glVertex3d(1.0, y0, 0.0);
            glTexCoord2d(c[2][0], c[2][1]);
            glVertex3d(1.0, y1, 0.0);
            glTexCoord2d(c[3][0], c[3][1]);
            glVertex3d(-1.0, y1, 0.0);
        }
        glEnd();
        glPopMatrix();
    }
}

// --- one pass --------------------------------------------------------------------------

// The darkening layers as passes, then the run: unit 0 is its first visible layer in the
// primary colour, units 1 and up add the others times their colours (clamped, as GL
// clamps a colour), blended on once in the drawn layer's matrix.
void LayerStack::drawOnePass(const StackedLayer* layers, int count, int drawn, const LayerRows& rows) {
    drawPasses(layers, runStart(layers, count), rows);
    const StackedLayer* visible[kMostUnits];
    const int n = visibleRun(layers, count, visible);
    const StackedLayer& d = layers[drawn];
    glPushAttrib(GL_TEXTURE_BIT | GL_CURRENT_BIT);
    for (int j = 1; j < n; ++j) {
        const float colour[3] = {clamped(visible[j]->colour[0]), clamped(visible[j]->colour[1]),
                                 clamped(visible[j]->colour[2])};
        addLayerOnUnit(j, visible[j]->texture, colour);
    }
    glBindTexture(GL_TEXTURE_2D, visible[0]->texture);
    glColor3d(visible[0]->colour[0], visible[0]->colour[1], visible[0]->colour[2]);
    blendAs(LayerBlend::Add);
    glPushMatrix();
    place(d);
    if (wholeRows(visible, n, rows)) {
        // Each unit's coordinates at the drawn corners: the corner seen in the layer's own
        // space (scaled about the centre by the sizes' ratio), its quad's plane there.
        glBegin(GL_QUADS);
        for (int r = 0; r < rows.count; ++r) {
            const double y0 = rows.edges[r], y1 = rows.edges[r + 1];
            static const double kCorner[4][2] = {{-1.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {-1.0, 1.0}};
            for (const auto& k : kCorner) {
                const double x = k[0], y = k[1] == 0.0 ? y0 : y1;
                for (int j = 0; j < n; ++j) {
                    const double(*c)[2] = visible[j]->corners[r];
                    const double u = (x * (d.size[0] / visible[j]->size[0]) + 1.0) / 2.0;
                    const double v = (y * (d.size[1] / visible[j]->size[1]) - y0) / (y1 - y0);
                    const double s = c[0][0] + (c[1][0] - c[0][0]) * u + (c[3][0] - c[0][0]) * v;
                    const double t = c[0][1] + (c[1][1] - c[0][1]) * u + (c[3][1] - c[0][1]) * v;
                    glMultiTexCoord2fARB(GL_TEXTURE0_ARB + j, static_cast<float>(s), static_cast<float>(t));
                }
                glVertex3d(x, y, 0.0);
            }
        }
        glEnd();
    } else {
        drawCutRows(visible, n, d, rows);
    }
    glPopMatrix();
    glPopAttrib();
    // What the passes leave behind.
    const StackedLayer& last = layers[count - 1];
    blendAs(last.blend);
    glColor3d(last.colour[0], last.colour[1], last.colour[2]);
    glBindTexture(GL_TEXTURE_2D, last.texture);
    const double* lastCorner = visible[n - 1]->corners[rows.count - 1][3];
    glTexCoord2d(lastCorner[0], lastCorner[1]);
}

// --- cut rows --------------------------------------------------------------------------

// GL cuts a layer's row quad along its diagonal from the bottom-right corner to the top
// left. In the drawn layer's space a layer k times as wide has that diagonal from
// (k, y0) to (-k, y1), and every such diagonal crosses the row's centre: a fan about the
// centre through all their ends cuts the row into triangles on which every layer is
// linear. Each corner takes each layer's value there, beyond a narrower layer's edge
// (off the screen) its planes extended.
void LayerStack::drawCutRows(const StackedLayer* const* visible, int n, const StackedLayer& d, const LayerRows& rows) {
    double ends[kMostUnits + 2];
    int e = 0;
    ends[e++] = -1.0;
    double widths[kMostUnits];
    for (int j = 0; j < n; ++j) widths[j] = visible[j]->size[0] / d.size[0];
    double inner[kMostUnits];
    int m = 0;
    for (int j = 0; j < n; ++j)
        if (widths[j] < 1.0) inner[m++] = widths[j];
    std::sort(inner, inner + m);
    for (int i = 0; i < m; ++i)
        if (i == 0 || inner[i] != inner[i - 1]) ends[e++] = inner[i];
    ends[e++] = 1.0;
    const std::size_t unitStride = coords_.size() / static_cast<std::size_t>(layerRoom_);
    int v = 0;
    for (int r = 0; r < rows.count; ++r) {
        const double y0 = rows.edges[r], y1 = rows.edges[r + 1];
        // The bottom edge left to right, then the top edge right to left.
        double rim[2 * (kMostUnits + 2)][2];
        for (int i = 0; i < e; ++i) {
            rim[i][0] = ends[i];
            rim[i][1] = y0;
            rim[e + i][0] = -ends[i];
            rim[e + i][1] = y1;
        }
        const double centre[2] = {0.0, 0.5 * (y0 + y1)};
        auto corner = [&](const double* p) {
            positions_[2 * v] = static_cast<float>(p[0]);
            positions_[2 * v + 1] = static_cast<float>(p[1]);
            for (int j = 0; j < n; ++j) {
                const double k = widths[j];
                const double(*c)[2] = visible[j]->corners[r];
                const double across = (p[0] + k) / (2.0 * k);
                const bool belowDiagonal = (p[1] - y0) * 2.0 * k < (k - p[0]) * (y1 - y0);
                for (int a = 0; a < 2; ++a) {
                    const double value =
                        affine(c, a) || belowDiagonal
                            ? c[0][a] + (c[1][a] - c[0][a]) * across + (c[3][a] - c[0][a]) * (p[1] - y0) / (y1 - y0)
                            : c[3][a] + (c[2][a] - c[3][a]) * across + (c[1][a] - c[2][a]) * (y1 - p[1]) / (y1 - y0);
                    coords_[unitStride * j + 2 * v + a] = static_cast<float>(value);
                }
            }
            ++v;
        };
        for (int i = 0; i < 2 * e; ++i) {
            corner(centre);
            corner(rim[i]);
            corner(rim[(i + 1) % (2 * e)]);
        }
    }
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, positions_.data());
    for (int j = 0; j < n; ++j) {
        glClientActiveTextureARB(GL_TEXTURE0_ARB + j);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, coords_.data() + unitStride * j);
    }
    glDrawArrays(GL_TRIANGLES, 0, v);
    glPopClientAttrib();
}

// --- counting --------------------------------------------------------------------------

FusedLayerCount fusedLayerCount;

namespace {

struct Clipped {
    double p[16][4];  // a quad clipped by six planes has at most ten corners
    int n = 0;
};

// Sutherland-Hodgman against one plane: keeps the points where distance() >= 0.
template <typename Distance>
void clipBy(Clipped* polygon, Distance distance) {
    Clipped out;
    for (int i = 0; i < polygon->n; ++i) {
        const double* a = polygon->p[i];
        const double* b = polygon->p[(i + 1) % polygon->n];
        const double da = distance(a), db = distance(b);
        if (da >= 0.0) std::copy(a, a + 4, out.p[out.n++]);
        if ((da >= 0.0) != (db >= 0.0)) {
            const double f = da / (da - db);
            for (int c = 0; c < 4; ++c) out.p[out.n][c] = a[c] + (b[c] - a[c]) * f;
            ++out.n;
        }
    }
    *polygon = out;
}

// The pixels a layer's rows cover: the rectangle they tile, taken through the layer's
// matrix (`modelview` is the caller's) and the projection, clipped to the depth range
// in clip space and to `box` (window x0, y0, x1, y1) after the divide.
double coveredPixels(const StackedLayer& layer, const LayerRows& rows, const double modelview[16],
                     const double projection[16], const int viewport[4], const double box[4]) {
    double m[16];
    std::copy(modelview, modelview + 16, m);
    for (int r = 0; r < 4; ++r) {  // m = modelview x translate(at) x scale(scale), column-major
        m[12 + r] += m[r] * layer.at[0] + m[4 + r] * layer.at[1] + m[8 + r] * layer.at[2];
        for (int c = 0; c < 3; ++c) m[4 * c + r] *= layer.scale[c];
    }
    const double y0 = rows.edges[0], y1 = rows.edges[rows.count];
    const double corners[4][2] = {{-1.0, y0}, {1.0, y0}, {1.0, y1}, {-1.0, y1}};
    Clipped polygon;
    for (const auto& corner : corners) {
        double eye[4], clip[4];
        for (int r = 0; r < 4; ++r) eye[r] = m[r] * corner[0] + m[4 + r] * corner[1] + m[12 + r];
        for (int r = 0; r < 4; ++r)
            clip[r] = projection[r] * eye[0] + projection[4 + r] * eye[1] + projection[8 + r] * eye[2] +
                      projection[12 + r] * eye[3];
        std::copy(clip, clip + 4, polygon.p[polygon.n++]);
    }
    clipBy(&polygon, [](const double* p) { return p[3] + p[2]; });
    clipBy(&polygon, [](const double* p) { return p[3] - p[2]; });
    for (int i = 0; i < polygon.n; ++i) {
        double* p = polygon.p[i];
        if (p[3] <= 0.0) return 0.0;  // on the eye's plane: nothing drawn
        p[0] = viewport[0] + (p[0] / p[3] + 1.0) * 0.5 * viewport[2];
        p[1] = viewport[1] + (p[1] / p[3] + 1.0) * 0.5 * viewport[3];
    }
    clipBy(&polygon, [&](const double* p) { return p[0] - box[0]; });
    clipBy(&polygon, [&](const double* p) { return box[2] - p[0]; });
    clipBy(&polygon, [&](const double* p) { return p[1] - box[1]; });
    clipBy(&polygon, [&](const double* p) { return box[3] - p[1]; });
    double twice = 0.0;
    for (int i = 0; i < polygon.n; ++i) {
        const double* a = polygon.p[i];
        const double* b = polygon.p[(i + 1) % polygon.n];
        twice += a[0] * b[1] - b[0] * a[1];
    }
    return 0.5 * std::abs(twice);
}

}  // namespace

void countFusedLayers(const StackedLayer* layers, int count, int drawn, const LayerRows& rows) {
    if (!fusedLayerCount.on || drawn < 0 || drawn >= count) return;
    const StackedLayer* visible[kMostUnits];
    const int n = visibleRun(layers, count, visible);
    if (n < 2) return;
    double modelview[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    double box[4] = {static_cast<double>(viewport[0]), static_cast<double>(viewport[1]),
                     static_cast<double>(viewport[0]) + viewport[2], static_cast<double>(viewport[1]) + viewport[3]};
    if (glIsEnabled(GL_SCISSOR_TEST)) {
        GLint scissor[4];
        glGetIntegerv(GL_SCISSOR_BOX, scissor);
        box[0] = std::max(box[0], static_cast<double>(scissor[0]));
        box[1] = std::max(box[1], static_cast<double>(scissor[1]));
        box[2] = std::min(box[2], static_cast<double>(scissor[0]) + scissor[2]);
        box[3] = std::min(box[3], static_cast<double>(scissor[1]) + scissor[3]);
        if (box[2] <= box[0] || box[3] <= box[1]) return;
    }
    double layerPixels = 0.0;
    for (int j = 0; j < n; ++j) layerPixels += coveredPixels(*visible[j], rows, modelview, projection, viewport, box);
    fusedLayerCount.extra += layerPixels - coveredPixels(layers[drawn], rows, modelview, projection, viewport, box);
}
