// A fresh run of the installer per test: drive C: is a temporary host folder, the
// package lies in C:\Package beside the installer, and the installer's shared
// state starts empty, as it does in a new process. SetupMachine is that machine
// for every fixture of the installer; InstallerRun adds the start of a run.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/forms.h"
#include "platform/headless/harness.h"
#include "platform/text.h"
#include "setup/Utility.h"
#include "setup/frmAR0.h"
#include "setup/frmARBAT.h"
#include "setup/frmARSwitches.h"
#include "setup/frmReadme.h"

inline ui::Form* loaderIfLoaded() {
    return frmAR0.ifLoaded();
}
inline ui::Form* switchesIfLoaded() {
    return frmARSwitches.ifLoaded();
}
inline ui::Form* batIfLoaded() {
    return frmARBAT.ifLoaded();
}
inline ui::Form* readmePage() {
    return frmReadme.ifLoaded();
}

class SetupMachine : public ::testing::Test {
protected:
    void SetUp() override { freshMachine(); }
    void TearDown() override {
        s.reset();
        std::filesystem::remove_all(root);
    }

    // A new process on a new machine (also for the next case of a table).
    void freshMachine() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        // The process id keeps apart runs of the same test from several builds.
        root = std::filesystem::temp_directory_path() / "quillet-setup-tests" /
               (name + "." + std::to_string(getpid()));
        std::filesystem::remove_all(root);
        newProcess();
        makeFolder(L"C:\\Package");
    }
    // A new process on the same machine: the disk stays as the last one left it.
    void newProcess() {
        s.reset();  // the old session gives the backend up before the new one takes it
        State = InstallerState{};
        s.emplace();
        s->mapDrive(L'C', root);
        s->setExeFolder(L"C:\\Package");
    }

    // Files and folders on the machine, by Windows path.
    std::filesystem::path host(const std::wstring& windowsPath) const {
        return s->host(windowsPath);
    }
    void writeFile(const std::wstring& windowsPath, const std::string& bytes) {
        std::filesystem::create_directories(host(windowsPath).parent_path());
        std::ofstream(host(windowsPath), std::ios::binary) << bytes;
    }
    void makeFolder(const std::wstring& windowsPath) {
        std::filesystem::create_directories(host(windowsPath));
    }

    // How often the transcript holds exactly this line.
    int count(const std::string& line) const {
        int n = 0;
        for (const std::string& l : s->transcript()) n += l == line;
        return n;
    }
    bool transcriptHas(const std::string& line) const { return count(line) > 0; }

    std::optional<headless::Session> s;
    std::filesystem::path root;
};

class InstallerRun : public SetupMachine {
protected:
    // A table's next case: a new process on a new machine, set up as the test's
    // own fixture sets it up.
    void nextCase() {
        TearDown();
        SetUp();
    }

    // Writes the package's install.ini with exactly these lines.
    void writeIni(const std::string& content) { writeFile(L"C:\\Package\\install.ini", content); }
    // A package with a readme beside install.ini, whose main section has these
    // key lines after the Readme key, followed by `rest`.
    void writePackage(const std::string& mainKeys, const std::string& rest = "") {
        writeIni("[install.ini]\r\nReadme=readme.txt\r\n" + mainKeys + rest);
        writeFile(L"C:\\Package\\readme.txt", "Drive safely.");
    }
    // A complete package for Midtown Madness 2, as the builder writes it.
    void writeCabsPackage(const std::string& extra = "") {
        writeIni(
            "[install.ini]\r\nName=Downtown Cabs\r\nCopyright=Free for personal use\r\n"
            "Author=J. Doe\r\nWWW=www.example.org\r\nAuthEmail=j.doe@example.org\r\n"
            "Readme=readme.txt\r\nmmType=2\r\nTimer=30\r\nTotalFiles= 2\r\n" +
            extra +
            "[ProgressBar]\r\nSmooth=True\r\n[Files]\r\nFile1=cabs.ar\r\n"
            "File2=cabs_sound.ar\r\n");
        writeFile(L"C:\\Package\\readme.txt", "Drive safely.");
    }

    // Ends the run as soon as the readme gate is up: what it does is tested with it.
    void endAtReadmeGate() {
        s->onForm(readmePage, [](ui::Form&) { ui::endProgram(); });
    }

    void runWith(const std::wstring& commandLine) {
        s->setCommandLine(commandLine);
        s->run(Main);
    }
};
