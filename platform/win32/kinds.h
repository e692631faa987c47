// The ControlKind of each kind of control, for the table in controls.cpp.
#pragma once

#include "platform/win32/controls.h"

namespace win32 {

// kinds_text.cpp
extern const ControlKind& labelKind;
extern const ControlKind& textBoxKind;
extern const ControlKind& richTextBoxKind;
// kinds_buttons.cpp
extern const ControlKind& buttonKind;
extern const ControlKind& hyperLinkKind;
extern const ControlKind& optionButtonKind;
extern const ControlKind& checkBoxKind;
// kinds_lists.cpp
extern const ControlKind& listBoxKind;
extern const ControlKind& fileListKind;
extern const ControlKind& dirListKind;
extern const ControlKind& driveListKind;
// kinds_plain.cpp
extern const ControlKind& frameKind;
extern const ControlKind& pictureBoxKind;
extern const ControlKind& progressBarKind;
extern const ControlKind& upDownKind;
extern const ControlKind& animationKind;

// The style of a control that the Tab key stops at, starting a group of its own.
constexpr DWORD TabStop = WS_TABSTOP | WS_GROUP;

// Switches the visual theme off for one window, where the theme library is there.
void themeOff(HWND hwnd);

}  // namespace win32
