/*
 * Steps one shared 32-bit state per draw, which random01 scales to a fraction.
 */
#include "toolkit/random.h"

namespace {

std::uint32_t state = 1;  // unsigned arithmetic wraps modulo 2^32 by definition

}  // namespace

int randomInt() {
    // From state 1 this gives 2745024, whose upper bits yield 41.
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7fffu);
}

double random01() {
    return randomInt() / 32767.0;
}

void seedRandom(std::uint32_t seed) {
    state = seed;
}

std::uint32_t randomState() {
    return state;
}
