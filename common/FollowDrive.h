// The drive and folder lists of a page that picks a place on the disk.
#pragma once

#include <functional>

#include "platform/forms.h"
#include "platform/system.h"

// Opens in `dir` the drive the user picked in `drive`. A drive that cannot be
// read (no disk in it) is told to the user by `unreadable`, then the drive list
// goes back to the drive the folder list shows, so both lists stay where they
// were. True when the folder list moved to the new drive; false after a refusal
// and when the folder list already shows the drive (the list being put back).
bool OpenPickedDrive(ui::DriveList& drive, ui::DirList& dir,
                     const std::function<void(const sys::Status& why)>& unreadable);
