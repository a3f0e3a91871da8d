/*
 * Checks the two event envelopes, a damped cosine cos(x) / (1 + b x) and a plain decay 1 / (1 + b
 * x), against worked-out values. Each table row holds the arguments of one call, and the single
 * test body picks the function by the row's flag. Many rows sit close to where the result switches
 * to 0: the cut-off, a zero denominator and times long before the anchor.
 */
#include "scenes/scene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct EnvelopeCase {
    // Becomes the end of the generated test's name, so it must be unique and use only letters,
    // digits and underscores.
    const char* name;
    bool damped;  // dampedCosine, else hyperbolicDecay
    double anchor, t, b, r;
    double expected;
};

class Envelopes : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(Envelopes, Evaluate) {
    const EnvelopeCase& c = GetParam();
    // Only the anchor is set; the other members keep their defaults. For decay_half, x = 1 / 7.7
    // makes b x = 1 and the result 1 / 2.
    Envelope envelope;
    envelope.anchor = c.anchor;
    const double got = c.damped ? dampedCosine(envelope, c.t, c.b, c.r) : hyperbolicDecay(envelope, c.t, c.b, c.r);
    EXPECT_NEAR(got, c.expected, 1e-12) << c.name;
}

// x = (t - anchor) r
INSTANTIATE_TEST_SUITE_P(
    Cases, Envelopes,
    ::testing::Values(
        EnvelopeCase{"damped_at_trigger", true, 10.0, 10.0, 1.4, 44.0, 1.0},
        EnvelopeCase{"damped_quarter_turn", true, 0.0, M_PI / 88.0, 1.4, 44.0,
                     std::cos(M_PI / 2) / (1.0 + 1.4 * M_PI / 2)},
        EnvelopeCase{"damped_one", true, 0.0, 1.0 / 44.0, 1.4, 44.0, std::cos(1.0) / 2.4},
        // Cut-off: 1 / (1 + b x) < 0.001 means 1 + b x > 1000.
        EnvelopeCase{"damped_just_before_cutoff", true, 0.0, 998.0 / 1.4 / 44.0, 1.4, 44.0,
                     std::cos(998.0 / 1.4) / 999.0},
        EnvelopeCase{"damped_after_cutoff", true, 0.0, 1000.5 / 1.4 / 44.0, 1.4, 44.0, 0.0},
        // Before the anchor: x < 0; between -1/b and 0 the formula still holds.
        EnvelopeCase{"damped_slightly_before", true, 1.0, 1.0 - 0.1 / 44.0, 1.4, 44.0, std::cos(-0.1) / (1.0 - 0.14)},
        EnvelopeCase{"damped_denominator_zero", true, 0.0, -0.5, 2.0, 1.0, 0.0},
        EnvelopeCase{"damped_long_before", true, 100.0, 0.0, 1.4, 44.0, 0.0},
        EnvelopeCase{"decay_at_trigger", false, 5.0, 5.0, 7.7, 1.0, 1.0},
        EnvelopeCase{"decay_half", false, 0.0, 1.0 / 7.7, 7.7, 1.0, 0.5},
        EnvelopeCase{"decay_event20", false, 0.0, 1.0, 6.7, 1.0, 1.0 / 7.7},
        // Cut-off: 1 / (1 + b x) < 0.0075.
        EnvelopeCase{"decay_above_cutoff", false, 0.0, 132.0 / 7.7, 7.7, 1.0, 1.0 / 133.0},
        EnvelopeCase{"decay_below_cutoff", false, 0.0, 133.0 / 7.7, 7.7, 1.0, 0.0},
        EnvelopeCase{"decay_before_anchor", false, 0.0, -0.05, 7.7, 1.0, 1.0 / (1.0 - 0.385)},
        EnvelopeCase{"decay_denominator_zero", false, 0.0, -0.5, 2.0, 1.0, 0.0},
        EnvelopeCase{"decay_long_before", false, 50.0, 0.0, 7.7, 1.0, 0.0}),
    [](const ::testing::TestParamInfo<EnvelopeCase>& info) { return std::string(info.param.name); });

}  // namespace
