// demo-capture's system services on Windows (see capture_io.h).

#include "platform/capture_io.h"

#include <windows.h>

#include <cerrno>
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

// Turns console events into a stop callback, answers questions about files and folders, writes
// frames as PNG files and feeds a child program through a pipe. The parts are independent except
// that canWriteFile builds on fileInfo, and that finishPiped must follow startPiped to close the
// pipe and collect the exit status. The handler pointer is the state shared with the system's
// console thread.
void (*stopHandler)(int) = nullptr;

// Windows calls this on a thread of its own, so the handler runs alongside the main thread. All
// three events arrive as SIGINT; TRUE keeps the default handler from ending the process on Ctrl+C
// or Ctrl+Break.
BOOL WINAPI onConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    stopHandler(SIGINT);
    return TRUE;
}

}  // namespace

void catchStopSignals(void (*onStop)(int signal)) {
    // Set before registering, since an event may arrive as soon as the routine is known.
    stopHandler = onStop;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

const char* signalName(int signal) {
    if (signal == SIGINT) return "Interrupt";
    if (signal == SIGTERM) return "Terminated";
    return "a signal";
}

// ---- folders and PNG files ---------------------------------------------------------

bool makeFolder(const char* path) { return _mkdir(path) == 0 || errno == EEXIST; }

FileInfo fileInfo(const char* path) {
    FileInfo info;
    const DWORD attributes = GetFileAttributesA(path);
    // Read from the path itself, because the open below follows a link and describes its target. A
    // link whose target is gone is still reported as a link.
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
        // Together with the volume serial number this identifies the file, so two paths to one
        // file compare equal. The cast comes before the shift because a 32-bit value cannot be
        // shifted by 32.
        info.file = (static_cast<std::uint64_t>(status.nFileIndexHigh) << 32) | status.nFileIndexLow;
        info.size = (static_cast<std::uint64_t>(status.nFileSizeHigh) << 32) | status.nFileSizeLow;
        info.changed = static_cast<std::int64_t>((static_cast<std::uint64_t>(status.ftLastWriteTime.dwHighDateTime) << 32) |
                                                 status.ftLastWriteTime.dwLowDateTime);
    }
    CloseHandle(file);
    return info;
}

bool listFolder(const char* path, std::vector<std::string>* names) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(path) + "\\*").c_str(), &found);
    // A search that matches nothing counts as an empty listing; a folder that does not exist gives
    // a different error and returns false. Names are appended to what the caller's vector already
    // holds.
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") names->push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return true;
}

bool canCreateFileIn(const char* folder) {
    char probe[MAX_PATH];
    // Makes a file with a fresh name of its own.
    if (GetTempFileNameA(folder, "dcp", 0, probe) == 0) return false;
    DeleteFileA(probe);
    return true;
}

bool canWriteFile(const char* path) {
    const FileInfo info = fileInfo(path);
    if (info.exists) {
        // OPEN_EXISTING leaves the contents alone, so testing an existing file does not truncate
        // it. A folder fails here, as it cannot be opened this way without the backup flag.
        HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        CloseHandle(file);
        return true;
    }
    // CREATE_NEW fails if the name has appeared since the check, so the delete below removes only
    // the file made here.
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    DeleteFileA(path);
    return true;
}

bool writePng(const char* path, int width, int height, const unsigned char* bottomUp) {
    // The frame comes bottom row first; the file starts at the top.
    stbi_flip_vertically_on_write(1);
    stbi_write_png_compression_level = 5;  // the fastest the encoder offers
    int bytes = 0;
    // Rows are packed RGB without padding: a width of 100 gives a stride of 300 bytes.
    unsigned char* encoded = stbi_write_png_to_mem(bottomUp, width * 3, width, height, 3, &bytes);
    if (!encoded) {
        errno = ENOMEM;
        return false;
    }
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        STBIW_FREE(encoded);
        return false;
    }
    const bool written = std::fwrite(encoded, 1, static_cast<std::size_t>(bytes), file) == static_cast<std::size_t>(bytes);
    STBIW_FREE(encoded);
    // Closing and removing the file can change errno, so the reason for the first failure is kept
    // here and restored at the end, after the partial file is gone.
    int reason = errno;
    const bool flushed = written && std::fflush(file) == 0;
    if (written && !flushed) reason = errno;
    const bool closed = std::fclose(file) == 0;
    if (flushed && closed) return true;
    if (flushed) reason = errno;
    std::remove(path);
    errno = reason;
    return false;
}

// ---- a program fed through a pipe --------------------------------------------------

namespace {

// One argument as the C runtime's parser reads it back: quoted when it holds
// blanks or quotes, backslashes doubled only where a quote follows them.
void appendQuoted(std::string* line, const char* arg) {
    const std::string text = arg;
    // An empty argument must take the quoted path, or it would vanish from the command line.
    if (!text.empty() && text.find_first_of(" \t\"") == std::string::npos) {
        *line += text;
        return;
    }
    *line += '"';
    // Backslashes are held back until the next character shows whether they need doubling.
    std::size_t backslashes = 0;
    for (const char c : text) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // One backslash before a quote becomes three: two read back as the backslash, the third
        // escapes the quote. Backslashes at the very end are doubled too, so that the closing
        // quote is not escaped.
        if (c == '"') *line += std::string(backslashes * 2 + 1, '\\');
        else *line += std::string(backslashes, '\\');
        backslashes = 0;
        *line += c;
    }
    *line += std::string(backslashes * 2, '\\');
    *line += '"';
}

}  // namespace

// The args end with a null pointer and start with the program, which Windows finds from the first
// word of the line.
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
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started = {};
    // Handle inheritance is on so that the child gets the pipe's read end. Its own process group
    // keeps a Ctrl+C in the console from stopping it before its input is finished.
    const BOOL created = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_NEW_PROCESS_GROUP, nullptr,
                                        nullptr, &startup, &started);
    // The child holds its own copy; with this one closed, writes fail once the child has gone
    // instead of filling a pipe nobody reads.
    CloseHandle(readEnd);
    if (!created) {
        CloseHandle(writeEnd);
        return false;
    }
    CloseHandle(started.hThread);
    // Stored before the stream is made, so finishPiped can still wait for the child if that step
    // fails.
    process->id = reinterpret_cast<std::intptr_t>(started.hProcess);
    // The descriptor takes over the handle, and closing the stream later closes both. Binary mode
    // keeps newline bytes in the data unchanged.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), _O_WRONLY | _O_BINARY);
    process->input = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
    return process->input != nullptr;
}

bool finishPiped(PipedProcess* process) {
    // Closing comes before waiting: a child that reads to the end of its input would otherwise
    // never exit. A missing stream counts as closed.
    const bool closed = !process->input || std::fclose(process->input) == 0;
    process->input = nullptr;
    // An id of -1 means there is no child to wait for, which also makes a second call harmless.
    if (process->id == -1) return closed;
    HANDLE handle = reinterpret_cast<HANDLE>(process->id);
    DWORD status = 1;
    const bool waited = WaitForSingleObject(handle, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(handle, &status);
    CloseHandle(handle);
    process->id = -1;
    return closed && waited && status == 0;
}

}  // namespace platform
