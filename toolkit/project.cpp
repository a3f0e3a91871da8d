/*
 * Carries the point through both matrices with two arrays that swap roles: in holds the object
 * point, out the eye-space point, then in again the clip-space result.
 */
#include "toolkit/project.h"

namespace {

// out = matrix x in, the matrix in GL's column-major order.
void multiply(const double matrix[16], const double in[4], double out[4]) {
    // Each output sums over the whole input, so in and out must be different arrays.
    for (int i = 0; i < 4; ++i) {
        out[i] = in[0] * matrix[0 * 4 + i] + in[1] * matrix[1 * 4 + i] + in[2] * matrix[2 * 4 + i] +
                 in[3] * matrix[3 * 4 + i];
    }
}

}  // namespace

bool projectToWindow(double objX, double objY, double objZ, const double model[16], const double projection[16],
                     const int viewport[4], double* winX, double* winY, double* winZ) {
    double in[4] = {objX, objY, objZ, 1.0};
    double out[4];
    multiply(model, in, out);
    multiply(projection, out, in);
    if (in[3] == 0.0) return false;
    in[0] /= in[3];
    in[1] /= in[3];
    in[2] /= in[3];
    // For example, 0.5 after the divide becomes 0.75, which in a viewport 640 wide starting at 0
    // gives winX 480.
    in[0] = in[0] * 0.5 + 0.5;
    in[1] = in[1] * 0.5 + 0.5;
    in[2] = in[2] * 0.5 + 0.5;
    *winX = in[0] * viewport[2] + viewport[0];
    *winY = in[1] * viewport[3] + viewport[1];
    *winZ = in[2];
    return true;
}
