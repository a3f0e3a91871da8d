// A small modal dialog in the desktop's manner: on Windows the program's own dialog
// resource run by the system, on Linux the same controls drawn with Dear ImGui in
// an SDL window of their own.
//
// The caller names the resource, describes its controls (kind, id, text, place in
// dialog units; the Linux build draws from this table) and supplies a dialog procedure that receives the init message and one command
// message per click, with the control's id. Enter presses the default button
// (id 1), Escape and the close box send Cancel (id 2). Radio buttons with the
// same group number exclude each other.
//
// With DEMO_AUTO_ANSWER set to yes or no (answers.h) the dialog draws one frame
// and then receives Enter (yes) or Escape (no), so unattended runs never wait.
#pragma once

#include <cstdint>

namespace platform {

enum class DialogItemKind { GroupBox, RadioButton, DefaultButton, Button };

struct DialogItem {
    DialogItemKind kind;
    int id;
    const char* text;
    int x, y, width, height;  // dialog units
    int radioGroup;
};

struct Dialog;

constexpr unsigned kInitDialogMessage = 0x0110;
constexpr unsigned kCommandMessage = 0x0111;
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kMaxDialogItems = 16;

using DialogProc = std::intptr_t (*)(Dialog* dialog, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

// Runs the dialog until the procedure calls endDialog; returns that result, or -1
// when no window can be shown (no screen).
std::intptr_t dialogBox(int resourceId, const DialogItem* items, int count, const char* caption, DialogProc proc);

// The same for a caller that cannot wait (a browser page): shows the dialog and
// returns; `closed` gets what dialogBox would return once the procedure has called
// endDialog. Natively it is dialogBox followed by `closed`. In a browser the dialog
// is the page's own form, with the same keys.
void openDialog(int resourceId, const DialogItem* items, int count, const char* caption, DialogProc proc,
                void (*closed)(std::intptr_t result));

void checkRadioButton(Dialog* dialog, int firstId, int lastId, int checkId);
bool isDlgButtonChecked(Dialog* dialog, int id);
void endDialog(Dialog* dialog, std::intptr_t result);

}  // namespace platform
