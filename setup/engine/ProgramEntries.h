// The packages of a game folder's record in the current user's list of installed
// programs (Windows' Settings, Apps; Wine's uninstaller): an entry for each, whose
// command runs the record folder's copy of setup.exe with the switch word remove
// and the package's name. The entry carries the package's version, the author's
// web address and the size of the files the package put there.
#pragma once

#include <string>

#include "platform/system.h"
#include "setup/engine/InstallRecord.h"

// The entry's key name for a package of a game folder: "Quillet." and 16
// hexadecimal digits of the SHA-256 of the folder's real path and the name.
std::wstring ProgramKeyOf(const std::wstring& folder, const std::wstring& packageName);

// The command the entry runs: "<game>\~QUILLET.REC\SETUP.EXE" remove "<name>",
// the name quoted by the Windows rule for a command line (QuoteArgument).
std::wstring TakeBackCommandOf(const std::wstring& folder, const std::wstring& packageName);

// The entry's command for a take-back without a window:
// "<game>\~QUILLET.REC\SETUP.EXE" /VERYSILENT /REMOVE="<name>" /DIR="<game>", the
// values quoted by the same rule. None (empty) for a package named "*", which
// /REMOVE=* would not name alone.
std::wstring QuietTakeBackCommandOf(const std::wstring& folder, const std::wstring& packageName);

// Brings the list in line with the record: an entry for each package it names
// (made or replaced), and none for a package of this folder it no longer names.
sys::Status SyncProgramEntries(const std::wstring& folder, const InstallRecord& record);
