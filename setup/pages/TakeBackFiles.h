// The take-back on the installer's pages (`setup.exe remove`): where it starts,
// the game folder's record as the pages read it, the plans the review page
// shows, and the take-back itself on the progress page.
#pragma once

#include <string>

#include "common/MessageBoxes.h"

// The take-back path of the switch dispatch; `name` is the package the command
// line names, or empty. Run from a game folder's record folder (the program the
// installed-programs entry starts), the game folder is that folder's parent:
// the wizard opens at the review page of the package named, or else at the list
// of the recorded packages, and a record folder that records none ends in a box
// and ExitNoRecord. Run from anywhere else, it opens at the folder page. A copy
// that the record folder's program handed the take-back to (HandOverToCopy)
// counts as run from that folder.
void StartTakeBack(const std::wstring& name);

// Run from a game folder's record folder, the take-back program would hold its
// own file, which the last take-back removes with the folder: it hands the whole
// run to a sealed copy of itself (sys::runFromCopy) and ends with the exit code
// the copy hands back, or with ExitInternalError when the copy ends without
// handing one back (killed, crashed), since its work is then not known to be
// done; the copy removes the file once this program has ended. First it removes
// what earlier copies left, leaving every link there as it is. Where no copy
// can be started, it returns and the take-back runs here, leaving that file.
void HandOverToCopy();

// Reads the record of `folder` into State.Record; true when it names a package.
// A record that cannot be read or trusted ends in the error report, which names
// it and the reason, with ExitRecordDamaged; nothing is changed.
bool ReadGameFolderRecord(const std::wstring& folder);
// The same, for a page that opens the folder: what a run that was cut short
// left in it is settled first, as the progress page would settle it (a
// take-back killed after its commit finished, one killed before it undone,
// the user told), unless another run holds the folder and settles it itself.
bool OpenGameFolderRecord(const std::wstring& folder);

// What the folder page (and the box) says of a folder that records no package.
std::wstring NoRecordText(const std::wstring& folder);

// Plans the take-back that the list page chose into State.TakeBackPlans,
// looking at every file it would change. A file that cannot be read ends in the
// error report; nothing is changed.
void PlanChosenTakeBack();

// What the take-back's Cancel question names: the package chosen or named on
// the command line, or words for the recorded add-ons (not quoted as a name).
Subject TakeBackSubject();

// Runs the take-back of what was chosen (State.TakeEverything, or
// State.TakeBackIndex of State.Record) within the review page's Take Back
// click, or for /REMOVE, then opens the done page. On the progress page it
// holds the game folder's lock and undoes an unfinished run first, as an
// installation does, and reads the record once; each package is planned under
// the lock on the record as it is then, as the take-back before it committed it
// (one it no longer names is taken back already), and taken back, the newest
// first. A take-back
// that fails puts the game folder back as it was before that package and ends
// in the error report, which names the file and what state the folder is in.
void TakeBackFiles();
