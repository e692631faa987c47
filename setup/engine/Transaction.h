// Every change the installer makes to a game folder is one transaction: an
// installation (InstallTransaction.h) or a take-back (TakeBack.h). Both go
// through the phases below, with the same journal (InstallJournal.h), the same
// commit (the record's rename, InstallRecord.h), the same clean-up and the same
// undo: rollBack() here, or the next run's recovery (RecoverFolder).
//
// The rules they keep, cited where the code keeps them:
//   R1 One at a time. The caller holds the game folder's lock (sys::FolderLock)
//      from before the recovery to the end of the clean-up or the rollback;
//      recovery itself runs only under it. So the record a transaction read
//      when it was prepared is the one it commits over.
//   R2 Recovery first. A transaction is prepared only in a folder without a
//      work folder: what an earlier run left has been settled (RecoverFolder).
//   R3 The journal before the first change. It is written whole (a draft, sent
//      to the disk, renamed onto its name) before anything in the game folder
//      or the record folder changes, and names every change the transaction
//      can make; nothing it does not name is touched, by the transaction or by
//      its undo.
//   R4 Each change of a target is a rename of a whole file (or a second name
//      of one): a target is at any moment either as it was or complete, and
//      the file it replaces is kept under a name the journal gives before the
//      target's name is taken (in the record folder for an installation, in
//      the work folder for a take-back). A kept file is whole once it exists.
//   R5 An undo changes a target only while it holds the file the transaction
//      put there or took away; any other file is the player's, and stays. It
//      puts every file back with its attributes.
//   R6 The commit is one rename: RECORD.NEW, numbered as the journal says,
//      onto RECORD. A record with the journal's number means committed, and
//      recovery then finishes the clean-up instead of undoing.
//   R7 The journal goes last: it is removed only once everything it names is
//      back (rollback, recovery) or the commit is made (clean-up), so a run cut
//      short at any moment, its undo or its recovery too, is finished by the
//      next run's recovery.
//
// Its life, one phase after another. What the "on the disk" column says is
// checked as a call that relies on it begins (a failure of the call when it
// does not hold: another program has changed the folder); each call is allowed
// in the phases named, and any other call is a fault of the program (ui::Error).
//
//   Phase       On the disk                                      Calls
//   Planned     nothing of the transaction; no work folder (R2).  prepare() -> Prepared,
//                                                                   Refused, or Failed (the
//                                                                   journal written, a keep
//                                                                   folder not made)
//   Prepared    the journal whole (R3), the record as the         (installation) start() ->
//               transaction read it (R1); the game folder as it   Working or Failed;
//               was.                                              (take-back) run() ->
//                                                                   Finished or Failed,
//                                                                   through Working;
//                                                                   rollBack()
//   Working     targets change one by one, each either as it     (installation) next();
//               was or complete, what it replaces kept (R4).      finish() -> Finished or
//                                                                   Failed
//   Finished    every target complete; the journal and the old   commit() -> Committed or
//               record still there (R1, R3): nothing is final.    Failed; rollBack()
//   Failed      some targets changed, each as in Working; the    rollBack()
//               journal there (R3).
//   Committed   the record has the journal's number (R6); the    cleanUp() -> CleanedUp
//               journal may stay (R7).
//   Refused     nothing of the transaction, but a work folder   (the end)
//               that could not be removed (named in the failure).
//   RolledBack  the game folder and the record as they were      (the end)
//               (R5), but for what rollBack() reports it could
//               not put back, for which the journal stays (R7).
//   CleanedUp   the record's files only: no journal, no work    (the end)
//               folder, the record folder settled; or, where
//               cleanUp() failed, what the next run clears.
//
// A Finished transaction may still be rolled back: until the commit nothing is
// final, and a caller that decides not to commit (or whose commit is refused
// before it writes) puts the folder back as it would after a failed copy.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"
#include "setup/engine/InstallJournal.h"
#include "setup/engine/InstallRecord.h"
#include "setup/engine/RecordFolder.h"

class Transaction {
public:
    enum class Phase {
        Planned,
        Prepared,
        Working,
        Finished,
        Failed,
        Committed,
        Refused,
        RolledBack,
        CleanedUp
    };

    virtual ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Phase phase() const { return phase_; }

    // Makes the transaction final: writes the record it leaves and renames it
    // onto the old one (R6). On failure it is not final: roll it back.
    sys::Status commit();
    // After the commit: removes the journal, the kept files that the record no
    // longer names and the work folder, and writes the record folder's readme.
    // On failure the transaction stays final; the next run removes the rest.
    sys::Status cleanUp();
    // Puts the game folder back as it was. Returns what could not be put back;
    // the work folder stays, with the journal, until it is all back (R7).
    std::vector<NotRestored> rollBack();
    // The record the commit wrote, handed over (once) after the clean-up.
    InstallRecord takeCommitted() { return std::move(committed_); }

protected:
    // `kind` names the transaction in the faults of the program; `workers` is
    // how many threads its clean-up may use.
    Transaction(std::wstring folder, const char* kind, int workers);

    // Throws ui::Error unless the transaction is in one of the phases `allowed`.
    void expect(std::initializer_list<Phase> allowed, const char* call) const;
    // What the phase table says holds on the disk in the phase it is in now.
    sys::Status onDisk() const;
    // The work folder made and the journal written into it (R3); on failure
    // nothing of it is left, or else the failure names what is.
    sys::Status writeJournal(const std::wstring& what);
    // The record the commit writes (asked for once).
    virtual InstallRecord newRecord() = 0;
    // What the clean-up needs to look at, where the transaction knows it; none:
    // the whole record folder.
    virtual std::optional<RecordChange> change() const { return std::nullopt; }

    std::wstring folder_;
    Phase phase_ = Phase::Planned;
    Journal journal_;
    // Folders made in the record folder for the transaction's kept files: they
    // go with a rollback, once empty.
    std::vector<std::wstring> madeKeepFolders_;

private:
    const char* kind_;
    int workers_;
    InstallRecord committed_;  // the record the commit wrote
};
