// A control's window. What all kinds share (making the window, placing it,
// showing and enabling it with its containers) is here; what differs from kind
// to kind is one ControlKind per kind of the model, so that a kind's window
// class and style, how it is brought in line with the model, what its
// notifications mean to the model, its colours, keys and focus stand together
// (kinds_*.cpp). kindOf() is the one table from the model's kind to its
// ControlKind.
#pragma once

#include <string>

#include "platform/win32/peers.h"

namespace win32 {

// The window that shows a control: its class, styles and first text.
struct WindowSpec {
    const wchar_t* cls;
    DWORD style;
    DWORD exStyle = 0;
    std::wstring text;
};

// How the control's text is painted on the form (WM_CTLCOLOR*), as system
// colour indexes; a back of -1 leaves it to Windows.
struct Colours {
    int back = -1;
    int text = COLOR_BTNTEXT;
};

// What Enter does while the control has the focus.
enum class EnterKey {
    Form,     // the form's own Enter (the model's pressEnter)
    Handled,  // the control did what Enter means to it
    Windows,  // the control's window takes the key itself
};

class ControlKind {
public:
    virtual ~ControlKind() = default;

    // The window that shows the control.
    virtual WindowSpec spec(const ui::Control& c) const = 0;
    // Called once the window exists, before it is brought in line with the model.
    virtual void made(ControlPeer&) const {}
    // Brings one property of the window in line with the model; Enabled and
    // Visible are the same for every kind and never come here.
    virtual void refresh(ControlPeer& cp, ui::Prop p) const = 0;
    // Brings a freshly made window in line with every property, once all the
    // form's controls have windows.
    virtual void refreshAll(ControlPeer& cp) const;
    // Whether a working loop sets this property at every step, so that it is
    // shown at the painting pace only.
    virtual bool frequent(ui::Prop) const { return false; }

    virtual HFONT font(const ui::Control&, UINT dpi) const;
    // Where the window goes, from the rectangle of the model in pixels on the form.
    virtual void adjustPlace(const ControlPeer&, RECT&) const {}
    // After the form moved to a monitor of another DPI (the font is set already).
    virtual void rescale(ControlPeer&) const {}

    // A notification of the window (WM_COMMAND): what the user did.
    virtual void command(ControlPeer&, UINT) const {}
    // A WM_NOTIFY of the window; true when it is the control's (the result is TRUE).
    virtual bool notify(ControlPeer&, const NMHDR&) const { return false; }
    // The user pressed the mouse button on the control.
    virtual void mouseDown(ControlPeer&) const {}
    // Sizes and paints an owner-drawn item.
    virtual bool measure(const ControlPeer&, MEASUREITEMSTRUCT&) const { return false; }
    virtual void draw(const ControlPeer&, const DRAWITEMSTRUCT&) const {}

    virtual Colours colours(const ui::Control&) const { return {}; }
    // The colour that the controls inside this one stand on; -1 for a control
    // that has none of its own.
    virtual int ground(const ui::Control&) const { return -1; }
    // The mouse pointer over the control when the form sets none; null for the
    // window class's own.
    virtual HCURSOR cursor() const { return nullptr; }

    // Whether the control takes the focus when its form opens, in the order of
    // the form's controls (defaultButton: the form has a default button that
    // can take it).
    virtual bool takesFirstFocus(const ui::Control&, bool /*defaultButton*/) const { return false; }
    // Whether the control takes the focus when no control does and the form has
    // no default button.
    virtual bool lastResortFocus() const { return false; }
    virtual EnterKey enter(ControlPeer&) const { return EnterKey::Form; }
    // Whether the window keeps Enter and Esc to itself just now (an open drop-down).
    virtual bool keepsKeys(const ControlPeer&) const { return false; }

    // What a screen reader is told the control is (ROLE_SYSTEM_*); 0 for what
    // Windows tells of its window class.
    virtual long role() const { return 0; }
    // Whether the label before the control names it: the control has no
    // caption of its own (a list, a box, a bar).
    virtual bool namedByLabel() const { return false; }
};

// The one table from the model's kinds to their windows.
const ControlKind& kindOf(const ui::Control& c);

// Registers the window classes of the common controls and rich edit, and looks
// up the theme function: once, before the first control is made.
void loadControlClasses();

// Makes the control's window on its form; throws WindowError when Windows will not.
void createWindowFor(ControlPeer& cp);
// Where the control goes, in pixels on the form.
RECT placeOf(const ControlPeer& cp);
void place(ControlPeer& cp);
// Brings one property of the control's window in line with the model.
void refresh(ControlPeer& cp, ui::Prop p);
// The colour index a control stands on: its picture box, or the form's face.
int groundColorOf(const ui::Control& c);

}  // namespace win32
