// The packages of a game folder's record in the current user's list of installed
// programs (Windows' Settings, Apps; Wine's uninstaller): an entry for each, whose
// command runs the record folder's copy of setup.exe with the switch word remove
// and the package's name.
#pragma once

#include <string>

#include "platform/system.h"
#include "setup/InstallRecord.h"

// The entry's key name for a package of a game folder: "Quillet." and 16
// hexadecimal digits of the SHA-256 of the folder's real path and the name.
std::wstring ProgramKeyOf(const std::wstring& folder, const std::wstring& packageName);

// The command the entry runs: "<game>\~QUILLET.REC\SETUP.EXE" remove "<name>",
// with the quotes in the name given as \" (the Windows rule for a command line).
std::wstring TakeBackCommandOf(const std::wstring& folder, const std::wstring& packageName);

// Brings the list in line with the record: an entry for each package it names
// (made or replaced), and none for a package of this folder it no longer names.
sys::Status SyncProgramEntries(const std::wstring& folder, const InstallRecord& record);
