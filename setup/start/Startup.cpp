// The installer's start-up: Main and StartInstaller of the Utility module
// (declared in Utility.h, so that the pages that call StartInstaller depend on
// the module alone), the dispatch of the command line to its road, and the
// copyright box. It sits above everything else of the installer: the pages,
// unattended mode and the take-back's road.
#include <optional>

#include "common/Arguments.h"
#include "common/Descriptor.h"
#include "common/MessageBoxes.h"
#include "platform/forms.h"
#include "platform/program.h"
#include "platform/system.h"
#include "platform/text.h"
#include "setup/package/OwnPackage.h"
#include "setup/pages/TakeBackFiles.h"
#include "setup/pages/Utility.h"
#include "setup/pages/frmAR0.h"
#include "setup/pages/frmARBAT.h"
#include "setup/pages/frmARSwitches.h"
#include "setup/pages/frmReadme.h"
#include "setup/unattended/ListCommand.h"
#include "setup/unattended/UnattendedCommand.h"
#include "setup/unattended/UnattendedRun.h"

namespace {

constexpr const wchar_t* CopyrightNotice = L" Copyright (C) 2026 the Quillet developers.";
constexpr const wchar_t* AuthorHeading = L"Copyright Message from the .AR file Author:";

std::wstring switchTextOf(const std::wstring& typed) {
    return text::join({"Switches Detected: ", text::lower(text::trim(typed))});
}

std::wstring installStatus() {
    return text::join(
        {"Status: '", State.PackageName, "' is preparing the Quillet, please stand by..."});
}

std::wstring helpStatus(const std::wstring& what) {
    return text::join(
        {"Status: '", what, "' is preparing the Quillet (Help Mode), please stand by..."});
}

std::wstring versionLine() {
    return text::join({"Quillet 2.0 (Internal Version ", text::dec(VersionMajor), ".",
                       text::dec(VersionMinor), " Rev ", text::dec(VersionRevision), ")",
                       CopyrightNotice});
}

std::wstring copyrightTitle() {
    return text::join({ProductTitle, " Copyright Information"});
}

[[noreturn]] void showCopyrightBox() {
    std::wstring copyright = ReadMainText(desc::Copyright);
    std::wstring message = versionLine();
    if (!copyright.empty()) {
        message += text::CRLF;
        message += text::CRLF;
        message += AuthorHeading;
        message += text::CRLF;
        message += copyright;
    }
    Tell(message, copyrightTitle(), ui::BoxIcon::Information);
    ui::endProgram(ExitFinished);
}

void showLoadingScreen() {
    frmAR0->showModal();
}

// The settings of a road that installs, and the check of the package's files,
// which reads them while the loading screen and the readme gate are up.
void loadPackage() {
    LoadSettings();
    StartPackageCheck();
}

void installPath() {
    loadPackage();
    State.StatusText = installStatus();
    showLoadingScreen();
    frmReadme->show();
}

void promptPath() {
    std::wstring name = ReadMainText(desc::Name);
    std::wstring author = ReadMainText(desc::Author);
    if (!Ask(text::join({"Would you like to install '", name, "' created by ", author, "?"}),
             ProductTitle, ui::BoxAnswer::Yes)) {
        ui::setExitCode(ExitDeclined);  // no window is open, so the installer ends
        return;
    }
    loadPackage();
    State.StatusText = installStatus();
    State.SwitchText = switchTextOf(State.Switch);
    showLoadingScreen();
    frmReadme->show();
}

void switchListPath() {
    State.StatusText = helpStatus(text::wide("Quillet Command Line Switches"));
    State.SwitchText = switchTextOf(State.Switch);
    showLoadingScreen();
    frmARSwitches->show();
}

void unrecognisedPath() {
    Tell(text::join({"Unknown switch '", State.Switch, "'.", text::CRLF, text::CRLF,
                     "I will now bring up a list of switches."}),
         text::join({ProductTitle, " Error"}), ui::BoxIcon::Information);
    State.Switch = L"Command";
    switchListPath();
}

void copyrightPath() {
    State.StatusText = helpStatus(L"Quillet Copyright");
    State.SwitchText = switchTextOf(State.Switch);
    showLoadingScreen();
    showCopyrightBox();
}

void copyrightThenInstallPath() {
    State.StatusText = helpStatus(L"Quillet Copyright");
    State.SwitchText = switchTextOf(State.Switch);
    showLoadingScreen();
    // Unlike the copyright box, this one always names the author's part and says
    // what comes next, even when the author left the message empty.
    Tell(text::join({versionLine(), text::CRLF, text::CRLF, AuthorHeading, text::CRLF,
                     ReadMainText(desc::Copyright), text::CRLF, text::CRLF,
                     "This will start the installer."}),
         copyrightTitle(), ui::BoxIcon::Information);
    loadPackage();
    State.StatusText = helpStatus(State.PackageName);
    State.SwitchText = switchTextOf(State.Switch);
    showLoadingScreen();
    frmReadme->show();
}

void switchHelpPath() {
    State.StatusText = helpStatus(text::wide("Quillet Run Time Switch Use"));
    State.SwitchText = switchTextOf(State.Switch);
    showLoadingScreen();
    frmARBAT->show();
}

// `remove` alone, or followed by the name of a package, quoted or not (a name
// quoted as Windows programs quote an argument is read by their rules): the
// name, with the letter case it has on the command line, or empty. Nothing for
// any other command line, nor for a quoted name followed by more.
std::optional<std::wstring> takeBackSwitch() {
    constexpr size_t Word = 6;  // "REMOVE"
    const std::wstring& s = State.Switch;
    if (s.compare(0, Word, L"REMOVE") != 0 ||
        (s.size() > Word && s[Word] != L' ' && s[Word] != L'\t')) {
        return std::nullopt;
    }
    // Upper-casing keeps the length, so the word has the same place in both.
    std::wstring name = text::trim(text::trim(sys::commandLineArgs()).substr(Word));
    if (name.empty() || name[0] != L'"') return name;
    std::vector<std::wstring> words = SplitArguments(name);
    if (words.size() != 1) return std::nullopt;
    return words[0];
}

// `list` alone, or followed by the game folder: the word is the first of the
// command line, in any letter case.
bool listSwitch() {
    constexpr size_t Word = 4;  // "LIST"
    const std::wstring& s = State.Switch;
    return s.compare(0, Word, L"LIST") == 0 &&
           (s.size() == Word || s[Word] == L' ' || s[Word] == L'\t');
}

}  // namespace

void Main() {
    // A take-back may run as a copy of this program (HandOverToCopy).
    ui::atProgramEnd(sys::endAsCopy);
    StartInstaller(L"");
}

void StartInstaller(const std::wstring& request) {
    if (request == L"Copyright") showCopyrightBox();
    if (const std::optional<UnattendedCommand> unattended =
            ReadUnattendedCommand(sys::commandLineArgs())) {
        RunUnattended(*unattended);
    }

    State.Switch = text::upper(text::trim(sys::commandLineArgs()));
    const std::wstring& s = State.Switch;
    const std::optional<std::wstring> takeBack = takeBackSwitch();
    // A package packed into the exe is checked before anything is shown. The help
    // screens and the copyright box need none, so they come up on a damaged one
    // too (the copyright box then without the author's message).
    if (s.empty() || s == L"PROMPT" || s == L"COPYRIGHTA" || takeBack) {
        OpenOwnPackage();
    } else {
        OpenOwnPackageForHelp();
    }
    if (s == L"PROMPT") {
        promptPath();
    } else if (s == L"COMMAND") {
        switchListPath();
    } else if (s == L"COPYRIGHT") {
        copyrightPath();
    } else if (s == L"COPYRIGHTA") {
        copyrightThenInstallPath();
    } else if (s == L"SWAHELP") {
        switchHelpPath();
    } else if (listSwitch()) {
        ListCommand(sys::commandLineArgs());
    } else if (takeBack) {
        HandOverToCopy();
        StartTakeBack(*takeBack);
    } else if (s.empty()) {
        installPath();
    } else {
        unrecognisedPath();
    }
}
