// The program's name for its messages (see program_name.h).

#include "platform/program_name.h"

namespace platform {

namespace {
const char* name = "demo";
}  // namespace

void setProgramName(const char* programName) { name = programName; }
const char* programName() { return name; }

}  // namespace platform
