// A plain, independent implementation of the published stable-fluids velocity
// solver (semi-Lagrangian advection, Gauss-Seidel diffusion and pressure solve,
// 20 relaxation sweeps), written straight from the method: every formula as it
// reads, division where the method divides, no regrouping. The tests compare the
// toolkit's solver against it and the benchmarks time the toolkit against it.
#pragma once

#include <algorithm>
#include <vector>

namespace reference {

struct Fluid {
    int n;
    std::vector<float> u, v, u0, v0;

    explicit Fluid(int size)
        : n(size), u((size + 2) * (size + 2)), v(u.size()), u0(u.size()), v0(u.size()) {}

    float& at(std::vector<float>& g, int i, int j) { return g[i + (n + 2) * j]; }

    void bounds(int b, std::vector<float>& x) {
        for (int k = 1; k <= n; ++k) {
            at(x, 0, k) = b == 1 ? -at(x, 1, k) : at(x, 1, k);
            at(x, n + 1, k) = b == 1 ? -at(x, n, k) : at(x, n, k);
            at(x, k, 0) = b == 2 ? -at(x, k, 1) : at(x, k, 1);
            at(x, k, n + 1) = b == 2 ? -at(x, k, n) : at(x, k, n);
        }
        at(x, 0, 0) = 0.5f * (at(x, 1, 0) + at(x, 0, 1));
        at(x, 0, n + 1) = 0.5f * (at(x, 1, n + 1) + at(x, 0, n));
        at(x, n + 1, 0) = 0.5f * (at(x, n, 0) + at(x, n + 1, 1));
        at(x, n + 1, n + 1) = 0.5f * (at(x, n, n + 1) + at(x, n + 1, n));
    }

    void linearSolve(int b, std::vector<float>& x, std::vector<float>& x0, float a, float c) {
        for (int sweep = 0; sweep < 20; ++sweep) {
            for (int i = 1; i <= n; ++i)
                for (int j = 1; j <= n; ++j)
                    at(x, i, j) =
                        (at(x0, i, j) + a * (at(x, i - 1, j) + at(x, i + 1, j) + at(x, i, j - 1) + at(x, i, j + 1))) / c;
            bounds(b, x);
        }
    }

    void diffuse(int b, std::vector<float>& x, std::vector<float>& x0, float diff, float dt) {
        const float a = dt * diff * n * n;
        linearSolve(b, x, x0, a, 1 + 4 * a);
    }

    void advect(int b, std::vector<float>& d, std::vector<float>& d0, std::vector<float>& uu, std::vector<float>& vv,
                float dt) {
        const float dt0 = dt * n;
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j) {
                float x = i - dt0 * at(uu, i, j);
                float y = j - dt0 * at(vv, i, j);
                x = std::min(std::max(x, 0.5f), n + 0.5f);
                y = std::min(std::max(y, 0.5f), n + 0.5f);
                const int i0 = static_cast<int>(x), i1 = i0 + 1;
                const int j0 = static_cast<int>(y), j1 = j0 + 1;
                const float s1 = x - i0, s0 = 1 - s1, t1 = y - j0, t0 = 1 - t1;
                at(d, i, j) = s0 * (t0 * at(d0, i0, j0) + t1 * at(d0, i0, j1)) + s1 * (t0 * at(d0, i1, j0) + t1 * at(d0, i1, j1));
            }
        }
        bounds(b, d);
    }

    void project(std::vector<float>& uu, std::vector<float>& vv, std::vector<float>& p, std::vector<float>& div) {
        const float h = 1.0f / n;
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j) {
                at(div, i, j) = -0.5f * h * (at(uu, i + 1, j) - at(uu, i - 1, j) + at(vv, i, j + 1) - at(vv, i, j - 1));
                at(p, i, j) = 0;
            }
        }
        bounds(0, div);
        bounds(0, p);
        linearSolve(0, p, div, 1, 4);
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j) {
                at(uu, i, j) -= 0.5f * (at(p, i + 1, j) - at(p, i - 1, j)) / h;
                at(vv, i, j) -= 0.5f * (at(p, i, j + 1) - at(p, i, j - 1)) / h;
            }
        }
        bounds(1, uu);
        bounds(2, vv);
    }

    // Forces in u0, v0 -> new velocity in u, v (the published order of the step, with
    // its buffer swaps written out).
    void step(float visc, float dt) {
        for (size_t k = 0; k < u.size(); ++k) {
            u[k] += dt * u0[k];
            v[k] += dt * v0[k];
        }
        diffuse(1, u0, u, visc, dt);
        diffuse(2, v0, v, visc, dt);
        project(u0, v0, u, v);
        advect(1, u, u0, u0, v0, dt);
        advect(2, v, v0, u0, v0, dt);
        project(u, v, u0, v0);
    }
};

}  // namespace reference
