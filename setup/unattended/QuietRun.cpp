#include "setup/unattended/QuietRun.h"

#include <string>
#include <vector>

#include "common/FullPath.h"
#include "common/MessageBoxes.h"
#include "platform/forms.h"
#include "platform/program.h"
#include "platform/system.h"
#include "platform/text.h"
#include "setup/engine/ChangePlan.h"
#include "setup/package/OwnPackage.h"
#include "setup/pages/InstallFiles.h"
#include "setup/pages/PlannedChanges.h"
#include "setup/pages/TakeBackFiles.h"
#include "setup/pages/Utility.h"
#include "setup/unattended/ListCommand.h"

namespace {

// One line of the log: the message's lines joined.
std::wstring OneLine(const std::wstring& message) {
    std::wstring line;
    for (size_t i = 0; i < message.size(); ++i) {
        const wchar_t c = message[i];
        if (c == L'\r' || c == L'\n') {
            if (c == L'\r' && i + 1 < message.size() && message[i + 1] == L'\n') ++i;
            line += L" | ";
        } else {
            line += c;
        }
    }
    return line;
}

// The log of the run, which is also where its boxes go; without /LOG the
// boxes go nowhere. A line that cannot be written is lost: the work goes on.
class QuietLog final : public QuietBoxes {
public:
    QuietLog() { SetQuietBoxes(this); }
    ~QuietLog() override { SetQuietBoxes(nullptr); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

    sys::Status open(const std::wstring& path) {
        sys::Status st = file_.append(path);
        open_ = st.ok();
        return st;
    }

    void line(const std::wstring& text) override {
        if (open_) file_.write(text::toUtf8(sys::localTime() + L" " + OneLine(text) + L"\r\n"));
    }

    [[noreturn]] void end(ExitCode code) override {
        line(L"Ended with exit code " + text::dec(static_cast<int>(code)));
        ui::endProgram(code);
    }

private:
    sys::FileWriter file_;
    bool open_ = false;
};

void QuietInstall(const std::wstring& folder) {
    LoadSettings();
    LogStep(L"Installing '" + State.PackageName + L"' (" + text::dec(State.TotalFiles) +
            L" files) into '" + folder + L"'");
    State.DestinationFolder = folder;
    InstallFiles();
}

// /WHATIF: the plan in the log, and nothing changed: no lock, no work folder,
// no record folder.
[[noreturn]] void QuietPlan(QuietLog& log, const std::vector<std::wstring>& lines) {
    for (const std::wstring& line : lines) LogStep(line);
    LogStep(L"Nothing was changed (/WHATIF).");
    log.end(ExitFinished);
}

void QuietInstallOrPlan(QuietLog& log, const QuietCommand& command, const std::wstring& folder) {
    if (!command.whatIf) return QuietInstall(folder);
    LoadSettings();
    State.DestinationFolder = folder;
    LogStep(L"Planning the installation of '" + State.PackageName + L"' (" +
            text::dec(State.TotalFiles) + L" files) into '" + folder + L"'");
    std::vector<std::wstring> lines;
    sys::Status st = InstallationChanges(lines);
    if (!st.ok()) {
        LogStep(st.description + L" Nothing was changed.");
        log.end(ExitErrorReport);
    }
    QuietPlan(log, lines);
}

void QuietTakeBack(QuietLog& log, const QuietCommand& command, const std::wstring& folder) {
    State.TakingBack = true;
    State.TakeBackName = command.packageName;
    State.TakeBackFolder = folder;
    // A plan reads the record as it is, and settles nothing a run left.
    if (command.whatIf) {
        const sys::Status st = NoRunUnfinished(
            folder,
            L"the take-back finishes or undoes it first, so what it will change can be "
            L"said only after that.");
        if (!st.ok()) {
            LogStep(st.description + L" Nothing was changed.");
            log.end(ExitErrorReport);
        }
    }
    if (!(command.whatIf ? ReadGameFolderRecord(folder) : OpenGameFolderRecord(folder))) {
        LogStep(NoRecordText(folder));
        log.end(ExitNoRecord);
    }
    if (command.action == QuietCommand::TakeBackAll) {
        State.TakeEverything = true;
        LogStep(L"Taking back every add-on recorded in '" + folder + L"'");
    } else {
        State.TakeBackIndex = State.Record.find(command.packageName);
        if (State.TakeBackIndex < 0) {
            LogStep(L"No add-on named '" + command.packageName + L"' is recorded in '" + folder +
                    L"'. Nothing was changed.");
            log.end(ExitNoRecord);
        }
        LogStep(L"Taking back '" + command.packageName + L"' from '" + folder + L"'");
    }
    PlanChosenTakeBack();
    if (command.whatIf) QuietPlan(log, TakeBackChangeLines());
    TakeBackFiles();
}

}  // namespace

void RunQuiet(const QuietCommand& command) {
    // The record folder's own program hands a take-back to a copy of itself
    // before it writes a line, so that the copy alone writes the log.
    // A plan or a listing changes nothing, and needs no copy.
    const bool changes = !command.whatIf && command.action != QuietCommand::List;
    if (changes && command.action != QuietCommand::Install) HandOverToCopy();
    QuietLog log;
    if (!command.log.empty() && !log.open(FullPath(command.log)).ok()) {
        ui::endProgram(ExitBadCommandLine);  // nowhere to say why
    }
    State.Unattended = true;
    State.NoWindow = command.display == QuietCommand::VerySilent;
    LogStep(L"Started " + sys::exePath() + L" (" + ProductTitle + L", version " +
            text::dec(VersionMajor) + L"." + text::dec(VersionMinor) + L"." +
            text::dec(VersionRevision) + L") with: " + text::trim(sys::commandLineArgs()));
    if (!command.refusal.empty()) {
        LogStep(L"Bad command line: " + command.refusal + L". Nothing was changed.");
        log.end(ExitBadCommandLine);
    }
    const std::wstring folder = FullPath(command.folder);
    if (!sys::folderExists(folder)) {
        LogStep(L"Bad command line: the game folder '" + folder +
                L"' that /DIR names is not there. Nothing was changed.");
        log.end(ExitBadCommandLine);
    }
    if (command.action == QuietCommand::List) {
        const bool logged = !command.log.empty();
        log.end(ListGameFolder(folder, [logged](const std::wstring& text, bool error) {
            if (logged) return LogStep(text);
            sys::consoleLine(text, error);
        }));
    }
    OpenOwnPackage();
    if (command.action == QuietCommand::Install) {
        QuietInstallOrPlan(log, command, folder);
    } else {
        QuietTakeBack(log, command, folder);
    }
    log.end(ExitFinished);
}
