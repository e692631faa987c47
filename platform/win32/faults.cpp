// What ends the program on a fault: the filter of unhandled exceptions, the
// handler of abort() and the box's own thread. The process is in a bad state
// when they run (a heap or a lock may be broken, the stack may be spent), so
// the box's text is written into a buffer made at start-up, the faulting thread
// only waits, and the process ends by TerminateProcess, which runs nothing of
// its DLLs.
#include "platform/win32/faults.h"

#include <windows.h>

#include <intrin.h>

#include <csignal>
#include <cstdint>

#include "platform/program.h"
#include "platform/win32/systemdll.h"

namespace win32 {

namespace {

constexpr DWORD BoxComesWithinMs = 20000;

// A text written without allocating: what does not fit is left out.
class BoxText {
public:
    void add(const wchar_t* s) {
        while (*s && length_ + 1 < Size) text_[length_++] = *s++;
        text_[length_] = L'\0';
    }
    void addHex(uintptr_t value) {
        wchar_t digits[2 * sizeof value + 1];
        int n = 2 * static_cast<int>(sizeof value);
        digits[n] = L'\0';
        for (int i = n - 1; i >= 0; --i, value >>= 4) digits[i] = L"0123456789ABCDEF"[value & 15];
        add(digits);
    }
    const wchar_t* text() const { return text_; }

private:
    static constexpr size_t Size = 2048;
    wchar_t text_[Size] = L"";
    size_t length_ = 0;
};

BoxText box;
EXCEPTION_RECORD fault;  // the fault to describe, when faultKnown
bool faultKnown = false;
HANDLE boxRequest = nullptr;  // set: the box's thread shows the box
HANDLE boxThread = nullptr;
DWORD boxThreadId = 0;
LONG reporting = 0;  // 1 once a fault is being reported
DWORD reportingThread = 0;

[[noreturn]] void endNow() {
    TerminateProcess(GetCurrentProcess(), ExitInternalError);
    ExitProcess(ExitInternalError);
}

// Where the fault happened, and what it was, in the box's words. This runs on
// the box's thread: looking up the module takes the loader's lock, which the
// faulting thread may hold.
void describeFault() {
    DWORD code = fault.ExceptionCode;
    if (code == EXCEPTION_ACCESS_VIOLATION) {
        box.add(L"An access violation (exception ");
    } else if (code == EXCEPTION_STACK_OVERFLOW) {
        box.add(L"A stack overflow (exception ");
    } else {
        box.add(L"A fault (exception ");
    }
    box.addHex(code);
    box.add(L") at ");
    box.addHex(reinterpret_cast<uintptr_t>(fault.ExceptionAddress));
    HMODULE module = nullptr;
    wchar_t path[MAX_PATH];
    if (GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCWSTR>(fault.ExceptionAddress), &module) &&
        GetModuleFileNameW(module, path, MAX_PATH) > 0) {
        path[MAX_PATH - 1] = L'\0';
        const wchar_t* name = path;
        for (const wchar_t* p = path; *p; ++p) {
            if (*p == L'\\' || *p == L'/') name = p + 1;
        }
        box.add(L" in ");
        box.add(name);
    }
    if (code == EXCEPTION_ACCESS_VIOLATION && fault.NumberParameters >= 2) {
        ULONG_PTR access = fault.ExceptionInformation[0];
        box.add(access == 1 ? L", writing " : access == 8 ? L", running " : L", reading ");
        box.addHex(fault.ExceptionInformation[1]);
    }
    box.add(L".");
}

DWORD WINAPI showBox(void*) {
    WaitForSingleObject(boxRequest, INFINITE);
    if (faultKnown) describeFault();
    MessageBoxW(nullptr, box.text(), programTitle, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    return 0;
}

// The first fault reports; this returns for it alone. Another one, on another
// thread, waits for the first to end the process; one met while reporting (in
// this code, or in the box's thread) ends it at once.
void beginReport() {
    DWORD self = GetCurrentThreadId();
    if (InterlockedCompareExchange(&reporting, 1, 0) == 0) {
        reportingThread = self;
        box.add(L"The program has met an internal error and must close.\r\n\r\n");
        return;
    }
    if (self == reportingThread || self == boxThreadId) endNow();
    for (;;) Sleep(INFINITE);
}

BOOL CALLBACK isShown(HWND hwnd, LPARAM shown) {
    if (!IsWindowVisible(hwnd)) return TRUE;
    *reinterpret_cast<bool*>(shown) = true;
    return FALSE;
}

// Shows the box and ends the program once it is answered, or once it has not
// come within BoxComesWithinMs.
[[noreturn]] void showAndEnd() {
    if (!boxThread) {
        if (faultKnown) describeFault();
        MessageBoxW(nullptr, box.text(), programTitle, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        endNow();
    }
    SetEvent(boxRequest);
    ULONGLONG since = GetTickCount64();
    bool shown = false;
    while (WaitForSingleObject(boxThread, 50) == WAIT_TIMEOUT) {
        if (shown) continue;
        EnumThreadWindows(boxThreadId, isShown, reinterpret_cast<LPARAM>(&shown));
        if (!shown && GetTickCount64() - since > BoxComesWithinMs) break;
    }
    endNow();
}

[[noreturn]] void reportFault(const EXCEPTION_RECORD& record) {
    beginReport();
    fault = record;
    faultKnown = true;
    showAndEnd();
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* e) {
    reportFault(*e->ExceptionRecord);
}

// An exception handler's record in the thread's chain, which starts at fs:[0]
// (32-bit Windows keeps the chain on the stack).
static_assert(sizeof(void*) == 4, "the fault guard is for 32-bit x86");
struct HandlerRecord {
    HandlerRecord* next;
    EXCEPTION_DISPOSITION(__cdecl* handler)(EXCEPTION_RECORD*, void*, CONTEXT*, void*);
};

// Asked first, before the dispatcher that would swallow it, about a fault in
// the guarded procedure that nothing in it handled; asked again while the stack
// unwinds, when there is nothing to do.
EXCEPTION_DISPOSITION __cdecl onGuardedFault(EXCEPTION_RECORD* record, void*, CONTEXT*, void*) {
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) {
        return ExceptionContinueSearch;
    }
    reportFault(*record);
}

void onAbort(int) {
    beginReport();
    box.add(L"The program called abort().");
    showAndEnd();
}

}  // namespace

void watchFaults() {
    boxRequest = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (boxRequest) boxThread = CreateThread(nullptr, 0, showBox, nullptr, 0, &boxThreadId);
    SetUnhandledExceptionFilter(onUnhandledException);
    std::signal(SIGABRT, onAbort);
    // 64-bit Windows calls a 32-bit window procedure from kernel mode for the
    // messages that a system call sends (WM_CREATE inside CreateWindowEx, a
    // message sent from another thread), and by default swallows a fault there,
    // going on as if the procedure had returned. Since Windows 7 SP1 a process
    // can have such a fault go on to its filter.
    constexpr DWORD CallbackFilterEnabled = 0x1;
    HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    auto getPolicy =
        systemFunction<BOOL(WINAPI*)(LPDWORD)>(kernel32, "GetProcessUserModeExceptionPolicy");
    auto setPolicy =
        systemFunction<BOOL(WINAPI*)(DWORD)>(kernel32, "SetProcessUserModeExceptionPolicy");
    DWORD policy = 0;
    if (getPolicy && setPolicy && getPolicy(&policy)) setPolicy(policy & ~CallbackFilterEnabled);
}

LRESULT guardFaults(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // No C++ exception may leave `proc`: it would unwind past this frame and
    // leave the chain pointing at it.
    HandlerRecord guard{reinterpret_cast<HandlerRecord*>(__readfsdword(0)), onGuardedFault};
    __writefsdword(0, reinterpret_cast<DWORD>(&guard));
    LRESULT result = proc(hwnd, msg, wp, lp);
    __writefsdword(0, reinterpret_cast<DWORD>(guard.next));
    return result;
}

void fatal(const std::wstring& what) {
    beginReport();
    box.add(what.c_str());
    showAndEnd();
}

}  // namespace win32
