// The one-file package: the installer followed by a ZIP archive of the package
// (stored, not compressed), which setup.exe reads from its own file and any ZIP
// tool lists and extracts. docs/architecture.md gives the layout.
#pragma once

#include <string>

#include "platform/system.h"

// Where the one-file package of a package folder goes by default: beside the
// folder, under the folder's name ("...\Downtown Cabs" gives "...\Downtown Cabs.exe").
std::wstring OneFilePath(const std::wstring& packageFolder);

// Writes the one-file package of the package folder `packageFolder` (absolute)
// to `output`: the image of `installer` (setup.exe), then install.ini with its
// section Integrity (the sizes and SHA-256 digests of the readme and of every
// file), the readme and the files of section Files, as the installer reads
// them. The package is written under a temporary name beside `output` and takes
// its name only once it is complete, so a failure leaves `output` as it was.
// A package that the installer would refuse is refused here, with the reason;
// the folder itself is only read. On failure the description says what is
// wrong in words for the author, naming `output` and never the temporary name.
sys::Status WriteOneFilePackage(const std::wstring& packageFolder, const std::wstring& installer,
                                const std::wstring& output);
