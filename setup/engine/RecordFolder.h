// The record folder kept in line with its record once a transaction is final:
// the installed-programs entries of its packages, the kept files it no longer
// names, its readme, and the folder itself once no package is left.
#pragma once

#include <string>
#include <vector>

#include "platform/system.h"
#include "setup/engine/InstallRecord.h"

// What one transaction changed in the record folder, for a clean-up that looks
// at that alone.
struct RecordChange {
    std::vector<std::wstring> packages;  // whose entries may have changed, or gone
    std::vector<int> taken;              // kept files it took out of their keep folders
    std::vector<int> dropped;            // kept files the record no longer names
};

// Brings the record folder in line with `record`, which its RECORD holds: the
// kept files that it does not name are removed (their folders on `workers`
// threads), an empty record takes the whole folder away (but for the take-back
// program when it is the program running, which the next run removes), and a
// record folder gets its readme. What is not the installer's is left alone; a
// record folder that holds a link fails it, with nothing changed.
//
// With a `change`, only what it names is looked at: the entries of its packages
// (made, replaced or removed), its dropped kept files (removed where they are
// there) and the keep folders of its kept files (removed once empty); links
// are looked for in the record folder and its own entries, and on the way to
// each of those kept files. A clean-up so costs what the transaction changed;
// recovery, which does not know that, settles the whole folder.
sys::Status SettleRecordFolder(const std::wstring& folder, const InstallRecord& record, int workers,
                               const RecordChange* change = nullptr);

// A record folder without its RECORD that keeps no file (what a first
// installation leaves when it is undone, or killed before its first change)
// removed; success when there is none. One that keeps files is left alone: its
// record is lost, but not the files. So is one that holds a link.
sys::Status RemoveUnrecordedFolder(const std::wstring& folder);

// The text of README.TXT.
std::string RecordReadmeText();
