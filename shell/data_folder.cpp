// Where the programs find the data pack (see data_folder.h).

#include "shell/data_folder.h"

#include "platform/host.h"
#include "version.h"

#include <cstdio>

namespace {

// The last search's folders, kept so that dataFolderReady can name them after enterDataFolder has
// failed.
std::vector<std::string> tried;
bool found = false;
std::string startedIn;  // set when the working folder was changed

// With '/' as the separator, a backslash is an ordinary character in a name.
bool isSeparator(char c, char separator) { return c == separator || (separator == '\\' && c == '/'); }

// The folder part of a path: "/usr/games/demo" -> "/usr/games", "/demo" -> "/".
std::string parentOf(const std::string& path, char separator) {
    std::size_t end = path.size();
    while (end > 1 && isSeparator(path[end - 1], separator)) --end;  // "dir/" is "dir"
    // Ends just past the last separator: for "/usr/games/demo" cut is 11, and the 10 characters
    // before that separator are "/usr/games".
    std::size_t cut = end;
    while (cut > 0 && !isSeparator(path[cut - 1], separator)) --cut;
    // A bare name has no folder part; the empty result tells dataFolderCandidates to leave out
    // what would be built on it.
    if (cut == 0) return std::string();
    if (cut == 1) return path.substr(0, 1);
    // "C:\demo.exe": the drive's root keeps its separator.
    if (separator == '\\' && cut == 3 && path[1] == ':') return path.substr(0, 3);
    return path.substr(0, cut - 1);
}

std::string join(const std::string& folder, const std::string& name, char separator) {
    if (folder.empty()) return name;
    // Keeps a root from getting a second separator: "/" and "share" give "/share".
    if (isSeparator(folder.back(), separator)) return folder + name;
    return folder + separator + name;
}

// With '\\', a colon in second place is enough, so "C:x" also counts and userPath puts no folder
// in front of it.
bool isAbsolute(const std::string& path, char separator) {
    if (path.empty()) return false;
    if (isSeparator(path[0], separator)) return true;
    return separator == '\\' && path.size() >= 2 && path[1] == ':';
}

bool holdsThePack(const std::string& folder) {
    const char separator = platform::folderSeparator();
    return platform::isFolder(join(folder, "textures", separator).c_str()) &&
           platform::isFolder(join(folder, "meshes", separator).c_str());
}

}  // namespace

std::vector<std::string> dataFolderCandidates(const std::string& working, const std::string& executable,
                                              char separator) {
    std::vector<std::string> folders;
    // Compares the text exactly and keeps the earlier place, so a program started in its own
    // folder does not list that folder twice.
    auto add = [&](const std::string& folder) {
        if (folder.empty()) return;
        for (const std::string& known : folders)
            if (known == folder) return;
        folders.push_back(folder);
    };
    add(working);
    const std::string programs = parentOf(executable, separator);
    if (!programs.empty()) {
        std::string installed = DEMO_DATA_DIR;
        for (char& c : installed)
            if (c == '/') c = separator;
        // The root is its own parent: for "/demo" both programs and root are "/".
        const std::string root = parentOf(programs, separator);
        if (!root.empty()) add(join(root, installed, separator));
        add(programs);
        add(join(programs, "data", separator));
    }
    return folders;
}

bool enterDataFolder() {
    const std::string working = platform::workingFolder();
    tried = dataFolderCandidates(working, platform::executablePath(), platform::folderSeparator());
    found = false;
    // The working folder changes only on the way out, so every candidate is checked from where the
    // program started. A folder that holds the pack but cannot be entered is passed over for the
    // next.
    for (const std::string& folder : tried) {
        if (!holdsThePack(folder)) continue;
        if (folder != working) {
            if (!platform::changeFolder(folder.c_str())) continue;
            // Set only after the change succeeded; while it is empty, userPath returns paths as
            // given.
            startedIn = working;
        }
        found = true;
        return true;
    }
    return false;
}

bool dataFolderReady(const char* program) {
    if (found) return true;
    std::string list;
    for (std::size_t i = 0; i < tried.size(); ++i) {
        // Three folders read "A (the working folder), B or C".
        if (i > 0) list += i + 1 == tried.size() ? " or " : ", ";
        list += tried[i];
        if (i == 0) list += " (the working folder)";
    }
    const char separator = platform::folderSeparator();
    std::fprintf(stderr, "%s: no data pack (textures%c and meshes%c) in %s; install the package or start it in the "
                 "folder that holds them\n", program, separator, separator, list.empty() ? "any folder" : list.c_str());
    return false;
}

std::string userPath(const std::string& path) {
    const char separator = platform::folderSeparator();
    // Started in "/home/me", "out" becomes "/home/me/out" once the folder has changed.
    if (startedIn.empty() || isAbsolute(path, separator)) return path;
    return join(startedIn, path, separator);
}
