// demo-capture's system services on Windows (see capture_io.h).

#include "platform/capture_io.h"

#include "platform/capture_shared.h"

#include <windows.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <string>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace platform {

// ---- stop signals ------------------------------------------------------------------

namespace {

void (*stopHandler)(int) = nullptr;

// The system runs this on a thread of its own, not on the main one, so stopHandler may only do
// what is sound alongside running code. All three events arrive as SIGINT; others get FALSE and
// pass to the next handler.
BOOL WINAPI onConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    stopHandler(SIGINT);
    return TRUE;
}

}  // namespace

// The pointer is stored before the registration because onConsoleEvent calls it without a null
// check and may run as soon as it is registered.
void catchStopSignals(void (*onStop)(int signal)) {
    stopHandler = onStop;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

const char* signalName(int signal) {
    if (signal == SIGINT) return "Interrupt";
    if (signal == SIGTERM) return "Terminated";
    return "a signal";
}

// ---- folders -----------------------------------------------------------------------

bool makeFolder(const char* path) { return _mkdir(path) == 0 || errno == EEXIST; }

// The link flag comes from the path itself, while the open below follows links, so the remaining
// fields describe the target. A link whose target is gone therefore has link set, yet returns
// early without exists being set.
FileInfo fileInfo(const char* path) {
    FileInfo info;
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES) info.link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    // Opened for nothing but its attributes; folders need the backup flag.
    HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return info;
    BY_HANDLE_FILE_INFORMATION status;
    if (GetFileInformationByHandle(file, &status)) {
        info.exists = true;
        info.regular = (status.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        info.device = status.dwVolumeSerialNumber;
        // Windows hands out 64-bit values as two 32-bit halves: high 1 and low 5 make 4294967296 +
        // 5 = 4294967301. The cast comes before the shift, since shifting a 32-bit value by 32 is
        // undefined.
        info.file = (static_cast<std::uint64_t>(status.nFileIndexHigh) << 32) | status.nFileIndexLow;
        info.size = (static_cast<std::uint64_t>(status.nFileSizeHigh) << 32) | status.nFileSizeLow;
        // This is a count of 100-nanosecond steps since 1601, not Unix seconds.
        info.changed = static_cast<std::int64_t>((static_cast<std::uint64_t>(status.ftLastWriteTime.dwHighDateTime) << 32) |
                                                 status.ftLastWriteTime.dwLowDateTime);
    }
    CloseHandle(file);
    return info;
}

// Names are appended in the order the system gives them, without sorting, and whatever the vector
// already holds is kept.
bool listFolder(const char* path, std::vector<std::string>* names) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(path) + "\\*").c_str(), &found);
    // A search that matches nothing, as in an empty drive root, counts as success with no names;
    // every other error is a failure.
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") names->push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return true;
}

// ---- files written whole -----------------------------------------------------------

namespace {

// Callers report through errno as on other systems, so Windows errors are folded into its codes;
// those without a match become EIO. createFresh relies on EEXIST to tell a taken name from a real
// failure.
int errnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_EXISTS: case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_ACCESS_DENIED: return EACCES;
        case ERROR_PATH_NOT_FOUND: case ERROR_FILE_NOT_FOUND: return ENOENT;
        case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: return EBUSY;
        default: return EIO;
    }
}

}  // namespace

// Creates a new file under a name derived from finalPath and returns a descriptor for writing, or
// -1 with errno set. The name is left in freshPath so that the caller can pass it to renameOver,
// or to removeFile when giving up.
int createFresh(const std::string& finalPath, std::string* freshPath) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // The process id goes into the upper half, so two processes that read the same counter value
    // still differ: counter 0x1234 and id 0x10 give 0x1000001234.
    const unsigned long long seed =
        static_cast<unsigned long long>(now.QuadPart) ^ (static_cast<unsigned long long>(GetCurrentProcessId()) << 32);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *freshPath = freshNameFor(finalPath, seed);
        // CREATE_NEW fails if the name exists, so an existing file is never overwritten. Sharing
        // delete access allows the file to be renamed or removed while it is open.
        HANDLE file = CreateFileA(freshPath->c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            errno = errnoOf(GetLastError());
            if (errno == EEXIST) continue;
            return -1;
        }
        // From here the descriptor owns the handle, and closing it closes both. Only when this
        // call fails must the handle be closed separately, and before the delete, so that the file
        // really goes.
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
        if (fd < 0) {
            CloseHandle(file);
            DeleteFileA(freshPath->c_str());
            errno = EMFILE;
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// Replaces finalPath if it exists. Copying is not permitted by the flags, so a move to another
// volume fails instead of leaving a half-written file.
bool renameOver(const std::string& freshPath, const std::string& finalPath) {
    if (MoveFileExA(freshPath.c_str(), finalPath.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    errno = errnoOf(GetLastError());
    return false;
}

bool removeFile(const std::string& path) {
    if (DeleteFileA(path.c_str())) return true;
    errno = errnoOf(GetLastError());
    return false;
}

void closeFresh(int fd) { _close(fd); }

// ---- the folder's lock -------------------------------------------------------------

namespace {
HANDLE lockHandle = INVALID_HANDLE_VALUE;
}  // namespace

// Opened with no sharing and removed when closed: the system closes it when the
// process ends, however it ends.
int holdLock(const std::string& path) {
    // The reparse flag opens a link itself instead of its target, which lets the check below turn
    // links away.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A sharing violation means another open handle holds the lock, which is an ordinary
        // answer: 0 for taken, 1 for held, -1 for an error with errno set.
        if (error == ERROR_SHARING_VIOLATION) return 0;
        errno = errnoOf(error);
        return -1;
    }
    BY_HANDLE_FILE_INFORMATION status;
    if (!GetFileInformationByHandle(file, &status) ||
        (status.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        CloseHandle(file);
        errno = EINVAL;
        return -1;
    }
    lockHandle = file;
    return 1;
}

// Closing the handle also deletes the lock file, because of the flag it was opened with. Calling
// this without a lock, or twice, does nothing.
void releaseLock() {
    if (lockHandle == INVALID_HANDLE_VALUE) return;
    CloseHandle(lockHandle);
    lockHandle = INVALID_HANDLE_VALUE;
}

// ---- PNG files ---------------------------------------------------------------------

bool writePng(int fd, int width, int height, const unsigned char* bottomUp) {
    // The frame comes bottom row first; the file starts at the top.
    stbi_flip_vertically_on_write(1);
    stbi_write_png_compression_level = 5;  // the fastest the encoder offers
    int bytes = 0;
    // Pixels are three bytes each and rows are packed without padding, so the stride for a width
    // of 640 is 1920 bytes.
    unsigned char* encoded = stbi_write_png_to_mem(bottomUp, width * 3, width, height, 3, &bytes);
    if (!encoded) {
        // The descriptor is used up by this function: it is closed on failure as on success, so
        // the caller must not close it again.
        _close(fd);
        errno = ENOMEM;
        return false;
    }
    const unsigned char* at = encoded;
    int left = bytes;
    int reason = 0;
    // One write may take fewer bytes than asked, so the loop goes on from where it stopped. A
    // write of nothing counts as a full disk.
    while (left > 0) {
        const int written = _write(fd, at, static_cast<unsigned>(left));
        if (written <= 0) {
            reason = written < 0 ? errno : ENOSPC;
            break;
        }
        at += written;
        left -= written;
    }
    STBIW_FREE(encoded);
    const bool closed = _close(fd) == 0;
    if (left == 0 && closed) return true;
    // The reason for a failed write was saved earlier because freeing and closing may change
    // errno; if only the close failed, its own errno stands.
    errno = left != 0 ? reason : errno;
    return false;
}

// ---- a program fed through a pipe --------------------------------------------------

namespace {

// One argument as the C runtime's parser reads it back: quoted when it holds
// blanks or quotes, backslashes doubled only where a quote follows them.
void appendQuoted(std::string* line, const char* arg) {
    const std::string text = arg;
    // An empty argument must be quoted too, or it would vanish from the command line and shift
    // those after it.
    if (!text.empty() && text.find_first_of(" \t\"") == std::string::npos) {
        *line += text;
        return;
    }
    *line += '"';
    std::size_t backslashes = 0;
    for (const char c : text) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // One backslash before a quote becomes 1 * 2 + 1 = 3: two for the backslash itself and one
        // to escape the quote. Trailing backslashes are doubled after the loop, or the last would
        // escape the closing quote.
        if (c == '"') *line += std::string(backslashes * 2 + 1, '\\');
        else *line += std::string(backslashes, '\\');
        backslashes = 0;
        *line += c;
    }
    *line += std::string(backslashes * 2, '\\');
    *line += '"';
}

}  // namespace

// The list ends with a null pointer, and its first entry names the program, since CreateProcessA
// is given no separate program name.
bool startPiped(const char* const* args, PipedProcess* process) {
    std::string line;
    for (const char* const* arg = args; *arg; ++arg) {
        if (arg != args) line += ' ';
        appendQuoted(&line, *arg);
    }
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);  // ours alone, so its end is seen
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = readEnd;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    // Its messages go to a file of their own, read back when it has finished: a pipe
    // could fill while we are busy feeding it frames.
    char folder[MAX_PATH], errorsPath[MAX_PATH];
    HANDLE errors = INVALID_HANDLE_VALUE;
    if (GetTempPathA(MAX_PATH, folder) && GetTempFileNameA(folder, "dce", 0, errorsPath))
        errors = CreateFileA(errorsPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    startup.hStdError = errors != INVALID_HANDLE_VALUE ? errors : GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started = {};
    // The new process group keeps a Ctrl+C in the console from reaching the child, so it can still
    // finish its input after we are told to stop.
    const BOOL created = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_NEW_PROCESS_GROUP, nullptr,
                                        nullptr, &startup, &started);
    // The child has its own copy of the read end. Were ours kept open, writing after the child's
    // death would fill the pipe and block instead of failing.
    CloseHandle(readEnd);
    if (!created) {
        CloseHandle(writeEnd);
        if (errors != INVALID_HANDLE_VALUE) CloseHandle(errors);
        return false;
    }
    if (errors != INVALID_HANDLE_VALUE) {
        const int errorsFd = _open_osfhandle(reinterpret_cast<intptr_t>(errors), _O_RDONLY | _O_BINARY);
        process->errors = errorsFd >= 0 ? _fdopen(errorsFd, "rb") : nullptr;
        if (!process->errors && errorsFd < 0) CloseHandle(errors);
    }
    CloseHandle(started.hThread);
    // Despite its name, id holds the process handle, which finishPiped waits on and closes.
    process->id = reinterpret_cast<std::intptr_t>(started.hProcess);
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), _O_WRONLY | _O_BINARY);
    process->input = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
    return process->input != nullptr;
}

bool finishPiped(PipedProcess* process, std::vector<std::string>* errorLines) {
    // The input is closed before the wait: this flushes the last bytes and shows the child the end
    // of its input. In the other order both sides would wait forever.
    const bool closed = !process->input || std::fclose(process->input) == 0;
    process->input = nullptr;
    DWORD status = 1;
    bool waited = true;
    if (process->id != -1) {
        HANDLE handle = reinterpret_cast<HANDLE>(process->id);
        waited = WaitForSingleObject(handle, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(handle, &status);
        CloseHandle(handle);
        process->id = -1;
    } else {
        // With no process to wait for, the result depends on the close alone.
        status = 0;
    }
    // Read only after the wait, when the child has written all its messages.
    if (process->errors) {
        readLinesAndClose(process->errors, errorLines);
        process->errors = nullptr;
    }
    return closed && waited && status == 0;
}

}  // namespace platform
