#include "setup/pages/Utility.h"

#include "common/Descriptor.h"
#include "common/ErrorReport.h"
#include "common/INIFuncs.h"
#include "common/MessageBoxes.h"
#include "platform/forms.h"
#include "platform/program.h"
#include "platform/system.h"
#include "platform/text.h"
#include "setup/pages/TakeBackFiles.h"
#include "setup/pages/frmAR0.h"
#include "setup/pages/frmReadme.h"

InstallerState State;

void LoadSettings() {
    State.GameType = ReadSmallNumber(desc::MmType);
    if (State.GameType == 1) {
        State.GameName = L"Midtown Madness: Chicago Edition";
    } else if (State.GameType == 2) {
        State.GameName = L"Midtown Madness 2";
    }
    State.AuthEmail = ReadMainText(desc::AuthEmail);
    State.Author = ReadMainText(desc::Author);
    State.WWW = ReadMainText(desc::WWW);
    State.PackageName = ReadMainText(desc::Name);
    State.PackageVersion = ReadMainText(desc::Version).substr(0, desc::VersionLength);
    State.Readme = ReadMainText(desc::Readme);
    // The engine's 16-bit file counter has to reach TotalFiles + 1.
    State.TotalFiles = ReadSmallNumber(desc::TotalFiles, INT16_MAX - 1);
    CheckPackedFiles(State.Packed, State.Readme, State.TotalFiles, !IsDemoPackage());
}

void OpenOwnPackage() {
    ReadOwnPackage(State.Packed);
}

void OpenOwnPackageForHelp() {
    ReadOwnPackageForHelp(State.Packed);
}

const PackedFile* PackedFileOf(const std::wstring& entry) {
    return State.Packed.find(entry);
}

std::wstring ReadMainText(const wchar_t* key) {
    return ReadIniString(IniPath(), desc::Main, key, L"");
}

// Counters are 16-bit. A package whose number does not fit cannot be installed
// as its author meant, so the installer says which key is wrong and stops before
// anything is copied.
int16_t ReadSmallNumber(const wchar_t* key, int32_t largest) {
    int32_t value = ReadIniInt(IniPath(), desc::Main, key, 0);
    if (value < INT16_MIN || value > largest) {
        ReportError(
            sys::errOverflow,
            text::join({"The key ", std::wstring(key), " of install.ini holds ", text::dec(value),
                        ", which is beyond what this installer supports (the largest number it "
                        "takes is ",
                        text::dec(largest), ", the smallest ", text::dec(INT16_MIN), ").",
                        text::CRLF, "Nothing has been installed. ", PackageAtFault}));
    }
    return static_cast<int16_t>(value);
}

std::wstring PackageFolder() {
    return State.Packed.empty() ? sys::exeFolder() : sys::exePath();
}

std::wstring IniPath() {
    return text::join({PackageFolder(), "\\", desc::InstallIni});
}

void ConfirmCancel(const std::wstring& source) {
    ConfirmCancelOf(
        L"installation", [] { return Subject(State.PackageName); }, L"setup");
    // The caller switched its countdown off while the question was open; it goes
    // on from where it stood.
    if (source == L"Loader") {
        if (FrmAR0* loader = frmAR0.ifLoaded()) loader->tmrLoad.setEnabled(true);
    } else if (source == L"Readme") {
        if (FrmReadme* readme = frmReadme.ifLoaded()) readme->tmrLegal.setEnabled(true);
    }
}

void ConfirmTakeBackCancel(ExitCode code) {
    ConfirmCancelOf(L"take-back", TakeBackSubject, L"the installer", code);
}

bool IsDemoPackage() {
    return State.PackageName == desc::DemoName;
}
