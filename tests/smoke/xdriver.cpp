// Plays the user of a window on an X display, for the smoke tests.
//
//   xdriver find TEXT SECONDS     waits for a top-level window whose title holds TEXT;
//                                 prints "ID WIDTHxHEIGHT TITLE" (exit 1 on time-out)
//   xdriver key ID KEYSYM         focuses the window and taps the key: press and release
//                                 at once, so both reach the show between two frames
//   xdriver close ID              sends the close-box request (WM_DELETE_WINDOW)
//   xdriver gone ID SECONDS       waits until the window no longer exists
//   xdriver shot ID FILE.png      writes what the window shows as a PNG picture
//   xdriver screen                prints the screen's WIDTHxHEIGHT

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each run opens one display connection, carries out the single command in `argv` and reports
// through its exit status: 0 when done, 1 for a time-out or a window or picture that failed, 2 for
// bad usage, no display or a key the keyboard lacks. `find` prints a window id that later runs
// take back as ID, so no state passes between runs except on the X server. Within a run, this flag
// is the one link between the X error handler, which clears it, and the `gone` loop, which sets it
// before each query and reads it after.
bool windowExists = true;

// Xlib's default handler ends the process on a protocol error. This one returns, so a window that
// vanishes halfway through a command shows up as a failed call instead. Other errors are dropped
// without a trace.
int ignoreErrors(Display*, XErrorEvent* error) {
    if (error->error_code == BadWindow) windowExists = false;
    return 0;
}

// Prefers the UTF-8 title and falls back to the older WM_NAME when that property is absent. A
// window with neither gives an empty string.
std::string titleOf(Display* display, Window window) {
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string title;
    // The length is counted in 32-bit units, so 1024 reads at most 4096 bytes of title.
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        return title;
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// Depth-first search that tests a window before its descendants and stops at the first match.
// `depth` is how many further levels lie below the children of `parent`; 0 means the children
// alone. A window that cannot be queried is skipped with its subtree.
Window findWindow(Display* display, Window parent, const char* text, int depth) {
    Window root, parentOut, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &parentOut, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        if (titleOf(display, children[i]).find(text) != std::string::npos) found = children[i];
        if (!found && depth > 0) found = findWindow(display, children[i], text, depth - 1);
    }
    if (children) XFree(children);
    return found;
}

// `rgb` holds rows from the top down, three bytes a pixel with no padding, so it needs at least
// width * height * 3 bytes.
bool writePng(const char* path, int width, int height, const std::vector<unsigned char>& rgb) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error in any later call by jumping back here, where the structures and the
    // file are released.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, rgb.data() + static_cast<std::size_t>(y) * width * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return true;
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Xvfb resets when its last client leaves (a show that has just ended); under
// load a connection made just then has been refused: try again for a few seconds.
Display* openDisplay() {
    // One attempt at once, then up to 50 more at 100 ms intervals: about five seconds before null
    // is returned.
    Display* display = XOpenDisplay(nullptr);
    for (int tries = 0; !display && tries < 50; ++tries) {
        sleepMs(100);
        display = XOpenDisplay(nullptr);
    }
    return display;
}

}  // namespace

int main(int argc, char** argv) {
    // Handled ahead of the argument count check because it is the one command without an operand.
    if (argc == 2 && std::string(argv[1]) == "screen") {
        Display* display = openDisplay();
        if (!display) return 2;
        std::printf("%dx%d\n", DisplayWidth(display, DefaultScreen(display)),
                    DisplayHeight(display, DefaultScreen(display)));
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: xdriver find TEXT SECONDS | key ID KEYSYM | close ID | gone ID SECONDS | shot ID FILE.png | screen\n");
        return 2;
    }
    Display* display = openDisplay();
    if (!display) {
        std::fprintf(stderr, "xdriver: no X display\n");
        return 2;
    }
    // Must precede the window queries: a window can close between being listed and being asked for
    // its title.
    XSetErrorHandler(ignoreErrors);
    const std::string command = argv[1];

    if (command == "find" && argc == 4) {
        const double seconds = std::atof(argv[3]);
        // Only the sleeps are counted, so the real wait is somewhat longer. With 0.25 seconds the
        // search runs at 0, 100 and 200; with 0 it never runs and the result is a time-out.
        for (int waited = 0; waited < seconds * 1000; waited += 100) {
            // Depth 2 covers three levels below the root, which still reaches a client window that
            // a window manager has put inside a frame.
            const Window window = findWindow(display, DefaultRootWindow(display), argv[2], 2);
            if (window) {
                XWindowAttributes attributes;
                XGetWindowAttributes(display, window, &attributes);
                std::printf("%lu %dx%d %s\n", window, attributes.width, attributes.height,
                            titleOf(display, window).c_str());
                return 0;
            }
            sleepMs(100);
        }
        return 1;
    }
    // Decimal, as `find` prints it.
    const Window window = std::strtoul(argv[2], nullptr, 10);
    if (command == "key" && argc == 4) {
        const KeySym keysym = XStringToKeysym(argv[3]);
        const KeyCode code = XKeysymToKeycode(display, keysym);
        if (!code) return 2;
        // XTest events go to whichever window has the focus, so the focus has to move first. Only
        // the key itself is pressed, with no modifiers.
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        // Xlib buffers requests and the program exits without closing the display, so without this
        // the key events might never be sent.
        XSync(display, False);
        return 0;
    }
    if (command == "close") {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers the event to the client that created the
        // window. That program decides whether to close, so success here means only that the
        // request was sent; `gone` checks the outcome.
        XSendEvent(display, window, False, NoEventMask, &event);
        XSync(display, False);
        return 0;
    }
    if (command == "shot" && argc == 4) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes)) return 1;
        XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
        if (!image) return 1;
        std::vector<unsigned char> rgb(static_cast<std::size_t>(attributes.width) * attributes.height * 3);
        for (int y = 0; y < attributes.height; ++y) {
            for (int x = 0; x < attributes.width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                unsigned char* out = &rgb[(static_cast<std::size_t>(y) * attributes.width + x) * 3];
                // The shifts fit a pixel with red in bits 16 to 23, green in 8 to 15 and blue in 0
                // to 7: 0x123456 gives 0x12, 0x34, 0x56.
                out[0] = static_cast<unsigned char>((pixel & image->red_mask) >> 16);
                out[1] = static_cast<unsigned char>((pixel & image->green_mask) >> 8);
                out[2] = static_cast<unsigned char>(pixel & image->blue_mask);
            }
        }
        XDestroyImage(image);
        return writePng(argv[3], attributes.width, attributes.height, rgb) ? 0 : 1;
    }
    if (command == "gone" && argc == 4) {
        const double seconds = std::atof(argv[3]);
        for (int waited = 0; waited < seconds * 1000; waited += 100) {
            XWindowAttributes attributes;
            windowExists = true;
            // Called for its error alone: a BadWindow reply makes the handler clear the flag, and
            // the attributes are not read.
            XGetWindowAttributes(display, window, &attributes);
            XSync(display, False);
            if (!windowExists) return 0;
            sleepMs(100);
        }
        return 1;
    }
    // Also reached by a known command with the wrong number of arguments.
    std::fprintf(stderr, "xdriver: bad command\n");
    return 2;
}
