// A draw-call profiler for the show, preloaded into demo-capture (scripts/drawprof.sh).
// Around every draw (glBegin/glEnd, arrays, elements, display lists, clears, copies,
// uploads) it finishes GL, then counts the process's CPU time and the samples passed
// (an occlusion query in the current context) until the draw has finished, and adds
// them to the call site: the three callers above the GL call. At exit it writes one
// line per site: calls, CPU seconds, samples, the callers as module+offset.
//
// Finishing around every draw takes away the overlap of the driver's threads, so a
// small draw looks dearer than it is; large draws and call counts are what it shows
// truly. Draws made while a display list is being compiled are not measured.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <time.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

using Site = std::array<void*, 3>;
struct Cost {
    long calls = 0;
    double cpu = 0.0;
    double samples = 0.0;
};

std::map<Site, Cost>* costs;
std::map<void*, GLuint>* queries;  // one per context
Site site;
double started = 0.0;
bool measuring = false;

double cpuNow() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

template <class F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

GLuint contextQuery() {
    if (!queries) queries = new std::map<void*, GLuint>;
    void* context = glXGetCurrentContext();
    const auto found = queries->find(context);
    if (found != queries->end()) return found->second;
    static const auto gen = real<void (*)(GLsizei, GLuint*)>("glGenQueries");
    GLuint query = 0;
    gen(1, &query);
    (*queries)[context] = query;
    return query;
}

bool compilingList() {
    static const auto get = real<void (*)(GLenum, GLint*)>("glGetIntegerv");
    GLint list = 0;
    get(GL_LIST_INDEX, &list);
    return list != 0;
}

// Returns whether the draw is measured; stop() must follow when it is. `depth`: the
// frames between this one and the caller of the GL function.
__attribute__((noinline)) bool start(int depth) {
    if (measuring || compilingList()) return false;
    static const auto finish = real<void (*)()>("glFinish");
    static const auto begin = real<void (*)(GLenum, GLuint)>("glBeginQuery");
    finish();
    void* frames[6];
    const int n = backtrace(frames, 6);
    site = {};
    for (int i = depth; i < n && i - depth < 3; ++i) site[i - depth] = frames[i];
    begin(GL_SAMPLES_PASSED, contextQuery());
    measuring = true;
    started = cpuNow();
    return true;
}

void stop() {
    static const auto finish = real<void (*)()>("glFinish");
    static const auto end = real<void (*)(GLenum)>("glEndQuery");
    static const auto result = real<void (*)(GLuint, GLenum, GLuint*)>("glGetQueryObjectuiv");
    end(GL_SAMPLES_PASSED);
    finish();
    const double cpu = cpuNow() - started;
    GLuint samples = 0;
    result(contextQuery(), GL_QUERY_RESULT, &samples);
    measuring = false;
    if (!costs) costs = new std::map<Site, Cost>;
    Cost& cost = (*costs)[site];
    cost.calls += 1;
    cost.cpu += cpu;
    cost.samples += samples;
}

struct Report {
    ~Report() {
        if (!costs) return;
        const char* path = std::getenv("DRAWPROF_OUT");
        FILE* out = std::fopen(path ? path : "drawprof.txt", "w");
        if (!out) return;
        for (const auto& [where, cost] : *costs) {
            std::fprintf(out, "%ld %.6f %.0f", cost.calls, cost.cpu, cost.samples);
            for (void* p : where) {
                Dl_info info;
                if (!p || !dladdr(p, &info)) continue;
                const char* slash = std::strrchr(info.dli_fname, '/');
                std::fprintf(out, " %s+0x%lx", slash ? slash + 1 : info.dli_fname,
                             static_cast<long>(static_cast<char*>(p) - static_cast<char*>(info.dli_fbase)));
            }
            std::fprintf(out, "\n");
        }
        std::fclose(out);
    }
} report;

// Measures one call of the real function `name`.
template <class F, class... A>
__attribute__((noinline)) void measured(const char* name, A... args) {
    const auto call = real<F>(name);
    const bool on = start(3);
    call(args...);
    if (on) stop();
}

bool inBegin = false;

}  // namespace

extern "C" {
__attribute__((noinline)) void glBegin(GLenum mode) {
    static const auto call = real<void (*)(GLenum)>("glBegin");
    inBegin = start(2);
    call(mode);
}
void glEnd() {
    static const auto call = real<void (*)()>("glEnd");
    call();
    if (inBegin) stop();
    inBegin = false;
}
void glDrawArrays(GLenum m, GLint f, GLsizei c) { measured<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays", m, f, c); }
void glDrawElements(GLenum m, GLsizei c, GLenum t, const void* i) {
    measured<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements", m, c, t, i);
}
void glCallList(GLuint list) { measured<void (*)(GLuint)>("glCallList", list); }
void glClear(GLbitfield mask) { measured<void (*)(GLbitfield)>("glClear", mask); }
void glCopyTexSubImage2D(GLenum a, GLint b, GLint c, GLint d, GLint e, GLint f, GLsizei g, GLsizei h) {
    measured<void (*)(GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei, GLsizei)>("glCopyTexSubImage2D", a, b, c,
                                                                                      d, e, f, g, h);
}
void glTexImage2D(GLenum a, GLint b, GLint c, GLsizei d, GLsizei e, GLint f, GLenum g, GLenum h, const void* p) {
    measured<void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>(
        "glTexImage2D", a, b, c, d, e, f, g, h, p);
}
}
