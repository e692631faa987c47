// The bait of tests/wine/planted_dlls.test.sh: copies of it, each under the name
// of a DLL that a program loads, lie beside the program under test. A copy that
// gets loaded leaves the file "<its own path>.loaded" beside itself and lets the
// load go on, as a planted DLL would. It uses kernel32 alone and no C runtime,
// so that it can stand under any name, the C runtime's included.
#include <windows.h>

extern "C" BOOL WINAPI baitMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    wchar_t path[MAX_PATH + 8];
    DWORD n = GetModuleFileNameW(self, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return TRUE;
    for (const wchar_t* suffix = L".loaded";; ++suffix) {
        path[n++] = *suffix;
        if (!*suffix) break;
    }
    HANDLE marker = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
    return TRUE;
}
