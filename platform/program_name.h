// The name of the running program ("demo", "demo-fixed", "demo-capture"), which
// starts every line it writes on stderr, so a message in a log says who wrote it.
#pragma once

namespace platform {

// "demo" until the program sets its own (start_up.h does, first thing).
const char* programName();
// `name` must outlive the program (a literal).
void setProgramName(const char* name);

}  // namespace platform
