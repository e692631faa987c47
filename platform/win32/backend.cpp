// The Win32 backend: mirrors the forms model onto windows and standard controls,
// and turns what the user does with them into the model's calls (click(),
// userType(), userOpen(), ...), which run the handlers.
//
// Every form is a window of our own class; its controls are direct children
// of it, placed by their position on the form, so that containers (banner,
// frames) need no windows of their own to hold them. Handlers may unload the
// form they belong to: after each call into the model the peer is looked up
// again by its serial number and left alone when it is gone.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include "platform/win32/backend.h"

#include <windows.h>

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/program.h"
#include "platform/text.h"
#include "platform/win32/systemdll.h"

#undef MessageBox  // the forms layer has a MessageBox of its own

namespace win32 {

namespace {

using ui::Kind;
using ui::Prop;

// ---------------------------------------------------------------------------
// System DLLs, DPI and fonts

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using SetWindowThemeFn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
using InitCommonControlsExFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);

GetDpiForWindowFn getDpiForWindow = nullptr;
AdjustForDpiFn adjustForDpi = nullptr;
SetWindowThemeFn setWindowTheme = nullptr;

UINT dpiOf(HWND hwnd) {
    if (getDpiForWindow) {
        UINT dpi = getDpiForWindow(hwnd);
        if (dpi) return dpi;
    }
    HDC dc = GetDC(nullptr);
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

int px(int twips, UINT dpi) {
    return MulDiv(twips, static_cast<int>(dpi), 1440);
}

enum class FontKind { Dialog, Banner, Link };

// One font per kind and DPI, kept for the life of the process.
HFONT fontFor(FontKind kind, UINT dpi) {
    static std::map<std::pair<int, UINT>, HFONT> fonts;
    auto key = std::make_pair(static_cast<int>(kind), dpi);
    auto found = fonts.find(key);
    if (found != fonts.end()) return found->second;
    LOGFONTW lf{};
    bool banner = kind == FontKind::Banner;
    lf.lfHeight = -MulDiv(banner ? 1425 : 825, static_cast<int>(dpi), 7200);
    lf.lfWeight = banner ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = kind == FontKind::Link;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    wcscpy(lf.lfFaceName, banner ? L"Times New Roman" : L"MS Sans Serif");
    HFONT font = CreateFontIndirectW(&lf);
    fonts[key] = font;
    return font;
}

int sysColorIndex(ui::SysColor c) {
    return c == ui::SysColor::WindowBackground ? COLOR_WINDOW : COLOR_BTNFACE;
}

// The colour a control stands on: its picture box, or the form's face.
int groundColorOf(const ui::Control& c) {
    for (ui::Control* x = c.container(); x; x = x->container()) {
        if (x->kind() == Kind::PictureBox) {
            return sysColorIndex(static_cast<ui::PictureBox*>(x)->backColor);
        }
    }
    return COLOR_BTNFACE;
}

// The failure of a window that Windows would not make, for the program to report.
ui::WindowError notMade(const ui::Form& f, const std::wstring& what) {
    DWORD code = GetLastError();
    return ui::WindowError(sys::Status::failure(
        ui::errWindowNotMade, L"The window " + text::fromUtf8(f.name()) +
                                  L" could not be opened: Windows would not make " + what +
                                  L" (Windows error " + std::to_wstring(code) + L")"));
}

// ---------------------------------------------------------------------------
// Peers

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

    ControlPeer* peerOf(HWND child) const {
        for (const auto& cp : controls) {
            if (cp->hwnd == child) return cp.get();
        }
        return nullptr;
    }
};

std::map<unsigned long long, FormPeer*> liveForms;
unsigned long long nextSerial = 1;

FormPeer* formBySerial(unsigned long long serial) {
    auto found = liveForms.find(serial);
    return found == liveForms.end() ? nullptr : found->second;
}

FormPeer* formOfWindow(HWND hwnd) {
    return hwnd ? reinterpret_cast<FormPeer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
}

// One of our loaded forms, and only that: other windows of the thread (message
// boxes, a drop-down's list) keep their own data where ours would be.
FormPeer* loadedFormOf(HWND hwnd) {
    for (auto& [serial, fp] : liveForms) {
        if (fp->hwnd == hwnd) return fp;
    }
    return nullptr;
}

// True while the form is still loaded after a call into the model.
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
    for (const ui::Control* x = c.container(); x; x = x->container()) ++depth;
    return depth;
}

std::wstring windowText(HWND hwnd) {
    int n = GetWindowTextLengthW(hwnd);
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    n = GetWindowTextW(hwnd, s.data(), n + 1);
    s.resize(static_cast<size_t>(std::max(n, 0)));
    return s;
}

// ---------------------------------------------------------------------------
// Creating controls

struct WindowSpec {
    const wchar_t* cls;
    DWORD style;
    DWORD exStyle = 0;
    std::wstring text;
};

WindowSpec specOf(const ui::Control& c) {
    const DWORD tab = WS_TABSTOP | WS_GROUP;
    switch (c.kind()) {
        case Kind::Label: {
            auto& l = static_cast<const ui::Label&>(c);
            DWORD align = l.align == ui::Align::Center ? SS_CENTER
                          : l.wordWrap                 ? SS_LEFT
                                                       : SS_LEFTNOWORDWRAP;
            return {L"STATIC", SS_NOPREFIX | align, 0, l.caption()};
        }
        case Kind::TextBox: {
            auto& t = static_cast<const ui::TextBox&>(c);
            DWORD style = tab | ES_LEFT | (t.readOnly ? ES_READONLY : 0);
            if (t.multiLine) {
                style |= ES_MULTILINE | ES_AUTOVSCROLL | (t.readOnly ? 0 : ES_WANTRETURN);
            } else {
                style |= ES_AUTOHSCROLL;
            }
            if (t.vScroll) style |= WS_VSCROLL;
            return {L"EDIT", style, WS_EX_CLIENTEDGE, t.text()};
        }
        case Kind::Button: {
            auto& b = static_cast<const ui::Button&>(c);
            bool isDefault = b.form().defaultButton == &b;
            return {L"BUTTON", tab | BS_NOTIFY | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0,
                    b.caption()};
        }
        case Kind::OptionButton: {
            auto& o = static_cast<const ui::OptionButton&>(c);
            // The first button of a group starts the group and takes the Tab stop;
            // the arrow keys move inside the group.
            DWORD first = o.index() == 0 ? (WS_GROUP | WS_TABSTOP) : 0;
            return {L"BUTTON", BS_AUTORADIOBUTTON | first, 0, o.caption()};
        }
        case Kind::CheckBox: {
            auto& k = static_cast<const ui::CheckBox&>(c);
            return {L"BUTTON", tab | BS_AUTOCHECKBOX, 0, k.caption()};
        }
        case Kind::Frame: {
            auto& f = static_cast<const ui::Frame&>(c);
            if (f.caption().empty()) return {L"STATIC", SS_ETCHEDFRAME | WS_GROUP, 0, L""};
            return {L"BUTTON", BS_GROUPBOX | WS_GROUP, 0, f.caption()};
        }
        case Kind::PictureBox:
            return {L"STATIC", SS_LEFT | WS_GROUP, 0, L""};
        case Kind::ListBox:
        case Kind::FileList:
            return {L"LISTBOX", tab | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                    WS_EX_CLIENTEDGE, L""};
        case Kind::DirList:
            return {L"LISTBOX",
                    tab | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED |
                        LBS_HASSTRINGS,
                    WS_EX_CLIENTEDGE, L""};
        case Kind::DriveList:
            return {L"COMBOBOX", tab | WS_VSCROLL | CBS_DROPDOWNLIST, 0, L""};
        case Kind::ProgressBar: {
            // Without its single-line border the bar keeps the thin sunken edge of
            // the standard Windows look, so an empty bar still shows its track.
            auto& p = static_cast<const ui::ProgressBar&>(c);
            bool line = p.borderStyle() == 1;
            return {PROGRESS_CLASSW, (p.smooth() ? PBS_SMOOTH : 0u) | (line ? WS_BORDER : 0u),
                    line ? 0u : static_cast<DWORD>(WS_EX_STATICEDGE), L""};
        }
        case Kind::RichTextBox:
            return {L"RICHEDIT50W",
                    tab | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | ES_SAVESEL,
                    WS_EX_CLIENTEDGE, L""};
        case Kind::HyperLink: {
            auto& h = static_cast<const ui::HyperLink&>(c);
            return {L"BUTTON", tab | BS_OWNERDRAW, 0, h.caption()};
        }
        case Kind::UpDown:
            return {UPDOWN_CLASSW, UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0, L""};
        case Kind::Animation:
            return {ANIMATE_CLASSW, ACS_AUTOPLAY | ACS_TRANSPARENT | ACS_CENTER, 0, L""};
    }
    return {L"STATIC", 0, 0, L""};
}

HFONT fontOf(const ui::Control& c, UINT dpi) {
    if (c.kind() == Kind::Label && static_cast<const ui::Label&>(c).font == ui::FontRole::Banner) {
        return fontFor(FontKind::Banner, dpi);
    }
    return fontFor(FontKind::Dialog, dpi);
}

// Where a control goes, in pixels on the form.
RECT placeOf(const ControlPeer& cp) {
    const ui::Control& c = *cp.control;
    UINT dpi = cp.form->dpi;
    ui::Rect r = c.rectOnForm();
    RECT out{px(r.left, dpi), px(r.top, dpi), px(r.left + r.width, dpi), px(r.top + r.height, dpi)};
    if (c.kind() == Kind::Label && cp.hwnd) {
        auto& l = static_cast<const ui::Label&>(c);
        if (l.autoSize) {
            HDC dc = GetDC(cp.hwnd);
            HGDIOBJ old = SelectObject(dc, fontOf(c, dpi));
            RECT need{0, 0, out.right - out.left, 0};
            UINT how = DT_CALCRECT | DT_NOPREFIX | (l.wordWrap ? DT_WORDBREAK : DT_SINGLELINE);
            const std::wstring& caption = l.caption().empty() ? std::wstring(L" ") : l.caption();
            DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &need, how);
            SelectObject(dc, old);
            ReleaseDC(cp.hwnd, dc);
            // A one-line label fits its width to the text; a wrapping one its height.
            if (l.wordWrap) {
                out.bottom = out.top + need.bottom;
            } else {
                out.right = out.left + need.right;
            }
        }
    }
    if (c.kind() == Kind::DriveList) {
        // A combo box's window height includes its dropped-down list.
        out.bottom += px(1800, dpi);
    }
    return out;
}

void place(ControlPeer& cp) {
    RECT r = placeOf(cp);
    SetWindowPos(cp.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

int dirItemHeight(UINT dpi) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, fontFor(FontKind::Dialog, dpi));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return std::max<int>(tm.tmHeight + 2, MulDiv(16, static_cast<int>(dpi), 96));
}

void refresh(ControlPeer& cp, Prop p);

void createWindowFor(ControlPeer& cp) {
    const ui::Control& c = *cp.control;
    WindowSpec spec = specOf(c);
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | spec.style;
    if (shownOnScreen(c)) style |= WS_VISIBLE;
    if (!enabledOnScreen(c)) style |= WS_DISABLED;
    RECT r = placeOf(cp);
    cp.hwnd = CreateWindowExW(spec.exStyle, spec.cls, spec.text.c_str(), style, r.left, r.top,
                              r.right - r.left, r.bottom - r.top, cp.form->hwnd,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(cp.id)),
                              GetModuleHandleW(nullptr), nullptr);
    if (!cp.hwnd) throw notMade(*cp.form->form, L"its control " + text::fromUtf8(c.name()));
    SendMessageW(cp.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(fontOf(c, cp.form->dpi)), FALSE);
    if (c.kind() == Kind::ProgressBar && setWindowTheme) {
        // The classic bar honours the smooth style and the background colour. A
        // class list that names no class switches the theme off; Wine ignores the
        // documented empty list, a blank works on both.
        setWindowTheme(cp.hwnd, L" ", L" ");
    }
    if (c.kind() == Kind::RichTextBox) {
        SendMessageW(cp.hwnd, EM_EXLIMITTEXT, 0, 0x7ffffffe);
    }
    if (c.kind() == Kind::Label) place(cp);  // an autosized label measures its text
}

// A progress bar takes its smooth and border styles only when it is created.
void recreateProgressBar(ControlPeer& cp) {
    HWND old = cp.hwnd;
    createWindowFor(cp);
    SetWindowPos(cp.hwnd, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    DestroyWindow(old);
    refresh(cp, Prop::Range);
}

struct StreamSource {
    const std::string* bytes;
    size_t at;
};

DWORD CALLBACK streamIn(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* done) {
    auto* source = reinterpret_cast<StreamSource*>(cookie);
    size_t n = std::min(static_cast<size_t>(size), source->bytes->size() - source->at);
    std::memcpy(buffer, source->bytes->data() + source->at, n);
    source->at += n;
    *done = static_cast<LONG>(n);
    return 0;
}

void fillList(HWND hwnd, const std::vector<std::wstring>& items, bool combo) {
    SendMessageW(hwnd, WM_SETREDRAW, FALSE, 0);
    SendMessageW(hwnd, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
    for (const std::wstring& item : items) {
        SendMessageW(hwnd, combo ? CB_ADDSTRING : LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(item.c_str()));
    }
    SendMessageW(hwnd, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(hwnd, nullptr, TRUE);
}

int driveIndexOf(const ui::DriveList& d) {
    const auto& labels = d.labels();
    for (size_t i = 0; i < labels.size(); ++i) {
        if (text::lower(labels[i].substr(0, 2)) == text::lower(d.drive())) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void refreshLayout(FormPeer& fp, const ui::Control& changed) {
    for (auto& other : fp.controls) {
        if (!inside(*other->control, changed)) continue;
        place(*other);
        ShowWindow(other->hwnd, shownOnScreen(*other->control) ? SW_SHOWNA : SW_HIDE);
        EnableWindow(other->hwnd, enabledOnScreen(*other->control));
    }
}

// Brings one property of a control's window in line with the model.
void refresh(ControlPeer& cp, Prop p) {
    ui::Control& c = *cp.control;
    HWND hwnd = cp.hwnd;
    FormPeer& fp = *cp.form;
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
            refreshLayout(fp, c);
            return;
        default:
            break;
    }
    switch (c.kind()) {
        case Kind::Label:
            if (p == Prop::Text || p == Prop::Style) {
                auto& l = static_cast<ui::Label&>(c);
                SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(fontOf(c, fp.dpi)), FALSE);
                SetWindowTextW(hwnd, l.caption().c_str());
                place(cp);
                InvalidateRect(hwnd, nullptr, TRUE);
            }
            break;
        case Kind::TextBox: {
            auto& t = static_cast<ui::TextBox&>(c);
            if (p == Prop::Text && windowText(hwnd) != t.text()) {
                SetWindowTextW(hwnd, t.text().c_str());
            } else if (p == Prop::Style) {
                SendMessageW(hwnd, EM_SETREADONLY, t.readOnly, 0);
            }
            SendMessageW(hwnd, EM_LIMITTEXT, t.maxLength > 0 ? t.maxLength : 0, 0);
            break;
        }
        case Kind::Button:
            if (p == Prop::Text) {
                SetWindowTextW(hwnd, static_cast<ui::Button&>(c).caption().c_str());
            }
            break;
        case Kind::HyperLink:
            SetWindowTextW(hwnd, static_cast<ui::HyperLink&>(c).caption().c_str());
            InvalidateRect(hwnd, nullptr, TRUE);
            break;
        case Kind::OptionButton: {
            auto& o = static_cast<ui::OptionButton&>(c);
            if (p == Prop::Text) SetWindowTextW(hwnd, o.caption().c_str());
            SendMessageW(hwnd, BM_SETCHECK, o.value() ? BST_CHECKED : BST_UNCHECKED, 0);
            break;
        }
        case Kind::CheckBox: {
            auto& k = static_cast<ui::CheckBox&>(c);
            if (p == Prop::Text) SetWindowTextW(hwnd, k.caption().c_str());
            SendMessageW(hwnd, BM_SETCHECK, k.value() ? BST_CHECKED : BST_UNCHECKED, 0);
            break;
        }
        case Kind::Frame:
        case Kind::PictureBox:
        case Kind::Animation:
            if (c.kind() == Kind::Animation && p == Prop::Value) {
                const std::wstring& clip = static_cast<ui::Animation&>(c).clip();
                SendMessageW(hwnd, ACM_OPENW, 0,
                             clip.empty() ? 0 : reinterpret_cast<LPARAM>(clip.c_str()));
            }
            InvalidateRect(hwnd, nullptr, TRUE);
            break;
        case Kind::ListBox: {
            auto& l = static_cast<ui::ListBox&>(c);
            if (p == Prop::Items) fillList(hwnd, l.items(), false);
            SendMessageW(hwnd, LB_SETCURSEL, static_cast<WPARAM>(l.listIndex()), 0);
            break;
        }
        case Kind::FileList: {
            auto& l = static_cast<ui::FileList&>(c);
            if (p == Prop::Items) fillList(hwnd, l.items(), false);
            SendMessageW(hwnd, LB_SETCURSEL, static_cast<WPARAM>(l.listIndex()), 0);
            break;
        }
        case Kind::DirList: {
            auto& d = static_cast<ui::DirList&>(c);
            if (p == Prop::Items) {
                std::vector<std::wstring> names;
                for (const auto& e : d.entries()) names.push_back(e.name);
                fillList(hwnd, names, false);
            }
            SendMessageW(hwnd, LB_SETCURSEL, static_cast<WPARAM>(d.listIndex()), 0);
            break;
        }
        case Kind::DriveList: {
            auto& d = static_cast<ui::DriveList&>(c);
            if (p == Prop::Items) fillList(hwnd, d.labels(), true);
            SendMessageW(hwnd, CB_SETCURSEL, static_cast<WPARAM>(driveIndexOf(d)), 0);
            break;
        }
        case Kind::ProgressBar: {
            auto& b = static_cast<ui::ProgressBar&>(c);
            if (p == Prop::Style) {
                recreateProgressBar(cp);  // comes back here for the range and value
                return;
            }
            if (p == Prop::Range) {
                SendMessageW(hwnd, PBM_SETRANGE32, static_cast<WPARAM>(b.min()),
                             static_cast<LPARAM>(b.max()));
                SendMessageW(hwnd, PBM_SETBKCOLOR, 0,
                             static_cast<LPARAM>(GetSysColor(sysColorIndex(b.backColor()))));
            }
            SendMessageW(hwnd, PBM_SETPOS, static_cast<WPARAM>(b.value()), 0);
            break;
        }
        case Kind::RichTextBox: {
            if (p != Prop::Text) break;
            auto& r = static_cast<ui::RichTextBox&>(c);
            StreamSource source{&r.content(), 0};
            EDITSTREAM stream{};
            stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
            stream.pfnCallback = streamIn;
            SendMessageW(hwnd, EM_STREAMIN, r.isRtf() ? SF_RTF : SF_TEXT,
                         reinterpret_cast<LPARAM>(&stream));
            SendMessageW(hwnd, EM_SETSEL, 0, 0);
            SendMessageW(hwnd, EM_SCROLLCARET, 0, 0);
            break;
        }
        case Kind::UpDown: {
            auto& u = static_cast<ui::UpDown&>(c);
            SendMessageW(hwnd, UDM_SETRANGE32, static_cast<WPARAM>(u.min()),
                         static_cast<LPARAM>(u.max()));
            SendMessageW(hwnd, UDM_SETPOS32, 0, static_cast<LPARAM>(u.value()));
            break;
        }
    }
}

// Every property of a freshly made control.
void refreshAll(ControlPeer& cp) {
    switch (cp.control->kind()) {
        case Kind::ProgressBar:
            refresh(cp, Prop::Range);
            break;
        case Kind::ListBox:
        case Kind::FileList:
        case Kind::DirList:
        case Kind::DriveList:
            refresh(cp, Prop::Items);
            break;
        case Kind::Label:
        case Kind::PictureBox:
        case Kind::Frame:
            break;
        default:
            refresh(cp, Prop::Value);
            refresh(cp, Prop::Text);
            break;
    }
}

// ---------------------------------------------------------------------------
// Form windows

const wchar_t* const formClass = L"QuilletForm";

DWORD formStyle(const ui::Form& f) {
    // No WS_CLIPCHILDREN: a group box leaves its inside to the form to paint.
    return WS_OVERLAPPED | WS_CAPTION | (f.closeBox ? WS_SYSMENU : 0);
}
const DWORD formExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

SIZE frameSize(const FormPeer& fp) {
    RECT r{0, 0, px(fp.form->clientWidth(), fp.dpi), px(fp.form->clientHeight(), fp.dpi)};
    if (adjustForDpi) {
        adjustForDpi(&r, formStyle(*fp.form), FALSE, formExStyle, fp.dpi);
    } else {
        AdjustWindowRectEx(&r, formStyle(*fp.form), FALSE, formExStyle);
    }
    return {r.right - r.left, r.bottom - r.top};
}

void setIcons(const FormPeer& fp) {
    if (!fp.form->programIcon) return;
    int big = MulDiv(GetSystemMetrics(SM_CXICON), static_cast<int>(fp.dpi), 96);
    int small = MulDiv(GetSystemMetrics(SM_CXSMICON), static_cast<int>(fp.dpi), 96);
    if (!getDpiForWindow) {
        big = GetSystemMetrics(SM_CXICON);
        small = GetSystemMetrics(SM_CXSMICON);
    }
    HINSTANCE self = GetModuleHandleW(nullptr);
    auto load = [&](int size) {
        return reinterpret_cast<LPARAM>(
            LoadImageW(self, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_SHARED));
    };
    SendMessageW(fp.hwnd, WM_SETICON, ICON_BIG, load(big));
    SendMessageW(fp.hwnd, WM_SETICON, ICON_SMALL, load(small));
}

void layoutAll(FormPeer& fp) {
    for (auto& cp : fp.controls) {
        SendMessageW(cp->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(fontOf(*cp->control, fp.dpi)),
                     TRUE);
        if (cp->control->kind() == Kind::DirList) {
            SendMessageW(cp->hwnd, LB_SETITEMHEIGHT, 0, dirItemHeight(fp.dpi));
        }
        place(*cp);
    }
    InvalidateRect(fp.hwnd, nullptr, TRUE);
}

void centre(FormPeer& fp) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(fp.hwnd, MONITOR_DEFAULTTOPRIMARY), &info);
    SIZE size = frameSize(fp);
    const RECT& screen = info.rcMonitor;
    int x = screen.left + (screen.right - screen.left - size.cx) / 2;
    int y = screen.top + (screen.bottom - screen.top - size.cy) / 2;
    SetWindowPos(fp.hwnd, nullptr, x, y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool usable(HWND hwnd) {
    return hwnd && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd);
}

// A box to read rather than to fill in: a multi-line or read-only text box.
bool readingBox(const ui::Control& c) {
    if (c.kind() != Kind::TextBox) return false;
    auto& t = static_cast<const ui::TextBox&>(c);
    return t.multiLine || t.readOnly;
}

// The control that gets the focus when the form opens: the first place to
// type or choose in, else the default button, else the first button. A box to
// read does not take the focus from a default button, so that Enter presses it.
HWND firstFocus(const FormPeer& fp) {
    HWND defaultButton = nullptr;
    if (ui::Button* b = fp.form->defaultButton) {
        auto* cp = static_cast<ControlPeer*>(ui::peer(*b));
        if (cp && usable(cp->hwnd)) defaultButton = cp->hwnd;
    }
    for (const auto& cp : fp.controls) {
        switch (cp->control->kind()) {
            case Kind::TextBox:
                if (defaultButton && readingBox(*cp->control)) break;
                if (usable(cp->hwnd)) return cp->hwnd;
                break;
            case Kind::ListBox:
            case Kind::DriveList:
            case Kind::DirList:
            case Kind::FileList:
            case Kind::CheckBox:
            case Kind::RichTextBox:
                if (usable(cp->hwnd)) return cp->hwnd;
                break;
            case Kind::OptionButton:
                if (static_cast<ui::OptionButton*>(cp->control)->value() && usable(cp->hwnd)) {
                    return cp->hwnd;
                }
                break;
            default:
                break;
        }
    }
    if (defaultButton) return defaultButton;
    for (const auto& cp : fp.controls) {
        if (cp->control->kind() == Kind::Button && usable(cp->hwnd)) return cp->hwnd;
    }
    return nullptr;
}

// The user opens a folder of the folder list (a double-click, or Enter on a
// form without a default button).
void openFolder(ControlPeer& cp, int index) {
    FormPeer& fp = *cp.form;
    unsigned long long serial = fp.serial;
    sys::Status st = static_cast<ui::DirList*>(cp.control)->userOpen(index);
    // The model has told the user why the folder did not open.
    if (!st.ok() && stillThere(serial)) refresh(cp, Prop::Selection);
}

void drawFolderGlyph(HDC dc, RECT box, UINT dpi) {
    auto s = [&](int v) { return MulDiv(v, static_cast<int>(dpi), 96); };
    int x = box.left, y = box.top + (box.bottom - box.top - s(11)) / 2;
    HBRUSH fill = CreateSolidBrush(RGB(240, 200, 90));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(140, 100, 20));
    HGDIOBJ oldBrush = SelectObject(dc, fill);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    POINT outline[] = {{x, y + s(2)},  {x + s(5), y + s(2)},   {x + s(6), y},
                       {x + s(12), y}, {x + s(12), y + s(11)}, {x, y + s(11)}};
    Polygon(dc, outline, 6);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(fill);
}

void drawDirItem(const ControlPeer& cp, const DRAWITEMSTRUCT& d) {
    auto& list = static_cast<const ui::DirList&>(*cp.control);
    if (d.itemID == static_cast<UINT>(-1) || d.itemID >= list.entries().size()) return;
    const auto& entry = list.entries()[d.itemID];
    UINT dpi = cp.form->dpi;
    bool selected = d.itemState & ODS_SELECTED;
    FillRect(d.hDC, &d.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    RECT glyph = d.rcItem;
    glyph.left += MulDiv(2 + 10 * entry.depth, static_cast<int>(dpi), 96);
    drawFolderGlyph(d.hDC, glyph, dpi);
    RECT words = d.rcItem;
    words.left = glyph.left + MulDiv(16, static_cast<int>(dpi), 96);
    SetBkMode(d.hDC, TRANSPARENT);
    SetTextColor(d.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    DrawTextW(d.hDC, entry.name.c_str(), static_cast<int>(entry.name.size()), &words,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (d.itemState & ODS_FOCUS) DrawFocusRect(d.hDC, &d.rcItem);
}

void drawLink(const ControlPeer& cp, const DRAWITEMSTRUCT& d) {
    auto& link = static_cast<const ui::HyperLink&>(*cp.control);
    FillRect(d.hDC, &d.rcItem, GetSysColorBrush(groundColorOf(link)));
    HGDIOBJ old = SelectObject(d.hDC, fontFor(FontKind::Link, cp.form->dpi));
    SetBkMode(d.hDC, TRANSPARENT);
    SetTextColor(d.hDC,
                 (d.itemState & ODS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 255));
    UINT align = link.align == ui::Align::Center ? DT_CENTER : DT_LEFT;
    const std::wstring& caption = link.caption();
    RECT words = d.rcItem;
    DrawTextW(d.hDC, caption.c_str(), static_cast<int>(caption.size()), &words,
              align | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    if (d.itemState & ODS_FOCUS) {
        RECT need = d.rcItem;
        DrawTextW(d.hDC, caption.c_str(), static_cast<int>(caption.size()), &need,
                  align | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
        int width = need.right - need.left;
        if (align == DT_CENTER) {
            need.left = d.rcItem.left + (d.rcItem.right - d.rcItem.left - width) / 2;
            need.right = need.left + width;
        }
        InflateRect(&need, 1, 0);
        DrawFocusRect(d.hDC, &need);
    }
    SelectObject(d.hDC, old);
}

// WM_COMMAND from one of the form's controls.
void command(FormPeer& fp, ControlPeer& cp, UINT code) {
    if (fp.building || fp.echoing) return;
    unsigned long long serial = fp.serial;
    ui::Control& c = *cp.control;
    switch (c.kind()) {
        case Kind::Button: {
            auto& b = static_cast<ui::Button&>(c);
            if (code == BN_SETFOCUS) fp.form->focusedButton = &b;
            if (code == BN_KILLFOCUS && fp.form->focusedButton == &b) {
                fp.form->focusedButton = nullptr;
            }
            if (code == BN_CLICKED) b.click();
            break;
        }
        case Kind::HyperLink:
            if (code == BN_CLICKED) static_cast<ui::HyperLink&>(c).click();
            break;
        case Kind::OptionButton:
            if (code == BN_CLICKED) {
                static_cast<ui::OptionButton&>(c).click();
                if (!stillThere(serial)) return;
                for (auto& other : fp.controls) {
                    if (other->control->kind() == Kind::OptionButton) refresh(*other, Prop::Value);
                }
            }
            break;
        case Kind::CheckBox:
            if (code == BN_CLICKED) {
                static_cast<ui::CheckBox&>(c).click();
                if (stillThere(serial)) refresh(cp, Prop::Value);
            }
            break;
        case Kind::TextBox:
            if (code == EN_CHANGE) {
                auto& t = static_cast<ui::TextBox&>(c);
                t.userType(windowText(cp.hwnd));
                if (stillThere(serial)) refresh(cp, Prop::Text);
            }
            break;
        case Kind::ListBox:
        case Kind::FileList: {
            int i = static_cast<int>(SendMessageW(cp.hwnd, LB_GETCURSEL, 0, 0));
            bool files = c.kind() == Kind::FileList;
            if (code == LBN_SELCHANGE) {
                files ? static_cast<ui::FileList&>(c).userSelect(i)
                      : static_cast<ui::ListBox&>(c).userSelect(i);
            } else if (code == LBN_DBLCLK) {
                files ? static_cast<ui::FileList&>(c).userDoubleClick(i)
                      : static_cast<ui::ListBox&>(c).userDoubleClick(i);
            } else {
                return;
            }
            if (stillThere(serial)) refresh(cp, Prop::Selection);
            break;
        }
        case Kind::DirList: {
            int i = static_cast<int>(SendMessageW(cp.hwnd, LB_GETCURSEL, 0, 0));
            if (code == LBN_SELCHANGE) {
                static_cast<ui::DirList&>(c).userSelect(i);
            } else if (code == LBN_DBLCLK) {
                openFolder(cp, i);
            }
            break;
        }
        case Kind::DriveList:
            if (code == CBN_SELCHANGE) {
                auto& d = static_cast<ui::DriveList&>(c);
                int i = static_cast<int>(SendMessageW(cp.hwnd, CB_GETCURSEL, 0, 0));
                if (i >= 0 && i < static_cast<int>(d.labels().size())) {
                    d.userPick(d.labels()[static_cast<size_t>(i)].substr(0, 2));
                }
                if (stillThere(serial)) refresh(cp, Prop::Selection);
            }
            break;
        default:
            break;
    }
}

HBRUSH colourFor(FormPeer& fp, HWND child, HDC dc) {
    ControlPeer* cp = fp.peerOf(child);
    if (!cp) return nullptr;
    const ui::Control& c = *cp->control;
    int index;
    switch (c.kind()) {
        case Kind::PictureBox:
            index = sysColorIndex(static_cast<const ui::PictureBox&>(c).backColor);
            break;
        case Kind::Label:
            index = static_cast<const ui::Label&>(c).transparent ? groundColorOf(c) : COLOR_BTNFACE;
            break;
        case Kind::TextBox:
            index = COLOR_WINDOW;  // read-only boxes keep the white of a text box
            break;
        case Kind::CheckBox:
        case Kind::OptionButton:
        case Kind::Frame:
            index = groundColorOf(c);
            break;
        default:
            return nullptr;
    }
    SetTextColor(dc, GetSysColor(c.kind() == Kind::TextBox ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(index));
    return GetSysColorBrush(index);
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

LRESULT handle(FormPeer& fp, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_COMMAND:
            if (lp) {
                if (ControlPeer* cp = fp.peerOf(reinterpret_cast<HWND>(lp))) {
                    command(fp, *cp, HIWORD(wp));
                }
            }
            return 0;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lp);
            ControlPeer* cp = fp.peerOf(header->hwndFrom);
            if (cp && cp->control->kind() == Kind::UpDown && header->code == UDN_DELTAPOS) {
                auto* step = reinterpret_cast<NMUPDOWN*>(lp);
                if (!fp.building && !fp.echoing && step->iDelta != 0) {
                    static_cast<ui::UpDown*>(cp->control)->userStep(step->iDelta > 0 ? 1 : -1);
                }
                return TRUE;  // the model sets the position and the buddy's text
            }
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
            if (m->CtlType == ODT_LISTBOX) {
                m->itemHeight = static_cast<UINT>(dirItemHeight(fp.dpi));
                return TRUE;
            }
            break;
        }
        case WM_DRAWITEM: {
            auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
            if (ControlPeer* cp = fp.peerOf(d->hwndItem)) {
                if (cp->control->kind() == Kind::DirList) drawDirItem(*cp, *d);
                if (cp->control->kind() == Kind::HyperLink) drawLink(*cp, *d);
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
                if (HCURSOR shape = cursorOf(fp.form->mousePointer())) {
                    SetCursor(shape);
                    return TRUE;
                }
                ControlPeer* cp = fp.peerOf(reinterpret_cast<HWND>(wp));
                if (cp && cp->control->kind() == Kind::HyperLink) {
                    SetCursor(LoadCursorW(nullptr, IDC_HAND));
                    return TRUE;
                }
            }
            break;
        case WM_PARENTNOTIFY:
            if (LOWORD(wp) == WM_LBUTTONDOWN && !fp.building) {
                POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
                HWND child = ChildWindowFromPointEx(hwnd, at, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
                ControlPeer* cp = fp.peerOf(child);
                if (cp && cp->control->kind() == Kind::TextBox) {
                    static_cast<ui::TextBox*>(cp->control)->userClick();
                }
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
        case DM_GETDEFID:
            if (ui::Button* b = fp.form->defaultButton) {
                if (auto* cp = static_cast<ControlPeer*>(ui::peer(*b))) {
                    return MAKELRESULT(cp->id, DC_HASDEFID);
                }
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

LRESULT CALLBACK formProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // No exception may unwind through Windows' own frames.
    try {
        if (msg == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
            if (auto* fp = static_cast<FormPeer*>(create->lpCreateParams)) fp->hwnd = hwnd;
        }
        FormPeer* fp = formOfWindow(hwnd);
        if (!fp) return DefWindowProcW(hwnd, msg, wp, lp);
        return handle(*fp, hwnd, msg, wp, lp);
    } catch (const std::exception& e) {
        fatal(text::fromUtf8(e.what()));
    } catch (...) {
        fatal(L"An unknown error.");
    }
}

// ---------------------------------------------------------------------------
// The keyboard: Enter and Esc belong to the form, the rest to the dialog manager.

// Enter's own use in a control: a line break in a box the user writes in, the
// highlighted folder opened in a folder list. Only on a form without a default
// button: elsewhere Enter presses that button wherever the focus is, unless it is
// on a button, as the model's pressEnter does.
bool takesEnter(const ControlPeer& cp) {
    if (cp.form->form->defaultButton) return false;
    const ui::Control& c = *cp.control;
    if (c.kind() == Kind::DirList) return true;
    return c.kind() == Kind::TextBox && !static_cast<const ui::TextBox&>(c).readOnly &&
           static_cast<const ui::TextBox&>(c).multiLine;
}

bool preTranslate(MSG& m) {
    if (m.message < WM_KEYFIRST || m.message > WM_KEYLAST) return false;
    HWND root = GetAncestor(m.hwnd, GA_ROOT);
    FormPeer* fp = loadedFormOf(root);
    if (!fp) return false;
    if (m.message == WM_KEYDOWN && (m.wParam == VK_RETURN || m.wParam == VK_ESCAPE)) {
        ControlPeer* cp = fp->peerOf(GetFocus());
        if (cp && cp->control->kind() == Kind::DriveList &&
            SendMessageW(cp->hwnd, CB_GETDROPPEDSTATE, 0, 0)) {
            return false;  // the open drop-down takes its own Enter and Esc
        }
        if (m.wParam == VK_ESCAPE) {
            fp->form->pressEscape();
            return true;
        }
        if (cp && takesEnter(*cp)) {
            if (cp->control->kind() != Kind::DirList) return false;  // the box's line break
            openFolder(*cp, static_cast<int>(SendMessageW(cp->hwnd, LB_GETCURSEL, 0, 0)));
        } else if (cp && cp->control->kind() == Kind::Button) {
            static_cast<ui::Button*>(cp->control)->click();
        } else if (cp && cp->control->kind() == Kind::HyperLink) {
            static_cast<ui::HyperLink*>(cp->control)->click();
        } else {
            fp->form->pressEnter();
        }
        return true;
    }
    return IsDialogMessageW(root, &m) != 0;
}

void dispatch(MSG& m) {
    if (preTranslate(m)) return;
    TranslateMessage(&m);
    DispatchMessageW(&m);
}

// ---------------------------------------------------------------------------
// The backend

class Win32Backend : public ui::Backend {
public:
    Win32Backend() {
        HMODULE user = GetModuleHandleW(L"user32.dll");
        getDpiForWindow = systemFunction<GetDpiForWindowFn>(user, "GetDpiForWindow");
        adjustForDpi = systemFunction<AdjustForDpiFn>(user, "AdjustWindowRectExForDpi");
        // Version 6 of the common controls, as the manifest asks, from the system.
        HMODULE common = loadSystemDll(L"comctl32.dll");
        auto init = systemFunction<InitCommonControlsExFn>(common, "InitCommonControlsEx");
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS |
                                                 ICC_UPDOWN_CLASS | ICC_ANIMATE_CLASS};
        if (init) init(&icc);
        setWindowTheme =
            systemFunction<SetWindowThemeFn>(loadSystemDll(L"uxtheme.dll"), "SetWindowTheme");
        loadSystemDll(L"msftedit.dll");  // registers the rich edit class

        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = formProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = formClass;
        RegisterClassExW(&wc);
    }

    void formLoaded(ui::Form& f) override {
        auto owned = std::make_unique<FormPeer>();
        FormPeer* fp = owned.get();
        fp->form = &f;
        fp->serial = nextSerial++;
        HWND hwnd = CreateWindowExW(formExStyle, formClass, f.caption().c_str(), formStyle(f), 0, 0,
                                    100, 100, nullptr, nullptr, GetModuleHandleW(nullptr), fp);
        if (!hwnd) throw notMade(f, L"the window");
        owned.release();
        liveForms[fp->serial] = fp;
        ui::peer(f) = fp;
        fp->dpi = dpiOf(hwnd);
        SIZE size = frameSize(*fp);
        SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        setIcons(*fp);

        int id = 1000;
        for (ui::Control* c : f.controls()) {
            auto cp = std::make_unique<ControlPeer>(ControlPeer{c, fp, nullptr, id++});
            ui::peer(*c) = cp.get();
            fp->controls.push_back(std::move(cp));
            try {
                createWindowFor(*fp->controls.back());
            } catch (const ui::WindowError&) {
                formUnloaded(f);  // the window goes with the controls it did get
                throw;
            }
        }
        // Containers lie beneath what they hold, the outermost lowest. Frames that
        // hold nothing (the rules) keep their place above the banner they touch.
        std::vector<ControlPeer*> containers;
        for (auto& cp : fp->controls) {
            bool holds = std::any_of(f.controls().begin(), f.controls().end(),
                                     [&](ui::Control* c) { return c->container() == cp->control; });
            if (holds) containers.push_back(cp.get());
        }
        std::stable_sort(containers.begin(), containers.end(), [](ControlPeer* a, ControlPeer* b) {
            return containerDepth(*a->control) > containerDepth(*b->control);
        });
        for (ControlPeer* cp : containers) {
            SetWindowPos(cp->hwnd, HWND_BOTTOM, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        for (auto& cp : fp->controls) {
            refreshAll(*cp);
            if (cp->control->kind() == Kind::UpDown) {
                auto* buddy = static_cast<ControlPeer*>(
                    ui::peer(static_cast<ui::UpDown*>(cp->control)->buddy()));
                if (buddy)
                    SendMessageW(cp->hwnd, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy->hwnd), 0);
            }
        }
        for (ui::Timer* t : f.timers()) {
            fp->timers.push_back(t);
            startTimer(*fp, fp->timers.size());
        }
        fp->building = false;
    }

    void formUnloaded(ui::Form& f) override {
        auto* fp = static_cast<FormPeer*>(ui::peer(f));
        if (!fp) return;
        liveForms.erase(fp->serial);
        // From here on the window's messages reach nobody in the model.
        SetWindowLongPtrW(fp->hwnd, GWLP_USERDATA, 0);
        for (size_t id = 1; id <= fp->timers.size(); ++id) KillTimer(fp->hwnd, id);
        for (ui::Control* c : f.controls()) ui::peer(*c) = nullptr;
        ui::peer(f) = nullptr;
        DestroyWindow(fp->hwnd);
        delete fp;
    }

    void formChanged(ui::Form& f, Prop p) override {
        auto* fp = static_cast<FormPeer*>(ui::peer(f));
        if (!fp) return;
        switch (p) {
            case Prop::Visible:
                if (f.visible()) {
                    if (!fp->placed) {
                        centre(*fp);
                        fp->placed = true;
                    }
                    ShowWindow(fp->hwnd, SW_SHOW);
                    SetForegroundWindow(fp->hwnd);
                    UpdateWindow(fp->hwnd);
                } else {
                    ShowWindow(fp->hwnd, SW_HIDE);
                }
                break;
            case Prop::Front:
                BringWindowToTop(fp->hwnd);
                SetForegroundWindow(fp->hwnd);
                break;
            case Prop::Text:
                SetWindowTextW(fp->hwnd, f.caption().c_str());
                break;
            case Prop::Cursor: {
                POINT at;
                GetCursorPos(&at);
                HWND under = WindowFromPoint(at);
                if (under && GetAncestor(under, GA_ROOT) == fp->hwnd) {
                    HCURSOR shape = cursorOf(f.mousePointer());
                    SetCursor(shape ? shape : LoadCursorW(nullptr, IDC_ARROW));
                }
                break;
            }
            default:
                break;
        }
    }

    // Status lines and bars that a working loop sets for every step are shown at
    // most every PaintIntervalMs; what comes in between is shown at the next turn
    // of the loop or before the program waits. Under Wine a static control
    // repaints at once on every new text, which would pace an installation.
    struct Deferred {
        unsigned long long serial;
        ui::Control* control;
        Prop prop;
    };
    std::vector<Deferred> deferred_;
    ULONGLONG lastShown_ = 0;

    void controlChanged(ui::Control& c, Prop p) override {
        auto* cp = static_cast<ControlPeer*>(ui::peer(c));
        if (!cp) return;
        bool frequent = (c.kind() == Kind::Label && p == Prop::Text) ||
                        (c.kind() == Kind::ProgressBar && p == Prop::Value);
        if (frequent) {
            ULONGLONG now = GetTickCount64();
            if (now - lastShown_ < PaintIntervalMs) {
                for (const Deferred& d : deferred_) {
                    if (d.control == &c && d.prop == p) return;
                }
                deferred_.push_back({cp->form->serial, &c, p});
                return;
            }
            lastShown_ = now;
        }
        refresh(*cp, p);
    }

    void showBeforeLongWork() {
        showDeferred();
        for (auto& [serial, fp] : liveForms) {
            if (IsWindowVisible(fp->hwnd)) UpdateWindow(fp->hwnd);
        }
        lastPaint_ = GetTickCount64();
    }

    void showDeferred() {
        std::vector<Deferred> pending;
        pending.swap(deferred_);
        for (const Deferred& d : pending) {
            // A form that has gone took its controls with it.
            if (stillThere(d.serial) && ui::peer(*d.control)) {
                refresh(*static_cast<ControlPeer*>(ui::peer(*d.control)), d.prop);
            }
        }
        lastShown_ = GetTickCount64();
    }

    void timerChanged(ui::Timer& t) override {
        auto* fp = static_cast<FormPeer*>(ui::peer(t.form()));
        if (!fp) return;
        auto found = std::find(fp->timers.begin(), fp->timers.end(), &t);
        if (found == fp->timers.end()) {
            fp->timers.push_back(&t);
            found = fp->timers.end() - 1;
        }
        size_t id = static_cast<size_t>(found - fp->timers.begin()) + 1;
        KillTimer(fp->hwnd, id);
        startTimer(*fp, id);
    }

    // A handler that works in a loop lets events run between its steps. Its page is
    // repainted at most every PaintIntervalMs meanwhile (input, timers and sent
    // messages still run every time), so that an installation of thousands of small
    // files is not paced by its repaints.
    static constexpr ULONGLONG PaintIntervalMs = 15;
    ULONGLONG lastPaint_ = 0;

    void doEvents() override {
        MSG m;
        ULONGLONG now = GetTickCount64();
        bool paint = now - lastPaint_ >= PaintIntervalMs;
        UINT flags =
            paint ? PM_REMOVE : PM_REMOVE | PM_QS_INPUT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE;
        if (paint) {
            lastPaint_ = now;
            showDeferred();
        }
        while (PeekMessageW(&m, nullptr, 0, 0, flags)) {
            if (m.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(m.wParam));
                return;
            }
            dispatch(m);
        }
    }

    void waitWhile(const std::function<bool()>& condition) override { pump(condition, 0); }

    // Work on other threads wakes the wait with an empty message to this thread.
    void waitForWork(const std::function<bool()>& condition, int timeoutMs) override {
        pump(condition, timeoutMs < 0 ? 0 : GetTickCount64() + static_cast<ULONGLONG>(timeoutMs));
    }
    void wake() override { PostThreadMessageW(windowThread_, WM_NULL, 0, 0); }

    // Runs messages while the condition holds, sleeping while none is pending, and
    // returns at the tick count `until` (0: no end).
    void pump(const std::function<bool()>& condition, ULONGLONG until) {
        showDeferred();
        while (condition()) {
            DWORD wait = INFINITE;
            if (until) {
                ULONGLONG now = GetTickCount64();
                if (now >= until) return;
                wait = static_cast<DWORD>(until - now);
            }
            MSG m;
            if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
                if (m.message == WM_QUIT) {
                    PostQuitMessage(static_cast<int>(m.wParam));
                    return;
                }
                dispatch(m);
            } else {
                showDeferred();
                MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            }
        }
    }

    ui::BoxAnswer messageBox(const ui::MessageBox& box) override {
        showDeferred();
        HWND active = GetActiveWindow();
        FormPeer* owner = loadedFormOf(active);
        // Like the program's other dialogs, the box holds off every window of
        // the program, not just the one that asks.
        std::vector<std::pair<unsigned long long, HWND>> heldOff;
        for (auto& [serial, fp] : liveForms) {
            if (fp != owner && IsWindowEnabled(fp->hwnd)) {
                heldOff.emplace_back(serial, fp->hwnd);
                EnableWindow(fp->hwnd, FALSE);
            }
        }
        UINT type = box.buttons == ui::BoxButtons::YesNo ? MB_YESNO : MB_OK;
        switch (box.icon) {
            case ui::BoxIcon::Information:
                type |= MB_ICONINFORMATION;
                break;
            case ui::BoxIcon::Question:
                type |= MB_ICONQUESTION;
                break;
            case ui::BoxIcon::Warning:
                type |= MB_ICONWARNING;
                break;
            case ui::BoxIcon::None:
                break;
        }
        if (box.defaultButton == 2) type |= MB_DEFBUTTON2;
        type |= box.systemModal ? MB_SYSTEMMODAL : (owner ? MB_APPLMODAL : MB_TASKMODAL);
        type |= MB_SETFOREGROUND;
        int answer =
            MessageBoxW(owner ? owner->hwnd : nullptr, box.text.c_str(), box.title.c_str(), type);
        for (auto& [serial, hwnd] : heldOff) {
            if (stillThere(serial)) EnableWindow(hwnd, TRUE);
        }
        switch (answer) {
            case IDYES:
                return ui::BoxAnswer::Yes;
            case IDNO:
                return ui::BoxAnswer::No;
            default:
                return ui::BoxAnswer::OK;
        }
    }

    [[noreturn]] void endProgram(int exitCode) override {
        ExitProcess(static_cast<UINT>(exitCode));
    }

    void runUntil(const std::function<bool()>& done) override {
        while (!done()) {
            MSG m;
            if (!deferred_.empty()) showDeferred();
            BOOL got = GetMessageW(&m, nullptr, 0, 0);
            if (got == 0) {
                PostQuitMessage(static_cast<int>(m.wParam));
                return;
            }
            if (got == -1) return;
            dispatch(m);
        }
    }

private:
    DWORD windowThread_ = GetCurrentThreadId();

    static void startTimer(FormPeer& fp, size_t id) {
        ui::Timer& t = *fp.timers[id - 1];
        if (t.enabled() && t.interval() > 0) {
            SetTimer(fp.hwnd, id, static_cast<UINT>(t.interval()), nullptr);
        }
    }
};

}  // namespace

Win32Backend& theBackend() {
    static Win32Backend instance;
    return instance;
}

ui::Backend& backend() {
    return theBackend();
}

void showBeforeLongWork() {
    theBackend().showBeforeLongWork();
}

void fatal(const std::wstring& what) {
    MessageBoxW(nullptr,
                (L"The program has met an internal error and must close.\r\n\r\n" + what).c_str(),
                L"Quillet", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    ExitProcess(ExitInternalError);
}

}  // namespace win32
