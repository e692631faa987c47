#include "setup/engine/Transaction.h"

#include <utility>

#include "platform/forms.h"
#include "platform/text.h"
#include "setup/engine/RecordFolder.h"

namespace {

const char* NameOfPhase(Transaction::Phase phase) {
    using P = Transaction::Phase;
    switch (phase) {
        case P::Planned:
            return "planned";
        case P::Prepared:
            return "prepared";
        case P::Working:
            return "working";
        case P::Finished:
            return "finished";
        case P::Failed:
            return "failed";
        case P::Committed:
            return "committed";
        case P::Refused:
            return "refused";
        case P::RolledBack:
            return "rolled back";
        case P::CleanedUp:
            return "cleaned up";
    }
    return "";
}

// A fact of the phase table that the disk does not show: another program has
// changed the game folder's installer folders while this run held the folder.
// `says` is the whole of it for the player: what changed, what the folder
// holds, and what to do, as the phase where it is found decides.
sys::Status NotAsPlanned(const std::wstring& says) {
    return sys::Status::failure(sys::errPathFileAccess, says, says);
}

}  // namespace

Transaction::Transaction(std::wstring folder, const char* kind, int workers)
    : folder_(std::move(folder)), kind_(kind), workers_(std::max(1, workers)) {}

Transaction::~Transaction() = default;

void Transaction::expect(std::initializer_list<Phase> allowed, const char* call) const {
    for (Phase p : allowed) {
        if (p == phase_) return;
    }
    throw ui::Error(text::join({kind_, "::", call, " called when ", NameOfPhase(phase_)}));
}

sys::Status Transaction::onDisk() const {
    const bool committed = phase_ == Phase::Committed;
    switch (phase_) {
        case Phase::Planned:
            // R2: recovery has settled what an earlier run left.
            if (sys::folderExists(WorkFolderOf(folder_))) {
                return NotAsPlanned(text::join(
                    {"the folder '", WorkFolderOf(folder_),
                     "', where an installer notes what it changes in the game folder, has "
                     "appeared since this run began: another program is changing the game "
                     "folder. Let it finish, then start the installer again, which finishes or "
                     "undoes what that program left"}));
            }
            return sys::Status::success();
        case Phase::Prepared:
        case Phase::Working:
        case Phase::Finished:
        case Phase::Committed: {
            // R3: the journal stays until the clean-up.
            if (!sys::fileExists(JournalPathOf(folder_))) {
                return NotAsPlanned(text::join(
                    {"another program has removed the file '", JournalPathOf(folder_),
                     "', where the installer notes what it changes. ",
                     (committed
                          ? text::Part("The change is complete and recorded, so nothing is lost: "
                                       "the folder that is left holds nothing that is still needed")
                          : text::Part("Without it a run cut short could not be undone, so the "
                                       "installer goes no further. Close the program that clears "
                                       "folders (a cleaning tool, for one), then start the "
                                       "installer again"))}));
            }
            // R1 before the commit, R6 after it: the record is the one the
            // transaction read, or the one it wrote, as its number says.
            int number = 0;
            const int want = committed ? journal_.record : journal_.record - 1;
            if (!ReadRecordNumber(folder_, number) || number != want) {
                return NotAsPlanned(text::join(
                    {"another program has written the installer's record of the add-ons "
                     "installed into this folder (the file '",
                     RecordPathOf(folder_), "')",
                     (committed ? text::Part(" over the one the installer wrote")
                                : text::Part(" since the installer read it")),
                     ": another installation may be running there. ",
                     (committed
                          ? text::Part(
                                "The installer's notes of this run stay in its work folder, so "
                                "that its next run in this folder undoes what this run changed, "
                                "where the files are still as it left them. Once that installation "
                                "has finished, start the installer again, then install or take "
                                "back "
                                "the add-on once more")
                          : text::Part("So as not to write over what that one recorded, the "
                                       "installer goes "
                                       "no further; let that installation finish, then start the "
                                       "installer "
                                       "again"))}));
            }
            return sys::Status::success();
        }
        case Phase::Failed:
        case Phase::Refused:
        case Phase::RolledBack:
        case Phase::CleanedUp:
            break;
    }
    return sys::Status::success();
}

sys::Status Transaction::writeJournal(const std::wstring& what) {
    sys::Status st = sys::makeDir(WorkFolderOf(folder_));
    if (st.ok()) st = WriteJournal(folder_, journal_);
    if (st.ok()) return st;
    // The work folder's own names mean nothing to the user: the reason does.
    std::wstring why = text::join({"The installer could not prepare ", what, " in '", folder_,
                                   "': ", (st.cause().empty() ? st.description() : st.cause())});
    if (sys::folderExists(WorkFolderOf(folder_))) {
        sys::Status left = RemoveWorkFolder(folder_);
        if (!left.ok())
            why += text::join({"; its work folder could not be removed: ", left.description()});
    }
    return sys::Status::failure(st.number(), why, st.cause());
}

sys::Status Transaction::commit() {
    expect({Phase::Finished}, "commit");
    sys::Status st = onDisk();
    phase_ = Phase::Failed;
    if (!st.ok()) return st;
    committed_ = newRecord();
    st = WriteRecordDraft(folder_, committed_);
    if (st.ok()) st = CommitRecord(folder_);  // R6
    if (st.ok()) phase_ = Phase::Committed;
    return st;
}

// The journal goes first: with it gone, nothing of the work folder is needed.
// Then the kept files that the record no longer names are removed, a keep
// folder to each worker at a time, while the page stays alive.
sys::Status Transaction::cleanUp() {
    expect({Phase::Committed}, "cleanUp");
    sys::Status st = onDisk();
    phase_ = Phase::CleanedUp;
    // A record that is not the one written is not settled: the kept files it
    // names are another run's.
    if (!st.ok()) return st;
    // Until the record folder is settled the work folder stays, without its
    // journal: a clean-up cut short is finished by the next run's recovery.
    st = RemoveFile(JournalPathOf(folder_));
    const std::optional<RecordChange> changed = change();
    if (st.ok())
        st = SettleRecordFolder(folder_, committed_, workers_, changed ? &*changed : nullptr);
    if (st.ok()) st = RemoveWorkFolder(folder_);
    return st;
}

std::vector<NotRestored> Transaction::rollBack() {
    expect({Phase::Prepared, Phase::Finished, Phase::Failed}, "rollBack");
    phase_ = Phase::RolledBack;
    std::vector<NotRestored> failed = UndoInstallation(folder_, journal_);  // R5
    if (!failed.empty()) return failed;                                     // R7
    sys::Status st;
    if (sys::fileExists(RecordDraftOf(folder_))) st = RemoveFile(RecordDraftOf(folder_));
    // The keep folders this transaction made go with it, once they are empty,
    // and so does a record folder that it made.
    for (const std::wstring& made : madeKeepFolders_) {
        std::vector<sys::FolderEntry> left;
        if (st.ok() && sys::listEntries(made, left).ok() && left.empty()) st = sys::removeDir(made);
    }
    if (st.ok()) st = RemoveUnrecordedFolder(folder_);
    if (!st.ok()) {
        failed.push_back({RecordFolderOf(folder_), st.description()});
        return failed;
    }
    // The journal goes last (R7), so that the next run finishes what fails here.
    if (sys::folderExists(WorkFolderOf(folder_))) st = RemoveWorkFolder(folder_);
    if (!st.ok()) failed.push_back({WorkFolderOf(folder_), st.description()});
    return failed;
}
