/*
 * Checks spline evaluation over up to three parallel key tracks against a second form of the same
 * curve. A parameter's whole part picks the segment and its fraction the place within it, with
 * keys mirrored at the start and wrapped at the end. makePath builds the paths, which the tests
 * then evaluate as they are or after changing the counts. Outputs preset to marker values reveal
 * what evaluate wrote and what it left alone.
 */
#include "toolkit/spline.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

Vec3 v(double x, double y, double z) {
    Vec3 r;
    r.x = x;
    r.y = y;
    r.z = z;
    return r;
}

// Catmull-Rom in its matrix form, as a check on the Hermite form of the code.
double basis(double p0, double p1, double p2, double p3, double f) {
    return 0.5 * (2 * p1 + (-p0 + p2) * f + (2 * p0 - 5 * p1 + 4 * p2 - p3) * f * f +
                  (-p0 + 3 * p1 - 3 * p2 + p3) * f * f * f);
}

// Irregular keys so that a wrong index shows in every component.
SplinePath makePath(int keys) {
    SplinePath path;
    for (int k = 0; k < keys; ++k) {
        path.appendKey(0, v(k * k + 0.5, 3.0 - 2.0 * k, (k % 3) * 1.7));
        path.appendKey(1, v(10.0 * k, -k, k * 0.25));
        path.appendKey(2, v(-k, k * k * k * 0.1, 2.0));
    }
    // The counts are plain fields set apart from the appended keys, which lets later tests make
    // them disagree with the tracks.
    path.keyCount = keys;
    path.trackCount = 3;
    return path;
}

struct EvalCase {
    const char* name;
    int keys;
    double u;
    int k[4];  // the keys the parameter should use
};

class SplineEvaluate : public ::testing::TestWithParam<EvalCase> {};

TEST_P(SplineEvaluate, UsesTheRightKeys) {
    const EvalCase& c = GetParam();
    const SplinePath path = makePath(c.keys);
    Vec3 out[3];
    // Starts from 0 so that a 1 afterwards proves evaluate set the field.
    for (Vec3& o : out) o.kind = 0;
    path.evaluate(c.u, out[0], out[1], out[2]);
    const double f = c.u - static_cast<int>(c.u);
    for (int t = 0; t < 3; ++t) {
        const std::vector<Vec3>& keys = path.tracks[t];
        // The curve runs from `b` to `d`, with `a` and `e` as the outer neighbours.
        const Vec3 &a = keys[c.k[0]], &b = keys[c.k[1]], &d = keys[c.k[2]], &e = keys[c.k[3]];
        EXPECT_NEAR(out[t].x, basis(a.x, b.x, d.x, e.x, f), 1e-9) << c.name << " track " << t;
        EXPECT_NEAR(out[t].y, basis(a.y, b.y, d.y, e.y, f), 1e-9) << c.name << " track " << t;
        EXPECT_NEAR(out[t].z, basis(a.z, b.z, d.z, e.z, f), 1e-9) << c.name << " track " << t;
        EXPECT_EQ(out[t].kind, 1);
    }
}

// With 8 keys, u = 0.5 has no key before key 0, so key 1 stands in for it. At u = 6.5 the fourth
// key would be 8 and wraps to 0. Past the end the whole part wraps first: 9 % 8 = 1 gives keys 0
// to 3, and with 5 keys 13 % 5 = 3 gives 2, 3, 4, 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplineEvaluate,
    ::testing::Values(EvalCase{"interior", 8, 2.25, {1, 2, 3, 4}},
                      EvalCase{"mirror_before_first_key", 8, 0.5, {1, 0, 1, 2}},
                      EvalCase{"last_plain_segment", 8, 4.75, {3, 4, 5, 6}},
                      EvalCase{"wraps_near_the_end", 8, 5.5, {4, 5, 6, 7}},
                      EvalCase{"wraps_round", 8, 6.5, {5, 6, 7, 0}},
                      EvalCase{"four_keys_second_branch", 4, 2.5, {1, 2, 3, 0}},
                      EvalCase{"past_the_end_wraps_k", 8, 9.25, {0, 1, 2, 3}},
                      EvalCase{"far_past_the_end", 5, 13.5, {2, 3, 4, 0}}),
    [](const ::testing::TestParamInfo<EvalCase>& info) { return std::string(info.param.name); });

TEST(Spline, PassesThroughKeysAndHitsTheMidpoint) {
    const SplinePath path = makePath(6);
    Vec3 p, q, r;
    path.evaluate(1.0, p, q, r);
    const Vec3& key1 = path.tracks[0][1];
    EXPECT_EQ(p.x, key1.x);
    EXPECT_EQ(p.y, key1.y);
    EXPECT_EQ(p.z, key1.z);
    path.evaluate(1.5, p, q, r);
    const std::vector<Vec3>& k = path.tracks[0];
    // At f = 0.5 the Catmull-Rom weights reduce to -1, 9, 9 and -1 sixteenths.
    EXPECT_NEAR(p.x, (-k[0].x + 9 * k[1].x + 9 * k[2].x - k[3].x) / 16, 1e-12);
    EXPECT_NEAR(p.y, (-k[0].y + 9 * k[1].y + 9 * k[2].y - k[3].y) / 16, 1e-12);
    EXPECT_NEAR(p.z, (-k[0].z + 9 * k[1].z + 9 * k[2].z - k[3].z) / 16, 1e-12);
}

TEST(Spline, OutputsBeyondTrackCountAreUntouched) {
    SplinePath path = makePath(6);
    // These values lie far from the curves at u = 2.5, so an x that differs from -99 means the
    // output was written.
    const Vec3 sentinel = v(-99, -98, -97);
    for (int count : {1, 2, 3}) {
        path.trackCount = count;
        Vec3 out[3] = {sentinel, sentinel, sentinel};
        path.evaluate(2.5, out[0], out[1], out[2]);
        for (int t = 0; t < 3; ++t) {
            const bool filled = t < count;
            EXPECT_EQ(out[t].x != sentinel.x, filled) << "trackCount " << count << " output " << t;
        }
    }
}

TEST(Spline, ClearEmptiesAndRestoresThreeTracks) {
    SplinePath path = makePath(6);
    // Lowered first, so that finding 3 afterwards shows clear() restored it.
    path.trackCount = 1;
    path.clear();
    EXPECT_EQ(path.trackCount, 3);
    for (const std::vector<Vec3>& track : path.tracks) EXPECT_TRUE(track.empty());
    path.appendKey(3, v(1, 1, 1));  // no such track: ignored
    path.appendKey(-1, v(1, 1, 1));
    for (const std::vector<Vec3>& track : path.tracks) EXPECT_TRUE(track.empty());
}

TEST(Spline, NeverReadsOutsideTheTracks) {
    // keyCount beyond what was appended, negative parameters, keyCount 0: the output
    // is either written from real keys or left alone (memory checkers see the reads).
    SplinePath path = makePath(5);
    // -7.25 lies more than one whole round of 5 keys below zero: adding keyCount once to -7 would
    // still leave -2.
    for (double u : {-0.5, -1.5, -7.25}) {
        Vec3 a = v(7, 7, 7), b, c;
        path.evaluate(u, a, b, c);
        EXPECT_EQ(a.kind, 1);
    }
    // Five keys were appended, numbered 0 to 4. At u = 3.5 the segment needs keys 2 to 5, and the
    // claimed count of 9 prevents a wrap to key 0, so the output must keep its 7.
    path.keyCount = 9;
    Vec3 a = v(7, 7, 7), b = v(7, 7, 7), c = v(7, 7, 7);
    path.evaluate(3.5, a, b, c);
    EXPECT_EQ(a.x, 7.0);
    // A zero count gives nothing to wrap the parameter by, so evaluate has to leave the outputs
    // alone.
    path.keyCount = 0;
    path.evaluate(1.0, a, b, c);
    EXPECT_EQ(a.x, 7.0);
    // A keyCount past the keys appended still evaluates where the four keys exist.
    path.keyCount = 20;
    path.evaluate(2.0, a, b, c);  // keys 1, 2, 3, 4
    EXPECT_EQ(a.x, path.tracks[0][2].x);
    // The call above wrote 4.5 here, so the marker is set again before checking that nothing is
    // written.
    a = v(7, 7, 7);
    path.evaluate(3.5, a, b, c);  // keys 2, 3, 4 and 5, which is missing
    EXPECT_EQ(a.x, 7.0);
}

}  // namespace
