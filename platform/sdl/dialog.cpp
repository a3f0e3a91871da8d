// The modal dialog: controls laid out from dialog units, drawn with Dear ImGui on
// an OpenGL 2 context of its own, closed before the show's window exists.

#include "platform/dialog.h"

#include "platform/answers.h"
#include "platform/gl.h"
#include "platform/platform.h"

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>

#include <cstdlib>
#include <cstring>

namespace platform {

// Runs a modal dialog from a table of items and returns the result its procedure chose. dialogBox
// keeps the whole state in one Dialog on its stack, sizes a window to the items and loops over
// events and frames until the ended flag is set. Clicks, Enter, Escape and closing the window all
// reach the procedure through command, as a kCommandMessage carrying an id. The procedure answers
// by calling back into checkRadioButton, isDlgButtonChecked or endDialog with the same Dialog
// pointer, which is valid only until dialogBox returns.
struct Dialog {
    const DialogItem* items;
    int count;
    // Parallel to items: checked[i] belongs to items[i], so count must not exceed kMaxDialogItems.
    bool checked[kMaxDialogItems];
    bool ended;
    std::intptr_t result;
    DialogProc proc;
};

namespace {

// Dialog units to pixels, sized for the dialog font's 7-pixel characters so the
// radio buttons' texts fit beside their circles.
constexpr float kUnitX = 2.0f;
constexpr float kUnitY = 2.0f;

// Gives the first item with this id, or -1 when none has it.
int itemIndex(const Dialog* dialog, int id) {
    for (int i = 0; i < dialog->count; ++i) {
        if (dialog->items[i].id == id) return i;
    }
    return -1;
}

// Calls the procedure directly, so the dialog may already have ended when this returns.
void command(Dialog* dialog, int id) {
    dialog->proc(dialog, kCommandMessage, static_cast<std::uintptr_t>(id), 0);
}

// Checks the clicked button and clears the others of its radioGroup. The marks change before the
// command goes out, so the procedure already sees the new choice.
void clickRadio(Dialog* dialog, int index) {
    const int group = dialog->items[index].radioGroup;
    for (int i = 0; i < dialog->count; ++i) {
        if (dialog->items[i].kind == DialogItemKind::RadioButton && dialog->items[i].radioGroup == group) {
            dialog->checked[i] = (i == index);
        }
    }
    command(dialog, dialog->items[index].id);
}

void drawItems(Dialog* dialog) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetWindowPos();
    // Testing ended here keeps a second command from following the one that closed the dialog.
    for (int i = 0; i < dialog->count && !dialog->ended; ++i) {
        const DialogItem& item = dialog->items[i];
        const ImVec2 pos(item.x * kUnitX, item.y * kUnitY);
        const ImVec2 size(item.width * kUnitX, item.height * kUnitY);
        // The index serves as ImGui id, so two items with the same text stay separate controls.
        ImGui::PushID(i);
        switch (item.kind) {
            case DialogItemKind::GroupBox: {
                const float textHeight = ImGui::GetTextLineHeight();
                // The frame starts half a text line down, which puts its top edge level with the
                // middle of the caption.
                const ImVec2 a(origin.x + pos.x, origin.y + pos.y + textHeight * 0.5f);
                const ImVec2 b(origin.x + pos.x + size.x, origin.y + pos.y + size.y);
                draw->AddRect(a, b, ImGui::GetColorU32(ImGuiCol_Border));
                ImGui::SetCursorPos(ImVec2(pos.x + 6.0f, pos.y));
                ImGui::TextUnformatted(item.text);
                break;
            }
            case DialogItemKind::RadioButton:
                ImGui::SetCursorPos(pos);
                if (ImGui::RadioButton(item.text, dialog->checked[i])) clickRadio(dialog, i);
                break;
            case DialogItemKind::DefaultButton:
            case DialogItemKind::Button:
                ImGui::SetCursorPos(pos);
                if (item.kind == DialogItemKind::DefaultButton) {
                    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2.0f);
                }
                if (ImGui::Button(item.text, size)) command(dialog, item.id);
                if (item.kind == DialogItemKind::DefaultButton) ImGui::PopStyleVar();
                break;
        }
        ImGui::PopID();
    }
}

// Queues a made-up key press, which the event loop in dialogBox then handles just like a real one.
void pushKey(SDL_Keycode key) {
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&event);
}

}  // namespace

// Both ends of the id range are included. A checkId outside it clears the whole range, and the
// procedure is not notified.
void checkRadioButton(Dialog* dialog, int firstId, int lastId, int checkId) {
    for (int i = 0; i < dialog->count; ++i) {
        const int id = dialog->items[i].id;
        if (id >= firstId && id <= lastId) dialog->checked[i] = (id == checkId);
    }
}

// An unknown id counts as unchecked.
bool isDlgButtonChecked(Dialog* dialog, int id) {
    const int index = itemIndex(dialog, id);
    return index >= 0 && dialog->checked[index];
}

// Only marks the end; the window stays until the loop in dialogBox sees the flag.
void endDialog(Dialog* dialog, std::intptr_t result) {
    dialog->ended = true;
    dialog->result = result;
}

// Returns what endDialog was given, or -1 when video, window or GL context cannot be set up; in
// that case the procedure is never called.
std::intptr_t dialogBox(int /*resourceId*/, const DialogItem* items, int count, const char* caption, DialogProc proc) {
    Dialog dialog = {};
    dialog.items = items;
    dialog.count = count < kMaxDialogItems ? count : kMaxDialogItems;
    dialog.proc = proc;

    SDL_SetMainReady();
    if (!initVideo(false)) return -1;

    // The window reaches the farthest right and bottom edges plus a margin of 7 units. An item at
    // x 10 with width 50 ends at pixel 120, giving a width of 134.
    int width = 0;
    int height = 0;
    for (int i = 0; i < dialog.count; ++i) {
        const int right = static_cast<int>((items[i].x + items[i].width) * kUnitX);
        const int bottom = static_cast<int>((items[i].y + items[i].height) * kUnitY);
        if (right > width) width = right;
        if (bottom > height) height = bottom;
    }
    width += static_cast<int>(7 * kUnitX);
    height += static_cast<int>(7 * kUnitY);

    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL);
    if (!window) return -1;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        SDL_DestroyWindow(window);
        return -1;
    }
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(1);
    SDL_RaiseWindow(window);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // nothing to remember between runs
    ImGui::StyleColorsLight();
    ImGui_ImplSDL2_InitForOpenGL(window, context);
    ImGui_ImplOpenGL2_Init();

    // Sent before the first frame, so the procedure can preset radio buttons; if it ends the
    // dialog here, the loop never runs.
    proc(&dialog, kInitDialogMessage, 0, 0);

    const bool autoRun = autoAnswer() == AutoAnswer::Yes;
    const bool autoQuit = autoAnswer() == AutoAnswer::No;
    int framesDrawn = 0;

    while (!dialog.ended) {
        SDL_Event event;
        // Once the dialog has ended, later events stay in SDL's queue.
        while (!dialog.ended && SDL_PollEvent(&event)) {
            ImGui_ImplSDL2_ProcessEvent(&event);
            if (event.type == SDL_QUIT ||
                (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
                command(&dialog, kIdCancel);
            } else if (event.type == SDL_KEYDOWN) {
                const SDL_Keycode key = event.key.keysym.sym;
                if (key == SDLK_RETURN || key == SDLK_KP_ENTER) command(&dialog, kIdOk);
                if (key == SDLK_ESCAPE) command(&dialog, kIdCancel);
            }
        }
        if (dialog.ended) break;

        ImGui_ImplOpenGL2_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width), static_cast<float>(height)));
        ImGui::Begin("##dialog", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
        drawItems(&dialog);
        ImGui::End();
        ImGui::Render();

        int drawableWidth = 0;
        int drawableHeight = 0;
        SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
        glViewport(0, 0, drawableWidth, drawableHeight);
        glClearColor(0.94f, 0.94f, 0.94f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
        SDL_GL_SwapWindow(window);

        // The equality makes the automatic answer go out once, after two frames have been shown.
        if (++framesDrawn == 2) {
            if (autoRun) pushKey(SDLK_RETURN);
            if (autoQuit) pushKey(SDLK_ESCAPE);
        }
    }

    // Torn down in reverse order: the ImGui back ends go first, while their ImGui context exists
    // and the GL context is still current.
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    return dialog.result;
}

}  // namespace platform
