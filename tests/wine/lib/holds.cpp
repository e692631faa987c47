#include "lib/holds.h"

#include <tlhelp32.h>

#include <algorithm>

#include "lib/check.h"

namespace e2e {
namespace {

std::wstring lockFileOf(const std::wstring& folder) {
    return folder + L"\\~QUILLET.LCK";
}

}  // namespace

FolderLockHold::FolderLockHold(const std::wstring& folder)
    : file_(CreateFileW(lockFileOf(folder).c_str(), DELETE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr)) {
    if (!held()) {
        check::fail(__FILE__, __LINE__, "could not take the lock of " + check::show(folder));
        throw check::Abort{};
    }
}

FolderLockHold::~FolderLockHold() {
    release();
}

void FolderLockHold::release() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
}

bool folderLockHeld(const std::wstring& folder) {
    HANDLE file = CreateFileW(lockFileOf(folder).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    // A lock file being removed refuses every open with access denied.
    DWORD code = GetLastError();
    return code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED;
}

Stopped::Stopped(const Process& p) {
    if (!p.running()) return;
    // A thread may start another before it is stopped: look again until a look
    // finds no thread that is not stopped yet.
    std::vector<DWORD> ids;
    ok_ = true;
    for (bool found = true; found && ok_;) {
        found = false;
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
        if (snapshot == INVALID_HANDLE_VALUE) {
            ok_ = false;
            break;
        }
        THREADENTRY32 entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Thread32First(snapshot, &entry); more && ok_;
             more = Thread32Next(snapshot, &entry)) {
            if (entry.th32OwnerProcessID != p.pid() ||
                std::find(ids.begin(), ids.end(), entry.th32ThreadID) != ids.end()) {
                continue;
            }
            HANDLE thread =
                OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, entry.th32ThreadID);
            if (!thread) continue;  // it has ended
            found = true;
            ids.push_back(entry.th32ThreadID);
            if (SuspendThread(thread) == static_cast<DWORD>(-1)) {
                CloseHandle(thread);
                continue;  // it has ended
            }
            threads_.push_back(thread);
            CONTEXT context{};
            context.ContextFlags = CONTEXT_CONTROL;
            ok_ = GetThreadContext(thread, &context) != FALSE;
        }
        CloseHandle(snapshot);
    }
    ok_ = ok_ && !threads_.empty() && p.running();
    if (!ok_) release();
}

Stopped::~Stopped() {
    release();
}

void Stopped::release() {
    for (HANDLE thread : threads_) {
        ResumeThread(thread);
        CloseHandle(thread);
    }
    threads_.clear();
}

}  // namespace e2e
