#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The generator written out with 64-bit arithmetic and an explicit modulus, as a
// check on the 32-bit wrap-around of the real one.
struct Lcg {
    std::uint64_t state;
    int next() {
        state = (state * 214013ull + 2531011ull) % 4294967296ull;
        return static_cast<int>((state / 65536ull) % 32768ull);
    }
};

// The multiplier is odd, so the step can be undone: the state that steps to `after`.
std::uint32_t stateBefore(std::uint32_t after) {
    std::uint32_t inverse = 214013u;  // Newton iteration for the inverse modulo 2^32
    for (int i = 0; i < 5; ++i) inverse *= 2u - 214013u * inverse;
    return (after - 2531011u) * inverse;
}

// Each ctest case runs in its own process, so this sees the state the program starts with.
TEST(Random, StartsFromStateOne) {
    // The classic sequence of this generator from seed 1.
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int value : expected) EXPECT_EQ(randomInt(), value);
}

TEST(Random, Random01IsTheRawValueOver32767AndSharesTheState) {
    seedRandom(1);
    Lcg reference{1};
    for (int i = 0; i < 1000; ++i) {
        if (i % 2 == 0) {
            EXPECT_DOUBLE_EQ(random01(), reference.next() / 32767.0) << "draw " << i;
        } else {
            EXPECT_EQ(randomInt(), reference.next()) << "draw " << i;  // one sequence for both
        }
    }
}

TEST(Random, SeedFourAsTheSceneLoadsUseIt) {
    seedRandom(4);
    Lcg reference{4};
    EXPECT_EQ(reference.next(), 51);  // 4 * 214013 + 2531011 = 3387063, bits 16..30
    seedRandom(4);
    EXPECT_EQ(randomInt(), 51);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(randomInt(), reference.next());
}

TEST(Random, SeedingRestartsTheSequence) {
    seedRandom(12345);
    const double a = random01();
    const double b = random01();
    seedRandom(12345);
    EXPECT_EQ(random01(), a);
    EXPECT_EQ(random01(), b);
}

TEST(Random, BothEndsOfTheRangeAreReached) {
    seedRandom(stateBefore(0x00000000u));
    EXPECT_EQ(random01(), 0.0);
    seedRandom(stateBefore(0x7fff0000u));
    EXPECT_EQ(random01(), 1.0);
    seedRandom(stateBefore(0xffff0000u));  // bit 31 is not part of the result
    EXPECT_EQ(randomInt(), 32767);
}

}  // namespace
