// How a fault of the program ends it: one box, "The program has met an internal
// error and must close.", and exit code 1, whatever the fault and wherever it
// happens, never a system debugger, an error report of the system or a hang.
#pragma once

#include <windows.h>

#include <string>

namespace win32 {

// Makes every fault that no handler of ours catches end in fatal()'s box: a
// fault of the processor (an access violation, a stack overflow, ...) in our
// code or in a system DLL, on any thread, and abort(). Called once at
// start-up, before the first window.
void watchFaults();

// Calls a window procedure of ours so that a fault in it, or in anything it
// calls, ends the program in the box. The system calls a window procedure for a
// message that it sends from inside a system call (WM_CREATE in CreateWindowEx,
// a message sent from another thread while the window thread waits in
// GetMessage) through a dispatcher that swallows a fault and goes on as if the
// procedure had returned: 64-bit Windows does so for a 32-bit program unless
// told otherwise, and Wine always does.
LRESULT guardFaults(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Tells the user that the program met an internal error, then ends it with
// ExitInternalError. The box is shown by a thread of its own that was started
// with the program, so that this thread, whatever state it is in, runs nothing
// more; when no box has come up within 20 seconds (a lock that the fault left
// held), the program ends without it. A fault met while a first one is being
// reported waits for that one to end the program.
[[noreturn]] void fatal(const std::wstring& what);

}  // namespace win32
