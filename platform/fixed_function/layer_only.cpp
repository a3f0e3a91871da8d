// The entry table where the system has no GL 1.1 of its own (a browser's WebGL 2):
// empty until useLayer() points every row at the layer, which the platform does
// before the first GL call.
#define FIXEDFN_NO_NAME_MAPPING
#include "platform/fixed_function/entries.h"

namespace fixedfn {

Entries api = {};

}  // namespace fixedfn
