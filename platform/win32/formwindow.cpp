#include "platform/win32/formwindow.h"

#include <commctrl.h>

#include <exception>

#include "platform/text.h"
#include "platform/win32/controls.h"
#include "platform/win32/dpi.h"
#include "platform/win32/faults.h"

namespace win32 {

namespace {

const wchar_t* const formClass = L"QuilletForm";

// Used both to create the window and to compute its frame; the two must agree or the client area
// comes out the wrong size.
DWORD formStyle(const ui::Form& f) {
    // No WS_CLIPCHILDREN: a group box leaves its inside to the form to paint.
    return WS_OVERLAPPED | WS_CAPTION | (f.closeBox ? WS_SYSMENU : 0);
}
const DWORD formExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

// Outer window size for the form's client size at fp.dpi. The adjustment pushes the rectangle
// outwards from 0,0, so left and top can turn negative and the size is a difference: a 300 pixel
// client with 3 pixel borders runs from -3 to 303, which is 306 wide.
SIZE frameSize(const FormPeer& fp) {
    RECT r{0, 0, px(fp.form->clientWidth(), fp.dpi), px(fp.form->clientHeight(), fp.dpi)};
    adjustFrameForDpi(r, formStyle(*fp.form), formExStyle, fp.dpi);
    return {r.right - r.left, r.bottom - r.top};
}

void setIcons(const FormPeer& fp) {
    if (!fp.form->programIcon) return;
    int big = GetSystemMetrics(SM_CXICON);
    int small = GetSystemMetrics(SM_CXSMICON);
    if (perWindowDpi()) {
        big = scaled(big, fp.dpi);
        small = scaled(small, fp.dpi);
    }
    HINSTANCE self = GetModuleHandleW(nullptr);
    // Loads icon resource 1 of the program itself. The handle is shared, so the system owns it and
    // nothing here destroys it.
    auto load = [&](int size) {
        return reinterpret_cast<LPARAM>(
            LoadImageW(self, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_SHARED));
    };
    SendMessageW(fp.hwnd, WM_SETICON, ICON_BIG, load(big));
    SendMessageW(fp.hwnd, WM_SETICON, ICON_SMALL, load(small));
}

// Fonts, item heights and places anew, after the form moved to another DPI.
void layoutAll(FormPeer& fp) {
    for (auto& cp : fp.controls) {
        const ControlKind& kind = kindOf(*cp->control);
        SendMessageW(cp->hwnd, WM_SETFONT,
                     reinterpret_cast<WPARAM>(kind.font(*cp->control, fp.dpi)), TRUE);
        kind.rescale(*cp);
        place(*cp);
    }
    InvalidateRect(fp.hwnd, nullptr, TRUE);
}

// IsWindowVisible also looks at the parents, so no control counts as usable while its form is
// hidden. A null handle or one of a destroyed window gives false.
bool usable(HWND hwnd) {
    return hwnd && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd);
}

// The control that gets the focus when the form opens: the first place to
// type or choose in, else the default button, else the first button.
HWND firstFocus(const FormPeer& fp) {
    HWND defaultButton = nullptr;
    if (ui::Button* b = fp.form->defaultButton) {
        ControlPeer* cp = peerOf(*b);
        // A hidden or disabled default button is treated as if the form had none, both in the loop
        // below and as the fallback.
        if (cp && usable(cp->hwnd)) defaultButton = cp->hwnd;
    }
    for (const auto& cp : fp.controls) {
        bool takes = kindOf(*cp->control).takesFirstFocus(*cp->control, defaultButton != nullptr);
        if (takes && usable(cp->hwnd)) return cp->hwnd;
    }
    if (defaultButton) return defaultButton;
    for (const auto& cp : fp.controls) {
        if (kindOf(*cp->control).lastResortFocus() && usable(cp->hwnd)) return cp->hwnd;
    }
    return nullptr;
}

// WM_CTLCOLORSTATIC and WM_CTLCOLORBTN: the brush a control's text stands on.
HBRUSH colourFor(FormPeer& fp, HWND child, HDC dc) {
    ControlPeer* cp = fp.peerOf(child);
    if (!cp) return nullptr;
    Colours colours = kindOf(*cp->control).colours(*cp->control);
    // A negative back colour means the kind has no wish of its own; null then sends the message on
    // to DefWindowProcW.
    if (colours.back < 0) return nullptr;
    SetTextColor(dc, GetSysColor(colours.text));
    SetBkColor(dc, GetSysColor(colours.back));
    // A system brush, owned by Windows; it must not be deleted.
    return GetSysColorBrush(colours.back);
}

LRESULT handle(FormPeer& fp, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_COMMAND:
            if (lp && !fp.building && !fp.echoing) {
                if (ControlPeer* cp = fp.peerOf(reinterpret_cast<HWND>(lp))) {
                    kindOf(*cp->control).command(*cp, HIWORD(wp));
                }
            }
            return 0;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lp);
            ControlPeer* cp = fp.peerOf(header->hwndFrom);
            if (cp && kindOf(*cp->control).notify(*cp, *header)) return TRUE;
            break;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            if (HBRUSH brush =
                    colourFor(fp, reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp))) {
                return reinterpret_cast<LRESULT>(brush);
            }
            break;
        case WM_MEASUREITEM: {
            auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            ControlPeer* cp = fp.peerWithId(static_cast<int>(m->CtlID));
            if (cp && kindOf(*cp->control).measure(*cp, *m)) return TRUE;
            break;
        }
        case WM_DRAWITEM: {
            auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
            if (ControlPeer* cp = fp.peerOf(d->hwndItem)) {
                kindOf(*cp->control).draw(*cp, *d);
                return TRUE;
            }
            break;
        }
        case WM_TIMER: {
            size_t index = static_cast<size_t>(wp) - 1;
            if (index < fp.timers.size()) fp.timers[index]->tick();
            return 0;
        }
        case WM_SETCURSOR:
            if (LOWORD(lp) == HTCLIENT) {
                HCURSOR shape = cursorOf(fp.form->mousePointer());
                if (!shape) {
                    ControlPeer* cp = fp.peerOf(reinterpret_cast<HWND>(wp));
                    if (cp) shape = kindOf(*cp->control).cursor();
                }
                if (shape) {
                    SetCursor(shape);
                    return TRUE;
                }
            }
            break;
        case WM_PARENTNOTIFY:
            if (LOWORD(wp) == WM_LBUTTONDOWN && !fp.building) {
                POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
                HWND child = ChildWindowFromPointEx(hwnd, at, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
                if (ControlPeer* cp = fp.peerOf(child)) kindOf(*cp->control).mouseDown(*cp);
            }
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wp) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus && IsChild(hwnd, focus)) fp.lastFocus = focus;
            } else {
                HWND target = usable(fp.lastFocus) ? fp.lastFocus : firstFocus(fp);
                SetFocus(target ? target : hwnd);
            }
            return 0;
        // The dialog manager's move of the focus: to a given control (lp set), or
        // to the next or (wp set) previous tab stop, as a label's access key does.
        case WM_NEXTDLGCTL: {
            HWND target = LOWORD(lp) ? reinterpret_cast<HWND>(wp)
                                     : GetNextDlgTabItem(hwnd, GetFocus(), wp != 0);
            if (target) SetFocus(target);
            return 0;
        }
        case DM_GETDEFID:
            if (ui::Button* b = fp.form->defaultButton) {
                if (ControlPeer* cp = peerOf(*b)) return MAKELRESULT(cp->id, DC_HASDEFID);
            }
            return 0;
        case WM_CLOSE:
            fp.form->userClose();
            return 0;
        case WM_DPICHANGED: {
            fp.dpi = HIWORD(wp);
            const RECT* suggested = reinterpret_cast<const RECT*>(lp);
            SIZE size = frameSize(fp);
            SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, size.cx, size.cy,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            setIcons(fp);
            layoutAll(fp);
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

FormPeer* formOfWindow(HWND hwnd) {
    return hwnd ? reinterpret_cast<FormPeer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
}

// No exception may unwind through Windows' own frames.
LRESULT CALLBACK handleCatching(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    try {
        // Stored this early so that the messages sent during CreateWindowExW already find their
        // peer. This is also where fp.hwnd gets its value. The window keeps a bare pointer, so the
        // FormPeer must not move or go away while the window receives messages.
        if (msg == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
            if (auto* fp = static_cast<FormPeer*>(create->lpCreateParams)) fp->hwnd = hwnd;
        }
        FormPeer* fp = formOfWindow(hwnd);
        // Messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, have no peer yet.
        if (!fp) return DefWindowProcW(hwnd, msg, wp, lp);
        return handle(*fp, hwnd, msg, wp, lp);
    } catch (const std::exception& e) {
        fatal(text::fromUtf8(e.what()));
    } catch (...) {
        fatal(L"An unknown error.");
    }
}

LRESULT CALLBACK formProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return guardFaults(handleCatching, hwnd, msg, wp, lp);
}

// Enter and Esc on one of our forms: Esc is the form's; Enter presses the
// focused button, else has the use the focused control gives it, else is the
// form's (the model's pressEnter). An open drop-down keeps both keys.
bool preTranslate(MSG& m) {
    if (m.message < WM_KEYFIRST || m.message > WM_KEYLAST) return false;
    HWND root = GetAncestor(m.hwnd, GA_ROOT);
    FormPeer* fp = loadedFormOf(root);
    if (!fp) return false;
    if (m.message == WM_KEYDOWN && (m.wParam == VK_RETURN || m.wParam == VK_ESCAPE)) {
        ControlPeer* cp = fp->peerOf(GetFocus());
        if (cp && kindOf(*cp->control).keepsKeys(*cp)) return false;
        if (m.wParam == VK_ESCAPE) {
            fp->form->pressEscape();
            // True means the key is used up: dispatch neither translates nor delivers it, so no
            // character message follows.
            return true;
        }
        switch (cp ? kindOf(*cp->control).enter(*cp) : EnterKey::Form) {
            case EnterKey::Windows:
                // Skips IsDialogMessageW as well, which would otherwise take Enter for the default
                // button; the focused control receives the key itself.
                return false;
            case EnterKey::Handled:
                return true;
            case EnterKey::Form:
                fp->form->pressEnter();
                return true;
        }
    }
    return IsDialogMessageW(root, &m) != 0;
}

}  // namespace

void registerFormClass() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = formProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Windows expects a system colour index plus one here, so that index 0 is not mistaken for a
    // null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = formClass;
    RegisterClassExW(&wc);
}

void makeFormWindow(FormPeer& fp) {
    const ui::Form& f = *fp.form;
    // The 100 by 100 size is provisional: the DPI can be asked only of an existing window, and the
    // real size follows from it.
    HWND hwnd = CreateWindowExW(formExStyle, formClass, f.caption().c_str(), formStyle(f), 0, 0,
                                100, 100, nullptr, nullptr, GetModuleHandleW(nullptr), &fp);
    if (!hwnd) throw notMade(f, L"the window");
    fp.dpi = dpiOf(hwnd);
    SIZE size = frameSize(fp);
    SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    setIcons(fp);
}

void centre(FormPeer& fp) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(fp.hwnd, MONITOR_DEFAULTTOPRIMARY), &info);
    SIZE size = frameSize(fp);
    const RECT& screen = info.rcMonitor;
    // Adding the monitor's own origin matters on a second screen: with left 1920, width 1920 and a
    // 400 pixel form, x is 1920 + 760 = 2680. A form larger than the monitor overhangs equally on
    // both sides.
    int x = screen.left + (screen.right - screen.left - size.cx) / 2;
    int y = screen.top + (screen.bottom - screen.top - size.cy) / 2;
    SetWindowPos(fp.hwnd, nullptr, x, y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

HCURSOR cursorOf(ui::MouseShape shape) {
    switch (shape) {
        case ui::MouseShape::ArrowHourglass:
            return LoadCursorW(nullptr, IDC_APPSTARTING);
        case ui::MouseShape::Hourglass:
            return LoadCursorW(nullptr, IDC_WAIT);
        default:
            return nullptr;
    }
}

void dispatch(MSG& m) {
    // IsDialogMessageW translates and dispatches what it accepts, so such a message must not be
    // dispatched a second time.
    if (preTranslate(m)) return;
    TranslateMessage(&m);
    DispatchMessageW(&m);
}

}  // namespace win32
