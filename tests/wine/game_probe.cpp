// A stand-in for a game that the finish page starts: it writes the rights it was
// started with (lib/steps.h, rightsOf) to "<its own path>.rights" and ends.
#include <string>

#include "lib/files.h"
#include "lib/steps.h"

int wmain() {
    wchar_t self[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 1;
    return e2e::writeFile(std::wstring(self, n) + L".rights", e2e::rightsOf(GetCurrentProcess()))
               ? 0
               : 1;
}
