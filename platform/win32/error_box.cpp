// Holding back what a windowed program says on stderr when it has nowhere to go,
// and showing it in one box when the program fails (see error_box.h).
//
// - The held text goes to a temporary file that the system deletes when the process
//   ends, however it ends: nothing stays behind and nothing is lost to a full pipe.
// - The exit status reaches no exit handler, so the linker hands every call of exit
//   (the return from main among them) to __wrap_exit below, which knows it.

#include "platform/error_box.h"
#include "platform/process.h"

#include "platform/answers.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace platform {

namespace {

HANDLE held = INVALID_HANDLE_VALUE;
bool shown = false;

// The subsystem in the program's own header: a windowed program gets no console
// when started from the desktop; a console program always has one there.
bool windowedProgram() {
    const auto* base = reinterpret_cast<const unsigned char*>(GetModuleHandleA(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    return nt->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI;
}

}  // namespace

bool holdStderrForBox() {
    if (held != INVALID_HANDLE_VALUE) return true;
    if (!windowedProgram()) return false;
    char folder[MAX_PATH + 1];
    char name[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length > MAX_PATH || GetTempFileNameA(folder, "dem", 0, name) == 0) return false;
    HANDLE file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DeleteFileA(name);
        return false;
    }
    // The C library writes through a handle of its own; this one stays for reading.
    HANDLE writer = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), file, GetCurrentProcess(), &writer, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        CloseHandle(file);
        return false;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(writer), _O_WRONLY | _O_TEXT);
    if (fd < 0) {
        CloseHandle(writer);
        CloseHandle(file);
        return false;
    }
    if (fd != 2) {
        const bool moved = _dup2(fd, 2) == 0;
        _close(fd);
        if (!moved) {
            CloseHandle(file);
            return false;
        }
    }
    // A stream whose descriptor had no handle at start is left unbound (-2) by the
    // C library, and would write nowhere; it writes to descriptor 2 from now on.
    if (_fileno(stderr) < 0) stderr->_file = 2;
    held = file;
    return true;
}

bool stderrHeldForBox() { return held != INVALID_HANDLE_VALUE; }

void showHeldErrors(int status) {
    if (held == INVALID_HANDLE_VALUE || shown) return;
    shown = true;
    std::fflush(stderr);
    // The end of what was said holds the failure; a few screens of it at most.
    static char said[16384];
    static char text[2048];
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(held, &size)) return;
    const LONGLONG skip = size.QuadPart > static_cast<LONGLONG>(sizeof said) ? size.QuadPart - sizeof said : 0;
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(skip & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(skip >> 32);
    DWORD got = 0;
    if (!ReadFile(held, said, sizeof said, &got, &at)) return;
    const char* box = errorBoxText(said, got, status, autoAnswer() != AutoAnswer::None, text, sizeof text);
    if (box) MessageBoxA(nullptr, box, kErrorBoxCaption, MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND | MB_TOPMOST);
}

}  // namespace platform

// Every exit of the program passes here on its way to the C library's.
extern "C" [[noreturn]] void __real_exit(int status);
extern "C" [[noreturn]] void __wrap_exit(int status) {
    platform::showHeldErrors(status);
    __real_exit(status);
}
