// The builder's module of shared procedures and its one record of shared state.
#pragma once

#include <cstdint>
#include <string>

#include "platform/forms.h"

// What the builder's pages share for the life of the process; empty at start-up
// and never saved. The package folder page is the only one that sets the folder.
struct BuilderState {
    std::wstring PackageFolder;    // absolute path of the package being built
    int16_t ExampleCountdown = 0;  // seconds left in the options page's example
};

extern BuilderState Builder;

// The start-up procedure: opens the package folder page and returns; with the
// command line "pack ..." it packs a package folder without a window and ends
// (PackCommand.h).
void Main();

// Puts the installer into the package folder, writes the one-file package beside
// the folder (OneFile.h) and moves on to the done page. When the installer beside
// the builder is missing or cannot be copied, or the package cannot be put into
// one file, it says so and the AR file page stays.
void DeploySetup();

// Asks whether to cancel the creation of the package; ends the builder on Yes and
// returns on No. The name comes from the package's install.ini at each use.
void ConfirmCancel();

// The folder that holds the running builder.
std::wstring BuilderFolder();

// The package's descriptor and the builder's scratch file in PackageFolder.
std::wstring InstallIniPath();
std::wstring TempIniPath();

// Stores a value in the scratch file, which is UTF-16 text so that it holds any
// path: a new one is made so, and one an older builder left in 8-bit text is
// written again so first, keeping what it holds.
void WriteTempIni(const std::wstring& section, const std::wstring& key, const std::wstring& value);

// The title of the builder's page messages.
inline constexpr const wchar_t* IdkTitle = L"Quillet IDK";

// A message of the builder's pages: title IdkTitle, an OK button.
void IdkMessage(const std::wstring& text, ui::BoxIcon icon);

// Whether `value` can go into install.ini, which is 8-bit text in the ANSI code
// page. When it holds a character the code page cannot hold, it
// says so, naming the character and `what` the value is, and gives false: the
// page that took the value then stays. A `picked` value is the name of a file
// the author picked, which they cannot type otherwise: the box says to rename it.
bool FitsDescriptor(const std::wstring& what, const std::wstring& value, bool picked = false);

// Shows a window of the builder, or brings it to the front when it is already
// shown. A window that cannot be opened ends the builder with the error report.
void OpenWindow(ui::Form& window);

// Copies `source` to PackageFolder + "\" + `name`, replacing a file of that name.
// The file arrives whole or not at all: a copy that fails leaves the file of
// that name as it was. A source that already is that file is left alone: an
// author may keep the files in the package folder from the start.
sys::Status CopyIntoPackage(const std::wstring& source, const std::wstring& name);

// The browsing of the builder's file-picking windows. A drive that cannot be read
// is reported and the drive list goes back to the drive the folder list shows, so
// the lists stay where they were.
void FollowDrive(ui::DriveList& drive, ui::DirList& dir, ui::FileList& file);
void FollowFolder(ui::DirList& dir, ui::FileList& file);
// A folder of those lists that cannot be opened, with the reason.
void ReportFolder(const std::wstring& folder, const sys::Status& why);
