// The dialog as the page's own form (see dialog.h): its controls are made from the
// caller's table into #dialog, placed by their dialog units, and a click on a button
// or Enter (the default button) and Escape (Cancel) reach the procedure as command
// messages. A page cannot wait for an answer, so only openDialog works here;
// dialogBox says there is no screen to wait on.

#include "platform/dialog.h"

#include "platform/answers.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>

namespace platform {

struct Dialog {
    DialogProc proc = nullptr;
    void (*closed)(std::intptr_t result) = nullptr;
    bool open = false;
    bool ended = false;
    std::intptr_t result = 0;
};

namespace {

Dialog theDialog;

// clang-format off
EM_JS(void, pageOpenDialog, (const char* caption), {
    var form = document.getElementById("dialog");
    form.textContent = "";
    var title = document.createElement("div");
    title.className = "caption";
    title.textContent = UTF8ToString(caption);
    form.appendChild(title);
    form.hidden = false;
    if (Module.page) Module.page.dialogOpened();
});
// Dialog units are a quarter of a character across and an eighth down; two pixels
// each keeps the form's proportions at a common font size.
EM_JS(void, pageAddItem, (int kind, int id, const char* text, int x, int y, int width, int height, int group), {
    var form = document.getElementById("dialog");
    var label = UTF8ToString(text);
    var item;
    if (kind == 0) {
        item = document.createElement("fieldset");
        var legend = document.createElement("legend");
        legend.textContent = label;
        item.appendChild(legend);
    } else if (kind == 1) {
        item = document.createElement("label");
        var input = document.createElement("input");
        input.type = "radio";
        input.name = "group-" + group;
        input.id = "dialog-item-" + id;
        item.appendChild(input);
        item.appendChild(document.createTextNode(" " + label));
    } else {
        item = document.createElement("button");
        item.type = "button";
        item.id = "dialog-item-" + id;
        item.textContent = label;
        if (kind == 2) item.className = "default";
    }
    item.style.left = (2 * x) + "px";
    item.style.top = (2 * y + 24) + "px";
    item.style.width = (2 * width) + "px";
    item.style.height = (2 * height) + "px";
    form.appendChild(item);
    form.style.width = Math.max(parseInt(form.style.width || 0, 10), 2 * (x + width) + 14) + "px";
    form.style.height = Math.max(parseInt(form.style.height || 0, 10), 2 * (y + height) + 38) + "px";
});
EM_JS(void, pageCloseDialog, (int result), {
    document.getElementById("dialog").hidden = true;
    if (Module.page) Module.page.dialogClosed(result == 1);
});
EM_JS(int, pageIsChecked, (int id), {
    var input = document.getElementById("dialog-item-" + id);
    return input && input.checked ? 1 : 0;
});
EM_JS(void, pageSetChecked, (int id, int checked), {
    var input = document.getElementById("dialog-item-" + id);
    if (input) input.checked = !!checked;
});
EM_JS(void, pageFocusDefault, (), {
    var button = document.querySelector("#dialog button.default");
    if (button) button.focus();
});
// clang-format on

// The procedure's command, and the caller's turn once it ended the dialog.
void command(int id) {
    Dialog* dialog = &theDialog;
    if (!dialog->open) return;
    dialog->proc(dialog, kCommandMessage, static_cast<std::uintptr_t>(id), 0);
    if (!dialog->ended) return;
    dialog->open = false;
    dialog->closed(dialog->result);
}

EM_BOOL onClick(int, const EmscriptenMouseEvent*, void* data) {
    command(static_cast<int>(reinterpret_cast<std::intptr_t>(data)));
    return EM_TRUE;
}

EM_BOOL onKey(int, const EmscriptenKeyboardEvent* event, void*) {
    if (!theDialog.open) return EM_FALSE;
    if (event->keyCode == 13) {
        command(kIdOk);
        return EM_TRUE;
    }
    if (event->keyCode == 27) {
        command(kIdCancel);
        return EM_TRUE;
    }
    return EM_FALSE;
}

}  // namespace

std::intptr_t dialogBox(int, const DialogItem*, int, const char*, DialogProc) { return -1; }

void openDialog(int, const DialogItem* items, int count, const char* caption, DialogProc proc,
                void (*closed)(std::intptr_t result)) {
    theDialog = Dialog{proc, closed, true, false, 0};
    pageOpenDialog(caption);
    for (int i = 0; i < count && i < kMaxDialogItems; ++i) {
        const DialogItem& item = items[i];
        pageAddItem(static_cast<int>(item.kind), item.id, item.text, item.x, item.y, item.width, item.height,
                    item.radioGroup);
        if (item.kind == DialogItemKind::DefaultButton || item.kind == DialogItemKind::Button) {
            char selector[32];
            std::snprintf(selector, sizeof selector, "#dialog-item-%d", item.id);
            emscripten_set_click_callback(selector, reinterpret_cast<void*>(static_cast<std::intptr_t>(item.id)),
                                          EM_FALSE, onClick);
        }
    }
    static bool listening = false;
    if (!listening) emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKey);
    listening = true;
    proc(&theDialog, kInitDialogMessage, 0, 0);
    pageFocusDefault();
    // Unattended runs answer at once, as the desktop dialog does.
    const AutoAnswer answer = autoAnswer();
    if (answer != AutoAnswer::None) command(answer == AutoAnswer::Yes ? kIdOk : kIdCancel);
}

void checkRadioButton(Dialog*, int firstId, int lastId, int checkId) {
    for (int id = firstId <= lastId ? firstId : lastId; id <= (firstId <= lastId ? lastId : firstId); ++id)
        pageSetChecked(id, id == checkId ? 1 : 0);
}

bool isDlgButtonChecked(Dialog*, int id) { return pageIsChecked(id) != 0; }

void endDialog(Dialog* dialog, std::intptr_t result) {
    // The form goes at once: a procedure may end the program right after (Quit).
    dialog->ended = true;
    dialog->result = result;
    pageCloseDialog(static_cast<int>(result));
}

}  // namespace platform
