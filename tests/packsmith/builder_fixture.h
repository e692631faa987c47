// A machine for the builder's scenario tests (MachineTest): the builder lies in
// C:\Kit with its Redist\setup.exe and filecopy.avi, the author's files lie under
// C:\Source, and the builder's state starts empty in every new process.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/headless/harness.h"
#include "platform/program.h"
#include "tests/support/machine_test.h"
#include "tests/support/user_steps.h"

// The kit's Redist\setup.exe: the headers of a 32-bit Windows program and its one
// section, whose data ends the image at 1,024 bytes.
std::string installerProgram();

// The builder's windows as the scripted user finds them (nullptr when closed).
ui::Form* page0();
ui::Form* page1();
ui::Form* readmeWindow();
ui::Form* page2();
ui::Form* page3();
ui::Form* collectionWindow();
ui::Form* createPage();
ui::Form* donePage();

class BuilderTest : public MachineTest {
protected:
    void startProcess() override;
    void furnishMachine() override;

    // Runs the builder to its end and expects a clean run that took every step.
    void runBuilder();
    // Adds a last step that ends the builder once the steps before it are done and
    // no copy is running.
    void thenQuit();

    // A value as the builder's INI routines read it; "<none>" when missing.
    std::wstring ini(const std::wstring& path, const std::wstring& section,
                     const std::wstring& key);

    static constexpr const wchar_t* Kit = L"C:\\Kit";
};

// What the author does on the pages; each runs inside a step of the script and
// leaves the wizard on the next page.
void passFolderPage(const std::wstring& name);
// Fills the details, picks C:\Source\readme.rtf through the locating window.
void passDetailsPage();
void passOptionsPage();  // Smooth Display, Midtown Madness 2, delay 30
// The three pages above for the package Cabs, on to the AR file page.
void toFilesPage();
// Opens the collection window and picks the files of C:\Source.
void pickFiles(const std::vector<std::wstring>& names, const std::wstring& folder = L"C:\\Source");
// Picks them so, and Adds.
void addFiles(const std::vector<std::wstring>& names, const std::wstring& folder = L"C:\\Source");
