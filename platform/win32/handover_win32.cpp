// A program that runs again from a copy of itself, so that its own file can be
// removed (sys::runFromCopy). The starter hands the copy two handles through an
// environment variable that only the copy reads: the write end of a pipe on
// which the copy sends back its exit code, and the starter's own process, which
// the copy waits on before it removes the starter's file.
//
// The copy is sealed from its writing to its start: its folder is new, made
// with a protected DACL for this user (elevated: the administrators) and the
// system alone, and held open without sharing its removal, so that it cannot be
// renamed or swapped; the copy is held through a handle that shares reading
// alone, so that nothing can write, replace, rename or remove it, and what it
// holds is hashed through that handle and compared with the program's own
// bytes; the process is made suspended, and runs only once the image it was
// made from is that held file.
#include <windows.h>

#include <sddl.h>

#include <string>
#include <vector>

#include "platform/names.h"
#include "platform/program.h"
#include "platform/sha256.h"
#include "platform/system.h"
#include "platform/text.h"
#include "platform/win32/files.h"

namespace sys {

namespace {

using files::Handle;

constexpr const wchar_t* HandoverVariable = L"QUILLET_HANDOVER";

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

// The folder `path` without its closing backslash; empty when `n`, what the
// call that wrote it gave, says it failed.
std::wstring folderOf(const wchar_t* path, DWORD n) {
    if (n == 0 || n > MAX_PATH) return L"";
    std::wstring folder(path, n);
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return folder;
}

Status failure(const std::wstring& what) {
    DWORD code = GetLastError();
    return Status::failure(errCannotStart,
                           text::join({what, " (system error ", text::dec(code), ")"}));
}

// Who alone may open a copy's folder and what is in it, as SDDL: the system and
// this user, or in an elevated run the administrators, who then own it too
// (the user's programs that run without elevation are none of them). Protected,
// so that nothing of the folder above is inherited; inherited by the copy.
bool ownersOnly(std::wstring& sddl) {
    const wchar_t* const Access = L"(A;OICI;FA;;;SY)(A;OICI;FA;;;";
    if (files::runsElevated()) {
        sddl = text::join({"O:BAD:P", std::wstring(Access), "BA)"});
        return true;
    }
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    std::vector<char> buffer(256);
    DWORD size = 0;
    bool got = GetTokenInformation(token, TokenUser, buffer.data(),
                                   static_cast<DWORD>(buffer.size()), &size);
    CloseHandle(token);
    wchar_t* sid = nullptr;
    if (!got ||
        !ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
        return false;
    }
    sddl = text::join({"D:P", std::wstring(Access), sid, ")"});
    LocalFree(sid);
    return true;
}

// A new folder for the copy in `base`, held in `held` (open to list it, which
// counts as reading, sharing all but its removal: it cannot be renamed while
// held), with its real path in `folder`.
Status makeSealedFolder(const std::wstring& base, HANDLE& held, std::wstring& folder) {
    std::wstring sddl;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ownersOnly(sddl) || !ConvertStringSecurityDescriptorToSecurityDescriptorW(
                                 sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
        return failure(L"Could not describe who may open the copy's folder");
    }
    SECURITY_ATTRIBUTES owners{sizeof owners, descriptor, FALSE};
    std::wstring made;
    for (DWORD attempt = 0; made.empty(); ++attempt) {
        std::wstring candidate =
            text::join({base, "\\", CopyFolderPrefix,
                        text::hex(GetCurrentProcessId() + attempt * 0x10000, 8)});
        if (CreateDirectoryW(candidate.c_str(), &owners)) {
            made = candidate;
        } else if (GetLastError() != ERROR_ALREADY_EXISTS || attempt == 15) {
            Status st = failure(text::join({"Could not make a folder in '", base, "'"}));
            LocalFree(descriptor);
            return st;
        }
    }
    LocalFree(descriptor);
    held = CreateFileW(made.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    if (held == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(held, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !files::finalPath(held, folder)) {
        Status st = failure(text::join({"Could not hold the folder '", made, "'"}));
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        held = INVALID_HANDLE_VALUE;
        RemoveDirectoryW(made.c_str());
        return st;
    }
    return Status::success();
}

sha256::Digest digestOf(HANDLE file, bool& ok) {
    sha256::Hasher hasher;
    std::vector<char> block(1 << 16);
    LARGE_INTEGER start{};
    ok = SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
    for (DWORD got = 1; ok && got > 0;) {
        ok = ReadFile(file, block.data(), static_cast<DWORD>(block.size()), &got, nullptr);
        hasher.add(block.data(), got);
    }
    return hasher.finish();
}

// Writes `bytes` into the new file `copy` and holds it in `held`, open to read
// and sharing nothing but reading: no program can write, replace, rename or
// remove it, and a program can be started from it (Windows and Wine map an
// image only where no handle may write). The handle that wrote it shares reading
// alone too; between its closing and the opening of `held` another program
// could write it, so what `held` finds is hashed and compared with `bytes`.
Status writeSealedCopy(const std::wstring& copy, const std::string& bytes, HANDLE& held) {
    held = INVALID_HANDLE_VALUE;
    Handle writer(CreateFileW(copy.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!writer.ok() || !files::writeAll(writer.get(), bytes.data(), bytes.size()) ||
        !writer.close()) {
        return failure(text::join({"Could not write '", copy, "'"}));
    }
    held = CreateFileW(copy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (held == INVALID_HANDLE_VALUE) return failure(text::join({"Could not hold '", copy, "'"}));
    bool read = false;
    sha256::Hasher own;
    own.add(bytes.data(), bytes.size());
    if (digestOf(held, read) != own.finish() || !read) {
        CloseHandle(held);
        held = INVALID_HANDLE_VALUE;
        SetLastError(ERROR_FILE_INVALID);
        return failure(text::join({"The copy '", copy, "' is not what was written"}));
    }
    return Status::success();
}

// Whether the process `process` was made from the file `held`.
bool madeFrom(HANDLE process, HANDLE held) {
    std::wstring image(32768, L'\0'), file;
    DWORD n = static_cast<DWORD>(image.size());
    if (!QueryFullProcessImageNameW(process, 0, image.data(), &n) ||
        !files::finalPath(held, file)) {
        return false;
    }
    image.resize(n);
    return names::same(image, file);
}

// The copy's folder and the copy, held from their making until the copy has
// ended or handed its code back (so to the starter's end: nothing can replace
// the copy while it runs either); what a copy that never ran leaves is removed.
struct Sealed {
    HANDLE folderHandle = INVALID_HANDLE_VALUE;
    HANDLE copyHandle = INVALID_HANDLE_VALUE;
    std::wstring folder, copy;
    bool ran = false;
    ~Sealed() {
        if (copyHandle != INVALID_HANDLE_VALUE) CloseHandle(copyHandle);
        if (folderHandle != INVALID_HANDLE_VALUE) CloseHandle(folderHandle);
        if (ran || folder.empty()) return;
        if (!copy.empty()) DeleteFileW(copy.c_str());
        RemoveDirectoryW(folder.c_str());
    }
};

}  // namespace

std::wstring copiesFolder() {
    wchar_t buffer[MAX_PATH + 1];
    if (files::runsElevated()) {
        UINT n = GetSystemWindowsDirectoryW(buffer, MAX_PATH + 1 - 5);
        if (n == 0 || n > MAX_PATH - 5) return L"";
        std::wstring windows = folderOf(buffer, n);
        return windows.empty() ? L"" : text::join({windows, "\\Temp"});
    }
    return folderOf(buffer, GetTempPathW(MAX_PATH + 1, buffer));
}

Status runFromCopy(std::optional<int>& handedBack) {
    handedBack.reset();
    const std::wstring base = copiesFolder();
    if (base.empty()) return failure(L"The temporary folder is not known");
    const std::wstring self = exePath();
    std::string bytes;
    Status st = readFile(self, bytes);
    if (!st.ok()) return st;
    Sealed sealed;
    st = makeSealedFolder(base, sealed.folderHandle, sealed.folder);
    if (!st.ok()) return st;
    sealed.copy = text::join({sealed.folder, "\\", self.substr(self.find_last_of(L'\\') + 1)});
    st = writeSealedCopy(sealed.copy, bytes, sealed.copyHandle);
    if (!st.ok()) return st;

    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr, me = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return failure(L"Could not make a pipe");
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &me,
                         SYNCHRONIZE, TRUE, 0)) {
        st = failure(L"Could not share this program's handle");
        CloseHandle(readEnd);
        CloseHandle(writeEnd);
        return st;
    }
    const std::wstring value =
        text::join({text::hex(reinterpret_cast<uintptr_t>(writeEnd), 1), ",",
                    text::hex(reinterpret_cast<uintptr_t>(me), 1), ",", self});
    std::wstring commandLine = text::join({"\"", sealed.copy, "\" ", commandLineArgs()});
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    SetEnvironmentVariableW(HandoverVariable, value.c_str());
    // The copy's current folder is its own, so that it holds no folder it removes.
    bool started = CreateProcessW(sealed.copy.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                  CREATE_SUSPENDED, nullptr, sealed.folder.c_str(), &si, &pi);
    if (!started) {
        st = failure(text::join({"Could not start '", sealed.copy, "'"}));
    } else if (!madeFrom(pi.hProcess, sealed.copyHandle)) {
        st = failure(text::join({"The program started as '", sealed.copy, "' is not the copy"}));
        TerminateProcess(pi.hProcess, ExitInternalError);
        WaitForSingleObject(pi.hProcess, INFINITE);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        started = false;
    }
    SetEnvironmentVariableW(HandoverVariable, nullptr);
    CloseHandle(writeEnd);
    CloseHandle(me);
    if (started) {
        sealed.ran = true;
        ResumeThread(pi.hThread);
        CloseHandle(pi.hThread);
        DWORD code = 0, got = 0;
        if (ReadFile(readEnd, &code, sizeof code, &got, nullptr) && got == sizeof code) {
            handedBack = static_cast<int>(code);
        } else {
            // The copy ended without handing a code back (killed, crashed):
            // whatever its own exit code says, its work is not known to be done.
            WaitForSingleObject(pi.hProcess, INFINITE);
        }
        CloseHandle(pi.hProcess);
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
