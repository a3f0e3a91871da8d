// ParticlePool: fixed-capacity slots for short-lived sprites (bubbles, sparks,
// flakes). The pool only hands out slots and expires them; each scene decides what
// a particle's vectors mean, moves it and draws it.
//
// A scene starts a particle itself: index = findFree(), then free = false, age = 0,
// a lifetime and its vectors. Expiry is lazy: isAlive() frees a slot the first time
// it sees the age strictly past the lifetime (age == lifetime is still alive).
// The slots array holds capacity + 1 particles; the extra last one is never handed
// out. Nothing is allocated after construction.
#pragma once

#include "toolkit/vec3.h"

#include <cstdint>
#include <vector>

struct Particle {
    bool free = true;
    Vec3 vectors[6];        // roles chosen by the scene (usually velocity, position)
    double age = 0.0;       // seconds since start, advanced by the scene
    double lifetime = 0.0;  // seconds after which the slot is freed
    std::int32_t tag = 0;   // not used by the pool; a scene may keep a small number here
};

struct ParticlePool {
    std::vector<Particle> slots;
    std::int32_t capacity = 0;

    ParticlePool() : ParticlePool(0) {}  // for a scene member filled in its load
    explicit ParticlePool(std::int32_t n);

    // First free slot testing 0, n-1, 1, n-2, ... (front and back alternately), or -1.
    int findFree() const;

    // Clamps index into 0..n-1 (written back), then reports whether that slot holds a
    // live particle, freeing it when its age is past its lifetime.
    bool isAlive(int& index);
};
