// What a package records of its own files, and the checks that hold them to it.
// A package that has section Integrity in install.ini gives the length and the
// SHA-256 of its readme and of every file it installs; the installer then shows
// the readme and installs a file only when its bytes are those. A package
// without the section installs as it always has. The checks take the recorded
// values and the bytes the installer reads or writes, wherever those come from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/RecordedFile.h"
#include "platform/sha256.h"
#include "platform/system.h"

// Section Integrity of install.ini (common/OneFileFormat.h): what the package
// records of its files.
struct IntegrityRecord {
    RecordedFile readme;
    std::vector<RecordedFile> files;  // File1 to File<total>
};

// Reads section Integrity of the install.ini at `iniPath`, with the readme's key
// (where the package names a readme: `withReadme`) and the keys File1 to
// File<total>; false when the package has no such section (or only its header).
// A section that cannot be read whole (a key missing or empty, a value that is
// not "<bytes> <64 hex digits>", a Format other than 1) refuses the package:
// the error report ends the installer with errDamaged before anything has been
// installed.
bool ReadIntegrity(const std::wstring& iniPath, bool withReadme, int total,
                   IntegrityRecord& record);

// Success when `length` bytes, of the given digest where there is one, are what
// the package records of its `kind` ("file", "readme") `name`; otherwise a
// failure with errDamaged whose text says what is wrong in a player's words:
// "The package file 'cabs.ar' is damaged: it holds 1,234 bytes where the
// package says 5,678; download the package again."
sys::Status Verify(const wchar_t* kind, const std::wstring& name, int64_t length,
                   const sha256::Digest* digest, const RecordedFile& recorded);

// The failure of Verify for a file whose content is not what the package says.
sys::Status Damaged(const wchar_t* kind, const std::wstring& name);
