// The data pack's inventory: one row per file the show reads, with its size,
// its kind, its encoding and who uses it how. The generator walks these tables
// and nothing else, so a file is in the pack exactly when it has a row here.
//
// Sizes are powers of two (the show uploads pictures without resizing). The
// sizes that bind: capture targets are exactly what their scene copies into
// them, "lumen.jpg" is a 512 grid of 51-pixel cells, strips hold 8 equal
// frames across, and every alpha mask has its colour picture's size.
#pragma once

#include <cstddef>

#include "jpeg_writer.h"
#include "meshes.h"
#include "pictures.h"

namespace datagen {

enum class PictureKind {
    CaptureTarget,  // overwritten by its scene every frame; only the size matters
    Sprite,         // soft glow on pure black, drawn additively
    SphereMap,      // reflection map for sphere-map texture generation
    Strip,          // frames side by side
    Atlas,          // grid of cells
    AlphaMask,      // green channel becomes its colour partner's alpha
    Caption,        // text or logo, bright on black
    Billboard,      // photograph-like picture, painted
    FilmGrain,      // old-film overlay
    Pattern,        // tiles, gradients, sheets
};

struct PictureRow {
    const char* name;  // file name under textures/
    int width, height;
    PictureKind kind;
    JpegEncoding encoding;
    PaintFn paint;
    const char* uses;  // scene, texture id and how it is drawn
};

struct MeshRow {
    const char* name;  // file name under meshes/
    MeshBuildFn build;
    const char* uses;
};

extern const PictureRow kPictures[];
extern const size_t kPictureCount;
extern const MeshRow kMeshes[];
extern const size_t kMeshCount;
extern const char* const kSoundtrackName;  // under meshes/

const char* kindName(PictureKind kind);

}  // namespace datagen
