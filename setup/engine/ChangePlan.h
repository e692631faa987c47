// What an installation or a take-back will do to each file of a game folder,
// said before it does anything: the review pages' Changes window and the log
// of an unattended /WHATIF show it. Nothing here changes the disk.
//
// An installation of a package whose name the record already holds is an
// update: a file that only the recorded version had is taken back, and where a
// later package holds one of the package's names, that package's file stays on
// top and the new version's goes under it.
#pragma once

#include <string>
#include <vector>

#include "platform/system.h"
#include "setup/engine/InstallRecord.h"
#include "setup/engine/InstallTransaction.h"
#include "setup/engine/TakeBack.h"

// One file of a plan.
struct ChangeLine {
    enum Kind {
        // An installation's files.
        Added,             // no file of that name is there
        ReplacesOriginal,  // the game's own file, kept: it comes back on take-back
        ReplacesPackage,   // the file that `package` put there, as it put it
        ReplacesChanged,   // a file the player changed (or put there), kept
        Unchanged,         // the file there stays: the same bytes, or the file of
                           // `package`, installed later, stays on top (an update's
                           // file goes under it, as that package's kept file)
        TakenBack,         // an update's dropped file, taken back as `how` says
        // A take-back's files (`how`: PassedOn or Changed for Left).
        PutBack,
        Removed,
        Left,
    } kind = Added;
    std::wstring name;     // below the game folder
    std::wstring package;  // the other package the kind names, if it names one
    TakeBackItem::Kind how = TakeBackItem::PutBack;
    bool operator==(const ChangeLine&) const = default;
};

struct ChangePlan {
    std::wstring folder;
    std::wstring packageName;
    std::wstring version;
    bool takeBack = false;
    bool update = false;      // an installation over a recorded package of that name
    std::wstring oldVersion;  // the recorded version an update replaces
    std::vector<ChangeLine> lines;
};

// A file of the package to install: its name below the game folder and its bytes.
struct PlannedFile {
    std::wstring name;
    RecordedFile bytes;
};

// Success; or, while an installation or a take-back into `folder` is under way
// or left unfinished (its journal is there, and the folder may hold half of one
// state and half of the other), the failure that says so, followed by `then`.
// Neither a plan nor a listing is made of such a folder.
sys::Status NoRunUnfinished(const std::wstring& folder, const std::wstring& then);

// The plan of installing `package` (its name and version) with `files` into
// `folder`, whose record is `record` and whose files hold what `current` says
// (by name in capitals; a name it lacks, or gives as nothing, is no file). A
// name listed twice counts once, with the bytes of its last entry.
ChangePlan PlanChanges(const std::wstring& folder, const InstallRecord& record,
                       const RecordedPackage& package, const std::vector<PlannedFile>& files,
                       const Expected& current);

// The same, read from the disk: the folder's record, each entry's bytes (what
// the package records of them, else the package file hashed) and each file of
// the game folder the plan looks at, hashed. Fails, naming the cause, when the
// record cannot be used or a file cannot be read.
sys::Status PlanChangesOf(const std::wstring& folder, const RecordedPackage& package,
                          const std::vector<InstallTransaction::Entry>& entries, ChangePlan& plan);

// What each of the files `files` of `folder` holds, hashed, into `current` (by
// name in capitals; nothing for a name that is no file). Fails, naming the
// file, when one cannot be read.
sys::Status HashFilesOf(const std::wstring& folder, const std::vector<std::wstring>& files,
                        Expected& current);

// A package's name quoted, with its version where it has one: "'Downtown Cabs' 2.0".
std::wstring PackageNamed(const std::wstring& name, const std::wstring& version);

// The plan of a planned take-back of a package whose version is `version`.
ChangePlan TakeBackChanges(const std::wstring& folder, const TakeBackPlan& plan,
                           const std::wstring& version);

// The plan in words: a line that names what is done where, a line that counts
// each kind, and a line for each file ("cabs.ar: added").
std::vector<std::wstring> ChangeText(const ChangePlan& plan);
