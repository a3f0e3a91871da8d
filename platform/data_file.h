// Opening the data pack's files.
//
// Every reader of the data pack (pictures, masks, meshes, scene exports, the
// soundtrack) opens its file here, so none of them can be handed something that is
// not a file: a FIFO would block the show while it loads, a device such as
// /dev/zero never ends, and a folder opens but has no bytes and no size.
#pragma once

#include <cstdio>

namespace platform {

// The two reasons openDataFile gives; callers may compare against them.
extern const char* const kCannotOpen;       // "cannot open": missing, or no permission
extern const char* const kNotARegularFile;  // "not a regular file"

// Opens path for reading in binary mode. Null when it cannot be opened or is not a
// regular file, with `why` set to one of the reasons above; never waits on a FIFO.
std::FILE* openDataFile(const char* path, const char** why);

}  // namespace platform
