// Plays the user of the Windows programs under Wine, from inside Wine: the window
// list is the system's own, so a message box is found by its caption and read by its
// text, as a person would read it.
//
//   windriver text CAPTION SECONDS     waits for a message box with that caption; prints
//                                      its text (exit 1 on time-out)
//   windriver press CAPTION ID         presses the box's button ID (1 OK, 6 Yes, 7 No)
//   windriver minimise TEXT            minimises the top-level window whose title holds TEXT
//   windriver restore TEXT             restores it
//   windriver title TEXT               prints the title of that window (exit 1 when none)

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Search {
    const char* text;
    bool exact;
    bool boxOnly;
    HWND found;
};

BOOL CALLBACK visit(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    char title[512] = "";
    GetWindowTextA(window, title, sizeof title);
    const bool matches = search->exact ? std::strcmp(title, search->text) == 0 : std::strstr(title, search->text) != nullptr;
    if (!matches || !IsWindowVisible(window)) return TRUE;
    if (search->boxOnly) {
        char kind[64] = "";
        GetClassNameA(window, kind, sizeof kind);
        if (std::strcmp(kind, "#32770") != 0) return TRUE;  // the dialog class of message boxes
    }
    search->found = window;
    return FALSE;
}

HWND find(const char* text, bool exact, bool boxOnly) {
    Search search = {text, exact, boxOnly, nullptr};
    EnumWindows(visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND waitFor(const char* text, bool exact, bool boxOnly, double seconds) {
    for (int tries = static_cast<int>(seconds * 10); tries >= 0; --tries) {
        if (HWND window = find(text, exact, boxOnly)) return window;
        Sleep(100);
    }
    return nullptr;
}

// A message box's text is its static control that holds text (the icon's has none).
BOOL CALLBACK printStatic(HWND child, LPARAM) {
    char kind[64] = "";
    GetClassNameA(child, kind, sizeof kind);
    if (_stricmp(kind, "Static") != 0) return TRUE;
    char text[4096] = "";
    SendMessageA(child, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    if (text[0]) std::printf("%s\n", text);
    return TRUE;
}

int usage() {
    std::fprintf(stderr, "usage: windriver text CAPTION SECONDS | press CAPTION ID | minimise TEXT | restore TEXT | "
                         "title TEXT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string verb = argv[1];
    if (verb == "text" && argc == 4) {
        HWND box = waitFor(argv[2], true, true, std::atof(argv[3]));
        if (!box) {
            std::fprintf(stderr, "no message box '%s'\n", argv[2]);
            return 1;
        }
        EnumChildWindows(box, printStatic, 0);
        return 0;
    }
    if (verb == "press" && argc == 4) {
        HWND box = find(argv[2], true, true);
        HWND button = box ? GetDlgItem(box, std::atoi(argv[3])) : nullptr;
        if (!button) {
            std::fprintf(stderr, "no button %s in a box '%s'\n", argv[3], argv[2]);
            return 1;
        }
        SendMessageA(button, BM_CLICK, 0, 0);
        return 0;
    }
    HWND window = waitFor(argv[2], false, false, 10);
    if (!window) {
        std::fprintf(stderr, "no window whose title holds '%s'\n", argv[2]);
        return 1;
    }
    if (verb == "minimise") return ShowWindow(window, SW_MINIMIZE), 0;
    if (verb == "restore") return ShowWindow(window, SW_RESTORE), 0;
    if (verb == "title") {
        char title[512] = "";
        GetWindowTextA(window, title, sizeof title);
        std::printf("%s\n", title);
        return 0;
    }
    return usage();
}
