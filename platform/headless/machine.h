// The virtual machine of a headless run: what the host's files-and-processes
// layer answers for (executable folder, command line, drives, current folder) and
// where it reports programs started and addresses opened.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace headless {

// A seam for the tests of what a failing disk or a kill leaves behind. The file
// layer counts its changes to the disk: each copy, write, move, delete, folder
// made or removed and attribute change (a copy or a write counts twice: its first
// half and the rest). Change number `failAt` fails and does nothing more (a copy
// or a write with a full disk, leaving its first half behind; any other change
// with access denied). Right after change number `stopAfter` the program is
// killed: the thread that made it throws Killed, and so does every later change,
// which then takes no effect. Changes are made one at a time, so the count is
// the same in every run of a program on one thread.
struct Faults {
    long failAt = 0;     // 0: none fails
    long stopAfter = 0;  // 0: never killed
    long changes = 0;    // made so far
    bool killed = false;
};

// What a killed program's threads throw. It is no std::exception, so nothing in
// the programs catches it on the way to the session.
struct Killed {};

struct Machine {
    std::wstring exeFolder = L"C:\\Package";
    std::wstring commandLine;
    std::wstring currentFolder = L"C:\\";
    std::map<wchar_t, std::wstring> labels;        // mapped drives ('c'), with their labels
    std::vector<wchar_t> unready;                  // drives listed but not readable
    std::map<wchar_t, std::wstring> driveFolders;  // current folder per drive
    std::wstring windowsFolder = L"C:\\Windows";
    bool failStarts = false;
    Faults faults;
    std::wstring startFailure;  // the description of a failed start, when given
    std::vector<std::wstring> started;
    std::vector<std::wstring> browsed;
    // The transcript of the running session, if any.
    std::vector<std::string>* transcript = nullptr;
};

Machine& machine();

}  // namespace headless
