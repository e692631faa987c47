// What a case holds so that the program it drives must wait, however fast or
// slow the machine: the game folder's lock, as another installation holds it,
// or the program itself, stopped where it is. The case makes the state it needs,
// then looks; nothing is left to how far a program gets in some time.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "lib/driver.h"

namespace e2e {

// The lock of the game folder `folder` held as an installation holds it: its
// lock file "~QUILLET.LCK" made and held open with no sharing (CREATE_NEW, and
// gone with the handle). Another installation or take-back into the folder waits
// until release() or the end of this object. The case fails when the lock cannot
// be taken (another holds it).
class FolderLockHold {
public:
    explicit FolderLockHold(const std::wstring& folder);
    ~FolderLockHold();
    FolderLockHold(const FolderLockHold&) = delete;
    FolderLockHold& operator=(const FolderLockHold&) = delete;

    bool held() const { return file_ != INVALID_HANDLE_VALUE; }
    void release();

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
};

// The lock of `folder` is held by someone (its lock file is open with no sharing).
bool folderLockHeld(const std::wstring& folder);

// Every thread of a running program stopped where it is, until release() or the
// end of this object. Each stop is confirmed (the thread's context read back,
// which the system gives only once the thread has stopped), so from the end of
// the constructor on the program changes nothing: what the case sees on the disk
// then is what a kill at that moment leaves, and another program that waits for
// something this one holds (the folder's lock) waits for as long as the case wants.
// A stopped program's windows do not answer; read them before, or after release().
class Stopped {
public:
    explicit Stopped(const Process& p);
    ~Stopped();
    Stopped(const Stopped&) = delete;
    Stopped& operator=(const Stopped&) = delete;

    // Every thread that ran is stopped (false: the program ended, or one could
    // not be stopped; then none is).
    bool ok() const { return ok_; }
    void release();

private:
    std::vector<HANDLE> threads_;
    bool ok_ = false;
};

}  // namespace e2e
