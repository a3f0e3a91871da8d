// The name a program's messages start with ("demo", "demo-capture"), set once at
// start; "demo" until then.
#pragma once

namespace platform {

void setProgramName(const char* name);
const char* programName();

}  // namespace platform
