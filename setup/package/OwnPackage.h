// A one-file package: setup.exe with its package packed after its program image,
// as a ZIP archive of stored files (docs/architecture.md gives the layout). Setup
// finds it from its own headers and reads each part where it lies in the exe;
// nothing is unpacked. The archive is outside input, so all of it is checked
// before any of it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/system.h"

// A file packed into the exe: where its bytes lie in the exe file.
struct PackedFile {
    std::wstring name;   // as the archive names it, "\" between its parts
    int64_t offset = 0;  // of its first byte in the exe file
    int64_t length = 0;
    uint32_t crc = 0;  // the archive's CRC-32 of its bytes
};

// The files packed into the exe, in the order of its list, and the index of
// each by its name in Windows' capitals ("\\" between parts); none for a
// package folder's setup.exe.
struct PackedFiles {
    std::vector<PackedFile> files;
    std::map<std::wstring, size_t> byName;
    bool empty() const { return files.empty(); }
    // The packed file that a package entry names (a [Files] entry or the Readme
    // key, by Windows' rules for names, "/" as "\\"); nullptr when there is none.
    const PackedFile* find(const std::wstring& entry) const;
};

// Where the reads of a one-file package's install.ini find its bytes: the exe's
// path + "\\install.ini", a file that is never read from the disk.
std::wstring PackedIniPath();

// Looks for a package packed into the running exe. When there is one, its
// archive is checked, `into` holds its files, and the reads of PackedIniPath()
// read its install.ini. An archive that is cut short or damaged ends the
// installer in the error report with ExitDamagedPackage before anything is
// shown. An exe with nothing after its image (or its signature) is a package
// folder's setup.exe: `into` stays empty.
void ReadOwnPackage(PackedFiles& into);

// The same for the help screens, which need no package: one that is cut short or
// damaged is no error here. `into` then stays empty and the reads of the exe
// folder's install.ini give every key's default, since the package is the exe,
// not a file beside it; false.
bool ReadOwnPackageForHelp(PackedFiles& into);

// For a one-file package, once its settings are read: the files its install.ini
// names (install.ini, the readme `readme` where there is one, File1 to `total`,
// which the demo package, copying none, need not hold: `entriesNeeded`) must be
// the files packed, and the readme whole; if not, the same report.
void CheckPackedFiles(const PackedFiles& packed, const std::wstring& readme, int total,
                      bool entriesNeeded);

// The first `maxBytes` bytes of a packed file (all of it when it is shorter).
sys::Status ReadPackedStart(const PackedFile& file, size_t maxBytes, std::string& bytes);
