// Which package owns which file of a game folder, for a player or a script:
//   setup.exe list "<game folder>"       to the console
//   setup.exe /LIST /DIR="<game folder>" /LOG="file"   to the log
// It only reads: it takes no lock, and a folder that an installation or a
// take-back is changing, or left unfinished, is not listed (its record and its
// files may be half of one and half of the other).
#pragma once

#include <functional>
#include <string>

#include "platform/program.h"

// Writes the listing of the game folder `folder` (FolderListing.h), a line at
// a time, through `line` (with `error` for the line that says why nothing is
// listed), and gives the run's exit code: ExitFinished; ExitBadCommandLine for
// a folder that is not there; ExitErrorReport while an installation or a
// take-back is unfinished there, or when a file cannot be read; ExitNoRecord
// when no package is recorded; ExitRecordDamaged when the record cannot be used.
ExitCode ListGameFolder(const std::wstring& folder,
                        const std::function<void(const std::wstring&, bool error)>& line);

// The `list` word of the switch dispatch, with the rest of the command line:
// the game folder named after it, or, with none, the game folder of the record
// folder the program runs from. Writes to the console and ends the program.
[[noreturn]] void ListCommand(const std::wstring& commandLine);
