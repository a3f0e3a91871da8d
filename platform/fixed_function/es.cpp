// Looks the OpenGL ES calls up once (see es.h).
#include "platform/fixed_function/es.h"

namespace fixedfn {

Es es;

bool loadEs(void* (*resolve)(const char*), const char** missing) {
// The # operator turns a row's name into text and the adjacent literals join, so the Enable row
// asks for "glEnable". The first null result ends the load and leaves later members untouched.
#define FIXEDFN_ES_ROW(ret, name, params)                                        \
    es.name = reinterpret_cast<ret(APIENTRY*) params>(resolve("gl" #name));     \
    if (!es.name) {                                                              \
        if (missing) *missing = "gl" #name;                                      \
        return false;                                                            \
    }
    FIXEDFN_ES_ENTRIES(FIXEDFN_ES_ROW)
#undef FIXEDFN_ES_ROW
    return true;
}

}  // namespace fixedfn
