#include "platform/win32/systemdll.h"

#include <string>

#include "platform/text.h"

namespace win32 {

// Windows 7 without its loader update does not know the search flag; there the
// full path of the system folder does the same.
HMODULE loadSystemDll(const wchar_t* name) {
    HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module && GetLastError() == ERROR_INVALID_PARAMETER) {
        wchar_t folder[MAX_PATH];
        UINT n = GetSystemDirectoryW(folder, MAX_PATH);
        if (n > 0 && n < MAX_PATH) {
            module = LoadLibraryW((text::join({std::wstring(folder, n), "\\", name})).c_str());
        }
    }
    return module;
}

}  // namespace win32
