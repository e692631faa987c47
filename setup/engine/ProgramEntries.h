// The packages of a game folder's record in the current user's list of installed
// programs (Windows' Settings, Apps; Wine's uninstaller): an entry for each, whose
// command runs the record folder's copy of setup.exe with the switch word remove
// and the package's name. The entry carries the package's version, the author's
// web address and the size of the files the package put there.
#pragma once

#include <string>
#include <vector>

#include "platform/system.h"
#include "setup/engine/InstallRecord.h"

// The entry's key name for a package of a game folder: "Quillet." and 16
// hexadecimal digits of the SHA-256 of the folder's real path and the name.
std::wstring ProgramKeyOf(const std::wstring& folder, const std::wstring& packageName);

// The entry's commands name the package by its name where that is safe to
// paste into a batch file or to hand to cmd /c: a name of printable ASCII with
// none of " & | < > ( ) ^ % ! in it (characters that cmd reads as something
// other than themselves, in quotes or out of them, however it pairs the quotes),
// not empty, not "*" and not of a key's form, in a game folder whose path holds
// neither % nor ! (which a batch file expands, quotes or not, and might so
// reach another folder's program). Any other package is named by its key
// (ProgramKeyOf), which `remove` and /REMOVE take as they take a name
// (FindNamedPackage).

// The command the entry runs: "<game>\~QUILLET.REC\SETUP.EXE" remove "<name>",
// the name or key quoted by the Windows rule for a command line (QuoteArgument).
std::wstring TakeBackCommandOf(const std::wstring& folder, const std::wstring& packageName);

// The entry's command for a take-back without a window:
// "<game>\~QUILLET.REC\SETUP.EXE" /VERYSILENT /REMOVE="<name>" /DIR="<game>", the
// values quoted by the same rule. None (empty) in a folder whose path holds %
// or !: the path is in it twice, and a batch file would read what lies between
// the two as a variable's name.
std::wstring UnattendedTakeBackCommandOf(const std::wstring& folder,
                                         const std::wstring& packageName);

// The package of `folder`'s record that a take-back's command line names: the
// one whose key it is, when it has a key's form ("Quillet." and 16 hexadecimal
// digits, any letter case), else the one of that name; -1 for none.
int FindNamedPackage(const std::wstring& folder, const InstallRecord& record,
                     const std::wstring& nameOrKey);

// Brings the list in line with the record: an entry for each package it names
// (made or replaced), and none for a package of this folder it no longer names.
// With `only`: the entries of the packages of those names alone, each made,
// replaced or, where the record no longer names it, removed.
sys::Status SyncProgramEntries(const std::wstring& folder, const InstallRecord& record,
                               const std::vector<std::wstring>* only = nullptr);

// The game folders that the installer's entries in the list record, each once
// (letter case aside), in the order of the entries' keys; none when the list
// cannot be read.
std::vector<std::wstring> RecordedGameFolders();
