// Opening the data pack's files (see data_file.h) on Windows: only a file on disk
// is taken; a folder, a named pipe or a device (NUL, CON, COM1) is refused.

#include "platform/data_file.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

namespace platform {

const char* const kCannotOpen = "cannot open";
const char* const kNotARegularFile = "not a regular file";

std::FILE* openDataFile(const char* path, const char** why) {
    const char* ignored = nullptr;
    if (!why) why = &ignored;
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        *why = kNotARegularFile;
        return nullptr;
    }
    HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *why = kCannotOpen;
        return nullptr;
    }
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        *why = kNotARegularFile;
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        *why = kCannotOpen;
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "rb");
    if (!file) {
        _close(fd);
        *why = kCannotOpen;
    }
    return file;
}

}  // namespace platform
