// Steps that the end-to-end cases share: their folders below the work folder,
// and waiting for, reading and answering the windows of the program they drive.
// A step that cannot go on fails the case (check::Abort), as REQUIRE does.
//
// The cases' programs take the kit folder as their first argument, the work
// folder as their second and, where they take pictures, the folder for them as
// their third.
#pragma once

#include <functional>
#include <string>

#include "lib/driver.h"
#include "platform/program.h"

namespace e2e {

// How long a step waits for the next window, message box or end of a program
// that is already running. The limit only bounds a hang: on a loaded machine a
// step may take many times what it takes alone, and a case never fails on time.
constexpr int QuickMs = 120000;
// How long a step waits for a program just started to show its first window (a
// first start under Wine, the six-second loading screen); a hang's bound as well.
constexpr int StartMs = 180000;

// The running case's folder, "<work folder>\<case name><tag>"; the work folder
// is made when missing, the case's folder is left to the caller to make.
std::wstring caseFolder(const std::wstring& tag = L"");
// Copies `name` (relative to the kit folder) to `to`; false when it cannot. A
// program (".exe") takes along every DLL that lies beside it in the kit, so that
// a kit with DLLs planted beside its programs plants them in every case.
bool copyFromKit(const std::wstring& name, const std::wstring& to);

// Checks `done` every 50 ms until it holds; false when it still does not after
// `timeoutMs`.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = QuickMs);

// The folder of the running test program, where the other test programs lie.
std::wstring toolsFolder();

// The rights `process` runs with, as the elevation type of its token: "full"
// (an administrator's elevated token), "limited" (its unelevated twin) or
// "default" (no twin: no elevation to speak of).
std::string rightsOf(HANDLE process);

// `top` has a control whose text is exactly `text`.
bool hasText(HWND top, const std::wstring& text);
// The visible window (not a message box) of `pid` that shows `marker`, such as
// a page's banner; the case fails when none comes within `timeoutMs`.
HWND waitPage(DWORD pid, const std::wstring& marker, int timeoutMs = QuickMs);

// Waits for a message box of `pid` titled `title` whose text contains `text`.
MessageBoxView expectBox(DWORD pid, const std::wstring& title, const std::wstring& text);
// Presses `caption` on the box and checks that it closes.
void answerAndWait(const MessageBoxView& box, const std::wstring& caption, int timeoutMs = QuickMs);
// Checks that the program ends, with this exit code (platform/program.h, or the
// number of the README's table).
void expectEnd(const Process& p, DWORD code, int timeoutMs = QuickMs);

// Saves a picture of `window` as "<picture folder>\<name>.bmp", the window lifted
// above any other and given time to paint first (the screen is copied).
void screenshotTo(HWND window, const std::wstring& name);

}  // namespace e2e
