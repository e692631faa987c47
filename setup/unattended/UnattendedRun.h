// The unattended run of the installer (UnattendedCommand.h): an installation or a
// take-back with no page but the progress page (with /VERYSILENT not even
// that), no box, and a log.
#pragma once

#include "setup/unattended/UnattendedCommand.h"

// Carries out the command and ends the program with its exit code. It makes the
// checks the pages make, by the same functions, with every box a line of the
// log (MessageBoxes.h): the one-file package's list, install.ini's numbers,
// the readme gate's checks of the readme (CheckReadme), the game folder, each
// entry and each file the package records, the folder's lock (waited for at
// most /WAIT seconds, then ExitFolderBusy) and what an earlier run left
// unfinished. A refused command line, a /DIR that is no folder, a log that
// cannot be opened, or a /LOG or /DIR in a game folder's lock file, work
// folder or record folder ends it with ExitBadCommandLine before anything is
// read or changed; an older version of the package over the newer one that
// the folder's record holds, without /ALLOWOLDER, with ExitOlderVersion before
// anything is changed (OlderVersion.h). An update's line names both versions.
//
// The log's lines are "YYYY-MM-DD HH:MM <text>" in UTF-8, CR LF at their end;
// the lines of a message are joined by " | ".
[[noreturn]] void RunUnattended(const UnattendedCommand& command);
