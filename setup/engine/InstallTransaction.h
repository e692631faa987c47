// The installation as one transaction on the game folder, with its file work on
// worker threads. Its journal (InstallJournal.h) is what makes it one: written
// before the first change, it lets a failure roll everything back here and lets
// the next run undo an installation that was killed or lost its power.
//
// Each target goes through these steps, each one a change of names on the
// volume but the first: the package file is copied to the worker's staging file
// in the work folder and sent to the disk on the handle that wrote it; an old
// file in the way is kept in the work folder under a second name (a hard link;
// where the volume has none, or the old file is a link, it is moved there) and
// the staging file is renamed onto the target's name, over the old file where
// that is still there. So after a crash every target is either as it was or
// complete, and every old file is either in its place or kept whole; and the
// target's name never goes missing where the old file is kept by a hard link,
// which spares Wine a look-up of a missing name that reads the whole folder.
// An old file that leads elsewhere through a link (Links.h) is not replaced.
//
// An entry whose package records its length and SHA-256 (Integrity.h) is held
// to them twice: its length when the transaction is prepared, before the first
// change, and the bytes its copy writes to the staging file, counted and hashed
// by the worker as they are written, before the staging file takes the target's
// name. A file damaged on the disk, or changed after it was looked at, fails
// the copy, and the transaction rolls back like any other failure.
//
// The installation is recorded (InstallRecord.h): the old files it replaces are
// kept in the record folder, and its commit writes the record with the package
// and the size and SHA-256 of every file it put in place and of every old file,
// computed by the workers as they copy and keep them.
//
// An installation of a package whose name the record holds is an update, in
// the same transaction. The package keeps its place among the others. Of each
// file the recorded version was the newest to write: one that is still what it
// put there is left alone where the new version's file has the same bytes, and
// replaced otherwise (its kept old file stays the package's); one the player
// has changed since (or removed) is the player's own layer: the new version
// keeps it as the file it replaced, so that it comes back when the package is
// taken back. A file only the recorded version had is taken back as a take-back
// takes it (TakeBack.h): what it replaced comes back, or it goes; one the player
// changed stays, as the player's. Where a later package holds a name, its file
// stays on top: the new version's file for the name goes under it, as that
// package's kept file (the journal's Under, a file the record names only once
// the commit has renamed it into place), and the package keeps what that
// package kept before, unless that was the very file the recorded version put
// there (then the package keeps its own old file, and where the new file has
// the same bytes, nothing changes). So taking the later package back brings
// the new version's file back, and taking both back what was there before
// either, or the player's file that the later package had kept. A name only
// the recorded version had passes its old file on to the later package, as a
// take-back does, unless the later package kept a file the player had changed:
// that file stays its kept file.
//
// Its life is that of every transaction (Transaction.h): the phases, the rules
// it keeps and the calls allowed in each phase are those; start() and next()
// and finish() are its Working phase.
//
// Threads: prepare(), next(), finish() and the undo run on the window thread; the
// workers run only copy, keep, hash and move steps and hand their news over under a lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"
#include "setup/engine/InstallJournal.h"
#include "setup/engine/InstallRecord.h"
#include "setup/engine/Transaction.h"
#include "setup/package/Integrity.h"

class InstallTransaction : public Transaction {
public:
    // An entry of the package: its full source path, its name below the game
    // folder, and what the package records of its bytes, if it does. A file packed
    // into another (a one-file package's exe) is the span of the source that holds
    // it, with the CRC-32 that the archive gives its bytes: the copy is checked by
    // that where the package records nothing of them.
    struct Entry {
        std::wstring source;
        std::wstring name;
        sys::Span span = {};
        std::optional<uint32_t> crc = std::nullopt;
        std::optional<RecordedFile> recorded = std::nullopt;
    };
    // What the window thread hears of the work: an entry's copy has begun, or an
    // entry is in place.
    struct News {
        // Unchanged: an update leaves the entry's file as it is (Started and
        // Installed never come for it).
        enum Kind { Started, Installed, Unchanged } kind;
        int entry;  // its index in the list given to prepare, from 0
    };

    // The package as its record will name it (its targets are the entries').
    InstallTransaction(std::wstring folder, RecordedPackage package, int workers);
    InstallTransaction(std::wstring folder, std::wstring packageName, int workers = 1);
    ~InstallTransaction() override;

    // Looks at every package file and at the game folder, and writes the journal.
    // Nothing in the game folder changes. On failure before the journal is
    // written nothing is left behind (Refused), and failedEntry() names the entry
    // if one is to blame; after it (Failed), roll the transaction back.
    sys::Status prepare(const std::vector<Entry>& entries);
    int64_t lengthOf(int entry) const;  // the package file's length, known from prepare

    // Starts the workers on the copies. Fails (Failed: roll it back) when the
    // journal or the record is not as prepare() left it.
    sys::Status start();
    // Waits, letting window events run, for news, and gives all that came since
    // the last call, in the order it happened; false when the work is over. News
    // is gathered for PaceMs at a time: a page that shows it changes at that pace,
    // and the workers wake the window thread at most once a gathering.
    bool next(std::vector<News>& news);
    static constexpr int PaceMs = 15;
    // After the work is over: success, or the first failure (the other workers
    // stopped at it). An exception on a worker is thrown again here.
    sys::Status finish();
    int failedEntry() const;                        // the entry that failed, -1 if none did
    const Entry& entryOf(int entry) const;          // as given to prepare
    const std::wstring& targetOf(int entry) const;  // its target, with its name on the disk
    // Known from prepare(): an update's files that the player changed since the
    // recorded version put them there, which stay the player's (kept under the
    // new version's file, or left in place where the new version has none); and
    // the files it takes back, which the new version no longer has.
    const std::vector<std::wstring>& keptAsYours() const { return keptAsYours_; }
    const std::vector<std::wstring>& takenBack() const { return takenBack_; }

private:
    // A target's plan is the journal's entry of the same index.
    struct Target {
        std::wstring path;         // in the game folder, with its name on the disk
        std::wstring leaf;         // its name in its folder, on the disk
        size_t folder = 0;         // its folder's real path, in folderReals_
        std::vector<int> entries;  // in their order in the package
        // The package was the newest to write it before (an update) and the
        // file is still the one it put there: the record keeps the old file it
        // replaced then, and the one kept now goes.
        std::optional<RecordedTarget> prior;
        // An update's file that its new version no longer has (the journal's
        // Restore or Remove): its entries are none.
        std::optional<RecordedTarget> dropped;
        // An update's file for a name that a later package holds (the journal's
        // Under): the new file is written as that package's kept file, the
        // record's packages[under->package].targets[under->target], and `prior`
        // is the package's own target for the name, what is under it.
        std::optional<InstallRecord::Above> under;
        uint32_t underAttributes = 0;  // the new file's, as the installation gives them
        // Found by the worker that installs it.
        RecordedFile put;
        RecordedFile old;
    };

    sys::Status readRecord();
    sys::Status resolveTargets();
    sys::Status planUpdate();
    void mapEntryPaths();  // entryPaths_ from the targets and the untouched entries
    sys::Status planDropped(const RecordedTarget& t, int& workKeeps);
    void planUnder(Target& target, JournalTarget& plan, const RecordedFile& bytes);
    void passDropped(const RecordedTarget& mine);
    sys::Status writeUnder(Target& target, const JournalTarget& plan, int worker, int& entry);
    sys::Status install(size_t target, int worker, int& entry);
    sys::Status copy(const Entry& entry, const std::wstring& staging, RecordedFile& put);
    sys::Status keep(Target& target, const JournalTarget& plan, bool& linked);
    sys::Status logPut(int worker, size_t target);
    void tell(News::Kind kind, int entry);
    InstallRecord newRecord() const override;

    RecordedPackage package_;
    int workerCount_;
    InstallRecord record_;  // the record as it was, with the package taken out of it
    std::vector<Entry> entries_;
    std::vector<sys::FileInfo> sources_;
    std::vector<Target> targets_;
    // The package's earlier targets of which it was the newest writer, by name in
    // capitals: those it writes again leave, the rest it keeps.
    std::map<std::wstring, RecordedTarget> kept_;
    int place_ = -1;  // an update: the package's place in the record
    // An update: for each name that a package after it wrote, in capitals, the
    // nearest such package's target in record_; and the recorded version's
    // targets under them.
    std::map<std::wstring, InstallRecord::Above> later_;
    std::map<std::wstring, RecordedTarget> covered_;
    // An update's entries whose files it leaves as they are, and what the
    // record keeps of them (nothing for a name a later package holds).
    struct Untouched {
        std::vector<int> entries;
        std::optional<RecordedTarget> recorded;
    };
    std::vector<Untouched> untouched_;
    std::vector<std::wstring> keptAsYours_, takenBack_;
    std::vector<std::wstring> entryPaths_;   // each entry's target, with its name on the disk
    std::vector<std::wstring> folderReals_;  // the real path of each folder written to
    std::atomic<bool> hardLinks_{true};      // false once the volume has refused one
    int failedEntry_ = -1;
    struct Shared;
    std::unique_ptr<Shared> shared_;
};
