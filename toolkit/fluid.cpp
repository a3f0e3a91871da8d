// Stable-fluid solver. Sections:
//   boundary and sources
//   relaxation (diffuse, the pressure solve of project)
//   advect
//   project and the full step
//   FluidGrid
#include "toolkit/fluid.h"

#include <cstddef>

namespace {

inline int at(int N, int i, int j) {
    return i + (N + 2) * j;
}

}  // namespace

// --- boundary and sources -----------------------------------------------------

void setBoundary(int N, int b, float* x) {
    const int S = N + 2;
    for (int k = 1; k <= N; ++k) {
        x[0 + S * k] = b == 1 ? -x[1 + S * k] : x[1 + S * k];
        x[(N + 1) + S * k] = b == 1 ? -x[N + S * k] : x[N + S * k];
        x[k + S * 0] = b == 2 ? -x[k + S * 1] : x[k + S * 1];
        x[k + S * (N + 1)] = b == 2 ? -x[k + S * N] : x[k + S * N];
    }
    x[at(N, 0, 0)] = 0.5f * (x[at(N, 1, 0)] + x[at(N, 0, 1)]);
    x[at(N, 0, N + 1)] = 0.5f * (x[at(N, 1, N + 1)] + x[at(N, 0, N)]);
    x[at(N, N + 1, 0)] = 0.5f * (x[at(N, N, 0)] + x[at(N, N + 1, 1)]);
    x[at(N, N + 1, N + 1)] = 0.5f * (x[at(N, N, N + 1)] + x[at(N, N + 1, N)]);
}

void addSource(int N, float* x, const float* s, float dt) {
    const int size = (N + 2) * (N + 2);
    for (int k = 0; k < size; ++k) x[k] += dt * s[k];
}

// --- relaxation ----------------------------------------------------------------

namespace {

// 20 Gauss-Seidel sweeps of x(i,j) = (x0(i,j) + a * (sum of the four neighbours)) * c
// with c = 1 / (1 + 4a). In the inner loop over j, x(i, j-1) was written by the
// step before; everything else is known, so that neighbour alone is left on the
// dependency chain: x(i,j) = known + (a c) x(i, j-1).
//
// Two columns run side by side, the second one row behind: cell (i+1, j-1) needs
// the new x(i, j-1), written one step earlier, and the old x(i+1, j), not yet
// written. So every cell sees exactly what the plain column-by-column order gives
// it, and the two dependency chains overlap.
inline float cell(const float* col, const float* col0, int k, int S, float c, float ac, float previous) {
    return col0[k] * c + ac * (col[k + S] + col[k + 1] + col[k - 1]) + ac * previous;
}

void relax(int N, int b, float* x, const float* x0, float a, float c) {
    const int S = N + 2;
    const float ac = a * c;
    for (int sweep = 0; sweep < 20; ++sweep) {
        int i = 1;
        for (; i + 1 <= N; i += 2) {
            float* colA = x + i;
            float* colB = colA + 1;
            const float* colA0 = x0 + i;
            const float* colB0 = colA0 + 1;
            float previousA = cell(colA, colA0, S, S, c, ac, colA[0]);
            colA[S] = previousA;
            float previousB = colB[0];
            for (int j = 2; j <= N; ++j) {
                const int k = S * j;
                previousA = cell(colA, colA0, k, S, c, ac, previousA);
                colA[k] = previousA;
                previousB = cell(colB, colB0, k - S, S, c, ac, previousB);
                colB[k - S] = previousB;
            }
            colB[S * N] = cell(colB, colB0, S * N, S, c, ac, previousB);
        }
        if (i == N) {  // an odd column left over
            float* col = x + i;
            const float* col0 = x0 + i;
            float previous = col[0];
            for (int j = 1; j <= N; ++j) {
                previous = cell(col, col0, S * j, S, c, ac, previous);
                col[S * j] = previous;
            }
        }
        setBoundary(N, b, x);
    }
}

}  // namespace

void diffuse(int N, int b, float* x, const float* x0, float diff, float dt) {
    const float a = dt * diff * static_cast<float>(N) * static_cast<float>(N);
    relax(N, b, x, x0, a, 1.0f / (1.0f + 4.0f * a));
}

// --- advect --------------------------------------------------------------------

void advect(int N, int b, float* d, const float* d0, const float* u, const float* v, float dt) {
    const int S = N + 2;
    const float dt0 = dt * static_cast<float>(N);
    const float lo = 0.5f;
    const float hi = static_cast<float>(N) + 0.5f;
    for (int i = 1; i <= N; ++i) {
        for (int j = 1; j <= N; ++j) {
            const int k = i + S * j;
            float x = static_cast<float>(i) - dt0 * u[k];
            float y = static_cast<float>(j) - dt0 * v[k];
            // Written so that NaN lands on the low end too: no sample outside the grid.
            if (!(x >= lo)) x = lo;
            if (x > hi) x = hi;
            if (!(y >= lo)) y = lo;
            if (y > hi) y = hi;
            const int i0 = static_cast<int>(x);
            const int j0 = static_cast<int>(y);
            const float s1 = x - static_cast<float>(i0);
            const float s0 = 1.0f - s1;
            const float t1 = y - static_cast<float>(j0);
            const float t0 = 1.0f - t1;
            const int k0 = i0 + S * j0;
            d[k] = s0 * (t0 * d0[k0] + t1 * d0[k0 + S]) + s1 * (t0 * d0[k0 + 1] + t1 * d0[k0 + 1 + S]);
        }
    }
    setBoundary(N, b, d);
}

// --- project and the full step -------------------------------------------------

void project(int N, float* u, float* v, float* p, float* div) {
    const int S = N + 2;
    const float h = 1.0f / static_cast<float>(N);
    for (int i = 1; i <= N; ++i) {
        for (int j = 1; j <= N; ++j) {
            const int k = i + S * j;
            div[k] = -0.5f * h * (u[k + 1] - u[k - 1] + v[k + S] - v[k - S]);
            p[k] = 0.0f;
        }
    }
    setBoundary(N, 0, div);
    setBoundary(N, 0, p);
    // p(i,j) = (div + four neighbours) / 4 is the same relaxation with a = 1, c = 1/4.
    relax(N, 0, p, div, 1.0f, 0.25f);
    for (int i = 1; i <= N; ++i) {
        for (int j = 1; j <= N; ++j) {
            const int k = i + S * j;
            u[k] -= 0.5f * (p[k + 1] - p[k - 1]) / h;
            v[k] -= 0.5f * (p[k + S] - p[k - S]) / h;
        }
    }
    setBoundary(N, 1, u);
    setBoundary(N, 2, v);
}

void velocityStep(int N, float* u, float* v, float* uPrev, float* vPrev, float visc, float dt) {
    addSource(N, u, uPrev, dt);
    addSource(N, v, vPrev, dt);
    diffuse(N, 1, uPrev, u, visc, dt);  // the diffused velocity now stands in uPrev, vPrev
    diffuse(N, 2, vPrev, v, visc, dt);
    project(N, uPrev, vPrev, u, v);
    advect(N, 1, u, uPrev, uPrev, vPrev, dt);
    advect(N, 2, v, vPrev, uPrev, vPrev, dt);
    project(N, u, v, uPrev, vPrev);
}

// --- FluidGrid -----------------------------------------------------------------

void FluidGrid::allocate(int n) {
    N = n;
    const std::size_t size = static_cast<std::size_t>(n + 2) * static_cast<std::size_t>(n + 2);
    storage.assign(7 * size, 0.0f);
    float* grids[7];
    for (int g = 0; g < 7; ++g) grids[g] = storage.data() + g * size;
    u = grids[0];
    v = grids[1];
    uPrev = grids[2];
    vPrev = grids[3];
    scratchA = grids[4];
    scratchB = grids[5];
    scratchC = grids[6];
}
