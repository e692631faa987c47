// The machine both programs' scenario tests run on: drive C: is a temporary host
// folder of the test's own, removed after it, and each run of the program is one
// headless::Session. A program's fixture says what a new process of it starts
// with (its shared state, its drive and folders) and what a new machine holds.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/harness.h"

class MachineTest : public ::testing::Test {
protected:
    void SetUp() override { freshMachine(); }
    void TearDown() override;  // the run ends and the machine's folder goes

    // A new process on a new machine (also for the next case of a table).
    void freshMachine();
    // A new process on the same machine: the disk and the list of installed
    // programs stay as the last one left them. The old run ends before the new
    // one starts (only one session is live).
    void newProcess();

    // What each new process of the program starts with; `s` is the new session.
    // Unless a program's fixture says more: drive C: and nothing else.
    virtual void startProcess() { s->mapDrive(L'C', root); }
    // What a new machine holds before the program first runs on it.
    virtual void furnishMachine() {}
    // What ends with a process beyond its session: threads the program left
    // running, which must be done before the machine changes hands.
    virtual void endProcess() {}

    // Files and folders on the machine, by Windows path.
    std::filesystem::path host(const std::wstring& windowsPath) const;
    void writeFile(const std::wstring& windowsPath, const std::string& bytes);
    void makeFolder(const std::wstring& windowsPath);
    std::string readFile(const std::wstring& windowsPath) const;
    bool fileExists(const std::wstring& windowsPath) const;
    bool folderExists(const std::wstring& windowsPath) const;
    // A text file's lines, without line ends and blank lines.
    std::vector<std::string> lines(const std::wstring& windowsPath) const;
    // The names of what a folder holds, sorted.
    std::vector<std::string> namesIn(const std::wstring& windowsPath) const;

    // How often the transcript holds exactly this line.
    int count(const std::string& line) const;
    bool transcriptHas(const std::string& line) const { return count(line) > 0; }

    std::optional<headless::Session> s;
    std::filesystem::path root;
};

// The file layer's seam (platform/headless/machine.h), counted from now on: the
// n-th change to the disk fails, or the program is killed right after it.
void failChange(long n);
void killAfterChange(long n);
// Runs `act` right after the n-th change from now on, as another program would
// change the disk at that moment.
void afterChange(long n, std::function<void()> act);

// Every file and folder below a host folder, with each file's bytes, so a test
// can say "the folder is exactly as it was"; `except`, a folder below it, is
// left out whole.
using Snapshot = std::map<std::string, std::string>;
Snapshot snapshot(const std::filesystem::path& folder, const std::filesystem::path& except = {});
std::string readHostFile(const std::filesystem::path& p);
// The snapshot of a game folder without the installer's record folder in it.
Snapshot gameFiles(const std::filesystem::path& folder);
