// Stacked full-screen layers: each a texture times a colour, drawn over the picture in
// turn, added to it or darkening it by its colour. One call draws the list and picks
// how, from what the driver offers and the state the layers meet:
//
// - the designed passes: each layer its own quads under its own matrix, blended on;
// - one pass, where the driver combines textures (a unit per layer, multiply-add): the
//   added layers after the last darkening one go through the texture units together
//   and are blended on once, one rounding instead of one per layer (a level or two
//   apart). Not under fog, which the passes apply to each layer before it is added;
//   not when unit 0 does not modulate, the run needs more units than there are, or the
//   layers' rows do not line up.
//
// Every layer draws the same rows of quads in its own space (x from -1 to 1, rows
// between the edges given, bottom up), with texture coordinates of its own at each
// row's corners, under the matrix current at the call translated and scaled by its
// own. A layer that adds or darkens by black changes nothing and is not drawn.
//
// In one pass the quads of one layer (`drawn`: it must cover everything the others
// show) are drawn, and every other layer's coordinates are carried over them from
// its size on screen against the drawn one's (all lie about one centre). Where each
// layer's coordinates are affine across its quads, the quads are drawn whole; where
// not (the two triangles GL cuts a quad into disagree), each row is cut along every
// layer's diagonal, so that each piece is linear in every layer.
//
// Either way it leaves what the passes leave: blending on with the last layer's
// function, its colour current, its texture bound (unit 0 active), the texture
// coordinate of the last corner drawn and the matrix as it was. Depth test and
// texturing on unit 0 are the caller's; nothing is allocated per call.
//
// Counting layer-fragments (the timedemo's --fragments): one pass draws the pixels of
// its drawn layer, where the passes draw each layer's, so fragments counted as drawn
// make fusing look like waste while it saves time. While counting is on, every pass
// that stands for several layers adds what it leaves out: each visible layer's covered
// pixels (its rows under its own matrix, clipped to the viewport and scissor box), less
// the drawn layer's. It reads the matrices back, so it is off in the show.
#pragma once

#include <vector>

enum class LayerBlend {
    Add,     // (one, one)
    Darken,  // (zero, one minus source colour)
};

// One quad from (-1, -1) to (1, 1) with the texture from (0, 0) to (1, 1): a whole picture.
extern const double kWholePicture[1][4][2];
extern const double kWholePictureEdges[2];

struct StackedLayer {
    unsigned int texture = 0;
    LayerBlend blend = LayerBlend::Add;
    double colour[3] = {1.0, 1.0, 1.0};
    // Its matrix: the caller's, translated by `at` (when not zero), then scaled.
    double at[3] = {0.0, 0.0, 0.0};
    double scale[3] = {1.0, 1.0, 1.0};
    // How large it shows on screen against the other layers (x, y), about their centre.
    double size[2] = {1.0, 1.0};
    // Texture coordinates (s, t) at each row's corners: bottom left, bottom right, top
    // right, top left.
    const double (*corners)[4][2] = kWholePicture;
};

// The rows every layer draws: `count` rows between edges[0] and edges[count], bottom up.
struct LayerRows {
    int count = 1;
    const double* edges = kWholePictureEdges;
};

enum class LayerMethod { Passes, OnePass };

struct FusedLayerCount {
    bool on = false;
    double extra = 0.0;  // layer-fragments beyond the fragments drawn, since the counter reset it
};
extern FusedLayerCount fusedLayerCount;

// Counts one pass of `layers` drawn over `drawn`'s quads, as draw() does in one pass:
// for a caller that draws such a pass its own way (scene 5's programmed overlay).
void countFusedLayers(const StackedLayer* layers, int count, int drawn, const LayerRows& rows = LayerRows());

class LayerStack {
public:
    // What the current context offers one pass, and room for up to `layers` layers of
    // `rows` rows in it: once, when the context exists (a scene's load).
    void prepare(int layers, int rows);
    // The method draw() takes for these layers now (it reads fog and unit 0's mode).
    LayerMethod method(const StackedLayer* layers, int count, int drawn, const LayerRows& rows = LayerRows()) const;
    void draw(const StackedLayer* layers, int count, int drawn, const LayerRows& rows = LayerRows());

    // The texture units one pass may combine: what prepare() found, 0 where the driver
    // has no combiner that multiplies and adds (a test sets it to compare the methods).
    int units = 0;

private:
    void drawPasses(const StackedLayer* layers, int count, const LayerRows& rows) const;
    void drawOnePass(const StackedLayer* layers, int count, int drawn, const LayerRows& rows);
    void drawCutRows(const StackedLayer* const* visible, int units, const StackedLayer& drawn, const LayerRows& rows);
    int layerRoom_ = 0;
    int rowRoom_ = 0;
    std::vector<float> positions_;  // the cut rows' triangles, x and y
    std::vector<float> coords_;     // and each unit's s and t at their corners
};
