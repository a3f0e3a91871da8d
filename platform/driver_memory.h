// The GL driver under an address-space limit (ulimit -v).
//
// The software renderer starts one rasteriser thread per core (LP_NUM_THREADS sets
// another count, 32 at most), each context another as many, and with the C
// library's defaults every thread that allocates reserves a 64 MB arena of address
// space of its own. Under a limit those reservations fail at unforeseeable points
// inside the driver, which then crashes, hangs or reports something else (an
// incomplete framebuffer, no context). So, under a limit:
// - the allocator keeps two arenas shared by every thread (shareArenasUnderLimit),
//   which brings the driver's need from about 130 MB a thread to about 16 (the
//   stacks of the thread's pair, one per context);
// - what the driver then needs was measured, the whole show rendered with 2, 8, 15
//   and 32 threads under limits in steps of 25 MB: no failure at or above 500 MB +
//   16 MB a thread (crashes, hangs and wrong lines below), taken here as 520 MB +
//   16 MB a thread. Below that the program says so before touching GL
//   (driverNeeds); what can still fail above it is the show's own memory, which ends
//   with the "out of memory while ..." line.
// Where a GPU's driver is likely (a render node under /dev/dri, and no request for
// the software renderer) nothing here applies: its needs are not known.
#pragma once

#include <cstdint>

namespace platform {

struct DriverNeeds {
    std::uint64_t limit = 0;   // the address-space limit in bytes; 0 when there is none
    int threads = 0;           // the software renderer's rasteriser threads
    std::uint64_t needed = 0;  // what the driver needs with them, in bytes; 0 when not known
    bool fits() const { return limit == 0 || needed == 0 || limit >= needed; }
};

DriverNeeds driverNeeds();

// Called first thing: under a limit, two malloc arenas for every thread.
void shareArenasUnderLimit();

// What the driver needs with `threads` rasteriser threads.
std::uint64_t softwareRendererNeeds(int threads);

}  // namespace platform
