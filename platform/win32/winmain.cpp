// The entry point of both programs on Windows: harden the process, install the
// Win32 backend and run the program's start-up procedure.
#include <windows.h>

#include <objbase.h>

#include <cstdlib>
#include <exception>
#include <string>

#include "platform/program.h"
#include "platform/text.h"
#include "platform/win32/backend.h"
#include "platform/win32/systemdll.h"

namespace {

// DLLs are looked for in the system folder only, never in the program's own
// folder or the current one: a package folder is a download folder, and a
// planted version.dll or uxtheme.dll beside setup.exe must not be loaded.
// Systems without SetDefaultDllDirectories (Windows 7 before its loader
// update) at least drop the current folder from the search. The exe's own
// imports are resolved before this runs: they are only DLLs that the loader
// takes from the system folder in any case (platform/CMakeLists.txt).
void hardenDllSearch() {
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (!setDefault || !setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) SetDllDirectoryW(L"");
}

// The search order is fixed from a TLS callback, which the loader runs before
// the C runtime starts and so before any static constructor could load a DLL;
// a high-priority constructor would still run after the runtime's own start-up.
void NTAPI onProcessStart(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_PROCESS_ATTACH) hardenDllSearch();
}

extern "C" {
// The C runtime's TLS directory calls every pointer in the .CRT$XL? sections in
// name order; XLB runs before the runtime's own callback in XLC.
__attribute__((section(".CRT$XLB"), used)) const PIMAGE_TLS_CALLBACK quilletOnProcessStart =
    onProcessStart;
}

// Opening a web page through the shell may need COM on this thread.
void startCom() {
    auto init = win32::systemFunction<decltype(&CoInitializeEx)>(win32::loadSystemDll(L"ole32.dll"),
                                                                 "CoInitializeEx");
    if (init) init(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
}

}  // namespace

// What std::terminate does unless a program sets another handler. The library's
// own writes the exception's name to stderr, which a windows program does not
// have, and brings the name demangler into each exe (50 to 60 KB); both end in
// abort(), and so does this one.
void __gnu_cxx::__verbose_terminate_handler() {
    std::abort();
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    hardenDllSearch();  // again, in case a loader skipped the TLS callback
    HeapSetInformation(nullptr, HeapEnableTerminationOnCorruption, nullptr, 0);
    startCom();
    try {
        ui::setBackend(&win32::backend());
        return ui::run(programStartup);
    } catch (const std::exception& e) {
        win32::fatal(text::fromUtf8(e.what()));
    } catch (...) {
        win32::fatal(L"An unknown error.");
    }
}
