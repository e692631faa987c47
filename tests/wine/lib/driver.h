// The end-to-end driver: starts a real program of the kit and works it through its
// windows from another process, the way an accessibility client does. It reads
// controls with WM_GETTEXT and window styles, presses buttons with BM_CLICK and
// sends keys as posted messages, so nothing depends on which window has the
// focus and several programs can be driven side by side on one display.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace e2e {

// A started program. The handle is closed with the object.
class Process {
public:
    Process() = default;
    Process(HANDLE process, DWORD pid) : handle_(process), pid_(pid) {}
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    DWORD pid() const { return pid_; }
    bool started() const { return handle_ != nullptr; }
    bool running() const;
    // The exit code once the process has ended within `timeoutMs`, else nothing.
    std::optional<DWORD> waitExit(int timeoutMs) const;
    // Ends the process (a test that failed half-way leaves nothing behind).
    void kill() const;

private:
    HANDLE handle_ = nullptr;
    DWORD pid_ = 0;
};

// Starts `exe` with `args` (the command line after the program name, as given)
// in the folder `folder`; an unstarted Process when CreateProcessW fails.
Process start(const std::wstring& exe, const std::wstring& args, const std::wstring& folder);

// The process that `parent` started, once it runs (checking every 50 ms); an
// unstarted Process after `timeoutMs`.
Process waitChild(const Process& parent, int timeoutMs);
// The full path of the executable that process `p` runs; empty if unknown.
std::wstring imagePath(const Process& p);

// Starts `exe` the way a player does who types "wine setup.exe" in a terminal:
// a Unix shell whose current folder is `folder` (a Windows path) runs Wine on it,
// and Wine gives the program that folder as its current folder if it can. The
// Process is the program itself, found by its path once it runs; an unstarted
// Process when it does not run within `timeoutMs`.
Process startFromUnixShell(const std::wstring& exe, const std::wstring& folder, int timeoutMs);

// One child control of a top-level window, as another process sees it.
struct Control {
    HWND hwnd = nullptr;
    int id = 0;
    std::wstring cls;      // window class, e.g. L"Button", L"Static", L"Edit"
    std::wstring text;     // WM_GETTEXT
    bool visible = false;  // the control's own WS_VISIBLE bit
    bool enabled = false;
    RECT rect{};  // in client pixels of the top-level window
    LONG style = 0;

    bool isPushButton() const;
    bool isDefaultButton() const;  // BS_DEFPUSHBUTTON
};

// The visible top-level windows of process `pid`, in z-order.
std::vector<HWND> topWindows(DWORD pid);
std::wstring windowText(HWND hwnd);  // WM_GETTEXT, any window
std::wstring className(HWND hwnd);
SIZE clientSize(HWND hwnd);
bool isMessageBox(HWND hwnd);

// Waits until `pid` shows a visible top-level window with exactly this title
// (and class, when given), checking every 50 ms; nullptr after `timeoutMs`.
// `boxes` selects message boxes only (true), program windows only (false).
HWND waitWindow(DWORD pid, const std::wstring& title, bool boxes, int timeoutMs);
// Waits until `hwnd` is gone or hidden; false after `timeoutMs`.
bool waitGone(HWND hwnd, int timeoutMs);

// Every descendant control of `top` in creation order.
std::vector<Control> controls(HWND top);
// The control whose text is exactly `text` (ampersands included), if any.
std::optional<Control> findByText(HWND top, const std::wstring& text);
// The controls of one class (L"Edit", L"msctls_progress32", ...).
std::vector<Control> findByClass(HWND top, const std::wstring& cls);

// Presses the push button captioned `caption` (compared without ampersands, so
// L"OK" matches L"&OK") with a posted BM_CLICK: a message box that the click
// opens does not block the driver. False when there is no such button or it is
// hidden or disabled: a user could not press it either.
bool press(HWND top, const std::wstring& caption);

// A message box as a user reads it.
struct MessageBoxView {
    HWND hwnd = nullptr;
    std::wstring title;
    std::wstring text;
    std::vector<std::wstring> buttons;  // captions without ampersands
    std::wstring defaultButton;         // the one Enter presses
};
std::optional<MessageBoxView> readMessageBox(HWND box);
// Waits for a message box of `pid` titled `title` and reads it.
std::optional<MessageBoxView> waitMessageBox(DWORD pid, const std::wstring& title, int timeoutMs);
// Answers a message box by the caption of a button (without ampersands).
bool answer(const MessageBoxView& box, const std::wstring& caption);

// Sends a key press (VK_RETURN, VK_ESCAPE, ...) to the control that has the
// keyboard focus in `top`'s thread, or to `top` itself, as posted key messages:
// the window's own message loop handles them as it would a typed key.
void sendKey(HWND top, UINT vk);

// Double-clicks the item `item` of a list box as a user's mouse does, with posted
// button messages at the item's place: the list takes the focus, highlights the
// item and reports the double-click to its window. False when there is no such
// item.
bool doubleClickItem(HWND list, const std::wstring& item);

// The control that has the keyboard focus in `top`'s thread, if it is one of
// `top`'s.
HWND focusOf(HWND top);

// The position of a progress bar (PBM_GETPOS).
int progressPos(HWND bar);

// Saves what `top` shows on screen as a 24-bit BMP file; false on failure.
bool screenshot(HWND top, const std::wstring& bmpPath);

// Sleeps for `ms` while the programs under test run.
void pause(int ms);

// Strips the ampersands that mark access keys ("&Next >>" -> "Next >>").
std::wstring withoutAccessKeys(const std::wstring& caption);

}  // namespace e2e
