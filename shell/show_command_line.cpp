// The command lines of demo and demo-fixed (see show_command_line.h).

#include "shell/show_command_line.h"

#include "shell/command_line.h"
#include "shell/frame_fit.h"
#include "shell/window.h"

#include <cstring>
#include <vector>

namespace {

// The statuses and notes of both programs; demo's have the dialog as well.
#define SHOW_STATUSES(ended)                                                                                     \
    {"0", "the show ended: " ended},                                                                           \
    {"1", "the window, its GL context, the offscreen surface or a sound output could not be had, or the "      \
          "data pack is missing or damaged (a message box or one line on stderr says which)"},                 \
    {"2", "a bad command line"},
// The macro pastes its argument between string literals, so it has to be a literal itself. The 314
// s is only text, repeated in the table below; a change in the show's length must be made in both.
const HelpStatus kDemoStatuses[] = {
    SHOW_STATUSES("at its end (314 s), on Escape, the close box, Ctrl-C or SIGTERM, or Quit in the dialog")};
const HelpStatus kFixedStatuses[] = {SHOW_STATUSES("at its end (314 s), on Escape, the close box, Ctrl-C or SIGTERM")};
#undef SHOW_STATUSES

// The argument follows the full stop directly, so a sentence passed in must bring its own leading
// space, and an empty literal leaves the line as it is. The newline after it keeps the key list a
// paragraph of its own.
#define SHOW_NOTES(dialog)                                                                                       \
    "Keys: Escape ends the show; so do the window's close box and Alt+F4." dialog "\n"                          \
    "The data pack (textures/ and meshes/) is read from the working folder when it holds it, else from the "   \
    "installed data folder (share/games/tidewater beside the programs' games/ folder), else from beside the "  \
    "program.\n"                                                                                                \
    "To record the show, or look at any moment of it without a screen, use demo-capture."
const char* const kDemoNotes = SHOW_NOTES(" In the dialog Enter runs the show and Escape quits.");
const char* const kFixedNotes = SHOW_NOTES("");
#undef SHOW_NOTES

const HelpExample kDemoExamples[] = {
    {"demo", "asks for 640x480 or 800x600 and for music, then plays fullscreen"},
    {"DEMO_AUTO_ANSWER=yes demo", "takes the dialog's defaults (640x480, music) and answers yes to every "
                                  "question, without asking"},
};
// The last example's numbers follow from the 4:3 fit: 1080 lines allow 1080 * 4 / 3 = 1440
// columns, which leaves a bar of 240 pixels on each side of a 1920-pixel width. They are written
// out by hand, so they have to be kept in step with the fitting rule.
const HelpExample kFixedExamples[] = {
    {"demo-fixed", "plays at once: 800x600, fullscreen where the display has that mode, with music"},
    {"demo-fixed --size native", "fullscreen at the display's own size, the show drawn sharp at the largest "
                                 "4:3 that fits"},
    {"demo-fixed --size 1920x1080", "a 1920x1080 mode or window, the show drawn at 1440x1080 between black bars"},
};

// demo-fixed alone takes a size: demo asks for its own in the dialog.
const CommandOption kFixedOptions[] = {
    {"--size", 0, "WxH|native", "the window or fullscreen mode at this size instead of 800x600 (from 320x240 "
                                "up to the renderer's limit), or at the display's own size; the show is drawn at "
                                "the largest 4:3 that fits, sharp where a GPU can draw that many pixels, between "
                                "black bars"},
};

// The members are filled by position, each table followed by its row count. The counts come from
// sizeof, so a row added to a table is picked up without another edit, as long as the table
// remains an array and not a pointer.
const ProgramHelp kDemoHelp = {
    "demo",
    "[OPTION]",
    "Kestro - Tidewater: a real-time audiovisual show of eleven animated 3D scenes to its soundtrack, about "
    "five minutes long. A small dialog first asks for the screen size (640x480 or 800x600) and for music; the "
    "show then plays fullscreen (where the display has no such mode it offers a window) and ends by itself.",
    kDemoExamples, sizeof kDemoExamples / sizeof kDemoExamples[0],
    kDemoStatuses, sizeof kDemoStatuses / sizeof kDemoStatuses[0],
    kDemoNotes,
};

const ProgramHelp kFixedHelp = {
    "demo-fixed",
    "[OPTION]",
    "Kestro - Tidewater: a real-time audiovisual show of eleven animated 3D scenes to its soundtrack, about "
    "five minutes long. It starts at once in 800x600 with music, fullscreen (where the display has no such "
    "mode it offers a window), and ends by itself.",
    kFixedExamples, sizeof kFixedExamples / sizeof kFixedExamples[0],
    kFixedStatuses, sizeof kFixedStatuses / sizeof kFixedStatuses[0],
    kFixedNotes,
};

}  // namespace

int parseShowCommandLine(const char* program, int argc, char** argv) {
    // Any name other than "demo" is treated as demo-fixed, with its help and its --size option.
    const bool fixed = std::strcmp(program, "demo") != 0;
    const ProgramHelp& help = fixed ? kFixedHelp : kDemoHelp;
    std::vector<FoundOption> found;
    // demo has no options of its own, so it passes a null table with a count of 0, and the two
    // must go together.
    const int count = fixed ? static_cast<int>(sizeof kFixedOptions / sizeof kFixedOptions[0]) : 0;
    const int status = parseCommandLine(help, fixed ? kFixedOptions : nullptr, count, argc, argv, &found);
    if (status != kCommandLineGoesAhead) return status;
    // The loop doesn't ask which option it has, because --size is the only one in kFixedOptions. A
    // second option there would need a test here, or its value would be read as a size.
    for (const FoundOption& option : found) {
        const char* value = option.value;
        if (std::strcmp(value, "native") == 0) {
            // The zeros are no real size: the third member says that the display's own size is
            // wanted. The word is tested before parseFrameSize, which reads the WxH form.
            requestedWindowSize = WindowSize{0, 0, true};
        } else if (!parseFrameSize(value, &requestedWindowSize.width, &requestedWindowSize.height)) {
            // The limit is printed twice because it holds for each side. The returned status goes
            // straight to the caller, and later options are not looked at.
            return commandLineMistake(program, "bad value for --size: '%s' (WxH from 320x240 to %dx%d, or native)",
                                      value, kLargestFrameSide, kLargestFrameSide);
        }
    }
    // Also reached when no --size was given; requestedWindowSize then keeps the value it had.
    return kCommandLineGoesAhead;
}
