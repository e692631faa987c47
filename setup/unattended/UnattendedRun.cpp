#include "setup/unattended/UnattendedRun.h"

#include <optional>
#include <string>
#include <vector>

#include "common/FullPath.h"
#include "common/MessageBoxes.h"
#include "common/SafePath.h"
#include "platform/forms.h"
#include "platform/names.h"
#include "platform/program.h"
#include "platform/system.h"
#include "platform/text.h"
#include "setup/engine/ChangePlan.h"
#include "setup/engine/ProgramEntries.h"
#include "setup/engine/Versions.h"
#include "setup/package/OwnPackage.h"
#include "setup/pages/InstallFiles.h"
#include "setup/pages/OlderVersion.h"
#include "setup/pages/PlannedChanges.h"
#include "setup/pages/TakeBackFiles.h"
#include "setup/pages/Utility.h"
#include "setup/pages/frmReadme.h"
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
class UnattendedLog final : public UnattendedBoxes {
public:
    UnattendedLog() { SetUnattendedBoxes(this); }
    ~UnattendedLog() override { SetUnattendedBoxes(nullptr); }
    UnattendedLog(const UnattendedLog&) = delete;
    UnattendedLog& operator=(const UnattendedLog&) = delete;

    sys::Status open(const std::wstring& path) {
        sys::Status st = file_.append(path);
        open_ = st.ok();
        return st;
    }

    void line(const std::wstring& text) override {
        if (open_)
            file_.write(text::toUtf8(text::join({sys::localTime(), " ", OneLine(text), "\r\n"})));
    }

    [[noreturn]] void end(ExitCode code) override {
        line(text::join({"Ended with exit code ", text::dec(static_cast<int>(code))}));
        ui::endProgram(code);
    }

    // Ends the run on a refused command line, `why` the log's line; a log that
    // /LOG may not name (`logged` false) is not written to. Where no log can say
    // it, a run that shows its progress anyway (/SILENT) says it in a box;
    // /VERYSILENT stays silent.
    [[noreturn]] void refuse(const UnattendedCommand& command, const std::wstring& why,
                             bool logged = true) {
        if (logged && open_) {
            line(why);
            end(ExitBadCommandLine);
        }
        if (command.display == UnattendedCommand::Silent &&
            command.action != UnattendedCommand::List) {
            SetUnattendedBoxes(nullptr);
            Tell(text::join(
                     {why, text::CRLF,
                      "Correct the command line (the README lists its switches) and start the "
                      "installer again."}),
                 ProductTitle, ui::BoxIcon::Warning);
        }
        ui::endProgram(ExitBadCommandLine);
    }

private:
    sys::FileWriter file_;
    bool open_ = false;
};

// The installer's own file or folder that `path` names or lies in, by its
// name; empty for none. That is a part of the path, as given or as it really
// leads (its folder's, for a file not yet there), that Windows reads as the
// name of a game folder's lock file, work folder or record folder (without
// the dots and blanks it drops at a name's end, and a stream after ":"). A log
// there would hold the lock against the run itself, or go with the folder; a
// game folder there would be the installer's own.
std::wstring InstallersOwn(const std::wstring& path) {
    std::wstring real;
    if (!sys::realPath(path, real).ok()) {
        const size_t slash = path.find_last_of(L'\\');
        std::wstring folder;
        real = slash != std::wstring::npos && sys::realPath(path.substr(0, slash), folder).ok()
                   ? folder + path.substr(slash)
                   : path;
    }
    for (const std::wstring& whole : {path, real}) {
        for (size_t start = 0; start <= whole.size();) {
            size_t end = whole.find(L'\\', start);
            if (end == std::wstring::npos) end = whole.size();
            std::wstring part = whole.substr(start, end - start);
            part = part.substr(0, part.find(L':'));
            part = part.substr(0, part.find_last_not_of(L". ") + 1);
            for (const wchar_t* own : {LockFileName, WorkFolderName, RecordFolderName}) {
                if (names::same(part, own)) return own;
            }
            start = end + 1;
        }
    }
    return L"";
}

// /WHATIF: the plan in the log, and nothing changed: no lock, no work folder,
// no record folder.
[[noreturn]] void UnattendedPlan(UnattendedLog& log, const std::vector<std::wstring>& lines) {
    for (const std::wstring& line : lines) LogStep(line);
    LogStep(text::wide("Nothing was changed (/WHATIF)."));
    log.end(ExitFinished);
}

// An update names both versions; an older version over a newer one installs
// only with /ALLOWOLDER.
void UnattendedInstall(UnattendedLog& log, const UnattendedCommand& command,
                       const std::wstring& folder) {
    LoadSettings();
    CheckReadme();  // the gate's checks, the readme's record among them
    const std::wstring files =
        text::join({"(", text::dec(State.TotalFiles), " files) into '", folder, "'"});
    State.DestinationFolder = folder;
    if (command.whatIf) {
        LogStep(text::join({"Planning the installation of '", State.PackageName, "' ", files}));
        std::vector<std::wstring> lines;
        const sys::Status st = InstallationChanges(lines);
        if (!st.ok()) {
            LogStep(text::join({st.description(), " Nothing was changed."}));
            log.end(ExitErrorReport);
        }
        UnattendedPlan(log, lines);
    }
    const std::optional<std::wstring> installed = RecordedVersionOf(folder);
    if (const std::wstring older = installed ? OlderVersionText(folder, *installed) : L"";
        !older.empty() && !command.allowOlder) {
        LogStep(text::join(
            {older, " /ALLOWOLDER installs it over the newer one. Nothing was changed."}));
        log.end(ExitOlderVersion);
    }
    LogStep(installed ? text::join({"Updating '", State.PackageName, "' ",
                                    VersionStep(*installed, State.PackageVersion), " ", files})
                      : text::join({"Installing '", State.PackageName, "' ", files}));
    InstallFiles();
}

void UnattendedTakeBack(UnattendedLog& log, const UnattendedCommand& command,
                        const std::wstring& folder) {
    State.TakingBack = true;
    State.TakeBackName = command.packageName;
    State.TakeBackFolder = folder;
    // A plan reads the record as it is, and settles nothing a run left.
    if (command.whatIf) {
        const sys::Status st = NoRunUnfinished(
            folder,
            text::wide("the take-back finishes or undoes it first, so what it will change can be "
                       "said only after that."));
        if (!st.ok()) {
            LogStep(text::join({st.description(), " Nothing was changed."}));
            log.end(ExitErrorReport);
        }
    }
    if (!(command.whatIf ? ReadGameFolderRecord(folder) : OpenGameFolderRecord(folder))) {
        LogStep(NoRecordText(folder));
        log.end(ExitNoRecord);
    }
    if (command.action == UnattendedCommand::TakeBackAll) {
        State.TakeEverything = true;
        LogStep(text::join({"Taking back every add-on recorded in '", folder, "'"}));
    } else {
        State.TakeBackIndex = FindNamedPackage(folder, State.Record, command.packageName);
        if (State.TakeBackIndex < 0) {
            LogStep(text::join({"No add-on named '", command.packageName, "' is recorded in '",
                                folder, "'. Nothing was changed."}));
            log.end(ExitNoRecord);
        }
        LogStep(text::join({"Taking back ", InWords(TakeBackSubject()), " from '", folder, "'"}));
    }
    // The take-back plans each package under the folder's lock, as it runs:
    // a plan made before it would only be made again there.
    if (command.whatIf) {
        PlanChosenTakeBack();
        UnattendedPlan(log, TakeBackChangeLines());
    }
    TakeBackFiles();
}

}  // namespace

void RunUnattended(const UnattendedCommand& command) {
    // The record folder's own program hands a take-back to a copy of itself
    // before it writes a line, so that the copy alone writes the log.
    // A plan or a listing changes nothing, and needs no copy.
    const bool changes = !command.whatIf && command.action != UnattendedCommand::List;
    if (changes && command.action != UnattendedCommand::Install) HandOverToCopy();
    UnattendedLog log;
    if (!command.log.empty()) {
        const std::wstring path = FullPath(command.log);
        // Asked again once the log is open: a link to a file not yet there
        // (the lock file, say) leads nowhere until the open has made it.
        std::wstring own = InstallersOwn(path);
        sys::Status opened = own.empty() ? log.open(path) : sys::Status::success();
        if (own.empty() && opened.ok()) own = InstallersOwn(path);
        if (!own.empty()) {
            log.refuse(command,
                       text::join({"Bad command line: the log '", path,
                                   "' that /LOG names is, or lies in, the installer's own ", own,
                                   " of a game folder. Nothing was changed."}),
                       false);
        }
        if (!opened.ok()) {
            log.refuse(
                command,
                text::join(
                    {"Bad command line: the log '", path, "' that /LOG names cannot be written: ",
                     Sentence(opened.cause().empty() ? opened.description() : opened.cause()),
                     " Nothing was changed."}),
                false);
        }
    }
    State.Unattended = true;
    State.NoWindow = command.display == UnattendedCommand::VerySilent;
    State.WaitSeconds = command.waitSeconds;
    LogStep(
        text::join({"Started ", sys::exePath(), " (", ProductTitle, ", version ",
                    text::dec(VersionMajor), ".", text::dec(VersionMinor), ".",
                    text::dec(VersionRevision), ") with: ", text::trim(sys::commandLineArgs())}));
    if (!command.refusal.empty()) {
        log.refuse(command,
                   text::join({"Bad command line: ", command.refusal, ". Nothing was changed."}));
    }
    const std::wstring folder = FullPath(command.folder);
    if (const std::wstring own = InstallersOwn(folder); !own.empty()) {
        log.refuse(command, text::join({"Bad command line: the folder '", folder,
                                        "' that /DIR names is, or lies in, the installer's own ",
                                        own, " of a game folder. Nothing was changed."}));
    }
    if (!sys::folderExists(folder)) {
        log.refuse(command, text::join({"Bad command line: the game folder '", folder,
                                        "' that /DIR names is not there. Nothing was changed."}));
    }
    if (command.action == UnattendedCommand::List) {
        const bool logged = !command.log.empty();
        log.end(ListGameFolder(folder, [logged](const std::wstring& text, bool error) {
            if (logged) return LogStep(text);
            sys::consoleLine(text, error);
        }));
    }
    OpenOwnPackage();
    if (command.action == UnattendedCommand::Install) {
        UnattendedInstall(log, command, folder);
    } else {
        UnattendedTakeBack(log, command, folder);
    }
    log.end(ExitFinished);
}
