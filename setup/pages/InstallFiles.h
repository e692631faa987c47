// The file installation engine: copies every file that install.ini lists from
// the package folder into the destination folder, on its own progress page, and
// then opens the finish page.
#pragma once

#include <vector>

#include "setup/engine/InstallTransaction.h"

// Runs the whole installation within the review page's Install click. Every
// entry is checked before anything is copied; an entry that would leave the
// package or the destination folder stops the installation untouched. So does
// a package file that is missing or a target folder that is not there. A copy
// that fails stops it too, and puts the game folder back as it was. All of these
// end in the error report. The installation holds the game folder's lock from
// before it undoes an earlier one that did not finish to the end of its clean-up;
// while another installation into that folder runs, the page waits for it, and
// Cancel asks meanwhile.
void InstallFiles();

// The package's entries File1 to File<total>, each checked as the installation
// checks it before its first copy (a refused one ends in the error report),
// with its source and what section Integrity records of it.
std::vector<InstallTransaction::Entry> ReadCheckedEntries(int total);

// How many threads copy the files: a setting of the build
// (QUILLET_INSTALL_WORKERS), which only tests change.
extern int InstallWorkers;
