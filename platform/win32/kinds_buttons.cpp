// The kinds that the user presses: push buttons, hyperlinks (owner-drawn
// buttons), option buttons and check boxes.
#include "platform/win32/kinds.h"

#include <oleacc.h>

#include "platform/win32/dpi.h"

namespace win32 {

using ui::Prop;

namespace {

// A control that Enter presses as a click does.
template <class Pressable>
class PressKind : public ControlKind {
public:
    // Only BN_CLICKED presses; other notification codes are ignored. Nothing reads cp after
    // click(), so no stillThere test is needed here, unlike the option button and check box
    // handlers below. A line added after the call would need one.
    void command(ControlPeer& cp, UINT code) const override {
        if (code == BN_CLICKED) pressed(cp).click();
    }
    EnterKey enter(ControlPeer& cp) const override {
        pressed(cp).click();
        return EnterKey::Handled;
    }

protected:
    // The cast is unchecked, so a kind may be paired only with controls whose model class is its
    // Pressable.
    static Pressable& pressed(ControlPeer& cp) { return static_cast<Pressable&>(*cp.control); }
};

class ButtonKind : public PressKind<ui::Button> {
public:
    WindowSpec spec(const ui::Control& c) const override {
        auto& b = static_cast<const ui::Button&>(c);
        bool isDefault = b.form().defaultButton == &b;
        return {L"BUTTON", TabStop | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0,
                b.caption()};
    }
    void refresh(ControlPeer& cp, Prop p) const override {
        if (p == Prop::Text) {
            SetWindowTextW(cp.hwnd, static_cast<ui::Button&>(*cp.control).caption().c_str());
        }
    }
    bool lastResortFocus() const override { return true; }
    long role() const override { return ROLE_SYSTEM_PUSHBUTTON; }
};

class HyperLinkKind : public PressKind<ui::HyperLink> {
public:
    WindowSpec spec(const ui::Control& c) const override {
        return {L"BUTTON", TabStop | BS_OWNERDRAW, 0,
                static_cast<const ui::HyperLink&>(c).caption()};
    }
    void refresh(ControlPeer& cp, Prop) const override {
        SetWindowTextW(cp.hwnd, static_cast<ui::HyperLink&>(*cp.control).caption().c_str());
        InvalidateRect(cp.hwnd, nullptr, TRUE);
    }
    void draw(const ControlPeer& cp, const DRAWITEMSTRUCT& d) const override {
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
    HCURSOR cursor() const override { return LoadCursorW(nullptr, IDC_HAND); }
    long role() const override { return ROLE_SYSTEM_LINK; }
};

// A control with a caption and a check, as option buttons and check boxes are.
template <class Checkable>
class CheckKind : public ControlKind {
public:
    void refresh(ControlPeer& cp, Prop p) const override {
        auto& k = static_cast<Checkable&>(*cp.control);
        if (p == Prop::Text) SetWindowTextW(cp.hwnd, k.caption().c_str());
        // The check is sent for every property, a new caption included, so the window follows the
        // model's value after any refresh.
        SendMessageW(cp.hwnd, BM_SETCHECK, k.value() ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    Colours colours(const ui::Control& c) const override { return {groundColorOf(c)}; }
};

class OptionButtonKind : public CheckKind<ui::OptionButton> {
public:
    WindowSpec spec(const ui::Control& c) const override {
        auto& o = static_cast<const ui::OptionButton&>(c);
        // The first button of a group starts the group and takes the Tab stop;
        // the arrow keys move inside the group.
        DWORD first = o.index() == 0 ? (WS_GROUP | WS_TABSTOP) : 0;
        return {L"BUTTON", BS_AUTORADIOBUTTON | first, 0, o.caption()};
    }
    void command(ControlPeer& cp, UINT code) const override {
        if (code != BN_CLICKED) return;
        FormPeer& fp = *cp.form;
        unsigned long long serial = fp.serial;
        static_cast<ui::OptionButton&>(*cp.control).click();
        if (!stillThere(serial)) return;
        // The model's option group decides which buttons are checked.
        for (auto& other : fp.controls) {
            if (&kindOf(*other->control) == this) win32::refresh(*other, Prop::Value);
        }
    }
    // An option button's window keeps the Tab stop only while it is checked; in a
    // group with none checked the first keeps it, so that Tab reaches the group.
    void refresh(ControlPeer& cp, Prop p) const override {
        CheckKind::refresh(cp, p);
        auto& o = static_cast<const ui::OptionButton&>(*cp.control);
        if (o.index() == 0 && o.group().selected() < 0) {
            SetWindowLongPtrW(cp.hwnd, GWL_STYLE,
                              GetWindowLongPtrW(cp.hwnd, GWL_STYLE) | WS_TABSTOP);
        }
    }
    bool takesFirstFocus(const ui::Control& c, bool) const override {
        return static_cast<const ui::OptionButton&>(c).value();
    }
    long role() const override { return ROLE_SYSTEM_RADIOBUTTON; }
};

class CheckBoxKind : public CheckKind<ui::CheckBox> {
public:
    WindowSpec spec(const ui::Control& c) const override {
        return {L"BUTTON", TabStop | BS_AUTOCHECKBOX, 0,
                static_cast<const ui::CheckBox&>(c).caption()};
    }
    void command(ControlPeer& cp, UINT code) const override {
        if (code != BN_CLICKED) return;
        unsigned long long serial = cp.form->serial;
        static_cast<ui::CheckBox&>(*cp.control).click();
        if (stillThere(serial)) win32::refresh(cp, Prop::Value);
    }
    bool takesFirstFocus(const ui::Control&, bool) const override { return true; }
    long role() const override { return ROLE_SYSTEM_CHECKBUTTON; }
};

// The kinds hold no data of their own: what differs between controls comes in through the
// ControlPeer or the Control, so one constant object serves every control of its kind.
const ButtonKind button;
const HyperLinkKind hyperLink;
const OptionButtonKind optionButton;
const CheckBoxKind checkBox;

}  // namespace

const ControlKind& buttonKind = button;
const ControlKind& hyperLinkKind = hyperLink;
const ControlKind& optionButtonKind = optionButton;
const ControlKind& checkBoxKind = checkBox;

}  // namespace win32
