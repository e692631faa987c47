// A fresh run of the installer per test on the tests' machine (MachineTest): the
// package lies in C:\Package beside the installer, and the installer's shared
// state starts empty, as it does in a new process. SetupMachine is that machine
// for every fixture of the installer, with the one package writer of its tests;
// InstallerRun adds the start of a run.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/headless/harness.h"
#include "platform/program.h"
#include "platform/sha256.h"
#include "platform/text.h"
#include "setup/pages/Utility.h"
#include "setup/pages/frmAR0.h"
#include "setup/pages/frmARBAT.h"
#include "setup/pages/frmARSwitches.h"
#include "setup/pages/frmReadme.h"
#include "tests/support/machine_test.h"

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

// A package's settings; the defaults make the Downtown Cabs package for
// Midtown Madness 2 with two files and a short readme delay. A key whose value
// is std::nullopt is left out of install.ini, and so is a section whose keys are
// all left out. `extra` holds further lines at the end of the main section.
struct Package {
    std::optional<std::string> name = "Downtown Cabs";
    std::optional<std::string> copyright = "Free for personal use";
    std::optional<std::string> author = "J. Doe";
    std::optional<std::string> www = "www.example.org";
    std::optional<std::string> authEmail = "j.doe@example.org";
    std::optional<std::string> readme = "readme.txt";
    std::optional<std::string> mmType = "2";
    std::optional<std::string> timer = "2";
    std::optional<std::string> totalFiles = " 2";
    std::string extra = "";
    std::optional<std::string> smooth = "True";
    std::optional<std::string> files = "File1=cabs.ar\r\nFile2=cabs_sound.ar\r\n";
};

// A package whose install.ini holds only the Readme key and the lines `keys`.
inline Package readmeAnd(std::string keys) {
    Package p;
    p.name = p.copyright = p.author = p.www = p.authEmail = std::nullopt;
    p.mmType = p.timer = p.totalFiles = p.smooth = p.files = std::nullopt;
    p.extra = std::move(keys);
    return p;
}

// The install.ini of the package `p`, and the text of its readme.
inline std::string iniOf(const Package& p) {
    auto key = [](const char* k, const std::optional<std::string>& v) {
        return v ? std::string(k) + "=" + *v + "\r\n" : std::string();
    };
    return "[install.ini]\r\n" + key("Name", p.name) + key("Copyright", p.copyright) +
           key("Author", p.author) + key("WWW", p.www) + key("AuthEmail", p.authEmail) +
           key("Readme", p.readme) + key("mmType", p.mmType) + key("Timer", p.timer) +
           key("TotalFiles", p.totalFiles) + p.extra +
           (p.smooth ? "[ProgressBar]\r\n" + key("Smooth", p.smooth) : std::string()) +
           (p.files ? "[Files]\r\n" + *p.files : std::string());
}
inline constexpr const char* ReadmeText = "Drive safely.\r\n";

// Whether a host file is read-only as Windows has it (machine.h).
inline bool IsReadOnly(const std::filesystem::path& p) {
    return (std::filesystem::status(p).permissions() & std::filesystem::perms::owner_write) ==
           std::filesystem::perms::none;
}

// Every file and folder below a folder with each file's bytes, and the mark
// " (read-only)" after those of a read-only file.
inline Snapshot StateOf(const std::filesystem::path& folder) {
    Snapshot out = snapshot(folder);
    for (auto& [name, bytes] : out) {
        if (bytes != "<folder>" && IsReadOnly(folder / name)) bytes += " (read-only)";
    }
    return out;
}

inline void MakeReadOnly(const std::filesystem::path& p) {
    std::filesystem::permissions(p, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
}

class SetupMachine : public MachineTest {
protected:
    void startProcess() override {
        State = InstallerState{};
        s->mapDrive(L'C', root);
        s->setExeFolder(L"C:\\Package");
    }
    void furnishMachine() override { makeFolder(L"C:\\Package"); }
    // The check of the package's files may still read when a run ends.
    void endProcess() override { State.Check.reset(); }

    // Writes the package's install.ini with exactly these lines.
    void writeIni(const std::string& content) { writeFile(L"C:\\Package\\install.ini", content); }
    // The package `p` in C:\Package: install.ini, the readme and the two AR files.
    void writePackage(const Package& p = {}) {
        writeIni(iniOf(p));
        writeFile(L"C:\\Package\\readme.txt", ReadmeText);
        writeFile(L"C:\\Package\\cabs.ar", arFile("cabs", 3000));
        writeFile(L"C:\\Package\\cabs_sound.ar", arFile("cabs_sound", 5000));
    }
    // What a packer records of a package file, as it is now: "<bytes> <sha256>".
    std::string recordOf(const std::wstring& name) {
        return recordOfBytes(readFile(L"C:\\Package\\" + name));
    }
    static std::string recordOfBytes(const std::string& bytes) {
        return std::to_string(bytes.size()) + " " + text::toUtf8(sha256::hex(sha256::of(bytes)));
    }
    // Adds section Integrity to install.ini as the builder does when it packs:
    // Format 1, the readme and then each file in the order File1, File2, ...
    void recordIntegrity(const std::wstring& readme, const std::vector<std::wstring>& files) {
        std::string section = "[Integrity]\r\nFormat=1\r\nReadme=" + recordOf(readme) + "\r\n";
        for (size_t i = 0; i < files.size(); ++i) {
            section += "File" + std::to_string(i + 1) + "=" + recordOf(files[i]) + "\r\n";
        }
        writeIni(readFile(L"C:\\Package\\install.ini") + section);
    }
    // Recognisable bytes of a given length.
    static std::string arFile(const std::string& tag, size_t length) {
        std::string bytes = "QUILLET-TEST-AR " + tag + "\n";
        for (size_t i = 0; bytes.size() < length; ++i)
            bytes += static_cast<char>((i * 7 + 3) % 251);
        bytes.resize(length);
        return bytes;
    }
};

class InstallerRun : public SetupMachine {
protected:
    // A table's next case: a new process on a new machine, set up as the test's
    // own fixture sets it up.
    void nextCase() {
        TearDown();
        SetUp();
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
