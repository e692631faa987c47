// The backend's record of each loaded form and control (its peer): the window
// that shows it, and the lookups every part of the backend makes.
//
// Handlers may unload the form they belong to: after each call into the model
// the peer is looked up again by its serial number and left alone when it is
// gone.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The forms layer has a MessageBox of its own.
#undef MessageBox

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/forms.h"

namespace win32 {

struct FormPeer;

struct ControlPeer {
    ui::Control* control;
    FormPeer* form;
    HWND hwnd = nullptr;
    int id;
};

struct FormPeer {
    ui::Form* form;
    HWND hwnd = nullptr;
    UINT dpi = 96;
    unsigned long long serial;
    bool placed = false;   // centred once, when first shown
    bool building = true;  // notifications while the controls are made are ours
    bool echoing = false;  // the backend itself is setting a control's state
    HWND lastFocus = nullptr;
    std::vector<std::unique_ptr<ControlPeer>> controls;
    std::vector<ui::Timer*> timers;  // timer id = index + 1

    ControlPeer* peerOf(HWND child) const;
    ControlPeer* peerWithId(int id) const;
};

// The loaded forms by serial number.
inline std::map<unsigned long long, FormPeer*> liveForms;

FormPeer* formBySerial(unsigned long long serial);

// One of our loaded forms, and only that: other windows of the thread (message
// boxes, a drop-down's list) keep their own data where ours would be.
FormPeer* loadedFormOf(HWND hwnd);

// True while the form is still loaded after a call into the model.
bool stillThere(unsigned long long serial);

// The peer of a control's window; null while it has none.
inline ControlPeer* peerOf(const ui::Control& c) {
    return static_cast<ControlPeer*>(ui::peer(const_cast<ui::Control&>(c)));
}

// Whether the control and every container around it are visible / enabled.
bool shownOnScreen(const ui::Control& c);
bool enabledOnScreen(const ui::Control& c);
// Whether the control is the container or lies in it.
bool inside(const ui::Control& c, const ui::Control& container);
int containerDepth(const ui::Control& c);

std::wstring windowText(HWND hwnd);

// The failure of a window that Windows would not make, for the program to report.
ui::WindowError notMade(const ui::Form& f, const std::wstring& what);

}  // namespace win32
