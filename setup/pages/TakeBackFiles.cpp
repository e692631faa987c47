#include "setup/pages/TakeBackFiles.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "common/ErrorReport.h"
#include "common/MessageBoxes.h"
#include "common/SafePath.h"
#include "platform/forms.h"
#include "platform/names.h"
#include "platform/program.h"
#include "platform/system.h"
#include "platform/text.h"
#include "setup/engine/InstallRecord.h"
#include "setup/engine/Links.h"
#include "setup/engine/ProgramEntries.h"
#include "setup/engine/TakeBack.h"
#include "setup/pages/GameFolder.h"
#include "setup/pages/InstallFiles.h"
#include "setup/pages/Utility.h"
#include "setup/pages/frmAR5a.h"
#include "setup/pages/frmARTake1.h"
#include "setup/pages/frmARTake2.h"
#include "setup/pages/frmARTake3.h"
#include "setup/pages/frmARTake4.h"

namespace {

// The game folder of a program that runs from its record folder
// ("<game folder>\~QUILLET.REC\SETUP.EXE"), or empty.
std::wstring GameFolderAround(const std::wstring& exeFolder) {
    const size_t slash = exeFolder.find_last_of(L'\\');
    if (slash == std::wstring::npos ||
        !names::same(exeFolder.substr(slash + 1), RecordFolderName)) {
        return L"";
    }
    std::wstring game = exeFolder.substr(0, slash);
    return game.size() == 2 ? text::join({game, "\\"}) : game;  // a drive's root
}

// The packages taken back so far, quoted and joined.
std::wstring NamesTakenBack() {
    std::wstring names;
    for (const TakeBackPlan& done : State.TakenBack) {
        names += text::join({(names.empty() ? L"'" : L", '"), done.packageName, "'"});
    }
    return names;
}

// What a report says of the game folder where the take-back stopped before it
// changed anything more.
std::wstring UnchangedSince() {
    if (State.TakenBack.empty()) {
        return text::wide("Nothing has been taken back; the game folder is unchanged.");
    }
    return text::join(
        {"The installer has taken back ", NamesTakenBack(), " and has stopped there."});
}

std::wstring FileInFolder(const TakeBackItem& item) {
    return text::join({State.TakeBackFolder, "\\", item.name});
}

// What the details say of a file once the take-back has dealt with it.
std::wstring DoneWith(const TakeBackItem& item) {
    switch (item.kind) {
        case TakeBackItem::PutBack:
            return text::wide("The file it replaced is back.");
        case TakeBackItem::Remove:
            return text::wide("The file it added is removed.");
        case TakeBackItem::PassedOn:
            return text::join({"Left in place: '", item.laterPackage, "' replaced it later."});
        case TakeBackItem::Lost:
            return text::wide(
                "Left as the add-on put it: the file it replaced is lost (its copy in "
                "~QUILLET.REC is missing or changed).");
        case TakeBackItem::ChangedUnder:
            return text::join({"Left in place: it was changed since it was installed, then '",
                               item.laterPackage, "' replaced it; both files stay kept."});
        case TakeBackItem::Changed:
            break;
    }
    return text::wide("Left as it is: it was changed since it was installed.");
}

// Ends in the error report of a take-back that found a link where it would
// change a file (`why` names it and where it leads); nothing has been changed.
[[noreturn]] void ReportUntrusted(const std::wstring& why) {
    ReportError(
        sys::errPathFileAccess,
        text::join({"The installer does not trust what it would change in '", State.TakeBackFolder,
                    "': ", Sentence(why), text::CRLF, UnchangedSince(),
                    " Nothing outside the game folder has been touched, and the add-ons stay "
                    "installed.",
                    text::CRLF,
                    "If you made the link, put the file or folder it leads to in its place, "
                    "and start the installer again."}),
        ExitRecordDamaged);
}

// Ends in the error report of a record that cannot be read (`damaged` is
// DamagedRecordText): nothing has been changed, and nothing can be taken back.
[[noreturn]] void ReportDamagedRecord(const std::wstring& folder, const std::wstring& damaged) {
    ReportError(sys::errPathFileAccess,
                text::join({damaged, " ", UnchangedSince(),
                            " The add-ons it records stay installed, but the installer cannot take "
                            "them back. To install into the folder again, ",
                            SetRecordAsideText(folder)}),
                ExitRecordDamaged);
}

// A plan that could not be made ends in the error report; nothing is changed.
[[noreturn]] void ReportUnplanned(const TakeBackPlan& plan, const sys::Status& st) {
    if (!plan.untrusted.empty()) ReportUntrusted(plan.untrusted);
    ReportError(st.number(), text::join({st.description(), text::CRLF, UnchangedSince()}));
}

// The package planned under the folder's lock on the record as it is now
// (State.Record: what the take-back before it committed, or what was read once
// the folder was held or settled): recovery, or another Setup that held the
// folder before this one, may have changed it since the review page. Nothing
// when the record no longer names the package: it is taken back already (an
// earlier take-back of it that was cut short has been finished).
std::optional<TakeBackPlan> PlanAgain(const std::wstring& packageName) {
    const int index = State.Record.find(packageName);
    if (index < 0) return std::nullopt;
    TakeBackPlan plan;
    sys::Status st = PlanTakeBack(State.TakeBackFolder, State.Record, static_cast<size_t>(index),
                                  plan, nullptr, InstallWorkers);
    if (!st.ok()) ReportUnplanned(plan, st);
    return plan;
}

// Ends in the error report, which names the file (never a work file) and the
// reason, and says what state the game folder is in: the take-back of the
// package has been undone, or these files could not be put back.
[[noreturn]] void StopTakeBack(const TakeBackPlan& plan, const TakeBackResult& result) {
    const sys::Status& failure = result.status;
    if (result.damagedRecord) ReportDamagedRecord(State.TakeBackFolder, failure.description());
    if (result.untrusted) ReportUntrusted(failure.cause());
    const std::wstring cause = failure.cause().empty() ? failure.description() : failure.cause();
    const std::wstring& folder = State.TakeBackFolder;
    std::wstring what =
        result.failedItem >= 0
            ? text::join({"The installer could not take back '",
                          FileInFolder(plan.items[static_cast<size_t>(result.failedItem)]),
                          "': ", Sentence(cause)})
            : text::join({"The installer could not complete the take-back of '", plan.packageName,
                          "': ", Sentence(cause)});
    std::wstring outcome;
    if (!sys::folderExists(folder)) {
        outcome = text::join({"The take-back has stopped. ", GoneText(folder)});
    } else if (result.notRestored.empty()) {
        outcome =
            text::join({"The take-back has stopped. The game folder is as it was before: the files "
                        "of '",
                        plan.packageName, "' are in place, and it is still recorded.",
                        (result.failedItem >= 0 ? CloseProgramsAfter(failure) : L"")});
    } else {
        outcome = text::join({"The take-back has stopped, but these files could not be put back:",
                              ListOf(result.notRestored), text::CRLF, CloseProgramsText(L"them"),
                              ": it puts them back first."});
    }
    if (!State.TakenBack.empty()) {
        outcome += text::join({text::CRLF, "Taken back before it: ", NamesTakenBack(), "."});
    }
    ReportError(failure.number(), text::join({what, text::CRLF, outcome}));
}

void RunTakeBack(FrmAR5a& page, const std::vector<std::wstring>& names) {
    const std::wstring& folder = State.TakeBackFolder;
    sys::FolderLock lock;  // to the end of the last take-back
    HoldFolder(page, lock, folder, State.WaitSeconds);
    LogStep(text::join({"Working in the game folder '", folder,
                        "' (another installation into it waits until this run ends)"}));
    int done = 0;
    bool read = false;  // State.Record is the record as it is now
    for (const std::wstring& name : names) {
        // Each take-back begins on a settled folder (R2, Transaction.h): the
        // first after an unfinished run, the next after a clean-up cut short.
        if (!read || sys::folderExists(WorkFolderOf(folder))) {
            UndoUnfinishedInstallation(folder);
            ReadGameFolderRecord(folder);
            read = true;
        }
        const std::optional<TakeBackPlan> again = PlanAgain(name);
        if (!again) continue;
        const TakeBackPlan& plan = *again;
        page.lblStatus.setCaption(text::join({"Status: Taking back '", plan.packageName, "'"}));
        ui::doEvents();
        TakeBackResult result = TakeBack(
            folder, plan,
            [&](size_t item) {
                page.lblDetails.setCaption(
                    text::join({"Details:", text::CRLF, "File: ", FileInFolder(plan.items[item]),
                                text::CRLF, DoneWith(plan.items[item])}));
                LogStep(text::join(
                    {"'", FileInFolder(plan.items[item]), "': ", DoneWith(plan.items[item])}));
                page.pgbStatus.setValue(std::min(++done, page.pgbStatus.max()));
                ui::doEvents();
            },
            InstallWorkers);
        if (!result.status.ok() && !result.committed) StopTakeBack(plan, result);
        State.Record = std::move(result.record);
        if (!result.status.ok()) {
            Tell(text::join(
                     {"'", plan.packageName,
                      "' is taken back, but the installer could not tidy up after "
                      "it: ",
                      Sentence(result.status.description()), text::CRLF,
                      "The game is ready to play; the next run of the installer in this folder "
                      "tidies up."}),
                 ProductTitle, ui::BoxIcon::Warning);
        }
        LogStep(text::join({"Took back '", plan.packageName, "'"}));
        State.TakenBack.push_back(plan);
    }
}

// What earlier copies left in the copies' folder: each has ended by now, or
// its file is still in use and stays. A folder of a copy's name is emptied of
// its files and removed, but any entry there that is a link (another program
// may have put one in the place of a copy, or of its folder) is left as it is,
// never followed.
void RemoveEarlierCopies() {
    const std::wstring base = sys::copiesFolder();
    const std::wstring prefix = sys::CopyFolderPrefix;
    std::wstring baseReal;
    std::vector<sys::FolderEntry> entries;
    if (base.empty() || !sys::realPath(base, baseReal).ok() ||
        !sys::listEntries(base, entries).ok()) {
        return;
    }
    for (const sys::FolderEntry& entry : entries) {
        const std::wstring folder = text::join({base, "\\", entry.name});
        if (!(entry.attributes & sys::attrFolder) ||
            !names::same(entry.name.substr(0, prefix.size()), prefix) ||
            !LinkRefusalOf(folder, baseReal, entry.name, entry.attributes).empty()) {
            continue;
        }
        const std::wstring folderReal = InRealFolder(baseReal, entry.name);
        std::vector<sys::FolderEntry> files;
        if (!sys::listEntries(folder, files).ok()) continue;
        for (const sys::FolderEntry& file : files) {
            const std::wstring path = text::join({folder, "\\", file.name});
            if (!(file.attributes & sys::attrFolder) &&
                LinkRefusalOf(path, folderReal, file.name, file.attributes).empty()) {
                sys::deleteFile(path);
            }
        }
        sys::removeDir(folder);
    }
}

}  // namespace

void HandOverToCopy() {
    if (!sys::starterPath().empty() || GameFolderAround(sys::exeFolder()).empty()) return;
    RemoveEarlierCopies();
    std::optional<int> handedBack;
    if (sys::runFromCopy(handedBack).ok()) ui::endProgram(handedBack.value_or(ExitInternalError));
}

void StartTakeBack(const std::wstring& name) {
    State.TakingBack = true;
    State.TakeBackName = name;
    const std::wstring starter = sys::starterPath();
    const std::wstring game = GameFolderAround(
        starter.empty() ? sys::exeFolder() : starter.substr(0, starter.find_last_of(L'\\')));
    if (game.empty()) {
        frmARTake1->show();
        return;
    }
    State.TakeBackFolder = game;
    if (!OpenGameFolderRecord(game)) {
        Tell(NoRecordText(game), ProductTitle, ui::BoxIcon::Information);
        ui::endProgram(ExitNoRecord);
    }
    State.TakeBackIndex = name.empty() ? -1 : FindNamedPackage(game, State.Record, name);
    if (State.TakeBackIndex < 0) {
        frmARTake2->show();
        return;
    }
    PlanChosenTakeBack();
    frmARTake3->show();
}

bool OpenGameFolderRecord(const std::wstring& folder) {
    if (sys::folderExists(WorkFolderOf(folder))) {
        sys::FolderLock lock;
        if (lock.take(text::join({folder, "\\", LockFileName})).ok())
            UndoUnfinishedInstallation(folder);
    }
    return ReadGameFolderRecord(folder);
}

bool ReadGameFolderRecord(const std::wstring& folder) {
    std::wstring why;
    if (ReadRecord(folder, State.Record, why) == RecordState::Damaged) {
        ReportDamagedRecord(folder, DamagedRecordText(folder, why));
    }
    return !State.Record.packages.empty();
}

std::wstring NoRecordText(const std::wstring& folder) {
    return text::join({"No add-on that the installer installed is recorded in '", folder,
                       "'. The installer can only take back the add-ons that it installed."});
}

void PlanChosenTakeBack() {
    std::vector<TakeBackPlan>& plans = State.TakeBackPlans;
    plans.clear();
    sys::Status st;
    if (State.TakeEverything) {
        st = PlanTakeBackAll(State.TakeBackFolder, State.Record, plans, InstallWorkers);
    } else {
        plans.emplace_back();
        st = PlanTakeBack(State.TakeBackFolder, State.Record,
                          static_cast<size_t>(State.TakeBackIndex), plans.back(), nullptr,
                          InstallWorkers);
    }
    if (!st.ok()) ReportUnplanned(plans.back(), st);
}

Subject TakeBackSubject() {
    if (State.TakeEverything) return {L"every recorded add-on", false};
    if (State.TakeBackIndex >= 0 &&
        static_cast<size_t>(State.TakeBackIndex) < State.Record.packages.size()) {
        return State.Record.packages[static_cast<size_t>(State.TakeBackIndex)].name;
    }
    if (State.TakeBackName.empty()) return {L"the recorded add-ons", false};
    return State.TakeBackName;
}

void TakeBackFiles() {
    FrmAR5a* page = &OpenProgressPage();
    ui::doEvents();
    // What was chosen, in the record as the choice was made: each package has
    // an item for each of its files.
    std::vector<std::wstring> names;
    int total = 0;
    const std::vector<RecordedPackage>& packages = State.Record.packages;
    for (size_t i = packages.size(); i-- > 0;) {
        if (State.TakeEverything || static_cast<int>(i) == State.TakeBackIndex) {
            names.push_back(packages[i].name);
            total += static_cast<int>(packages[i].targets.size());
        }
    }
    page->pgbStatus.setMin(0);
    page->pgbStatus.setMax(total);
    page->lblStatus.setCaption(text::wide("Preparing to take back..."));
    if (FrmARTake3* review = frmARTake3.ifLoaded()) review->unload();
    ui::doEvents();

    RunTakeBack(*page, names);

    page->pgbStatus.setValue(page->pgbStatus.max());
    ui::doEvents();
    if (!State.Unattended) frmARTake4->show();
    frmAR5a->unload();
}
