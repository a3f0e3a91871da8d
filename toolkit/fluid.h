// Stable-fluid solver: a small 2-D velocity field stepped by the semi-Lagrangian
// stable-fluids method (add forces, diffuse, project, advect, project).
//
// A grid of size N is (N + 2) x (N + 2) floats, row after row: cell (i, j) is
// element i + (N + 2) * j, interior 1..N, boundary rows and columns 0 and N + 1.
// The operations take the grids and N as arguments, so scenes that hold their own
// grids run the same solver; N must be the size the grids were made for.
// b selects the boundary rule: 0 scalar, 1 horizontal component, 2 vertical.
//
// Decisions: Gauss-Seidel sweeps visit i = 1..N outer, j = 1..N inner and update
// in place, so that visiting order is part of the result. Each relaxation is 20
// sweeps. Within one cell update the sums are regrouped so that the value updated
// just before is added last: the result differs from a literal left-to-right sum
// only by float rounding, and the sweep runs at the speed of one multiply-add
// per cell instead of a chain of five operations.
// Cost per velocityStep: 80 sweeps over N x N cells, no allocation.
#pragma once

#include <cstdint>
#include <vector>

void setBoundary(int N, int b, float* x);
void addSource(int N, float* x, const float* s, float dt);
void diffuse(int N, int b, float* x, const float* x0, float diff, float dt);
void advect(int N, int b, float* d, const float* d0, const float* u, const float* v, float dt);
void project(int N, float* u, float* v, float* p, float* div);

// One full step. Forces come in through uPrev / vPrev; afterwards u, v hold the new
// velocity and uPrev, vPrev the pressure and divergence of the last projection.
void velocityStep(int N, float* u, float* v, float* uPrev, float* vPrev, float visc, float dt);

// The grids of one fluid, allocated once by the owning scene's load and kept for the
// life of the process. The pointers stay valid until the next allocate.
struct FluidGrid {
    std::int32_t N = 0;
    float* u = nullptr;      // horizontal velocity
    float* v = nullptr;      // vertical velocity
    float* uPrev = nullptr;  // horizontal force before a step, scratch after
    float* vPrev = nullptr;  // vertical force before a step, scratch after
    float* scratchA = nullptr;
    float* scratchB = nullptr;
    float* scratchC = nullptr;

    FluidGrid() = default;
    FluidGrid(const FluidGrid&) = delete;  // the pointers point into this grid's own storage
    FluidGrid& operator=(const FluidGrid&) = delete;

    // Stores N and makes all seven grids, every element 0.
    void allocate(int n);

private:
    std::vector<float> storage;
};
