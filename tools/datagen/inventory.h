// The data pack's inventory: one row per file the show reads, with its size,
// its kind, its encoding, how the show draws it and the look it is made for.
// The generator walks these tables and nothing else, so a file is in the pack
// exactly when it has a row here.
//
// "uses" is the reading of the show's code: scene, texture id, blend, the
// colour the picture is multiplied by, the channels read, how often it is
// stacked or fed back. "look" is what the picture holds so that the screen
// shows what the scene is meant to show. Most scenes colour their sprites,
// maps and strips themselves, so those pictures are grey (their shape only);
// where layers add up or feed back, their energy is kept low enough that the
// picture does not saturate; sprites stretched along beams through the eye are
// black well before their edge. Change a picture starting from its row.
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
    const char* look;  // what the picture holds, and why
};

struct MeshRow {
    const char* name;  // file name under meshes/
    MeshBuildFn build;
    const char* uses;
    const char* look;
};

extern const PictureRow kPictures[];
extern const size_t kPictureCount;
extern const MeshRow kMeshes[];
extern const size_t kMeshCount;
extern const char* const kSoundtrackName;  // under meshes/
extern const char* const kSoundtrackUses;
extern const char* const kSoundtrackLook;

const char* kindName(PictureKind kind);

}  // namespace datagen
