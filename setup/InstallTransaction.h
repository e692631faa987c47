// The installation as one transaction on the game folder: each file arrives in
// one step, and an installation that stops leaves the folder as it found it.
//
// A file is first copied to a temporary file in the target's folder and then
// moved over the target in one step, so a crash leaves every target either as it
// was or complete. A target that already exists is first copied to a backup
// beside it, which is kept until the end: commit deletes the backups, rollBack
// puts them back and removes the files the installation added.
//
// The temporary file lies in a staging folder of its own inside the target's
// folder, made once and removed at the end, and a new file is moved in by a move
// that refuses to replace. Under Wine every look-up of a name that does not exist
// reads the whole folder, so in a game folder of thousands of files each copy
// pays for one such look-up, as a plain copy does, instead of several.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/system.h"

class InstallTransaction {
public:
    InstallTransaction() = default;
    InstallTransaction(const InstallTransaction&) = delete;
    InstallTransaction& operator=(const InstallTransaction&) = delete;

    // Copies `source` to `target`, replacing a file of that name. On failure the
    // target is as it was and no temporary file is left.
    sys::Status install(const std::wstring& source, const std::wstring& target);

    // Keeps every installed file and deletes the backups.
    void commit();

    // Restores every replaced file and removes every added one, newest first.
    // Returns the targets that could not be put back (empty: the folder is as it was).
    std::vector<std::wstring> rollBack();

private:
    struct Change {
        std::wstring target;
        std::wstring backup;  // empty: the target was added
    };
    struct Staging {
        std::wstring folder;  // empty: the temporary file lies beside the targets
        std::wstring file;
    };
    const Staging& stagingFor(const std::wstring& target);
    void removeStaging();
    std::vector<Change> changes_;
    std::set<std::wstring> touched_;           // targets written, in small letters
    std::map<std::wstring, Staging> staging_;  // target folder, in small letters
    // A file is being staged; on failure it is removed with its staging folder.
    sys::Status failed(const sys::Status& why, const Staging& staging);
};

// A name beside `target` that no file has yet: target's folder + "\~" + a number
// + `suffix`.
std::wstring FreeNameBeside(const std::wstring& target, const std::wstring& suffix);
