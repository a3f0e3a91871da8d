// projectToWindow against GLU's own gluProject (pure arithmetic, no context needed):
// the same bits for the matrices the lake scene uses, and the w = 0 refusal.
#include "toolkit/project.h"

#include "platform/gl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A perspective of `fovy` degrees, aspect 1, near 0.01, far 120, as gluPerspective makes it.
void perspective(double fovy, double m[16]) {
    const double f = 1.0 / std::tan(fovy * M_PI / 360.0);
    for (int i = 0; i < 16; ++i) m[i] = 0.0;
    m[0] = f;
    m[5] = f;
    m[10] = (120.0 + 0.01) / (0.01 - 120.0);
    m[11] = -1.0;
    m[14] = 2.0 * 120.0 * 0.01 / (0.01 - 120.0);
}

TEST(ProjectToWindow, GivesGlusBitsForACameraAndASmallViewport) {
    double projection[16];
    perspective(70.0, projection);
    // A turned and shifted camera (columns: a rotation about z and x, then a translation).
    const double c = std::cos(0.7), s = std::sin(0.7);
    const double model[16] = {c, s * 0.6, s * 0.8, 0, -s, c * 0.6, c * 0.8, 0, 0, -0.8, 0.6, 0, 0.3, -0.2, -4.5, 1};
    const int viewports[][4] = {{0, 0, 5, 5}, {0, 0, 512, 512}, {10, 20, 800, 600}};
    const double points[][3] = {{-0.5, -0.5, 0.0}, {0.484375, 0.48387096, 0.0}, {0.1, -0.3, 0.05}, {2.0, 1.0, -3.0}};
    for (const auto& viewport : viewports) {
        for (const auto& p : points) {
            double ours[3] = {0, 0, 0}, glu[3] = {0, 0, 0};
            GLint glViewport[4] = {viewport[0], viewport[1], viewport[2], viewport[3]};
            ASSERT_TRUE(projectToWindow(p[0], p[1], p[2], model, projection, viewport, &ours[0], &ours[1], &ours[2]));
            ASSERT_EQ(gluProject(p[0], p[1], p[2], model, projection, glViewport, &glu[0], &glu[1], &glu[2]), GL_TRUE);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(ours[i], glu[i]) << "point " << p[0] << "," << p[1] << " axis " << i;
        }
    }
}

TEST(ProjectToWindow, CentreOfTheViewLandsMidViewportAndWZeroIsRefused) {
    double projection[16];
    perspective(90.0, projection);
    double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const int viewport[4] = {0, 0, 5, 5};
    double x = -1, y = -1, z = -1;
    ASSERT_TRUE(projectToWindow(0.0, 0.0, -2.0, identity, projection, viewport, &x, &y, &z));
    EXPECT_DOUBLE_EQ(x, 2.5);
    EXPECT_DOUBLE_EQ(y, 2.5);
    // One unit right at distance 2 with a 90-degree view: a quarter of the way in from the right edge.
    ASSERT_TRUE(projectToWindow(1.0, 0.0, -2.0, identity, projection, viewport, &x, &y, &z));
    EXPECT_DOUBLE_EQ(x, 3.75);
    x = y = z = 7.0;
    EXPECT_FALSE(projectToWindow(1.0, 1.0, 0.0, identity, projection, viewport, &x, &y, &z)) << "a point at the eye plane";
    EXPECT_EQ(x, 7.0);
}

}  // namespace
