// The kinds that show rather than take input, and the up-down arrows: frames
// (group boxes, or etched rules without a caption), picture boxes, progress
// bars, up-down controls and animations.
#include "platform/win32/kinds.h"

#include <commctrl.h>
#include <oleacc.h>

#include "platform/win32/dpi.h"

namespace win32 {

using ui::Prop;

namespace {

class FrameKind : public ControlKind {
public:
    WindowSpec spec(const ui::Control& c) const override {
        auto& f = static_cast<const ui::Frame&>(c);
        if (f.caption().empty()) return {L"STATIC", SS_ETCHEDFRAME | WS_GROUP, 0, L""};
        return {L"BUTTON", BS_GROUPBOX | WS_GROUP, 0, f.caption()};
    }
    void refresh(ControlPeer& cp, Prop) const override { InvalidateRect(cp.hwnd, nullptr, TRUE); }
    void refreshAll(ControlPeer&) const override {}
    Colours colours(const ui::Control& c) const override { return {groundColorOf(c)}; }
};

class PictureBoxKind : public ControlKind {
public:
    WindowSpec spec(const ui::Control&) const override {
        return {L"STATIC", SS_LEFT | WS_GROUP, 0, L""};
    }
    void refresh(ControlPeer& cp, Prop) const override { InvalidateRect(cp.hwnd, nullptr, TRUE); }
    void refreshAll(ControlPeer&) const override {}
    Colours colours(const ui::Control& c) const override { return {ground(c)}; }
    int ground(const ui::Control& c) const override {
        return sysColorIndex(static_cast<const ui::PictureBox&>(c).backColor);
    }
};

class ProgressBarKind : public ControlKind {
public:
    WindowSpec spec(const ui::Control& c) const override {
        // Without its single-line border the bar keeps the thin sunken edge of
        // the standard Windows look, so an empty bar still shows its track.
        auto& p = static_cast<const ui::ProgressBar&>(c);
        bool line = p.borderStyle() == 1;
        return {PROGRESS_CLASSW, (p.smooth() ? PBS_SMOOTH : 0u) | (line ? WS_BORDER : 0u),
                line ? 0u : static_cast<DWORD>(WS_EX_STATICEDGE), L""};
    }
    // The classic bar honours the smooth style and the background colour.
    void made(ControlPeer& cp) const override { themeOff(cp.hwnd); }
    void refresh(ControlPeer& cp, Prop p) const override {
        auto& b = static_cast<ui::ProgressBar&>(*cp.control);
        if (p == Prop::Style) {
            remake(cp);
            return;
        }
        if (p == Prop::Range) {
            SendMessageW(cp.hwnd, PBM_SETRANGE32, static_cast<WPARAM>(b.min()),
                         static_cast<LPARAM>(b.max()));
            SendMessageW(cp.hwnd, PBM_SETBKCOLOR, 0,
                         static_cast<LPARAM>(GetSysColor(sysColorIndex(b.backColor()))));
        }
        SendMessageW(cp.hwnd, PBM_SETPOS, static_cast<WPARAM>(b.value()), 0);
    }
    void refreshAll(ControlPeer& cp) const override { refresh(cp, Prop::Range); }
    // A bar that a working loop moves at every step.
    bool frequent(Prop p) const override { return p == Prop::Value; }
    long role() const override { return ROLE_SYSTEM_PROGRESSBAR; }
    bool namedByLabel() const override { return true; }

private:
    // A progress bar takes its smooth and border styles only when it is created.
    void remake(ControlPeer& cp) const {
        HWND old = cp.hwnd;
        createWindowFor(cp);
        SetWindowPos(cp.hwnd, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        DestroyWindow(old);
        refresh(cp, Prop::Range);
    }
};

class UpDownKind : public ControlKind {
public:
    WindowSpec spec(const ui::Control&) const override {
        return {UPDOWN_CLASSW, UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0, L""};
    }
    void refresh(ControlPeer& cp, Prop) const override {
        auto& u = static_cast<ui::UpDown&>(*cp.control);
        SendMessageW(cp.hwnd, UDM_SETRANGE32, static_cast<WPARAM>(u.min()),
                     static_cast<LPARAM>(u.max()));
        SendMessageW(cp.hwnd, UDM_SETPOS32, 0, static_cast<LPARAM>(u.value()));
    }
    void refreshAll(ControlPeer& cp) const override {
        ControlKind::refreshAll(cp);
        if (ControlPeer* buddy = peerOf(static_cast<ui::UpDown&>(*cp.control).buddy())) {
            SendMessageW(cp.hwnd, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy->hwnd), 0);
        }
    }
    // The model sets the position and the buddy's text.
    bool notify(ControlPeer& cp, const NMHDR& header) const override {
        if (header.code != UDN_DELTAPOS) return false;
        auto& step = reinterpret_cast<const NMUPDOWN&>(header);
        if (!cp.form->building && !cp.form->echoing && step.iDelta != 0) {
            static_cast<ui::UpDown&>(*cp.control).userStep(step.iDelta > 0 ? 1 : -1);
        }
        return true;
    }
};

class AnimationKind : public ControlKind {
public:
    WindowSpec spec(const ui::Control&) const override {
        return {ANIMATE_CLASSW, ACS_AUTOPLAY | ACS_TRANSPARENT | ACS_CENTER, 0, L""};
    }
    void refresh(ControlPeer& cp, Prop p) const override {
        if (p == Prop::Value) {
            const std::wstring& clip = static_cast<ui::Animation&>(*cp.control).clip();
            SendMessageW(cp.hwnd, ACM_OPENW, 0,
                         clip.empty() ? 0 : reinterpret_cast<LPARAM>(clip.c_str()));
        }
        InvalidateRect(cp.hwnd, nullptr, TRUE);
    }
};

const FrameKind frame;
const PictureBoxKind pictureBox;
const ProgressBarKind progressBar;
const UpDownKind upDown;
const AnimationKind animation;

}  // namespace

const ControlKind& frameKind = frame;
const ControlKind& pictureBoxKind = pictureBox;
const ControlKind& progressBarKind = progressBar;
const ControlKind& upDownKind = upDown;
const ControlKind& animationKind = animation;

}  // namespace win32
