// The entry point of both programs on Windows: harden the process, install the
// Win32 backend and run the program's start-up procedure.
#include <windows.h>

#include <objbase.h>

#include <cxxabi.h>

#include <cstdarg>
#include <exception>
#include <new>
#include <string>
#include <typeinfo>

#include "platform/program.h"
#include "platform/system.h"
#include "platform/text.h"
#include "platform/win32/backend.h"
#include "platform/win32/faults.h"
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
    auto setDefault = win32::systemFunction<SetDefaultDllDirectoriesFn>(
        GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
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

// What std::terminate does unless a program sets another handler: an exception
// that nothing caught (one thrown out of a worker's work, for one) or one thrown
// where none may be. It is a fault of the program like any other, with the
// exception's text. The library's own handler writes the exception's name to
// stderr, which a windows program does not have, brings the name demangler into
// each exe (50 to 60 KB) and ends in abort(), whose exit code 3 a batch file
// would take for a cancelled installation.
void __gnu_cxx::__verbose_terminate_handler() {
    if (abi::__cxa_current_exception_type()) {
        try {
            throw;
        } catch (const std::exception& e) {
            win32::fatal(text::fromUtf8(e.what()));
        } catch (...) {
        }
    }
    win32::fatal(L"An unknown error.");
}

// How the standard library's templates report an error of the program (an index
// past the end, a container past its largest size). The library's own versions
// throw std::out_of_range and its kin, whose text is kept in a second string
// class of the library's; with them comes that class, some 80 KB in each exe.
// These throw the forms layer's ui::Error with the same text instead, which the
// entry point below reports like any other exception. The library defines all of
// them in one object, so all are defined here: with one missing, the link fails
// on the others instead of bringing that object back.
namespace std {
void __throw_logic_error(const char* what) {
    throw ui::Error(what);
}
void __throw_domain_error(const char* what) {
    throw ui::Error(what);
}
void __throw_invalid_argument(const char* what) {
    throw ui::Error(what);
}
void __throw_length_error(const char* what) {
    throw ui::Error(what);
}
void __throw_out_of_range(const char* what) {
    throw ui::Error(what);
}
// The library's formats hold %s and %zu, and %% for a percent sign, which is
// all its own formatter reads.
void __throw_out_of_range_fmt(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string what;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            what += *p;
        } else if (p[1] == 's') {
            what += va_arg(args, const char*);
            ++p;
        } else if (p[1] == 'z' && p[2] == 'u') {
            what += std::to_string(va_arg(args, size_t));
            p += 2;
        } else if (p[1] == '%') {
            what += '%';
            ++p;
        } else {
            what += *p;
        }
    }
    va_end(args);
    throw ui::Error(what);
}
void __throw_runtime_error(const char* what) {
    throw ui::Error(what);
}
void __throw_range_error(const char* what) {
    throw ui::Error(what);
}
void __throw_overflow_error(const char* what) {
    throw ui::Error(what);
}
void __throw_underflow_error(const char* what) {
    throw ui::Error(what);
}
void __throw_bad_alloc() {
    throw std::bad_alloc();
}
void __throw_bad_array_new_length() {
    throw std::bad_array_new_length();
}
void __throw_bad_cast() {
    throw std::bad_cast();
}
void __throw_bad_typeid() {
    throw std::bad_typeid();
}
void __throw_bad_exception() {
    throw std::bad_exception();
}
}  // namespace std

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    hardenDllSearch();  // again, in case a loader skipped the TLS callback
    win32::watchFaults();
    HeapSetInformation(nullptr, HeapEnableTerminationOnCorruption, nullptr, 0);
    startCom();
    try {
        ui::setBackend(&win32::backend());
        const int exitCode = ui::run(programStartup);
        sys::endAsCopy(exitCode);
        return exitCode;
    } catch (const std::exception& e) {
        win32::fatal(text::fromUtf8(e.what()));
    } catch (...) {
        win32::fatal(L"An unknown error.");
    }
}
