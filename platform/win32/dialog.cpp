// The modal dialog from the program's own dialog resource (compiled by windres
// from resources/), run by the system's dialog manager: Enter presses the default
// button, Escape and the close box send Cancel.
//
// With DEMO_AUTO_ANSWER=yes|no the dialog opens and is then sent Enter (yes) or
// Escape (no), through the same keyboard handling a person's key takes.

#include "platform/dialog.h"

#include "platform/answers.h"

#include <windows.h>

namespace platform {

struct Dialog {
    HWND window;
    DialogProc proc;
    const char* caption;
};

namespace {

constexpr UINT_PTR kAutoAnswerTimer = 1;

INT_PTR CALLBACK runDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<Dialog*>(lParam);
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        dialog->window = window;
        SetWindowTextA(window, dialog->caption);
        dialog->proc(dialog, kInitDialogMessage, 0, 0);
        // Answered once the dialog is on screen and has its focus.
        if (autoAnswer() != AutoAnswer::None) SetTimer(window, kAutoAnswerTimer, 200, nullptr);
        return TRUE;
    }
    auto* dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrA(window, DWLP_USER));
    if (!dialog) return FALSE;
    if (message == WM_TIMER && wParam == kAutoAnswerTimer) {
        KillTimer(window, kAutoAnswerTimer);
        const WPARAM key = autoAnswer() == AutoAnswer::Yes ? VK_RETURN : VK_ESCAPE;
        HWND focus = GetFocus();
        PostMessageA(focus ? focus : window, WM_KEYDOWN, key, 0);
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        return dialog->proc(dialog, kCommandMessage, LOWORD(wParam), lParam);
    }
    return FALSE;
}

}  // namespace

void checkRadioButton(Dialog* dialog, int firstId, int lastId, int checkId) {
    CheckRadioButton(dialog->window, firstId, lastId, checkId);
}

bool isDlgButtonChecked(Dialog* dialog, int id) { return IsDlgButtonChecked(dialog->window, id) == BST_CHECKED; }

void endDialog(Dialog* dialog, std::intptr_t result) { EndDialog(dialog->window, result); }

std::intptr_t dialogBox(int resourceId, const DialogItem*, int, const char* caption, DialogProc proc) {
    // The controls come from the resource; the table is for the other build.
    Dialog dialog = {nullptr, proc, caption};
    const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resourceId), nullptr,
                                           runDialogProc, reinterpret_cast<LPARAM>(&dialog));
    return result;
}

}  // namespace platform
