// System DLLs that the programs do not import: loaded at run time, from the
// system folder only, never from the program's own folder (a package folder is
// often a download folder, where anyone may have left a DLL of the same name).
#pragma once

#include <windows.h>

namespace win32 {

// The DLL `name` from the system folder; null when it cannot be loaded there.
HMODULE loadSystemDll(const wchar_t* name);

// A function of a DLL loaded with loadSystemDll; null when either is missing.
template <class F>
F systemFunction(HMODULE module, const char* name) {
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                  : nullptr;
}

}  // namespace win32
