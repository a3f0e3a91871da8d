#include "toolkit/particles.h"

#include <cstddef>

ParticlePool::ParticlePool(std::int32_t n) : slots(static_cast<std::size_t>(n < 0 ? 0 : n) + 1), capacity(n) {}

int ParticlePool::findFree() const {
    const int n = capacity;
    for (int round = 0; round < n; ++round) {
        // Front and back alternately; past the middle each slot comes up a second time.
        if (slots[round].free) return round;
        if (slots[n - 1 - round].free) return n - 1 - round;
    }
    return -1;
}

bool ParticlePool::isAlive(int& index) {
    if (capacity < 1) {  // no usable slot at all
        index = 0;
        return false;
    }
    if (index < 0) index = 0;
    if (index > capacity - 1) index = capacity - 1;
    Particle& p = slots[index];
    if (p.free) return false;
    if (p.age > p.lifetime) {
        p.free = true;
        return false;
    }
    return true;
}
