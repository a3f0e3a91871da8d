// The blob scenes' surface as a plain loop, for their benchmarks: 42 scratch draws,
// noise, seven metaballs at the scenes' centres, then the polygoniser.
#pragma once

#include "toolkit/iso.h"
#include "toolkit/random.h"

inline void plainBlobSurface(IsoGrid& grid, double noise, double strength) {
    const double centres[7][3] = {{10, 16, 16}, {23, 11, 18}, {14, 13, 8}, {17, 10, 14},
                                  {4, 23, 22},  {23, 21, 16}, {16, 18, 22}};
    seedRandom(1);
    grid.setup(32, 32, 32, -4, 4, -4, 4, -4, 4, 1.0f);
    for (int i = 0; i < 42; ++i) random01();
    for (int z = 0; z < 32; ++z)
        for (int y = 0; y <= 32; ++y)
            for (int x = 0; x <= 32; ++x) grid.baseField[(z * 33 + y) * 33 + x] = noise * random01();
    for (int z = 0; z < 32; ++z)
        for (int y = 0; y <= 32; ++y)
            for (int x = 0; x <= 32; ++x) {
                double sum = 0;
                for (const auto& q : centres) {
                    const double dx = z - q[0], dy = y - q[1], dz = x - q[2];
                    sum += 1.0 / (dx * dx + dy * dy + dz * dz);
                }
                const int k = (z * 33 + y) * 33 + x;
                grid.field[k] = grid.baseField[k] + strength * sum;
            }
    grid.polygonise();
}
