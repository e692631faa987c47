#include "platform/win32/controls.h"

#include <commctrl.h>

#include "platform/text.h"
#include "platform/win32/access.h"
#include "platform/win32/dpi.h"
#include "platform/win32/kinds.h"
#include "platform/win32/systemdll.h"

namespace win32 {

using ui::Kind;
using ui::Prop;

namespace {

using SetWindowThemeFn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
using InitCommonControlsExFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
using SetWindowSubclassFn = BOOL(WINAPI*)(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR);
using DefSubclassProcFn = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);

SetWindowThemeFn setWindowTheme = nullptr;
SetWindowSubclassFn setWindowSubclass = nullptr;
DefSubclassProcFn defSubclassProc = nullptr;

// What every control's window answers beside its class: Tab always moves the
// focus on, as in a dialog (a multi-line box would take it as a character and
// keep the focus), and a screen reader asks the control what it is.
LRESULT CALLBACK controlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR peer) {
    if (msg == WM_GETDLGCODE) {
        LRESULT code = defSubclassProc(hwnd, msg, wp, lp);
        const MSG* key = reinterpret_cast<const MSG*>(lp);
        if (key && key->message == WM_KEYDOWN && key->wParam == VK_TAB) {
            code &= ~static_cast<LRESULT>(DLGC_WANTTAB | DLGC_WANTMESSAGE);
        }
        return code;
    }
    if (msg == WM_GETOBJECT && static_cast<DWORD>(lp) == static_cast<DWORD>(OBJID_CLIENT)) {
        if (LRESULT answer = accessibleObject(*reinterpret_cast<ControlPeer*>(peer), wp)) {
            return answer;
        }
    }
    return defSubclassProc(hwnd, msg, wp, lp);
}

// Shows, hides, enables and places the control and everything inside it, as
// they and their containers are now.
void refreshLayout(FormPeer& fp, const ui::Control& changed) {
    // A frame's contents are windows of the form, not of the frame, so Windows does not hide or
    // disable them along with it; each one is visited here.
    for (auto& other : fp.controls) {
        if (!inside(*other->control, changed)) continue;
        place(*other);
        ShowWindow(other->hwnd, shownOnScreen(*other->control) ? SW_SHOWNA : SW_HIDE);
        EnableWindow(other->hwnd, enabledOnScreen(*other->control));
    }
}

}  // namespace

const ControlKind& kindOf(const ui::Control& c) {
    switch (c.kind()) {
        case Kind::Label:
            return labelKind;
        case Kind::TextBox:
            return textBoxKind;
        case Kind::RichTextBox:
            return richTextBoxKind;
        case Kind::Button:
            return buttonKind;
        case Kind::HyperLink:
            return hyperLinkKind;
        case Kind::OptionButton:
            return optionButtonKind;
        case Kind::CheckBox:
            return checkBoxKind;
        case Kind::ListBox:
            return listBoxKind;
        case Kind::FileList:
            return fileListKind;
        case Kind::DirList:
            return dirListKind;
        case Kind::DriveList:
            return driveListKind;
        case Kind::Frame:
            return frameKind;
        case Kind::PictureBox:
            return pictureBoxKind;
        case Kind::ProgressBar:
            return progressBarKind;
        case Kind::UpDown:
            return upDownKind;
        case Kind::Animation:
            return animationKind;
    }
    // Reached only by a value outside the cases above; a new kind needs a case there, or it is
    // shown as a frame.
    return frameKind;
}

// Covers just these two, Value before Text; a kind that has to show more at the start overrides
// it.
void ControlKind::refreshAll(ControlPeer& cp) const {
    refresh(cp, Prop::Value);
    refresh(cp, Prop::Text);
}

HFONT ControlKind::font(const ui::Control&, UINT dpi) const {
    return fontFor(FontKind::Dialog, dpi);
}

void loadControlClasses() {
    // Version 6 of the common controls, as the manifest asks, from the system.
    HMODULE common = loadSystemDll(L"comctl32.dll");
    auto init = systemFunction<InitCommonControlsExFn>(common, "InitCommonControlsEx");
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS |
                                             ICC_UPDOWN_CLASS | ICC_ANIMATE_CLASS};
    if (init) init(&icc);
    setWindowSubclass = systemFunction<SetWindowSubclassFn>(common, "SetWindowSubclass");
    defSubclassProc = systemFunction<DefSubclassProcFn>(common, "DefSubclassProc");
    setWindowTheme =
        systemFunction<SetWindowThemeFn>(loadSystemDll(L"uxtheme.dll"), "SetWindowTheme");
}

void themeOff(HWND hwnd) {
    // A class list that names no class switches the theme off; Wine ignores the
    // documented empty list, a blank works on both.
    if (setWindowTheme) setWindowTheme(hwnd, L" ", L" ");
}

void createWindowFor(ControlPeer& cp) {
    const ui::Control& c = *cp.control;
    const ControlKind& kind = kindOf(c);
    WindowSpec spec = kind.spec(c);
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | spec.style;
    if (shownOnScreen(c)) style |= WS_VISIBLE;
    if (!enabledOnScreen(c)) style |= WS_DISABLED;
    RECT r = placeOf(cp);
    cp.hwnd = CreateWindowExW(spec.exStyle, spec.cls, spec.text.c_str(), style, r.left, r.top,
                              r.right - r.left, r.bottom - r.top, cp.form->hwnd,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(cp.id)),
                              GetModuleHandleW(nullptr), nullptr);
    if (!cp.hwnd)
        throw notMade(*cp.form->form, text::join({"its control ", text::fromUtf8(c.name())}));
    SendMessageW(cp.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(kind.font(c, cp.form->dpi)), FALSE);
    if (setWindowSubclass && defSubclassProc) {
        setWindowSubclass(cp.hwnd, controlProc, 0, reinterpret_cast<DWORD_PTR>(&cp));
    }
    kind.made(cp);
}

RECT placeOf(const ControlPeer& cp) {
    UINT dpi = cp.form->dpi;
    ui::Rect r = cp.control->rectOnForm();
    // Both edges are converted, not the width, so that neighbours meet without a gap or overlap.
    // At 96 DPI, left 100 and width 100 give 7 and 13; a control starting at 200 also starts at
    // 13, while a width rounded alone would be 7 and end at 14.
    RECT out{px(r.left, dpi), px(r.top, dpi), px(r.left + r.width, dpi), px(r.top + r.height, dpi)};
    kindOf(*cp.control).adjustPlace(cp, out);
    return out;
}

void place(ControlPeer& cp) {
    RECT r = placeOf(cp);
    SetWindowPos(cp.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void refresh(ControlPeer& cp, Prop p) {
    FormPeer& fp = *cp.form;
    // A refresh may run inside another: the old value is put back, not false, so the inner one
    // leaves the flag set for the outer. The destructor does this on each return and on an
    // exception.
    bool wasEchoing = fp.echoing;
    fp.echoing = true;
    struct Restore {
        FormPeer& fp;
        bool value;
        ~Restore() { fp.echoing = value; }
    } restore{fp, wasEchoing};

    switch (p) {
        case Prop::Enabled:
        case Prop::Visible:
            refreshLayout(fp, *cp.control);
            return;
        default:
            kindOf(*cp.control).refresh(cp, p);
            return;
    }
}

int groundColorOf(const ui::Control& c) {
    // The search starts at the container, not the control itself, and goes outwards; the nearest
    // one with a ground of its own wins.
    for (ui::Control* x = c.container(); x; x = x->container()) {
        int ground = kindOf(*x).ground(*x);
        if (ground >= 0) return ground;
    }
    return COLOR_BTNFACE;
}

}  // namespace win32
