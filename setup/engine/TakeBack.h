// Taking a package back out of a game folder: each file it put there that is
// still the one it put there is replaced by the old file it kept (or removed,
// where there was none), and its record goes (InstallRecord.h says how the
// packages of one folder stand on each other).
//
// For files nobody changed by hand the promise is: after any sequence of
// installations and take-backs the game folder is, byte for byte and attribute
// for attribute, what installing the remaining packages in their order onto the
// original folder gives. A file the player has changed since (its size or
// SHA-256 is not the record's) is left as it is, and its old file stays in the
// record with the package, which stays listed with just those files. So does a
// file the player changed (or removed) before a later package replaced it: the
// later package keeps the player's file and the package its old one, so that
// neither is lost, whichever of the two is taken back first.
//
// A take-back is a transaction as an installation is (Transaction.h): the same
// phases, rules and checks, the installation's journal (of the take-back kind,
// InstallJournal.h), commit, clean-up and undo. A failure is rolled back; a
// kill at any point is undone by the next run, or finished by it once the new
// record is written.
//
// Threads: the calls here are the window thread's. Their file work runs on
// `workers` worker threads of a TaskRunner, as the installation's does: the
// plan's hashing of the current and the kept files, the take-back of each file
// and the record folder's clean-up; the workers touch no form, and `step` is
// told on the window thread.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "setup/engine/InstallJournal.h"
#include "setup/engine/InstallRecord.h"
#include "setup/engine/RecordFolder.h"
#include "setup/engine/Transaction.h"

// What taking a package back does to one of its files.
struct TakeBackItem {
    enum Kind {
        PutBack,       // the old file it replaced is put back
        Remove,        // it put the file where there was none: the file goes
        PassedOn,      // a later package has replaced it: the file stays, and that
                       // package's record takes the old file (`laterPackage`)
        Changed,       // changed since it was put there: left as it is, old file kept
        ChangedUnder,  // a later package (`laterPackage`) has replaced it, but what
                       // that one keeps under it is not the file this package put
                       // there (the player had changed or removed it): the file
                       // stays, that package keeps the player's file, and this
                       // one stays in the record with its old file
        Lost,          // the old file it replaced is missing or changed in the record
                       // folder: the package's file stays, and leaves the record (a
                       // package below, whose file was lost, takes it as its own)
    } kind = PutBack;
    std::wstring name;  // below the game folder
    std::wstring laterPackage;
};

// A file of another package whose record a take-back changes: the target
// `target` of packages[package] (their places in the record the plan was made
// on) becomes `now`.
struct TargetChange {
    size_t package = 0;
    size_t target = 0;
    RecordedTarget now;
    bool operator==(const TargetChange&) const = default;
};

// What a take-back makes of the record it was planned on, as the change alone
// (so that a plan costs what its package holds, not what the record holds).
struct RecordAfter {
    // The files of other packages: a later one takes over an old file, or the
    // one below a lost one takes the file that stays.
    std::vector<TargetChange> others;
    // The package's files that stay; none: it leaves the record.
    std::vector<RecordedTarget> left;
    bool operator==(const RecordAfter&) const = default;
};

struct TakeBackPlan {
    std::wstring packageName;
    std::vector<TakeBackItem> items;  // in the package's order of its files
    RecordAfter after;                // what the take-back makes of the record
    // What leads elsewhere through a link where the take-back would change a
    // file ("'<path>' is a link to '...'"): nothing may be changed.
    std::wstring untrusted;
    int record = 0;  // the number of the record it was planned on
};

// What the take-back of record.packages[package] makes of `record`, as its
// plan says (the plan made on that record).
void ApplyTakeBack(InstallRecord& record, size_t package, const RecordAfter& after);

// What a file in the game folder holds, as far as a plan knows: its size and
// digest, or nothing (no such file). Each earlier plan of a sequence sets the
// files it changes, by name in capitals, for the plans after it.
using Expected = std::map<std::wstring, std::optional<RecordedFile>>;

// Why a take-back cannot trust a file that `kind` changes for the target `t`:
// the target is a link, or the kept file it puts back is one or lies behind
// one (Links.h). Empty when none is, and for a kind that changes nothing.
std::wstring LinkInItem(const std::wstring& folder, const std::wstring& rootReal,
                        const RecordedTarget& t, TakeBackItem::Kind kind);

// Plans the take-back of record.packages[package], looking at each of its files
// that it is the newest to have written (hashing it, unless `expected` names it)
// and at each old file it would put back (hashing it: one that is not the
// record's is Lost). Fails when a file cannot be read, and when a file that
// it would change, or a kept file on its way back, is a link (the plan's
// `untrusted` then says which).
sys::Status PlanTakeBack(const std::wstring& folder, const InstallRecord& record, size_t package,
                         TakeBackPlan& plan, Expected* expected = nullptr, int workers = 1);

// The plans that take every package back, the newest first, each on the record
// the one before it leaves (numbered as its commit would number it). On
// failure the last plan is the one that failed.
sys::Status PlanTakeBackAll(const std::wstring& folder, const InstallRecord& record,
                            std::vector<TakeBackPlan>& plans, int workers = 1);

// One file of a take-back, or of an update that drops it, as the journal's
// line `t` says: the package's file kept in the work folder (by a second name
// where the volume has them, until `hardLinks` is found false), then the old
// file moved back onto its name (R4) with its `attributes` (R5), or nothing in
// its place.
sys::Status TakeBackFile(const std::wstring& folder, const Journal& journal, const JournalTarget& t,
                         uint32_t attributes, bool& hardLinks);

// The take-back of one plan as a transaction: prepare(), run(), then commit()
// and cleanUp(), or rollBack() after a failure (Transaction.h). The game folder
// must be held (R1) and have no unfinished transaction (R2).
class TakeBackTransaction : public Transaction {
public:
    TakeBackTransaction(std::wstring folder, TakeBackPlan plan, int workers = 1);

    // Reads the record (once: the transaction's later checks look at its
    // number alone), checks that it is the one the plan was made on and writes
    // the journal: a line for each file the plan puts back or removes, with the
    // package's file as it is now. Nothing in the game folder changes. On
    // failure before the journal is written nothing is left behind (Refused);
    // after it (Failed), roll the take-back back.
    sys::Status prepare();
    // Takes the plan's files back on the workers, telling `step(i)` on this
    // thread as its item i is done (news gathered for InstallTransaction::PaceMs
    // at a time, in the order it came): Finished, or Failed at the item
    // failedItem() (the other workers stopped at it).
    sys::Status run(const std::function<void(size_t item)>& step);
    int failedItem() const { return failedItem_; }
    // The failure was a file to change that is a link, or one behind a link:
    // nothing has changed.
    bool untrusted() const { return untrusted_; }
    // The failure was a record that cannot be read any more (damaged since the
    // plan was made): nothing has changed.
    bool damagedRecord() const { return damagedRecord_; }

private:
    // What the clean-up looks at: this package's entry and those of the
    // packages it changes, and the keep folders of its kept files.
    std::optional<RecordChange> change() const override { return change_; }
    // What the clean-up looks at, of the record as prepare() read it.
    RecordChange changeIn(const InstallRecord& record, size_t index) const;
    InstallRecord newRecord() override;

    TakeBackPlan plan_;
    InstallRecord record_;     // as prepare() read it
    size_t index_ = 0;         // the package's place in it
    RecordedPackage package_;  // as the record names it
    RecordChange change_;
    int workers_;
    std::vector<int> lines_;  // each item's line in the journal, or -1
    int failedItem_ = -1;
    bool untrusted_ = false;
    bool damagedRecord_ = false;
};

// Carries a plan out as one transaction: `step(i)` is told as the plan's item i
// is done; the record it commits is handed back, for the plan of the next. The game folder must be
// held (sys::FolderLock) and have no unfinished transaction (RecoverFolder). On failure the folder
// is put back as it was; `notRestored` lists what could not be, and the journal then stays for the
// next run. `failedItem` is the item whose file failed, if one did. A failure after the commit
// (`committed`) is one of the clean-up: the take-back is final, and the next run finishes the rest.
// Before its first change it reads the record again and checks every file it changes as the plan
// does, but for the hash of a kept file: a record that cannot be read (`damagedRecord`, the
// status's description then DamagedRecordText), or a file it would change that is a link
// (`untrusted`), fails it with nothing changed.
struct TakeBackResult {
    sys::Status status;
    bool untrusted = false;
    bool damagedRecord = false;
    std::vector<NotRestored> notRestored;
    int failedItem = -1;
    bool committed = false;
    InstallRecord record;  // once committed: the record it wrote
};
TakeBackResult TakeBack(const std::wstring& folder, const TakeBackPlan& plan,
                        const std::function<void(size_t item)>& step, int workers = 1);
