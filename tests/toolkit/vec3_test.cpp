/*
 * Checks vector operations that carry a kind tag beside the coordinates: the cases use 0 for a
 * vector the operations reject, 1 for an ordinary one and 2 for one marked as unit length. v
 * builds the inputs, and expectVec compares the three coordinates and the tag, so right
 * coordinates with a wrong kind still fail.
 */
#include "toolkit/vec3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Vec3 v(double x, double y, double z, int kind = 1) {
    Vec3 r;
    r.x = x;
    r.y = y;
    r.z = z;
    r.kind = kind;
    return r;
}

void expectVec(const Vec3& got, double x, double y, double z, int kind) {
    EXPECT_DOUBLE_EQ(got.x, x);
    EXPECT_DOUBLE_EQ(got.y, y);
    EXPECT_DOUBLE_EQ(got.z, z);
    EXPECT_EQ(got.kind, kind);
}

TEST(Vec3, DefaultIsOrdinaryZero) {
    expectVec(Vec3{}, 0, 0, 0, 1);
}

TEST(Vec3, InvalidOperandGivesZeroOfKindOne) {
    const Vec3 bad = v(1, 2, 3, 0);
    const Vec3 good = v(4, 5, 6);
    const double s = 2.0;
    // Starting from nines of kind 2 makes a result that is returned untouched fail the check.
    Vec3 r = v(9, 9, 9, 2);
    expectVec(add(bad, good, r), 0, 0, 0, 1);
    r = v(9, 9, 9, 2);
    expectVec(add(good, bad, r), 0, 0, 0, 1);
    r = v(9, 9, 9, 2);
    expectVec(subtract(good, bad, r), 0, 0, 0, 1);
    r = v(9, 9, 9, 2);
    expectVec(cross(bad, good, r), 0, 0, 0, 1);
    r = v(9, 9, 9, 2);
    expectVec(scale(bad, &s, r), 0, 0, 0, 1);
    EXPECT_EQ(squaredLength(bad), 0.0);
    EXPECT_DOUBLE_EQ(length(bad), std::sqrt(14.0));  // length ignores the kind
}

TEST(Vec3, Arithmetic) {
    Vec3 r;
    expectVec(add(v(1, 2, 3), v(10, 20, 30, 2), r), 11, 22, 33, 1);
    expectVec(subtract(v(1, 2, 3), v(10, 20, 30), r), -9, -18, -27, 1);
    expectVec(cross(v(1, 0, 0), v(0, 1, 0), r), 0, 0, 1, 1);
    expectVec(cross(v(1, 2, 3), v(4, 5, 6), r), -3, 6, -3, 1);
    Vec3 a = v(1, 2, 3);
    // If x were written before y is computed, y would come out as 3*4 - (-3)*6 = 30 instead of 3*4
    // - 1*6 = 6.
    expectVec(cross(a, v(4, 5, 6), a), -3, 6, -3, 1);  // result aliasing an operand
}

TEST(Vec3, NormaliseRules) {
    Vec3 a = v(3, 0, 4);
    expectVec(normalise(a), 0.6, 0, 0.8, 2);

    Vec3 zero = v(0, 0, 0);
    expectVec(normalise(zero), 0, 0, 0, 2);
    EXPECT_EQ(squaredLength(zero), 1.0);  // the mark is trusted

    // Not zero, yet short enough to count as zero: the expected result is not (1, 0, 0).
    Vec3 tiny = v(5e-9, 0, 0);
    expectVec(normalise(tiny), 0, 0, 0, 2);

    Vec3 marked = v(0.6, 0, 0.8, 2);
    marked.x = 10.0;  // changed since; still not touched again
    expectVec(normalise(marked), 10.0, 0, 0.8, 2);

    Vec3 invalid = v(3, 0, 4, 0);
    expectVec(normalise(invalid), 3, 0, 4, 0);
}

TEST(Vec3, ScaleKeepsTheUnitMark) {
    Vec3 unit = v(0, 1, 0);
    normalise(unit);
    const double three = 3.0;
    Vec3 r;
    scale(unit, &three, r);
    expectVec(r, 0, 3, 0, 2);
    // The kept mark makes the squared length 1 although the coordinates give 9; length works from
    // the coordinates.
    EXPECT_EQ(squaredLength(r), 1.0);
    EXPECT_DOUBLE_EQ(length(r), 3.0);
    expectVec(scale(v(1, -2, 0.5), &three, r), 3, -6, 1.5, 1);
}

}  // namespace
