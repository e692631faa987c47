// The kinds that show text: labels (static controls), text boxes (edit
// controls) and the rich text box (a read-only rich edit control).
#include "platform/win32/kinds.h"

#include <oleacc.h>
#include <richedit.h>

#include <algorithm>
#include <cstring>

#include "platform/win32/dpi.h"
#include "platform/win32/systemdll.h"

namespace win32 {

using ui::Prop;

namespace {

class LabelKind : public ControlKind {
public:
    WindowSpec spec(const ui::Control& c) const override {
        auto& l = static_cast<const ui::Label&>(c);
        DWORD align = l.align == ui::Align::Center ? SS_CENTER
                      : l.wordWrap                 ? SS_LEFT
                                                   : SS_LEFTNOWORDWRAP;
        return {L"STATIC", (l.accessKey ? 0 : SS_NOPREFIX) | align, 0, l.caption()};
    }
    void made(ControlPeer& cp) const override { place(cp); }  // an autosized label measures
    void refresh(ControlPeer& cp, Prop p) const override {
        if (p != Prop::Text && p != Prop::Style) return;
        auto& l = static_cast<ui::Label&>(*cp.control);
        SendMessageW(cp.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font(l, cp.form->dpi)), FALSE);
        SetWindowTextW(cp.hwnd, l.caption().c_str());
        place(cp);
        InvalidateRect(cp.hwnd, nullptr, TRUE);
    }
    void refreshAll(ControlPeer&) const override {}
    // A status line that a working loop rewrites at every step.
    bool frequent(Prop p) const override { return p == Prop::Text; }
    HFONT font(const ui::Control& c, UINT dpi) const override {
        bool banner = static_cast<const ui::Label&>(c).font == ui::FontRole::Banner;
        return fontFor(banner ? FontKind::Banner : FontKind::Dialog, dpi);
    }
    void adjustPlace(const ControlPeer& cp, RECT& out) const override {
        auto& l = static_cast<const ui::Label&>(*cp.control);
        if (!l.autoSize || !cp.hwnd) return;
        HDC dc = GetDC(cp.hwnd);
        HGDIOBJ old = SelectObject(dc, font(l, cp.form->dpi));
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
    Colours colours(const ui::Control& c) const override {
        bool transparent = static_cast<const ui::Label&>(c).transparent;
        return {transparent ? groundColorOf(c) : COLOR_BTNFACE};
    }
};

class TextBoxKind : public ControlKind {
public:
    WindowSpec spec(const ui::Control& c) const override {
        auto& t = static_cast<const ui::TextBox&>(c);
        DWORD style = TabStop | ES_LEFT | (t.readOnly ? ES_READONLY : 0);
        if (t.multiLine) {
            style |= ES_MULTILINE | ES_AUTOVSCROLL | (t.readOnly ? 0 : ES_WANTRETURN);
        } else {
            style |= ES_AUTOHSCROLL;
        }
        if (t.vScroll) style |= WS_VSCROLL;
        return {L"EDIT", style, WS_EX_CLIENTEDGE, t.text()};
    }
    void refresh(ControlPeer& cp, Prop p) const override {
        auto& t = static_cast<ui::TextBox&>(*cp.control);
        if (p == Prop::Text && windowText(cp.hwnd) != t.text()) {
            SetWindowTextW(cp.hwnd, t.text().c_str());
        } else if (p == Prop::Style) {
            SendMessageW(cp.hwnd, EM_SETREADONLY, t.readOnly, 0);
        }
        SendMessageW(cp.hwnd, EM_LIMITTEXT, t.maxLength > 0 ? t.maxLength : 0, 0);
    }
    void command(ControlPeer& cp, UINT code) const override {
        if (code != EN_CHANGE) return;
        unsigned long long serial = cp.form->serial;
        static_cast<ui::TextBox&>(*cp.control).userType(windowText(cp.hwnd));
        if (stillThere(serial)) win32::refresh(cp, Prop::Text);
    }
    void mouseDown(ControlPeer& cp) const override {
        static_cast<ui::TextBox&>(*cp.control).userClick();
    }
    // Read-only boxes keep the white of a text box.
    Colours colours(const ui::Control&) const override { return {COLOR_WINDOW, COLOR_WINDOWTEXT}; }
    // A box to read rather than to fill in (multi-line or read-only) does not take
    // the focus from a default button, so that Enter presses it.
    bool takesFirstFocus(const ui::Control& c, bool defaultButton) const override {
        auto& t = static_cast<const ui::TextBox&>(c);
        return !(defaultButton && (t.multiLine || t.readOnly));
    }
    // On a form without a default button Enter is a line break in a box the user
    // writes in.
    EnterKey enter(ControlPeer& cp) const override {
        auto& t = static_cast<const ui::TextBox&>(*cp.control);
        bool lineBreak = !cp.form->form->defaultButton && t.multiLine && !t.readOnly;
        return lineBreak ? EnterKey::Windows : EnterKey::Form;
    }
    long role() const override { return ROLE_SYSTEM_TEXT; }
    bool namedByLabel() const override { return true; }
};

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

class RichTextBoxKind : public ControlKind {
public:
    WindowSpec spec(const ui::Control&) const override {
        // Its DLL registers the class: loaded when the first box is made, so that
        // a program without one never loads it.
        static const HMODULE richEdit = loadSystemDll(L"msftedit.dll");
        (void)richEdit;
        return {L"RICHEDIT50W",
                TabStop | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | ES_SAVESEL,
                WS_EX_CLIENTEDGE, L""};
    }
    void made(ControlPeer& cp) const override {
        SendMessageW(cp.hwnd, EM_EXLIMITTEXT, 0, 0x7ffffffe);
    }
    void refresh(ControlPeer& cp, Prop p) const override {
        if (p != Prop::Text) return;
        auto& r = static_cast<ui::RichTextBox&>(*cp.control);
        StreamSource source{&r.content(), 0};
        EDITSTREAM stream{};
        stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
        stream.pfnCallback = streamIn;
        SendMessageW(cp.hwnd, EM_STREAMIN, r.isRtf() ? SF_RTF : SF_TEXT,
                     reinterpret_cast<LPARAM>(&stream));
        SendMessageW(cp.hwnd, EM_SETSEL, 0, 0);
        SendMessageW(cp.hwnd, EM_SCROLLCARET, 0, 0);
    }
    bool takesFirstFocus(const ui::Control&, bool) const override { return true; }
    long role() const override { return ROLE_SYSTEM_TEXT; }
    bool namedByLabel() const override { return true; }
};

const LabelKind label;
const TextBoxKind textBox;
const RichTextBoxKind richTextBox;

}  // namespace

const ControlKind& labelKind = label;
const ControlKind& textBoxKind = textBox;
const ControlKind& richTextBoxKind = richTextBox;

}  // namespace win32
