// The generated head: one signed-distance shape that both the face pictures
// (rendered by ray marching) and the face mesh (sampled along rays from its
// centre) come from, so the chrome face and the glowing face are one person
// of our own making. Units: the head spans about -1..1, y up, the face looks
// along +z.
#pragma once

namespace datagen {

struct V3 {
    float x, y, z;
};

float headDistance(V3 p);
V3 headNormal(V3 p);
// Distance from the centre to the surface along the unit direction d.
float headRadius(V3 d);

}  // namespace datagen
