// The virtual machine of a headless run: what the host's files-and-processes
// layer answers for (executable folder, command line, drives, current folder) and
// where it reports programs started and addresses opened.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/system.h"

namespace headless {

// A seam for the tests of what a failing disk or a kill leaves behind. The file
// layer counts its changes to the disk: each copy, write, move, delete, folder
// made or removed and attribute change (a copy or a write counts twice: its first
// half and the rest), and each write or removal of an installed-programs entry.
// Change number `failAt` fails and does nothing more (a copy or a write with a
// full disk, leaving its first half behind; any other change with access
// denied). Right after change number `stopAfter` the program is killed: the
// thread that made it throws Killed, and so does every later change, which then
// takes no effect. Change number `ignoreAt`, if it is a removal or a move,
// reports success and does nothing (and sets `ignored`), as Wine's delete does
// where the system refuses to remove the file. Right after change number
// `actAt`, `act` runs: another program changes the disk at that moment.
// Change number `failAgainAt` fails as `failAt`'s does: a second fault, in what
// the first one's failure sets off (a rollback, a recovery). After every change,
// made or failed, `watch` runs while no other change can be made, so that a test
// can hold the disk to what must be true at every moment; it reads the host's
// files directly, never through this layer.
// Changes are made one at a time, so the count is the same in every run of a
// program on one thread.
//
// Links on the host's disk behave as Wine has them, the worst of the systems
// the programs run on: a link to a file shows as a plain file, a link to a
// folder as a folder and a link, and a delete, a move or a change of
// attributes through a link acts on what the link leads to. With
// Machine::windowsLinks they behave as Windows has them instead: a link to a
// file shows as a link, and is moved and removed as the link itself.
struct Faults {
    long failAt = 0;       // 0: none fails
    long failAgainAt = 0;  // 0: no second change fails
    long ignoreAt = 0;     // 0: none is ignored
    long stopAfter = 0;    // 0: never killed
    long actAt = 0;        // 0: nothing else acts
    std::function<void()> act = nullptr;
    std::function<void()> watch = nullptr;
    long changes = 0;  // made so far
    bool ignored = false;
    bool killed = false;
};

// What a killed program's threads throw. It is no std::exception, so nothing in
// the programs catches it on the way to the session.
struct Killed {};

// A line the program wrote to its console (sys::consoleLine).
struct ConsoleLine {
    bool error;  // to standard error
    std::wstring text;
};

struct Machine {
    std::wstring exeFolder = L"C:\\Package";
    std::wstring exeName = L"setup.exe";  // the running exe, a file in exeFolder (if it is there)
    std::wstring commandLine;
    // The program runs as a copy that sys::runFromCopy started from this file;
    // empty: it runs from its own. The removals it asks for after its starter
    // (sys::removeAfterStarter) are made as the session ends.
    std::wstring starter;
    std::vector<std::wstring> afterStarter;
    // What sys::runFromCopy does: with a code, the copy "runs" and hands it back
    // (counted in copiesRun), or, with copyEndsWithoutCode, ends without handing
    // one back (killed, crashed); without, a copy cannot be started.
    std::optional<int> copyExitCode;
    bool copyEndsWithoutCode = false;
    int copiesRun = 0;
    std::wstring copiesFolder = L"C:\\Temp";  // what sys::copiesFolder gives
    std::wstring currentFolder = L"C:\\";
    std::wstring localTime = L"2026-12-21 10:00";  // what sys::localTime gives
    std::map<wchar_t, std::wstring> labels;        // mapped drives ('c'), with their labels
    std::vector<wchar_t> unready;                  // drives listed but not readable
    std::map<wchar_t, std::wstring> driveFolders;  // current folder per drive
    std::wstring windowsFolder = L"C:\\Windows";
    bool failStarts = false;
    bool noHardLinks = false;   // the drives are FAT volumes, which have no hard links
    bool windowsLinks = false;  // links behave as Windows has them (Faults, above)
    // Files that another program holds open without sharing (a game that runs):
    // they cannot be moved, replaced or removed, nor opened as a removal opens them.
    std::vector<std::wstring> held;
    // Of those, the files it shares with no reader either: they cannot be read.
    std::vector<std::wstring> heldFromReaders;
    Faults faults;
    std::wstring startFailure;  // the system's reason for a failed start, when given
    std::vector<std::wstring> started;
    std::vector<std::wstring> browsed;
    std::vector<ConsoleLine> console;
    // The current user's list of installed programs (sys::writeProgramEntry), by
    // key in capitals (names::upper), as the system has keys that differ only in
    // letter case for one. It outlasts the program: a session on the same machine
    // (Session(SameMachine)) finds it as the last run left it.
    std::map<std::wstring, sys::ProgramEntry> programs;
    // The list may not be changed (a policy of the system's): every write and
    // removal of an entry is refused with permission denied.
    bool programsLocked = false;
    // The machine's settings that other programs wrote (sys::machineTexts): by
    // key and value name, both in capitals (names::upper), the text of each view
    // of the registry that holds the value, the 32-bit programs' first. They
    // outlast the program as the list of installed programs does.
    std::map<std::pair<std::wstring, std::wstring>, std::vector<std::wstring>> settings;
    // The lock files of folder locks (sys::FolderLock) held now, by host path: the
    // program's own and those of the other processes a test stands in for.
    std::set<std::string> lockFiles;
    // The transcript of the running session, if any.
    std::vector<std::string>* transcript = nullptr;
};

Machine& machine();

// Another process takes the folder lock whose lock file is `lockFile` (a Windows
// path), making the file as the program's locks do; releaseLockElsewhere lets go
// of it as that process's end would, removing the file. Neither is a change of
// the program's (Faults). A test calls them from its scripted steps, so that the
// program waits for the lock on the virtual clock.
void holdLockElsewhere(const std::wstring& lockFile);
void releaseLockElsewhere(const std::wstring& lockFile);

}  // namespace headless
