// The show's one pseudo-random generator, shared by every scene.
//
// A linear congruential generator: state = state * 214013 + 2531011 (mod 2^32),
// result = bits 16..30 of the new state (0..32767). The state starts at 1 when the
// program starts. Scenes draw from it in a fixed number and order during load and
// render, and two scene loads reseed it, so the load order of the scenes fixes
// every draw of the show: nothing else may touch this state.
#pragma once

#include <cstdint>

// Next value divided by 32767: a double in [0, 1], both ends reachable.
double random01();

// Next raw value, 0..32767 (the same step as random01).
int randomInt();

// The state becomes the seed; the next draw steps from it.
void seedRandom(std::uint32_t seed);

// The state as it is, without stepping it: for tests that pin where the show's
// sequence stands at a given point.
std::uint32_t randomState();
