// The running program's name (see program_name.h).

#include "platform/program_name.h"

namespace platform {

namespace {
const char* name = "demo";
}  // namespace

const char* programName() { return name; }
void setProgramName(const char* programName) { name = programName; }

}  // namespace platform
