#include "platform/win32/peers.h"

#include <algorithm>

#include "platform/text.h"

namespace win32 {

ControlPeer* FormPeer::peerOf(HWND child) const {
    for (const auto& cp : controls) {
        if (cp->hwnd == child) return cp.get();
    }
    return nullptr;
}

ControlPeer* FormPeer::peerWithId(int id) const {
    for (const auto& cp : controls) {
        if (cp->id == id) return cp.get();
    }
    return nullptr;
}

FormPeer* formBySerial(unsigned long long serial) {
    // Uses find because operator[] would add a null entry for an unknown serial, which
    // loadedFormOf would then dereference.
    auto found = liveForms.find(serial);
    return found == liveForms.end() ? nullptr : found->second;
}

FormPeer* loadedFormOf(HWND hwnd) {
    for (auto& [serial, fp] : liveForms) {
        if (fp->hwnd == hwnd) return fp;
    }
    return nullptr;
}

bool stillThere(unsigned long long serial) {
    return formBySerial(serial) != nullptr;
}

bool shownOnScreen(const ui::Control& c) {
    for (const ui::Control* x = &c; x; x = x->container()) {
        if (!x->visible()) return false;
    }
    return true;
}

bool enabledOnScreen(const ui::Control& c) {
    for (const ui::Control* x = &c; x; x = x->container()) {
        if (!x->enabled()) return false;
    }
    return true;
}

bool inside(const ui::Control& c, const ui::Control& container) {
    for (const ui::Control* x = &c; x; x = x->container()) {
        if (x == &container) return true;
    }
    return false;
}

int containerDepth(const ui::Control& c) {
    int depth = 0;
    // Counting starts at the container, so a control without one has depth 0.
    for (const ui::Control* x = c.container(); x; x = x->container()) ++depth;
    return depth;
}

std::wstring windowText(HWND hwnd) {
    int n = GetWindowTextLengthW(hwnd);
    // One extra place for the null that GetWindowTextW writes; its result leaves that out.
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    n = GetWindowTextW(hwnd, s.data(), n + 1);
    s.resize(static_cast<size_t>(std::max(n, 0)));
    return s;
}

ui::WindowError notMade(const ui::Form& f, const std::wstring& what) {
    DWORD code = GetLastError();
    return ui::WindowError(sys::Status::failure(
        ui::errWindowNotMade, text::join({"The window ", text::fromUtf8(f.name()),
                                          " could not be opened: Windows would not make ", what,
                                          " (Windows error ", text::dec(code), ")"})));
}

}  // namespace win32
