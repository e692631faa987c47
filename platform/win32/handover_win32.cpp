// A program that runs again from a copy of itself, so that its own file can be
// removed (sys::runFromCopy). The starter hands the copy two handles through an
// environment variable that only the copy reads: the write end of a pipe on
// which the copy sends back its exit code, and the starter's own process, which
// the copy waits on before it removes the starter's file.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/system.h"
#include "platform/text.h"

namespace sys {

namespace {

constexpr const wchar_t* HandoverVariable = L"QUILLET_HANDOVER";
constexpr const wchar_t* CopyFolderPrefix = L"Quillet-copy-";

struct Handover {
    HANDLE codePipe = nullptr;  // where the exit code goes
    HANDLE starter = nullptr;   // the process that started this copy
    std::wstring starterPath;
    std::vector<std::wstring> removals;
};

unsigned long long hexNumber(const std::wstring& s, bool& ok) {
    unsigned long long n = 0;
    ok = !s.empty() && s.size() <= 16;
    for (wchar_t c : s) {
        int digit = c >= L'0' && c <= L'9' ? c - L'0' : c >= L'A' && c <= L'F' ? c - L'A' + 10 : -1;
        if (digit < 0) ok = false;
        n = n * 16 + static_cast<unsigned>(digit < 0 ? 0 : digit);
    }
    return n;
}

// "<pipe>,<process>,<path>", the handles in hexadecimal; read once, and taken out
// of the environment so that no program this one starts sees it.
Handover& handover() {
    static Handover h = [] {
        Handover found;
        std::wstring value(32768, L'\0');
        DWORD n = GetEnvironmentVariableW(HandoverVariable, value.data(),
                                          static_cast<DWORD>(value.size()));
        if (n == 0 || n >= value.size()) return found;
        value.resize(n);
        SetEnvironmentVariableW(HandoverVariable, nullptr);
        const size_t first = value.find(L','), second = value.find(L',', first + 1);
        if (first == std::wstring::npos || second == std::wstring::npos) return found;
        bool pipeOk = false, starterOk = false;
        auto pipe = reinterpret_cast<HANDLE>(
            static_cast<uintptr_t>(hexNumber(value.substr(0, first), pipeOk)));
        auto starter = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(
            hexNumber(value.substr(first + 1, second - first - 1), starterOk)));
        DWORD flags = 0;
        if (!pipeOk || !starterOk || !GetHandleInformation(pipe, &flags) ||
            !GetHandleInformation(starter, &flags)) {
            return found;
        }
        // Neither goes on to a program this copy starts.
        SetHandleInformation(pipe, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(starter, HANDLE_FLAG_INHERIT, 0);
        found.codePipe = pipe;
        found.starter = starter;
        found.starterPath = value.substr(second + 1);
        return found;
    }();
    return h;
}

std::wstring temporaryFolder() {
    wchar_t buffer[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    if (n == 0 || n > MAX_PATH) return L"";
    std::wstring folder(buffer, n);
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return folder;
}

// What earlier copies left: each has ended by now, or its file is still in use
// and stays.
void removeEarlierCopies(const std::wstring& temp) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((temp + L"\\" + CopyFolderPrefix + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            continue;
        }
        const std::wstring folder = temp + L"\\" + found.cFileName;
        WIN32_FIND_DATAW inner;
        HANDLE files = FindFirstFileW((folder + L"\\*").c_str(), &inner);
        if (files != INVALID_HANDLE_VALUE) {
            do {
                if (!(inner.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                    DeleteFileW((folder + L"\\" + inner.cFileName).c_str());
                }
            } while (FindNextFileW(files, &inner));
            FindClose(files);
        }
        RemoveDirectoryW(folder.c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

Status failure(const std::wstring& what) {
    DWORD code = GetLastError();
    return Status::failure(errCannotStart, what + L" (system error " + text::dec(code) + L")");
}

}  // namespace

Status runFromCopy(int& exitCode) {
    const std::wstring temp = temporaryFolder();
    if (temp.empty()) return failure(L"The temporary folder is not known");
    removeEarlierCopies(temp);
    const std::wstring self = exePath();
    const std::wstring name = self.substr(self.find_last_of(L'\\') + 1);
    std::wstring folder;
    for (DWORD attempt = 0; folder.empty(); ++attempt) {
        std::wstring candidate = temp + L"\\" + CopyFolderPrefix +
                                 text::hex(GetCurrentProcessId() + attempt * 0x10000, 8);
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            folder = candidate;
        } else if (GetLastError() != ERROR_ALREADY_EXISTS || attempt == 15) {
            return failure(L"Could not make a folder in '" + temp + L"'");
        }
    }
    const std::wstring copy = folder + L"\\" + name;
    if (!CopyFileW(self.c_str(), copy.c_str(), TRUE)) {
        Status st = failure(L"Could not copy '" + self + L"' to '" + copy + L"'");
        RemoveDirectoryW(folder.c_str());
        return st;
    }

    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr, me = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return failure(L"Could not make a pipe");
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &me,
                         SYNCHRONIZE, TRUE, 0)) {
        Status st = failure(L"Could not share this program's handle");
        CloseHandle(readEnd);
        CloseHandle(writeEnd);
        return st;
    }
    const std::wstring value = text::hex(reinterpret_cast<uintptr_t>(writeEnd), 1) + L"," +
                               text::hex(reinterpret_cast<uintptr_t>(me), 1) + L"," + self;
    std::wstring commandLine = L"\"" + copy + L"\" " + commandLineArgs();
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    SetEnvironmentVariableW(HandoverVariable, value.c_str());
    // The copy's current folder is its own, so that it holds no folder it removes.
    const bool started = CreateProcessW(copy.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, folder.c_str(), &si, &pi);
    Status st = started ? Status::success() : failure(L"Could not start '" + copy + L"'");
    SetEnvironmentVariableW(HandoverVariable, nullptr);
    CloseHandle(writeEnd);
    CloseHandle(me);
    if (started) {
        CloseHandle(pi.hThread);
        DWORD code = 0, got = 0;
        if (ReadFile(readEnd, &code, sizeof code, &got, nullptr) && got == sizeof code) {
            exitCode = static_cast<int>(code);
        } else {
            // The copy ended without handing a code back (a crash): its own.
            WaitForSingleObject(pi.hProcess, INFINITE);
            GetExitCodeProcess(pi.hProcess, &code);
            exitCode = static_cast<int>(code);
        }
        CloseHandle(pi.hProcess);
    } else {
        DeleteFileW(copy.c_str());
        RemoveDirectoryW(folder.c_str());
    }
    CloseHandle(readEnd);
    return st;
}

std::wstring starterPath() {
    return handover().starterPath;
}

void removeAfterStarter(const std::wstring& path) {
    if (handover().codePipe) handover().removals.push_back(path);
}

void endAsCopy(int exitCode) {
    Handover& h = handover();
    if (!h.codePipe) return;
    DWORD code = static_cast<DWORD>(exitCode), written = 0;
    WriteFile(h.codePipe, &code, sizeof code, &written, nullptr);
    CloseHandle(h.codePipe);
    h.codePipe = nullptr;
    if (WaitForSingleObject(h.starter, 30000) != WAIT_OBJECT_0) return;
    for (const std::wstring& path : h.removals) {
        if (deleteFile(path).ok()) removeDir(path.substr(0, path.find_last_of(L'\\')));
    }
    h.removals.clear();
}

}  // namespace sys
