// What an installation and a take-back do alike before they change a game
// folder: hold the folder's lock, and undo what an earlier run left unfinished.
#pragma once

#include <string>
#include <vector>

#include "platform/system.h"
#include "setup/engine/InstallJournal.h"

class FrmAR5a;

// The files that could not be put back, one a line with the reason; a long list
// ends in the number of the others, so that the report still fits the screen.
std::wstring ListOf(const std::vector<NotRestored>& failed);

// The report's words for a game folder that is not there any more.
std::wstring GoneText(const std::wstring& folder);

// What a report tells the player to do about files that another program has
// open (the game, still running): "Close the programs that use <files> (the
// game, for one) and start the installer again", without a full stop.
std::wstring CloseProgramsText(const std::wstring& files);

// The same for a report that stops at the file `failure` names: where Windows
// refused the file (another program has it open, the game most often), a
// sentence that begins with a blank; else nothing.
std::wstring CloseProgramsAfter(const sys::Status& failure);

// Takes the lock of the game folder `folder` into `lock`, waiting on the progress
// page while another run holds it; ends in the error report when the folder
// cannot be written or has gone. With `waitSeconds` of 0 or more (an
// unattended run's /WAIT) it waits that long at the most, then ends with
// ExitFolderBusy and a line of the log; -1: for as long as the other run holds it.
void HoldFolder(FrmAR5a& page, sys::FolderLock& lock, const std::wstring& folder, int waitSeconds);

// Undoes what an earlier run left unfinished in `folder` (it was killed, or the
// power failed) and tells the user whose installation or take-back it was; ends
// in the error report when it cannot be undone.
void UndoUnfinishedInstallation(const std::wstring& folder);
