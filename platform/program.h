// What a program gives the Windows entry point, and how its process ends.
#pragma once

// Each program defines its start-up procedure under this name; the Windows entry
// point hardens the process, starts the Win32 backend and runs it through ui::run.
void programStartup();

// The title of the program's boxes, which the box of an internal error carries too.
extern const wchar_t* const programTitle;

// The exit codes of both programs: what a batch file or a self-extractor that
// starts setup.exe or packsmith.exe sees. README.md documents the table.
enum ExitCode : int {
    ExitFinished = 0,       // the installation finished; a help screen or the copyright
                            // notice was closed; the builder's Finish
    ExitInternalError = 1,  // the program met an internal error (a fault of the program)
    ExitErrorReport = 2,    // the error report: a failed copy, a refused entry, a number
                            // beyond range, a readme that cannot be shown; `list` and
                            // /WHATIF over a run that did not finish
    ExitCancelled = 3,      // the user confirmed a Cancel, or closed the readme window
    ExitDeclined = 4,       // the prompt was answered No
    // The error report of a damaged package (sys::errDamaged): a one-file package
    // cut short, a file that is not what the package records, or a record of its
    // files that cannot be read.
    ExitDamagedPackage = 5,
    // The take-back (`remove`): the game folder has no record of any add-on (the
    // player ended it while the folder page said so, or the take-back program's
    // own folder has none); unattended, also none of the add-on /REMOVE names;
    // `list` and /LIST: none at all.
    ExitNoRecord = 6,
    // The take-back, `list`: the game folder's record of its add-ons cannot be
    // read or trusted.
    ExitRecordDamaged = 7,
    // An unattended run (/SILENT, /VERYSILENT, /REMOVE, /LIST) whose command line
    // is refused: a word it does not know, /DIR missing or no folder, two actions
    // at once, a log that cannot be opened, a /LOG or /DIR in the installer's own
    // lock file, work folder or record folder; `list` without a game folder, or
    // with one that is not there. Nothing was changed.
    ExitBadCommandLine = 8,
    // An unattended run that waited as long as /WAIT allows while another
    // installation or take-back held the game folder. Nothing was changed.
    ExitFolderBusy = 9,
    // An unattended installation of an older version of a package over the newer
    // one that the game folder's record holds, without /ALLOWOLDER. Nothing was
    // changed.
    ExitOlderVersion = 10,
};
