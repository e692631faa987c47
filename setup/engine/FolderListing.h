// Which package owns which file of a game folder, as its record and the disk
// tell it: the lines of `setup.exe list`. Nothing here changes the disk.
#pragma once

#include <string>
#include <vector>

#include "platform/system.h"
#include "setup/engine/InstallRecord.h"
#include "setup/engine/TakeBack.h"

// The listing of `folder`: each recorded package, in the order it was
// installed, with its version and date; then each file the record names, by
// name, with the stack of what was put there, from the game's own file (where
// there was one) up to the package whose file is there now. Each package of
// the stack is marked where its file was changed or deleted by hand: below
// the top, where the next package did not find that file there (its kept old
// file, as the record holds it, is another, or it kept none), so that a
// player's file kept under a later package, or by an update as its own
// layer, is shown where it lies; on top, where the file on the disk is not
// that package's any more (`current`, by name in capitals, says what each
// holds; a name it lacks is no file).
std::vector<std::wstring> ListingLines(const std::wstring& folder, const InstallRecord& record,
                                       const Expected& current);

// What each file that `record` names holds in `folder`, hashed. Fails, naming
// the file, when one cannot be read.
sys::Status HashRecordedFiles(const std::wstring& folder, const InstallRecord& record,
                              Expected& current);
