/*
 * Exercises a grid fluid solver from its parts up to the whole velocity step. The source,
 * boundary, advection and projection stages are first run alone on fields whose result can be
 * worked out by hand or bounded. Relaxation and complete steps are then compared element by
 * element with a plain reference solver fed the same input. All grids are square, with N interior
 * cells a side and a border one cell wide, so a grid holds (N + 2) * (N + 2) floats and the border
 * must be set before anything reads across it.
 */
#include "toolkit/fluid.h"

#include "stable_fluids_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Index of column i in row j. Interior cells run from 1 to N, while 0 and N + 1 are the border;
// with N = 6 a row is 8 long and cell (1, 1) is element 9.
int at(int N, int i, int j) {
    return i + (N + 2) * j;
}

TEST(Fluid, AllocateMakesSevenZeroGridsOfTheRightSize) {
    FluidGrid g;
    g.allocate(50);
    EXPECT_EQ(g.N, 50);
    float* grids[7] = {g.u, g.v, g.uPrev, g.vPrev, g.scratchA, g.scratchB, g.scratchC};
    for (int a = 0; a < 7; ++a) {
        for (int k = 0; k < 52 * 52; ++k) ASSERT_EQ(grids[a][k], 0.0f);
        // A side of 50 plus two border cells is 52, so two starts closer than 2704 floats would
        // share elements.
        for (int b = a + 1; b < 7; ++b) EXPECT_GE(std::abs(grids[a] - grids[b]), 52 * 52) << "grids overlap";
    }
}

TEST(Fluid, ZeroInGivesZeroOut) {
    FluidGrid g;
    g.allocate(32);
    velocityStep(32, g.u, g.v, g.uPrev, g.vPrev, 0.445f, 0.016f);
    for (float* grid : {g.u, g.v, g.uPrev, g.vPrev})
        for (int k = 0; k < 34 * 34; ++k) ASSERT_EQ(grid[k], 0.0f) << k;
}

// The source is scaled by the time step and added: 0 + 0.1 * 1 = 0.1 in all 100 elements, not just
// in the 64 interior ones.
TEST(Fluid, AddSourceCoversTheBoundaryToo) {
    const int N = 8;
    std::vector<float> u((N + 2) * (N + 2), 0.0f), s(u.size(), 1.0f);
    addSource(N, u.data(), s.data(), 0.1f);
    for (float x : u) EXPECT_FLOAT_EQ(x, 0.1f);
}

// One boundary mode and the signs it gives the border. A sign of 1 copies the adjacent interior
// cell, -1 negates it: mode 1 negates across the left and right walls, mode 2 across the bottom
// and top, mode 0 nowhere.
struct BoundaryCase {
    const char* name;
    int b;
    float sideSign;  // left and right columns
    float endSign;   // bottom and top rows
};

class SetBoundary : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(SetBoundary, MirrorsOrNegatesAndAveragesTheCorners) {
    const BoundaryCase& c = GetParam();
    const int N = 6;
    // The border starts at 1000, a value no rule can produce, so a border cell left unwritten
    // fails. The interior values 10 * i + j are all different, so a copy from the wrong neighbour
    // fails too.
    std::vector<float> x((N + 2) * (N + 2), 1000.0f);
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= N; ++j) x[at(N, i, j)] = static_cast<float>(10 * i + j);
    setBoundary(N, c.b, x.data());
    for (int k = 1; k <= N; ++k) {
        EXPECT_EQ(x[at(N, 0, k)], c.sideSign * (10 + k)) << c.name;
        EXPECT_EQ(x[at(N, N + 1, k)], c.sideSign * (10 * N + k)) << c.name;
        EXPECT_EQ(x[at(N, k, 0)], c.endSign * (10 * k + 1)) << c.name;
        EXPECT_EQ(x[at(N, k, N + 1)], c.endSign * (10 * k + N)) << c.name;
    }
    // Corners average the two border cells beside them, so the sides must be written first. In
    // mode 0 this corner is (11 + 11) / 2 = 11; in mode 1 it is (11 - 11) / 2 = 0.
    EXPECT_EQ(x[at(N, 0, 0)], 0.5f * (x[at(N, 1, 0)] + x[at(N, 0, 1)]));
    EXPECT_EQ(x[at(N, 0, N + 1)], 0.5f * (x[at(N, 1, N + 1)] + x[at(N, 0, N)]));
    EXPECT_EQ(x[at(N, N + 1, 0)], 0.5f * (x[at(N, N, 0)] + x[at(N, N + 1, 1)]));
    EXPECT_EQ(x[at(N, N + 1, N + 1)], 0.5f * (x[at(N, N, N + 1)] + x[at(N, N + 1, N)]));
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= N; ++j) ASSERT_EQ(x[at(N, i, j)], 10 * i + j) << "interior changed";
}

INSTANTIATE_TEST_SUITE_P(Rules, SetBoundary,
                         ::testing::Values(BoundaryCase{"scalar", 0, 1, 1}, BoundaryCase{"horizontal", 1, -1, 1},
                                           BoundaryCase{"vertical", 2, 1, -1}),
                         [](const ::testing::TestParamInfo<BoundaryCase>& info) { return std::string(info.param.name); });

TEST(Fluid, AdvectNeverSamplesOutsideTheGrid) {
    // The grid sits inside a larger buffer full of NaN: one sample outside would show.
    const int N = 16, S = N + 2, margin = 4 * S;
    // NaN survives any weighted sum, even with weight 0, so one stray sample spoils the result.
    // The margin of 72 floats on either side catches strays of up to four rows.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> buffer(S * S + 2 * margin, nan);
    float* d0 = buffer.data() + margin;
    for (int k = 0; k < S * S; ++k) d0[k] = static_cast<float>(k % 7);
    std::vector<float> u(S * S), v(S * S), d(S * S);
    // The huge, infinite and NaN speeds give traced positions that cannot be converted to an
    // integer index, which is undefined in C++, so advect has to bring them into range before the
    // conversion. The moderate speeds trace about 5.9 and 3.5 cells and leave the grid near the
    // walls alone.
    const float speeds[] = {1e9f, -1e9f, 3.7f, -2.2f, 0.0f, std::numeric_limits<float>::infinity(), nan};
    for (float su : speeds) {
        for (float sv : speeds) {
            std::fill(u.begin(), u.end(), su);
            std::fill(v.begin(), v.end(), sv);
            advect(N, 0, d.data(), d0, u.data(), v.data(), 0.1f);
            for (int i = 1; i <= N; ++i)
                for (int j = 1; j <= N; ++j) {
                    const float value = d[at(N, i, j)];
                    // Blending samples of 0 to 6 stays in that range, and a NaN fails both
                    // comparisons.
                    ASSERT_TRUE(value >= 0.0f && value <= 6.0f) << su << "," << sv << " at " << i << "," << j;
                }
        }
    }
}

TEST(Fluid, AdvectMovesAUniformShiftExactly) {
    // Velocity of one cell per unit of dt0 to the right: every interior value comes
    // from its left neighbour.
    const int N = 10, S = N + 2;
    // With dt = 1 the speed 1 / N is scaled by N, which makes the trace exactly one cell long.
    std::vector<float> d0(S * S), u(S * S, 1.0f / N), v(S * S, 0.0f), d(S * S);
    // Values equal to their index make the shift readable: cell (5, 3) is element 41 and must
    // receive 40.
    for (int k = 0; k < S * S; ++k) d0[k] = static_cast<float>(k);
    advect(N, 0, d.data(), d0.data(), u.data(), v.data(), 1.0f);
    for (int i = 2; i <= N; ++i)
        for (int j = 1; j <= N; ++j) EXPECT_NEAR(d[at(N, i, j)], d0[at(N, i - 1, j)], 1e-3) << i << "," << j;
    // Column 1 traces back to 0 and is held at 0.5, halfway between the border and the first cell:
    // in row 3, between 36 and 37, that is 36.5.
    for (int j = 1; j <= N; ++j) EXPECT_NEAR(d[at(N, 1, j)], 0.5f * (d0[at(N, 0, j)] + d0[at(N, 1, j)]), 1e-3);
}

// A field that is the discrete curl of a stream function vanishing near the walls:
// its central-difference divergence is zero and it is zero on the boundary.
void divergenceFree(int N, std::vector<float>& u, std::vector<float>& v) {
    const int S = N + 2;
    std::vector<double> psi(S * S, 0.0);
    // The stream function starts at cell 3, so the velocities taken from its neighbours start at
    // cell 2. Cell 1 is then zero, and so is the border mirrored from it, whatever the sign.
    for (int i = 3; i <= N - 2; ++i)
        for (int j = 3; j <= N - 2; ++j) {
            const double a = std::sin(M_PI * (i - 2) / (N - 3)), b = std::sin(M_PI * (j - 2) / (N - 3));
            psi[at(N, i, j)] = a * a * b * b * std::cos(0.3 * i);
        }
    u.assign(S * S, 0.0f);
    v.assign(S * S, 0.0f);
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= N; ++j) {
            // The divergence of this pair takes the stream function at the same four diagonal
            // neighbours twice with opposite signs, so it cancels up to float rounding.
            u[at(N, i, j)] = static_cast<float>((psi[at(N, i, j + 1)] - psi[at(N, i, j - 1)]) / 2);
            v[at(N, i, j)] = static_cast<float>(-(psi[at(N, i + 1, j)] - psi[at(N, i - 1, j)]) / 2);
        }
}

// Root of the summed squares of the central differences, without the usual division by the cell
// spacing, so it is good for ratios and not as a physical value. It reads the border cells next to
// the interior.
double divergenceNorm(int N, const std::vector<float>& u, const std::vector<float>& v) {
    double sum = 0;
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= N; ++j) {
            const double d = u[at(N, i + 1, j)] - u[at(N, i - 1, j)] + v[at(N, i, j + 1)] - v[at(N, i, j - 1)];
            sum += d * d;
        }
    return std::sqrt(sum);
}

TEST(Fluid, ProjectLeavesADivergenceFreeFieldAlone) {
    const int N = 32, S = N + 2;
    std::vector<float> u, v, p(S * S), div(S * S);
    divergenceFree(N, u, v);
    // project works in place, so the input is kept for the comparison.
    const std::vector<float> u0 = u, v0 = v;
    float largest = 0;
    for (float x : u0) largest = std::max(largest, std::abs(x));
    ASSERT_GT(largest, 0.05f);  // the field is not trivially zero
    project(N, u.data(), v.data(), p.data(), div.data());
    for (int k = 0; k < S * S; ++k) {
        ASSERT_NEAR(u[k], u0[k], 1e-5) << k;
        ASSERT_NEAR(v[k], v0[k], 1e-5) << k;
    }
}

TEST(Fluid, ProjectRemovesMostOfADivergentField) {
    const int N = 32, S = N + 2;
    std::vector<float> u(S * S, 0.0f), v(S * S, 0.0f), p(S * S), div(S * S);
    for (int i = 1; i <= N; ++i)  // a source in the middle, a swirl around it
        for (int j = 1; j <= N; ++j) {
            const double x = (i - 16.5) / 4, y = (j - 16.5) / 4, g = std::exp(-(x * x + y * y));
            u[at(N, i, j)] = static_cast<float>(g * (x - y));
            v[at(N, i, j)] = static_cast<float>(g * (y + x));
        }
    // The norm taken next reads border cells, which must mirror the field for the value before
    // projection to mean the same as the one after it.
    setBoundary(N, 1, u.data());
    setBoundary(N, 2, v.data());
    const double before = divergenceNorm(N, u, v);
    project(N, u.data(), v.data(), p.data(), div.data());
    EXPECT_LT(divergenceNorm(N, u, v), 0.5 * before);
}

// The relaxation keeps the in-place order (i outer, j inner): checked on rough data,
// where 20 sweeps are far from converged and any other order shows.
TEST(Fluid, RelaxationsFollowTheSweepOrder) {
    for (int N : {33, 64}) {
        const int S = N + 2;
        reference::Fluid r(N);
        std::vector<float> x(S * S), x0(S * S);
        for (int k = 0; k < S * S; ++k) {
            // The fractional part of a large sine gives repeatable noise between 0 and 1, with
            // neighbouring cells unrelated.
            x0[k] = r.u0[k] = static_cast<float>(std::sin(k * 12.9898) * 43758.5453 - std::floor(std::sin(k * 12.9898) * 43758.5453));
            x[k] = r.u[k] = static_cast<float>((k * 7919) % 101) / 101.0f;
        }
        diffuse(N, 1, x.data(), x0.data(), 0.445f, 0.02f);
        r.diffuse(1, r.u, r.u0, 0.445f, 0.02f);
        for (int k = 0; k < S * S; ++k) ASSERT_NEAR(x[k], r.u[k], 2e-6) << "diffuse N " << N << " element " << k;

        std::vector<float> u(S * S), v(S * S), p(S * S), div(S * S);
        // Both solvers get their velocity from the toolkit's own x and x0. Starting the reference
        // from its own diffused field would carry the small diffusion differences into the
        // projection check.
        for (int k = 0; k < S * S; ++k) {
            u[k] = r.u[k] = x0[k] - 0.5f;
            v[k] = r.v[k] = x[k] - 0.5f;
        }
        project(N, u.data(), v.data(), p.data(), div.data());
        r.project(r.u, r.v, r.u0, r.v0);
        for (int k = 0; k < S * S; ++k) {
            ASSERT_NEAR(u[k], r.u[k], 1e-4) << "project N " << N << " element " << k;
            // The reference uses u0 as its pressure grid here, hence the comparison with p.
            ASSERT_NEAR(p[k], r.u0[k], 1e-6) << "pressure N " << N << " element " << k;
        }
    }
}

struct StepCase {
    int N;
    float visc;
    float dt;
};

class AgainstReference : public ::testing::TestWithParam<StepCase> {};

// Several steps with fresh forces each frame, compared with the plain solver.
TEST_P(AgainstReference, VelocityStepMatches) {
    const StepCase& c = GetParam();
    FluidGrid g;
    g.allocate(c.N);
    reference::Fluid r(c.N);
    const int S = c.N + 2;
    for (int frame = 0; frame < 12; ++frame) {
        // The previous grids bring the forces in and are used as work space by the step, so
        // leftovers from the last frame would act as extra forces if they were not cleared.
        for (int k = 0; k < S * S; ++k) {
            g.uPrev[k] = g.vPrev[k] = 0.0f;
            r.u0[k] = r.v0[k] = 0.0f;
        }
        // The remainder plus 1 keeps the forced cell in the interior for any N: frame 10 with N =
        // 64 gives cell (7, 47).
        const int ci = 1 + (frame * 7) % c.N, cj = 1 + (frame * 11) % c.N;
        const float fx = 40.0f * std::sin(frame * 1.3f), fy = 40.0f * std::cos(frame * 0.7f);
        g.uPrev[at(c.N, ci, cj)] = r.u0[at(c.N, ci, cj)] = fx;
        g.vPrev[at(c.N, ci, cj)] = r.v0[at(c.N, ci, cj)] = fy;
        velocityStep(c.N, g.u, g.v, g.uPrev, g.vPrev, c.visc, c.dt);
        r.step(c.visc, c.dt);
    }
    double largest = 0, worst = 0;
    for (int k = 0; k < S * S; ++k) {
        largest = std::max(largest, static_cast<double>(std::abs(r.u[k])) + std::abs(r.v[k]));
        worst = std::max(worst, static_cast<double>(std::abs(g.u[k] - r.u[k])));
        worst = std::max(worst, static_cast<double>(std::abs(g.v[k] - r.v[k])));
        // The work grids are compared as well, so both solvers must leave the same contents in
        // them, not just the same velocity.
        worst = std::max(worst, static_cast<double>(std::abs(g.uPrev[k] - r.u0[k])));
        worst = std::max(worst, static_cast<double>(std::abs(g.vPrev[k] - r.v0[k])));
    }
    ASSERT_GT(largest, 1e-3);  // the forces did move something
    // The tolerance is relative to the largest speed found, because the size of the result varies
    // with viscosity and time step.
    EXPECT_LT(worst, 1e-4 * largest) << "largest " << largest;
}

INSTANTIATE_TEST_SUITE_P(SceneSizes, AgainstReference,
                         ::testing::Values(StepCase{64, 0.045f, 0.02f}, StepCase{50, 0.445f, 0.016f},
                                           StepCase{32, 0.445f, 0.03f}, StepCase{32, 0.04f, 0.02f}));

}  // namespace
