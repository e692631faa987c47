// The installer's module of shared procedures and its one record of shared state.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/program.h"
#include "setup/engine/InstallRecord.h"
#include "setup/engine/TakeBack.h"
#include "setup/package/OwnPackage.h"
#include "setup/pages/PackageCheck.h"

// Everything the installer's windows share, for the life of the process. The
// start-up fills it, the destination page adds the destination folder, and the
// engine adds its progress. Text from install.ini is at most 254 characters.
struct InstallerState {
    std::wstring Switch;         // the command line, upper-cased and trimmed
    std::wstring StatusText;     // the loading screen's status line
    std::wstring SwitchText;     // "Switches Detected: ..." or empty
    int16_t LoadStep = 0;        // the loading screen's tick count
    std::wstring SmoothSetting;  // last Smooth value read
    std::wstring PackageName;
    std::wstring PackageVersion;  // at most desc::VersionLength characters
    std::wstring Author;
    std::wstring AuthEmail;
    std::wstring WWW;
    std::wstring Readme;
    int16_t GameType = 0;  // 1 Midtown Madness, 2 Midtown Madness 2
    std::wstring GameName;
    int16_t TotalFiles = 0;
    std::wstring DestinationFolder;
    int16_t CurrentFileIndex = 0;
    std::wstring CurrentSource;
    // An update's files that the player had changed and that stay the player's
    // (InstallTransaction::keptAsYours), for the finish page.
    std::vector<std::wstring> KeptAsYours;
    // A one-file package's files, in the order of its list, and the index of
    // each by its name in Windows' capitals ("\" between parts); none for a
    // package folder.
    PackedFiles Packed;
    // The check of the package's files that runs while the loading screen and
    // the readme gate are up (PackageCheck.h); none before it starts.
    PackageCheckHeld Check;
    // The take-back (`remove`): the package named on the command line, the game
    // folder and its record, the list page's choice (a package's index in the
    // record, or every package), the plans the review page shows, and those the
    // progress page carried out.
    bool TakingBack = false;
    std::wstring TakeBackName;
    std::wstring TakeBackFolder;
    InstallRecord Record;
    int TakeBackIndex = -1;  // -1: no package chosen
    bool TakeEverything = false;
    std::vector<TakeBackPlan> TakeBackPlans;
    std::vector<TakeBackPlan> TakenBack;
    // An unattended run (UnattendedCommand.h): no page but the progress page, and
    // with /VERYSILENT not even that; how long it waits for the game folder
    // (/WAIT, in seconds; -1, the pages: until the other run ends or Cancel).
    bool Unattended = false;
    bool NoWindow = false;
    int WaitSeconds = -1;
};

extern InstallerState State;

// What a report of a package that is made wrongly tells the player to do.
inline constexpr const wchar_t* PackageAtFault =
    L"The package itself is at fault: tell its author.";

// The installer's version numbers, shown in the copyright box.
inline constexpr int VersionMajor = 2;
inline constexpr int VersionMinor = 0;
inline constexpr int VersionRevision = 8;

// The start-up procedure: StartInstaller with an empty text.
void Main();

// Reads the switch and answers it; "Copyright" (exactly) shows the copyright box.
// A command line of switches for an unattended run (UnattendedCommand.h) is that
// run's; a one-file package takes it too.
void StartInstaller(const std::wstring& text);

// Looks for a package packed into the running exe (ReadOwnPackage); when there
// is one, it is the package: PackageFolder() is the exe and IniPath() reads the
// install.ini packed into it.
void OpenOwnPackage();
// The same for the help screens (ReadOwnPackageForHelp): a damaged package is
// read as one whose install.ini is empty, and the help goes on.
void OpenOwnPackageForHelp();

// The packed file that a package entry names; nullptr when there is none, and
// always for a package folder.
const PackedFile* PackedFileOf(const std::wstring& entry);

// Where the package lies: the running installer's folder, or for a one-file
// package the exe itself, below which its files are named
// ("C:\Downloads\Downtown Cabs.exe\cabs.ar").
std::wstring PackageFolder();

// Reads the package's settings from install.ini into the state (a number beyond
// range ends in the error report) and checks a one-file package's list of files.
void LoadSettings();

// The package's folder + "\install.ini", afresh at every call.
std::wstring IniPath();

// A text of section install.ini ("" when missing).
std::wstring ReadMainText(const wchar_t* key);

// A number of section install.ini (0 when missing), held in 16 bits. A number
// below -32768 or above `largest` ends the installer in the error report, which
// names the key and the number.
int16_t ReadSmallNumber(const wchar_t* key, int32_t largest = INT16_MAX);

// Asks whether to cancel the installation; ends the program on Yes. On No it
// switches the caller's countdown on again: "Loader" the loading screen's,
// "Readme" the readme gate's; any other source: nothing.
void ConfirmCancel(const std::wstring& source);

// Asks whether to cancel the take-back, of the package chosen (or named on the
// command line); ends the program with `code` on Yes.
void ConfirmTakeBackCancel(ExitCode code = ExitCancelled);

// True when the package is the demo package (its name is exactly "Quillet Demo").
bool IsDemoPackage();
