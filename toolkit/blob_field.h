// The blobby field the surface scenes polygonise: a few metaballs of 1 / r^2 falloff
// over random noise, written into an IsoGrid's fields in the generator's order.
#pragma once

#include "toolkit/iso.h"
#include "toolkit/vec3.h"

// Seven-per-blob style scratch: for each of `count` blobs, six draws (three for a
// scratch position written into centres[c], three into scratch[c]). The scenes
// overwrite the centres afterwards; only the draws' order and number matter.
void drawBlobScratch(Vec3* centres, Vec3* scratch, int count);

// For z = 0 .. NZ-1 (outermost), y = 0 .. NY, x = 0 .. NX: baseField = noiseScale x one
// draw per point; then, in the same order, field = baseField + strength x the sum over
// the centres Q of 1 / |P - Q|^2 with P = (z, y, x) (the outer index is the first
// coordinate, as the scenes place their centres). The layer z = NZ keeps what it held.
// At a centre the distance is 0 and the term is +inf (IEEE, no trap): deep inside.
void fillBlobField(IsoGrid& iso, const Vec3* centres, int count, double noiseScale, double strength);
