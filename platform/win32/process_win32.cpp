// Starting programs on Windows: another program with the user's own rights
// (rights tokens), and a web address through the shell.
#include <windows.h>

#include <shellapi.h>

#include <cwchar>

#include "platform/system.h"
#include "platform/text.h"
#include "platform/win32/files.h"
#include "platform/win32/systemdll.h"

namespace sys {

using files::lastError;
using files::quoted;
using files::runsElevated;
using files::systemMessage;

namespace {

// Closes a handle, leaving the last error as the call before it set it.
void closeKeepingError(HANDLE h) {
    DWORD code = GetLastError();
    CloseHandle(h);
    SetLastError(code);
}

// A primary token made from `token` for a new process, closing `token`; null
// when there is none or it cannot serve.
HANDLE primaryFrom(HANDLE token) {
    if (!token) return nullptr;
    HANDLE primary = nullptr;
    if (!DuplicateTokenEx(token,
                          TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY |
                              TOKEN_ADJUST_DEFAULT | TOKEN_ADJUST_SESSIONID,
                          nullptr, SecurityImpersonation, TokenPrimary, &primary)) {
        primary = nullptr;
    }
    closeKeepingError(token);
    return primary;
}

// The token of the desktop's shell: the rights the signed-in user has there.
HANDLE shellToken() {
    HWND shell = GetShellWindow();
    DWORD shellPid = 0;
    if (!shell || !GetWindowThreadProcessId(shell, &shellPid) || !shellPid) return nullptr;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, shellPid);
    if (!process) return nullptr;
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_DUPLICATE, &token)) token = nullptr;
    closeKeepingError(process);
    return token;
}

// The limited token that the system links to this process's elevated one.
HANDLE linkedToken() {
    HANDLE own = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &own)) return nullptr;
    TOKEN_LINKED_TOKEN linked{};
    DWORD size = 0;
    bool got = GetTokenInformation(own, TokenLinkedToken, &linked, sizeof linked, &size);
    closeKeepingError(own);
    return got ? linked.LinkedToken : nullptr;
}

// An elevated program starts others with the user's own rights, never with its
// own. On Windows these are the rights of the desktop's shell, whose token
// CreateProcessWithTokenW can give to a new process. Where no shell window runs
// (Wine without its desktop) the limited twin of this process's token serves;
// Windows hands that twin to a program like this one for identification only,
// so there it is the shell's token that serves. False, with the last error set,
// when the start fails or neither token can be had (then `noRights` is set).
bool startWithUsersRights(const std::wstring& path, std::wstring& commandLine, STARTUPINFOW& si,
                          PROCESS_INFORMATION& pi, bool& noRights) {
    bool started = false;
    noRights = false;
    if (HANDLE token = primaryFrom(shellToken())) {
        started = CreateProcessWithTokenW(token, 0, path.c_str(), commandLine.data(), 0, nullptr,
                                          nullptr, &si, &pi);
        closeKeepingError(token);
    } else if (HANDLE twin = primaryFrom(linkedToken())) {
        started = CreateProcessAsUserW(twin, path.c_str(), commandLine.data(), nullptr, nullptr,
                                       FALSE, 0, nullptr, nullptr, &si, &pi);
        closeKeepingError(twin);
    } else {
        noRights = true;
    }
    return started;
}

// A function of the shell, from the system folder, loaded on first use.
template <class F>
F shellFunction(const char* name) {
    static const HMODULE shell = win32::loadSystemDll(L"shell32.dll");
    return win32::systemFunction<F>(shell, name);
}

}  // namespace

bool files::runsElevated() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
    DWORD size = 0;
    bool full = GetTokenInformation(token, TokenElevationType, &type, sizeof type, &size) &&
                type == TokenElevationTypeFull;
    CloseHandle(token);
    return full;
}

Status startProgram(const std::wstring& path) {
    std::wstring commandLine = text::join({"\"", path, "\""});
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi{};
    bool started = false;
    if (runsElevated()) {
        bool noRights = false;
        started = startWithUsersRights(path, commandLine, si, pi, noRights);
        if (noRights) {
            DWORD code = GetLastError();
            const std::wstring why = text::join(
                {"this program runs with administrator rights, and Windows did not hand it your "
                 "own rights to start it with",
                 (code ? text::join({" (", systemMessage(code), ")"}) : std::wstring())});
            return Status::failure(errCannotStart,
                                   text::join({quoted(path), " was not started: ", why}), why);
        }
    } else {
        // Not elevated: this program's rights are the user's own.
        started = CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                                 nullptr, nullptr, &si, &pi);
    }
    if (!started && GetLastError() == ERROR_ELEVATION_REQUIRED) {
        // A program that asks for administrator rights itself (the installer, on a
        // test run) can only be started through the consent prompt.
        auto shellExecuteEx = shellFunction<decltype(&ShellExecuteExW)>("ShellExecuteExW");
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
        info.lpVerb = L"open";
        info.lpFile = path.c_str();
        info.nShow = SW_SHOWNORMAL;
        if (shellExecuteEx && shellExecuteEx(&info)) return Status::success();
        if (!shellExecuteEx) SetLastError(ERROR_ELEVATION_REQUIRED);
    }
    if (!started) {
        Status failed = lastError(text::join({"starting ", quoted(path)}));
        return Status::failure(errCannotStart, failed.description(), failed.cause());
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return Status::success();
}

Status openInBrowser(const std::wstring& url) {
    auto startsWith = [&](const wchar_t* prefix) {
        size_t n = wcslen(prefix);
        return url.size() > n && CompareStringOrdinal(url.c_str(), static_cast<int>(n), prefix,
                                                      static_cast<int>(n), TRUE) == CSTR_EQUAL;
    };
    if (!startsWith(L"http://") && !startsWith(L"https://")) {
        return Status::failure(errCannotStart, text::join({"Not a web address: ", quoted(url)}));
    }
    auto shellExecute = shellFunction<decltype(&ShellExecuteW)>("ShellExecuteW");
    INT_PTR result = shellExecute
                         ? reinterpret_cast<INT_PTR>(shellExecute(nullptr, L"open", url.c_str(),
                                                                  nullptr, nullptr, SW_SHOWNORMAL))
                         : 0;
    if (result <= 32) {
        return Status::failure(errCannotStart,
                               text::join({"The web browser could not open ", quoted(url)}));
    }
    return Status::success();
}

}  // namespace sys
