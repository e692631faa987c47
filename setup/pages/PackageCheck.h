// The check of the package's files before the wizard: the bytes of every file
// that install.ini lists are read on worker threads while the loading screen
// and the readme gate's wait hold the player anyway, and a damaged file is
// reported before the welcome page opens.
//
// What is checked: a one-file package's files against the SHA-256 of section
// Integrity where the package has it, against the archive's CRC-32 where it
// has not; a package folder's files against section Integrity (a folder without
// it records nothing to check against). The demo package copies nothing and is
// not checked. The readme is the gate's to check, and an entry that the
// installer refuses, or a file that is missing or cannot be read, is left to
// the copy, which reports it as it always has. The copy checks the bytes it
// writes all the same: a file that changes after this check is still caught.
//
// Threads: the functions are the window thread's; the workers only read files
// (setup/engine/TaskRunner.h).
#pragma once

#include <memory>

// Starts the check of the package whose settings are loaded (LoadSettings). A
// section Integrity that cannot be read ends the installer in the error report
// here, before anything is shown. Replaces a check already under way.
void StartPackageCheck();

// True while the check is still reading.
bool PackageCheckRunning();

// Once the check is over and has found a damaged file: the error report names
// it and ends the installer with the damaged package's exit code. Otherwise
// (no check, still running, nothing found) it does nothing.
void ReportPackageDamage();

// The check under way, held by the installer's state: its end stops the
// workers and waits for them.
class PackageCheck;
using PackageCheckHeld = std::shared_ptr<PackageCheck>;
