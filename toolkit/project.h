// Projecting a point to window coordinates, as GLU's gluProject does it, step for
// step in double precision: model-view, projection, divide by w, map -1..1 to the
// viewport. It needs no GL context, so a scene's per-frame arithmetic (and its
// tests) can project without one; a GL test holds it equal to gluProject.
#pragma once

// False, with the outputs untouched, when the point lands at w = 0.
bool projectToWindow(double objX, double objY, double objZ, const double model[16], const double projection[16],
                     const int viewport[4], double* winX, double* winY, double* winZ);
