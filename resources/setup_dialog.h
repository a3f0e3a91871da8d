// The start-up dialog, resource 101: the controls, their ids, texts and places in
// dialog units, kept as data the way a resource script would keep them. The shell
// hands this table to the platform's dialog runner.
#pragma once

namespace resources {

enum class ControlKind { GroupBox, AutoRadioButton, DefPushButton, PushButton };

struct DialogControl {
    ControlKind kind;
    int id;
    const char* text;
    int x, y, width, height;  // dialog units
    int radioGroup;           // radio buttons sharing a group exclude each other; 0 = none
};

constexpr int kSetupDialogId = 101;

constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kId800x600 = 1002;
constexpr int kId640x480 = 1003;
constexpr int kIdMusicOn = 1006;
constexpr int kIdMusicOff = 1007;

constexpr DialogControl kSetupDialog[] = {
    {ControlKind::GroupBox, -1, "Setup", 7, 3, 113, 51, 0},
    {ControlKind::AutoRadioButton, kId640x480, "640x480", 15, 18, 43, 13, 1},
    {ControlKind::AutoRadioButton, kId800x600, "800x600", 65, 18, 43, 14, 1},
    {ControlKind::AutoRadioButton, kIdMusicOn, "Music ON", 15, 31, 47, 13, 2},
    {ControlKind::AutoRadioButton, kIdMusicOff, "Music OFF", 65, 32, 45, 11, 2},
    {ControlKind::DefPushButton, kIdOk, "Run ... ", 7, 59, 73, 21, 0},
    {ControlKind::PushButton, kIdCancel, "Quit", 86, 59, 34, 21, 0},
};

constexpr int kSetupDialogControlCount = sizeof(kSetupDialog) / sizeof(kSetupDialog[0]);

}  // namespace resources
