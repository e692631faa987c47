// The installation as one transaction on the game folder: each file arrives in
// one step, and an installation that stops leaves the folder as it found it.
//
// A file is first copied to a temporary name beside its target and then moved
// over the target in one step, so a crash leaves every target either as it was
// or complete. A target that already exists is first copied to a backup beside
// it, which is kept until the end: commit deletes the backups, rollBack puts
// them back and removes the files the installation added.
#pragma once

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
    bool touched(const std::wstring& target) const;
    std::vector<Change> changes_;
};

// A name beside `target` that no file has yet: target's folder + "\~" + a number
// + `suffix`.
std::wstring FreeNameBeside(const std::wstring& target, const std::wstring& suffix);
