// A fresh run of the installer per test: drive C: is a temporary host folder, the
// package lies in C:\Package beside the installer, and the installer's shared
// state starts empty, as it does in a new process.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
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
inline ui::Form* readmeIfLoaded() {
    return frmReadme.ifLoaded();
}

class InstallerRun : public ::testing::Test {
protected:
    void SetUp() override {
        State = InstallerState{};
        s.reset();  // the old run gives the backend up before the new one takes it
        s = std::make_unique<headless::Session>();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        root = std::filesystem::temp_directory_path() / ("quillet-setup-tests") / name;
        std::filesystem::remove_all(root);
        s->mapDrive(L'C', root);
        s->setExeFolder(L"C:\\Package");
        std::filesystem::create_directories(s->host(L"C:\\Package"));
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    // A table's next case: a new process on a new machine.
    void nextCase() {
        TearDown();
        SetUp();
    }

    // Writes the package's install.ini with exactly these lines.
    void writeIni(const std::string& content) {
        std::ofstream(s->host(L"C:\\Package\\install.ini"), std::ios::binary) << content;
    }
    // A package with a readme beside install.ini, whose main section has these
    // key lines after the Readme key, followed by `rest`.
    void writePackage(const std::string& mainKeys, const std::string& rest = "") {
        writeIni("[install.ini]\r\nReadme=readme.txt\r\n" + mainKeys + rest);
        std::ofstream(s->host(L"C:\\Package\\readme.txt"), std::ios::binary) << "Drive safely.";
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
        std::ofstream(s->host(L"C:\\Package\\readme.txt"), std::ios::binary) << "Drive safely.";
    }

    // Ends the run as soon as the readme gate is up: what it does is tested with it.
    void endAtReadmeGate() {
        s->onForm(readmeIfLoaded, [](ui::Form&) { ui::endProgram(); });
    }

    void runWith(const std::wstring& commandLine) {
        s->setCommandLine(commandLine);
        s->run(Main);
    }

    bool transcriptHas(const std::string& line) const {
        for (const std::string& l : s->transcript()) {
            if (l == line) return true;
        }
        return false;
    }

    std::unique_ptr<headless::Session> s;
    std::filesystem::path root;
};
