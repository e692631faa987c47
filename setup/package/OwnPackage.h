// A one-file package: setup.exe with its package packed after its program image,
// as a ZIP archive of stored files (docs/architecture.md gives the layout). Setup
// finds it from its own headers and reads each part where it lies in the exe;
// nothing is unpacked. The archive is outside input, so all of it is checked
// before any of it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/system.h"

// A file packed into the exe: where its bytes lie in the exe file.
struct PackedFile {
    std::wstring name;   // as the archive names it, "\" between its parts
    int64_t offset = 0;  // of its first byte in the exe file
    int64_t length = 0;
    uint32_t crc = 0;  // the archive's CRC-32 of its bytes
};

// Looks for a package packed into the running exe. When there is one, its
// archive is checked and it becomes the package: State.PackedFiles holds its
// files, and the reads of IniPath() read its install.ini. An archive that is cut
// short or damaged ends the installer in the error report with
// ExitDamagedPackage before anything is shown. An exe with nothing after its
// image (or its signature) is a package folder's setup.exe: nothing changes.
void OpenOwnPackage();

// For a one-file package, once the settings are loaded: the files install.ini
// names (install.ini, the readme, File1 to TotalFiles) must be the files packed,
// and the readme whole; if not, the same report.
void CheckPackedFiles();

// The packed file that a package entry names (a [Files] entry or the Readme key,
// by Windows' rules for names, "/" as "\"); nullptr when there is none.
const PackedFile* PackedFileOf(const std::wstring& entry);

// The first `maxBytes` bytes of a packed file (all of it when it is shorter).
sys::Status ReadPackedStart(const PackedFile& file, size_t maxBytes, std::string& bytes);
