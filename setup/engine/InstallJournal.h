// The journal of an installation: what lets the engine undo one that did not
// finish, whether it failed, was killed or lost its power half-way.
//
// Before its first change to a game folder the engine writes the whole plan of
// the installation into a work folder of its own at the root of that folder:
// each target, whether it existed, with which attributes, and under which number
// its old file is kept while the installation runs. The journal is written under
// another name, sent to the disk and then renamed onto its own name, so a journal
// that exists is whole. Every change the engine makes is one the journal names.
//
// The work folder (WorkFolderName) holds everything the installation makes that
// is not a target: the journal, the staging file of each worker (Nw) and the kept
// old files (Kb\n, numbered in the order of the plan, at most KeepsPerFolder to a
// folder, so no folder grows large). Its name fits the 8.3 form in capitals, so
// the volume gives it no second, short name; entries that name it are refused.
//
// A kept old file got there by a rename, so it is whole once it exists. That is
// what lets UndoInstallation work from the journal alone, in any state an
// installation can be left in, and again after being cut short itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/SafePath.h"
#include "platform/system.h"
#include "setup/engine/FileSteps.h"
#include "setup/engine/InstallRecord.h"
#include "setup/engine/KeepFolders.h"

// A change the journal names, of one target.
struct JournalTarget {
    enum Kind {
        Add,      // an installation puts a file where there was none
        Keep,     // an installation keeps the old file (kept file `keep`) and puts its own
        Restore,  // a take-back keeps the package's file (work keep `workKeep`) and puts
                  // kept file `keep` back in its place
        Remove,   // a take-back keeps the package's file (work keep `workKeep`) and leaves none
        Under,    // an update writes its new file for `name` (`file`) as kept file `keep`:
                  // the old file of the later package whose file stays on top there
    } kind = Add;
    std::wstring name;        // below the game folder, its parts joined by "\"
    uint32_t attributes = 0;  // Keep: the old file's; Restore, Remove: the package file's
    int keep = 0;             // the kept file's number in the record folder (a journal of
                              // the first form: in the work folder); Keep, Under: one
                              // the record before the commit does not name
    int workKeep = 0;         // Restore, Remove: where the package's file is kept, in the
                              // work folder, numbered from 1 in the journal's order
    // Add, Keep: the file the installation puts there, when it is known before
    // the copy (the package records it); else the hash log of the worker that
    // copied it names it (HashLogOf). Restore, Remove: the package's file.
    // Under: the file it writes, always known.
    std::optional<RecordedFile> file;
    // Add, Keep without `file`: the size of the file the installation puts
    // there, known before the first change; -1 where it is not (a journal
    // written before sizes were).
    int64_t size = -1;
    RecordedFile restored;  // Restore: the kept file it puts back
    bool existed() const { return kind == Keep || takenBack(); }
    // A take-back's change: a take-back's, or an update's of a file that its
    // new version no longer has.
    bool takenBack() const { return kind == Restore || kind == Remove; }
};

struct Journal {
    // 1: the first form, whose installations kept old files in the work folder
    // and knew nothing of records or take-backs; 2: this one.
    int form = 2;
    bool takeBack = false;  // a take-back's; an installation's (or an update's) else
    int record = 0;         // the number of the record its commit writes
    std::wstring packageName;
    std::vector<JournalTarget> targets;  // in the order of the plan
    int keeps() const;                   // the highest number of a file kept in the work folder
    // Where the old file of an installation's target, or the package file of a
    // take-back's, is kept while the transaction runs.
    std::wstring keptFileOf(const std::wstring& folder, const JournalTarget& target) const;
};

// Paths in the work folder of the game folder `folder`.
std::wstring WorkFolderOf(const std::wstring& folder);
std::wstring JournalPathOf(const std::wstring& folder);
std::wstring KeepFolderOf(const std::wstring& folder, int keep);  // the folder of keep n
std::wstring KeptFileOf(const std::wstring& folder, int keep);
std::wstring StagingFileOf(const std::wstring& folder, int worker);
// The hash log of a worker: a line for each file it has put in place, written
// before the file takes its name, with the file's size and SHA-256.
std::wstring HashLogOf(const std::wstring& folder, int worker);
std::string HashLogLine(size_t target, const RecordedFile& file);

std::string FormatJournal(const Journal& journal);
// False, with the reason, when `bytes` is not a whole journal whose every target
// lies below the game folder.
bool ParseJournal(const std::string& bytes, Journal& journal, std::wstring& why);

// Writes the journal into the work folder, which must exist.
sys::Status WriteJournal(const std::wstring& folder, const Journal& journal);

// A target that could not be put back, and why.
struct NotRestored {
    std::wstring target;
    std::wstring why;
};

// Puts `folder` back as it was before the installation the journal records,
// newest target first: every replaced file back with its attributes, every added
// file removed. Touches nothing the journal does not name. Returns the targets
// that could not be put back (empty: the folder is as it was).
// A target is removed or replaced only when it holds the file the transaction
// put there (its size and digest as the journal or a hash log has them; where
// neither has the digest, its size as the journal has it), or the one it took
// away: any other file is the player's, and stays (named in `left`).
std::vector<NotRestored> UndoInstallation(const std::wstring& folder, const Journal& journal,
                                          std::vector<std::wstring>* left = nullptr);

// Recovery: what an installation that did not finish left in `folder`, undone
// and cleared away. Idempotent: recovery cut short is finished by the next one.
// What it finds on the disk is trusted only as far as it leads nowhere else: a
// work folder that is a link or holds one, and a journal that names a target
// reached through a link, are reported and nothing is touched (Links.h).
struct Recovery {
    enum Outcome {
        Nothing,     // no work folder
        Cleared,     // a work folder without a journal, or of a committed transaction, removed
        Undone,      // an unfinished installation undone, its work folder removed
        Unreadable,  // a journal that cannot be read: nothing touched (`why`)
        Untrusted,   // what it left leads outside through a link: nothing touched (`why`)
        NotUndone,   // some of its files could not be put back (`failed`)
        NotCleared,  // undone (or nothing to undo), but its work folder stays (`why`)
    } outcome = Nothing;
    std::wstring packageName;  // whose installation it was, when a journal tells
    bool takeBack = false;     // a take-back's; an installation's (or an update's) else     // the
                               // journal was a take-back's
    std::vector<NotRestored> failed;
    // Files it left as they are: not the ones the installation put there.
    std::vector<std::wstring> left;
    std::wstring why;
    std::wstring unreadable;  // Unreadable: the journal or the record that cannot be read
};
Recovery RecoverFolder(const std::wstring& folder);

// Removes the work folder and everything in it, the journal first.
sys::Status RemoveWorkFolder(const std::wstring& folder);
