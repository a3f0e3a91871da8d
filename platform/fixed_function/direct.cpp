// The rows of the entry-point table as the system's GL and GLU offer them: what
// the show calls unless the layer is chosen.
#define FIXEDFN_NO_NAME_MAPPING
#include "platform/fixed_function/entries.h"

namespace fixedfn {

Entries api = {
#define FIXEDFN_ROW(ret, name, params, args) ::gl##name,
    FIXEDFN_GL_ENTRIES(FIXEDFN_ROW)
#undef FIXEDFN_ROW
#define FIXEDFN_ROW(ret, name, params, args) ::glu##name,
        FIXEDFN_GLU_ENTRIES(FIXEDFN_ROW)
#undef FIXEDFN_ROW
};

}  // namespace fixedfn
