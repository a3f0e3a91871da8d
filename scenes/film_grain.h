// The film grain: one grain picture laid over the whole frame with a small random
// shift and a random turn, at an opacity the calling scene chooses, for a
// flickering old-film look. Shared by the scenes; its texture sits at the absolute
// id 90000, outside every scene's range.
#pragma once

class AssetBank;

constexpr int kFilmGrainTexture = 90000;

// Loads "textures/superfilm3.jpg" as id 90000; the bank's textureBase must be 0.
void loadFilmGrain(AssetBank* bank);

// Where one grain lay: its shift and its turn in degrees.
struct GrainPlacement {
    double dx = 0.0, dy = 0.0, angle = 0.0;
};

// Draws the grain over the frame. Opacity is clamped to [0, 1]; at 0 the quad is not
// drawn (it would change no pixel), the state and matrices are as if it were. Three values are
// drawn from the shared random generator (shift x, shift y, angle), and written to
// *placed when it is given. Leaves the blend, depth-test, lighting and texture
// enables as it set them; the model-view matrix is restored. The step is not used.
void drawFilmGrain(double step, const double* opacity, AssetBank* bank, GrainPlacement* placed = nullptr);

// The same grain again where it lay, drawing nothing from the generator: for a scene
// that shows its last picture again on a frame it does not advance.
void redrawFilmGrain(const double* opacity, AssetBank* bank, const GrainPlacement& placement);
