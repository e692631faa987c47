// What a keyboard user and a screen reader meet on a page: the controls that can
// take the focus, as the accessibility interface (MSAA, oleacc.dll from the system
// folder) tells them, and the Tab key pressed as a real key (SendInput, the page
// in front), so that the program's dialog navigation sees Shift as it is.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace e2e {

// One control as a screen reader reads it.
struct Reading {
    HWND hwnd = nullptr;
    std::wstring name, shortcut;  // accName, accKeyboardShortcut ("Alt+N")
    long role = 0;                // ROLE_SYSTEM_*
};

// The controls of `top` that can take the focus (visible, enabled, Tab stops),
// in the order of their windows, as MSAA reads them.
std::vector<Reading> focusable(HWND top);

// Brings the page to the front, where the keys typed go.
void toFront(HWND page);
// Types a chord of keys (VK_SHIFT, VK_TAB: Shift+Tab) as the keyboard does, into
// the page in front, and waits until the focus has moved: false when it stays.
bool pressKeys(HWND page, const std::vector<WORD>& chord);

// A control a page should have: its name and role.
struct Stop {
    std::wstring name;
    long role;
};

// Checks the page for a keyboard user and a screen reader: its focusable controls
// are exactly `order` (names and roles; so every one is named, and none twice),
// their access keys are unique but for those in `shared` (captions that share
// one), and Tab from wherever the focus is goes through `order` round, and
// Shift+Tab back round, one control a press.
void checkKeysAndNames(HWND page, const std::vector<Stop>& order,
                       const std::vector<std::wstring>& shared = {});

}  // namespace e2e
