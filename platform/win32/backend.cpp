// The Win32 backend: mirrors the forms model onto windows and standard controls,
// and turns what the user does with them into the model's calls (click(),
// userType(), userOpen(), ...), which run the handlers.
//
// Every form is a window of our own class (formwindow.h); its controls are
// direct children of it, placed by their position on the form, so that
// containers (banner, frames) need no windows of their own to hold them
// (controls.h). This file holds what the model asks of the backend: loading and
// unloading forms, the event loop and its painting pace, timers and message
// boxes.
#include "platform/win32/backend.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/win32/controls.h"
#include "platform/win32/dpi.h"
#include "platform/win32/formwindow.h"
#include "platform/win32/peers.h"

namespace win32 {

namespace {

using ui::Prop;

unsigned long long nextSerial = 1;

class Win32Backend : public ui::Backend {
public:
    Win32Backend() {
        loadDpiFunctions();
        loadControlClasses();
        registerFormClass();
    }

    void formLoaded(ui::Form& f) override {
        auto owned = std::make_unique<FormPeer>();
        FormPeer* fp = owned.get();
        fp->form = &f;
        fp->serial = nextSerial++;
        makeFormWindow(*fp);
        owned.release();
        liveForms[fp->serial] = fp;
        ui::peer(f) = fp;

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
        // The Tab key follows the order of the windows (their z-order): the
        // controls that come last go below the others.
        for (ui::Control* c : f.tabLast) {
            SetWindowPos(peerOf(*c)->hwnd, HWND_BOTTOM, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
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
        for (auto& cp : fp->controls) kindOf(*cp->control).refreshAll(*cp);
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
        if (kindOf(c).frequent(p)) {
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

    // Before work that blocks the window thread: the page shows what is being
    // done, not what was done before.
    void showBeforeLongWork() override {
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
        ui::programEnds(exitCode);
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

ui::Backend& backend() {
    static Win32Backend instance;
    return instance;
}

}  // namespace win32
